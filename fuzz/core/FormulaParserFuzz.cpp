// Skins carry formula texts: any text must either build a function object or
// give none, without faults, and whatever builds must evaluate and clone.
#include "math/formula/FormulaBuilder.h"
#include "math/formula/FormulaParse.h"
#include "math/functions/Function.h"
#include "math/formula/ParametrizedFunction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

// Skin formulas are short; longer inputs only slow the search down.
constexpr std::size_t kMaxFormulaLength = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxFormulaLength)
        return 0;
    const std::string formula(reinterpret_cast<const char*>(data), size);
    using namespace Orvel::Math;

    if (std::unique_ptr<IConstant> constant{CreateConstantFromFormula(formula.c_str())})
        constant->GetValue();

    if (std::unique_ptr<IFunction> curve{CreateFunctionFromFormula(formula.c_str(), "x")})
    {
        curve->Evaluate(0.5);
        std::unique_ptr<IFunction> copy(curve->Clone());
        copy->Evaluate(-2.0);
    }

    if (std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface{
            CreateParametrizedBinaryFunctionFromFormula(formula.c_str(), "x", "y")})
    {
        surface->SetConstantParameter("a", 2.0);
        if (IBinaryFunction* function = surface->GetFunction())
            function->Evaluate(0.25, 4.0);
    }
    // Each input frees what it allocated: libFuzzer reruns an input that left
    // more blocks than it freed and searches the whole heap for leaks.
    Orvel::Math::CFormulaParse::ReleaseThreadSet();
    return 0;
}
