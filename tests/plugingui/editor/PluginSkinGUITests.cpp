/*
 * Opens a plug-in's skin editor in host windows and checks what the plug-in and the host can see
 * of it: the window and its parent, the skin file, the zoom, the size and the events raised. A
 * typical test writes its skin files, calls MakeGUI and Open, runs an action or setter, and then
 * calls Pump, because reloads and zoom rebuilds are queued to the window's thread. The skin build
 * count tells a real rebuild from a skin that was kept. Calls that show a menu or dialog block, so
 * a second thread is started first to close it. The last tests reach the same editor through the
 * plug-in's own editor interface and through the shared factory.
 */
#include "tests/plugingui/PluginGUIFixture.h"

#include "datamodel/description/PackageInfo.h"
#include "plugin/builtin/SharedAudioPluginFactory.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <limits>

namespace Orvel::Tests
{
namespace
{

using PluginSkinGUI = PluginGUIFixture;

TEST_F(PluginSkinGUI, OpensOnlyInAParentAndMovesTheSameWindowAfterwards)
{
    MakeGUI();
    // Without a parent, Open reports failure and leaves no window behind.
    EXPECT_FALSE(gui->Open(nullptr, nullptr));
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);

    WinUi::HWND first = NewHostWindow();
    WinUi::HWND second = NewHostWindow();
    ASSERT_TRUE(gui->Open(first, nullptr));
    WinUi::HWND editor = gui->GetNativeWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(WinUi::GetParent(editor), first);
    EXPECT_EQ(gui->GetSkinBuildCount(), 1);
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "default.xml");

    // Opening again without a Close moves the existing window to the new parent: the handle stays
    // the same and the build count stays at 1, so the skin is not loaded twice.
    ASSERT_TRUE(gui->Open(second, nullptr));
    EXPECT_EQ(gui->GetNativeWindow(), editor);
    EXPECT_EQ(WinUi::GetParent(editor), second);
    EXPECT_EQ(gui->GetSkinBuildCount(), 1);
}

// The skin widget's menu gesture (a right click or Ctrl+click on the background, which
// the widget's own tests drive) runs the GUI's main menu action, whatever skin shows,
// and only after the input that made it: the run waits on the window's thread.
TEST_F(PluginSkinGUI, TheSkinsMenuGestureQueuesTheMainMenuAction)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    Core::ICommand* gesture = gui->GetSkinWidget().GetRightClickCommand();
    ASSERT_EQ(gesture, static_cast<Core::ICommand*>(&gui->GetMainMenuAction())) << "the skin widget's menu action";
    EXPECT_STREQ(gui->GetMainMenuAction().GetActionInfo().GetName(), "") << "no display name";
    // The closer must be running before Pump, since the menu opens inside Pump and holds it until
    // Escape arrives.
    auto closer = std::async(std::launch::async,
                             []
                             {
                                 WinUi::HWND menu = nullptr;
                                 // At most 5000 tries with a sleep of 1 ms after each, so a menu
                                 // that never opens makes the closer return false instead of
                                 // hanging the test.
                                 for (int i = 0; i < 5000 && menu == nullptr; ++i)
                                 {
                                     menu = WinUi::Testing::FindWindowByTitle("#OrvelMenu:0");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 if (menu == nullptr)
                                     return false;
                                 // The keys go out only once the menu has settled, so that Escape
                                 // reaches it.
                                 WinUi::Testing::WaitUntilIdle(menu, 2000);
                                 WinUi::Testing::KeyDown(WinUi::VK_ESCAPE);
                                 WinUi::Testing::KeyUp(WinUi::VK_ESCAPE);
                                 return true;
                             });
    gesture->Execute();
    EXPECT_TRUE(gui->GetMainMenuAction().IsRunning()) << "queued, not run inside the gesture";
    Pump();
    EXPECT_TRUE(closer.get()) << "the menu opened when the queued run came";
    EXPECT_FALSE(gui->GetMainMenuAction().IsRunning());
    // The command pointer is compared again after a reload, as a skin load that replaced it would
    // cut the gesture off from the menu.
    gui->ReloadSkin();
    Pump();
    ASSERT_EQ(gui->GetSkinWidget().GetRightClickCommand(), gesture) << "a skin load keeps it";
}

