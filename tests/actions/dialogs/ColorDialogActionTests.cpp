// "DisplayColorDialog" in a model section, its dialog driven from a helper
// thread: the parameters follow the picked colour live inside one gesture, a
// cancel puts back the start colour as bytes, OK keeps the pick, a run that
// arrives while the dialog is open does nothing.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions/dialogs/ColorDialogAction.h"
#include "core/objects/DynamicObject.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "tests/actions/DialogDriverSupport.h"
#include "tests/common/WaitFor.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;
namespace T = WinUi::Testing;

// Client point of basic swatch n of the picker (8 per row), its OK button.
constexpr int SwatchX(int n)
{
    // Centre of a cell 24 wide, after a margin of 10. Swatch 35 is in column 35 % 8 = 3, so x = 10
    // + 72 + 12 = 94.
    return 10 + (n % 8) * 24 + 12;
}
constexpr int SwatchY(int n)
{
    // Centre of a cell 20 high. Swatch 35 is in row 35 / 8 = 4, so y = 10 + 80 + 10 = 100.
    return 10 + (n / 8) * 20 + 10;
}
constexpr int kOkX = 244;
constexpr int kOkY = 216;

Graphics::CColor PixelOf(WinUi::HWND window, int x, int y)
{
    std::uint32_t argb = 0;
    T::ReadPixel(window, x, y, &argb);
    // Each cast keeps the low byte after the shift, so 0xFF336699 gives red 0x33, green 0x66 and
    // blue 0x99; the alpha byte is dropped.
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb)};
}

// Loads a colour made of three parameters with the action that edits it, and records each change
// of red. Watching one channel is enough to see when the dialog writes and whether a gesture is
// open at that moment.
struct CColorModel : CDialogModelHost
{
    CColorModel()
    {
        loaded =
            LoadUsing("pick", "<PARAM id='c.r' max='1' default='0.5'/><PARAM id='c.g' max='1' default='0.2'/>"
                              "<PARAM id='c.b' max='1' default='1'/>"
                              "<ACTION type='DisplayColorDialog' id='pick' color_id='c'/>");
        // The listener is added after loading, so the defaults are not recorded as changes. The
        // null check lets a failed load reach the test's own assertion.
        red = Get<Obj::ICaptureParam>("c.r");
        if (red != nullptr)
            red->GetValueChangedEvent().AddListener(&redWatch);
    }
    // The listener is a member of this struct and is destroyed before the model in the base class,
    // so it has to be disconnected first.
    ~CColorModel()
    {
        if (red != nullptr)
            red->GetValueChangedEvent().Disconnect(&redWatch);
    }
    std::vector<double> Colour() { return {Value("c.r"), Value("c.g"), Value("c.b")}; }

    bool loaded = false;
    Obj::ICaptureParam* red = nullptr;
    // Each change of red: its value and whether it came inside a gesture.
    std::vector<std::pair<double, bool>> redChanges;
    // Called after the change has been recorded, and may start another run from inside the
    // notification.
    std::function<void()> onRedChange;
    CLambdaCommand redWatch{[this]
                            {
                                redChanges.emplace_back(red->GetValue(), red->IsCaptured());
                                if (onRedChange)
                                    onRedChange();
                            }};
};

