/*
 * Checks how input made on the memory backend is routed to windows and turned into messages:
 * mouse, wheel, keys, touches and synthesised input, along with cursors and the text scale. The
 * fixture makes a top-level with one child and hooks the recorder, which gathers the input
 * messages both receive. A test queues input, pumps the queue until idle, then compares the list.
 * Times come from the layer clock, which tests replace with a manual one where delays matter. Most
 * tests clear the list between steps, because its indices count from the last clearing.
 */
#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// One input message as the window procedure got it, in order of arrival over all the windows.
struct Seen
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The child's corner is at (100 + 20, 100 + 30) = (120, 130) of the screen, so the often used
// point (130, 140) is (10, 10) in the child's client coordinates.
class InputTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        T::UseMemoryBackend();
        // Only input is recorded, so creation, painting and focus messages do not disturb the
        // expected lists. Returning false leaves the message to its usual handling.
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) {
            bool input = (m >= WM_MOUSEMOVE && m <= WM_MOUSELAST) || (m >= WM_KEYDOWN && m <= WM_SYSCHAR) ||
                         m == WM_MOUSELEAVE || m == WM_MOUSEHOVER || m == WM_CAPTURECHANGED;
            if (input)
                seen.push_back({w, m, wp, lp});
            // HTTRANSPARENT sends the hit test on to the window beneath; a test turns this on by
            // naming the window in the field.
            if (m == WM_NCHITTEST && w == transparent)
            {
                *result = HTTRANSPARENT;
                return true;
            }
            return false;
        };
        top = Make("T", WS_VISIBLE, nullptr, 100, 100, 200, 150);
        child = Make("C", WS_CHILD | WS_VISIBLE, top, 20, 30, 50, 40);
        Pump();
        // Drops whatever input the creation of the windows caused, so each test starts from an
        // empty list.
        seen.clear();
    }
    void TearDown() override
    {
        // The handler captures the fixture, so it is removed before the windows are destroyed and
        // the fixture ends.
        CurrentRecorder().handler = nullptr;
        DestroyWindow(top);
        SetLayerClock(nullptr);
    }
    HWND Make(const char* name, DWORD style, HWND parent, int x, int y, int w, int h)
    {
        HWND window = CreateWindowExA(0, RecordingClass(), name, style, x, y, w, h, parent, nullptr, nullptr,
                                      nullptr);
        CurrentRecorder().Name(window, name);
        return window;
    }
    static void Pump() { T::PumpUntilIdle(LayerNowMs() + 5000); }
    // Picks out one window's messages. Positions here match those in the full list only while no
    // other window has received input.
    std::vector<UINT> Messages(HWND window)
    {
        std::vector<UINT> messages;
        for (const Seen& s : seen)
            if (s.window == window)
                messages.push_back(s.message);
        return messages;
    }
    // All three inputs are queued before the pump. The move is delivered even when the pointer is
    // already there, so a click gives WM_MOUSEMOVE, the press and the release.
    void Click(int x, int y)
    {
        T::MoveMouse(x, y);
        T::PressButton(0);
        T::ReleaseButton(0);
        Pump();
    }

    HWND top = nullptr;
    HWND child = nullptr;
    HWND transparent = nullptr;
    std::vector<Seen> seen;
};

TEST_F(InputTest, ClicksGoToTheWindowUnderThePointerInClientCoordinates)
{
    // The point is (125, 137) of the screen; less the child's corner at (120, 130) that is (5, 7).
    Click(100 + 20 + 5, 100 + 30 + 7);
    ASSERT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(seen[1].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(seen[1].lParam), 7);
    EXPECT_EQ(seen[1].wParam & MK_LBUTTON, MK_LBUTTON);

    // Each change takes the child out of the hit test, so the same click has to reach the parent
    // beneath it.
    struct Case
    {
        const char* name;
        std::function<void(InputTest&)> change;
    };
    const Case cases[] = {
        {"hidden", [](InputTest& t) { ShowWindow(t.child, SW_HIDE); }},
        {"disabled", [](InputTest& t) { EnableWindow(t.child, FALSE); }},
        {"transparent to hit tests", [](InputTest& t) { t.transparent = t.child; }},
    };
    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    for (const Case& c : cases)
    {
        clock.Advance(1000); // no double clicks between the cases
        // Undoes the change of the case before, so that only one is in force at a time.
        ShowWindow(child, SW_SHOW);
        EnableWindow(child, TRUE);
        transparent = nullptr;
        c.change(*this);
        Pump();
        seen.clear();
        Click(100 + 25, 100 + 35);
        EXPECT_TRUE(Messages(child).empty()) << c.name;
        EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})) << c.name;
    }
}

