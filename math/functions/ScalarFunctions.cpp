#include "math/functions/ScalarFunctions.h"

#include "core/objects/StaticFactory.h"

namespace Orvel::Math
{

namespace
{
// Function-local statics: the first caller creates the instance, concurrent
// first callers wait for it, and it is destroyed at exit.
template <double (*F)(double)> IFunction* SharedInstance()
{
    static TFunction<F> instance;
    return &instance;
}
} // namespace

namespace FL = FunctionsLibrary;

PlainFunction PlainFunctionOf(const IFunction* function)
{
    const auto* library = dynamic_cast<const CLibraryFunctionBase*>(function);
    return library != nullptr ? library->GetPlainFunction() : nullptr;
}

// clang-format off
IFunction* GetAbsFunction() { return SharedInstance<&FL::Abs>(); }
IFunction* GetCeilFunction() { return SharedInstance<&FL::Ceil>(); }
IFunction* GetCosFunction() { return SharedInstance<&FL::Cos>(); }
IFunction* GetCoshFunction() { return SharedInstance<&FL::Cosh>(); }
IFunction* GetExpFunction() { return SharedInstance<&FL::Exp>(); }
IFunction* GetFloorFunction() { return SharedInstance<&FL::Floor>(); }
IFunction* GetIdentityFunction() { return SharedInstance<&FL::Identity>(); }
IFunction* GetLogFunction() { return SharedInstance<&FL::Log>(); }
IFunction* GetNegateFunction() { return SharedInstance<&FL::Negate>(); }
IFunction* GetNormExp1Function() { return SharedInstance<&FL::NormExp1>(); }
IFunction* GetNormExp2Function() { return SharedInstance<&FL::NormExp2>(); }
IFunction* GetNormExp3Function() { return SharedInstance<&FL::NormExp3>(); }
IFunction* GetNormExpFunction() { return SharedInstance<&FL::NormExp>(); }
IFunction* GetNormLog1Function() { return SharedInstance<&FL::NormLog1>(); }
IFunction* GetNormLog2Function() { return SharedInstance<&FL::NormLog2>(); }
IFunction* GetNormLog3Function() { return SharedInstance<&FL::NormLog3>(); }
IFunction* GetNormLogFunction() { return SharedInstance<&FL::NormLog>(); }
IFunction* GetNotFunction() { return SharedInstance<&FL::Not>(); }
IFunction* GetRoundFunction() { return SharedInstance<&FL::Round>(); }
IFunction* GetSinFunction() { return SharedInstance<&FL::Sin>(); }
IFunction* GetSinhFunction() { return SharedInstance<&FL::Sinh>(); }
IFunction* GetSquareFunction() { return SharedInstance<&FL::Square>(); }
IFunction* GetSquareRootFunction() { return SharedInstance<&FL::SquareRoot>(); }
IFunction* GetTanFunction() { return SharedInstance<&FL::Tan>(); }
IFunction* GetTanhFunction() { return SharedInstance<&FL::Tanh>(); }
IFunction* GetToDBFunction() { return SharedInstance<&FL::TodB>(); }
// clang-format on

} // namespace Orvel::Math

#define ORVEL_MATH_REGISTER_FUNCTION(Name)                                                                   \
    ORVEL_REGISTER_CLASS(Orvel::Math::TFunction<&Orvel::Math::FunctionsLibrary::Name>, Orvel::Math::IFunction)

ORVEL_MATH_REGISTER_FUNCTION(Abs);
ORVEL_MATH_REGISTER_FUNCTION(Ceil);
ORVEL_MATH_REGISTER_FUNCTION(Cos);
ORVEL_MATH_REGISTER_FUNCTION(Cosh);
ORVEL_MATH_REGISTER_FUNCTION(Exp);
ORVEL_MATH_REGISTER_FUNCTION(Floor);
ORVEL_MATH_REGISTER_FUNCTION(FromdB);
ORVEL_MATH_REGISTER_FUNCTION(Identity);
ORVEL_MATH_REGISTER_FUNCTION(Log);
ORVEL_MATH_REGISTER_FUNCTION(Negate);
ORVEL_MATH_REGISTER_FUNCTION(NormExp1);
ORVEL_MATH_REGISTER_FUNCTION(NormExp2);
ORVEL_MATH_REGISTER_FUNCTION(NormExp3);
ORVEL_MATH_REGISTER_FUNCTION(NormExp);
ORVEL_MATH_REGISTER_FUNCTION(NormLog1);
ORVEL_MATH_REGISTER_FUNCTION(NormLog2);
ORVEL_MATH_REGISTER_FUNCTION(NormLog3);
ORVEL_MATH_REGISTER_FUNCTION(NormLog);
ORVEL_MATH_REGISTER_FUNCTION(NormSymSquare);
ORVEL_MATH_REGISTER_FUNCTION(NormSymSquareRoot);
ORVEL_MATH_REGISTER_FUNCTION(Not);
ORVEL_MATH_REGISTER_FUNCTION(Round);
ORVEL_MATH_REGISTER_FUNCTION(SignedSquare);
ORVEL_MATH_REGISTER_FUNCTION(SignedSquareRoot);
ORVEL_MATH_REGISTER_FUNCTION(Sin);
ORVEL_MATH_REGISTER_FUNCTION(Sinh);
ORVEL_MATH_REGISTER_FUNCTION(Square);
ORVEL_MATH_REGISTER_FUNCTION(SquareRoot);
ORVEL_MATH_REGISTER_FUNCTION(Tan);
ORVEL_MATH_REGISTER_FUNCTION(Tanh);
ORVEL_MATH_REGISTER_FUNCTION(TodB);