// The plug-in measures what the skin displays (its meters) only while the editor's
// window exists, and hears of it from the editor.
TEST_F(PluginSkinGUI, ThePluginKnowsWhileTheEditorShows)
{
    MakeGUI();
    EXPECT_FALSE(Model().IsConnected());
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    EXPECT_TRUE(Model().IsConnected());
    gui->Close();
    EXPECT_FALSE(Model().IsConnected());
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    EXPECT_TRUE(Model().IsConnected());
    // A host that destroys its window without closing the editor ends it too.
    windows.back()->DestroyNative();
    Pump();
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);
    EXPECT_FALSE(Model().IsConnected());
}

// The text of the first child of that class in a dialog ("<none>" without one).
std::string DialogChildText(WinUi::HWND dialog, const char* className)
{
    // Visits direct children only, in window order, so a control nested inside another child is
    // not found.
    for (WinUi::HWND child = WinUi::GetWindow(dialog, WinUi::GW_CHILD); child != nullptr;
         child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
    {
        char name[64] = {};
        WinUi::GetClassNameA(child, name, sizeof name);
        // The class name is compared with its case, so "Edit" does not match "EDIT".
        if (std::string(name) == className)
        {
            char text[1024] = {};
            WinUi::GetWindowTextA(child, text, int(sizeof text));
            return text;
        }
    }
    return "<none>";
}

// Choosing a skin for the preset starts the dialog on the skin the preset shows;
// a cancel keeps it.
TEST_F(PluginSkinGUI, ChoosingASkinStartsOnTheCurrentSkinFile)
{
    WriteText(SkinsFolder() + "other.xml", kDefaultSkin);
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ASSERT_TRUE(gui->LoadSkinForPreset((SkinsFolder() + "other.xml").c_str()));
    Pump();
    ASSERT_EQ(gui->GetSkinFile(), SkinsFolder() + "other.xml");

    namespace T = WinUi::Testing;
    T::AttachTestDriver(true);
    std::string shown = "<no dialog>";
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 WinUi::HWND dialog = nullptr;
                                 for (const CDeadline limit; dialog == nullptr && !limit.Passed();)
                                 {
                                     dialog = T::FindWindowByTitle("Choose skin for current preset");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 if (dialog == nullptr)
                                     return;
                                 T::WaitUntilIdle(dialog, 2000);
                                 // The text has to be read before Escape, which ends the dialog
                                 // and its children.
                                 shown = DialogChildText(dialog, "Edit");
                                 T::KeyDown(WinUi::VK_ESCAPE);
                                 T::KeyUp(WinUi::VK_ESCAPE);
                             });
    gui->ChooseSkinForPreset();
    // Waits for the driver thread to finish, after which reading shown is free of a race.
    driver.get();
    T::AttachTestDriver(false);
    EXPECT_EQ(shown, "other.xml");
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "other.xml") << "a cancel keeps the skin";
}

// Loading the same file at the same zoom succeeds without building anything, while the reload
// action forces a build. The count goes 1, 1 while the reload is queued, 2 after Pump, and stays 2
// on the next plain load.
TEST_F(PluginSkinGUI, SameSkinAtTheSameZoomIsRebuiltOnlyOnReload)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ASSERT_TRUE(gui->LoadSkinWithFallback(false));
    Pump();
    EXPECT_EQ(gui->GetSkinBuildCount(), 1);

    gui->GetReloadSkinAction().Execute();
    EXPECT_EQ(gui->GetSkinBuildCount(), 1); // queued to the window's thread
    Pump();
    EXPECT_EQ(gui->GetSkinBuildCount(), 2);
    ASSERT_TRUE(gui->LoadSkinWithFallback(false));
    EXPECT_EQ(gui->GetSkinBuildCount(), 2);
}

