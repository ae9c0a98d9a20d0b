// The skin widget on the memory backend: the objects every skin gets, the
// load reports (message boxes recorded on stderr by the headless layer, and
// the log file), start and stop with the window, the model thread under
// posting threads, the timer thread, opacity and the background's clicks.

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "core/timers/RefreshTime.h"
#include "graphics/drawers/ColorDrawer.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModelSubObjects.h"
#include "skinui/loader/GUISkinWidget.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
namespace T = WinUi::Testing;

class CSkinWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        folder = std::filesystem::temp_directory_path() /
                 ("skinui-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        widget.UnloadSkin();
        std::filesystem::remove_all(folder);
    }
    // A window holding the widget at (0, 0), 300 x 200.
    void Open()
    {
        window.SetSize({400, 300});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        GUI::CWidgetBase* parent = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(parent, nullptr);
        widget.SetSize({300, 200});
        ASSERT_TRUE(widget.Create(*parent));
    }
    static void Pump() { T::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }
    // An element that logs at `level` `count` times while it is built.
    void AddLoggingElement(const char* name, int level, int count)
    {
        auto* element = new CRecordingWidgetParser;
        element->onBuild = [level, count](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            for (int i = 0; i < count; ++i)
                handler.GetMessageLog()->LogMessage(level, ("message " + std::to_string(i)).c_str(), 0);
            return true;
        };
        widget.GetLoader().GetHandler().AddCustomWidgetParser(name, element, true);
    }

    std::filesystem::path folder;
    Testing::CTopWindow window;
    CGUISkinWidget widget;
};

TEST_F(CSkinWidgetTest, EverySkinGetsItsModelThreadAndWidgetObjects)
{
    ASSERT_TRUE(widget.LoadSkinText("<SKIN/>", nullptr, 1.0));
    Runtime::IAppObjectsDictionary& objects = *widget.GetSkinData().GetSkinModel().GetObjects();
    auto* refresh = Runtime::GetInterfaceAs<System::IRefreshTime>(objects.GetObject("orvelUI.model_thread"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->GetRefreshTime(), 50);
    EXPECT_EQ(Runtime::GetInterfaceAs<GUI::IWidget>(objects.GetObject("orvelUI.widget")),
              static_cast<GUI::IWidget*>(&widget));
}

TEST_F(CSkinWidgetTest, RootTakesTheSkinsSizeAndHoldsItsWidgets)
{
    Open();
    ASSERT_TRUE(widget.LoadSkinText("<SKIN width='120' height='80' background_color='#00FF00'>"
                                    "<WIDGET width='30' height='20' background_color='#FF0000'/></SKIN>",
                                    nullptr, 1.0));
    Pump();
    EXPECT_EQ(widget.GetSize(), (Core::C2DSize{120, 80}));
    std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(
        widget.GetRootLightWidget().CreateChildrenIterator());
    children->First();
    ASSERT_FALSE(children->IsEnd());
    GUI::ILightWidget& child = children->GetCurrent();
    EXPECT_EQ(child.GetSize(), (Core::C2DSize{30, 20}));
    // One child of a column, centred both ways.
    EXPECT_EQ(child.GetPosition(), (Core::C2DPoint{45, 30}));
}

// At a zoom other than 1 a skin without "width" and "height" takes the root's own
// size (40 x 30, its widget's and its background image's) scaled; a dimension the skin
// gives replaces the root's, scaled, while the other one keeps the root's size unscaled.
// The size the skin gives is the widget's first new size; the layout may adjust it after.
TEST_F(CSkinWidgetTest, AGivenDimensionIsScaledAndTheOtherKeepsTheRootsSize)
{
    Open();
    Testing::WritePng(folder / "back.png", 40, 30, 1.0);
    std::vector<Core::C2DSize> sizes;
    Orvel::Tests::CCountingCommand onSize([&] { sizes.push_back(widget.GetSize()); });
    widget.GetSizeChangedEvent().AddListener(&onSize);
    struct SCase
    {
        const char* attributes;
        double zoom;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"", 2.0, {80, 60}}, {"width='45'", 2.0, {90, 30}}, {"height='35'", 2.0, {40, 70}},
        {"", 1.5, {60, 45}}, {"width='45'", 1.5, {68, 30}}, {"height='35'", 1.5, {40, 53}},
        {"width='45'", 1.0, {45, 30}},
    };
    const std::filesystem::path skin = folder / "skin.ovml";
    for (const SCase& c : cases)
    {
        // The root keeps its widget's size under a new background: a first skin at zoom 1
        // leaves it 40 x 30.
        std::ofstream(skin) << "<SKIN background_image='back.png' width='40' height='30'/>";
        ASSERT_TRUE(widget.LoadSkinFile(skin.c_str(), nullptr, 1.0));
        Pump();
        ASSERT_EQ(widget.GetSize(), (Core::C2DSize{40, 30}));
        widget.UnloadSkin();
        sizes.clear();
        std::ofstream(skin) << "<SKIN background_image='back.png' " << c.attributes << "/>";
        ASSERT_TRUE(widget.LoadSkinFile(skin.c_str(), nullptr, c.zoom)) << c.attributes;
        Pump();
        ASSERT_FALSE(sizes.empty()) << c.attributes << " at " << c.zoom;
        EXPECT_EQ(sizes.front(), c.size) << c.attributes << " at " << c.zoom;
        widget.UnloadSkin();
    }
    widget.GetSizeChangedEvent().Disconnect(&onSize);
}

