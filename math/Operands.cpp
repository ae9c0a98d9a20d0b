/*
 * Makes a new object on each call, so that a container can delete its default operand without
 * destroying the shared curve or surface.
 */
#include "math/Operands.h"

#include "math/BinaryFunctions.h"
#include "math/Constant.h"
#include "math/ScalarFunctions.h"

namespace Orvel::Math::Detail
{

template <> IConstant* NewDefaultOperand<IConstant>()
{
    return new CConstant(0.0);
}

template <> IFunction* NewDefaultOperand<IFunction>()
{
    return GetIdentityFunction()->Clone();
}

template <> IBinaryFunction* NewDefaultOperand<IBinaryFunction>()
{
    return GetAverageBinaryFunction()->Clone();
}

} // namespace Orvel::Math::Detail
