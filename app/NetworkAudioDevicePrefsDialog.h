#pragma once

// The settings dialog of the network audio device: a window whose whole content is a
// skin widget loaded from a skin the program carries as text. Creating it copies the
// device's settings into the skin's model; destroying its window copies them back and
// notifies the device, but only after an edit ("dirty" set by the skin on the first
// change, cleared by "Cancel"). "Ok" and the close box both keep the edits. GUI thread
// only; the device must outlive the dialog.

#include "audioio/network/NetworkAudioDevice.h"
#include "core/AsyncCommand.h"
#include "core/Command.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/WidgetEventsTarget.h"
#include "gui/win32/Window.h"
#include "skinui/GUISkinWidget.h"

#include <string>

namespace Orvel::Audio::IO
{

class CNetworkAudioDevicePrefsDialog : public GUI::CWindow
{
public:
    // Close box and system menu, captioned, with the dialog class.
    static constexpr int kWindowFlags = GUI::kWindowClosable | GUI::kWindowOverlapped | GUI::kWindowDialog;

    explicit CNetworkAudioDevicePrefsDialog(CNetworkAudioDevice* device);
    CNetworkAudioDevicePrefsDialog(const CNetworkAudioDevicePrefsDialog&) = delete;
    CNetworkAudioDevicePrefsDialog& operator=(const CNetworkAudioDevicePrefsDialog&) = delete;
    ~CNetworkAudioDevicePrefsDialog() override;

    // The skin the dialog shows for a device of that name.
    static std::string MakeSkinText(const char* deviceName);

    // Creates the window, loads the skin and copies the device in; false when the
    // window or the skin could not be made (nothing is then written back).
    bool CreateStep(WinUi::HWND owner) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

    // Creates it hidden over the parent (may be null), centres it and runs it modally
    // with the parent disabled until its window is gone.
    static void ShowModal(CNetworkAudioDevice& device, void* parentWindow);

    AppEngine::CGUISkinWidget& GetSkinWidget() { return m_skinWidget; }
    // Replaces the skin text (tests: a skin that does not load); before creation.
    void SetSkinText(std::string text) { m_skinText = std::move(text); }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CNetworkAudioDevicePrefsDialog& dialog, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        // After an edit that was not cancelled the settings go back into the device,
        // followed by its settings-changed notification.
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CNetworkAudioDevicePrefsDialog& m_dialog;
    };

    void FollowSkinSize();
    void CloseWindow();
    void Dirtify();
    void Cancel();
    void CopyDeviceToModel();
    void CopyModelToDevice();
    // The dialog's own actions, registered in the skin's model before each load.
    void RegisterActions();
    double GetParam(const char* id, double fallback);
    void SetParam(const char* id, double value);

    CEvents m_events;
    Core::TCommand<CNetworkAudioDevicePrefsDialog> m_sizeCommand{this, &CNetworkAudioDevicePrefsDialog::FollowSkinSize};
    AppEngine::CGUISkinWidget m_skinWidget;
    CNetworkAudioDevice* m_device;
    std::string m_skinText;
    System::TAsyncCommand<CNetworkAudioDevicePrefsDialog> m_closeCommand;
    Core::TCommand<CNetworkAudioDevicePrefsDialog> m_dirtifyCommand{this, &CNetworkAudioDevicePrefsDialog::Dirtify};
    Core::TCommand<CNetworkAudioDevicePrefsDialog> m_cancelCommand{this, &CNetworkAudioDevicePrefsDialog::Cancel};
    bool m_created = false;
};

// Makes the network device's control panel run this dialog; call once at start.
void RegisterNetworkAudioDevicePrefsDialog();

} // namespace Orvel::Audio::IO
