// The parameter text control on the memory backend with real input: the text colour of
// each look with the skin's fallbacks, a skin pixel range scaled to device pixels and
// used by drags, dimming when disabled, and the fine-edit dialog switched off.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/dialogs/ParamFineEditDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace Orvel::GUI;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIParamTextControl;
using Orvel::Graphics::CColor;

// The control is built in SetUp and held by pointer because it needs the timer provider and thread
// invoker of the fixture's window.
class ParamTextControlTest : public CParamControlHostTest
{
public:
    void SetUp() override
    {
        CParamControlHostTest::SetUp();
        // Built without a parameter and bound afterwards, so every test here also runs through
        // Bind.
        control = std::make_unique<CGUIParamTextControl>(nullptr, &window.GetTimerProvider(),
                                                         &window.GetThreadInvoker(), true, false);
        control->Bind(&param);
        control->GetTextGraphics().SetSize({60, 20});
        Place(*control);
    }
    void TearDown() override
    {
        // The control leaves root before it is destroyed, and both happen before the base class
        // tears down the host it was built on.
        root.RemoveChild(control.get());
        control.reset();
        CParamControlHostTest::TearDown();
    }
    // Asks the drawer for its colour instead of reading a pixel, so no Pump is needed after a
    // change of state.
    CColor Shown() { return control->GetTextGraphics().GetDrawer().GetTextColor(); }

    std::unique_ptr<CGUIParamTextControl> control;
};

TEST_F(ParamTextControlTest, OnlyAHoverColourGivenServesFocusAndPushedToo)
{
    const CColor normal{10, 20, 30};
    const CColor hover{200, 100, 0};
    // After the normal colour come disabled, hover, focus and pushed; a null pointer means the
    // skin gave none, and the fallback applies.
    control->GetTextGraphics().SetSkinStateTextColors(normal, nullptr, &hover, nullptr, nullptr);
    EXPECT_EQ(Shown(), normal);
    // Focus is checked before the pointer enters, because hover takes precedence over focus in the
    // state.
    control->SetFocus(true);
    EXPECT_EQ(control->GetState().GetValue(), PushableWidget::kFocus);
    EXPECT_EQ(Shown(), hover);
    MoveTo(5, 5);
    EXPECT_EQ(control->GetState().GetValue(), PushableWidget::kHover);
    EXPECT_EQ(Shown(), hover);
    Press();
    EXPECT_EQ(control->GetState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(Shown(), hover);
    Release();
    control->SetEnabled(false);
    EXPECT_EQ(Shown(), normal);

    // Each given colour is its own, and the chain passes a focus colour on to pushed.
    const CColor disabled{1, 1, 1}, focus{2, 2, 2};
    // The control is still disabled here, so the new disabled colour shows at once. Fallback runs
    // only from hover to focus to pushed: without a hover colour, hover goes back to normal and
    // does not borrow the focus colour.
    control->GetTextGraphics().SetSkinStateTextColors(normal, &disabled, nullptr, &focus, nullptr);
    EXPECT_EQ(Shown(), disabled);
    EXPECT_EQ(control->GetTextGraphics().GetStateTextColor(PushableWidget::kHover), normal);
    EXPECT_EQ(control->GetTextGraphics().GetStateTextColor(PushableWidget::kPushed), focus);
}

TEST_F(ParamTextControlTest, ASkinPixelRangeIsScaledToDevicePixelsAndDrivesDrags)
{
    // 100 skin pixels at a scale of 1.5 make 150 device pixels, for mouse and keyboard alike.
    control->SetSkinPixelRange(100, 1.5);
    EXPECT_EQ(control->GetMouseControl().GetPixelRange(), 150.0);
    EXPECT_EQ(control->GetKeyboardControl().GetPixelRange(), 150.0);
    MoveTo(5, 15);
    Press();
    // 75 of 150 pixels upwards add 0.5, taking the value from 0.2 to 0.7. The pointer ends at row
    // -60, so the drag has to carry on outside the control.
    MoveTo(5, 15 - 75);
    Release();
    EXPECT_NEAR(param.GetValue(), 0.7, 1e-9);
    EXPECT_FALSE(param.IsCaptured());
    // Only the start of the text is compared, which leaves further decimals or a unit open.
    EXPECT_EQ(std::string(control->GetViewer().GetValue()).rfind("0.7", 0), 0u) << control->GetViewer().GetValue();
}

TEST_F(ParamTextControlTest, DimmingWhenDisabledHalvesTheOpacity)
{
    control->SetEnabled(false);
    EXPECT_EQ(control->GetOpacity(), 1.0f) << "not asked to dim";
    control->SetEnabled(true);
    // Set while the control is enabled, so the next SetEnabled(false) is a real change and applies
    // the dimming.
    control->dimWhenDisabled = true;
    control->SetEnabled(false);
    EXPECT_EQ(control->GetOpacity(), 0.5f);
    control->SetEnabled(true);
    EXPECT_EQ(control->GetOpacity(), 1.0f);
}

TEST_F(ParamTextControlTest, WithTheFineEditDialogOffNeitherDoubleClickNorEOpensIt)
{
    // Mouse and keyboard each have their own switch and their own dialog pointer, so both are
    // turned off and both are checked.
    control->GetMouseControl().fineEditEnabled = false;
    control->GetKeyboardControl().fineEditEnabled = false;
    MoveTo(5, 5);
    // The clock stands still between the two presses, which makes them a double click.
    Press();
    Release();
    Press();
    Release();
    Orvel::WinUi::Testing::TypeText("e");
    Pump();
    EXPECT_EQ(control->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_EQ(control->GetKeyboardControl().GetFineEditDialog(), nullptr);
    EXPECT_FALSE(param.IsCaptured());

    // Switched on, the same double click opens it.
    clock.Advance(1000);
    // The clock has moved on so that the first press below starts a new double click instead of
    // pairing with the clicks above.
    control->GetMouseControl().fineEditEnabled = true;
    Press();
    Release();
    Press();
    Release();
    // Fatal on failure, since the next line dereferences the pointer.
    ASSERT_NE(control->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_TRUE(control->GetMouseControl().GetFineEditDialog()->IsCreated());
}

} // namespace
