#include "datamodel/description/ParamValueToText.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Orvel::DataModel::Objects;

namespace
{

constexpr double kToTextNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using ConverterMaker = std::function<std::unique_ptr<IParamValueToText>()>;

std::string ToText(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

std::unique_ptr<IParamValueToText> Plain(const char* format, const char* textTemplate)
{
    return std::make_unique<CParamValueToText>(format, false, textTemplate);
}

std::unique_ptr<IParamValueToText> Frequency()
{
    return std::make_unique<CParamValueToText>("%.2f", true, "{value}");
}

std::unique_ptr<IParamValueToText> CutOff()
{
    auto converter = std::make_unique<CParamValueToTextWithOffThreshold>(10.01, "%.2f", "--", true, "{value}");
    converter->SetSignificantDigits(3);
    converter->SetDropTrailingZeros(true);
    converter->SetAddSpaceAfterValue(true);
    return converter;
}

std::unique_ptr<IParamValueToText> Infinity()
{
    auto converter = std::make_unique<CParamValueToTextWithOffCeiling>(60.01, "%.2f", "oo", false, "{value}");
    converter->SetSignificantDigits(2);
    converter->SetDropTrailingZeros(true);
    return converter;
}

std::unique_ptr<IParamValueToText> OffBelow60()
{
    return std::make_unique<CParamValueToTextWithOffThreshold>(-60.0, "%.1f", "Off", false, "{value} dB");
}

std::unique_ptr<IParamValueToText> Rounded(const char* format)
{
    auto converter = std::make_unique<CParamValueToText>(format, false, "{value}");
    converter->SetSignificantDigits(3);
    converter->SetDropTrailingZeros(true);
    return converter;
}

std::unique_ptr<IParamValueToText> Trimmed(const char* format)
{
    auto converter = std::make_unique<CParamValueToText>(format, false, "{value}");
    converter->SetDropTrailingZeros(true);
    return converter;
}

std::unique_ptr<IParamValueToText> OffOn()
{
    return std::make_unique<CEnumToText>("Off;On", 0, false);
}

struct FormatCase
{
    const char* name;
    ConverterMaker make;
    double value;
    const char* expected;
};

const FormatCase kFormatCases[] = {
    {"dB", [] { return Plain("%.1f", "{value} dB"); }, -6.04, "-6.0 dB"},
    {"escaped brace", [] { return Plain("%.1f", "{{value}} dB"); }, 1.0, "{value}} dB"},
    {"unclosed brace", [] { return Plain("%.1f", "Gain {value"); }, 1.0, "Gain {value"},
    {"other token", [] { return Plain("%.0f", "{value}{unit}"); }, 3.0, "3{unit}"},
    {"two values", [] { return Plain("%.0f", "{value}/{value}"); }, 3.0, "3/3"},
    {"percent", [] { return Plain("%.0f%%", "{value}"); }, 50.0, "50%"},
    {"frequency 999", Frequency, 999.0, "999.00"},
    {"frequency 2000", Frequency, 2000.0, "2.00k"},
    {"frequency negative", Frequency, -1500.0, "-1500.00"},
    {"frequency milli", Frequency, 0.0005, "0.50m"},
    {"frequency below one", Frequency, 0.5, "0.50"},
    {"frequency mega", Frequency, 2.5e6, "2.50M"},
    {"frequency nano", Frequency, 2e-10, "0.20n"},
    {"frequency pico", Frequency, 5e-13, "0.50p"},
    {"frequency infinite", Frequency, kInf, "inf"},
    {"cut-off at limit", CutOff, 10.0, "--"},
    {"cut-off NaN", CutOff, kToTextNaN, "--"},
    {"cut-off 250", CutOff, 250.0, "250 "},
    {"cut-off 1500", CutOff, 1500.0, "1.50 k"},
    {"cut-off 12345", CutOff, 12345.0, "12.3 k"},
    {"infinity at limit", Infinity, 60.01, "oo"},
    {"infinity above", Infinity, 61.0, "oo"},
    {"infinity 20", Infinity, 20.0, "20"},
    {"infinity 1.25", Infinity, 1.25, "1.3"},
    {"off at threshold", OffBelow60, -60.0, "Off"},
    {"off above threshold", OffBelow60, -59.9, "-59.9 dB"},
    {"significant 12.5", [] { return Rounded("%.6f"); }, 12.5, "12.5"},
    {"significant 1234.5", [] { return Rounded("%.6f"); }, 1234.5, "1230"},
    {"trim without point", [] { return Trimmed("%.0f"); }, 100.0, "100"},
    {"trim to integer", [] { return Trimmed("%.3f"); }, 3.0, "3"},
    {"trim zero", [] { return Trimmed("%.3f"); }, 0.0, "0"},
    {"trim keeps exponent", [] { return Trimmed("%.1e"); }, 1e10, "1.0e+10"},
    {"enum low", OffOn, 0.4, "Off"},
    {"enum high", OffOn, 0.6, "On"},
    {"enum below", OffOn, -0.6, "Out Of Bounds"},
    {"enum above", OffOn, 2.0, "Out Of Bounds"},
    {"enum NaN", OffOn, kToTextNaN, "Out Of Bounds"},
    {"enum huge", OffOn, 1e300, "Out Of Bounds"},
    {"enum minus infinity", OffOn, -kInf, "Out Of Bounds"},
    {"enum first value 1", [] { return std::make_unique<CEnumToText>("A;B;C", 1, false); }, 3.49, "C"},
    {"enum first value 1 above", [] { return std::make_unique<CEnumToText>("A;B;C", 1, false); }, 4.0,
     "Out Of Bounds"},
    {"enum empty item", [] { return std::make_unique<CEnumToText>("a;;b", 0, false); }, 1.0, ""},
    {"enum no items", [] { return std::make_unique<CEnumToText>(nullptr, 0, false); }, 0.0, "Out Of Bounds"},
};

struct ParseCase
{
    const char* name;
    ConverterMaker make;
    const char* text;
    bool ok;
    double value;
};

const ParseCase kParseCases[] = {
    {"leading number", [] { return Plain("%.1f", "{value} dB"); }, "12 dB", true, 12.0},
    {"no number", [] { return Plain("%.1f", "{value}"); }, "dB", false, 0.0},
    {"null", [] { return Plain("%.1f", "{value}"); }, nullptr, false, 0.0},
    {"kilo", Frequency, "1.5 kHz", true, 1500.0},
    {"milli", Frequency, "5 ms", true, 0.005},
    {"mega", Frequency, "2 MHz", true, 2e6},
    {"exponent", Frequency, "1e3", true, 1000.0},
    {"nano", Frequency, "3 n", true, 3e-9},
    {"pico", Frequency, "4p", true, 4e-12},
    {"unknown unit", Frequency, "7 Hz", true, 7.0},
    {"cut-off kilo", CutOff, "1.5 k", true, 1500.0},
    {"cut-off off text", CutOff, "--", true, 10.01},
    {"threshold off text", OffBelow60, "Off", true, -60.0},
    {"ceiling off text", Infinity, "oo", true, 60.01},
    {"enum any case", OffOn, "on", true, 1.0},
    {"enum integer fallback", OffOn, "1", true, 1.0},
    {"enum integer fallback truncates", OffOn, "2.7", true, 2.0},
    {"enum real fallback", [] { return std::make_unique<CEnumToText>("Off;On", 0, true); }, "2.7", true, 2.7},
    {"enum unknown", OffOn, "maybe", false, 0.0},
    {"enum first value", [] { return std::make_unique<CEnumToText>("A;B;C", 1, false); }, "c", true, 3.0},
    {"enum case sensitive",
     []
     {
         auto converter = std::make_unique<CEnumToText>("Off;On", 0, false);
         converter->SetCaseSensitive(true);
         return converter;
     },
     "on", false, 0.0},
};

class CEventCounter
{
public:
    explicit CEventCounter(Orvel::Core::IEventProvider& event) : m_event(event) { m_event.Connect(&m_command); }
    ~CEventCounter() { m_event.Disconnect(&m_command); }
    int count = 0;

private:
    void Count() { ++count; }
    Orvel::Core::IEventProvider& m_event;
    Orvel::Core::TCommand<CEventCounter> m_command{this, &CEventCounter::Count};
};

} // namespace

TEST(ParamValueToText, FormatsValuesByteForByte)
{
    for (const FormatCase& c : kFormatCases)
    {
        const auto converter = c.make();
        EXPECT_EQ(ToText(*converter, c.value), c.expected) << c.name;
        const std::unique_ptr<IParamValueToText> clone(converter->Clone());
        EXPECT_EQ(ToText(*clone, c.value), c.expected) << c.name << " (clone)";
    }
}

TEST(ParamValueToText, ParsesTextsBack)
{
    for (const ParseCase& c : kParseCases)
    {
        const auto converter = c.make();
        double value = 0.0;
        ASSERT_EQ(converter->TextToValue(c.text, &value), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        }
    }
}

TEST(ParamValueToText, IgnoresADecimalCommaProcessLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    struct RestoreLocale
    {
        std::string name;
        ~RestoreLocale() { std::setlocale(LC_NUMERIC, name.c_str()); }
    } restore{previous};

    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(ToText(*c.make(), c.value), c.expected) << c.name;
    for (const ParseCase& c : kParseCases)
    {
        double value = 0.0;
        ASSERT_EQ(c.make()->TextToValue(c.text, &value), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        }
    }
}

TEST(ParamValueToText, AcceptsOnlyFormatsOfOneDouble)
{
    struct Case
    {
        const char* format;
        bool accepted;
        const char* valueFormat; // derived value format when accepted
    };
    const Case cases[] = {
        {"%.3f", true, ".3"},          {"%+08.3e", true, "+08.3"}, {"%g dB", true, ""},
        {"100%% %.1f", true, ""},      {"%lf", true, ""},          {"%#.0A", true, "#.0"},
        {"%s", false, ""},             {"%d", false, ""},          {"%.2f %.2f", false, ""},
        {"no conversion", false, ""},  {"%", false, ""},           {"%*.2f", false, ""},
        {"%.*f", false, ""},           {"%.2Lf", false, ""},       {"%n", false, ""},
        {"%1000.2f", false, ""},       {"%.2", false, ""},         {"", false, ""},
        {nullptr, false, ""},
    };
    for (const Case& c : cases)
    {
        const char* name = c.format != nullptr ? c.format : "(null)";
        CParamValueToText converter("%.2f", false, "{value}");
        CEventCounter events(converter.GetChangedEvent());
        EXPECT_EQ(CParamValueToText::IsValidNumberFormat(c.format), c.accepted) << name;
        EXPECT_EQ(converter.SetFormat(c.format), c.accepted) << name;
        EXPECT_STREQ(converter.GetFormat(), c.accepted ? c.format : "%.2f") << name;
        EXPECT_STREQ(converter.GetValueFormat(), c.valueFormat) << name;
        EXPECT_EQ(events.count, c.accepted ? 1 : 0) << name;
    }
}

TEST(ParamValueToText, RejectedConstructorFormatFallsBackToTwoDecimals)
{
    // Only a format that is given and invalid is replaced; none stays none.
    struct SCase
    {
        const char* format;
        const char* kept;
        const char* text;
    };
    const SCase cases[] = {{"%s", "%.2f", "1.00"}, {nullptr, "", ""}, {"", "", ""}, {"%.1f", "%.1f", "1.0"}};
    for (const SCase& c : cases)
    {
        const CParamValueToText converter(c.format, false, "{value}");
        EXPECT_STREQ(converter.GetFormat(), c.kept) << (c.format != nullptr ? c.format : "(null)");
        EXPECT_EQ(ToText(converter, 1.0), c.text) << (c.format != nullptr ? c.format : "(null)");
    }
}

TEST(ParamValueToText, ValueFormatBuildsTheNumberFormat)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CEventCounter events(converter.GetChangedEvent());

