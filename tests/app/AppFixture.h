/*
 * Builds the standalone application from fake parts and runs it on the test's own thread. SetUp
 * fills the program setup with factories and fake devices. Start then creates the application from
 * it, and Stop takes it down again. A test may change the setup or the static switches between
 * SetUp and Start. Messages are handled only when the test pumps them, which Start and Stop do at
 * their end.
 */
#pragma once

// The standalone application on the memory backend and fake device catalogues, in
// fresh user folders: a 2 x 2 test core as the product's DSP, the tests' own editor,
// the application object around it, and helpers to start, pump and stop it.

#include "app/PluginApplication.h"
#include "app/PrefsWindow.h"
#include "datamodel/description/ProductIdentity.h"
#include "gui/core/application/Application.h"
#include "platform/winui/queue/testing.h"
#include "tests/app/TestPluginGUI.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/engine/FakeDevices.h"
#include "tests/plugin/TempUserFolders.h"

#include <filesystem>
#include <memory>

namespace Orvel::Tests
{

class AppFixture : public TempUserFolders
{
public:
    // The limit is a point in time, 2000 ms from now, so a queue that never becomes idle cannot
    // hang the test.
    static void Pump() { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }

protected:
    void SetUp() override
    {
        TempUserFolders::SetUp();
        WinUi::Testing::UseMemoryBackend();
        // Static members outlive the fixture object, so values left by the previous test are reset
        // here.
        s_gui = nullptr;
        s_withGUI = true;
        setup.product.createProductFilter = [] { return static_cast<Audio::DSP::IFilter*>(new Orvel::Tests::CTestFilter(2, 2)); };
        setup.product.createProductGUI = []() -> Audio::Plugin::IPluginGUI* {
            // The lambda captures nothing and reaches the switch and the editor pointer as static
            // members.
            if (!s_withGUI)
                return nullptr;
            s_gui = new CTestPluginGUI;
            return s_gui;
        };
        setup.product.getGlobalProductInfo = []() -> const Audio::DSP::IConstFilterProductInfo* {
            // A function-local static keeps the returned pointer valid after the call.
            static const Audio::DSP::CFilterProductInfo info =
                Audio::DSP::MakeProductInfo(Audio::DSP::GetGritboxIdentity());
            return &info;
        };
        setup.product.getGlobalPackageInfo = []() -> const Audio::Plugin::IPackageInfo* {
            static const Audio::Plugin::CPackageInfo info =
                Audio::DSP::MakePackageInfo(Audio::DSP::GetGritboxIdentity());
            return &info;
        };
        audioSystem = std::make_unique<CFakeAudioSystem>();
        midiSystem = std::make_unique<CFakeMIDISystem>();
        // The setup holds plain pointers, while the fixture keeps ownership of both fakes.
        setup.audioSystem = audioSystem.get();
        setup.midiSystem = midiSystem.get();
    }

    void TearDown() override
    {
        // A test may have called Stop itself, which leaves "app" empty.
        if (app)
            Stop();
        TempUserFolders::TearDown();
    }

    void Start(bool expectEditor = true)
    {
        app = std::make_unique<App::CPluginApplication>(setup);
        application = std::make_unique<GUI::CApplication>(app.get());
        initResult = app->Init(*application);
        // Pass false when Init may fail. The outcome then stays in initResult for the test to
        // check.
        if (expectEditor)
        {
            ASSERT_TRUE(initResult);
        }
        Pump();
    }

    int Stop()
    {
        const int code = app->Exit();
        // Goes before "app", because it was built with a pointer to it.
        application.reset();
        app.reset();
        Pump();
        return code;
    }

    // Runs the application's own message loop (accelerators included) over what is
    // queued now, until a quit posted behind it.
    void RunLoop()
    {
        WinUi::PostQuitMessage(0);
        application->RunMessageLoop();
        Pump();
    }

    std::filesystem::path SettingsFile() const
    {
        return std::filesystem::path(A) / "Zentrik" / T / "audio-midi-setup.xml";
    }

    App::CPrefsWindow& Prefs() { return *app->GetPrefsWindow(); }

    static inline CTestPluginGUI* s_gui = nullptr;
    static inline bool s_withGUI = true;
    CFakeAudioSystem& Audio() { return *audioSystem; }
    CFakeMIDISystem& Midi() { return *midiSystem; }

    // Declared before "app" and so destroyed after it, since the application uses the fakes
    // through the setup.
    std::unique_ptr<CFakeAudioSystem> audioSystem;
    std::unique_ptr<CFakeMIDISystem> midiSystem;
    App::SProgramSetup setup;
    std::unique_ptr<App::CPluginApplication> app;
    std::unique_ptr<GUI::CApplication> application;
    bool initResult = false;
};

} // namespace Orvel::Tests