TEST_F(InputTest, CaptureKeepsThePointerAndReportsItsLoss)
{
    SetCapture(child);
    T::MoveMouse(500, 500); // far outside
    Pump();
    ASSERT_EQ(Messages(child), std::vector<UINT>{WM_MOUSEMOVE});
    // The coordinates stay relative to the capturing window even far outside it: 500 - 120 = 380.
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 500 - 120);
    ReleaseCapture();
    // No pump comes after the release, so the loss of the capture is reported within the call
    // itself.
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_CAPTURECHANGED}));
}

TEST_F(InputTest, DoubleClicksWithinHalfASecondAndFourPixels)
{
    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    struct Case
    {
        int dx;
        std::uint64_t delay;
        UINT second;
    };
    // Both sides of the time limit are tried: 500 ms still makes a double click, 501 ms does not.
    // One pixel of movement is allowed and five are too many.
    const Case cases[] = {{0, 100, WM_LBUTTONDBLCLK}, {1, 500, WM_LBUTTONDBLCLK}, {0, 501, WM_LBUTTONDOWN},
                          {5, 100, WM_LBUTTONDOWN}};
    for (const Case& c : cases)
    {
        clock.Advance(10000); // forget earlier clicks
        Click(130, 140);
        clock.Advance(c.delay);
        // Forgets the first click, so the list holds only the second one, whose press is the
        // message in question.
        seen.clear();
        Click(130 + c.dx, 140);
        EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, c.second, WM_LBUTTONUP}))
            << c.dx << " px after " << c.delay << " ms";
    }
}

// The child is enabled itself, but its top-level is not, and that is enough to keep the click from
// both. The popup owned by that top-level still gets the keys.
TEST_F(InputTest, ADisabledOwnerGetsNoInput)
{
    HWND popup = Make("Popup", WS_POPUP | WS_VISIBLE, top, 600, 600, 50, 50);
    EnableWindow(top, FALSE);
    seen.clear();
    Click(130, 140);
    SetFocus(popup);
    T::KeyDown('A');
    Pump();
    EXPECT_TRUE(Messages(child).empty());
    EXPECT_TRUE(Messages(top).empty());
    EXPECT_EQ(Messages(popup), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    // Lets the key go after the check, so that it does not stay held.
    T::KeyUp('A');
    EnableWindow(top, TRUE);
    DestroyWindow(popup);
}

TEST_F(InputTest, KeysBecomeCharactersWithTheirModifiers)
{
    SetFocus(child);
    // Holds the modifiers around the key and pumps only at the end, so each character must come
    // from the modifiers as they were at that key.
    auto type = [&](std::initializer_list<int> down, int key) {
        for (int vk : down)
            T::KeyDown(vk);
        T::KeyDown(key);
        T::KeyUp(key);
        for (int vk : down)
            T::KeyUp(vk);
        Pump();
    };
    // Also clears the list, so each comparison sees only what was typed since the last one. Plain
    // WM_KEYDOWN messages are left out.
    auto characters = [&] {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Seen& s : seen)
            if (s.message == WM_CHAR || s.message == WM_SYSCHAR || s.message == WM_SYSKEYDOWN)
                out.emplace_back(s.message, s.wParam);
        seen.clear();
        return out;
    };
    type({}, 'A');
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'a'}}));
    type({VK_SHIFT}, 'A');
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'A'}}));
    type({VK_SHIFT}, '1');
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, '!'}}));
    type({VK_CONTROL}, 'C');
    // Control turns a letter into its control character: 'C' is 0x43, and 0x43 & 0x1F = 3.
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 3}}));
    type({VK_MENU}, 'F');
    // With Alt both presses are system keys, Alt's own included, and the character follows as
    // WM_SYSCHAR.
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{
                                {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, 'f'}}));
    // Text from outside the keyboard arrives as whole code points.
    T::TypeText("\xC3\xA9\xF0\x9F\x98\x80");
    Pump();
    // The code point beyond 0xFFFF comes in a single WM_CHAR, not as a pair of surrogates.
    EXPECT_EQ(characters(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 0xE9}, {WM_CHAR, 0x1F600}}));
    EXPECT_EQ(VkKeyScanA('z'), 'Z');
    // The high byte carries the modifiers, 1 for Shift, and the low byte the key. A lone byte
    // outside ASCII has no key and gives -1.
    EXPECT_EQ(VkKeyScanA('Z'), 0x100 | 'Z');
    EXPECT_EQ(VkKeyScanA('\xC3'), -1);
}

