/*
 * Builds a page of MIDI inputs or outputs when its window is created and keeps the engine in step
 * with what the user picks there. The create event leads to OnCreated, which fills the mode list
 * and the device rows from the engine and then attaches command objects. Those commands bring
 * later changes back to OnModeChanged and OnDeviceCheckClicked, which call the engine's setters.
 * Check boxes, commands and name texts sit in parallel vectors whose index is the device index.
 * The destroy event and the destructor both end in ClearDeviceList, which takes the widgets apart
 * in dependency order.
 */
#include "app/MIDIDevicesSelectPane.h"

#include "engine/AudioMIDIEngine.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"

namespace Orvel::App
{

using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

// The qualified call reaches the base class's event target and bypasses the override, which would
// return m_events itself and chain it to itself. The engine pointer is just stored here, but it
// must be valid once the window is created, because GetMode dereferences it.
CMIDIDevicesSelectPane::CMIDIDevicesSelectPane(Audio::Engine::CAudioMIDIEngine* engine, bool output,
                                               Audio::MIDIIO::IMIDISystem& midiSystem)
    : m_engine(engine), m_output(output), m_midiSystem(midiSystem), m_events(*this, &CScrollablePane::GetEventsTarget())
{
}

CMIDIDevicesSelectPane::~CMIDIDevicesSelectPane()
{
    // The content is detached before the widgets it shows are freed. The window is destroyed in
    // this body because m_events and the other members still exist here; they are gone by the time
    // the base destructor runs.
    SetContent(nullptr, false);
    ClearDeviceList();
    DestroyNative();
}

int CMIDIDevicesSelectPane::DeviceCount() const
{
    // The system is asked on each call, so the result can differ from the number of check boxes,
    // which is fixed when the page is built.
    auto& devices = m_output ? m_midiSystem.GetOutputDevices() : m_midiSystem.GetInputDevices();
    return devices.GetCount();
}

bool CMIDIDevicesSelectPane::IsDeviceActive(int index) const
{
    // The engine keeps one flag per device it knew of; a device the system lists
    // beyond those has no flag to read.
    if (index < 0 || index >= DeviceCount())
        return false;
    return m_output ? m_engine->IsMIDIOutputActive(index) : m_engine->IsMIDIInputActive(index);
}

void CMIDIDevicesSelectPane::SetDeviceActive(int index, bool active)
{
    if (index < 0 || index >= DeviceCount())
        return;
    if (m_output)
        m_engine->SetMIDIOutputActive(index, active);
    else
        m_engine->SetMIDIInputActive(index, active);
}

int CMIDIDevicesSelectPane::GetMode() const
{
    // The mode number doubles as the index in the mode list: 0 is "None", 1 is "All" and 2 is
    // "Selection...". The order of the AddItem calls in OnCreated must keep to this.
    return m_output ? m_engine->GetMIDIOutputsMode() : m_engine->GetMIDIInputsMode();
}

bool CMIDIDevicesSelectPane::IsCheckListShown() const
{
    return m_checkListCell != nullptr && m_checkListCell->GetDisplay();
}

bool CMIDIDevicesSelectPane::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // If the chained target refuses the creation, nothing is built and the refusal is passed on.
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_pane.OnCreated();
}

void CMIDIDevicesSelectPane::CEvents::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    m_pane.ClearDeviceList();
}

void CMIDIDevicesSelectPane::CEvents::OnSize(const GUI::ISizeEvent& event)
{
    GUI::CWidgetEventsTarget::OnSize(event);
    m_pane.OnSized();
}

