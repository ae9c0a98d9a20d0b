#pragma once

// Operand handling shared by the containers of the library (conditionals,
// combinations): default operands, and the steps of restoring a typed operand
// into a container that either owns its operands or borrows them.

#include <cstddef>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/Function.h"
#include "math/functions/ScalarFunctions.h"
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
// (math/functions/ScalarFunctions.h); constants have none.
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

// How a container evaluates one operand of kind T at every call, looked up once
// when the operand is set (Take it again whenever the operand changes): where
// it can, without a virtual call, since skin formulas are trees of small
// operands. The value is always the operand's own.
template <class T> class TOperandShortcut;

template <> class TOperandShortcut<IConstant>
{
public:
    void Take(const IConstant* /*operand*/) {}
    double Evaluate(const IConstant& operand) const { return operand.GetValue(); }
};

template <> class TOperandShortcut<IFunction>
{
public:
    // The identity gives the argument itself; a flat curve (of class
    // CConstantFunction exactly) its number, read where the curve keeps it so
    // that later changes show; another library curve calls its plain function.
    void Take(const IFunction* operand);

    double Evaluate(const IFunction& operand, double x) const
    {
        switch (m_kind)
        {
        case EKind::Argument:
            return x;
        case EKind::Value:
            return *m_value;
        case EKind::Plain:
            return m_plain(x);
        case EKind::Object:
            break;
        }
        return operand.Evaluate(x);
    }

private:
    enum class EKind : unsigned char
    {
        Object,
        Argument,
        Value,
        Plain,
    };

    union
    {
        PlainFunction m_plain = nullptr;
        const double* m_value;
    };
    EKind m_kind = EKind::Object;
};

template <> class TOperandShortcut<IBinaryFunction>
{
public:
    // The library surfaces X and Y give their argument; a flat surface (of
    // class CConstantBinaryFunction exactly) its number; other library surfaces
    // call their plain function.
    void Take(const IBinaryFunction* operand);

    double Evaluate(const IBinaryFunction& operand, double x, double y) const
    {
        switch (m_kind)
        {
        case EKind::FirstArgument:
            return x;
        case EKind::SecondArgument:
            return y;
        case EKind::Value:
            return *m_value;
        case EKind::Plain:
            return m_plain(x, y);
        case EKind::Object:
            break;
        }
        return operand.Evaluate(x, y);
    }

private:
    enum class EKind : unsigned char
    {
        Object,
        FirstArgument,
        SecondArgument,
        Value,
        Plain,
    };

    union
    {
        PlainBinaryFunction m_plain = nullptr;
        const double* m_value;
    };
    EKind m_kind = EKind::Object;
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
