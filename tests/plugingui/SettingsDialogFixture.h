#pragma once

// The plug-in settings dialog and its panes over real objects: parameters with
// descriptions, MIDI CC settings, a MIDI message source, the dialog's copies, and an
// owner window; on the memory backend unless a test switches to X11.

#include <gtest/gtest.h>

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/gestures/CaptureText.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/Window.h"
#include "platform/winui/testing.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/PluginSettingsDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Tests
{

// Parameters "P0", "P1", ... ranging 0 to 10 (unit "dB"), default 5.
class CTestParameters : public virtual Audio::Plugin::CSettingsParameters
{
public:
    explicit CTestParameters(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
            const std::string name = "P" + std::to_string(i);
            m_params.back()->GetWritableInfo().CopyFrom(
                DataModel::Objects::CParamInfo(2, 0.0, 10.0, 5.0, name.c_str(), "dB"));
            m_params.back()->SetValue(5.0);
        }
    }
    int GetCount() const override { return int(m_params.size()); }
    const DataModel::Objects::IConstCaptureParam& GetAt(int index) const override
    {
        return *m_params[std::size_t(index)];
    }
    DataModel::Objects::CCaptureParam& Param(int index) { return *m_params[std::size_t(index)]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

class CTestSettings : public virtual Core::IVector<Audio::Plugin::IMIDICCSetting>
{
public:
    explicit CTestSettings(int count)
    {
        for (int i = 0; i < count; ++i)
            m_settings.push_back(std::make_unique<Audio::Plugin::CMIDICCSetting>());
    }
    int GetCount() const override { return int(m_settings.size()); }
    const Audio::Plugin::IMIDICCSetting& GetAt(int index) const override { return *m_settings[std::size_t(index)]; }
    Audio::Plugin::IMIDICCSetting& GetAt(int index) override { return *m_settings[std::size_t(index)]; }

private:
    std::vector<std::unique_ptr<Audio::Plugin::CMIDICCSetting>> m_settings;
};

class CSettingsOwnerWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

// A plain window that shows one pane filling its client area.
class CPaneHostWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

// Runs a command inside the next modal loop of the calling thread.
class CPostedCommand : public Core::ICommand
{
public:
    template <typename F>
    explicit CPostedCommand(F f) : m_run(std::move(f))
    {
    }
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

class SettingsDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override { WinUi::Testing::UseMemoryBackend(); }
    void TearDown() override
    {
        dialog.reset();
        for (auto& window : hosts)
            window->DestroyNative();
        hosts.clear();
        if (owner != nullptr)
            owner->DestroyNative();
        WinUi::SetTextScaleFactor(1.0);
    }

    static void Pump() { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }

    WinUi::HWND Owner()
    {
        if (owner == nullptr)
        {
            owner = std::make_unique<CSettingsOwnerWindow>();
            owner->SetSize({300, 200});
            EXPECT_TRUE(owner->Create(WinUi::HWND(nullptr)));
        }
        return owner->GetHandle();
    }

    // Shows the pane alone in a window of its own, built at once.
    void ShowPane(GUI::Widgets::CScrollablePane& pane, Core::C2DSize size = {800, 500})
    {
        hosts.push_back(std::make_unique<CPaneHostWindow>());
        CPaneHostWindow& host = *hosts.back();
        host.SetSize(size);
        ASSERT_TRUE(host.Create(WinUi::HWND(nullptr)));
        GUI::IWidget* client = GUI::GetOrMakeWindowContent(host);
        ASSERT_NE(client, nullptr);
        pane.SetSize(size);
        ASSERT_TRUE(pane.Create(*client));
        pane.SetVisible(true);
        Pump();
    }

    // A dialog over the fixture's objects; the mode's values are given or not.
    void MakeDialog(int inputs, int outputs, bool globalMode)
    {
        dialog.reset();
        inputParams = std::make_unique<CTestParameters>(inputs);
        inputSettings = std::make_unique<CTestSettings>(inputs);
        outputParams = std::make_unique<CTestParameters>(outputs);
        outputSettings = std::make_unique<CTestSettings>(outputs);
        dialog = std::make_unique<Audio::Plugin::CPluginSettingsDialog>(
            source, skinFile, *inputParams, *inputSettings, *outputParams, *outputSettings,
            globalMode ? &refreshRate : nullptr, globalMode ? nullptr : &useGlobalSkin,
            globalMode ? nullptr : &useGlobalInput, globalMode ? nullptr : &useGlobalOutput, &sendMIDI);
    }

    // Creates the dialog's window hidden over the owner, as its openers do.
    void CreateDialog()
    {
        dialog->SetVisible(false);
        ASSERT_TRUE(dialog->Create(Owner()));
        dialog->SetTitle("Test Current Preset Settings");
        GUI::CenterWindow(*dialog);
    }

    // Shows the dialog modally while `during` runs inside its loop.
    bool RunModal(const std::function<void()>& during)
    {
        CPostedCommand command(during);
        dialog->GetThreadInvoker().Post(&command, false);
        dialog->SetVisible(true);
        return dialog->ShowModal();
    }

    Audio::Plugin::CMIDICCMessage source;
    DataModel::CCaptureText skinFile{"/nowhere/skin.xml"};
    Audio::Plugin::CSettingsRealValue refreshRate{50.0};
    Audio::Plugin::CSettingsBoolValue useGlobalSkin{false};
    Audio::Plugin::CSettingsBoolValue useGlobalInput{false};
    Audio::Plugin::CSettingsBoolValue useGlobalOutput{false};
    Audio::Plugin::CSettingsBoolValue sendMIDI{false};
    std::unique_ptr<CTestParameters> inputParams;
    std::unique_ptr<CTestSettings> inputSettings;
    std::unique_ptr<CTestParameters> outputParams;
    std::unique_ptr<CTestSettings> outputSettings;
    std::unique_ptr<CSettingsOwnerWindow> owner;
    std::vector<std::unique_ptr<CPaneHostWindow>> hosts;
    std::unique_ptr<Audio::Plugin::CPluginSettingsDialog> dialog;
};

} // namespace Orvel::Tests
