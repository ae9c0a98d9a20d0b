#include "datamodel/capture/objects/ParamTextEnumValueBuilderString.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

namespace
{

std::string TextOf(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

IParamValueToText* NewPlainConverter()
{
    return new CParamValueToText("%.1f", false, "{value}");
}

} // namespace

TEST(ParamTextEnumValueBuilder, NamesTheValuesFromTheMinimumAndSetsTheMaximum)
{
    struct SCase
    {
        double min;
        const char* names;
        double expectedMax;
        double firstValue;
        const char* firstName;
        const char* lastName;
    };
    const SCase cases[] = {
        {0.0, "Low;Mid;High", 2.0, 0.0, "Low", "High"},
        {-0.5, "A;B", 0.0, -1.0, "A", "B"},
        {3.0, "Only", 3.0, 3.0, "Only", "Only"},
    };
    for (const SCase& c : cases)
    {
        CParamInfo info(1, c.min, 100.0, 0.0);
        CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
        builder.SetValue(c.names);
        EXPECT_EQ(info.GetMax(), c.expectedMax) << c.names;
        EXPECT_EQ(info.GetMin(), c.min) << "the minimum is never changed";
        EXPECT_EQ(TextOf(info, c.firstValue), c.firstName) << c.names;
        EXPECT_EQ(TextOf(info, c.expectedMax), c.lastName) << c.names;
    }
}

TEST(ParamTextEnumValueBuilder, RebuildsBeforeTheValueChangedEventAndOnlyOnRealChanges)
{
    CParamInfo info(1, 0.0, 100.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
    double maxSeenByListener = -1.0;
    CCountingCommand changed([&] { maxSeenByListener = info.GetMax(); });
    builder.GetValueChangedEvent().AddListener(&changed);

    builder.SetValue("a;b;c");
    EXPECT_EQ(maxSeenByListener, 2.0);
    info.SetMax(9.0);
    builder.SetValue("a;b;c");
    EXPECT_EQ(info.GetMax(), 9.0) << "an unchanged text rebuilds nothing";
    EXPECT_EQ(changed.GetCount(), 1);
    builder.GetValueChangedEvent().Disconnect(&changed);
}

TEST(ParamTextEnumValueBuilder, EmptyListBringsBackThePlainConverterAndKeepsTheMaximum)
{
    CParamInfo info(1, 0.0, 100.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
    EXPECT_EQ(TextOf(info, 2.0), "2.0") << "the plain converter is installed at once";
    builder.SetValue("x;y;z;w");
    EXPECT_EQ(TextOf(info, 2.0), "z");
    builder.SetValue("");
    EXPECT_EQ(TextOf(info, 2.0), "2.0");
    EXPECT_EQ(info.GetMax(), 3.0);
}

TEST(ParamTextEnumValueBuilder, EmptyListWithoutPlainConverterGivesAnEmptyEnumeration)
{
    CParamInfo info(1, 2.0, 100.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("a");
    builder.SetValue("");
    EXPECT_EQ(info.GetMax(), 2.0);
    EXPECT_EQ(TextOf(info, 2.0), "Out Of Bounds");
}

TEST(ParamTextEnumValueBuilder, NewMinimumMovesTheNamesButNotTheMaximum)
{
    CParamInfo info(1, 0.0, 100.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
    builder.SetValue("on;off");
    info.SetMin(1.0);
    EXPECT_EQ(TextOf(info, 1.0), "on");
    EXPECT_EQ(TextOf(info, 2.0), "off");
    EXPECT_EQ(info.GetMax(), 1.0);
}

TEST(ParamTextEnumValueBuilder, OutOfBoundsTextAndCaseSensitivity)
{
    CParamInfo info(1, 0.0, 100.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
    builder.SetValue("Off;On");
    EXPECT_EQ(TextOf(info, 5.0), "Out Of Bounds");
    builder.SetOutOfBoundsText("n/a");
    EXPECT_EQ(TextOf(info, 5.0), "n/a");
    EXPECT_EQ(TextOf(info, 1.0), "On");

    double value = -1.0;
    EXPECT_TRUE(info.GetValueToText().TextToValue("on", &value));
    EXPECT_EQ(value, 1.0);
    builder.SetCaseSensitive(true);
    EXPECT_FALSE(info.GetValueToText().TextToValue("on", &value));
}

TEST(ParamTextEnumValueBuilder, DescriptionKeepsAWorkingConverterAfterTheBuilderGoes)
{
    CParamInfo info(1, 0.0, 100.0, 0.0);
    {
        CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
        builder.SetValue("left;right");
    }
    EXPECT_EQ(TextOf(info, 1.0), "right");

    {
        CParamTextEnumValueBuilderString builder(&info, NewPlainConverter());
        builder.Disconnect();
        builder.SetValue("a;b;c;d;e");
        EXPECT_EQ(info.GetMax(), 1.0) << "a disconnected builder rebuilds nothing";
    }
    EXPECT_EQ(TextOf(info, 1.0), "1.0");
}
