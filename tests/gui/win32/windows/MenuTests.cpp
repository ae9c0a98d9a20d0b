// Menus over the layer's native menus on the memory backend: choices tracked with
// keys from a helper thread, item texts and shortcuts, accelerators, greying that
// follows actions, removal with owned and shared sub-menus, and foreign item data.

#include "gui/core/application/Application.h"
#include "gui/win32/windows/Menus.h"
#include "platform/winui/queue/testing.h"

#include "core/base/Command.h"
#include "datamodel/capture/links/Action.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::DataModel::Objects::CAction;

class CMenuCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

CAction* MakeAction(const char* name, CMenuCounter* runs)
{
    auto* action = new CAction(runs, false);
    action->GetWritableActionInfo().SetName(name);
    return action;
}

std::string NativeText(IMenu& menu, int position)
{
    char16_t buffer[128] = {};
    MENUITEMINFOW info{};
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 128;
    if (!GetMenuItemInfoW(menu.GetHandle(), UINT(position), TRUE, &info))
        return "<none>";
    std::string text;
    for (char16_t* c = buffer; *c != 0; ++c)
        text += char(*c); // the texts here are ASCII
    return text;
}

UINT ItemState(IMenu& menu, int position)
{
    MENUITEMINFOW info{};
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu.GetHandle(), UINT(position), TRUE, &info);
    return info.fState;
}

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        WNDCLASSEXA description;
        description.lpfnWndProc = &DefWindowProcA;
        description.lpszClassName = "MenuTestOwner";
        RegisterClassExA(&description);
        owner = CreateWindowExA(0, "MenuTestOwner", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 200, 200, nullptr,
                                nullptr, nullptr, nullptr);
        SetActiveWindow(owner);
        Testing::PumpUntilIdle(LayerNowMs() + 2000);
    }
    void TearDown() override { DestroyWindow(owner); }

    // Tracks the menu while a helper thread types the keys into the open menu.
    int TrackWithKeys(CPopupMenu& menu, std::vector<int> keys)
    {
        auto driver = std::async(std::launch::async,
                                 [keys]
                                 {
                                     HWND level = nullptr;
                                     for (const Orvel::Tests::CDeadline limit; (level == nullptr) && !limit.Passed();)
                                     {
                                         level = Testing::FindWindowByTitle("#OrvelMenu:0");
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }
                                     if (level == nullptr)
                                         return false;
                                     Testing::WaitUntilIdle(level, 2000);
                                     for (int key : keys)
                                     {
                                         Testing::KeyDown(key);
                                         Testing::KeyUp(key);
                                     }
                                     return true;
                                 });
        int result = menu.Track(owner, {300, 100});
        EXPECT_TRUE(driver.get());
        return result;
    }

    HWND owner = nullptr;
};

TEST_F(MenuTest, TrackAnswersThePositionAndTellsEveryMenuAbove)
{
    CMenuCounter learnRuns, topChosen, middleChosen, innerChosen;
    auto* inner = new CPopupMenu();
    inner->AddTextItem("Plain", nullptr);
    inner->AddActionItem(MakeAction("MIDI Learn", &learnRuns), true, nullptr);
    auto* middle = new CMenu("Automation");
    middle->AddSubMenu(inner, true);
    CPopupMenu top;
    EXPECT_EQ(top.AddTextItem("Control Settings...", nullptr), 0);
    EXPECT_EQ(top.AddSeparator(), 1);
    EXPECT_EQ(top.AddSubMenu(middle, true), 2);
    EXPECT_EQ(top.GetItemCount(), 3);
    top.GetItemChosenEvent().Connect(&topChosen);
    middle->GetItemChosenEvent().Connect(&middleChosen);
    inner->GetItemChosenEvent().Connect(&innerChosen);

    EXPECT_EQ(TrackWithKeys(top, {VK_ESCAPE}), -1);
    EXPECT_EQ(topChosen.count, 0);

    EXPECT_EQ(TrackWithKeys(top, {VK_DOWN, VK_RETURN}), 0);
    EXPECT_EQ(topChosen.count, 1);
    EXPECT_EQ(learnRuns.count, 0);

    // Up to the sub-menu item, open two levels, the second item of the innermost: its
    // position in its own menu, its action run, and every menu above it told.
    EXPECT_EQ(TrackWithKeys(top, {VK_UP, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}), 1);
    EXPECT_EQ(learnRuns.count, 1);
    EXPECT_EQ(innerChosen.count, 1);
    EXPECT_EQ(middleChosen.count, 1);
    EXPECT_EQ(topChosen.count, 2);

    top.GetItemChosenEvent().Disconnect(&topChosen);
}

