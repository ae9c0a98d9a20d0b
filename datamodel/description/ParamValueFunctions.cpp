#include "datamodel/description/ParamValueFunctions.h"

#include "core/StringFunctions.h"

#include <cmath>

namespace Orvel::DataModel
{

namespace
{

bool IsIntegerType(int valueType)
{
    return valueType == 0 || valueType == 1 || valueType == 3;
}

} // namespace

bool ParseValueText(const char* text, double* value, int valueType)
{
    if (text == nullptr || value == nullptr)
        return false;
    if (IsIntegerType(valueType))
    {
        int parsed = 0;
        if (Core::ParseInt(text, parsed, 10) == 0)
            return false;
        *value = parsed;
        return true;
    }
    double parsed = 0.0;
    if (Core::ParseDouble(text, parsed) == 0)
        return false;
    *value = parsed;
    return true;
}

double QuantizeParamValue(double value, double min, double max, int valueType)
{
    switch (valueType)
    {
    case 0:
    case 3:
        return value - min > (max - min) * 0.5 ? max : min;
    case 1:
        if (value > 0.0)
            return std::floor(value + 0.5);
        if (value < 0.0)
            return -std::floor(-value + 0.5);
        return value; // 0 and NaN
    default:
        return value;
    }
}

} // namespace Orvel::DataModel
