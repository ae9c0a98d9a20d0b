// The skin's text field on the memory backend: when a click opens the editor (and a
// press released elsewhere does not), where the editor lands and who owns it, one
// editor object per widget, edits and resets as single gestures through the binding,
// and the editor window going with the widget.

#include "../../DragDropFixtures.h"
#include "../../LightWidgetHostFixture.h"

#include "../../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/controls/text/GUIStringEditableViewer.h"
#include "gui/dialogs/StringFineEditDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CGUIStringEditableViewer;
using Orvel::DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::Tests::CCountingCommand;

class TextFieldTest : public Orvel::Tests::LightWidgetTests::LightWidgetHostTest
{
public:
    void SetUp() override
    {
        LightWidgetHostTest::SetUp();
        if (HasFatalFailure())
            return;
        name.GetWritableInfo().SetName("Preset name");
        field = std::make_unique<CGUIStringEditableViewer>(nullptr, true, false);
        field->GetBinding().Connect(name);
        field->SetPosition({20, 150});
        field->SetSize({120, 20});
        root.AddChild(field.get(), 0, nullptr);
        name.GetCaptureEvent().Connect(&onCapture);
        name.GetReleaseEvent().Connect(&onRelease);
        name.GetValueChangedEvent().Connect(&onChange);
        field->GetMouseButtonEvent().AddListener(&defaultHandler);
    }
    void TearDown() override
    {
        if (field != nullptr)
            field->GetMouseButtonEvent().Disconnect(&defaultHandler);
        name.GetCaptureEvent().Disconnect(&onCapture);
        name.GetReleaseEvent().Disconnect(&onRelease);
        name.GetValueChangedEvent().Disconnect(&onChange);
        LightWidgetHostTest::TearDown();
        field.reset();
    }
    // A left click at a client point of the window.
    void ClickAt(int x, int y, int button = 0)
    {
        MoveTo(x, y);
        Testing::PressButton(button);
        Pump();
        Testing::ReleaseButton(button);
        Pump();
    }
    CGUISysStringFineEditDialog* Editor() { return field->GetMouseEvents().GetEditDialog(); }

    struct CMouseButtonCounter : Orvel::Core::TIArgCommand<const Orvel::GUI::IMouseEvent&>
    {
        void Execute(const Orvel::GUI::IMouseEvent&) override { ++count; }
        int count = 0;
    };

    CCaptureString name{"Init"};
    std::unique_ptr<CGUIStringEditableViewer> field;
    std::vector<std::string> gestures;
    CCountingCommand onCapture{[this] { gestures.push_back("capture"); }};
    CCountingCommand onRelease{[this] { gestures.push_back("release"); }};
    CCountingCommand onChange{[this] { gestures.push_back(std::string("value ") + name.GetValue()); }};
    CMouseButtonCounter defaultHandler;
};

TEST_F(TextFieldTest, APressReleasedOutsideTheFieldOpensNothing)
{
    MoveTo(30, 160);
    Testing::PressButton(0);
    Pump();
    MoveTo(300, 160);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Testing::FindWindowByTitle("Preset name"), nullptr);
    EXPECT_TRUE(gestures.empty());
}

