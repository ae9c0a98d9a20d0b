#pragma once

// A plug-in model over the small test core with a skin editor, its factory data
// (a default skin, further skins, the about file and the legal folder) in a
// temporary layout, XDG user folders, and host windows on the memory backend,
// where boxes and file dialogs answer at once (the box text goes to stderr).

#include <gtest/gtest.h>

#include "core/base/Command.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"
#include "plugingui/editor/PluginGUIFactory.h"
#include "serialization/MemDataObject.h"
#include "tests/plugin/PluginStateFixture.h"

namespace Orvel::Tests
{

// Counts its runs.
struct CCounter : public Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class CHostWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

// A skin 200 x 100 with a persistent page number.
constexpr const char* kDefaultSkin =
    "<SKIN width='200' height='100'><MODEL><PARAM id='page' max='3' persistent='true'/></MODEL></SKIN>";
// A skin that cannot be parsed.
constexpr const char* kBrokenSkin = "<SKIN width='10'";

class PluginGUIFixture : public PluginStateFixture
{
protected:
    void SetUp() override
    {
        WinUi::Testing::UseMemoryBackend();
        PluginStateFixture::SetUp();
        WriteText(SkinsFolder() + "default.xml", kDefaultSkin);
        makeGUI = [] { return Audio::Plugin::CreatePluginSkinGUI(); };
    }

    void TearDown() override
    {
        plugin.reset();
        for (auto& window : windows)
            window->DestroyNative();
        windows.clear();
        PluginStateFixture::TearDown();
    }

    void MakeGUI()
    {
        Make();
        gui = dynamic_cast<Audio::Plugin::CAudioPluginSkinGUI*>(Model().GetGUI());
        ASSERT_NE(gui, nullptr);
    }

    WinUi::HWND NewHostWindow()
    {
        windows.push_back(std::make_unique<CHostWindow>());
        windows.back()->SetSize({400, 300});
        EXPECT_TRUE(windows.back()->Create(WinUi::HWND(nullptr)));
        return windows.back()->GetHandle();
    }

    static void Pump() { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }

    std::string SkinsFolder() const { return settings->GetDataPath().GetFactorySkinsFolder(); }
    std::string UserSkinsFolder() const { return settings->GetDataPath().GetUserSkinsFolder(); }
    Audio::Plugin::CAudioPluginDefaultSettings& Globals() { return settings->GetDefaultSettings(); }

    AppEngine::CSkinModel& SkinModel() { return gui->GetSkinWidget().GetSkinData().GetModel(); }
    DataModel::Objects::ICaptureParam* SkinParam(const char* id)
    {
        return Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(SkinModel().GetObjects()->GetObject(id));
    }

    Audio::Plugin::CAudioPluginSkinGUI* gui = nullptr;
    std::vector<std::unique_ptr<CHostWindow>> windows;
};

} // namespace Orvel::Tests