TEST_F(CSkinWidgetTest, LoadStartsOnlyWithAWindowAndUnloadingTwiceIsHarmless)
{
    ASSERT_TRUE(widget.LoadSkinText("<SKIN/>", nullptr, 1.5));
    EXPECT_FALSE(widget.IsLoaded()) << "no window yet";
    Open();
    EXPECT_TRUE(widget.IsLoaded());
    EXPECT_TRUE(widget.IsSkinLoaded("<SKIN/>", 1.5));
    EXPECT_FALSE(widget.IsSkinLoaded("<SKIN/>", 1.0));
    widget.UnloadSkin();
    widget.UnloadSkin();
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_FALSE(widget.IsSkinLoaded("<SKIN/>", 1.5));
    EXPECT_EQ(widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("orvelUI.widget"), nullptr);
}

TEST_F(CSkinWidgetTest, ManyErrorsAreReportedAsOneHundredLinesInTheBoxAndTheLogFile)
{
    AddLoggingElement("NOISY", 0, 101);
    const std::string logPath = (folder / "load.log").string();
    const std::string skin = "<SKIN log_file_path='" + logPath + "'><NOISY/></SKIN>";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0));
    const std::string box = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(
        box.rfind("OVML Loading Error: There were errors while loading the skin:\n- error: message 0\n", 0),
        0u)
        << box;
    EXPECT_NE(box.find("- error: message 99\nToo many messages emitted, stopping now."), std::string::npos);
    EXPECT_EQ(box.find("message 100"), std::string::npos);

    std::ifstream file(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    // The file has no limit: the heading, then all 101 messages among the others the load logged.
    ASSERT_GE(lines.size(), 102u);
    EXPECT_EQ(lines.front(), "There were errors while loading the OVML file:");
    const auto at = std::find(lines.begin(), lines.end(), "message 99");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], "message 100");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Too many messages emitted, stopping now."), 0);
    EXPECT_FALSE(widget.IsSkinLoaded(skin.c_str(), 1.0));
}

