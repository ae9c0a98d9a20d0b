#pragma once

// TFunctionsOperation<&F>: curves joined point by point by one library
// function F of two variables (FunctionsLibrary::Sum, Difference, Product or
// Division), folded from the left: F(F(f0(x), f1(x)), f2(x)) ... Every element
// receives the same x; null elements are skipped, except that a null element 0
// leaves 0 as the left operand of the first F. With no present element the
// value is 0 everywhere. Division follows floating-point rules (no test for 0).
//
// The list, its ownership and its stored form are those of TNFunctionsAggregate.
// Made by the registry: no elements, not owning.

#include "math/compound/FunctionsAggregate.h"
#include "math/functions/FunctionsLibrary.h"

namespace Orvel::Math
{

template <double (*F)(double, double)>
class TFunctionsOperation final : public TNFunctionsAggregate<IFunction>
{
public:
    // `count` null elements; owned == 1 makes the operation own what it is given.
    explicit TFunctionsOperation(int count = 0, int owned = 0) : TNFunctionsAggregate(count, owned) {}
    // Owns clones of other's present elements.
    TFunctionsOperation(const TFunctionsOperation& other) = default;

    TNFunctionsAggregate* Duplicate() const override { return new TFunctionsOperation(*this); }
    const char* GetTypeId() const override { return Runtime::TypeIdOf<TFunctionsOperation>(); }

    double Evaluate(double x) const override
    {
        const int count = GetCount();
        const IFunction* first = GetFunction(0);
        double result = first != nullptr ? first->Evaluate(x) : 0.0;
        for (int i = 1; i < count; ++i)
            if (const IFunction* function = GetFunction(i))
                result = F(result, function->Evaluate(x));
        return result;
    }
};

extern template class TFunctionsOperation<&FunctionsLibrary::Sum>;
extern template class TFunctionsOperation<&FunctionsLibrary::Difference>;
extern template class TFunctionsOperation<&FunctionsLibrary::Product>;
extern template class TFunctionsOperation<&FunctionsLibrary::Division>;

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Sum>,
                        "TFunctionsOperation<Sum>", "{B8280134-87FF-44ae-809E-1B645160B214}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Difference>,
                        "TFunctionsOperation<Difference>", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Product>,
                        "TFunctionsOperation<Product>", "{3D5E106B-C306-476c-8817-24E755168A5C}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Division>,
                        "TFunctionsOperation<Division>", "{41B8F3B2-540C-4c85-B874-FFA435C71129}");
