// Display-scale arithmetic at a factor of 1.5 (a 144-DPI screen) and the
// identity this desktop's 96 DPI gives; window style, property, text and
// position utilities on the memory backend and, in the X11 suite, on a real
// X server.

#include "gui/win32/system/DisplayScale.h"
#include "graphics/surface/Font.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowStyles.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
namespace W = Orvel::WinUi;

TEST(DisplayScale, LengthsPointsAndFontsAtOneAndAHalf)
{
    struct SCase
    {
        int value;
        int scaled;
        int unscaled;
    };
    // Each value is both multiplied and divided by 1.5, and halves round away from zero. INT_MAX /
    // 1.5 is 1431655764.67, which rounds up to the last number.
    const SCase cases[] = {
        {10, 15, 7},  // 6.67 -> 7
        {-3, -5, -2}, // -4.5 away from zero; -2
        {15, 23, 10}, // 22.5 -> 23
        {0, 0, 0},
        {INT_MAX, INT_MAX, 1431655765}, // saturates instead of wrapping
    };
    for (const SCase& row : cases)
    {
        EXPECT_EQ(ScaleLengthByFactor(row.value, 1.5), row.scaled) << row.value;
        EXPECT_EQ(UnscaleLengthByFactor(row.value, 1.5), row.unscaled) << row.value;
        // Font sizes follow the same rounding as lengths, negative ones included.
        EXPECT_EQ(ScaleFontSizeByFactor(row.value, 1.5), row.scaled) << row.value;
        EXPECT_EQ(UnscaleFontSizeByFactor(row.value, 1.5), row.unscaled) << row.value;
        // 1 and factors not above 0 leave the value.
        for (double factor : {1.0, 0.0, -2.0})
            EXPECT_EQ(ScaleLengthByFactor(row.value, factor), row.value) << factor;
    }
    // Each coordinate is rounded on its own: 15 / 1.5 is exactly 10, while -3 * 1.5 = -4.5 becomes
    // -5 in the next check.
    EXPECT_EQ(UnscalePointByFactor({15, 15}, 1.5), C2DPoint(10, 10));
    EXPECT_EQ(ScalePointByFactor({10, -3}, 1.5), C2DPoint(15, -5));
    EXPECT_EQ(ScaleSizeByFactor({10, 3}, 1.5), C2DSize(15, 5));
}

TEST(DisplayScale, FontsKeepTheirOtherAttributes)
{
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetWeight(700);
    description.SetItalic(true);
    struct SCase
    {
        int height;
        int unit;
        int scaled;
        int unscaled;
    };
    // Only the number changes. The sign of the height is kept (-12 gives -18 and -8), and the unit
    // passes through untouched.
    const SCase cases[] = {
        {-12, 1, -18, -8},
        {15, 0, 23, 10},
        {-3, 2, -5, -2},
    };
    for (const SCase& row : cases)
    {
        description.SetHeight(row.height, row.unit);
        Orvel::Graphics::CFont font(description);
        // The font is changed in place and the same pointer comes back, which is how a caller
        // tells a change from the null answers further down.
        ASSERT_EQ(ScaleFontByFactor(&font, 1.5), &font);
        EXPECT_EQ(font.GetDescription().GetHeight(), row.scaled) << row.height;
        Orvel::Graphics::CFont other(description);
        ASSERT_EQ(UnscaleFontByFactor(&other, 1.5), &other);
        EXPECT_EQ(other.GetDescription().GetHeight(), row.unscaled) << row.height;
        for (const Orvel::Graphics::CFont* changed : {&font, &other})
        {
            EXPECT_EQ(changed->GetDescription().GetHeightUnit(), row.unit);
            EXPECT_STREQ(changed->GetDescription().GetFaceName(), "DejaVu Sans");
            EXPECT_EQ(changed->GetDescription().GetWeight(), 700);
            EXPECT_TRUE(changed->GetDescription().IsItalic());
        }
    }

    // Nothing done: null, and the font as it was. The window forms at 96 DPI.
    description.SetHeight(-12, 1);
    Orvel::Graphics::CFont font(description);
    EXPECT_EQ(ScaleFontByFactor(&font, 1.0), nullptr);
    // A factor of 0 has to be caught before the division.
    EXPECT_EQ(UnscaleFontByFactor(&font, 0.0), nullptr);
    EXPECT_EQ(ScaleFontByFactor(nullptr, 1.5), nullptr);
    EXPECT_EQ(ScaleFontForWindowDpi(nullptr, &font), nullptr);
    EXPECT_EQ(UnscaleFontForWindowDpi(nullptr, &font), nullptr);
    EXPECT_EQ(font.GetDescription().GetHeight(), -12);
}

