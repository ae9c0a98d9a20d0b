#pragma once

// A small tool window that shows the tap tempo trigger: whether MIDI triggers it, the
// message type, channel and number. The trigger's own set-up dialog (with MIDI learn)
// takes its place when it exists. Made once and shown again by the General pane.
// GUI thread only.

#include "app/PrefsText.h"
#include "core/Command.h"
#include "gui/win32/Window.h"

#include <memory>

namespace Orvel::Audio::Plugin
{
class IMIDIActionTriggerSetting;
class IConstMIDICCMessage;
} // namespace Orvel::Audio::Plugin

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::App
{

class CTapTempoWindow : public GUI::CWindow
{
public:
    // Neither is owned; `source` may be null.
    CTapTempoWindow(Audio::Plugin::IMIDIActionTriggerSetting& setting,
                    const Audio::Plugin::IConstMIDICCMessage* source);
    ~CTapTempoWindow() override;

    // Creates the window owned by `owner` when it does not exist, keeps it above the
    // others, centres it on its owner and shows it.
    void Show(WinUi::HWND owner);
    // The line that describes the trigger now.
    std::string DescribeSetting() const;

    bool CreateStep(WinUi::HWND owner) override { return CreateToolWindow(owner); }
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CTapTempoWindow& window, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_window(window)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CTapTempoWindow& m_window;
    };

    void UpdateText();

    Audio::Plugin::IMIDIActionTriggerSetting& m_setting;
    const Audio::Plugin::IConstMIDICCMessage* m_source;
    CEvents m_events;
    SPrefsText m_text;
    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    Core::TCommand<CTapTempoWindow> m_changed{this, &CTapTempoWindow::UpdateText};
};

} // namespace Orvel::App