    converter.SetValueFormat("");
    EXPECT_STREQ(converter.GetFormat(), "%.2f");
    EXPECT_EQ(events.count, 0);

    converter.SetValueFormat(".3");
    EXPECT_STREQ(converter.GetFormat(), "%.3f");
    EXPECT_STREQ(converter.GetValueFormat(), ".3");
    EXPECT_EQ(events.count, 1);

    converter.SetValueFormat("+.1");
    EXPECT_STREQ(converter.GetFormat(), "%+.1f");

    for (const char* invalid : {".2s", "..2", "1.2.3"})
    {
        EXPECT_FALSE(CParamValueToText::IsValidValueFormat(invalid)) << invalid;
        converter.SetValueFormat(invalid); // counts as empty
        EXPECT_STREQ(converter.GetFormat(), "%.1f") << invalid;
        EXPECT_STREQ(converter.GetValueFormat(), "") << invalid;
    }
    EXPECT_EQ(events.count, 3);
}

TEST(ParamValueToText, SettingsFireOnlyOnChange)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CEventCounter events(converter.GetChangedEvent());
    converter.SetSignificantDigits(-1);
    converter.SetDropTrailingZeros(false);
    converter.SetAddSpaceAfterValue(false);
    converter.SetValueSuffix(false);
    EXPECT_TRUE(converter.SetFormat("%.2f"));
    EXPECT_EQ(events.count, 0);
    converter.SetSignificantDigits(3);
    converter.SetDropTrailingZeros(true);
    converter.SetAddSpaceAfterValue(true);
    converter.SetValueSuffix(true);
    EXPECT_EQ(events.count, 4);

    // A clone keeps the settings but has its own event.
    const std::unique_ptr<IParamValueToText> clone(converter.Clone());
    const auto& copy = dynamic_cast<const CParamValueToText&>(*clone);
    EXPECT_EQ(copy.GetSignificantDigits(), 3);
    EXPECT_TRUE(copy.GetValueSuffix());
    EXPECT_EQ(ToText(copy, 1500.0), "1.50 k");
}

TEST(ParamValueToText, RoundsToSignificantDigits)
{
    struct Case
    {
        double x;
        int n;
        double expected;
    };
    const Case cases[] = {
        {0.0123, 2, 0.01}, {0.123, 2, 0.12}, {12345.0, 2, 12000.0}, {-12345.0, 2, -12000.0},
        {2.5, 0, 3.0},     {0.0, 3, 0.0},    {kInf, 3, kInf},        {-kInf, 3, -kInf},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.x, c.n), c.expected) << c.x << " to " << c.n;
    EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kToTextNaN, 3)));
    // Scaling the smallest subnormal would leave the double range.
    EXPECT_EQ(RoundToSignificantDigits(5e-324, 3), 5e-324);
}