TEST_F(CSkinWidgetTest, WarningsOnlyLoadSucceedsWithAWarningBox)
{
    AddLoggingElement("CHATTY", 1, 2);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(widget.LoadSkinText("<SKIN><CHATTY/></SKIN>", nullptr, 1.0));
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("OVML Warning: There were warnings while loading the skin:\n- warning: message 0"),
              std::string::npos)
        << box;

    // Without shown warnings nothing is reported.
    widget.UnloadSkin();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(widget.LoadSkinText("<SKIN show_warnings='false'><CHATTY/></SKIN>", nullptr, 1.0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(CSkinWidgetTest, TimerThreadRunsOnlyAtRefreshPriorityNormalOrHigh)
{
    struct SCase
    {
        const char* priority;
        bool threaded;
    };
    Open();
    for (const SCase row :
         {SCase{"", false}, SCase{"normal", true}, SCase{"high", true}, SCase{"low", false}})
    {
        const std::string skin = std::string("<SKIN refresh_priority='") + row.priority + "'/>";
        ASSERT_TRUE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0));
        EXPECT_EQ(widget.GetThreadedTimer().IsEnabled(), row.threaded) << row.priority;
        widget.UnloadSkin();
        EXPECT_FALSE(widget.GetThreadedTimer().IsEnabled()) << row.priority;
    }
}

TEST_F(CSkinWidgetTest, PostsFromOtherThreadsRunUntilStopAndNeverAfter)
{
    Open();
    ASSERT_TRUE(widget.LoadSkinText("<SKIN/>", nullptr, 1.0));
    ASSERT_TRUE(widget.IsLoaded());

    std::atomic<bool> stopped{false};
    std::atomic<int> ran{0};
    std::atomic<int> ranAfterStop{0};
    struct CProbe : Core::ICommand
    {
        CProbe(std::atomic<bool>& stopped, std::atomic<int>& ran, std::atomic<int>& late)
            : stopped(stopped), ran(ran), late(late)
        {
        }
        void Execute() override
        {
            ++ran;
            if (stopped)
                ++late;
        }
        std::atomic<bool>& stopped;
        std::atomic<int>& ran;
        std::atomic<int>& late;
    };
    System::IThreadInvoker& modelThread = widget.GetModelThreadInvoker();
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
    {
        posters.emplace_back(
            [&]
            {
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < 500; ++i)
                    modelThread.Post(new CProbe(stopped, ran, ranAfterStop), true);
            });
    }
    go = true;
    while (ran == 0)
        Pump();
    widget.Stop(); // the queue still runs, on this thread
    stopped = true;
    widget.UnloadSkin(); // what arrives now is discarded
    for (std::thread& poster : posters)
        poster.join();
    Pump();
    EXPECT_GT(ran.load(), 0);
    EXPECT_EQ(ranAfterStop.load(), 0);
}

TEST_F(CSkinWidgetTest, OpacityKeepsTheWindowAtLeastAtItsMinimumAlpha)
{
    Open();
    struct SCase
    {
        double set;
        int alpha; // 255: not layered
        double read;
    };
    const SCase cases[] = {{0.0, 35, 0.0},  {1.0, 255, 1.0}, {0.5, 145, 0.5},
                           {-3.0, 35, 0.0}, {7.0, 255, 1.0}, {std::nan(""), 255, 1.0}};
    for (const SCase& row : cases)
    {
        widget.SetSkinOpacity(row.set);
        const WinUi::HWND top = window.GetHandle();
        const bool layered = (WinUi::GetWindowLongPtrW(top, WinUi::GWL_EXSTYLE) & WinUi::WS_EX_LAYERED) != 0;
        WinUi::BYTE alpha = 255;
        WinUi::DWORD flags = 0;
        if (layered)
            WinUi::GetLayeredWindowAttributes(top, nullptr, &alpha, &flags);
        EXPECT_EQ(layered ? int(alpha) : 255, row.alpha) << row.set;
        EXPECT_DOUBLE_EQ(widget.GetSkinOpacity(), row.read) << row.set;
    }
}

