#pragma once

#include <cstdint>

// Response curves of links and viewers that map a normalised position (0 to 1)
// onto a value: a curve and its inverse, by type number. The functions are
// the functions library's shared instances: never delete them.

namespace Orvel::Math
{
class IFunction;
}

namespace Orvel::DataModel
{

// Types: 0 NormLog3/NormExp3, 1 NormLog2/NormExp2, 2 NormLog1/NormExp1,
// 4 SquareRoot/Square, 5 NormLog/NormExp, 7 NormExp/NormLog,
// 8 Square/SquareRoot, 10 NormExp1/NormLog1, 11 NormExp2/NormLog2,
// 12 NormExp3/NormLog3; every other type (6, the linear mapping, included)
// Identity/Identity. Never fails.
void GetMappingFunctionPair(std::uint32_t type, const Math::IFunction*& curve, const Math::IFunction*& inverse);

// The curve of the pair.
const Math::IFunction* GetMappingFunction(int type);

// The type of a "response_curve" name: "log3" 0, "log2" 1, "log1" 2,
// "square_root" 4, "log" 5, "exp" 7, "square" 8, "exp1" 10, "exp2" 11,
// "exp3" 12; null and any other text 6.
int GetResponseCurveType(const char* name);

} // namespace Orvel::DataModel
