/*
 * Shows the trigger setting as one line of text and rewrites it when the setting's changed event
 * fires. The constructor only titles the window and subscribes; Show makes the native window,
 * whose creation event fills the text and builds the layout, and whose destruction event drops the
 * layout. The text object lives as long as the window object, so a change may update it without a
 * native window.
 */
#include "app/TapTempoWindow.h"

#include "core/EventProvider.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "plugin/midi/MIDICCSetting.h"

#include <string>

namespace Orvel::App
{

CTapTempoWindow::CTapTempoWindow(Audio::Plugin::IMIDIActionTriggerSetting& setting,
                                 const Audio::Plugin::IConstMIDICCMessage* source)
    : m_setting(setting), m_source(source), m_events(*this, &CWindow::GetEventsTarget())
{
    SetTitle("Tap Tempo");
    SetCloseOnEscape(true);
    m_setting.GetChangedEvent().AddListener(&m_changed);
}

CTapTempoWindow::~CTapTempoWindow()
{
    m_setting.GetChangedEvent().Disconnect(&m_changed);
    // Done here, while m_events and m_text, which the native window uses, still exist.
    DestroyNative();
    m_root.reset();
}

// Type, channel and number appear even when MIDI is off, as in "MIDI trigger: off, CC, channel 1,
// number 64".
std::string CTapTempoWindow::DescribeSetting() const
{
    using Audio::Plugin::IMIDIActionTriggerSetting;
    std::string text = "MIDI trigger: ";
    text += m_setting.IsMIDIEnabled() ? "on" : "off";
    text += m_setting.GetType() == IMIDIActionTriggerSetting::kNoteOn ? ", Note On" : ", CC";
    text += ", channel " + std::to_string(m_setting.GetChannel());
    text += ", number " + std::to_string(m_setting.GetNumber());
    return text;
}

void CTapTempoWindow::UpdateText()
{
    m_text.widget.GetText().SetValue(DescribeSetting().c_str());
}

void CTapTempoWindow::Show(WinUi::HWND owner)
{
    if (!IsCreated())
    {
        SetVisible(false);
        if (!Create(owner))
            return;
    }
    MakeTopMost();
    GUI::CenterWindowOnOwner(*this);
    SetVisible(true);
}

bool CTapTempoWindow::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    GUI::IWidget* client = GUI::GetOrMakeWindowContent(m_window);
    if (client == nullptr)
        return false;
    // The text comes before the layout because the host takes its size from it.
    m_window.UpdateText();
    m_window.m_text.host.Create(*client);
    m_window.m_text.host.SetVisible(true);
    m_window.m_root = std::make_unique<GUI::CWidgetLayoutCell>(client, 15, 10, 4, Layout::ELayoutType::Vertical);
    auto* cell = new GUI::CWidgetLayoutCell(&m_window.m_text.host, 0, 0, 0, Layout::ELayoutType::Vertical);
    m_window.m_root->AddChild(cell, Layout::CLayoutOptions(), 1);
    m_window.m_root->SetAutoWidth(true);
    m_window.m_root->SetAutoHeight(true);
    m_window.m_root->SetAutoLayout(true, true);
    return true;
}

void CTapTempoWindow::CEvents::OnDestroy(const GUI::IEvent& event)
{
    m_window.m_root.reset();
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

} // namespace Orvel::App