// What an element inside nested cells draws (its images, its explicit font sizes) scales
// with the skin's zoom, which sits on the top-level cells, times each cell's "scaling".
TEST_F(CSkinWidgetTest, ElementsInNestedCellsScaleWithTheSkinsZoom)
{
    struct SCase
    {
        double zoom;
        const char* inner;
        const char* expected;
    };
    const SCase cases[] = {
        {2.0, "<ROW><COLUMN><W scale='$PIXEL_SCALE_FACTOR$'/></COLUMN></ROW>", "2"},
        {2.0, "<ROW><COLUMN scaling='1.5'><ROW><W scale='$PIXEL_SCALE_FACTOR$'/></ROW></COLUMN></ROW>", "3"},
        {1.0, "<W scale='$PIXEL_SCALE_FACTOR$'/>", "1"}};
    for (const SCase& row : cases)
    {
        auto* element = new CRecordingWidgetParser;
        widget.GetLoader().GetHandler().AddCustomWidgetParser("W", element, true);
        ASSERT_TRUE(
            widget.LoadSkinText((std::string("<SKIN>") + row.inner + "</SKIN>").c_str(), nullptr, row.zoom))
            << row.inner;
        ASSERT_EQ(element->built.size(), 1u) << row.inner;
        EXPECT_EQ(element->built[0]["scale"], row.expected) << row.inner;
        widget.UnloadSkin();
    }
}

struct SWidgetCounter
{
    int count = 0;
    void Hit() { ++count; }
};

TEST_F(CSkinWidgetTest, ControlLeftClickOnTheBackgroundIsARightClick)
{
    Open();
    widget.SetGraphics(new Graphics::CColorDrawer(Graphics::CColor{1, 2, 3}, true));
    SWidgetCounter rightClicks;
    Core::TCommand<SWidgetCounter> command(&rightClicks, &SWidgetCounter::Hit);
    widget.SetRightClickCommand(command);
    // Each input is handled before the next, so the Control key is down
    // while the click is read; the clicks lie apart, so none is a double click.
    const auto click = [&](bool control, int x, int y)
    {
        if (control)
        {
            T::KeyDown(WinUi::VK_CONTROL);
            Pump();
        }
        T::MoveMouse(x, y);
        Pump();
        T::PressButton(0);
        Pump();
        T::ReleaseButton(0);
        Pump();
        if (control)
        {
            T::KeyUp(WinUi::VK_CONTROL);
            Pump();
        }
    };
    click(false, 120, 120);
    EXPECT_EQ(rightClicks.count, 0);
    click(true, 350, 260);
    EXPECT_EQ(rightClicks.count, 1);
    EXPECT_EQ(widget.GetRightClickCommand(), &command);
}

// The host's menu action answers a right click on the background while the skin
// names no right-click action; an empty one silences it, a named one replaces it.
TEST_F(CSkinWidgetTest, TheMenuActionRunsUnlessTheSkinNamesARightClickActionOfItsOwn)
{
    Open();
    SWidgetCounter menus;
    Core::TCommand<SWidgetCounter> menu(&menus, &SWidgetCounter::Hit);
    widget.SetMenuCommand(&menu);
    struct SCase
    {
        const char* skin;
        bool menuRuns;
    };
    const SCase cases[] = {
        {"<SKIN/>", true},
        {"<SKIN right_click_action=''/>", false},
        {"<SKIN/>", true}, // unloading the previous skin gives the menu back
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(widget.LoadSkinText(c.skin, nullptr, 1.0)) << c.skin;
        const int before = menus.count;
        ASSERT_NE(widget.GetRightClickCommand(), nullptr) << c.skin;
        widget.GetRightClickCommand()->Execute();
        EXPECT_EQ(menus.count - before, c.menuRuns ? 1 : 0) << c.skin;
        widget.UnloadSkin();
    }
    widget.SetMenuCommand(nullptr);
    EXPECT_EQ(widget.GetRightClickCommand(), nullptr);
}

struct SDoubleClicks
{
    int count = 0;
    void Hit(const GUI::IMouseEvent&) { ++count; }
};

