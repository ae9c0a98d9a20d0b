// Menu items of the layer and the modal pop-up tracking on the memory backend, driven
// from a helper thread as a person would: keys and clicks on the open levels.

#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// Adds one item at the end of the menu; null text makes it a separator. The ASSERT leaves only
// this helper, so a failed insertion marks the test as failed but the caller runs on.
void Append(HMENU menu, const char16_t* text, UINT state = 0, HMENU subMenu = nullptr, UINT_PTR data = 0,
            UINT id = 0)
{
    MENUITEMINFOW info{};
    // MIIM_SUBMENU is set only with a real handle, so plain items never go through the check that
    // refuses a handle that is no menu.
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_DATA | (subMenu ? MIIM_SUBMENU : 0u);
    info.fType = text != nullptr ? MFT_STRING : MFT_SEPARATOR;
    info.dwTypeData = const_cast<char16_t*>(text);
    info.fState = state;
    // The count is taken before the insertion, so a default id is the item's position plus 100:
    // the third item of a menu gets 102. Tests below rely on these numbers.
    info.wID = id != 0 ? id : UINT(GetMenuItemCount(menu) + 100);
    info.hSubMenu = subMenu;
    info.dwItemData = data;
    ASSERT_TRUE(InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &info));
}

std::u16string ItemText(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.fMask = MIIM_STRING;
    if (!GetMenuItemInfoW(menu, UINT(position), TRUE, &info))
        return u"<none>";
    // One unit more than the length, for the NUL. For "Cut\tCtrl+X" cch is 10, the buffer has 11,
    // and the second call sets cch back to 10, so the resize drops the NUL.
    std::u16string text(info.cch + 1, u'\0');
    info.dwTypeData = text.data();
    info.cch = UINT(text.size());
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    text.resize(info.cch);
    return text;
}

