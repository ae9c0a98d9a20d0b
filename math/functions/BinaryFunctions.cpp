/*
 * Hands out one shared surface object per plain library function and registers the surface classes
 * under IBinaryFunction. A getter names a library function as a template argument, and
 * SharedInstance turns it into a single TBinaryFunction object whose Evaluate calls that function.
 * PlainFunctionOf goes the other way, from a surface back to the plain function, so that a caller
 * can skip the virtual call.
 */
#include "math/functions/BinaryFunctions.h"

#include "core/objects/StaticFactory.h"

namespace Orvel::Math
{

namespace
{
// Function-local statics: the first caller creates the instance, concurrent
// first callers wait for it, and it is destroyed at exit.
template <double (*F)(double, double)> IBinaryFunction* SharedInstance()
{
    // Each F instantiates its own copy of this function and therefore its own static, so two
    // getters never share an object, while repeated calls to one getter return the same pointer.
    static TBinaryFunction<F> instance;
    return &instance;
}
} // namespace

namespace FL = FunctionsLibrary;

PlainBinaryFunction PlainFunctionOf(const IBinaryFunction* function)
{
    // IBinaryFunction and CLibraryBinaryFunctionBase are unrelated types that meet only in
    // TBinaryFunction, so this is a cross-cast decided at run time; a static_cast would not
    // compile. A null argument simply gives null.
    const auto* library = dynamic_cast<const CLibraryBinaryFunctionBase*>(function);
    // The sum getter's object gives &FL::Sum, while a CConstantBinaryFunction gives null and has
    // to be called through Evaluate.
    return library != nullptr ? library->GetPlainFunction() : nullptr;
}

// clang-format off
IBinaryFunction* GetAndBinaryFunction() { return SharedInstance<&FL::And>(); }
IBinaryFunction* GetAverageBinaryFunction() { return SharedInstance<&FL::Average>(); }
IBinaryFunction* GetBitValueBinaryFunction() { return SharedInstance<&FL::BitValue>(); }
IBinaryFunction* GetDifferenceBinaryFunction() { return SharedInstance<&FL::Difference>(); }
IBinaryFunction* GetDivisionBinaryFunction() { return SharedInstance<&FL::Division>(); }
IBinaryFunction* GetEqualityBinaryFunction() { return SharedInstance<&FL::Equality>(); }
IBinaryFunction* GetGreaterThanBinaryFunction() { return SharedInstance<&FL::GreaterThan>(); }
IBinaryFunction* GetGreaterThanEqualBinaryFunction() { return SharedInstance<&FL::GreaterThanEqual>(); }
IBinaryFunction* GetLowerThanBinaryFunction() { return SharedInstance<&FL::LowerThan>(); }
IBinaryFunction* GetLowerThanEqualBinaryFunction() { return SharedInstance<&FL::LowerThanEqual>(); }
IBinaryFunction* GetMaxBinaryFunction() { return SharedInstance<&FL::Max>(); }
IBinaryFunction* GetMinBinaryFunction() { return SharedInstance<&FL::Min>(); }
IBinaryFunction* GetModuloBinaryFunction() { return SharedInstance<&FL::Modulo>(); }
IBinaryFunction* GetNotEqualBinaryFunction() { return SharedInstance<&FL::NotEqual>(); }
IBinaryFunction* GetOrBinaryFunction() { return SharedInstance<&FL::Or>(); }
IBinaryFunction* GetPowerBinaryFunction() { return SharedInstance<&FL::Power>(); }
IBinaryFunction* GetProductBinaryFunction() { return SharedInstance<&FL::Product>(); }
IBinaryFunction* GetSumBinaryFunction() { return SharedInstance<&FL::Sum>(); }
IBinaryFunction* GetXBinaryFunction() { return SharedInstance<&FL::X>(); }
IBinaryFunction* GetYBinaryFunction() { return SharedInstance<&FL::Y>(); }
// clang-format on

} // namespace Orvel::Math

// Names are fully qualified because the macro is used outside the namespace.
#define ORVEL_MATH_REGISTER_BINARY_FUNCTION(Name)                                                            \
    ORVEL_REGISTER_CLASS(Orvel::Math::TBinaryFunction<&Orvel::Math::FunctionsLibrary::Name>,                 \
                         Orvel::Math::IBinaryFunction)

// These names match the type declarations at the end of the header one for one, so extend both
// lists together. Getters are separate: Distance and Module are registered without one.
ORVEL_MATH_REGISTER_BINARY_FUNCTION(And);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Average);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(BitValue);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Difference);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Distance);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Division);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Equality);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(GreaterThan);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(GreaterThanEqual);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(LowerThan);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(LowerThanEqual);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Max);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Min);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Module);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Modulo);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(NotEqual);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Or);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Power);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Product);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Sum);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(X);
ORVEL_MATH_REGISTER_BINARY_FUNCTION(Y);