TEST_F(InputTest, AcceleratorsNeedTheExactModifiers)
{
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'Z', 100}, {FVIRTKEY | FCONTROL | FSHIFT, 'Z', 101}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    std::vector<WPARAM> commands;
    // The fixture's handler is kept and called from the new one, so input is still recorded.
    auto previous = CurrentRecorder().handler;
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (m == WM_COMMAND)
            commands.push_back(wp);
        return previous(w, m, wp, lp, r);
    };
    SetFocus(child);
    // Runs its own message loop because each message has to be offered to the table before it is
    // dispatched. The keys are all up again when the first message is read, so a match depends on
    // the modifiers as they were at that message.
    auto press = [&](std::initializer_list<int> down) {
        for (int vk : down)
            T::KeyDown(vk);
        T::KeyDown('Z');
        T::KeyUp('Z');
        for (int vk : down)
            T::KeyUp(vk);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAcceleratorA(top, table, &message))
                DispatchMessageA(&message);
    };
    press({VK_CONTROL});
    press({VK_CONTROL, VK_SHIFT});
    press({VK_CONTROL, VK_MENU}); // an extra modifier matches nothing
    press({});
    // The high word 1 marks a command that came from an accelerator. Four presses give two
    // commands: Control with Alt, and the plain key, match neither entry.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(100, 1), MAKEWPARAM(101, 1)}));
    DestroyAcceleratorTable(table);
}

// A key's repeats go only to the top-level its press went to: the Escape that closed a
// box does not repeat into its owner (where it would close each menu opened there), and
// a key found held as our window got the keyboard (pressed in another program's) repeats
// into none of ours. The key counts as down meanwhile, its release is delivered, and the
// next press is a fresh one.
TEST_F(InputTest, AHeldKeyRepeatsOnlyIntoTheTopLevelItsPressWentTo)
{
    // Each press leaves Escape held and the child focused; the cases differ in which top-level, if
    // any, got the press.
    struct Case
    {
        const char* name;
        std::function<void(InputTest&)> press;
        bool repeatsIntoChild;
    };
    const Case cases[] = {
        {"pressed in the child's own top-level", [](InputTest&) { T::KeyDown(VK_ESCAPE); }, true},
        {"pressed in a box that closed on it",
         [](InputTest& t)
         {
             HWND box = t.Make("Box", WS_POPUP | WS_VISIBLE, t.top, 600, 600, 80, 50);
             SetFocus(box);
             T::KeyDown(VK_ESCAPE);
             Pump();
             // Escape is still held when the box goes, and the focus moves to the child, which
             // must not get the repeats.
             DestroyWindow(box);
             SetFocus(t.child);
         },
         false},
        {"held where no window of ours saw the press",
         [](InputTest&)
         {
             // Indexed by virtual key. It reports Escape as held without a press having reached
             // any window here.
             std::array<bool, 256> held{};
             held[std::size_t(VK_ESCAPE)] = true;
             RouteHeldKeys(held);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SetFocus(child);
        c.press(*this);
        Pump();
        // Drops the messages of the press itself, so what remains comes from the repeats.
        seen.clear();
        T::KeyRepeat(VK_ESCAPE);
        T::KeyRepeat(VK_ESCAPE);
        Pump();
        EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0) << c.name;
        EXPECT_TRUE(Messages(top).empty()) << c.name;
        // Escape also produces a character, so each of the two repeats gives a WM_KEYDOWN and a
        // WM_CHAR.
        const std::vector<UINT> repeats = c.repeatsIntoChild
                                              ? std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}
                                              : std::vector<UINT>{};
        EXPECT_EQ(Messages(child), repeats) << c.name;
        // Bit 30 of lParam tells whether the key was down before the message. Where no repeat is
        // expected the list is empty and nothing is compared.
        for (const Seen& s : seen)
            EXPECT_NE(s.lParam & (1 << 30), 0) << c.name << ": a repeat says the key was down";

        seen.clear();
        // The release reaches the focused child even where the press did not, and it ends the
        // suppression: the next press arrives in full.
        T::KeyUp(VK_ESCAPE);
        T::KeyDown(VK_ESCAPE);
        T::KeyUp(VK_ESCAPE);
        Pump();
        EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << c.name;
        // Guards the index below, where message 1 is the fresh WM_KEYDOWN after the release.
        ASSERT_EQ(seen.size(), 4u) << c.name;
        EXPECT_EQ(seen[1].lParam & (1 << 30), 0) << c.name << ": the press after the release is a fresh one";
    }
}