TEST(ColorDialogAction, FollowsThePickLiveAndCancelRestoresTheStartColourAsBytes)
{
    struct SCase
    {
        const char* name;
        bool confirm;
    };
    // Both cases pick the same two swatches and differ only in how the dialog is closed, so the
    // live changes must match and only the final colour may differ.
    for (const SCase& c : {SCase{"cancel", false}, SCase{"ok", true}})
    {
        CColorModel host;
        ASSERT_TRUE(host.loaded) << c.name;
        EXPECT_EQ(host.Problems(), Lines{}) << c.name;
        std::vector<Graphics::CColor> picked;
        ASSERT_TRUE(DriveWhile(
            "Color",
            [&](WinUi::HWND dialog)
            {
                for (int n : {2, 35})
                {
                    // The expected colour is read from the painted swatch, so the test needs no
                    // copy of the picker's palette.
                    picked.push_back(PixelOf(dialog, SwatchX(n), SwatchY(n)));
                    ClickAt(dialog, SwatchX(n), SwatchY(n));
                }
                if (c.confirm)
                    ClickAt(dialog, kOkX, kOkY);
                else
                    PressKey(WinUi::VK_ESCAPE);
            },
            [&] { host.Run("pick"); }))
            << c.name;
        ASSERT_EQ(picked.size(), 2u);
        // At least two, because putting back the start colour on a cancel may add a further
        // change.
        ASSERT_GE(host.redChanges.size(), 2u) << c.name;
        // A picked byte is stored as a fraction of 255, so the first two changes must be the two
        // swatches in the order they were clicked.
        EXPECT_DOUBLE_EQ(host.redChanges[0].first, picked[0].red / 255.0) << c.name << ": live";
        EXPECT_DOUBLE_EQ(host.redChanges[1].first, picked[1].red / 255.0) << c.name << ": live";
        for (const auto& [value, inGesture] : host.redChanges)
            EXPECT_TRUE(inGesture) << c.name << ": every change inside the gesture";
        EXPECT_FALSE(host.red->IsCaptured()) << c.name << ": released after the run";
        EXPECT_EQ(host.uiCaptures->count, 1) << c.name << ": framed by the UI's capture";
        EXPECT_FALSE(host.ui.IsCaptured()) << c.name;
        // The start colour comes back rounded to bytes: 0.5 * 255 = 127.5 becomes 128, so red ends
        // at 128/255 and not at exactly 0.5, while 0.2 gives 51 and 1 gives 255.
        const std::vector<double> expected =
            c.confirm
                ? std::vector<double>{picked[1].red / 255.0, picked[1].green / 255.0, picked[1].blue / 255.0}
                : std::vector<double>{128 / 255.0, 51 / 255.0, 1.0};
        // Exact comparison works because the expected values are made by the same division by 255.
        EXPECT_EQ(host.Colour(), expected) << c.name;
    }
}

