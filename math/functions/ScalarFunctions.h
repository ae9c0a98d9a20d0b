#pragma once

// The library functions of one variable as stored curves: TFunction<&F> is a
// curve without parameters whose value is exactly F(x). Each class has its own
// class identifier and is registered under the IFunction category; it stores
// nothing (Serialize writes nothing, DeSerialize reads nothing, both succeed).
//
// Shared instances: one process-wide object per getter below, created on the
// first call (thread-safe) and destroyed at exit. Never delete it; clone it to
// get an object of your own. Any instance may be evaluated from any thread.
//
// Containers that evaluate an operand many times (combinations, compositions)
// ask PlainFunctionOf for the plain function behind a library curve once, when
// the operand is set, and call it directly: F(x) is what Evaluate returns, and
// the object need not be read at every evaluation.

#include "math/functions/Function.h"
#include "math/functions/FunctionsLibrary.h"

namespace Orvel::Math
{

using PlainFunction = double (*)(double);

// The part of every library curve that names its plain function.
class CLibraryFunctionBase
{
public:
    PlainFunction GetPlainFunction() const { return m_plain; }

protected:
    explicit CLibraryFunctionBase(PlainFunction plain) : m_plain(plain) {}
    ~CLibraryFunctionBase() = default;

private:
    PlainFunction m_plain;
};

template <double (*F)(double)> class TFunction final : public virtual IFunction, public CLibraryFunctionBase
{
public:
    TFunction() : CLibraryFunctionBase(F) {}
    TFunction(const TFunction&) = default;
    TFunction& operator=(const TFunction&) = default;

    double Evaluate(double x) const override { return F(x); }
    IFunction* Clone() const override { return new TFunction(*this); }
    const char* GetTypeId() const override { return Runtime::TypeIdOf<TFunction>(); }
    bool Serialize(Serialization::IWriteDataStream& /*out*/) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream& /*in*/) override { return true; }
};

// F for a TFunction<F>; null for any other curve and for null.
PlainFunction PlainFunctionOf(const IFunction* function);

IFunction* GetAbsFunction();
IFunction* GetCeilFunction();
IFunction* GetCosFunction();
IFunction* GetCoshFunction();
IFunction* GetExpFunction();
IFunction* GetFloorFunction();
IFunction* GetIdentityFunction();
IFunction* GetLogFunction();
IFunction* GetNegateFunction();
IFunction* GetNormExp1Function();
IFunction* GetNormExp2Function();
IFunction* GetNormExp3Function();
IFunction* GetNormExpFunction();
IFunction* GetNormLog1Function();
IFunction* GetNormLog2Function();
IFunction* GetNormLog3Function();
IFunction* GetNormLogFunction();
IFunction* GetNotFunction();
IFunction* GetRoundFunction();
IFunction* GetSinFunction();
IFunction* GetSinhFunction();
IFunction* GetSquareFunction();
IFunction* GetSquareRootFunction();
IFunction* GetTanFunction();
IFunction* GetTanhFunction();
IFunction* GetToDBFunction();

} // namespace Orvel::Math

#define ORVEL_MATH_DECLARE_FUNCTION_TYPE(Name, Id)                                                           \
    ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TFunction<&Orvel::Math::FunctionsLibrary::Name>,                    \
                            "TFunction<" #Name ">", Id)

ORVEL_MATH_DECLARE_FUNCTION_TYPE(Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormSymSquare, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(NormSymSquareRoot, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(SignedSquare, "{9753A270-3E4D-48B8-AA98-37483A960268}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(SignedSquareRoot, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}");
ORVEL_MATH_DECLARE_FUNCTION_TYPE(TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}");

#undef ORVEL_MATH_DECLARE_FUNCTION_TYPE
