/*
 * Chooses between two values by a condition, for constants, curves and surfaces. The template
 * keeps the three operands behind one ownership flag and handles their construction, copying,
 * deletion, storing and restoring; the concrete classes add evaluation, default objects and type
 * identity. As the flag covers all three pointers together, the operands are either all owned or
 * all borrowed. A restore gathers candidates first, then swaps them in, and only then sets the
 * flag.
 */
#include "math/compound/IfFunction.h"

#include "core/objects/StaticFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/compound/Operands.h"
#include "math/functions/ScalarFunctions.h"

namespace Orvel::Math
{

namespace
{
// The order must match the operand arrays in Serialize and DeSerialize: condition, value if true,
// value if false.
constexpr const char* kOperandNames[] = {"func1", "func2", "func3"};
}

template <class T>
TIfFunction<T>::TIfFunction(T* condition, T* valueIfTrue, T* valueIfFalse, bool ownsOperands)
    : m_condition(condition), m_valueIfTrue(valueIfTrue), m_valueIfFalse(valueIfFalse),
      m_ownsOperands(ownsOperands)
{
    T** operands[] = {&m_condition, &m_valueIfTrue, &m_valueIfFalse};
    bool anyNull = false;
    for (T** operand : operands)
        anyNull = anyNull || *operand == nullptr;
    if (!anyNull)
        return;
    // A new default must be owned, and one flag cannot describe a mix, so borrowed operands are
    // cloned as well. Borrowed (a, null, c) becomes a clone of a, a new default and a clone of c;
    // if owned, a and c stay as they are.
    for (T** operand : operands)
    {
        if (!m_ownsOperands)
            Detail::TakeClone(*operand);
        // The virtual CreateDefaultOperand cannot serve here: while this base is being
        // constructed, the override of the derived class is not yet in effect.
        if (*operand == nullptr)
            *operand = Detail::NewDefaultOperand<T>();
    }
    // Set after the loop, which still needs to know whether the given operands were borrowed.
    m_ownsOperands = true;
}

template <class T>
TIfFunction<T>::TIfFunction(const TIfFunction& other)
    : m_condition(other.m_condition->Clone()), m_valueIfTrue(other.m_valueIfTrue->Clone()),
      m_valueIfFalse(other.m_valueIfFalse->Clone()), m_ownsOperands(true)
{
}

// Owned operands have to be three separate objects, since each pointer is deleted on its own.
template <class T> TIfFunction<T>::~TIfFunction()
{
    if (!m_ownsOperands)
        return;
    delete m_condition;
    delete m_valueIfTrue;
    delete m_valueIfFalse;
}

template <class T> bool TIfFunction<T>::Serialize(Serialization::IWriteDataStream& out) const
{
    const T* operands[] = {m_condition, m_valueIfTrue, m_valueIfFalse};
    bool written = true;
    // The call comes before && written, so one failed record does not stop the others from being
    // written.
    for (int i = 0; i < 3; ++i)
        written = out.WriteObject(kOperandNames[i], Serialization::CTypeSerializer(operands[i])) && written;
    return written;
}

template <class T> bool TIfFunction<T>::DeSerialize(const Serialization::IReadDataStream& in)
{
    T** operands[] = {&m_condition, &m_valueIfTrue, &m_valueIfFalse};
    const bool partial = in.IsPartial();
    // A partial record changes only what it names, so the rest must become ours first.
    if (!m_ownsOperands && partial)
    {
        for (T** operand : operands)
            Detail::TakeClone(*operand);
        m_ownsOperands = true;
    }

    T* candidates[3] = {};
    bool allRead = true;
    for (int i = 0; i < 3; ++i)
    {
        // Only owned operands are offered for reading in place. For borrowed ones, which get this
        // far only on a complete stream, the candidate starts null, so the reader never touches
        // the owner's object.
        if (m_ownsOperands)
            candidates[i] = *operands[i];
        // The default is passed as a callable, so none is built unless ReadOperand asks for it.
        allRead = Detail::ReadOperand(in, kOperandNames[i], candidates[i],
                                      [this] { return CreateDefaultOperand(); }) &&
                  allRead;
    }
    // The flag passed here still describes the old pointers. Setting it to true before this loop
    // would present borrowed operands as owned.
    for (int i = 0; i < 3; ++i)
        Detail::ReplaceOperand(*operands[i], candidates[i], m_ownsOperands);
    m_ownsOperands = true;
    return allRead || partial;
}

// The template's members are defined in this source only, so a further kind needs a line here and
// an extern one in the header.
template class TIfFunction<IConstant>;
template class TIfFunction<IFunction>;
template class TIfFunction<IBinaryFunction>;

// CConstantsIf ----------------------------------------------------------------------

CConstantsIf::CConstantsIf() : TIfFunction(new CConstant(0.0), new CConstant(0.0), new CConstant(0.0), true)
{
}

CConstantsIf::CConstantsIf(IConstant* condition, IConstant* valueIfTrue, IConstant* valueIfFalse,
                           bool ownsOperands)
    : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsOperands)
{
}

