/*
 * Works out how each operand can be evaluated most cheaply and makes the default operands. Both
 * Take versions test from the most specific case to the most general: a constant by its exact
 * class, then an argument passed through, then a plain function, and otherwise the virtual call.
 */
#include "math/compound/Operands.h"

#include <typeinfo>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ScalarFunctions.h"

namespace Orvel::Math::Detail
{

void TOperandShortcut<IFunction>::Take(const IFunction* operand)
{
    // A null or unrecognised operand ends with this kind, so a repeated Take leaves no pointer
    // from the previous operand in use.
    m_kind = EKind::Object;
    m_plain = nullptr;
    if (operand == nullptr)
        return;
    if (typeid(*operand) == typeid(CConstantFunction))
    {
        // This points into the operand, so the shortcut holds only while that operand lives.
        m_value = dynamic_cast<const CConstantFunction&>(*operand).GetValueAddress();
        m_kind = EKind::Value;
        return;
    }
    const PlainFunction plain = PlainFunctionOf(operand);
    if (plain == &FunctionsLibrary::Identity)
        m_kind = EKind::Argument;
    else if (plain != nullptr)
    {
        m_plain = plain;
        m_kind = EKind::Plain;
    }
}

void TOperandShortcut<IBinaryFunction>::Take(const IBinaryFunction* operand)
{
    m_kind = EKind::Object;
    m_plain = nullptr;
    if (operand == nullptr)
        return;
    if (typeid(*operand) == typeid(CConstantBinaryFunction))
    {
        m_value = dynamic_cast<const CConstantBinaryFunction&>(*operand).GetValueAddress();
        m_kind = EKind::Value;
        return;
    }
    const PlainBinaryFunction plain = PlainFunctionOf(operand);
    if (plain == &FunctionsLibrary::X)
        m_kind = EKind::FirstArgument;
    else if (plain == &FunctionsLibrary::Y)
        m_kind = EKind::SecondArgument;
    else if (plain != nullptr)
    {
        m_plain = plain;
        m_kind = EKind::Plain;
    }
}

template <> IConstant* NewDefaultOperand<IConstant>()
{
    return new CConstant(0.0);
}

template <> IFunction* NewDefaultOperand<IFunction>()
{
    // The caller will delete the result, so the shared instance itself cannot be returned.
    return GetIdentityFunction()->Clone();
}

template <> IBinaryFunction* NewDefaultOperand<IBinaryFunction>()
{
    return GetAverageBinaryFunction()->Clone();
}

} // namespace Orvel::Math::Detail