// One row of the fallback table: which skin files are bad, where the editor must end up, and what
// the user is told on the way.
struct SFallbackCase
{
    const char* name;
    bool presetSkinMissing;
    bool globalBroken;
    bool factoryBroken;
    const char* expectedSkin; // file name under the factory skins folder; null: none loaded
    const char* boxFile;      // the file the box names, under the factory skins folder
    const char* boxText;      // what follows its name; null: no box at all
};

class PluginSkinFallbacks : public PluginGUIFixture, public ::testing::WithParamInterface<SFallbackCase>
{
};

TEST_P(PluginSkinFallbacks, EndAtTheExpectedSkin)
{
    const SFallbackCase& c = GetParam();
    // The global skin file is written for every row, good or broken, but default.xml is
    // overwritten only in the row that breaks the factory skin.
    WriteText(SkinsFolder() + "global.xml", c.globalBroken ? kBrokenSkin : kDefaultSkin);
    if (c.factoryBroken)
        WriteText(SkinsFolder() + "default.xml", kBrokenSkin);
    MakeGUI();
    // With a broken factory skin the global setting points at default.xml itself, so no other skin
    // is left to fall back to.
    Globals().SetSkinFile((SkinsFolder() + (c.factoryBroken ? "default.xml" : "global.xml")).c_str());
    if (c.presetSkinMissing)
    {
        // The preset asks for a skin of its own, in a file that was never written. Open has to
        // turn the default skin back on, which is checked for every row below.
        gui->SetUseDefaultSkin(false);
        gui->SetSkinFile((root / "gone.xml").c_str());
    }

    ::testing::internal::CaptureStderr();
    // No test driver is attached here, and the text of the boxes is read from standard error.
    const bool opened = gui->Open(NewHostWindow(), nullptr);
    const std::string boxes = ::testing::internal::GetCapturedStderr();

    // Open succeeds even in the row where no skin loads. There the missing native window is the
    // sign of the empty editor, not the return value.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(gui->GetUseDefaultSkin());
    if (c.expectedSkin != nullptr)
    {
        EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + c.expectedSkin);
        EXPECT_NE(gui->GetNativeWindow(), nullptr);
    }
    else
    {
        EXPECT_EQ(gui->GetNativeWindow(), nullptr);
    }
    if (c.boxText != nullptr)
    {
        // The first letter of the file name picks the wording: "default.xml" starts with d and is
        // called the factory skin file, "global.xml" is called the skin file.
        const std::string named =
            "Could not " +
            std::string(c.boxFile[0] == 'd' ? "load the factory skin file \"" : "load the skin file \"") +
            SkinsFolder() + c.boxFile + "\": ";
        EXPECT_NE(boxes.find("Load Skin Error: " + named + c.boxText), std::string::npos) << boxes;
    }
    else
    {
        EXPECT_EQ(boxes.find("Error"), std::string::npos) << boxes;
    }
}

// The row names become the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginSkinFallbacks,
    ::testing::Values(
        SFallbackCase{"MissingPresetSkinShowsTheGlobalSkinSilently", true, false, false, "global.xml",
                      nullptr, nullptr},
        SFallbackCase{
            "BrokenGlobalSkinEndsAtTheFactoryDefault", false, true, false, "default.xml", "global.xml",
            "it is no skin, or it is damaged. Choose another skin file, or Cancel for the default skin."},
        SFallbackCase{
            "BrokenFactorySkinLeavesTheEditorWithoutSkin", false, false, true, nullptr, "default.xml",
            "it is missing or damaged. The editor stays empty; installing the program again restores "
            "the file."}),
    [](const auto& info) { return std::string(info.param.name); });