TEST(DisplayScale, RectanglesScaleOutward)
{
    struct SCase
    {
        C2DRectangle in;
        double sx, sy;
        C2DRectangle out;
    };
    // The edges are scaled, not the width: left and top round down, right and bottom round up. In
    // the first row 1 to 2 becomes 1.5 to 3, so 1 to 3 with width 2. A factor of 0 on one axis
    // leaves the whole rectangle as it was, even though the other is 2. In the last row both
    // horizontal edges come out as INT_MIN, so the width is 0.
    const SCase cases[] = {
        {{1, 1, 1, 1}, 1.5, 1.5, {1, 1, 2, 2}},
        {{-3, 0, 3, 2}, 1.5, 2.0, {-5, 0, 5, 4}}, // floor of -4.5 is -5; right 0
        {{2, 2, 3, 3}, 1.0, 1.0, {2, 2, 3, 3}},
        {{2, 2, 3, 3}, 0.0, 2.0, {2, 2, 3, 3}},
        {{INT_MAX - 1, 0, 1, 1}, 2.0, 1.0, {INT_MIN, 0, 0, 1}}, // out of range
    };
    for (const SCase& row : cases)
    {
        const C2DRectangle got = ScaleRectOutward(row.in, row.sx, row.sy);
        EXPECT_EQ(got.x, row.out.x) << row.in.x << "," << row.in.y;
        EXPECT_EQ(got.y, row.out.y) << row.in.x;
        EXPECT_EQ(got.width, row.out.width) << row.in.x;
        EXPECT_EQ(got.height, row.out.height) << row.in.x;
    }
}

// Makes a window of a fixed 120 by 80, the size the scale factor checks below divide by. The text
// holds a non-ASCII letter, so reading it back also checks the encoding.
W::HWND MakeScaleTestWindow(W::DWORD style, W::HWND parent, int x, int y)
{
    // Registered on the first call only, however many windows and backends the tests go through.
    static const bool registered = []
    {
        W::WNDCLASSEXA description;
        description.lpfnWndProc = W::DefWindowProcA;
        description.lpszClassName = "OrvelDisplayScaleTest";
        return W::RegisterClassExA(&description) != 0;
    }();
    EXPECT_TRUE(registered);
    return W::CreateWindowExA(0, "OrvelDisplayScaleTest", "título", style, x, y, 120, 80, parent, nullptr, nullptr,
                              nullptr);
}

