#include "datamodel/description/ParamValueFunctions.h"

#include "core/strings/StringFunctions.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace Orvel::DataModel
{

namespace
{

bool IsIntegerType(int valueType)
{
    return valueType == 0 || valueType == 1 || valueType == 3;
}

int FormatClassic(char* target, std::size_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = Core::FormatClassicV(target, size, format, args);
    va_end(args);
    return length;
}

struct SValueWord
{
    const char* word;
    double value;
};

constexpr SValueWord kValueWords[] = {{"true", 1.0}, {"yes", 1.0}, {"false", 0.0}, {"no", 0.0}};

} // namespace

bool ParseValueText(const char* text, double* value, int valueType)
{
    if (text == nullptr || value == nullptr)
        return false;
    if (IsIntegerType(valueType))
    {
        int parsed = 0;
        if (Core::ParseInt(text, parsed, 10) != 0)
        {
            *value = parsed;
            return true;
        }
        if (valueType == 1)
            return false;
        for (const SValueWord& word : kValueWords)
        {
            if (std::strcmp(text, word.word) == 0)
            {
                *value = word.value;
                return true;
            }
        }
        return false;
    }
    double parsed = 0.0;
    if (Core::ParseDouble(text, parsed) == 0)
        return false;
    *value = parsed;
    return true;
}

bool FormatParamValue(double value, char** text, int valueType)
{
    if (text == nullptr)
        return false;
    const char* format = valueType == 2 || valueType > 3 ? "%.2f" : "%.0f";
    int length = FormatClassic(nullptr, 0, format, value);
    if (length < 0)
        length = 0;
    char* result = new char[std::size_t(length) + 1];
    result[0] = '\0';
    FormatClassic(result, std::size_t(length) + 1, format, value);
    *text = result;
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