// The fallback also writes its result back: after Open the global setting names default.xml, so
// the broken file is not tried first the next time.
TEST_F(PluginSkinGUI, BrokenGlobalSkinIsReplacedByTheSkinThatLoaded)
{
    WriteText(SkinsFolder() + "global.xml", kBrokenSkin);
    MakeGUI();
    Globals().SetSkinFile((SkinsFolder() + "global.xml").c_str());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ::testing::internal::GetCapturedStderr();
    // GetSkinFile hands out an array that the caller has to free with delete[].
    char* global = nullptr;
    Globals().GetSkinFile(global);
    EXPECT_STREQ(global, (SkinsFolder() + "default.xml").c_str());
    delete[] global;
}

TEST_F(PluginSkinGUI, HostZoomIsStoredAndFollowedOnlyWhenAsked)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    EXPECT_STREQ(gui->GetAppModelAttributes().GetValue("PLUGIN_HAS_HOST_ZOOM"), "0");
    CCounter hostZoomChanged;
    gui->GetHostZoomChangedEvent().AddListener(&hostZoomChanged);

    // The zoom is 1.0 already, so setting it again raises no event.
    EXPECT_TRUE(gui->SetHostZoom(1.0));
    // Zero, negative, NaN and infinite factors are answered with true as well, but they are
    // dropped: the stored zoom stays 1.0 and no listener is called.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL})
        EXPECT_TRUE(gui->SetHostZoom(bad));
    EXPECT_EQ(hostZoomChanged.count, 0);
    EXPECT_EQ(gui->GetHostZoom(), 1.0);

    // With following off, the new host zoom is stored and announced, but the effective zoom stays
    // at 100 percent and the skin is not rebuilt.
    gui->SetFollowHostZoom(false);
    EXPECT_TRUE(gui->SetHostZoom(1.5));
    Pump();
    EXPECT_EQ(hostZoomChanged.count, 1);
    EXPECT_EQ(gui->GetHostZoom(), 1.5);
    EXPECT_EQ(gui->GetEffectiveZoom(), 100.0);
    EXPECT_EQ(gui->GetSkinBuildCount(), 1);

    gui->SetFollowHostZoom(true);
    // Now the host zoom counts: 2.0 times the skin's own 100 percent gives 200, and the changed
    // zoom causes the second build.
    EXPECT_TRUE(gui->SetHostZoom(2.0));
    Pump();
    EXPECT_EQ(gui->GetEffectiveZoom(), 200.0);
    EXPECT_EQ(gui->GetSkinBuildCount(), 2);
    EXPECT_STREQ(gui->GetAppModelAttributes().GetValue("PLUGIN_HAS_HOST_ZOOM"), "1");

    // When the host zoom is always followed, the attribute reads "0" again although the zoom is
    // still followed. The test reloads the skin before it looks.
    gui->SetHostZoomAlwaysFollowed(true);
    gui->GetReloadSkinAction().Execute();
    Pump();
    EXPECT_EQ(gui->GetSkinBuildCount(), 3);
    EXPECT_STREQ(gui->GetAppModelAttributes().GetValue("PLUGIN_HAS_HOST_ZOOM"), "0");
    // The counter is a local that ends before the GUI does, so it has to be disconnected first.
    gui->GetHostZoomChangedEvent().Disconnect(&hostZoomChanged);
}

// A load may change the size several times inside, yet the listener counts one event per load: one
// for the 200 x 100 skin at Open and one for 300 x 150 after the reload at 1.5.
TEST_F(PluginSkinGUI, SizeChangesOfALoadReachTheHostOnceAtItsEnd)
{
    MakeGUI();
    CCounter sizeChanged;
    gui->GetSizeChangedEvent().AddListener(&sizeChanged);
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    EXPECT_EQ(sizeChanged.count, 1);
    EXPECT_EQ(gui->GetWindowSize(), (Core::C2DSize{200, 100}));

    gui->SetSkinZoom(1.5);
    gui->GetReloadSkinAction().Execute();
    Pump();
    EXPECT_EQ(sizeChanged.count, 2);
    EXPECT_EQ(gui->GetWindowSize(), (Core::C2DSize{300, 150}));
    gui->GetSizeChangedEvent().Disconnect(&sizeChanged);
}

