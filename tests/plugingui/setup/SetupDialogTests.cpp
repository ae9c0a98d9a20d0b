// The MIDI setup tool windows on the memory backend: the control setup dialog over a
// CC setting and the action trigger setup dialog over a trigger setting, opened over
// an owner window as their openers do, edited through the layer's own input (clicks,
// keys, typed text), learning from a real message, and fed from another thread.

#include "plugingui/setup/ActionTriggerSetupDialog.h"
#include "plugingui/setup/ControlSetupDialog.h"

#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/widgets/TextEditBox.h"
#include "platform/winui/queue/testing.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "tests/plugingui/PluginGUIFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel::WinUi;
using Audio::MIDI::CMIDIEvent;
using Audio::Plugin::CGUIActionTriggerSetupDialog;
using Audio::Plugin::CGUIControlSetupDialog;
using Audio::Plugin::CGUISetupDialogBase;
using Audio::Plugin::CMIDIActionTriggerSetting;
using Audio::Plugin::CMIDICCMessage;
using Audio::Plugin::CMIDICCSetting;
using Audio::Plugin::IMIDIActionTriggerSetting;
using Audio::Plugin::IMIDICCSetting;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CParamInfo;

constexpr int kSetupDown = 0x28;
constexpr int kSetupReturn = 0x0D;