// Runs on whichever backend is current.
void CheckWindowUtilities()
{
    W::HWND top = MakeScaleTestWindow(W::WS_POPUP | W::WS_VISIBLE, nullptr, 40, 30);
    // A failed assertion leaves this function but not the test that called it, so the X11 test
    // still gets to put the memory backend back.
    ASSERT_NE(top, nullptr);
    W::HWND child = MakeScaleTestWindow(W::WS_CHILD | W::WS_VISIBLE, top, 7, 9);
    ASSERT_NE(child, nullptr);

    // 96 DPI: every window conversion answers its input.
    EXPECT_EQ(GetWindowDpi(top), 96u);
    EXPECT_EQ(GetWindowDpiScale(child), 1.0);
    EXPECT_EQ(ScaleLengthForWindowDpi(top, -3), -3);
    EXPECT_EQ(PhysicalToLogicalPoint(top, {15, 15}), C2DPoint(15, 15));
    EXPECT_EQ(ScaleSizeForWindowDpi(top, {7, 9}), C2DSize(7, 9));
    C2DPoint screen;
    EXPECT_EQ(PhysicalToLogicalScreenPoint(screen, {3, 4}), C2DPoint(3, 4));
    EXPECT_EQ(GetHorizontalScaleFactor(child, {120, 80}), 1.0);
    // A window the layout made larger than its logical size reports the ratio.
    EXPECT_EQ(GetHorizontalScaleFactor(child, {60, 80}), 2.0);
    EXPECT_EQ(GetVerticalScaleFactor(child, {60, 40}), 2.0);

    C2DPoint offset;
    EXPECT_EQ(GetWindowOffsetInParent(offset, child), C2DPoint(7, 9));
    EXPECT_EQ(GetWindowOffsetInParent(offset, top), C2DPoint(0, 0));
    C2DPoint topOrigin, childOrigin;
    GetWindowScreenOrigin(topOrigin, top);
    // Measured from where the top-level reports itself and not from (40, 30), so the check holds
    // wherever the backend placed the window.
    EXPECT_EQ(GetWindowScreenOrigin(childOrigin, child), C2DPoint(topOrigin.x + 7, topOrigin.y + 9));

    EXPECT_TRUE(IsChildWindow(child));
    EXPECT_FALSE(IsChildWindow(top));
    EXPECT_FALSE(HasTabStop(child));
    // The last argument chooses between setting and clearing the given bits.
    Win32SetWindowStyle(child, W::WS_TABSTOP, true);
    EXPECT_TRUE(HasTabStop(child));
    EXPECT_TRUE(IsChildWindow(child)); // the other bits stay
    Win32SetWindowStyle(child, W::WS_TABSTOP, false);
    EXPECT_FALSE(HasTabStop(child));
    SetWindowExStyleBits(top, W::WS_EX_TOOLWINDOW | W::WS_EX_TRANSPARENT, true);
    EXPECT_TRUE(HasWindowExStyle(top, W::WS_EX_TRANSPARENT));
    // Two bits were set together and one is cleared, so the other must survive.
    SetWindowExStyleBits(top, W::WS_EX_TRANSPARENT, false);
    EXPECT_FALSE(HasWindowExStyle(top, W::WS_EX_TRANSPARENT));
    EXPECT_TRUE(HasWindowExStyle(top, W::WS_EX_TOOLWINDOW));

    EXPECT_EQ(Win32GetWindowText(top), "título");
    Win32SetWindowText(top, "ünï");
    EXPECT_EQ(Win32GetWindowText(top), "ünï");

    const W::ATOM atom = W::GlobalAddAtomA("OrvelScaleTestPointer");
    // Only the addresses of these two matter, as distinct pointers to store under the atom.
    int first = 0, second = 0;
    EXPECT_EQ(GetWindowPropPointer(child, atom), nullptr);
    EXPECT_TRUE(SetWindowPropPointer(child, atom, &first));
    EXPECT_EQ(GetWindowPropPointer(child, atom), &first);
    // Setting again replaces the stored pointer; setting null, as below, removes it and still
    // counts as success.
    EXPECT_TRUE(SetWindowPropPointer(child, atom, &second));
    EXPECT_EQ(GetWindowPropPointer(child, atom), &second);
    EXPECT_TRUE(SetWindowPropPointer(child, atom, nullptr));
    EXPECT_EQ(GetWindowPropPointer(child, atom), nullptr);
    // The child goes with its parent, so its handle is dead from here on: storing must fail and
    // reading must give null.
    W::DestroyWindow(top);
    EXPECT_FALSE(SetWindowPropPointer(child, atom, &first));
    EXPECT_EQ(GetWindowPropPointer(child, atom), nullptr);
}

TEST(WindowStyles, UtilitiesOnTheMemoryBackend)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    CheckWindowUtilities();
}

TEST(X11WindowStyles, UtilitiesOnTheX11Backend)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like a missing one: the test is skipped and does not fail.
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
    std::string error;
    ASSERT_TRUE(W::UseX11Backend(&error)) << error;
    CheckWindowUtilities();
    // Later tests in the same process would otherwise run on the X server.
    Orvel::WinUi::Testing::UseMemoryBackend();
}

TEST(WindowStyles, ModuleScopedClassNameAndCursorOverride)
{
    std::string name;
    MakeModuleScopedClassName(name, "_Orvel_Test_");
    const std::size_t separator = name.find("::");
    ASSERT_NE(separator, std::string::npos);
    // The part before the separator depends on where the module is loaded, so only its "0x" start
    // is checked, while the given suffix must follow exactly.
    EXPECT_EQ(name.substr(separator), "::_Orvel_Test_");
    EXPECT_EQ(name.substr(0, 2), "0x"); // the module's base address

    C2DPoint point;
    // Starts as true, so the false below must have come from the call in the new thread. The join
    // makes the value safe to read here.
    bool before = true;
    std::thread([&] { before = GetThreadCursorPositionOverride(point); }).join();
    EXPECT_FALSE(before); // per thread: nothing recorded in a new one
    // Set and read on the same thread, since another thread would not see it. The negative y shows
    // that points off the screen are kept as given.
    SetThreadCursorPositionOverride({12, -4}, true);
    ASSERT_TRUE(GetThreadCursorPositionOverride(point));
    EXPECT_EQ(point, C2DPoint(12, -4));
}

} // namespace