// A zoom whose window would not fit the work area is limited to the largest that fits,
// which the zoom value then shows; the 200 x 100 skin lies in a 400 x 300 window.
TEST_F(PluginSkinGUI, AZoomIsLimitedToTheLargestAtWhichTheWindowFitsTheWorkArea)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    struct Case
    {
        WinUi::RECT work;
        double asked;
        double zoom; // percent
    };
    // The window is 200 wider and 200 higher than the skin at 100 percent, and that margin does
    // not scale. In a 560 x 500 area this leaves 360 x 300, which is 180 percent by width and 300
    // by height, so 180 wins. In 300 x 250 only 100 x 50 is left, or 50 percent, which is raised
    // to the minimum of 70.
    const Case cases[] = {
        {{0, 0, 1600, 900}, 200.0, 200.0},
        {{0, 0, 560, 500}, 200.0, 180.0}, // room for 360 x 300: the width limits
        {{0, 0, 560, 500}, 150.0, 150.0},
        {{0, 0, 1600, 321}, 200.0, 121.0}, // room for 1400 x 121: the height
        {{0, 0, 300, 250}, 120.0, 70.0},   // no room at all: the smallest zoom
    };
    for (const Case& c : cases)
    {
        // The empty area takes the limit of the previous case away, so each case starts from a
        // skin built at 100 percent.
        WinUi::Testing::SetWorkArea(WinUi::RECT{0, 0, 0, 0});
        gui->SetSkinZoomPercent(100.0);
        Pump();
        ASSERT_EQ(gui->GetWindowSize(), (Core::C2DSize{200, 100}));
        WinUi::Testing::SetWorkArea(c.work);
        gui->SetSkinZoomPercent(c.asked);
        // The limited value can be read at once, before Pump. Only the window size waits for the
        // rebuild.
        EXPECT_DOUBLE_EQ(gui->GetSkinZoomPercent(), c.zoom)
            << c.asked << " in " << c.work.right << " x " << c.work.bottom;
        Pump();
        // A 200 x 100 skin at z percent measures 2z by z, so 180 gives 360 x 180.
        EXPECT_EQ(gui->GetWindowSize(), (Core::C2DSize{int(2 * c.zoom), int(c.zoom)})) << c.asked;
    }
    // A second zoom before the first one's rebuild is measured from the skin as built.
    WinUi::Testing::SetWorkArea(WinUi::RECT{0, 0, 0, 0});
    gui->SetSkinZoomPercent(100.0);
    Pump();
    WinUi::Testing::SetWorkArea(WinUi::RECT{0, 0, 560, 500});
    gui->SetSkinZoomPercent(150.0);
    // The 150 percent is set but not built yet, so the skin still measures 200 x 100. Taking it as
    // 300 wide would shrink the margin from 200 to 100, leave 460 of the 560, and let 200 percent
    // through.
    gui->SetSkinZoomPercent(200.0);
    EXPECT_DOUBLE_EQ(gui->GetSkinZoomPercent(), 180.0);
    Pump();
    EXPECT_EQ(gui->GetWindowSize(), (Core::C2DSize{360, 180}));
    // Clears the work area again so that the limit does not reach tests that run later.
    WinUi::Testing::SetWorkArea(WinUi::RECT{0, 0, 0, 0});
}

// Close keeps a copy of the skin's state and the next Open restores it, so what happens to the
// parameter between the two is overwritten.
TEST_F(PluginSkinGUI, CloseThenOpenRestoresTheStateSavedAtClose)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ASSERT_NE(SkinParam("page"), nullptr);
    SkinParam("page")->SetValue(2.0);
    gui->Close();
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);
    // Changes the value after the save. Without it the final check would pass even if Open
    // restored nothing.
    SkinParam("page")->SetValue(0.0);

    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ASSERT_NE(gui->GetNativeWindow(), nullptr);
    EXPECT_EQ(SkinParam("page")->GetValue(), 2.0);
}

} // namespace
} // namespace Orvel::Tests

