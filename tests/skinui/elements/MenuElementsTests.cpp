// A skin's pop-up and file menus on the memory backend: the items that the
// elements make once the objects are linked (submenus, plain and action
// items, separators, missing actions), check marks that follow a parameter
// until disconnected, file menus over a temporary folder, the placement
// errors, and ".Popup" shown at the pointer with keys typed into the open menu,
// the chosen item running inside the skin's gesture.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/GUISkinWidget.h"
#include "skinui/elements/MenuElements.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/core/TempFolderTest.h"
#include "tests/skinui/SkinUITestSupport.h"
#include "tests/common/WaitFor.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
namespace T = WinUi::Testing;

// One line per item: a dash per depth, the text ("---" for a separator) and
// " [x]" when checked.
void FlattenSkinMenu(WinUi::HMENU menu, int depth, std::vector<std::string>& lines)
{
    // A failed call gives -1, and the loop then does nothing.
    const int count = WinUi::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        char16_t text[256] = {};
        // The structure is set up afresh for each item, because the call overwrites cch with the
        // length of the text it found. 255 leaves room for the terminating zero in the 256
        // characters of the buffer.
        WinUi::MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = WinUi::MIIM_STRING | WinUi::MIIM_STATE | WinUi::MIIM_FTYPE | WinUi::MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 255;
        // The 1 asks for the item by position instead of by command id. ASSERT_TRUE can only stand
        // in a function that returns void, which is why the lines are collected through a
        // reference and the overload below returns them.
        ASSERT_TRUE(WinUi::GetMenuItemInfoW(menu, WinUi::UINT(i), 1, &info));
        // The dashes for the depth come before the separator's own three, so a separator one level
        // down reads "----".
        std::string line(static_cast<std::size_t>(depth), '-');
        if ((info.fType & WinUi::MFT_SEPARATOR) != 0)
            line += "---";
        else
            for (const char16_t* c = text; *c != 0; ++c)
                line += static_cast<char>(*c);
        if ((info.fState & WinUi::MFS_CHECKED) != 0)
            line += " [x]";
        lines.push_back(line);
        // A submenu's items follow directly after the item that opens it, so the list reads from
        // top to bottom like the fully opened menu.
        if (info.hSubMenu != nullptr)
            FlattenSkinMenu(info.hSubMenu, depth + 1, lines);
    }
}

std::vector<std::string> FlattenSkinMenu(GUI::IMenu& menu)
{
    std::vector<std::string> lines;
    FlattenSkinMenu(menu.GetHandle(), 0, lines);
    return lines;
}

using Lines = std::vector<std::string>;

// A parameter that can read as NaN, as one fed by a formula may: the stored
// value never takes a NaN (it counts as equal to anything).
class CNaNReadingParam : public Obj::CCaptureParam
{
public:
    double GetValue() const override { return nan ? NAN : Obj::CCaptureParam::GetValue(); }
    void Set(double value)
    {
        // The flag changes before anyone is notified, so a listener that reads the value during
        // the notification already gets the new one.
        nan = std::isnan(value);
        if (nan)
            GetValueHolder().NotifyValueChanged();
        else
            SetValue(value);
    }
    bool nan = false;
};

