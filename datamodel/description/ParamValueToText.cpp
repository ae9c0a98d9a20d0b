#include "datamodel/description/ParamValueToText.h"

#include "core/strings/StringFunctions.h"
#include "datamodel/description/ParamValueFunctions.h"
#include "datamodel/description/StringTokenizer.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

namespace Orvel::DataModel::Objects
{

namespace
{

constexpr int kMaxPrintedLength = 511;
constexpr char kValueFormatCharacters[] = ".#+- 0123456789";
constexpr char kValueToken[] = "{value}";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips up to three digits at text[i]; false when there are more.
bool SkipShortNumber(const char* text, int& i)
{
    int digits = 0;
    while (IsDigit(text[i]))
    {
        ++i;
        ++digits;
    }
    return digits <= 3;
}

bool OnlyValueFormatCharacters(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
    {
        if (std::strchr(kValueFormatCharacters, text[i]) == nullptr || text[i] == 0)
            return false;
    }
    return true;
}

int PrintNumber(char* target, std::size_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = Core::FormatClassicV(target, size, format, args);
    va_end(args);
    return length;
}

const char* MetricPrefix(int group)
{
    switch (group)
    {
    case -4: return "p";
    case -3: return "n";
    case -2: return "u";
    case -1: return "m";
    case 1: return "k";
    case 2: return "M";
    case 3: return "G";
    case 4: return "T";
    default: return nullptr;
    }
}

double MetricFactor(char prefix)
{
    switch (prefix)
    {
    case 'T': return 1e12;
    case 'G': return 1e9;
    case 'M': return 1e6;
    case 'k': return 1e3;
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'n': return 1e-9;
    case 'p': return 1e-12;
    default: return 1.0;
    }
}

// Removes zeros after the decimal point from the end, not below index
// `keepBelow`, then a bare '.' at the end. A text whose last '.' is not
// followed by digits only (an exponent, literal text) is left alone.
void DropTrailingZeros(char* text, int keepBelow)
{
    int length = static_cast<int>(std::strlen(text));
    const char* point = std::strrchr(text, '.');
    if (point == nullptr)
        return;
    for (const char* c = point + 1; *c != 0; ++c)
    {
        if (!IsDigit(*c))
            return;
    }
    while (length - 1 >= keepBelow && text[length - 1] == '0')
        text[--length] = 0;
    if (length > 0 && text[length - 1] == '.')
        text[--length] = 0;
}

// Letter case by ASCII only, whatever the process locale.
std::string AsciiUpper(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace

double RoundToSignificantDigits(double x, int n)
{
    if (x == 0.0 || std::isnan(x) || std::isinf(x))
        return x;
    if (x < 0.0)
        return -RoundToSignificantDigits(-x, n);
    if (n <= 0)
        return std::floor(x + 0.5);
    const double k = static_cast<double>(n) - std::trunc(std::log10(x) + 1.0);
    const double scale = std::pow(10.0, k);
    const double rounded = std::floor(x * scale + 0.5) / scale;
    return std::isfinite(scale) && scale > 0.0 && std::isfinite(rounded) ? rounded : x;
}

// CParamValueToText ---------------------------------------------------------------

CParamValueToText::CParamValueToText(const char* numberFormat, bool valueSuffix, const char* textTemplate)
    : m_template(textTemplate),
      m_numberFormat(Core::IsNullOrEmptyString(numberFormat) || IsValidNumberFormat(numberFormat) ? numberFormat
                                                                                                   : "%.2f"),
      m_valueSuffix(valueSuffix)
{
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(),
      m_template(other.m_template),
      m_numberFormat(other.m_numberFormat),
      m_valueSuffix(other.m_valueSuffix),
      m_significantDigits(other.m_significantDigits),
      m_dropTrailingZeros(other.m_dropTrailingZeros),
      m_addSpaceAfterValue(other.m_addSpaceAfterValue)
{
}

void CParamValueToText::ValueToText(double value, char** text) const
{
    if (text != nullptr)
        *text = FormatText(value);
}

char* CParamValueToText::FormatText(double value) const
{
    const char* source = m_template.GetString();
    const int length = m_template.GetLength();
    Core::CCharString out("");
    int i = 0;
    while (i < length)
    {
        const char c = source[i];
        if (c != '{')
        {
            out.AppendBytes(&c, 1);
            ++i;
            continue;
        }
        if (source[i + 1] == '{')
        {
            out.AppendBytes("{", 1);
            i += 2;
            continue;
        }
        const int close = Core::StringFindChar(source, '}', i + 1);
        if (close < 0 || close >= length)
        {
            out.AppendString(source + i);
            break;
        }
        const int tokenLength = close - i + 1;
        if (tokenLength == static_cast<int>(sizeof(kValueToken) - 1) && std::strncmp(source + i, kValueToken, tokenLength) == 0)
            AppendNumber(out, value);
        else
            out.AppendBytes(source + i, tokenLength);
        i = close + 1;
    }
    return out.CloneAsArray();
}

void CParamValueToText::AppendNumber(Core::CCharString& out, double value) const
{
    if (m_significantDigits > 0)
        value = RoundToSignificantDigits(value, m_significantDigits);

    const char* prefix = nullptr;
    if (m_valueSuffix && value > 0.0 && std::isfinite(value))
    {
        // |log10| of a finite positive double is below 400: the cast is exact.
        const int group = static_cast<int>(std::trunc(std::log10(value))) / 3;
        prefix = MetricPrefix(group);
        if (prefix != nullptr)
            value *= static_cast<float>(std::pow(10.0, -3.0 * group));
    }

    char printed[kMaxPrintedLength + 1] = {};
    if (!m_numberFormat.IsEmpty() && PrintNumber(printed, sizeof(printed), m_numberFormat.GetString(), value) < 0)
        printed[0] = 0;
    if (m_dropTrailingZeros && printed[0] != 0)
        DropTrailingZeros(printed, m_significantDigits > 0 ? m_significantDigits + 1 : 1);

    out.AppendString(printed);
    if (m_addSpaceAfterValue)
        out.AppendString(" ");
    out.AppendString(prefix);
}

bool CParamValueToText::TextToValue(const char* text, double* value) const
{
    if (!ParseValueText(text, value, 2))
        return false;
    if (m_valueSuffix)
    {
        const int length = Core::SafeStringLength(text);
        int i = 0;
        while (i < length && std::strchr("0123456789.,+- ", text[i]) != nullptr)
            ++i;
        if (i < length)
            *value *= MetricFactor(text[i]);
    }
    return true;
}

IParamValueToText* CParamValueToText::Clone() const
{
    return new CParamValueToText(*this);
}

bool CParamValueToText::IsValidNumberFormat(const char* format)
{
    if (format == nullptr)
        return false;
    int conversions = 0;
    for (int i = 0; format[i] != 0;)
    {
        if (format[i] != '%')
        {
            ++i;
            continue;
        }
        ++i;
        if (format[i] == '%')
        {
            ++i;
            continue;
        }
        while (format[i] != 0 && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        if (!SkipShortNumber(format, i))
            return false;
        if (format[i] == '.')
        {
            ++i;
            if (!SkipShortNumber(format, i))
                return false;
        }
        if (format[i] == 'l')
            ++i;
        if (format[i] == 0 || std::strchr("fFeEgGaA", format[i]) == nullptr)
            return false;
        ++i;
        ++conversions;
    }
    return conversions == 1;
}

bool CParamValueToText::IsValidValueFormat(const char* spec)
{
    if (Core::IsNullOrEmptyString(spec))
        return true;
    if (!OnlyValueFormatCharacters(spec, Core::SafeStringLength(spec)))
        return false;
    Core::CCharString format("%");
    format.AppendString(spec);
    format.AppendString("f");
    return IsValidNumberFormat(format.GetString());
}

bool CParamValueToText::SetFormat(const char* numberFormat)
{
    if (!IsValidNumberFormat(numberFormat))
        return false;
    if (m_numberFormat.EqualsString(numberFormat))
        return true;
    m_numberFormat.AssignString(numberFormat);
    const int length = m_numberFormat.GetLength();
    m_valueFormat.Clear(true);
    if (length >= 3)
    {
        Core::CCharString inner;
        inner.AssignSubString(m_numberFormat, 1, length - 2);
        if (IsValidValueFormat(inner.GetString()))
            m_valueFormat = inner;
    }
    m_changedEvent.Notify();
    return true;
}

void CParamValueToText::SetValueFormat(const char* spec)
{
    const char* accepted = IsValidValueFormat(spec) && spec != nullptr ? spec : "";
    if (m_valueFormat.EqualsString(accepted))
        return;
    if (*accepted == 0)
    {
        m_valueFormat.Clear(true);
        m_numberFormat.AssignString("%.1f");
    }
    else
    {
        m_valueFormat.AssignString(accepted);
        m_numberFormat.AssignString("%");
        m_numberFormat.AppendString(accepted);
        m_numberFormat.AppendString("f");
    }
    m_changedEvent.Notify();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
    if (digits == m_significantDigits)
        return;
    m_significantDigits = digits;
    m_changedEvent.Notify();
}

void CParamValueToText::SetDropTrailingZeros(bool drop)
{
    if (drop == m_dropTrailingZeros)
        return;
    m_dropTrailingZeros = drop;
    m_changedEvent.Notify();
}

void CParamValueToText::SetAddSpaceAfterValue(bool add)
{
    if (add == m_addSpaceAfterValue)
        return;
    m_addSpaceAfterValue = add;
    m_changedEvent.Notify();
}

void CParamValueToText::SetValueSuffix(bool suffix)
{
    if (suffix == m_valueSuffix)
        return;
    m_valueSuffix = suffix;
    m_changedEvent.Notify();
}

// Off variants -----------------------------------------------------------------------

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double limit, const char* numberFormat,
                                                                 const char* offText, bool valueSuffix,
                                                                 const char* textTemplate)
    : CParamValueToText(numberFormat, valueSuffix, textTemplate), m_offText(offText), m_limit(limit)
{
}

void CParamValueToTextWithOffCeiling::ValueToText(double value, char** text) const
{
    if (text != nullptr)
        *text = value >= m_limit ? m_offText.CloneAsArray() : FormatText(value);
}

bool CParamValueToTextWithOffCeiling::TextToValue(const char* text, double* value) const
{
    if (m_offText.EqualsString(text))
    {
        if (value == nullptr)
            return false;
        *value = m_limit;
        return true;
    }
    return CParamValueToText::TextToValue(text, value);
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const
{
    return new CParamValueToTextWithOffCeiling(*this);
}

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double limit, const char* numberFormat,
                                                                     const char* offText, bool valueSuffix,
                                                                     const char* textTemplate)
    : CParamValueToText(numberFormat, valueSuffix, textTemplate), m_offText(offText), m_limit(limit)
{
}

void CParamValueToTextWithOffThreshold::ValueToText(double value, char** text) const
{
    if (text != nullptr)
        *text = value > m_limit ? FormatText(value) : m_offText.CloneAsArray();
}

bool CParamValueToTextWithOffThreshold::TextToValue(const char* text, double* value) const
{
    if (m_offText.EqualsString(text))
    {
        if (value == nullptr)
            return false;
        *value = m_limit;
        return true;
    }
    return CParamValueToText::TextToValue(text, value);
}

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const
{
    return new CParamValueToTextWithOffThreshold(*this);
}

// CEnumToText ---------------------------------------------------------------------------

CEnumToText::CEnumToText(const char* items, int firstValue, bool realFallback) : m_realFallback(realFallback)
{
    SetItems(items, firstValue);
}

void CEnumToText::SetItems(const char* items, int firstValue)
{
    m_firstValue = firstValue;
    m_items.clear();
    const Core::CCharString source(items);
    StringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, &source, ';');
    for (StringTokenizerStart(tokenizer); !StringTokenizerIsDone(tokenizer); StringTokenizerNext(tokenizer))
        m_items.emplace_back(tokenizer.current.GetString());
    m_items.shrink_to_fit();
}

const char* CEnumToText::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].GetString() : "";
}

void CEnumToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    // In doubles throughout, so that NaN, infinities and huge values fall out
    // of the range instead of overflowing an integer.
    const double rounded = value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    const double index = rounded - static_cast<double>(m_firstValue);
    if (index >= 0.0 && index < static_cast<double>(m_items.size()))
        *text = m_items[static_cast<std::size_t>(index)].CloneAsArray();
    else
        *text = m_outOfBoundsText.CloneAsArray();
}

bool CEnumToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    const std::string wanted = m_caseSensitive ? std::string(text) : AsciiUpper(text);
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        const char* item = m_items[i].GetString();
        if (m_caseSensitive ? wanted == item : wanted == AsciiUpper(item))
        {
            *value = static_cast<double>(i) + static_cast<double>(m_firstValue);
            return true;
        }
    }
    return ParseValueText(text, value, m_realFallback ? 2 : 1);
}

IParamValueToText* CEnumToText::Clone() const
{
    return new CEnumToText(*this);
}

} // namespace Orvel::DataModel::Objects