// The event is sized first, since the loop writes straight into its buffer. The bytes {0xB2, 7,
// 100} give an event of size 3; an empty list gives one of size 0.
CMIDIEvent SetupMessage(std::vector<unsigned char> bytes)
{
    CMIDIEvent event;
    event.SetSize(int(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        event.GetData()[i] = bytes[i];
    return event;
}

std::string SetupListItem(CGUISysParamDropDownList& list, int index)
{
    // The message carries no buffer size, so an item's text has to fit into 255 characters plus
    // the terminator. The buffer starts zeroed, so an index the list refuses yields an empty
    // string.
    char text[256] = {};
    SendMessageA(list.GetNativeHandle(), CB_GETLBTEXT, WPARAM(index), LPARAM(text));
    return text;
}

std::string SetupWindowTitle(GUI::CWindow& window)
{
    // Titles longer than 511 characters would be cut, as the call is told the buffer's size.
    char text[512] = {};
    GetWindowTextA(window.GetHandle(), text, int(sizeof(text)));
    return text;
}

// The order in which the opener's gesture object and the edit-started event fire.
class CGestureLog
{
public:
    // Both references are kept, so the gesture and the event provider must outlive the log. Tests
    // declare the log after the dialog for that reason.
    CGestureLog(DataModel::CCapture& gesture, Core::IEventProvider& editStarted)
        : m_gesture(gesture), m_editStarted(editStarted)
    {
        m_gesture.GetCaptureEvent().AddListener(&m_capture);
        m_gesture.GetReleaseEvent().AddListener(&m_release);
        m_editStarted.AddListener(&m_edit);
    }
    // The listeners are members of this object, so they have to leave the events before they are
    // destroyed, or a later gesture would call into a dead log.
    ~CGestureLog()
    {
        m_gesture.GetCaptureEvent().Disconnect(&m_capture);
        m_gesture.GetReleaseEvent().Disconnect(&m_release);
        m_editStarted.Disconnect(&m_edit);
    }
    // Hands out the text gathered so far and starts afresh, so each comparison sees just the
    // events since the last call.
    std::string Take()
    {
        std::string taken = m_log;
        m_log.clear();
        return taken;
    }

private:
    void OnCapture() { m_log += "capture "; }
    void OnRelease() { m_log += "release "; }
    // The state is read at the moment the event fires. An edit reported outside a capture leaves
    // another word in the log and fails the comparison with "capture edit release ".
    void OnEdit() { m_log += m_gesture.IsCaptured() ? "edit " : "edit-uncaptured "; }

    DataModel::CCapture& m_gesture;
    Core::IEventProvider& m_editStarted;
    std::string m_log;
    // These are built by their initialisers before the constructor's body runs, so they are ready
    // when it registers them.
    Core::TCommand<CGestureLog> m_capture{this, &CGestureLog::OnCapture};
    Core::TCommand<CGestureLog> m_release{this, &CGestureLog::OnRelease};
    Core::TCommand<CGestureLog> m_edit{this, &CGestureLog::OnEdit};
};

// Holds what a dialog refers to: the owner window, the parameter, the message source and the
// gesture. Dialogs are locals of the tests and therefore go first.
class SetupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before the first window is created, so that the owner and the
        // dialogs live on the same one.
        Testing::UseMemoryBackend();
        owner.SetSize({500, 300});
        owner.SetPosition({50, 50});
        ASSERT_TRUE(owner.Create(HWND(nullptr)));
        // The range 0 to 10 is what the reset test expects at its ends, and "Drive" is the name
        // the titles quote.
        param.CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Drive", "dB"));
    }
    void TearDown() override
    {
        owner.DestroyNative();
        // Lets messages left over from the destruction run here instead of in the next test.
        Pump();
    }

    // Runs the queue until it is idle, with a limit two seconds ahead, so that a window which
    // keeps posting cannot hang the test.
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }

    // As the menu command shows it: hidden, created over the owner, topmost, shown.
    void Open(CGUISetupDialogBase& dialog)
    {
        // A dialog that is already open skips creation and is just placed and shown again, which
        // is how a second request from the menu is played.
        if (!dialog.IsCreated())
        {
            dialog.SetVisible(false);
            ASSERT_TRUE(dialog.Create(owner.GetHandle()));
        }
        dialog.MakeTopMost();
        dialog.SetPosition({120, 140});
        dialog.SetVisible(true);
        Pump();
    }
    void Close(CGUISetupDialogBase& dialog)
    {
        Testing::RequestClose(dialog.GetHandle());
        // The close request is carried out while pumping, so the check comes after it.
        Pump();
        ASSERT_FALSE(dialog.IsCreated());
    }

    // The index counts the native controls in the dialog's own order, and one beyond the last
    // throws. The reference belongs to the window as built now; after a close and reopen the
    // control has to be fetched again.
    template <typename T>
    T& Control(CGUISetupDialogBase& dialog, int index)
    {
        auto* control = dynamic_cast<T*>(dialog.GetControls().at(std::size_t(index)).get());
        EXPECT_NE(control, nullptr) << "control " << index;
        return *control;
    }

    // A left click in the middle of the control.
    static void Click(CGUISysParamCheckBox& box)
    {
        // The rectangle is in screen coordinates, as the mouse position is. A box from 100 to 140
        // is hit at 120. Going through the mouse runs the same path as a user's click, which
        // calling a setter on the box would skip.
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(box.GetNativeHandle(), &rect));
        Testing::MoveMouse((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }
    // One arrow-key step of a closed list, as the user makes it.
    static void StepDown(CGUISysParamDropDownList& list)
    {
        // Keys go to the window with the focus, so the list gets it before the key is pressed.
        SetFocus(list.GetNativeHandle());
        Testing::KeyDown(kSetupDown);
        Testing::KeyUp(kSetupDown);
        Pump();
    }
    // Types into the box and commits with Enter.
    static void Type(CGUISysParamTextEditBox& box, const char* text)
    {
        SetFocus(box.GetNativeHandle());
        // Selects the whole text so that typing replaces it. Without this, "20" typed into a box
        // showing "5" would be joined to the old digit.
        SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
        Testing::TypeText(text);
        // Enter commits the text; until then the setting may still hold the old value.
        Testing::KeyDown(kSetupReturn);
        Testing::KeyUp(kSetupReturn);
        Pump();
    }
    // The screen point at the middle of a light widget of the dialog's host.
    static POINT Centre(CGUISetupDialogBase& dialog, GUI::CLightWidget& widget)
    {
        // The position is relative to the dialog's content host, so the middle is worked out there
        // and then turned into a screen point. A widget at x 40 with width 60 gives 70 before the
        // conversion.
        const Core::C2DPoint at = widget.GetPosition();
        const Core::C2DSize size = widget.GetSize();
        POINT point{at.x + size.width / 2, at.y + size.height / 2};
        ClientToScreen(dialog.GetContentHost().GetNativeHandle(), &point);
        return point;
    }
    static void RightClick(const POINT& point)
    {
        // The mouse moves first, since the button press carries no point of its own.
        Testing::MoveMouse(point.x, point.y);
        Testing::PressButton(1);
        Testing::ReleaseButton(1);
        Pump();
    }

    GUI::CWindow& Owner() { return owner; }

    CHostWindow owner;
    CParamInfo param;
    CMIDICCMessage source;
    DataModel::CCapture gesture;
};

