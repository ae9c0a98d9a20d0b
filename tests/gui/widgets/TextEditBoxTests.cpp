// The native string edit box on the memory backend: when typed text reaches the
// string (change on type, Enter, focus loss), the gesture around each focus period,
// model changes replacing the shown text, and select on focus.

#include "../MemoryHostFixture.h"
#include "gui/widgets/TextEditBox.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace Orvel::WinGdi;
using Orvel::DataModel::GUIWidgets::CGUISysParamTextEditBox;
using Orvel::DataModel::GUIWidgets::CGUISysStringEditBox;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;

// Types into a native edit box bound to a captured string or parameter and checks three places:
// the control's text, the box's copy of it and the model's value. The fixture supplies the string
// and the host; each test builds its own box, since some options must be set before the native
// window is made. CreateFocused makes the window and gives it the focus, which also begins a
// gesture on the model. Enter or moving the focus to the host then commits what was typed.
class TextEditBoxTest : public CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        // Connected after the base set-up and disconnected in TearDown: the counters are declared
        // after the string and so are destroyed before it, and the string must not keep pointers
        // to them.
        string.GetCaptureEvent().Connect(&captures);
        string.GetReleaseEvent().Connect(&releases);
    }
    void TearDown() override
    {
        string.GetCaptureEvent().Disconnect(&captures);
        string.GetReleaseEvent().Disconnect(&releases);
    }
    // The keys are only queued by TypeText; the pump delivers them to the focused control.
    static void Type(const char* text)
    {
        Testing::TypeText(text);
        Pump();
    }
    void CreateFocused(CGUISysStringEditBox& box)
    {
        box.SetPosition({10, 10});
        ASSERT_TRUE(box.Create(*hostWidget));
        SetFocus(box.GetNativeHandle());
        Pump();
    }

    CCaptureString string{"abc"};
    CCountingCommand captures, releases;
};

TEST_F(TextEditBoxTest, TypedTextReachesTheStringAtOnceOrOnlyOnEnterAndFocusLoss)
{
    for (bool changeOnType : {true, false})
    {
        // The previous pass leaves "bcXY" in the string, so each pass starts again from "abc".
        string.SetValue("abc");
        CGUISysStringEditBox box(&string);
        box.SetChangeOnType(changeOnType);
        CCountingCommand enters;
        box.GetEnterEvent().Connect(&enters);
        CreateFocused(box);
        char shown[32] = {};
        GetWindowTextA(box.GetNativeHandle(), shown, sizeof shown);
        EXPECT_STREQ(shown, "abc");

        // The caret starts behind "abc": "d" and Backspace cancel out, then "XY" gives "abcXY".
        Type("d");
        Press(VK_BACK);
        Type("XY");
        EXPECT_STREQ(string.GetValue(), changeOnType ? "abcXY" : "abc") << changeOnType;
        Press(VK_RETURN);
        EXPECT_STREQ(string.GetValue(), "abcXY") << changeOnType;
        EXPECT_EQ(enters.GetCount(), 1);
        // Home and Delete remove the "a". With change on type off, the string keeps "abcXY" until
        // the focus leaves.
        Press(VK_HOME);
        Press(VK_DELETE);
        EXPECT_STREQ(string.GetValue(), changeOnType ? "bcXY" : "abcXY") << changeOnType;
        // Giving the focus to the host commits the pending text without Enter.
        SetFocus(host.GetHandle());
        Pump();
        EXPECT_STREQ(string.GetValue(), "bcXY") << changeOnType;
        // The counter is declared after the box and dies first, so it has to be disconnected here.
        box.GetEnterEvent().Disconnect(&enters);
    }
}

TEST_F(TextEditBoxTest, CuttingMarksTheBoxModifiedSoEnterCommitsIt)
{
    CGUISysStringEditBox box(&string);
    box.SetChangeOnType(false);
    CreateFocused(box);
    // The range 0 to -1 selects the whole text.
    SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
    // Control must still be down when X arrives, or a letter would be typed instead of a cut.
    Testing::KeyDown(VK_CONTROL);
    Testing::KeyDown('X');
    Testing::KeyUp('X');
    Testing::KeyUp(VK_CONTROL);
    Pump();
    // The control is already empty while the string still holds "abc": the cut alone commits
    // nothing.
    EXPECT_STREQ(box.GetNativeText(), "");
    EXPECT_STREQ(string.GetValue(), "abc");
    Press(VK_RETURN);
    EXPECT_STREQ(string.GetValue(), "");
}

TEST_F(TextEditBoxTest, EachFocusPeriodIsAGestureAndEnterStartsANewOne)
{
    CGUISysStringEditBox box(&string);
    std::vector<std::string> log;
    CCountingCommand onChange([&] { log.push_back(std::string("value ") + string.GetValue()); });
    string.GetValueChangedEvent().Connect(&onChange);
    CCountingCommand onCapture([&] { log.push_back("capture"); });
    CCountingCommand onRelease([&] { log.push_back("release"); });
    string.GetCaptureEvent().Connect(&onCapture);
    string.GetReleaseEvent().Connect(&onRelease);

    CreateFocused(box);
    Type("1");
    Press(VK_RETURN); // no change since the last commit: nothing is set
    SetFocus(host.GetHandle());
    Pump();
    // The focus gives the first capture, and typing "1" sets "abc1". Enter ends that gesture and
    // opens a second one, which the focus loss releases without a value in between.
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "value abc1", "release", "capture", "release"}));
    EXPECT_FALSE(string.IsCaptured());
    string.GetValueChangedEvent().Disconnect(&onChange);
    string.GetCaptureEvent().Disconnect(&onCapture);
    string.GetReleaseEvent().Disconnect(&onRelease);
}

