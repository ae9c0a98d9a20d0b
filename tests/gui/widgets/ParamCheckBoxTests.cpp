// The parameter check box on the memory backend: the mark shows positions above 0.5
// only, follows changes made elsewhere, and a click is one gesture of the parameter
// that writes the new mark's position.

#include "../MemoryHostFixture.h"
#include "gui/widgets/ParamCheckBox.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using Orvel::DataModel::GUIWidgets::CGUISysParamCheckBox;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;

class ParamCheckBoxTest : public CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.0, "Bypass"));
        param.GetCaptureEvent().Connect(&captures);
        param.GetReleaseEvent().Connect(&releases);
    }
    void TearDown() override
    {
        param.GetCaptureEvent().Disconnect(&captures);
        param.GetReleaseEvent().Disconnect(&releases);
    }
    static void Click()
    {
        Orvel::WinUi::Testing::MoveMouse(100 + 25, 100 + 35);
        Orvel::WinUi::Testing::PressButton(0);
        Orvel::WinUi::Testing::ReleaseButton(0);
        Pump();
    }

    CCaptureParam param;
    CCountingCommand captures, releases;
};

TEST_F(ParamCheckBoxTest, TheMarkShowsPositionsAboveTheMiddleAndFollowsOutsideChanges)
{
    param.SetValue(0.8);
    CGUISysParamCheckBox box(&param, false);
    box.SetPosition({20, 30});
    ASSERT_TRUE(box.Create(*hostWidget));
    EXPECT_TRUE(box.IsChecked()); // shown at once after creation
    struct Case
    {
        double value;
        bool checked;
    };
    const Case cases[] = {{0.5, false}, {0.5000001, true}, {0.0, false}, {1.0, true}, {0.49, false}};
    for (const Case& c : cases)
    {
        param.SetValue(c.value); // automation, a preset, an undo
        EXPECT_EQ(box.IsChecked(), c.checked) << c.value;
    }
    EXPECT_EQ(captures.GetCount(), 0);
}

TEST_F(ParamCheckBoxTest, EachClickIsOneGestureThatWritesTheNewMark)
{
    CGUISysParamCheckBox box(&param, false);
    box.SetPosition({20, 30});
    ASSERT_TRUE(box.Create(*hostWidget));
    Pump();
    std::vector<double> written;
    CCountingCommand onValue([&] { written.push_back(param.GetValue()); });
    param.GetValueChangedEvent().Connect(&onValue);
    CCountingCommand checkCaptured([&] { EXPECT_TRUE(param.IsCaptured()); });
    param.GetValueChangedEvent().Connect(&checkCaptured);

    Click();
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    EXPECT_TRUE(box.IsChecked());
    Click();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(captures.GetCount(), 2);
    EXPECT_EQ(releases.GetCount(), 2);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(written, (std::vector<double>{1.0, 0.0}));

    // A disabled control writes nothing; the mark toggles until the next refresh.
    box.GetParamControl().SetEnabled(false);
    Click();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);
    EXPECT_TRUE(box.IsChecked());
    box.Invalidate();
    EXPECT_FALSE(box.IsChecked());
    param.GetValueChangedEvent().Disconnect(&onValue);
    param.GetValueChangedEvent().Disconnect(&checkCaptured);
}

TEST_F(ParamCheckBoxTest, WithoutAParameterTheBoxTogglesAndWritesNothing)
{
    CGUISysParamCheckBox box(nullptr, true);
    box.SetPosition({20, 30});
    ASSERT_TRUE(box.Create(*hostWidget));
    Click();
    EXPECT_TRUE(box.IsChecked());
    box.Invalidate();
    EXPECT_TRUE(box.IsChecked()); // nothing to follow
    box.GetParamControl().Connect(param);
    box.Invalidate();
    EXPECT_FALSE(box.IsChecked()); // now the parameter's position counts
    Click();
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(captures.GetCount(), 1);
}

} // namespace