// Control columns of the input form (the output form has "automationEnabled" first).
enum ESetupInputColumn
{
    // Counted from 0 in the order of GetControls, so the curve list is 5 here and 6 on the output
    // form, where tests add 1. The minimum and maximum fields have no entry because they are light
    // widgets in the content root.
    kInputMIDIBox = 0,
    kInputTypeList,
    kInputChannelBox,
    kInputNumberBox,
    kInputLearnButton,
    kInputCurveList
};

// A second name appears after a slash when the metadata gives one that is neither empty nor the
// same as the parameter's name. No metadata, "Drive" and "" all leave the plain title.
TEST_F(SetupDialogTest, ControlDialogTitleQuotesTheNameAndAShownNameOnlyWhenItDiffers)
{
    struct SCase
    {
        const char* shownName; // null: no metadata
        bool output;
        const char* title;
    };
    const SCase cases[] = {
        {nullptr, false, "\"Drive\" - MIDI & Automation Input Settings"},
        {"Drive", false, "\"Drive\" - MIDI & Automation Input Settings"},
        {"", true, "\"Drive\" - MIDI & Automation Output Settings"},
        {"Input drive", false, "\"Drive / Input drive\" - MIDI & Automation Input Settings"},
        {"Input drive", true, "\"Drive / Input drive\" - MIDI & Automation Output Settings"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Each case works on its own copy, so metadata attached in one case does not reach the
        // next.
        CParamInfo described(param);
        if (c.shownName != nullptr)
        {
            auto* metadata = new DataModel::Objects::CMTSharedMetadata();
            metadata->AddWritableString("display_name",
                                        DataModel::Objects::CStringInfo("Display Name", "", c.shownName));
            // Nothing here deletes the metadata; attached with true, it is left to the parameter
            // info.
            described.AttachUserData(metadata, true);
        }
        CMIDICCSetting setting;
        CGUIControlSetupDialog dialog(setting, source, described, gesture, c.output);
        Open(dialog);
        EXPECT_EQ(SetupWindowTitle(dialog), c.title);
        // The first two cases share a title, so finding this very handle also shows that the
        // former case's window is gone.
        EXPECT_EQ(Testing::FindWindowByTitle(c.title), dialog.GetHandle());
    }
}

// Runs the same checks over both forms; the table holds what differs between them.
TEST_F(SetupDialogTest, ControlDialogFormsDifferInColumnsChannelRangeAndCurveOrder)
{
    struct SCase
    {
        bool output;
        std::vector<std::string> headers;
        // Added to each input column index, so one set of column names serves both forms.
        int firstControl; // the MIDI switch's column
        const char* curve0;
        const char* curve12;
        // A channel just outside the form's range: 20 is brought down to 16 on the input form,
        // while 0 is raised to 1 on the output form, whose range starts at 1.
        const char* typedChannel;
        int storedChannel;
    };
    const SCase cases[] = {
        {false,
         {"Enable", "MIDI", "MIDI Control", "Type", "Channel", "(0-16)", "MIDI", "Ctrl #", "Control", "Response",
          "Control", "Min", "Control", "Max"},
         0, "Fast 5", "Slow 5", "20", 16},
        {true,
         {"Enable", "Autom.", "Enable", "MIDI", "MIDI Control", "Type", "Channel", "(1-16)", "MIDI", "Ctrl #",
          "Control", "Response", "Control", "Min", "Control", "Max"},
         1, "Slow 5", "Fast 5", "0", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.output ? "output" : "input");
        CMIDICCSetting setting;
        // Starts inside both ranges and away from both limits, so the limit found later can come
        // just from the typed text.
        setting.SetChannel(5);
        setting.SetCurve(DataModel::Objects::kCurveLog3);
        setting.SetAutomationEnabled(true);
        CGUIControlSetupDialog dialog(setting, source, param, gesture, c.output);
        Open(dialog);
        EXPECT_EQ(dialog.GetHeaderTexts(), c.headers);
        EXPECT_EQ(dialog.FindParam("automationEnabled") != nullptr, c.output);
        // Native controls: the switches, two lists, two boxes and Learn.
        ASSERT_EQ(dialog.GetControls().size(), std::size_t(c.output ? 7 : 6));
        if (c.output)
        {
            EXPECT_TRUE(Control<CGUISysParamCheckBox>(dialog, 0).IsChecked());
        }

        auto& curves = Control<CGUISysParamDropDownList>(dialog, c.firstControl + kInputCurveList);
        // The two forms list the curves in opposite order, so item i of one is item 12 - i of the
        // other. "Linear" is in the middle at 6 and stays there either way.
        ASSERT_EQ(curves.GetItemCount(), 13);
        EXPECT_EQ(SetupListItem(curves, 0), c.curve0);
        EXPECT_EQ(SetupListItem(curves, 6), "Linear");
        EXPECT_EQ(SetupListItem(curves, 12), c.curve12);
        // Curve value 0 shows item 0 of the form.
        EXPECT_EQ(curves.GetSelectedIndex(), 0);

        auto& channel = Control<CGUISysParamTextEditBox>(dialog, c.firstControl + kInputChannelBox);
        EXPECT_STREQ(channel.GetNativeText(), "5");
        Type(channel, c.typedChannel);
        EXPECT_EQ(setting.GetChannel(), c.storedChannel);
        // The box must show the stored value and not the text as typed.
        EXPECT_EQ(std::string(channel.GetNativeText()), std::to_string(c.storedChannel));
    }
}

// The type decides which numbers are allowed, so changing the type can change a number that nobody
// typed.
TEST_F(SetupDialogTest, ControlDialogTypeListAndNumberFollowTheSettingsLimits)
{
    CMIDICCSetting setting;
    setting.SetNumber(12);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, false);
    Open(dialog);
    auto& types = Control<CGUISysParamDropDownList>(dialog, kInputTypeList);
    auto& number = Control<CGUISysParamTextEditBox>(dialog, kInputNumberBox);
    ASSERT_EQ(types.GetItemCount(), 9);
    EXPECT_EQ(SetupListItem(types, 2), "NRPN");
    EXPECT_EQ(SetupListItem(types, 7), "Pitch Bend");

    // The list starts at item 0, so two steps reach item 2, "NRPN".
    StepDown(types);
    StepDown(types);
    EXPECT_EQ(setting.GetType(), IMIDICCSetting::kNRPN);
    // An NRPN number has 14 bits, so 20000 is cut to 16383, which is 128 * 128 - 1.
    Type(number, "20000");
    EXPECT_EQ(setting.GetNumber(), 16383);
    EXPECT_STREQ(number.GetNativeText(), "16383");

    // Five more steps lead from item 2 to item 7, "Pitch Bend". That type has no controller
    // number, so the 16383 left from before drops to 0 in the setting and in the box.
    for (int i = 0; i < 5; ++i)
        StepDown(types);
    EXPECT_EQ(setting.GetType(), IMIDICCSetting::kPitchBend);
    EXPECT_EQ(types.GetSelectedIndex(), 7);
    EXPECT_EQ(setting.GetNumber(), 0);
    EXPECT_STREQ(number.GetNativeText(), "0");
}