TEST_F(TextEditBoxTest, AModelChangeWhileTypingReplacesTheShownText)
{
    CGUISysStringEditBox box(&string);
    box.SetChangeOnType(false);
    CreateFocused(box);
    // The control now shows "abczz", not yet committed. The model's new value discards the typed
    // "zz".
    Type("zz");
    string.SetValue("from the model");
    char shown[32] = {};
    GetWindowTextA(box.GetNativeHandle(), shown, sizeof shown);
    EXPECT_STREQ(shown, "from the model");
    EXPECT_STREQ(box.GetNativeText(), "from the model");
}

TEST_F(TextEditBoxTest, SelectOnFocusSelectsTheWholeTextAndTabNeverReachesTheControl)
{
    struct Case
    {
        bool selectOnFocus;
        LRESULT selection; // EM_GETSEL after the focus
    };
    // EM_GETSEL packs the start in the low word and the end in the high word. (0, 3) is all of
    // "abc"; (3, 3) is a bare caret at the end.
    const Case cases[] = {{true, MAKELPARAM(0, 3)}, {false, MAKELPARAM(3, 3)}};
    for (const Case& c : cases)
    {
        CGUISysStringEditBox box(&string);
        box.SetSelectOnFocus(c.selectOnFocus);
        CreateFocused(box);
        EXPECT_EQ(SendMessageA(box.GetNativeHandle(), EM_GETSEL, 0, 0), c.selection) << c.selectOnFocus;
        // Character 9 is Tab. In the first case the whole text is selected, so a Tab that got
        // through would replace "abc".
        SendMessageA(box.GetNativeHandle(), WM_CHAR, 9, 0);
        EXPECT_STREQ(box.GetNativeText(), "abc");
    }
}

TEST_F(TextEditBoxTest, AlignmentAndEdgesAreCreationStylesAndColoursAnswerTheControlsQuestion)
{
    CGUISysStringEditBox box(&string);
    box.SetTextAlignment(2);
    // The earlier value 2 must survive, as the style check below shows.
    box.SetTextAlignment(7); // ignored
    box.SetShowEdges(false);
    box.SetBackgroundColor({10, 20, 30});
    ASSERT_TRUE(box.Create(*hostWidget));
    HWND edit = box.GetNativeHandle();
    // 0x82 is ES_RIGHT, 0x02, plus ES_AUTOHSCROLL, 0x80.
    EXPECT_EQ(DWORD(GetWindowLongPtrA(edit, GWL_STYLE)) & 0xFF, 0x82u); // right, auto scroll
    EXPECT_EQ(DWORD(GetWindowLongPtrA(edit, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE, 0u);
    // The parent asks on the control's behalf; another control's question is not ours.
    LRESULT brush = SendMessageA(host.GetHandle(), WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(edit));
    ASSERT_NE(brush, 0);
    LOGBRUSH described{};
    ASSERT_NE(GetObject(reinterpret_cast<HGDIOBJ>(brush), sizeof described, &described), 0);
    EXPECT_EQ(described.lbColor, RGB(10, 20, 30));
    // The control asks at each paint: the box is filled with its background colour.
    Pump();
    std::uint32_t pixel = 0;
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 70, 20, &pixel));
    // Pixels hold red in the high byte, so 10, 20, 30 reads 0A141E; a COLORREF holds red in the
    // low byte.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(SendMessageA(edit, kReflectedMessageBase + WM_CTLCOLOREDIT, 0,
                           reinterpret_cast<LPARAM>(host.GetHandle())),
              0);
}

TEST_F(TextEditBoxTest, AParameterBoxSetsTheValueOnEnterAndShowsTheParametersTextForABadOne)
{
    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
    gain.SetValue(5.0);
    CGUISysParamTextEditBox box(&gain, nullptr);
    // With this template the box shows the bare number.
    box.GetParamTextControl().GetConverter().SetTemplate("{value}");
    EXPECT_FALSE(box.GetChangeOnType());
    box.SetPosition({10, 10});
    ASSERT_TRUE(box.Create(*hostWidget));
    EXPECT_STREQ(box.GetNativeText(), "5.0");
    SetFocus(box.GetNativeHandle());
    Pump();
    EXPECT_TRUE(gain.IsCaptured());
    struct Case
    {
        const char* typed; // replaces the whole text
        double before;     // the value while typing: nothing is set before Enter
        double value;
        const char* shown;
    };
    // Each row starts from the value the row before left. "loud" is no number, so 7.5 stays and
    // its text returns; 42 lies above the range and is held at 10.
    const Case cases[] = {{"7.5", 5.0, 7.5, "7.5"}, {"loud", 7.5, 7.5, "7.5"}, {"42", 7.5, 10.0, "10.0"}};
    for (const Case& c : cases)
    {
        // Selecting everything makes the typed text replace the old text rather than extend it.
        SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
        Testing::TypeText(c.typed);
        Pump();
        EXPECT_DOUBLE_EQ(gain.GetValue(), c.before) << c.typed;
        Press(VK_RETURN);
        EXPECT_DOUBLE_EQ(gain.GetValue(), c.value) << c.typed;
        EXPECT_STREQ(box.GetNativeText(), c.shown) << c.typed;
    }
}

} // namespace
