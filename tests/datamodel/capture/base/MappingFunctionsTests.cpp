#include "datamodel/capture/base/MappingFunctions.h"
#include "math/functions/Function.h"
#include "math/functions/ScalarFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using namespace Orvel::Math;
using Orvel::DataModel::GetMappingFunctionPair;
using Getter = IFunction* (*)();

TEST(MappingFunctionsTests, EachTypeGivesItsCurveAndInverse)
{
    struct SCase
    {
        std::uint32_t type;
        Getter curve;
        Getter inverse;
    };
    const SCase cases[] = {
        {0, GetNormLog3Function, GetNormExp3Function},
        {1, GetNormLog2Function, GetNormExp2Function},
        {2, GetNormLog1Function, GetNormExp1Function},
        {3, GetIdentityFunction, GetIdentityFunction},
        {4, GetSquareRootFunction, GetSquareFunction},
        {5, GetNormLogFunction, GetNormExpFunction},
        {6, GetIdentityFunction, GetIdentityFunction},
        {7, GetNormExpFunction, GetNormLogFunction},
        {8, GetSquareFunction, GetSquareRootFunction},
        {9, GetIdentityFunction, GetIdentityFunction},
        {10, GetNormExp1Function, GetNormLog1Function},
        {11, GetNormExp2Function, GetNormLog2Function},
        {12, GetNormExp3Function, GetNormLog3Function},
        {13, GetIdentityFunction, GetIdentityFunction},
        {1000, GetIdentityFunction, GetIdentityFunction},
        {INT32_MAX, GetIdentityFunction, GetIdentityFunction},
        {0x80000000u, GetIdentityFunction, GetIdentityFunction},
        {UINT32_MAX, GetIdentityFunction, GetIdentityFunction}, // an int of -1
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        const IFunction* curve = nullptr;
        const IFunction* inverse = nullptr;
        GetMappingFunctionPair(c.type, curve, inverse);
        EXPECT_EQ(curve, c.curve());
        EXPECT_EQ(inverse, c.inverse());
        // The inverse undoes the curve over the normalised range.
        for (double x : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0})
            EXPECT_NEAR(inverse->Evaluate(curve->Evaluate(x)), x, 1e-9) << x;
    }
}

TEST(MappingFunctionsTests, TypesNAndTwelveMinusNHoldTheSamePairSwapped)
{
    for (int type = 0; type <= 12; ++type)
    {
        const IFunction *curve = nullptr, *inverse = nullptr, *mirrorCurve = nullptr,
                        *mirrorInverse = nullptr;
        GetMappingFunctionPair(type, curve, inverse);
        GetMappingFunctionPair(12 - type, mirrorCurve, mirrorInverse);
        EXPECT_EQ(curve, mirrorInverse) << type;
        EXPECT_EQ(inverse, mirrorCurve) << type;
    }
}

} // namespace