bool CMIDIDevicesSelectPane::OnCreated()
{
    m_adapter.Create(*this);
    SetContent(&m_adapter, false);
    SetVerticalScrollEnabled(true);

    m_root = std::make_unique<GUI::CWidgetLayoutCell>(this, 0, 0, 0, ELayoutType::Stack);
    // The pane lays out its content only: its parent places it.
    m_root->SetPositionsWidget(false);
    // Automatic layout stays off while the tree is incomplete; the end of this method turns it on
    // once all rows are in place.
    m_root->SetAutoLayout(false, false);
    m_root->SetAutoWidth(false);
    m_root->SetAutoHeight(false);

    auto* content = new GUI::CWidgetLayoutCell(&m_adapter, 10, 5, 0, ELayoutType::Vertical);
    content->SetAutoHeight(true);
    // The minimum height alone stays under the visible height: a client height of 400 gives 399.
    // OnSized repeats this sum whenever the pane changes size.
    content->SetMinSize({0, GetClientSize().height - 1});
    m_contentCell = content;

    auto* header = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 5, 10, ELayoutType::Horizontal);
    header->SetAutoWidth(true);
    header->SetAutoHeight(true);
    content->AddChild(header, CLayoutOptions(), 1);
    m_label = std::make_unique<GUI::LightWidgets::CTextLightWidget>(true, true);
    m_label->GetText().SetValue(m_output ? "Active MIDI output devices:" : "Active MIDI input devices:");
    m_contentRoot.AddChild(m_label.get(), 0, nullptr);
    header->AddChild(new GUI::CLightWidgetLayoutCell(m_label.get(), 0, 0, 0, ELayoutType::Vertical),
                     CLayoutOptions(), 1);
    m_modeList.Create(m_adapter);
    m_modeList.RemoveAllItems();
    m_modeList.AddItem("None");
    m_modeList.AddItem("All");
    m_modeList.AddItem("Selection...");
    // The engine's mode is shown before the list listens, so building changes nothing.
    m_modeList.SetSelectedIndex(GetMode());
    m_modeList.GetSelectionChangedEvent().AddListener(&m_modeCommand);
    // Wide enough for "Selection..." beside the list's arrow.
    m_modeList.SetSize({140, m_modeList.GetSize().height});
    m_modeList.SetVisible(true);
    header->AddChild(new GUI::CWidgetLayoutCell(&m_modeList, 0, 0, 0, ELayoutType::Vertical), CLayoutOptions(), 1);

    CLayoutOptions contentOptions;
    contentOptions.SetHAlign(EHAlign::Center);
    contentOptions.SetVAlign(EVAlign::Top);
    contentOptions.SetWidth(0.9);
    m_root->AddChild(content, contentOptions, 1);

    auto* checkList = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
    checkList->SetAutoHeight(true);
    CLayoutOptions fullWidth;
    fullWidth.SetWidth(1.0);
    content->AddChild(checkList, fullWidth, 1);
    m_checkListCell = checkList;
    checkList->SetDisplay(m_modeList.GetSelectedIndex() == 2);

    auto& devices = m_output ? m_midiSystem.GetOutputDevices() : m_midiSystem.GetInputDevices();
    // The rows are made for the devices listed at this moment; one that appears later gets no row
    // until the page is built again.
    const int count = devices.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const bool active = IsDeviceActive(i);
        auto* row = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 10, ELayoutType::Horizontal);
        row->SetAutoHeight(true);
        CLayoutOptions rowOptions;
        rowOptions.SetHAlign(EHAlign::Left);
        rowOptions.SetVAlign(EVAlign::Center);
        rowOptions.SetWidth(1.0);
        checkList->AddChild(row, rowOptions, 1);

        m_checkBoxes.push_back(std::make_unique<CCheckBox>());
        CCheckBox& box = *m_checkBoxes.back();
        box.Create(m_adapter);
        // The state is set before the click listener is attached, so showing it cannot be taken
        // for a user's choice and sent to the engine.
        box.SetChecked(active);
        // The event is given the command's raw address. Holding each command by unique_ptr keeps
        // that address stable when the vector grows.
        m_checkCommands.push_back(std::make_unique<CCheckCommand>(*this, i));
        box.GetClickedEvent().AddListener(m_checkCommands.back().get());
        auto* boxCell = new GUI::CWidgetLayoutCell(&box, 0, 0, 0, ELayoutType::Vertical);
        boxCell->SetManagesVisibility(true);
        boxCell->SetWidgetVisible(true);
        row->AddChild(boxCell, CLayoutOptions(), 1);

        m_names.push_back(std::make_unique<GUI::LightWidgets::CTextLightWidget>(true, true));
        auto& name = *m_names.back();
        Graphics::CTextFormat format;
        format.flags = 1;
        format.verticalAlignment = 1;
        format.horizontalAlignment = 0;
        name.GetDrawer().SetTextFormat(format);
        name.GetDrawer().SetFitText(Graphics::kTextFitEllipsis);
        const char* text = devices.GetAt(i).GetName();
        name.GetText().SetValue(text != nullptr ? text : "");
        // Measured once at its text's size; the row cuts it from then on.
        name.GetDrawer().SetAutoSize(false);
        m_contentRoot.AddChild(&name, 0, nullptr);
        auto* nameCell = new GUI::CLightWidgetLayoutCell(&name, 0, 0, 0, ELayoutType::Vertical);
        // With no minimum width and a flex share, the name takes what the check box leaves of the
        // row and may become narrower than its text, which then ends in an ellipsis.
        nameCell->SetMinSize({0, 0});
        CLayoutOptions rest;
        rest.SetFlex(1.0);
        row->AddChild(nameCell, rest, 1);
    }

    m_root->SetAutoLayout(true, true);
    m_modeList.Invalidate();
    return true;
}

