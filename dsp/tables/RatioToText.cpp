/*
 * Writes a ratio as text around a colon and reads such text, or a plain number, back. The value is
 * the second field divided by the first, so values between 0 and 1 carry their number on the left
 * and larger ones on the right. Text keeps only the digits of the number format, so a value read
 * back can differ slightly.
 */
#include "dsp/tables/RatioToText.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "core/strings/StringFunctions.h"
#include "datamodel/description/ParamValueFunctions.h"

namespace Orvel::DataModel::Objects
{

namespace
{

constexpr int kContinuousKind = 2;

std::string FormatNumber(const char* format, ...)
{
    char buffer[128];
    std::va_list args;
    va_start(args, format);
    const int length = Core::FormatClassicV(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return {};
    // A length of 128 or more does not fit, so only the 127 characters before the terminator are
    // taken.
    return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

// The leading number of a field; false when the field does not start with one.
bool ParseField(const std::string& field, double& value)
{
    return Core::ParseDouble(field.c_str(), value) > 0;
}

} // namespace

CRatioToText::CRatioToText(const char* format, bool invertPlainNumbers)
    : m_format(CParamValueToText::IsValidNumberFormat(format) ? format : "%.2f"),
      m_invertPlainNumbers(invertPlainNumbers)
{
}

void CRatioToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    std::string result;
    // With "%.2f", 0.25 becomes "4.00:1" and 4 becomes "1:4.00"; negative values take the last
    // branch.
    if (value == 0.0)
        result = "oo:1";
    else if (value > 0.0 && value < 1.0)
        result = FormatNumber(m_format.c_str(), 1.0 / value) + ":1";
    else if (value == 1.0)
        result = "1:1";
    else
        result = "1:" + FormatNumber(m_format.c_str(), value);
    *text = Core::DuplicateString(result.c_str());
}

bool CRatioToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    // Handled before the colon split, because the first field of "oo:1" is not a number.
    if (std::strncmp(text, "oo", 2) == 0)
    {
        *value = 0.0;
        return true;
    }

    if (const char* colon = std::strchr(text, ':'))
    {
        const char* secondEnd = std::strchr(colon + 1, ':');
        const std::string first(text, colon);
        const std::string second = secondEnd != nullptr ? std::string(colon + 1, secondEnd) : std::string(colon + 1);
        double a = 0.0;
        double b = 0.0;
        // "4:1" gives 1 / 4 = 0.25. A first field of 0 cannot be a divisor, so it falls through to
        // the plain parse, as does a field without a leading number.
        if (ParseField(first, a) && a != 0.0 && ParseField(second, b))
        {
            *value = b / a;
            return true;
        }
    }

    double plain = 0.0;
    if (!ParseValueText(text, &plain, kContinuousKind))
        return false;
    // With the flag set, a plain "4" means 4:1 and gives 0.25, while "0.25" stays as it is.
    if (m_invertPlainNumbers && plain > 1.0)
        plain = 1.0 / plain;
    *value = plain;
    return true;
}

IParamValueToText* CRatioToText::Clone() const
{
    return new (std::nothrow) CRatioToText(*this);
}

} // namespace Orvel::DataModel::Objects