TEST_F(SetupDialogTest, LearnShowsAMovedControllerAtOnceAndClosingTheWindowEndsIt)
{
    CMIDICCSetting setting;
    // Starts on another type than the one about to arrive, so the list has to move from item 7 to
    // item 0.
    setting.SetType(IMIDICCSetting::kPitchBend);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, false);
    Open(dialog);
    auto& learn = Control<CGUISysParamCheckBox>(dialog, kInputLearnButton);
    EXPECT_TRUE(learn.IsPushLike());
    EXPECT_EQ(learn.GetText(), "Learn");
    Click(learn);
    ASSERT_TRUE(dialog.GetLearner().IsEnabled());
    EXPECT_TRUE(learn.IsChecked());

    // Control change 7 on channel 3, handled on this thread without pumping.
    source.SetMessage(SetupMessage({0xB2, 7, 100}), true);
    // The low four bits of 0xB2 are 2, and the setting counts channels from 1, hence channel 3.
    // The second byte is the controller number.
    EXPECT_EQ(Control<CGUISysParamDropDownList>(dialog, kInputTypeList).GetSelectedIndex(), 0);
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, kInputChannelBox).GetNativeText(), "3");
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, kInputNumberBox).GetNativeText(), "7");
    EXPECT_FALSE(setting.IsMIDIEnabled()) << "learning leaves the MIDI switch alone";

    Close(dialog);
    // The dialog object outlives its window, so its learner can still be asked after the close.
    EXPECT_FALSE(dialog.GetLearner().IsEnabled());
    // Had learning gone on, this message would have set channel 5, since 0xB4 carries 4.
    source.SetMessage(SetupMessage({0xB4, 9, 1}), true);
    EXPECT_EQ(setting.GetChannel(), 3);

    // Reopened: built anew from the setting as it is now, Learn up.
    setting.SetNumber(21);
    Open(dialog);
    // The controls are looked up again, because the references taken above belong to the window
    // that was closed.
    EXPECT_FALSE(Control<CGUISysParamCheckBox>(dialog, kInputLearnButton).IsChecked());
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, kInputNumberBox).GetNativeText(), "21");
}