// The key state follows the keys the backend finds held as our window gets the
// keyboard: a release that went to a window that is gone leaves the key up (its next
// press, in another top-level, is a fresh one), and a key held elsewhere counts as
// down, with the generic and the sided forms of the modifiers together.
TEST_F(InputTest, TheKeyStateFollowsTheKeysTheBackendFindsHeld)
{
    SetFocus(child);
    T::KeyDown(VK_ESCAPE);
    Pump();
    // An empty set says that no key is held, which lifts Escape without any release having been
    // delivered.
    RouteHeldKeys({});
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    // Has no owner, so it is a top-level apart from the child's.
    HWND popup = Make("Popup", WS_POPUP | WS_VISIBLE, nullptr, 600, 600, 80, 50);
    SetFocus(popup);
    Pump();
    seen.clear();
    T::KeyDown(VK_ESCAPE);
    T::KeyUp(VK_ESCAPE);
    Pump();
    EXPECT_EQ(Messages(popup), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].lParam & (1 << 30), 0);
    DestroyWindow(popup);

    struct Case
    {
        int held;
        std::vector<int> down;
    };
    // A sided key also sets its generic form; the generic Alt counts as the left one. A letter
    // sets only itself.
    const Case cases[] = {
        {VK_LSHIFT, {VK_SHIFT, VK_LSHIFT}},
        {VK_RCONTROL, {VK_CONTROL, VK_RCONTROL}},
        {VK_MENU, {VK_MENU, VK_LMENU}},
        {'A', {'A'}},
    };
    for (const Case& c : cases)
    {
        std::array<bool, 256> held{};
        held[std::size_t(c.held)] = true;
        RouteHeldKeys(held);
        // Goes through the whole range, so a key wrongly marked as down fails as well as one that
        // is missing.
        for (int vk = 1; vk < 256; ++vk)
        {
            const bool down = std::find(c.down.begin(), c.down.end(), vk) != c.down.end();
            EXPECT_EQ(GetAsyncKeyState(vk) < 0, down) << "held " << c.held << ", key " << vk;
        }
        // Lifts the key before the next case, and checks that the generic and sided forms go up
        // together.
        RouteHeldKeys({});
        for (int vk : c.down)
            EXPECT_EQ(GetAsyncKeyState(vk), 0) << "released " << c.held << ", key " << vk;
    }
}

TEST_F(InputTest, WheelClimbsToTheParentAndTrackingReportsLeaveAndHover)
{
    T::MoveMouse(130, 140);
    T::Wheel(-2);
    Pump();
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEWHEEL}));
    ASSERT_EQ(Messages(top), std::vector<UINT>{WM_MOUSEWHEEL});
    // Two notches towards the user are -2 * 120 = -240. The last message recorded is the parent's,
    // so the amount is unchanged on its way up.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen.back().wParam), -240);

    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    seen.clear();
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = child;
    TrackMouseEvent(&track);
    // One millisecond short of the hover time: nothing comes at 399 ms, and the hover comes at
    // 400.
    clock.Advance(399);
    Pump();
    EXPECT_TRUE(Messages(child).empty());
    clock.Advance(1);
    Pump();
    EXPECT_EQ(Messages(child), std::vector<UINT>{WM_MOUSEHOVER});
    // The point (110, 110) is in the top-level but before the child's corner at (120, 130), so the
    // pointer leaves the child without leaving the window.
    T::MoveMouse(110, 110); // onto the parent
    Pump();
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEHOVER, WM_MOUSELEAVE}));
}

