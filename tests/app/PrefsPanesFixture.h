// The fixture of the preferences panes' tests: the application opened on its
// preferences, with helpers that read and drive the panes' native controls as a
// user does.

#pragma once

#include "tests/app/AppFixture.h"

#include "audioio/network/NetworkAudioDevice.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "plugingui/setup/ActionTriggerSetupDialog.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace Orvel::Tests::PrefsPanesTesting
{

using namespace Orvel::WinUi;

inline std::vector<std::string> Items(GUI::Widgets::CDropDownListWidgetBase& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        char text[256] = {};
        SendMessageA(list.GetNativeHandle(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

inline bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Whether one of `texts` is a latency line, whatever its figure.
inline bool HasLatencyLine(const std::vector<std::string>& texts)
{
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& text) { return text.rfind("Estimated I/O Latency:", 0) == 0; });
}

// The user's own step through a closed list: Down or Up moves the selection and
// notifies as a choice does.
inline void Step(GUI::IWidget& list, int key)
{
    SetFocus(list.GetNativeHandle());
    Testing::KeyDown(key);
    Testing::KeyUp(key);
    AppFixture::Pump();
}

// What the status line says while the engine runs the silent stand-in: the fixture's
// audio system has no device and no JACK unless a test adds them.
inline constexpr const char* kRunningSilently = "Audio Engine Is Running Silently (No JACK Server Was Found)";

inline constexpr int kUp = 0x26;
inline constexpr int kDown = 0x28;

// A choice made in the open list: the control takes the item and tells its parent,
// as it does when the list closes on a click or Enter.
inline void Choose(GUI::IWidget& list, int index)
{
    HWND combo = list.GetNativeHandle();
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    const auto id = WORD(GetWindowLongPtrA(combo, GWLP_ID));
    SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    AppFixture::Pump();
}

// Pumps until `want` holds, for at most five seconds (a bound, not a measure). The
// quit that an earlier run's exit left in the queue is dropped first: the queue
// hands out no timer message while a quit waits.
template <typename F>
bool PumpUntil(F want)
{
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!want())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        AppFixture::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline RECT ScreenRect(GUI::IWidget& widget)
{
    RECT rect{};
    GetWindowRect(widget.GetNativeHandle(), &rect);
    return rect;
}

inline bool Enabled(GUI::IWidget& widget)
{
    return IsWindowEnabled(widget.GetNativeHandle()) != FALSE;
}

inline bool Visible(GUI::IWidget& widget)
{
    return IsWindowVisible(widget.GetNativeHandle()) != FALSE;
}

class PrefsPanesTest : public AppFixture
{
protected:
    // Starts without the first-run question (a settings file exists) and opens the
    // preferences.
    void Open()
    {
        std::filesystem::create_directories(SettingsFile().parent_path());
        if (!std::filesystem::exists(SettingsFile()))
        {
            Start();
            Stop();
        }
        Start();
        Prefs().Show();
        Pump();
        ASSERT_TRUE(Prefs().IsCreated());
    }
    App::CGeneralPrefsPane& General() { return Prefs().GetGeneralPane(); }
};

// The tab control's display area in screen coordinates: its client area less the
// control's own insets (header row and border).
inline RECT DisplayAreaOnScreen(GUI::Widgets::CTabWidget& tabs)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    tabs.GetPageInsets(left, top, right, bottom);
    RECT client{};
    GetClientRect(tabs.GetNativeHandle(), &client);
    POINT origin{0, 0};
    ClientToScreen(tabs.GetNativeHandle(), &origin);
    return {origin.x + left, origin.y + top, origin.x + client.right - right, origin.y + client.bottom - bottom};
}

// Where the window really is, not where its widget believes it is.
inline ::testing::AssertionResult InsideDisplayArea(const char* what, HWND window, const RECT& area)
{
    RECT rect{};
    if (window == nullptr || GetWindowRect(window, &rect) == FALSE)
        return ::testing::AssertionFailure() << what << " has no window";
    if (rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom &&
        rect.right > rect.left && rect.bottom > rect.top)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " at " << rect.left << "," << rect.top << " - " << rect.right
                                         << "," << rect.bottom << " outside the display area " << area.left << ","
                                         << area.top << " - " << area.right << "," << area.bottom;
}

} // namespace Orvel::Tests::PrefsPanesTesting