LRESULT QuitOnAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
    {
        PostQuitMessage(int(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The application quits while a popup menu is open (a termination signal's quit, run
// by the menu's loop): the menu closes without a choice and the quit reaches the loop
// below, though it passes the filter of the look for the chosen command.
TEST_F(MenuTest, AQuitWhileTheMenuIsOpenClosesItAndReachesTheLoopBelow)
{
    WNDCLASSEXA description;
    description.lpfnWndProc = &QuitOnAppMessage;
    description.lpszClassName = "MenuTestQuitter";
    RegisterClassExA(&description);
    HWND quitter = CreateWindowExA(0, "MenuTestQuitter", "quitter", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(quitter, nullptr);
    CPopupMenu menu;
    menu.AddTextItem("Only", nullptr);
    auto driver = std::async(std::launch::async,
                             [quitter]
                             {
                                 HWND level = nullptr;
                                 for (const Orvel::Tests::CDeadline limit; level == nullptr && !limit.Passed();)
                                 {
                                     level = Testing::FindWindowByTitle("#OrvelMenu:0");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 return level != nullptr && PostMessageA(quitter, WM_APP, 7, 0);
                             });
    EXPECT_EQ(menu.Track(owner, {300, 100}), -1);
    EXPECT_TRUE(driver.get());
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(7));
    DestroyWindow(quitter);
}

TEST_F(MenuTest, TextsShowAmpersandsAndShortcutColumns)
{
    CMenuCounter runs;
    std::vector<CAction*> actions;
    {
        CMenu noApplication("Edit");
        noApplication.AddActionItem(MakeAction("Undo", &runs), true, "z");
        EXPECT_EQ(NativeText(noApplication, 0), "Undo");
    }
    CApplication application(nullptr);
    CMenu menu("Edit");
    struct Case
    {
        const char* name;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"Undo", "z", "Undo\tCtrl+Z"},
        {"Redo", "Z", "Redo\tCtrl+Shift+Z"},
        {"Audio/MIDI Preferences", "p", "Audio/MIDI Preferences\tCtrl+P"},
        {"Preset 1", "1", "Preset 1\tCtrl+1"},
        {"Save & Close", "", "Save && Close"},
    };
    for (const Case& c : cases)
    {
        int position = menu.AddActionItem(MakeAction(c.name, &runs), true, c.key);
        EXPECT_EQ(NativeText(menu, position), c.shown) << c.name;
    }
    int plain = menu.AddTextItem("Cut & Paste", "X");
    EXPECT_EQ(NativeText(menu, plain), "Cut && Paste\tCtrl+X");

    // The first accelerator runs its action until the item goes.
    EXPECT_TRUE(application.HandleCommand(CApplication::kFirstCommandId));
    EXPECT_EQ(runs.count, 1);
    menu.RemoveAllItems(true);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_FALSE(application.HandleCommand(CApplication::kFirstCommandId));
    EXPECT_FALSE(application.HandleCommand(CApplication::kFirstCommandId + 3));
}

TEST_F(MenuTest, AnItemGreysWithItsActionUntilDisconnected)
{
    CMenuCounter runs;
    CAction action(&runs, false);
    action.SetEnabled(false);
    CPopupMenu menu;
    int position = menu.AddActionItem(&action, false, nullptr);
    EXPECT_EQ(ItemState(menu, position) & MFS_GRAYED, MFS_GRAYED);
    action.SetEnabled(true);
    EXPECT_EQ(ItemState(menu, position) & MFS_GRAYED, 0u);
    action.SetEnabled(false);
    EXPECT_EQ(ItemState(menu, position) & MFS_GRAYED, MFS_GRAYED);

    EXPECT_TRUE(menu.SetItemChecked(position, true));
    EXPECT_EQ(ItemState(menu, position) & MFS_CHECKED, MFS_CHECKED);
    EXPECT_FALSE(menu.EnableItem(position + 1, true));

    menu.DisconnectItems(true);
    action.SetEnabled(true);
    EXPECT_EQ(ItemState(menu, position) & MFS_GRAYED, MFS_GRAYED);
}

// Deletions of sub-menus are seen through a menu that counts its destruction.
class CCountedMenu : public CPopupMenu
{
public:
    explicit CCountedMenu(int* destroyed) : m_destroyed(destroyed) {}
    ~CCountedMenu() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST_F(MenuTest, RemovingItemsDeletesOnlyOwnedSubMenus)
{
    int destroyed = 0;
    CCountedMenu shared(&destroyed);
    shared.AddTextItem("Stays", nullptr);
    {
        CPopupMenu menu;
        menu.AddSubMenu(&shared, false);
        menu.AddSubMenu(new CCountedMenu(&destroyed), true);
        menu.RemoveAllItems(false);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(shared.GetItemCount(), 1);
        // The parent no longer hears the shared menu's choices.
        CMenuCounter chosen;
        menu.GetItemChosenEvent().Connect(&chosen);
        MSG message{};
        message.message = WM_MENUCOMMAND;
        message.wParam = 0;
        message.lParam = reinterpret_cast<LPARAM>(shared.GetHandle());
        EXPECT_EQ(CMenuBase::HandleMenuCommand(message), 0);
        EXPECT_EQ(chosen.count, 0);
        menu.GetItemChosenEvent().Disconnect(&chosen);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MenuTest, ForeignItemDataIsLeftToNormalDispatch)
{
    CPopupMenu menu;
    menu.AddTextItem("Ours", nullptr);
    // Another component's item whose data even starts with the tag value.
    static const std::uint32_t lookalike[8] = {CMenuBase::kItemTag, 0, 0, 0, 0, 0, 0, 0};
    MENUITEMINFOW info{};
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
    info.dwTypeData = const_cast<char16_t*>(u"Theirs");
    info.dwItemData = reinterpret_cast<UINT_PTR>(lookalike);
    ASSERT_TRUE(InsertMenuItemW(menu.GetHandle(), 1, TRUE, &info));

    struct Case
    {
        UINT message;
        WPARAM position;
        int expected;
    };
    const Case cases[] = {
        {WM_MENUCOMMAND, 0, 0}, {WM_MENUCOMMAND, 1, -1}, {WM_MENUCOMMAND, 7, -1}, {WM_COMMAND, 0, -1}};
    for (const Case& c : cases)
    {
        MSG message{};
        message.message = c.message;
        message.wParam = c.position;
        message.lParam = reinterpret_cast<LPARAM>(menu.GetHandle());
        EXPECT_EQ(CMenuBase::HandleMenuCommand(message), c.expected) << c.position;
    }
}

} // namespace