TEST(CursorTest, TheBuiltInOpenHandIsDecodedInMemory)
{
    HCURSOR hand = LoadBuiltInOpenHandCursor();
    ASSERT_NE(hand, nullptr);
    // The same handle comes back on every load, so callers share one cursor. This is why
    // destroying it is refused below.
    EXPECT_EQ(LoadBuiltInOpenHandCursor(), hand);
    CursorImage image;
    ASSERT_TRUE(GetCursorImage(hand, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot, (POINT{15, 15}));
    // Pixels lie row by row, 32 to a row, with the opacity in the high byte.
    auto at = [&](int x, int y) { return image.pixels[y * 32 + x]; };
    EXPECT_EQ(at(0, 0), 0u);            // transparent corner
    EXPECT_EQ(at(15, 20), 0xFFFFFFFFu); // white palm
    EXPECT_EQ(at(8, 20), 0xFF000000u);  // black outline
    EXPECT_FALSE(DestroyCursor(hand));  // lives as long as the process
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(GetStandardCursorId(arrow), 32512);
    // A number that names no standard cursor gives null, not a substitute.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTATOM(1)), nullptr);
}

TEST(CursorTest, MalformedCursorDataIsRefused)
{
    // A valid 1 × 1 monochrome cursor, then damaged copies of it.
    std::vector<unsigned char> good = {0, 0, 2, 0, 1, 0, 1, 1, 2, 0, 0, 0, 0, 0, 56, 0, 0, 0, 22, 0, 0, 0};
    unsigned char header[40] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0};
    good.insert(good.end(), header, header + 40);
    good.insert(good.end(), {0, 0, 0, 0, 255, 255, 255, 0}); // palette
    good.insert(good.end(), {0x80, 0, 0, 0});                // XOR: white
    good.insert(good.end(), {0x00, 0, 0, 0});                // AND: opaque
    HCURSOR cursor = CreateCursorFromCurData(good.data(), good.size());
    // The undamaged data must load first, otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(cursor, nullptr);
    CursorImage image;
    ASSERT_TRUE(GetCursorImage(cursor, &image));
    EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
    EXPECT_TRUE(DestroyCursor(cursor));

    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // Each entry spoils one thing in data that is otherwise valid. Indices written as 22 + n reach
    // into the 40-byte header, which follows the 22 bytes in front of it.
    const Case cases[] = {
        {"truncated", [](auto& d) { d.resize(d.size() - 1); }},
        {"icon, not cursor", [](auto& d) { d[2] = 1; }},
        {"no images", [](auto& d) { d[4] = 0; }},
        {"offset past the end", [](auto& d) { d[18] = 0xF0; }},
        {"huge width", [](auto& d) { d[22 + 5] = 0x40; }},
        {"odd height", [](auto& d) { d[22 + 8] = 3; }},
        {"compressed", [](auto& d) { d[22 + 16] = 1; }},
        {"too many colours", [](auto& d) { d[22 + 33] = 0x10; }},
    };
    for (const Case& c : cases)
    {
        // A new copy for each case, so the damages do not add up.
        std::vector<unsigned char> bad = good;
        c.damage(bad);
        EXPECT_EQ(CreateCursorFromCurData(bad.data(), bad.size()), nullptr) << c.name;
    }
    EXPECT_EQ(LoadCursorFromFileA("/nonexistent/cursor.cur"), nullptr);
}

TEST_F(InputTest, SynthesisedMouseInputIsRoutedLikeThePointer)
{
    // Absolute points are 0..65535 across the 1920 x 1080 screen.
    INPUT inputs[3];
    // The added 1 makes up for the division rounding down. For y, 65536 * 160 / 1080 is 9709,
    // which scales back to just under 160; 9710 gives 160.
    inputs[0].mi.dx = 65536 * 150 / 1920 + 1;
    inputs[0].mi.dy = 65536 * 160 / 1080 + 1;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_LEFTDOWN;
    // Relative to where the first input left the pointer: (150 + 5, 160 - 3) = (155, 157).
    inputs[1].mi.dx = 5;
    inputs[1].mi.dy = -3;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP;
    inputs[2].type = 1; // not mouse input: the run stops here
    inputs[2].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    // The count returned is that of the inputs inserted before the run stopped, not of those
    // passed in.
    EXPECT_EQ(SendInput(3, inputs, int(sizeof(INPUT))), 2u);
    EXPECT_EQ(SendInput(1, inputs, 4), 0u) << "a wrong size inserts nothing";
    Pump();
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 155);
    EXPECT_EQ(at.y, 157);
    // One input that carries both a move and a button gives two messages, the move first, so the
    // button acts at the new position.
    ASSERT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(seen[1].lParam, MAKELPARAM(150 - 120, 160 - 130));
    EXPECT_EQ(seen[3].lParam, MAKELPARAM(155 - 120, 157 - 130));
    // The right button is still up, so the input that stopped the run had no effect.
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
}