TEST(MenuItemsTest, ItemsKeepTheirFieldsAndRemovalDetachesSubMenus)
{
    T::UseMemoryBackend();
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    Append(menu, u"Cut\tCtrl+X", 0, nullptr, 0x1234);
    Append(menu, nullptr);
    Append(menu, u"More", MFS_GRAYED, sub);
    // The explicit id 500 and the data 7 exist nowhere else in the two menus, so the search by id
    // further down can only succeed by finding this item.
    Append(sub, u"Deep", 0, nullptr, 7, 500);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(ItemText(menu, 0), u"Cut\tCtrl+X");

    MENUITEMINFOW info{};
    info.fMask = MIIM_DATA | MIIM_STATE | MIIM_SUBMENU | MIIM_ID | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, sub);
    EXPECT_EQ(info.fState, MFS_GRAYED);
    EXPECT_EQ(info.wID, 102u);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    EXPECT_EQ(info.fType, MFT_SEPARATOR);
    // By id the search reaches into sub-menus.
    ASSERT_TRUE(GetMenuItemInfoW(menu, 500, FALSE, &info));
    EXPECT_EQ(info.dwItemData, 7u);

    info.fMask = MIIM_STATE;
    info.fState = MFS_CHECKED;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &info));
    // Cleared first, so that the MFS_CHECKED read back must come from the item and not from what
    // the struct still held.
    info.fState = 0;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.fState, MFS_CHECKED);

    // A short buffer gets what fits and a NUL; cch still reports the whole length.
    char16_t small[4];
    info.fMask = MIIM_STRING;
    info.dwTypeData = small;
    // The size counts the NUL too: of four units three are left for text, which gives "Cut" out of
    // the ten characters.
    info.cch = 4;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(std::u16string(small), u"Cut");
    EXPECT_EQ(info.cch, 10u);

    // Three items occupy positions 0 to 2, so 3 is the first position past the end.
    EXPECT_FALSE(GetMenuItemInfoW(menu, 3, TRUE, &info));
    // RemoveMenu takes the item out but leaves its sub-menu alive with its own item. From here on
    // nothing owns the sub-menu, which is why it is destroyed by hand below.
    ASSERT_TRUE(RemoveMenu(menu, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(sub), 1);

    // A sub-menu handle that is no menu is refused.
    MENUITEMINFOW bad{};
    bad.fMask = MIIM_SUBMENU;
    bad.hSubMenu = reinterpret_cast<HMENU>(std::uintptr_t(0x7777));
    EXPECT_FALSE(InsertMenuItemW(menu, 0, TRUE, &bad));
    EXPECT_TRUE(DestroyMenu(sub));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

// The first tab divides label from shortcut. In the label a doubled ampersand becomes one and a
// lone one vanishes: in "a&&&b" the first two give "&", the third is dropped, leaving "a&b".
TEST(MenuItemsTest, TextSplitsIntoLabelAndShortcutColumns)
{
    struct Case
    {
        const char* text;
        const char* label;
        const char* shortcut;
    };
    const Case cases[] = {
        {"Undo\tCtrl+Z", "Undo", "Ctrl+Z"},
        {"Rock && Roll\tCtrl+Shift+Z", "Rock & Roll", "Ctrl+Shift+Z"},
        {"&File", "File", ""},
        {"a&&&b", "a&b", ""},
        {"trailing&", "trailing", ""},
        {"\tCtrl+P", "", "Ctrl+P"},
    };
    for (const Case& c : cases)
    {
        auto split = Orvel::WinUi::Detail::SplitMenuText(c.text);
        EXPECT_EQ(split.label, c.label) << c.text;
        EXPECT_EQ(split.shortcut, c.shortcut) << c.text;
    }
}

TEST(MenuItemsTest, TheFirstLoneAmpersandMarksTheMnemonic)
{
    struct Case
    {
        const char* text;
        char32_t mnemonic; // folded: letters in lower case
        // Both count bytes of the finished UTF-8 label, after the ampersands have been resolved,
        // not of the raw text.
        std::size_t start, length;
    };
    // "Save && &Close" becomes "Save & Close", where the C stands at byte 7. The U with umlaut
    // takes two bytes, hence length 2, and folds to U+00FC. Its literal is split because "b" and
    // "e" would otherwise be read as further hex digits. An ampersand after the tab belongs to the
    // shortcut and marks nothing.
    const Case cases[] = {
        {"&File", U'f', 0, 1},           {"Save && &Close\tCtrl+W", U'c', 7, 1},
        {"a&&&b", U'b', 2, 1},           {"x&Y&z", U'y', 1, 1},
        {"&\xC3\x9C" "ber", U'\xFC', 0, 2}, {"trailing&", 0, 0, 0},
        {"Rock && Roll", 0, 0, 0},       {"Tab\t&Ctrl", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto split = Orvel::WinUi::Detail::SplitMenuText(c.text);
        EXPECT_EQ(split.mnemonic, c.mnemonic) << c.text;
        EXPECT_EQ(split.mnemonicStart, c.start) << c.text;
        EXPECT_EQ(split.mnemonicLength, c.length) << c.text;
    }
}

// Gives each test a visible owner window and a menu of First (0), a separator (1), Grey (2) and
// More (3), the last with a sub-menu of two items. Track runs the menu, and the choices that reach
// the owner collect in posted.
class TrackPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        CurrentRecorder().handler = [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT*)
        {
            if (m == WM_MENUCOMMAND || m == WM_COMMAND)
                posted.push_back({m, wp, lp});
            return false;
        };
        owner = CreateWindowExA(0, RecordingClass(), "owner", WS_VISIBLE | WS_POPUP, 100, 100, 300, 300,
                                nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(owner);
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        MENUINFO info{};
        info.fMask = MIM_STYLE;
        // With this style a choice arrives as WM_MENUCOMMAND, with the position in wParam and the
        // menu's handle in lParam, so a test can tell the two levels apart.
        info.dwStyle = MNS_NOTIFYBYPOS;
        SetMenuInfo(menu, &info);
        Append(menu, u"First");
        Append(menu, nullptr);
        Append(menu, u"Grey", MFS_GRAYED);
        Append(menu, u"More", 0, sub);
        Append(sub, u"Inner one");
        Append(sub, u"Inner two");
        T::PumpUntilIdle(LayerNowMs() + 2000);
    }
    void TearDown() override
    {
        DestroyMenu(menu);
        DestroyMenu(sub);
        DestroyWindow(owner);
        // The handler captures this and must not outlive the fixture.
        CurrentRecorder().handler = nullptr;
    }

    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Tracks the menu at (400, 200) while the input runs on a helper thread once the
    // first level is open; then dispatches what the menu posted.
    BOOL Track(const std::function<void(HWND)>& input, UINT flags = 0)
    {
        // TrackPopupMenu holds the calling thread in its own loop until the menu closes, so the
        // input has to come from another thread, started beforehand. The lambda may capture by
        // reference because driver.get() waits for it before Track returns.
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     HWND level = AwaitWindow("#OrvelMenu:0");
                                     if (level != nullptr)
                                     {
                                         // Input begins only once the level has settled, so that
                                         // keys and clicks meet a finished menu.
                                         T::WaitUntilIdle(level, 2000);
                                         input(level);
                                     }
                                     return level != nullptr;
                                 });
        BOOL result = TrackPopupMenu(menu, flags, 400, 200, 0, owner, nullptr);
        // Joins the helper, so whatever the input lambda wrote is visible to the test after Track.
        // False means that the first level never appeared.
        EXPECT_TRUE(driver.get());
        EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr);
        EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:1"), nullptr);
        // The choice is posted, not sent: it reaches the handler only when this thread dispatches
        // again, so posted must not be read before this.
        T::PumpUntilIdle(LayerNowMs() + 2000);
        return result;
    }

    // Each key is pressed and released before the next one, so a list never forms a chord. Tests
    // that hold Alt call KeyDown and KeyUp themselves.
    static void Keys(std::initializer_list<int> keys)
    {
        for (int key : keys)
        {
            T::KeyDown(key);
            T::KeyUp(key);
        }
    }

    // Takes screen coordinates; callers add the menu window's own corner. The move comes first
    // because the press carries no position.
    static void Click(int x, int y)
    {
        T::MoveMouse(x, y);
        T::PressButton(0);
        T::ReleaseButton(0);
    }

    HWND owner = nullptr;
    HMENU menu = nullptr;
    HMENU sub = nullptr;
    // Filled by the handler while messages are dispatched and emptied by the tests before each run
    // they check, since the fixture itself never clears it.
    std::vector<Posted> posted;
};