TEST_F(SetupDialogTest, AChangeFromAnotherThreadShowsAtTheNextTick)
{
    CMIDICCSetting setting;
    setting.SetChannel(2);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, false);
    Open(dialog);
    auto& channel = Control<CGUISysParamTextEditBox>(dialog, kInputChannelBox);
    auto& midi = Control<CGUISysParamCheckBox>(dialog, kInputMIDIBox);
    std::thread writer(
        [&setting]
        {
            setting.SetChannel(9);
            setting.SetMIDIEnabled(true);
        });
    // Both writes are finished from here on, so an unchanged box below means the dialog has not
    // shown them yet, not that the writer is late.
    writer.join();
    // Nothing of it ran on the writer's thread.
    EXPECT_STREQ(channel.GetNativeText(), "2");
    EXPECT_FALSE(midi.IsChecked());
    // The tick may not be due when the queue first runs idle, so the loop pumps in slices of 10 ms
    // until the text changes. The limit of 20 seconds matters just when the change never shows.
    const std::uint64_t deadline = LayerNowMs() + 20000;
    while (std::string(channel.GetNativeText()) != "9" && LayerNowMs() < deadline)
        Testing::PumpUntilIdle(LayerNowMs() + 10);
    EXPECT_STREQ(channel.GetNativeText(), "9");
    // Read without more pumping, so the switch has to be brought up to date together with the
    // channel.
    EXPECT_TRUE(midi.IsChecked());
}