namespace Orvel::Tests
{
namespace
{

TEST_F(PluginGUIFixture, BuiltInPluginEditorForwardsToTheModelsGUI)
{
    // Without a function that makes a GUI the plug-in offers no editor at all, and the host gets
    // null.
    makeGUI = nullptr;
    Make();
    EXPECT_EQ(plugin->GetEditor(), nullptr);

    makeGUI = [] { return Audio::Plugin::CreatePluginSkinGUI(); };
    MakeGUI();
    Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->Open(nullptr));
    ASSERT_TRUE(editor->Open(NewHostWindow()));
    EXPECT_TRUE(WinUi::IsWindowVisible(gui->GetNativeWindow()));
    EXPECT_EQ(editor->GetSize(), (Core::C2DSize{200, 100}));
    // The host's scale factor arrives as a zoom: 200 x 100 times 1.5 gives 300 x 150, visible once
    // Pump has run the rebuild.
    EXPECT_TRUE(editor->SetScaleFactor(1.5));
    Pump();
    EXPECT_EQ(editor->GetSize(), (Core::C2DSize{300, 150}));
    editor->Close();
    EXPECT_EQ(gui->GetNativeWindow(), nullptr);
}

} // namespace
} // namespace Orvel::Tests

namespace Orvel::Tests
{
namespace
{

// Matches the factory's createCore callback. The filter is created with new and handed over as a
// raw pointer, so the caller has to take charge of it.
Audio::DSP::IFilter* MakeSharedCore()
{
    auto* core = new Orvel::Tests::CTestFilter(2, 2);
    core->AddInputParam("Gain", 0.0, 10.0, 1.0);
    return core;
}

TEST_F(PluginGUIFixture, SharedFactoryMakesAnEditorOnlyWhenTheComponentHasItsDefaultSkin)
{
    // The process id makes the component name differ between test processes running at the same
    // time, so one does not find the skin file of another.
    const std::string component = "Editor Test " + std::to_string(::getpid());
    const Audio::Plugin::CPackageInfo package("Orvel", "Test Package", component.c_str());
    Audio::Plugin::CSharedAudioPluginSetup setup;
    setup.classId = "{6D1E0B52-7A3C-4F18-9B2E-0C4D5E6F7A81}";
    setup.package = &package;
    setup.createCore = &MakeSharedCore;
    setup.createEditor = &Audio::Plugin::CreatePluginSkinGUIForRecord;
    Audio::Plugin::CSharedAudioPluginFactory factory(setup);

    // Created before any skin file is written for this component, so this plug-in must come
    // without an editor.
    std::unique_ptr<Audio::Plugin::IAudioPlugin> withoutSkin(factory.CreatePlugin());
    ASSERT_NE(withoutSkin, nullptr);
    EXPECT_EQ(withoutSkin->GetEditor(), nullptr);

    const Audio::Plugin::CSharedAudioPluginFilePathsNoCreate paths(package);
    WriteText(paths.GetFactorySkinFile(), kDefaultSkin);
    // The same factory now finds the skin file. The choice is made for each plug-in it creates,
    // not once for the factory.
    std::unique_ptr<Audio::Plugin::IAudioPlugin> withSkin(factory.CreatePlugin());
    // Removed before the checks, so a failed assertion leaves no folder behind. The editor is
    // still there afterwards, which shows that its presence was settled when the plug-in was
    // created.
    std::filesystem::remove_all(paths.GetDataFolder());
    ASSERT_NE(withSkin, nullptr);
    EXPECT_NE(withSkin->GetEditor(), nullptr);
}

} // namespace
} // namespace Orvel::Tests
