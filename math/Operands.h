#pragma once

// Operand handling shared by the containers of the library (conditionals,
// combinations): default operands, and the steps of restoring a typed operand
// into a container that either owns its operands or borrows them.

#include <cstddef>

#include "math/BinaryFunctions.h"
#include "math/Function.h"
#include "math/ScalarFunctions.h"
#include "serialization/TypeSerializer.h"

namespace Orvel::Math::Detail
{

// A new default operand of each kind, owned by the caller: a constant 0, a clone
// of the shared Identity curve, a clone of the shared Average surface.
template <class T> T* NewDefaultOperand();
template <> IConstant* NewDefaultOperand<IConstant>();
template <> IFunction* NewDefaultOperand<IFunction>();
template <> IBinaryFunction* NewDefaultOperand<IBinaryFunction>();

// The type of the plain functions behind the library objects of each kind
// (math/ScalarFunctions.h); constants have none.
template <class T> struct TPlainFunctionOf
{
    using Type = std::nullptr_t;
};
template <> struct TPlainFunctionOf<IFunction>
{
    using Type = PlainFunction;
};
template <> struct TPlainFunctionOf<IBinaryFunction>
{
    using Type = PlainBinaryFunction;
};

// Replaces a borrowed operand by a clone of its own (null stays null).
template <class T> void TakeClone(T*& operand)
{
    if (operand != nullptr)
        operand = operand->Clone();
}

// Reads the typed record `name` into `candidate` (the current operand when the
// container owns it, else null). When the read fails on a complete stream the
// candidate becomes `makeDefault()`; the object that `candidate` held before is
// never deleted here. A stored null leaves the candidate null. True when the
// read succeeded.
template <class T, class MakeDefault>
bool ReadOperand(const Serialization::IReadDataStream& in, const char* name, T*& candidate,
                 MakeDefault makeDefault)
{
    Serialization::TRuntimeDeSerializer<T> reader(candidate);
    if (in.ReadObject(name, reader))
        return true;
    if (!in.IsPartial())
        candidate = makeDefault();
    return false;
}

// Puts a restored candidate in place of `operand`; `owned` tells whether the
// container owned `operand` during the restore. A candidate other than the
// operand replaces it (the old operand is deleted when owned). A null candidate
// (a stored null, or a failed read of a partial stream) keeps the operand; a
// borrowed operand is then replaced by its clone, because the container owns
// every operand after a restore and must never delete a shared instance.
template <class T> void ReplaceOperand(T*& operand, T* candidate, bool owned)
{
    if (candidate == nullptr)
    {
        if (!owned)
            TakeClone(operand);
        return;
    }
    if (owned && candidate != operand)
        delete operand;
    operand = candidate;
}

} // namespace Orvel::Math::Detail