// GO publishes the action "go" (named "Go"), counting its runs; POPUP_OF records
// the pop-up menu open where it stands.
class CMenuSkinTest : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::TempFolderTest::SetUp();
        // The memory backend is chosen before any skin is loaded, so the menus are made on it.
        T::UseMemoryBackend();
        auto* go = new Testing::CRecordingWidgetParser;
        go->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // The command calls back into this fixture, so the skin that holds the action must be
            // gone before the fixture is. TearDown sees to that by clearing the host's data.
            auto* action =
                new Obj::CAction(new Core::TCommand<CMenuSkinTest>(this, &CMenuSkinTest::CountRun), true);
            action->GetWritableActionInfo().SetName("Go");
            return handler.GetModelFactory().GetModel().AddObject(
                "go", static_cast<Obj::IConstAction*>(action), nullptr, 1);
        };
        loader.GetHandler().AddCustomWidgetParser("GO", go, true);
        auto* popupOf = new Testing::CRecordingWidgetParser;
        popupOf->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            popup = handler.GetCurrentPopupMenu();
            // Outside a pop-up menu there is no current one, and the element then fails the load
            // instead of leaving a null for the test to use.
            return popup != nullptr;
        };
        loader.GetHandler().AddCustomWidgetParser("POPUP_OF", popupOf, true);
    }
    void TearDown() override
    {
        host.data.Clear();
        Orvel::Tests::TempFolderTest::TearDown();
    }
    void CountRun() { ++runs; }
    bool Load(const std::string& content)
    {
        // The pointer and the log are reset for each load, so a test sees only the menu and the
        // messages of its own skin, and a count of log lines starts at zero.
        popup = nullptr;
        log.Clear();
        return loader.LoadFromText(("<SKIN>" + content + "</SKIN>").c_str(), nullptr);
    }
    void Unload()
    {
        host.data.Clear();
        loader.Reset();
        // The pointer does not own the menu, which came from the skin just cleared, so it must not
        // be used after this.
        popup = nullptr;
    }
    Runtime::IDynamicObject* Object(const char* id)
    {
        // An unknown id gives null; one test relies on that to show that an object was not
        // published.
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }
    void Write(const char* name) { std::ofstream(m_root / name) << name; }

    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    CPopupMenuWidget* popup = nullptr;
    int runs = 0;
};

TEST_F(CMenuSkinTest, ItemsBecomeSubmenusActionsSeparatorsOrPlainTexts)
{
    // POPUP_OF stands first inside the menu and only notes the pointer. The items are read after
    // the load, once the actions are linked and the names are final.
    ASSERT_TRUE(Load("<GO/><POPUP_MENU id='m'><POPUP_OF/>"
                     "<MENU_ITEM name='Sub' action_id='go'><MENU_ITEM action_id='go'/><MENU_SEPARATOR/>"
                     "<MENU_ITEM name='Deep'><MENU_ITEM name='Deeper'/></MENU_ITEM></MENU_ITEM>"
                     "<MENU_ITEM name='Plain'/><MENU_SEPARATOR/><MENU_ITEM name='Named' action_id='go'/>"
                     "</POPUP_MENU>"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()),
              (Lines{"Sub", "-Go", "----", "-Deep", "--Deeper", "Plain", "---", "Go"}))
        << "a submenu is named by its item, an action item by its action";

    // Choosing the plain item runs nothing; the action item runs its action.
    WinUi::MSG choice{};
    // A menu command carries the menu's handle in lParam and the item's zero-based position in
    // wParam. The top level here is Sub 0, Plain 1, separator 2 and Go 3.
    choice.message = WinUi::WM_MENUCOMMAND;
    choice.lParam = reinterpret_cast<WinUi::LPARAM>(popup->GetMenu().GetHandle());
    choice.wParam = 1;
    EXPECT_EQ(GUI::CMenuBase::HandleMenuCommand(choice), 1);
    EXPECT_EQ(runs, 0);
    // The separator takes up a position too, so the action item is number 3 and not 2.
    choice.wParam = 3;
    EXPECT_EQ(GUI::CMenuBase::HandleMenuCommand(choice), 3);
    EXPECT_EQ(runs, 1);
}

TEST_F(CMenuSkinTest, MisplacedMenusAndMissingObjectsFailTheLoadWithOneLine)
{
    struct SCase
    {
        const char* skin;
        const char* line;
        Lines items; // of the pop-up menu, when there is one
    };
    // A failed load still leaves a usable menu. The items of a nested pop-up land in the outer
    // one, a missing action replaces the item's name with a fixed text, and a missing check
    // parameter leaves the name as it is.
    const SCase cases[] = {
        {"<MENU_ITEM name='a'/>", "Cannot instantiate a menu item outside of a menu", {}},
        {"<MENU_SEPARATOR/>", "Cannot instantiate a menu item outside of a menu", {}},
        {"<POPUP_MENU><POPUP_OF/><POPUP_MENU><MENU_ITEM name='in'/></POPUP_MENU><MENU_ITEM name='after'/>"
         "</POPUP_MENU>",
         "Cannot instantiate a popup menu within another",
         {"in", "after"}},
        {"<POPUP_MENU><POPUP_OF/><MENU_ITEM name='x' action_id='nope'/></POPUP_MENU>",
         "nope: Unknown identifier (object does not exist).",
         {"Action Not Found"}},
        {"<POPUP_MENU><POPUP_OF/><MENU_ITEM name='x' checked_param_id='nope'/></POPUP_MENU>",
         "nope: Unknown identifier (object does not exist).",
         {"x"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        EXPECT_FALSE(Load(c.skin));
        // Exactly one line is expected, so an error that is reported twice fails the test as well
        // as one that is not reported.
        EXPECT_EQ(Testing::CountLines(log, c.line), 1);
        if (!c.items.empty())
        {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), c.items);
        }
        // The failed skin is dropped only after its menu was compared, since the menu goes with
        // it.
        Unload();
    }
}