TEST_F(TextFieldTest, AClickOpensOneTopmostEditorOwnedByTheWindowAtTheClickPoint)
{
    ClickAt(30, 160);
    ASSERT_NE(Editor(), nullptr);
    const HWND editor = Editor()->GetHandle();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Testing::FindWindowByTitle("Preset name"), editor);
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_EQ(GetWindow(editor, GW_OWNER), window.GetHandle());
    EXPECT_NE(GetWindowLongPtrW(editor, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT placed{};
    GetWindowRect(editor, &placed);
    EXPECT_EQ(placed.left, 100 + 30);
    EXPECT_EQ(placed.top, 100 + 160);
    EXPECT_GT(defaultHandler.count, 0) << "the click goes on to the widget's own handler";

    // A second click beside the editor (the first editor closed when the window took
    // the focus back): the old editor object is gone, one new editor stands at the new
    // point.
    ClickAt(100, 152);
    EXPECT_FALSE(IsWindow(editor));
    ASSERT_NE(Editor(), nullptr);
    const HWND second = Editor()->GetHandle();
    ASSERT_NE(second, nullptr);
    GetWindowRect(second, &placed);
    EXPECT_EQ(placed.left, 100 + 100);
    EXPECT_EQ(placed.top, 100 + 152);
    EXPECT_EQ(Testing::FindWindowByTitle("Preset name"), second);
}

TEST_F(TextFieldTest, TypingAndReturnWriteThroughTheBindingInOneGesture)
{
    ClickAt(30, 160);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_NE(Editor()->GetHandle(), nullptr);
    EXPECT_TRUE(field->GetBinding().IsCaptured()) << "the editor edits through the binding";
    Testing::TypeText("ab");
    Pump();
    Testing::KeyDown(VK_RETURN);
    Testing::KeyUp(VK_RETURN);
    Pump();
    EXPECT_EQ(Editor()->GetHandle(), nullptr);
    EXPECT_STREQ(name.GetValue(), "ab");
    EXPECT_FALSE(name.IsCaptured());
    EXPECT_FALSE(field->GetBinding().IsCaptured());
    ASSERT_GE(gestures.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(gestures.begin(), gestures.begin() + 4),
              (std::vector<std::string>{"capture", "value a", "value ab", "release"}));
    for (std::size_t i = 4; i < gestures.size(); ++i)
        EXPECT_TRUE(gestures[i] == "capture" || gestures[i] == "release") << gestures[i];
    EXPECT_EQ(field->GetDrawer().GetSize(), (Orvel::Core::C2DSize{120, 20}));
}

TEST_F(TextFieldTest, ARightPressWritesTheDefaultTextInOneGestureAndStopsThere)
{
    struct SCase
    {
        const char* defaultText;
        const char* expected;
    };
    const SCase cases[] = {{"Untitled", "Untitled"}, {nullptr, ""}, {"", ""}};
    int x = 30; // each press elsewhere: two presses on one spot would make a double click
    for (const SCase& c : cases)
    {
        name.SetValue("Edited");
        name.GetWritableInfo().SetDefault(c.defaultText);
        gestures.clear();
        defaultHandler.count = 0;
        MoveTo(x += 20, 160);
        Testing::PressButton(1);
        Pump();
        EXPECT_STREQ(name.GetValue(), c.expected);
        EXPECT_EQ(gestures,
                  (std::vector<std::string>{"capture", std::string("value ") + c.expected, "release"}));
        EXPECT_EQ(defaultHandler.count, 0) << "the press does not reach the widget's own handler";
        Testing::ReleaseButton(1);
        Pump();
        EXPECT_EQ(Editor(), nullptr);
    }
}

TEST_F(TextFieldTest, DestroyingTheFieldWithItsEditorOpenRemovesTheEditorWindow)
{
    ClickAt(30, 160);
    ASSERT_NE(Editor(), nullptr);
    const HWND editor = Editor()->GetHandle();
    ASSERT_TRUE(IsWindow(editor));
    field->GetMouseButtonEvent().Disconnect(&defaultHandler);
    root.RemoveChild(field.get());
    field.reset();
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_FALSE(name.IsCaptured()) << "the editor's gesture ended with it";
    Pump();
}

TEST(TextFieldUnboundTest, WithoutAStringARightPressOnlyBracketsTheBindingsGesture)
{
    CGUIStringEditableViewer field(nullptr, false, false);
    EXPECT_TRUE(field.GetMouseSensitive());
    int captures = 0;
    int releases = 0;
    CCountingCommand onCapture([&] { ++captures; });
    CCountingCommand onRelease([&] { ++releases; });
    field.GetBinding().GetCaptureEvent().Connect(&onCapture);
    field.GetBinding().GetReleaseEvent().Connect(&onRelease);
    Orvel::Tests::DragDropTests::CTestMouseEvent press({5, 5});
    field.GetMouseTarget()->OnRightButtonDown(press);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(field.GetBinding().GetValue(), nullptr);
    field.GetBinding().GetCaptureEvent().Disconnect(&onCapture);
    field.GetBinding().GetReleaseEvent().Disconnect(&onRelease);
}

} // namespace