TEST_F(SetupDialogTest, EachEditGestureCapturesTheOpenersGestureOnceAndThenFiresEditStarted)
{
    CMIDICCSetting setting;
    setting.SetMax(10.0);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, true);
    Open(dialog);
    // Declared after the dialog and so destroyed before it, while the edit-started event it
    // disconnects from still exists. Connecting after Open keeps the opening itself out of the
    // log.
    CGestureLog log(gesture, dialog.GetEditStartedEvent());
    const int first = 1; // the output form's MIDI switch
    struct SCase
    {
        // A case is one user action and a check that the action reached the setting or the
        // learner. The check keeps an action that fires events but changes nothing from passing.
        const char* what;
        std::function<void()> gesture;
        std::function<bool()> applied;
    };
    const SCase cases[] = {
        {"automation switch", [&] { Click(Control<CGUISysParamCheckBox>(dialog, 0)); },
         [&] { return setting.IsAutomationEnabled(); }},
        {"MIDI switch", [&] { Click(Control<CGUISysParamCheckBox>(dialog, first + kInputMIDIBox)); },
         [&] { return setting.IsMIDIEnabled(); }},
        {"type list step", [&] { StepDown(Control<CGUISysParamDropDownList>(dialog, first + kInputTypeList)); },
         [&] { return setting.GetType() == IMIDICCSetting::kCC14Bit; }},
        {"curve list step", [&] { StepDown(Control<CGUISysParamDropDownList>(dialog, first + kInputCurveList)); },
         [&] { return setting.GetCurve() == DataModel::Objects::kCurveExp; }},
        {"typed channel, focus moved on",
         [&]
         {
             auto& box = Control<CGUISysParamTextEditBox>(dialog, first + kInputChannelBox);
             SetFocus(box.GetNativeHandle());
             SendMessageA(box.GetNativeHandle(), EM_SETSEL, 0, -1);
             Testing::TypeText("12");
             Pump();
             // No Enter is sent here. Moving the focus to another control commits the typed 12,
             // and this way out of the box must make one gesture just as Enter does.
             SetFocus(Control<CGUISysParamCheckBox>(dialog, first + kInputMIDIBox).GetNativeHandle());
             Pump();
         },
         [&] { return setting.GetChannel() == 12; }},
        {"Learn pressed", [&] { Click(Control<CGUISysParamCheckBox>(dialog, first + kInputLearnButton)); },
         [&] { return dialog.GetLearner().IsEnabled(); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops anything logged between the cases, so the comparison covers this action alone.
        log.Take();
        c.gesture();
        // The whole text is compared, so a second capture, a missing release or an edit fired
        // before the capture all fail.
        EXPECT_EQ(log.Take(), "capture edit release ");
        EXPECT_TRUE(c.applied());
        // A capture left open would spoil the next case, which expects to begin with its own.
        EXPECT_FALSE(gesture.IsCaptured());
    }
}

TEST_F(SetupDialogTest, ResettingTheRangeFieldsGivesTheParametersEndsNotItsDefaultValueItem)
{
    auto* metadata = new DataModel::Objects::CMTSharedMetadata();
    // The default 7.0 differs from both ends, and so does the parameter's own 5.0, so a reset that
    // used either would be seen.
    metadata->AddWritableParam("default_value", CParamInfo(2, 0.0, 10.0, 7.0, "default"));
    param.AttachUserData(metadata, true);
    CMIDICCSetting setting;
    // Both fields start away from the ends of the range, 4 and 6 inside 0 to 10, so each reset has
    // to change its value.
    setting.SetMin(4.0);
    setting.SetMax(6.0);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, false);
    Open(dialog);
    CGestureLog log(gesture, dialog.GetEditStartedEvent());
    // The fields are the two light widgets after the header labels.
    std::vector<CGUIParamTextControl*> fields;
    // The cast picks the fields out from among the header labels. They keep the order of the
    // children, so the minimum comes first and the maximum second.
    for (std::size_t i = 0; i < dialog.GetContentRoot().GetChildCount(); ++i)
        if (auto* field = dynamic_cast<CGUIParamTextControl*>(dialog.GetContentRoot().GetChildAt(i)))
            fields.push_back(field);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_STREQ(fields[0]->GetViewer().GetValue(), "4.00 dB");

    // A right click on a field resets it: the minimum goes from 4 to the parameter's lower end,
    // the maximum below from 6 to its upper end.
    RightClick(Centre(dialog, *fields[0]));
    EXPECT_DOUBLE_EQ(setting.GetMin(), 0.0);
    RightClick(Centre(dialog, *fields[1]));
    EXPECT_DOUBLE_EQ(setting.GetMax(), 10.0);
    // Two resets give two complete gestures, one after the other and not nested.
    EXPECT_EQ(log.Take(), "capture edit release capture edit release ");
}

TEST_F(SetupDialogTest, TriggerDialogTitleHeadersAndControls)
{
    CMIDIActionTriggerSetting setting;
    setting.SetChannel(4);
    setting.SetNumber(64);
    CGUIActionTriggerSetupDialog dialog(setting, source, "Tap Tempo", gesture);
    Open(dialog);
    EXPECT_EQ(SetupWindowTitle(dialog), "\"Tap Tempo\" - MIDI Control Settings");
    EXPECT_EQ(dialog.GetHeaderTexts(), (std::vector<std::string>{"Enable", "MIDI", "MIDI Control", "Type", "Channel",
                                                                 "(0-16)", "MIDI", "Ctrl #"}));
    // The order here is the one the trigger tests index by: 0 is the MIDI switch, 1 the type list,
    // 2 the channel, 3 the number and 4 Learn. There is no curve list.
    ASSERT_EQ(dialog.GetControls().size(), 5u);
    auto& types = Control<CGUISysParamDropDownList>(dialog, 1);
    ASSERT_EQ(types.GetItemCount(), 2);
    EXPECT_EQ(SetupListItem(types, 0), "CC");
    EXPECT_EQ(SetupListItem(types, 1), "Note On");
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 2).GetNativeText(), "4");
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 3).GetNativeText(), "64");
    EXPECT_EQ(Control<CGUISysParamCheckBox>(dialog, 4).GetText(), "Learn");
}