TEST_F(InputTest, ExtraButtonsArriveAsXButtonMessagesNamingTheirButton)
{
    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    struct Case
    {
        int button;
        WORD which;
        WPARAM bit;
        int virtualKey;
    };
    // The backend's buttons 3 and 4 are the first and second extra button; each has its own name
    // in the message, its own held bit and its own virtual key.
    const Case cases[] = {{3, XBUTTON1, MK_XBUTTON1, VK_XBUTTON1}, {4, XBUTTON2, MK_XBUTTON2, VK_XBUTTON2}};
    for (const Case& c : cases)
    {
        clock.Advance(10000); // forget earlier clicks
        T::MoveMouse(130, 140);
        Pump();
        seen.clear();
        T::PressButton(c.button);
        // Checked before any pump: the key state changes with the input itself, not when its
        // message is read.
        EXPECT_LT(GetAsyncKeyState(c.virtualKey), 0) << "button " << c.button;
        T::ReleaseButton(c.button);
        T::PressButton(c.button); // at once and in place: a double click of that button
        T::ReleaseButton(c.button);
        Pump();
        ASSERT_EQ(Messages(child),
                  (std::vector<UINT>{WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, WM_XBUTTONUP}))
            << "button " << c.button;
        // The high word names the button and the low word says which are held, so a release still
        // names its button but no longer has its bit.
        EXPECT_EQ(HIWORD(seen[0].wParam), c.which);
        EXPECT_EQ(LOWORD(seen[0].wParam) & (MK_XBUTTON1 | MK_XBUTTON2), c.bit) << "held while down";
        EXPECT_EQ(LOWORD(seen[1].wParam) & (MK_XBUTTON1 | MK_XBUTTON2), 0u) << "released";
        EXPECT_EQ(HIWORD(seen[2].wParam), c.which);
        EXPECT_EQ(seen[0].lParam, MAKELPARAM(130 - 120, 140 - 130));
        EXPECT_EQ(GetAsyncKeyState(c.virtualKey), 0);
    }
    // One press of each extra button is no double click.
    clock.Advance(10000);
    seen.clear();
    // The second button is pressed at the same time and place as the first, so only the difference
    // in button keeps it from being a double click.
    for (int button : {3, 4})
    {
        T::PressButton(button);
        T::ReleaseButton(button);
    }
    Pump();
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDOWN, WM_XBUTTONUP}));
}