TEST_F(CSkinWidgetTest, TwoQuickClicksOnTheSkinReachItAsADoubleClick)
{
    Open();
    widget.SetGraphics(new Graphics::CColorDrawer(Graphics::CColor{1, 2, 3}, true));
    SDoubleClicks doubleClicks;
    Core::TArgCommand<SDoubleClicks, const GUI::IMouseEvent&> listener(&doubleClicks, &SDoubleClicks::Hit);
    widget.GetRoot().GetMouseDoubleClickEvent().AddListener(&listener);
    T::MoveMouse(150, 150);
    Pump();
    for (int i = 0; i < 2; ++i)
    {
        T::PressButton(0);
        Pump();
        T::ReleaseButton(0);
        Pump();
    }
    widget.GetRoot().GetMouseDoubleClickEvent().Disconnect(&listener);
    EXPECT_EQ(doubleClicks.count, 1) << "the skin's native window takes double clicks";
}

// The left edges of the skin's native child windows, from the top of the z-order down.
std::vector<int> NativeChildLefts(CGUISkinWidget& widget)
{
    std::vector<int> xs;
    for (WinUi::HWND child = WinUi::GetWindow(widget.GetNativeHandle(), WinUi::GW_CHILD); child != nullptr;
         child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
    {
        WinUi::RECT rectangle{};
        WinUi::GetWindowRect(child, &rectangle);
        xs.push_back(rectangle.left);
    }
    return xs;
}

// Each is placed after (below) its previous sibling, so the z-order from the
// top runs along the row; windows made at the default place would run backwards.
void ExpectAlongTheRow(const std::vector<int>& xs, size_t count, const std::string& row)
{
    ASSERT_EQ(xs.size(), count) << row;
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_LT(xs[i - 1], xs[i]) << i << " " << row;
}

const std::string kPlain = "<WIDGET background_color='#010101' width='10' height='10'/>";
const std::string kCollection = "<COLLECTION id='c' count='2'><WIDGET background_color='#020202' width='10' "
                                "height='10'/></COLLECTION>";

// Without light mode every widget has a native host of its own.
std::string NativeRow(const std::string& row)
{
    return "<SKIN light_mode='false' width='300' height='200'><ROW>" + row + "</ROW></SKIN>";
}

TEST_F(CSkinWidgetTest, NativeSiblingsKeepDocumentOrder)
{
    Open();
    // Collection items are built after the skin, yet their native widgets take
    // their places in the row among the plain ones.
    for (const std::string& row : {kPlain + kPlain + kPlain + kPlain + kPlain, kPlain + kPlain + kPlain + kCollection,
                                   kPlain + kCollection + kPlain + kPlain})
    {
        ASSERT_TRUE(widget.LoadSkinText(NativeRow(row).c_str(), nullptr, 1.0)) << row;
        Pump();
        ExpectAlongTheRow(NativeChildLefts(widget), 5, row);
        widget.UnloadSkin();
    }
}

TEST_F(CSkinWidgetTest, CollectionItemsMadeAgainWhileTheSkinRunsTakeTheirPlaces)
{
    Open();
    const std::string row = kPlain + kCollection + kPlain;
    ASSERT_TRUE(widget.LoadSkinText(NativeRow(row).c_str(), nullptr, 1.0));
    Pump();
    ExpectAlongTheRow(NativeChildLefts(widget), 4, row);
    auto* collection = dynamic_cast<CSkinCollection*>(
        Runtime::GetInterfaceAs<ICollection>(widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c")));
    ASSERT_NE(collection, nullptr);
    // The removed items take their windows along; new ones open at once, after
    // the plain widget before the element.
    for (const auto& [count, windows] : {std::pair{1, 3u}, std::pair{0, 2u}, std::pair{2, 4u}})
    {
        collection->SetCount(count);
        Pump();
        ExpectAlongTheRow(NativeChildLefts(widget), windows, row + " count " + std::to_string(count));
    }
}

} // namespace
} // namespace Orvel::AppEngine