TEST_F(CMenuSkinTest, CheckMarksFollowTheParameterUntilDisconnected)
{
    // The checked item is the second one, so a mark set on the wrong position would show up on
    // "a".
    ASSERT_TRUE(
        Load("<MODEL><PARAM id='c' min='-1' max='1' default='0'/></MODEL><GO/>"
             "<POPUP_MENU><POPUP_OF/><MENU_ITEM name='a'/><MENU_ITEM action_id='go' checked_param_id='c'/>"
             "</POPUP_MENU>"));
    ASSERT_NE(popup, nullptr);
    auto* c = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), (Lines{"a", "Go"}));
    // Any value other than zero checks the item, negative ones included; it is not a threshold
    // such as "above one half".
    c->SetValue(-1.0);
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), (Lines{"a", "Go [x]"}));
    c->SetValue(0.0);
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), (Lines{"a", "Go"}));

    // The listener itself, over a parameter that takes any value.
    CNaNReadingParam param;
    param.GetWritableInfo().CopyFrom(Obj::CParamInfo(2, -10.0, 10.0, 0.0, "P"));
    GUI::CPopupMenu menu;
    menu.AddTextItem("item", nullptr);
    // The listener works on position 0 of this menu. It is declared after the parameter and the
    // menu, so it is destroyed before both.
    CMenuItemCheckListener listener(&param, &menu, 0);
    struct SCase
    {
        double value;
        bool checked;
    };
    // The order matters. NaN follows 0.5, so it has to remove a mark that is set; a plain
    // comparison with zero would keep it, because NaN differs from zero. The item is thus
    // unchecked when the listener is disconnected.
    for (const SCase& value : {SCase{-1.0, true}, SCase{0.0, false}, SCase{0.5, true}, SCase{NAN, false}})
    {
        param.Set(value.value);
        EXPECT_EQ(FlattenSkinMenu(menu), Lines{value.checked ? "item [x]" : "item"}) << value.value;
    }
    listener.Disconnect();
    // 1.0 would set the mark if the listener were still connected, so an unchanged "item" shows
    // that it no longer reacts.
    param.Set(1.0);
    EXPECT_EQ(FlattenSkinMenu(menu), Lines{"item"}) << "a disconnected listener leaves the mark alone";
}

TEST_F(CMenuSkinTest, FileMenusListTheirFolderWithTheFixedItemsBeforeOrAfter)
{
    for (const char* name : {"a.wav", "b.txt", "c.aif"})
        Write(name);
    struct SCase
    {
        const char* attributes;
        const char* inside;
        Lines items;
    };
    // The items show file names without their extensions, in alphabetical order. A pattern may be
    // written '*.wav' or '.aif', and a.wav is listed once although it matches both '*.*' and
    // '*.wav'. With '1' for show_subitems_before the fixed item still follows the files; with
    // 'true' it comes first.
    const SCase cases[] = {
        {"file_types='*.wav'", "", {"Files", "-a"}},
        {"file_types='.aif;*.wav'", "", {"Files", "-a", "-c"}},
        {"file_types='*.*;*.wav'", "", {"Files", "-a", "-b", "-c"}},
        {"file_types='*.wav' show_subitems_before='1'",
         "<MENU_ITEM name='Fixed'/>",
         {"Files", "-a", "-Fixed"}},
        {"file_types='*.wav' show_subitems_before='true'",
         "<MENU_SEPARATOR/><MENU_ITEM name='Fixed'/>",
         {"Files", "----", "-Fixed", "-a"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Load("<POPUP_MENU><POPUP_OF/><FILE_SELECT_MENU name='Files' directories='" +
                         m_root.string() + "' " + c.attributes + ">" + c.inside +
                         "</FILE_SELECT_MENU></POPUP_MENU>"));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), c.items);
        Unload();
    }
}