TEST_F(InputTest, MessagePositionAndTimeAreThoseOfTheMessageBeingHandled)
{
    Orvel::WinUi::CManualClock clock(5000);
    SetLayerClock(&clock);
    struct Handled
    {
        UINT message;
        DWORD pos;
        LONG time;
    };
    std::vector<Handled> handled;
    // Takes the position and time inside the handler, since they belong to the message being
    // handled at that moment.
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (w == child && (m == WM_APP || m == WM_RBUTTONDOWN || m == WM_TIMER || m == WM_APP + 1))
            handled.push_back({m, GetMessagePos(), GetMessageTime()});
        return false;
    };
    // Everything is queued before anything is handled, and the pointer moves on.
    T::MoveMouse(150, 160);
    PostMessageA(child, WM_APP, 0, 0); // posted at 5000 with the pointer at (150, 160)
    clock.Advance(20);
    T::MoveMouse(131, 142);
    T::PressButton(1); // input at 5020, at its own point
    clock.Advance(20);
    T::MoveMouse(400, 300);
    // Due at 5050, but nothing is pumped until 5070, and this later time is the one the message
    // carries.
    SetTimer(child, 7, 10, nullptr);
    clock.Advance(30); // the timer fires at 5070 with the pointer at (400, 300)
    Pump();
    // Stopped before the second part, where its message would add another entry.
    KillTimer(child, 7);
    T::ReleaseButton(1);
    // A message sent while another is handled leaves the position and time alone.
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        // Sends the second message from inside the posted one, so the two are handled nested and
        // only the inner one is noted.
        if (w == child && m == WM_APP)
            SendMessageA(child, WM_APP + 1, 0, 0);
        if (w == child && m == WM_APP + 1)
            handled.push_back({m, GetMessagePos(), GetMessageTime()});
        return false;
    };
    T::MoveMouse(10, 20);
    // Posted at 5070 with the pointer at (10, 20). By the time it is handled the clock says 5075
    // and the pointer is at (30, 40), and the sent message must report neither.
    PostMessageA(child, WM_APP, 0, 0);
    clock.Advance(5);
    T::MoveMouse(30, 40);
    Pump();

    // Packs a point as GetMessagePos returns it, with x in the low word and y in the high word.
    auto at = [](int x, int y) { return DWORD(WORD(x)) | (DWORD(WORD(y)) << 16); };
    // Guards the loop below, which indexes the four expected entries by the number handled.
    ASSERT_EQ(handled.size(), 4u);
    const Handled expected[] = {{WM_APP, at(150, 160), 5000},
                                {WM_RBUTTONDOWN, at(131, 142), 5020},
                                {WM_TIMER, at(400, 300), 5070},
                                {WM_APP + 1, at(10, 20), 5070}};
    for (std::size_t i = 0; i < handled.size(); ++i)
    {
        EXPECT_EQ(handled[i].message, expected[i].message) << i;
        EXPECT_EQ(handled[i].pos, expected[i].pos) << MessageName(handled[i].message);
        EXPECT_EQ(handled[i].time, expected[i].time) << MessageName(handled[i].message);
    }
}

TEST_F(InputTest, PointerTypesNameTouchesAndTheMouse)
{
    std::vector<DWORD> typesSeen;
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        DWORD type = 0;
        // The low word of wParam is the pointer's id. An id that is no longer known would be noted
        // as 0 and fail the comparison.
        if (w == child && (m == WM_POINTERDOWN || m == WM_POINTERUP))
            typesSeen.push_back(GetPointerType(LOWORD(wp), &type) ? type : 0);
        return false;
    };
    T::EnablePointerApi(true);
    ASSERT_TRUE(T::TouchDown(7, 130, 140));
    ASSERT_TRUE(T::TouchUp(7, 130, 140));
    Pump(); // the touch is over before its messages are read: they still name a touch
    EXPECT_EQ(typesSeen, (std::vector<DWORD>{PT_TOUCH, PT_TOUCH}));

    struct Case
    {
        UINT id;
        BOOL known;
        DWORD type;
    };
    // Touch 7 is still known after it has ended, the mouse has a fixed id, and an id never used is
    // refused with the type left at 0.
    const Case cases[] = {{7, TRUE, PT_TOUCH}, {kMousePointerId, TRUE, PT_MOUSE}, {99, FALSE, 0}};
    for (const Case& c : cases)
    {
        DWORD type = 0;
        EXPECT_EQ(GetPointerType(c.id, &type), c.known) << c.id;
        EXPECT_EQ(type, c.type) << c.id;
    }
    DWORD type = 0;
    EXPECT_FALSE(GetPointerType(kMousePointerId, nullptr));
    T::EnablePointerApi(false);
    EXPECT_FALSE(GetPointerType(7, &type)) << "the touches end with the pointer API";
}

TEST(TextScaleTest, XftDpiOverNinetySixIsTheTextScale)
{
    struct Case
    {
        const char* value;
        double scale;
    };
    // The scale is the value over 96: 120 / 96 = 1.25 and 108 / 96 = 1.125. Blanks around the
    // number are accepted, but text after it spoils the whole value. Whatever is missing,
    // unreadable, zero, negative or not finite falls back to 1.
    const Case cases[] = {{"96", 1.0},  {"120", 1.25}, {" 144 ", 1.5}, {"108.0", 1.125}, {nullptr, 1.0},
                          {"", 1.0},    {"abc", 1.0},  {"120dpi", 1.0}, {"0", 1.0},       {"-96", 1.0},
                          {"inf", 1.0}, {"nan", 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextScaleOfXftDpi(c.value), c.scale) << (c.value != nullptr ? c.value : "null");
}

} // namespace