TEST(ColorDialogAction, ARunWhileTheDialogIsOpenDoesNothing)
{
    CColorModel host;
    ASSERT_TRUE(host.loaded);
    int nestedRuns = 0;
    std::set<WinUi::HWND> dialogs;
    host.onRedChange = [&]
    {
        // The counter is raised before the nested run, so a change of red caused by that run, or
        // by closing the dialog, does not start another one.
        if (nestedRuns++ == 0)
            host.Run("pick"); // arrives through the dialog's message loop
    };
    ASSERT_TRUE(DriveWhile(
        "Color",
        [&](WinUi::HWND dialog)
        {
            // This click changes red, and the listener then starts the nested run while the first
            // dialog is still open.
            ClickAt(dialog, SwatchX(2), SwatchY(2));
            // Closes every dialog up (a second one would be in front), so that
            // a fault fails the test instead of hanging it.
            for (int i = 0; i < 10; ++i)
            {
                WinUi::HWND front = T::FindWindowByTitle("Color");
                if (front == nullptr)
                    break;
                // A set keeps each window once, so its size is the number of different dialogs
                // that were shown.
                dialogs.insert(front);
                T::RequestClose(front);
                // Waits until the window is really gone; otherwise the next search could find the
                // same closing dialog again. The deadline ends the wait if it never closes.
                for (const Orvel::Tests::CDeadline limit; (WinUi::IsWindow(front)) && !limit.Passed();)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        },
        [&] { host.Run("pick"); }));
    EXPECT_GE(nestedRuns, 1);
    EXPECT_EQ(dialogs.size(), 1u) << "the nested run showed no dialog";
    EXPECT_EQ(host.uiCaptures->count, 1);
    // A close request counts as a cancel, so the start colour returns as bytes.
    EXPECT_EQ(host.Colour(), (std::vector<double>{128 / 255.0, 51 / 255.0, 1.0}));
}

TEST(ColorDialogAction, TheDialogBelongsToTheSkinsWidget)
{
    CDialogModelHost host;
    WinUi::WNDCLASSEXA description;
    description.lpfnWndProc = &WinUi::DefWindowProcA;
    description.lpszClassName = "ColorDialogActionOwner";
    WinUi::RegisterClassExA(&description);
    // A real visible window stands in for the skin, so that the dialog has something to be owned
    // by and to disable.
    WinUi::HWND skinWindow = WinUi::CreateWindowExA(0, "ColorDialogActionOwner", "Skin", WinUi::WS_VISIBLE, 0,
                                                    0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(skinWindow, nullptr);
    // As the skin widget publishes itself to its skin's model.
    auto* widget = new Runtime::CDynamicObject;
    widget->AddTypedInterface<GUI::IWidget>(GUI::GetOrCreateWidgetAdapter(skinWindow), false);
    host.model.GetObjects()->AddObject("orvelUI.widget", widget, 1);
    ASSERT_TRUE(host.LoadUsing("pick",
                               "<PARAM id='c.r' max='1'/><PARAM id='c.g' max='1'/><PARAM id='c.b' max='1'/>"
                               "<ACTION type='DisplayColorDialog' id='pick' color_id='c'/>"));
    // Both values are taken while the dialog is open. After the run its window no longer exists,
    // so the owner could not be asked for any more.
    WinUi::HWND owner = nullptr;
    bool ownerDisabled = false;
    ASSERT_TRUE(DriveWhile(
        "Color",
        [&](WinUi::HWND dialog)
        {
            owner = WinUi::GetWindow(dialog, WinUi::GW_OWNER);
            ownerDisabled = !WinUi::IsWindowEnabled(skinWindow);
            PressKey(WinUi::VK_ESCAPE);
        },
        [&] { host.Run("pick"); }));
    EXPECT_EQ(owner, skinWindow);
    EXPECT_TRUE(ownerDisabled) << "modal over the skin";
    // Destroyed only after the run has returned, since the dialog needs its owner for as long as
    // it is open.
    WinUi::DestroyWindow(skinWindow);
}

TEST(ColorDialogAction, MissingParametersAreReportedAndTheRunDoesNothing)
{
    // A failed connection fails the model's build; the action stays published.
    const char* const kFailedBuild = "0:Fatal error: model parsing failed";
    struct SCase
    {
        const char* attributes;
        Lines problems;
    };
    // Without a color_id no parameter is looked up, so only the failed build is reported. For "c"
    // just the blue parameter is missing. For "s" the red name exists but is a string, and the
    // other two do not exist.
    const SCase cases[] = {
        {"", {kFailedBuild}},
        {"color_id='c'", {"0:c.b: Unknown identifier (object does not exist).", kFailedBuild}},
        {"color_id='s'",
         {"0:s.r: Unknown writable param identifier (wrong object type).",
          "0:s.g: Unknown identifier (object does not exist).",
          "0:s.b: Unknown identifier (object does not exist).", kFailedBuild}},
    };
    for (const SCase& c : cases)
    {
        CDialogModelHost host;
        host.LoadUsing("pick", "<PARAM id='c.r' max='1' default='0.5'/><PARAM id='c.g' max='1'/>"
                               "<STRING id='s.r'/>"
                               "<ACTION type='DisplayColorDialog' id='pick' " +
                                   std::string(c.attributes) + "/>");
        EXPECT_EQ(host.Problems(), c.problems) << c.attributes;
        // With a driver attached a dialog would wait for input: the run must return at once.
        host.Run("pick");
        // No capture means that the run stopped before it began a gesture, and the window search
        // confirms that no dialog was left open.
        EXPECT_EQ(host.uiCaptures->count, 0) << c.attributes;
        EXPECT_EQ(T::FindWindowByTitle("Color"), nullptr) << c.attributes;
    }
}

TEST(ColorDialogAction, StartBytesAreClampedAndRounded)
{
    // Values outside 0 to 1 are clamped, and halves round up: 0.5 * 255 = 127.5 gives 128 and 0.3
    // * 255 = 76.5 gives 77. The last entry shows that a byte turned into a fraction comes back as
    // the same byte.
    const struct
    {
        double value;
        int byte;
    } cases[] = {{0.5, 128}, {-1.0, 0}, {2.0, 255}, {0.0, 0}, {1.0, 255}, {0.3, 77}, {100.0 / 255.0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(GUIActions::CLaunchColorDialogAction::ToColorByte(c.value), c.byte) << c.value;
}

} // namespace