TEST_F(CMenuSkinTest, AFileMenuWaitsForRefreshWithoutScanOnLoadAndPopsUpOnlyStandalone)
{
    Write("a.wav");
    const std::string folder = m_root.string();
    // Two file menus read the same folder. The one called s stands alone and offers s.Popup, which
    // the pop-up uses as an item; the one called f sits inside the pop-up as a submenu and is told
    // not to scan on load.
    ASSERT_TRUE(Load("<FILE_SELECT_MENU id='s' name='Mine' directories='" + folder +
                     "'/><POPUP_MENU><POPUP_OF/><FILE_SELECT_MENU id='f' name='Files' scan_on_load='false' "
                     "directories='" +
                     folder +
                     "'/><MENU_ITEM action_id='f.Refresh'/>"
                     "<MENU_ITEM action_id='s.Popup'/></POPUP_MENU><GO ref='f.Popup'/>"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Object("f.Popup"), nullptr) << "a file menu inside a pop-up has no pop-up of its own";
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), (Lines{"Files", "Refresh", "Mine"}))
        << "not scanned yet; the standalone menu's .Popup is named by its name";
    // The refresh fills the existing submenu in place: the skin is not loaded again, and the same
    // pop-up gains "-a" under "Files".
    Runtime::GetInterfaceAs<Obj::IConstAction>(Object("f.Refresh"))->Execute();
    EXPECT_EQ(FlattenSkinMenu(popup->GetMenu()), (Lines{"Files", "-a", "Refresh", "Mine"}));
}

TEST(CPopupMenuWidget, RecordsOnlyItsLastOwner)
{
    CPopupMenuWidget widget;
    EXPECT_EQ(widget.GetParentWindow(), nullptr);
    EXPECT_EQ(widget.GetParentWidget(), nullptr);
    EXPECT_EQ(widget.GetParentLightWidget(), nullptr);
    // The window is never created natively, so it serves only as an owner to record.
    Testing::CTopWindow window;
    GUI::LightWidgets::CBitmapLightWidget light;
    EXPECT_TRUE(widget.CreateInHost(window));
    EXPECT_EQ(widget.GetParentWindow(), &window);
    // A new owner replaces the old one: recording the light widget clears the window.
    EXPECT_TRUE(widget.CreateInLightWidget(light));
    EXPECT_EQ(widget.GetParentWindow(), nullptr);
    EXPECT_EQ(widget.GetParentLightWidget(), &light);
    // Without a native window nothing is shown, and the gesture still ends.
    widget.Popup();
    EXPECT_FALSE(widget.GetCapture().IsCaptured());
}