void CMIDIDevicesSelectPane::OnSized()
{
    // A size event can arrive before the content is built or after ClearDeviceList, when there is
    // no cell to adjust.
    if (m_contentCell != nullptr)
        m_contentCell->SetMinSize({0, GetClientSize().height - 1});
}

void CMIDIDevicesSelectPane::OnModeChanged()
{
    const int selected = m_modeList.GetSelectedIndex();
    if (m_checkListCell != nullptr)
        m_checkListCell->SetDisplay(m_modeList.GetSelectedIndex() == 2);
    if (selected >= 0 && selected <= 2)
    {
        // The engine gets the new mode before the loop below reads the device flags, so the boxes
        // show the state under that mode. An index outside 0 to 2, such as -1 for no selection, is
        // not sent.
        if (m_output)
            m_engine->SetMIDIOutputsMode(selected);
        else
            m_engine->SetMIDIInputsMode(selected);
    }
    for (std::size_t i = 0; i < m_checkBoxes.size(); ++i)
        m_checkBoxes[i]->SetChecked(IsDeviceActive(int(i)));
}

void CMIDIDevicesSelectPane::OnDeviceCheckClicked(int index)
{
    if (index < 0 || index >= int(m_checkBoxes.size()))
        return;
    // The box's own state is what gets sent, so the click event has to come after the box has
    // toggled.
    SetDeviceActive(index, m_checkBoxes[std::size_t(index)]->IsChecked());
}

void CMIDIDevicesSelectPane::ClearDeviceList()
{
    // The layout tree goes first because its cells refer to the widgets freed below. The two raw
    // cell pointers lead into that tree, so they are nulled with it; the methods that use them
    // later test for null.
    m_root.reset();
    m_checkListCell = nullptr;
    m_contentCell = nullptr;
    for (std::size_t i = 0; i < m_checkBoxes.size(); ++i)
    {
        // Each listener is disconnected while its command still exists, since the event would
        // otherwise keep a dangling pointer. Box i belongs with command i, so the two vectors must
        // stay equally long.
        m_checkBoxes[i]->GetClickedEvent().Disconnect(m_checkCommands[i].get());
        m_checkBoxes[i]->DestroyNative();
    }
    m_modeList.GetSelectionChangedEvent().Disconnect(&m_modeCommand);
    m_checkBoxes.clear();
    m_checkCommands.clear();
    // The name texts and the label were added to this root as raw pointers, so they are taken out
    // of it before their owners release them.
    m_contentRoot.RemoveAllChildren();
    m_names.clear();
    m_label.reset();
}

} // namespace Orvel::App
