// Parsing, printing and snapping a parameter value by its value type: the words of
// the two-state types, the integer part of integer types, a '.' decimal point under
// a comma locale, and texts of any length.

#include "datamodel/description/ParamValueFunctions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>
#include <memory>
#include <string>
#include <thread>

namespace
{
using Orvel::DataModel::FormatParamValue;
using Orvel::DataModel::ParseValueText;
using Orvel::DataModel::QuantizeParamValue;

std::string Format(double value, int type)
{
    char* text = nullptr;
    EXPECT_TRUE(FormatParamValue(value, &text, type));
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string("(null)");
}

TEST(ParamValueFunctionsTest, TextsParseByValueType)
{
    struct Case
    {
        const char* text;
        int type;
        bool parses;
        double value;
    };
    const Case cases[] = {
        {"yes", 0, true, 1.0},   {"true", 3, true, 1.0},  {"no", 3, true, 0.0},    {"false", 0, true, 0.0},
        {"Yes", 0, false, 0.0},  {"TRUE", 3, false, 0.0}, {"yes", 1, false, 0.0},  {"maybe", 0, false, 0.0},
        {"3.7", 1, true, 3.0},   {"3.7", 2, true, 3.7},   {"12 dB", 2, true, 12.0}, {"-4", 0, true, -4.0},
        {"1e3", 5, true, 1000.0}, {"", 2, false, 0.0},    {"dB", 1, false, 0.0},
    };
    for (const Case& c : cases)
    {
        double value = -99.0;
        EXPECT_EQ(ParseValueText(c.text, &value, c.type), c.parses) << c.text << " type " << c.type;
        EXPECT_DOUBLE_EQ(value, c.parses ? c.value : -99.0) << c.text << " type " << c.type;
    }
    double value = 0.0;
    EXPECT_FALSE(ParseValueText(nullptr, &value, 2));
    EXPECT_FALSE(ParseValueText("1", nullptr, 2));
}

TEST(ParamValueFunctionsTest, QuantizeSnapsTwoStateTypesAboveTheMidpointOnly)
{
    struct Case
    {
        double value, min, max;
        int type;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0, 1, 0, 0.0},  {0.51, 0, 1, 0, 1.0}, {0.51, 0, 1, 3, 1.0}, {2.5, 0, 10, 1, 3.0},
        {-2.5, -10, 0, 1, -3.0}, {0.37, 0, 1, 2, 0.37}, {0.37, 0, 1, 7, 0.37},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(QuantizeParamValue(c.value, c.min, c.max, c.type), c.expected) << c.value;
}

TEST(ParamValueFunctionsTest, FormatPrintsByTypeWithAPointUnderACommaLocale)
{
    const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (comma == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup generates it)";
    struct Case
    {
        double value;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {1.25, 1, "1"}, {1.25, 2, "1.25"}, {1.25, 0, "1"}, {0.75, 3, "1"}, {-3.456, 4, "-3.46"}, {2.0, 9, "2.00"},
    };
    std::thread worker(
        [&]
        {
            const locale_t previous = uselocale(comma);
            char probe[16];
            std::snprintf(probe, sizeof probe, "%.2f", 1.25);
            EXPECT_STREQ(probe, "1,25"); // the thread really prints commas
            for (const Case& c : cases)
                EXPECT_EQ(Format(c.value, c.type), c.text) << c.value << " type " << c.type;
            std::snprintf(probe, sizeof probe, "%.2f", 1.25);
            EXPECT_STREQ(probe, "1,25"); // and still does afterwards
            uselocale(previous);
        });
    worker.join();
    freelocale(comma);
}

TEST(ParamValueFunctionsTest, FormatHasRoomForAnyDouble)
{
    const double huge = std::numeric_limits<double>::max();
    const std::string text = Format(huge, 2);
    EXPECT_EQ(text.size(), 312u); // 309 digits, the point and two decimals
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    EXPECT_EQ(Format(-huge, 1).size(), 310u);
    EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN(), 1), "nan");
    EXPECT_FALSE(FormatParamValue(1.0, nullptr, 2));
}

} // namespace