TEST_F(SetupDialogTest, TriggerDialogFieldsKeepTypedValuesInMIDIRanges)
{
    CMIDIActionTriggerSetting setting;
    CGUIActionTriggerSetupDialog dialog(setting, source, "Next Preset", gesture);
    Open(dialog);
    struct SCase
    {
        int column;
        const char* typed;
        int stored;
    };
    // Column 2 is the channel with 0 to 16, column 3 the number with 0 to 127, so 200 becomes 127
    // and -5 becomes 0. The cases share one setting, and the last of them leaves the 42 that the
    // type step below relies on.
    const SCase cases[] = {{2, "0", 0}, {2, "20", 16}, {2, "7", 7}, {3, "200", 127}, {3, "-5", 0}, {3, "42", 42}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.typed);
        auto& box = Control<CGUISysParamTextEditBox>(dialog, c.column);
        Type(box, c.typed);
        EXPECT_EQ(c.column == 2 ? setting.GetChannel() : setting.GetNumber(), c.stored);
        EXPECT_EQ(std::string(box.GetNativeText()), std::to_string(c.stored));
    }
    // "Note On" is type 1 and keeps the number.
    StepDown(Control<CGUISysParamDropDownList>(dialog, 1));
    EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
    EXPECT_EQ(setting.GetNumber(), 42);
}

TEST_F(SetupDialogTest, TriggerDialogLearnsANoteOnAtOnceUntilTheWindowCloses)
{
    CMIDIActionTriggerSetting setting;
    CGUIActionTriggerSetupDialog dialog(setting, source, "Tap Tempo", gesture);
    Open(dialog);
    Click(Control<CGUISysParamCheckBox>(dialog, 4));
    // 0x91 is a note on with 1 in its low bits, which is channel 2; the note 60 becomes the
    // number. The checks follow without pumping, so the dialog must update within this call.
    source.SetMessage(SetupMessage({0x91, 60, 100}), true);
    EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
    EXPECT_EQ(Control<CGUISysParamDropDownList>(dialog, 1).GetSelectedIndex(), 1);
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 2).GetNativeText(), "2");
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 3).GetNativeText(), "60");
    // Pitch bend teaches a trigger nothing.
    source.SetMessage(SetupMessage({0xE5, 0, 64}), true);
    // The pitch bend message carries channel 6, so a trigger that took it would no longer be on 2.
    EXPECT_EQ(setting.GetChannel(), 2);

    // A second request on the open dialog brings it forward without a rebuild.
    GUI::IWidget* typeList = dialog.GetControls().at(1).get();
    const HWND handle = dialog.GetHandle();
    Open(dialog);
    // The same handle and the same list object show that nothing was rebuilt, and the learner is
    // still running from the click above.
    EXPECT_EQ(dialog.GetHandle(), handle);
    EXPECT_EQ(dialog.GetControls().at(1).get(), typeList);
    EXPECT_TRUE(dialog.GetLearner().IsEnabled());

    // Escape closes it, wherever the focus is in it.
    SetFocus(Control<CGUISysParamTextEditBox>(dialog, 3).GetNativeHandle());
    // The key goes to the number box, which has the focus, and still has to close the whole
    // dialog.
    Testing::KeyDown(0x1B);
    Testing::KeyUp(0x1B);
    Pump();
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_FALSE(dialog.GetLearner().IsEnabled());
    // A control change would turn the type back to CC if the learner were still listening.
    source.SetMessage(SetupMessage({0xB0, 5, 1}), true);
    EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
}

} // namespace
} // namespace Orvel::Tests
