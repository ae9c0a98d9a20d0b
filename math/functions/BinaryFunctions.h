#pragma once

// The library functions of two variables as stored surfaces: TBinaryFunction<&F>
// is a surface without parameters whose value is exactly F(x, y). Each class has
// its own class identifier and is registered under the IBinaryFunction category;
// it stores nothing (Serialize writes nothing, DeSerialize reads nothing, both
// succeed).
//
// Shared instances: one process-wide object per getter below, created on the
// first call (thread-safe) and destroyed at exit. Never delete it; clone it to
// get an object of your own. Any instance may be evaluated from any thread.
//
// As for the library curves (math/functions/ScalarFunctions.h), containers call the plain
// function behind a library surface directly, found once by PlainFunctionOf.

#include "math/functions/Function.h"
#include "math/functions/FunctionsLibrary.h"

namespace Orvel::Math
{

using PlainBinaryFunction = double (*)(double, double);

// The part of every library surface that names its plain function.
class CLibraryBinaryFunctionBase
{
public:
    PlainBinaryFunction GetPlainFunction() const { return m_plain; }

protected:
    explicit CLibraryBinaryFunctionBase(PlainBinaryFunction plain) : m_plain(plain) {}
    ~CLibraryBinaryFunctionBase() = default;

private:
    PlainBinaryFunction m_plain;
};

template <double (*F)(double, double)>
class TBinaryFunction final : public virtual IBinaryFunction, public CLibraryBinaryFunctionBase
{
public:
    TBinaryFunction() : CLibraryBinaryFunctionBase(F) {}
    TBinaryFunction(const TBinaryFunction&) = default;
    TBinaryFunction& operator=(const TBinaryFunction&) = default;

    double Evaluate(double x, double y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(*this); }
    const char* GetTypeId() const override { return Runtime::TypeIdOf<TBinaryFunction>(); }
    bool Serialize(Serialization::IWriteDataStream& /*out*/) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream& /*in*/) override { return true; }
};

// F for a TBinaryFunction<F>; null for any other surface and for null.
PlainBinaryFunction PlainFunctionOf(const IBinaryFunction* function);

IBinaryFunction* GetAndBinaryFunction();
IBinaryFunction* GetAverageBinaryFunction();
IBinaryFunction* GetBitValueBinaryFunction();
IBinaryFunction* GetDifferenceBinaryFunction();
IBinaryFunction* GetDivisionBinaryFunction();
IBinaryFunction* GetEqualityBinaryFunction();
IBinaryFunction* GetGreaterThanBinaryFunction();
IBinaryFunction* GetGreaterThanEqualBinaryFunction();
IBinaryFunction* GetLowerThanBinaryFunction();
IBinaryFunction* GetLowerThanEqualBinaryFunction();
IBinaryFunction* GetMaxBinaryFunction();
IBinaryFunction* GetMinBinaryFunction();
IBinaryFunction* GetModuloBinaryFunction();
IBinaryFunction* GetNotEqualBinaryFunction();
IBinaryFunction* GetOrBinaryFunction();
IBinaryFunction* GetPowerBinaryFunction();
IBinaryFunction* GetProductBinaryFunction();
IBinaryFunction* GetSumBinaryFunction();
IBinaryFunction* GetXBinaryFunction();
IBinaryFunction* GetYBinaryFunction();

} // namespace Orvel::Math

#define ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Name, Id)                                                    \
    ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TBinaryFunction<&Orvel::Math::FunctionsLibrary::Name>,              \
                            "TBinaryFunction<" #Name ">", Id)

ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}");
ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}");

#undef ORVEL_MATH_DECLARE_BINARY_FUNCTION_TYPE