// ".Popup" of a skin shown in a window: typed keys choose an item.
class CPopupInSkinWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps depend on each other: the backend comes before the window, the native window
        // before its adapter, and the adapter before the skin widget that takes it as parent.
        T::UseMemoryBackend();
        window.SetSize({400, 300});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        GUI::CWidgetBase* parent = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(parent, nullptr);
        widget.SetSize({300, 200});
        ASSERT_TRUE(widget.Create(*parent));
        WinUi::SetActiveWindow(window.GetHandle());
        auto* probe = new Testing::CRecordingWidgetParser;
        probe->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            auto* action = new Obj::CAction(
                new Core::TCommand<CPopupInSkinWidgetTest>(this, &CPopupInSkinWidgetTest::Probe), true);
            action->GetWritableActionInfo().SetName("Probe");
            return handler.GetModelFactory().GetModel().AddObject(
                "probe", static_cast<Obj::IConstAction*>(action), nullptr, 1);
        };
        // The element is registered with the widget's own loader before a test loads its skin,
        // because a skin that uses PROBE needs it then.
        widget.GetLoader().GetHandler().AddCustomWidgetParser("PROBE", probe, true);
    }
    // The skin is unloaded while all members still exist. Its action points at this fixture, and
    // the vector it writes to is destroyed before the widget.
    void TearDown() override { widget.UnloadSkin(); }
    // Notes how many gestures are open at the moment the action runs, which cannot be seen once
    // the menu has closed.
    void Probe() { gesturesWhileRunning.push_back(widget.GetSkinData().GetCaptureCount()); }

    // Runs the action while a helper thread notes where the menu opened and types the keys.
    WinUi::RECT RunWithKeys(Obj::IConstAction& action, std::vector<int> keys)
    {
        // Execute keeps this thread busy while the menu is open, so the keys have to come from
        // another one. The lambda copies the keys and returns the rectangle through the future.
        auto driver = std::async(std::launch::async,
                                 [keys]
                                 {
                                     WinUi::RECT placed{};
                                     WinUi::HWND level = nullptr;
                                     for (const Orvel::Tests::CDeadline limit; (level == nullptr) && !limit.Passed();)
                                     {
                                         // The window of the first menu level is looked up by
                                         // title every millisecond until it appears or the
                                         // deadline passes. If it never appears, the rectangle
                                         // stays all zero and no key is typed.
                                         level = T::FindWindowByTitle("#OrvelMenu:0");
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }
                                     if (level == nullptr)
                                         return placed;
                                     // The menu may exist before it is placed and ready for keys,
                                     // so the position is read and the typing begins only once its
                                     // window is idle.
                                     T::WaitUntilIdle(level, 2000);
                                     WinUi::GetWindowRect(level, &placed);
                                     for (int key : keys)
                                     {
                                         T::KeyDown(key);
                                         T::KeyUp(key);
                                     }
                                     return placed;
                                 });
        action.Execute();
        // Waits for the helper to finish, so no key of this run can reach a later menu.
        return driver.get();
    }

    Testing::CTopWindow window;
    CGUISkinWidget widget;
    std::vector<int> gesturesWhileRunning;
};

TEST_F(CPopupInSkinWidgetTest, PopupOpensAtThePointerAndRunsTheChoiceInsideOneGesture)
{
    ASSERT_TRUE(
        widget.LoadSkinText("<SKIN><PROBE ref='m.Popup'/><POPUP_MENU id='m' name='Show'>"
                            "<MENU_ITEM name='Plain'/><MENU_ITEM action_id='probe'/></POPUP_MENU></SKIN>",
                            nullptr, 1.0));
    T::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
    auto* popup = Runtime::GetInterfaceAs<Obj::IConstAction>(
        widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("m.Popup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetActionInfo().GetName(), "Show");
    // The pointer is moved before the menu opens and the move is pumped through. The point is in
    // screen coordinates and lies inside the window, which covers 100 to 500 across and 100 to 400
    // down.
    T::MoveMouse(180, 150);
    T::PumpUntilIdle(WinUi::LayerNowMs() + 2000);

    // The menu opens with nothing selected: the first Down selects Plain, the second the probe
    // item, and Return chooses it.
    const WinUi::RECT placed = RunWithKeys(*popup, {WinUi::VK_DOWN, WinUi::VK_DOWN, WinUi::VK_RETURN});
    EXPECT_EQ(placed.left, 180);
    EXPECT_EQ(placed.top, 150);
    EXPECT_EQ(gesturesWhileRunning, std::vector<int>{1}) << "the chosen item runs inside the menu's gesture";
    EXPECT_EQ(widget.GetSkinData().GetCaptureCount(), 0);

    // Escape chooses nothing, and the gesture ends all the same.
    RunWithKeys(*popup, {WinUi::VK_ESCAPE});
    // The size is still 1 from the first run, so the probe did not run again.
    EXPECT_EQ(gesturesWhileRunning.size(), 1u);
    EXPECT_EQ(widget.GetSkinData().GetCaptureCount(), 0);
}

} // namespace
} // namespace Orvel::AppEngine