TEST_F(TrackPopupTest, KeysChooseSkipSeparatorsAndNeverChooseGreyItems)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int position; // -1: nothing posted
        bool inSub;
    };
    // Up from nothing lands on More at the end. Right opens the sub-menu with its first item
    // already chosen, so one Down reaches position 1. In the last case Return opens the sub-menu
    // and Escape closes it, then Up goes to Grey, Up again passes the separator to First, and
    // Return posts 0. Return on Grey leaves the menu open, hence the closing Escape in that case.
    const Case cases[] = {
        {"escape dismisses", {VK_ESCAPE}, -1, false},
        {"first item", {VK_DOWN, VK_RETURN}, 0, false},
        {"down skips the separator onto the grey item", {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, -1, false},
        {"up wraps to the sub-menu, right opens it", {VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 1, true},
        {"escape closes only the sub-menu", {VK_UP, VK_RETURN, VK_ESCAPE, VK_UP, VK_UP, VK_RETURN}, 0, false},
    };
    for (const Case& c : cases)
    {
        posted.clear();
        // Track returns TRUE for a dismissed menu as well; whether something was chosen shows only
        // in posted.
        EXPECT_TRUE(Track(
            [&](HWND)
            {
                for (int key : c.keys)
                    Keys({key});
            }))
            << c.name;
        if (c.position < 0)
        {
            EXPECT_TRUE(posted.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(posted[0].message, WM_MENUCOMMAND) << c.name;
        EXPECT_EQ(int(posted[0].wParam), c.position) << c.name;
        EXPECT_EQ(reinterpret_cast<HMENU>(posted[0].lParam), c.inSub ? sub : menu) << c.name;
    }
}

TEST_F(TrackPopupTest, TheMouseChoosesOpensSubMenusAndDismissesOutside)
{
    // Rows: padding 3, items 20 px, separator 7 px.
    posted.clear();
    EXPECT_TRUE(Track(
        [](HWND level)
        {
            RECT rect;
            GetWindowRect(level, &rect);
            // The middle of the first row: 3 of padding plus half of 20 gives 13 below the top.
            Click(rect.left + 30, rect.top + 3 + 10);
        }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0u);

    posted.clear();
    EXPECT_TRUE(Track(
        [](HWND level)
        {
            RECT rect;
            GetWindowRect(level, &rect);
            // 3 + 20 + 7 + 10 = 40 is the middle of Grey. The menu has to survive this click, as
            // the next step still needs it.
            Click(rect.left + 30, rect.top + 3 + 20 + 7 + 10); // the grey item: nothing
            // One row further down, at 60, lies More. Resting the pointer there opens the sub-menu
            // without a click.
            T::MoveMouse(rect.left + 30, rect.top + 3 + 20 + 7 + 20 + 10);
            HWND inner = AwaitWindow("#OrvelMenu:1");
            if (inner == nullptr)
                return;
            T::WaitUntilIdle(inner, 2000);
            RECT innerRect;
            GetWindowRect(inner, &innerRect);
            // In the sub-menu no separator intervenes, so the second item's middle is at 3 + 20 +
            // 10 = 33.
            Click(innerRect.left + 30, innerRect.top + 3 + 20 + 10);
        }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(posted[0].lParam), sub);

    posted.clear();
    // The point (20, 20) lies outside the menu at (400, 200) and outside the owner too, which
    // starts at (100, 100).
    EXPECT_TRUE(Track([](HWND) { Click(20, 20); }));
    EXPECT_TRUE(posted.empty());
}

// The menu closes without a choice when its program loses the keyboard to another
// program's window, and Escape reaches it while no window of the program has the
// keyboard (the backend's grab brought the key). A menu that stays open is sent an
// Escape of its own (which also wakes a loop that missed its end), so that the case
// fails instead of hanging.
TEST_F(TrackPopupTest, TheMenuClosesAsItsProgramLosesTheKeyboardAndOnEscapeWithoutIt)
{
    struct Case
    {
        const char* name;
        bool programHasTheKeyboard;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the keyboard goes to another program", true, [] { T::KeyboardToAnotherProgram(); }},
        {"escape while another program has the keyboard", false, [] { Keys({VK_ESCAPE}); }},
    };
    for (const Case& c : cases)
    {
        posted.clear();
        // Leaves the program without focus and active window before the menu opens, so Escape
        // cannot arrive by way of a focused window.
        if (!c.programHasTheKeyboard)
        {
            SetFocus(nullptr);
            SetActiveWindow(nullptr);
        }
        bool closed = false;
        EXPECT_TRUE(Track(
            [&](HWND level)
            {
                c.act();
                // Waits on the helper thread while the menu's loop runs on the test's thread. A
                // plain bool is enough, because Track joins the helper before it is read.
                closed = Orvel::Tests::WaitFor([] { return T::FindWindowByTitle("#OrvelMenu:0") == nullptr; },
                                               std::chrono::seconds(10));
                if (!closed)
                    PostMessageA(level, WM_KEYDOWN, VK_ESCAPE, 0);
            }))
            << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_TRUE(posted.empty()) << c.name;
        // Gives the owner its activation back, so that the next case starts from the same state.
        SetActiveWindow(owner);
    }
}

// A box that work run by the menu's loop opens (a device lost while the menu is open)
// closes the menu, its open sub-menu too, as it shows: the menu could not answer until
// the box has. Without a choice; after the box the loop returns.
TEST_F(TrackPopupTest, AMessageBoxOpeningClosesTheMenu)
{
    constexpr UINT kOpenBox = WM_APP + 0x100;
    constexpr const char* kBoxTitle = "Audio Device Lost";
    struct Case
    {
        const char* name;
        bool ownedByTheMenusOwner;
    };
    const Case cases[] = {
        {"a box of the menu's owner", true},
        {"a box without an owner", false},
    };
    T::AttachTestDriver(true);
    for (const Case& c : cases)
    {
        posted.clear();
        // Replaces the fixture's handler, so it has to record the choices itself besides opening
        // the box.
        CurrentRecorder().handler = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* result)
        {
            if (m == WM_MENUCOMMAND || m == WM_COMMAND)
                posted.push_back({m, wp, lp});
            if (m != kOpenBox)
                return false;
            // Blocks inside the handler, and with it the menu's loop that dispatched the message,
            // until the helper closes the box.
            MessageBoxA(c.ownedByTheMenusOwner ? owner : nullptr, "The device went away.", kBoxTitle, MB_OK);
            *result = 0;
            return true;
        };
        bool closed = false;
        EXPECT_TRUE(Track(
            [&](HWND level)
            {
                Keys({VK_UP, VK_RIGHT}); // "More" and its sub-menu
                if (AwaitWindow("#OrvelMenu:1") == nullptr)
                    return;
                // Posted rather than called, so that the box opens on the owner's thread from
                // within the menu's loop and not on the helper.
                PostMessageA(owner, kOpenBox, 0, 0);
                HWND box = AwaitWindow(kBoxTitle);
                if (box == nullptr)
                    return;
                closed = Orvel::Tests::WaitFor(
                    []
                    {
                        return T::FindWindowByTitle("#OrvelMenu:0") == nullptr &&
                               T::FindWindowByTitle("#OrvelMenu:1") == nullptr;
                    },
                    std::chrono::seconds(10));
                // Needed whether or not the menu closed: until the box ends, neither the handler
                // nor the menu's loop can return.
                T::RequestClose(box);
                // A menu that stayed is closed level by level once the box has gone.
                if (!closed && Orvel::Tests::WaitFor([&] { return T::FindWindowByTitle(kBoxTitle) == nullptr; }))
                    for (int i = 0; i < 2; ++i)
                        PostMessageA(level, WM_KEYDOWN, VK_ESCAPE, 0);
            }))
            << c.name;
        EXPECT_TRUE(closed) << c.name << ": the menu stayed open beside the box";
        EXPECT_TRUE(posted.empty()) << c.name;
        EXPECT_EQ(T::FindWindowByTitle(kBoxTitle), nullptr) << c.name;
    }
    T::AttachTestDriver(false);
}

TEST_F(TrackPopupTest, WithoutNotifyByPositionACommandCarriesTheId)
{
    MENUINFO info{};
    info.fMask = MIM_STYLE;
    // Without MNS_NOTIFYBYPOS the choice comes as WM_COMMAND with the item's id in the low word.
    // First was added to an empty menu and so has id 100.
    info.dwStyle = 0;
    SetMenuInfo(menu, &info);
    posted.clear();
    EXPECT_TRUE(Track([](HWND) { Keys({VK_DOWN, VK_RETURN}); }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_COMMAND);
    EXPECT_EQ(LOWORD(posted[0].wParam), 100);

    posted.clear();
    // With TPM_RETURNCMD the id is the return value and nothing is posted; a dismissed menu
    // returns 0.
    EXPECT_EQ(Track([](HWND) { Keys({VK_DOWN, VK_RETURN}); }, TPM_RETURNCMD), 100);
    EXPECT_EQ(Track([](HWND) { Keys({VK_ESCAPE}); }, TPM_RETURNCMD), 0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(TrackPopupTest, MnemonicKeysChooseTheirItemOrMoveBetweenItemsThatShareOne)
{
    HMENU keyed = CreatePopupMenu();
    HMENU keyedSub = CreatePopupMenu();
    MENUINFO info{};
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_NOTIFYBYPOS;
    SetMenuInfo(keyed, &info);
    Append(keyed, u"&Alpha");
    Append(keyed, u"&Beta");
    Append(keyed, u"&Bravo");
    Append(keyed, u"&Grey", MFS_GRAYED);
    Append(keyed, u"&Sub", 0, keyedSub);
    Append(keyedSub, u"Plain");
    Append(keyedSub, u"&Inner");
    // Track opens the member menu, so the keyed one takes its place for this test. The swap is
    // undone at the end, so that TearDown destroys the fixture's own menu.
    std::swap(menu, keyed);
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int position; // -1: nothing posted
        bool inSub;
    };
    const Case cases[] = {
        {"a letter chooses its item", {'A'}, 0, false},
        {"a shared letter moves to the next item with it", {'B', 'B', VK_RETURN}, 2, false},
        {"the next one wraps round", {'B', 'B', 'B', VK_RETURN}, 1, false},
        {"a grey item is never chosen", {'G', VK_ESCAPE}, -1, false},
        {"a letter opens a sub-menu, where letters go on", {'S', 'I'}, 1, true},
        {"Alt with the letter too", {VK_MENU, 'A'}, 0, false},
        {"a letter no item has does nothing", {'Z', VK_ESCAPE}, -1, false},
    };
    for (const Case& c : cases)
    {
        posted.clear();
        EXPECT_TRUE(Track(
            [&](HWND)
            {
                // A leading VK_MENU is held down around all the other keys instead of being
                // tapped, and the loop then starts at the second entry.
                bool alt = !c.keys.empty() && c.keys[0] == VK_MENU;
                if (alt)
                    T::KeyDown(VK_MENU);
                for (std::size_t i = alt ? 1 : 0; i < c.keys.size(); ++i)
                    Keys({c.keys[i]});
                if (alt)
                    T::KeyUp(VK_MENU);
            }))
            << c.name;
        if (c.position < 0)
        {
            EXPECT_TRUE(posted.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(int(posted[0].wParam), c.position) << c.name;
        EXPECT_EQ(reinterpret_cast<HMENU>(posted[0].lParam), c.inSub ? keyedSub : menu) << c.name;
    }
    std::swap(menu, keyed);
    DestroyMenu(keyed);
    DestroyMenu(keyedSub);
}

// A top-level with a bar of "File" (Open, Quit), "Edit" (Undo) and "Help" (no menu).
class MenuBarTest : public ::testing::Test
{
protected:
    // The menus lack MNS_NOTIFYBYPOS, so choices arrive as WM_COMMAND and the ids alone identify
    // them: 201 and 202 in File, 211 in Edit, and 300 for Help, which is chosen straight from the
    // bar.
    void SetUp() override
    {
        T::UseMemoryBackend();
        CurrentRecorder().handler = [this](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*)
        {
            if (m == WM_COMMAND)
                commands.push_back(LOWORD(wp));
            return false;
        };
        bar = CreateMenu();
        file = CreatePopupMenu();
        edit = CreatePopupMenu();
        Append(file, u"&Open", 0, nullptr, 0, 201);
        Append(file, u"&Quit", 0, nullptr, 0, 202);
        Append(edit, u"&Undo\tCtrl+Z", 0, nullptr, 0, 211);
        Append(bar, u"&File", 0, file);
        Append(bar, u"&Edit", 0, edit);
        Append(bar, u"&Help", 0, nullptr, 0, 300);
        owner = CreateWindowExA(0, RecordingClass(), "owner", WS_VISIBLE | WS_POPUP, 100, 100, 400, 300,
                                nullptr, bar, nullptr, nullptr);
        SetActiveWindow(owner);
        SetFocus(owner);
        T::PumpUntilIdle(LayerNowMs() + 2000);
        // The spans hold each item's left edge and width, counted from the bar's left edge. The
        // tests add the window's left, 100, to get screen positions.
        spans = Detail::MenuBarSpans(bar);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        DestroyMenu(bar);
        DestroyMenu(file);
        DestroyMenu(edit);
        CurrentRecorder().handler = nullptr;
    }

    // From the hand's thread: a click on the bar's first item, and the menu it opens
    // (null when none opens).
    HWND PressTheFirstItem()
    {
        // The owner's top is 100 and the bar is 20 high, so 110 is its middle line; five pixels in
        // is inside the item. Call this only within WithHand: the menu opens only while the other
        // thread dispatches.
        T::MoveMouse(100 + spans[0].left + 5, 110);
        T::PressButton(0);
        T::ReleaseButton(0);
        return AwaitWindow("#OrvelMenu:0");
    }

    // Runs `hand` on a helper thread while this thread dispatches (and so runs the bar).
    void WithHand(const std::function<void()>& hand)
    {
        // Atomic because the helper sets it while this thread polls it.
        std::atomic<bool> done{false};
        std::thread helper(
            [&]
            {
                hand();
                done = true;
            });
        // An open menu may keep this call busy in its own loop. The flag is looked at again once
        // that loop has ended, so a hand that leaves a menu open would never let the test finish.
        while (!done)
            T::PumpUntilIdle(LayerNowMs() + 2000);
        helper.join();
        // Picks up what the hand's last input posted after the loop's final pass, such as the
        // WM_COMMAND of a choice.
        T::PumpUntilIdle(LayerNowMs() + 2000);
    }

    static void Keys(std::initializer_list<int> keys)
    {
        for (int key : keys)
        {
            T::KeyDown(key);
            T::KeyUp(key);
        }
    }

    HWND owner = nullptr;
    HMENU bar = nullptr;
    HMENU file = nullptr;
    HMENU edit = nullptr;
    std::vector<Detail::MenuBarSpan> spans;
    // Written only by the handler on the dispatching thread; read it after WithHand has returned.
    std::vector<int> commands;
};

TEST_F(MenuBarTest, TheBarIsDrawnOverTheStripAndFollowsItsWindow)
{
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].left, 0);
    EXPECT_EQ(spans[1].left, spans[0].width);
    HWND drawn = T::FindWindowByTitle("#OrvelMenuBar");
    ASSERT_NE(drawn, nullptr);
    RECT rect{};
    GetWindowRect(drawn, &rect);
    EXPECT_EQ(rect.left, 100);
    // The bar covers the owner's top 20 pixels over its full width: from 100 to 500 across and
    // from 100 to 120 down.
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 120);
    POINT client{0, 0};
    ClientToScreen(owner, &client);
    EXPECT_EQ(client.y, 120) << "the client area starts below the bar";
    // Some label pixels are dark on the light bar; past the last item the bar is empty.
    int dark = 0;
    for (int x = 0; x < spans[0].width; ++x)
        for (int y = 0; y < 20; ++y)
        {
            std::uint32_t pixel = 0;
            T::ReadPixel(drawn, x, y, &pixel);
            // Only the lowest colour byte is compared, which is enough to tell dark text from the
            // bar's light grey, 0xF0 in each channel.
            dark += (pixel & 0xFF) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(dark, 10);
    std::uint32_t empty = 0;
    // Ten pixels before the right edge of the 400 wide bar, beyond the last label.
    T::ReadPixel(drawn, 390, 10, &empty);
    EXPECT_EQ(empty, 0xFFF0F0F0u);

    SetWindowPos(owner, nullptr, 200, 150, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    // Read without pumping in between: the bar must have moved by the time SetWindowPos returns.
    // The new right edge is 200 + 300 = 500.
    GetWindowRect(drawn, &rect);
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 150);
    EXPECT_EQ(rect.right, 500);
    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(drawn));
    ShowWindow(owner, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(drawn));
    // Taking the menu off the window destroys the drawn bar.
    SetMenu(owner, nullptr);
    EXPECT_FALSE(IsWindow(drawn));
}

TEST_F(MenuBarTest, APressOpensTheItemsMenuAndHoverMovesAlongTheBar)
{
    RECT opened{};
    WithHand(
        [&]
        {
            HWND level = PressTheFirstItem();
            if (level == nullptr)
                return;
            T::WaitUntilIdle(level, 2000);
            // Over "Edit" its menu replaces "File"'s.
            T::MoveMouse(100 + spans[1].left + 5, 110);
            T::WaitUntilIdle(owner, 2000);
            // The replacement menu has the same title as the one before it, so its handle must be
            // looked up anew after the owner has settled.
            level = AwaitWindow("#OrvelMenu:0");
            T::WaitUntilIdle(level, 2000);
            GetWindowRect(level, &opened);
            T::MoveMouse(opened.left + 30, opened.top + 3 + 10);
            T::PressButton(0);
            T::ReleaseButton(0);
        });
    // The menu hangs from its item: its left edge is that of Edit, its top the bar's lower edge at
    // 120.
    EXPECT_EQ(opened.left, 100 + spans[1].left);
    EXPECT_EQ(opened.top, 120);
    EXPECT_EQ(commands, std::vector<int>{211});
    EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr);

    // A press on the open item closes the bar without a choice.
    commands.clear();
    WithHand(
        [&]
        {
            HWND level = PressTheFirstItem();
            T::WaitUntilIdle(level, 2000);
            // The pointer has not moved since the first press, so this one falls on File again
            // while its menu is open.
            T::PressButton(0);
            T::ReleaseButton(0);
        });
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr);
}

// The bar's open menu closes without a choice as the program loses the keyboard (a
// menu that stays open is sent an Escape of its own, so that the case fails instead
// of hanging).
TEST_F(MenuBarTest, TheOpenMenuClosesAsTheProgramLosesTheKeyboard)
{
    bool opened = false, closed = false;
    WithHand(
        [&]
        {
            HWND level = PressTheFirstItem();
            opened = level != nullptr;
            if (!opened)
                return;
            T::WaitUntilIdle(level, 2000);
            T::KeyboardToAnotherProgram();
            closed = Orvel::Tests::WaitFor([] { return T::FindWindowByTitle("#OrvelMenu:0") == nullptr; },
                                           std::chrono::seconds(10));
            if (!closed)
                PostMessageA(level, WM_KEYDOWN, VK_ESCAPE, 0);
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(commands.empty());
    // -1 means that no item of the bar is left highlighted after the menu has gone.
    EXPECT_EQ(Detail::MenuBarHotItem(Detail::MenuBarOf(owner)), -1);
}

TEST_F(MenuBarTest, F10AndALoneAltOpenTheBarForTheArrowKeys)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        std::vector<int> commands;
    };
    // Opening by key already chooses the first item of File, so F10 and Return give 201, and one
    // Down in between gives 202. From File, Left wraps past the start to Help. Two Rights also end
    // there, and Return sends its 300 directly.
    const Case cases[] = {
        {"F10, the first item of File", {VK_F10, VK_RETURN}, {201}},
        {"F10, Down to Quit", {VK_F10, VK_DOWN, VK_RETURN}, {202}},
        {"Right to Edit", {VK_F10, VK_RIGHT, VK_RETURN}, {211}},
        {"Left wraps to Help, which has no menu", {VK_F10, VK_LEFT, VK_RETURN}, {300}},
        {"Alt alone, then Escape", {VK_MENU, VK_ESCAPE}, {}},
        {"Alt alone, Right twice", {VK_MENU, VK_RIGHT, VK_RIGHT, VK_RETURN}, {300}},
    };
    for (const Case& c : cases)
    {
        commands.clear();
        WithHand(
            [&]
            {
                for (int key : c.keys)
                {
                    Keys({key});
                    // Each key is handled before the next is typed, because its meaning depends on
                    // which menu the previous one left open.
                    T::WaitUntilIdle(owner, 2000);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        EXPECT_EQ(commands, c.commands) << c.what;
        EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr) << c.what;
    }
    // Alt with a key that is no item's mnemonic is no way into the bar.
    commands.clear();
    // Typed on the test's own thread without a helper: no menu is expected to open, so no loop
    // would hold the thread up.
    T::KeyDown(VK_MENU);
    T::KeyDown('X');
    T::KeyUp('X');
    T::KeyUp(VK_MENU);
    T::PumpUntilIdle(LayerNowMs() + 2000);
    EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr);
}

TEST_F(MenuBarTest, AltWithAMnemonicOpensItsItemAndTheMnemonicIsUnderlined)
{
    struct Case
    {
        const char* what;
        std::vector<int> altKeys; // typed with Alt held
        std::vector<int> keys;    // then alone
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"Alt+F opens File, Q chooses Quit", {'F'}, {'Q'}, {202}},
        {"Alt+E opens Edit, U chooses Undo", {'E'}, {'U'}, {211}},
        {"Alt+H chooses Help, which has no menu", {'H'}, {}, {300}},
        {"Alt+F, then Escape", {'F'}, {VK_ESCAPE}, {}},
        {"F10 opens File, Q chooses Quit", {}, {VK_F10, 'Q'}, {202}},
    };
    for (const Case& c : cases)
    {
        commands.clear();
        WithHand(
            [&]
            {
                if (!c.altKeys.empty())
                {
                    T::KeyDown(VK_MENU);
                    for (int key : c.altKeys)
                        Keys({key});
                    // Alt goes up before the plain keys follow, so Q and U work as letters inside
                    // the open menu. Releasing it must not count as a lone Alt and close what was
                    // just opened.
                    T::KeyUp(VK_MENU);
                    T::WaitUntilIdle(owner, 2000);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                for (int key : c.keys)
                {
                    Keys({key});
                    T::WaitUntilIdle(owner, 2000);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        EXPECT_EQ(commands, c.commands) << c.what;
        EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr) << c.what;
    }

    // The line two pixels under the baseline is dark under the "F" of "&File" and light
    // under "ile".
    HWND drawn = T::FindWindowByTitle("#OrvelMenuBar");
    ASSERT_NE(drawn, nullptr);
    T::PumpUntilIdle(LayerNowMs() + 2000);
    // Counts dark columns on row 16 of the bar. None of the letters in "File" reaches below the
    // baseline, so a dark pixel there can only belong to the underline.
    auto darkIn = [&](int from, int to) {
        int dark = 0;
        for (int x = from; x < to; ++x)
        {
            std::uint32_t pixel = 0;
            T::ReadPixel(drawn, x, 16, &pixel);
            dark += (pixel & 0xFF) < 0x80 ? 1 : 0;
        }
        return dark;
    };
    // Six columns, 8 to 13 of the item, are looked at and five must be dark, which leaves room for
    // a line one pixel narrower. The check after it leaves out the last 8 columns of the item.
    EXPECT_GE(darkIn(spans[0].left + 8, spans[0].left + 14), 5);
    EXPECT_EQ(darkIn(spans[0].left + 16, spans[0].left + spans[0].width - 8), 0);
}

} // namespace
