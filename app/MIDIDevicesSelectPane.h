#pragma once

// The "MIDI In" or "MIDI Out" page of the preferences: "None", "All" or
// "Selection..." of the MIDI system's devices, and, while "Selection..." is chosen, a
// check box per device. Every choice goes to the engine at once; the pane reads the
// engine back when it is built and when the mode changes, never calls a setter while
// it builds, and neither reads nor writes a flag outside the engine's device list.
// GUI thread only.

#include "app/PrefsText.h"
#include "audioio/devices/AudioMIDISystems.h"
#include "core/base/Command.h"
#include "gui/widgets/CheckBoxBase.h"
#include "gui/widgets/DropDownList.h"
#include "graphics/drawers/GraphicsBase.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/ScrollablePane.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::Engine
{
class CAudioMIDIEngine;
}

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::Layout
{
class ILayoutCell;
}

namespace Orvel::App
{

class CMIDIDevicesSelectPane : public GUI::Widgets::CScrollablePane
{
public:
    // The engine is not owned; output chooses the MIDI outputs, else the inputs.
    CMIDIDevicesSelectPane(Audio::Engine::CAudioMIDIEngine* engine, bool output,
                           Audio::MIDIIO::IMIDISystem& midiSystem = Audio::GetMIDISystem());
    ~CMIDIDevicesSelectPane() override;

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

    GUI::Widgets::CDropDownList& GetModeList() { return m_modeList; }
    int GetCheckBoxCount() const { return int(m_checkBoxes.size()); }
    GUI::Widgets::CCheckBoxBase& GetCheckBox(int index) { return *m_checkBoxes[std::size_t(index)]; }
    // The text before the mode list (null before the pane is built).
    GUI::LightWidgets::CTextLightWidget* GetLabel() { return m_label.get(); }
    // The device name texts as laid out (their widths are cut to the row).
    GUI::LightWidgets::CTextLightWidget& GetNameText(int index) { return *m_names[std::size_t(index)]; }
    // Whether the check list is displayed.
    bool IsCheckListShown() const;

    // The pane's device flag: false (and nothing written) outside the engine's list.
    bool IsDeviceActive(int index) const;
    void SetDeviceActive(int index, bool active);

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CMIDIDevicesSelectPane& pane, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_pane(pane)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;
        void OnSize(const GUI::ISizeEvent& event) override;

    private:
        CMIDIDevicesSelectPane& m_pane;
    };

    class CCheckBox : public GUI::Widgets::CCheckBoxBase
    {
    public:
        CCheckBox() : CCheckBoxBase(false) {}

    protected:
        Core::ICommand& GetClickHandler() override { return m_nothing; }

    private:
        class CNothing : public virtual Core::ICommand
        {
        public:
            void Execute() override {}
        } m_nothing;
    };

    class CCheckCommand : public virtual Core::ICommand
    {
    public:
        CCheckCommand(CMIDIDevicesSelectPane& pane, int index) : m_pane(pane), m_index(index) {}
        void Execute() override { m_pane.OnDeviceCheckClicked(m_index); }

    private:
        CMIDIDevicesSelectPane& m_pane;
        int m_index;
    };

    bool OnCreated();
    void OnSized();
    void ClearDeviceList();
    int GetMode() const;
    void OnModeChanged();
    void OnDeviceCheckClicked(int index);
    int DeviceCount() const;

    Audio::Engine::CAudioMIDIEngine* m_engine;
    const bool m_output;
    Audio::MIDIIO::IMIDISystem& m_midiSystem;
    CEvents m_events;
    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    GUI::LightWidgets::CGraphicsLightWidget m_contentRoot{new Graphics::C2DEmptyGraphics(true, false), true};
    GUI::CLightWidgetAdapter m_adapter{&m_contentRoot, false};
    GUI::Widgets::CDropDownList m_modeList;
    Core::TCommand<CMIDIDevicesSelectPane> m_modeCommand{this, &CMIDIDevicesSelectPane::OnModeChanged};
    std::vector<std::unique_ptr<CCheckBox>> m_checkBoxes;
    std::vector<std::unique_ptr<CCheckCommand>> m_checkCommands;
    std::vector<std::unique_ptr<GUI::LightWidgets::CTextLightWidget>> m_names;
    std::unique_ptr<GUI::LightWidgets::CTextLightWidget> m_label;
    Layout::ILayoutCell* m_checkListCell = nullptr;
    Layout::ILayoutCell* m_contentCell = nullptr;
};

} // namespace Orvel::App