IConstant* CConstantsIf::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IConstant>();
}

const char* CConstantsIf::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstantsIf>();
}

// The conditional operator evaluates only the chosen operand.
double CConstantsIf::GetValue() const
{
    return IsTrue(GetCondition().GetValue()) ? GetValueIfTrue().GetValue() : GetValueIfFalse().GetValue();
}

IConstant* CConstantsIf::Clone() const
{
    return new CConstantsIf(*this);
}

// CFunctionsIf ----------------------------------------------------------------------

CFunctionsIf::CFunctionsIf()
    : TIfFunction(GetIdentityFunction(), GetIdentityFunction(), GetIdentityFunction(), false)
{
}

CFunctionsIf::CFunctionsIf(IFunction* condition, IFunction* valueIfTrue, IFunction* valueIfFalse,
                           bool ownsOperands)
    : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsOperands)
{
}

IFunction* CFunctionsIf::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IFunction>();
}

const char* CFunctionsIf::GetTypeId() const
{
    return Runtime::TypeIdOf<CFunctionsIf>();
}

// With the default operands, x = -0.5 makes the condition hold and returns -0.5; x = 0 takes the
// other branch and returns 0.
double CFunctionsIf::Evaluate(double x) const
{
    return IsTrue(GetCondition().Evaluate(x)) ? GetValueIfTrue().Evaluate(x) : GetValueIfFalse().Evaluate(x);
}

IFunction* CFunctionsIf::Clone() const
{
    return new CFunctionsIf(*this);
}

// CBinaryFunctionsIf ----------------------------------------------------------------

CBinaryFunctionsIf::CBinaryFunctionsIf()
    : TIfFunction(GetAverageBinaryFunction(), GetAverageBinaryFunction(), GetAverageBinaryFunction(), false)
{
}

CBinaryFunctionsIf::CBinaryFunctionsIf(IBinaryFunction* condition, IBinaryFunction* valueIfTrue,
                                       IBinaryFunction* valueIfFalse, bool ownsOperands)
    : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsOperands)
{
}

IBinaryFunction* CBinaryFunctionsIf::CreateDefaultOperand() const
{
    return Detail::NewDefaultOperand<IBinaryFunction>();
}

const char* CBinaryFunctionsIf::GetTypeId() const
{
    return Runtime::TypeIdOf<CBinaryFunctionsIf>();
}

// With three Averages, x = 1 and y = -1 give condition 0, so the value if false is evaluated,
// again 0.
double CBinaryFunctionsIf::Evaluate(double x, double y) const
{
    return IsTrue(GetCondition().Evaluate(x, y)) ? GetValueIfTrue().Evaluate(x, y)
                                                 : GetValueIfFalse().Evaluate(x, y);
}

IBinaryFunction* CBinaryFunctionsIf::Clone() const
{
    return new CBinaryFunctionsIf(*this);
}

} // namespace Orvel::Math

// The registry uses the default constructors, so a new conditional has usable operands even before
// it is restored.
ORVEL_REGISTER_CLASS(Orvel::Math::CConstantsIf, Orvel::Math::IConstant);
ORVEL_REGISTER_CLASS(Orvel::Math::CFunctionsIf, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CBinaryFunctionsIf, Orvel::Math::IBinaryFunction);
