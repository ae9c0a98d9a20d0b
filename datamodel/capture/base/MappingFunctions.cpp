#include "datamodel/capture/base/MappingFunctions.h"

#include "math/functions/ScalarFunctions.h"

#include <cstring>

namespace Orvel::DataModel
{

void GetMappingFunctionPair(std::uint32_t type, const Math::IFunction*& curve, const Math::IFunction*& inverse)
{
    using namespace Orvel::Math;
    switch (type)
    {
    case 0: curve = GetNormLog3Function(); inverse = GetNormExp3Function(); return;
    case 1: curve = GetNormLog2Function(); inverse = GetNormExp2Function(); return;
    case 2: curve = GetNormLog1Function(); inverse = GetNormExp1Function(); return;
    case 4: curve = GetSquareRootFunction(); inverse = GetSquareFunction(); return;
    case 5: curve = GetNormLogFunction(); inverse = GetNormExpFunction(); return;
    case 7: curve = GetNormExpFunction(); inverse = GetNormLogFunction(); return;
    case 8: curve = GetSquareFunction(); inverse = GetSquareRootFunction(); return;
    case 10: curve = GetNormExp1Function(); inverse = GetNormLog1Function(); return;
    case 11: curve = GetNormExp2Function(); inverse = GetNormLog2Function(); return;
    case 12: curve = GetNormExp3Function(); inverse = GetNormLog3Function(); return;
    default: curve = GetIdentityFunction(); inverse = curve; return;
    }
}

const Math::IFunction* GetMappingFunction(int type)
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetMappingFunctionPair(type, curve, inverse);
    return curve;
}

int GetResponseCurveType(const char* name)
{
    struct SEntry
    {
        const char* name;
        int type;
    };
    static constexpr SEntry kTypes[] = {{"log3", 0},   {"log2", 1},    {"log1", 2},  {"square_root", 4},
                                        {"log", 5},    {"exp", 7},     {"square", 8}, {"exp1", 10},
                                        {"exp2", 11},  {"exp3", 12}};
    if (name != nullptr)
    {
        for (const SEntry& entry : kTypes)
        {
            if (std::strcmp(entry.name, name) == 0)
                return entry.type;
        }
    }
    return 6;
}

} // namespace Orvel::DataModel
