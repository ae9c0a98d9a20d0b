/*
 * Runs a dialog whose controls write straight into the given CProcessorIOMap. The constructor
 * makes the count parameters, the channel menus and their commands once; BuildContent puts them
 * among labels and layout cells when the native window is created, and ClearContent drops those
 * again. A changed count arrives in OnCountChanged, which shows or hides rows and refills the
 * menus from the map, while m_updating keeps the refill from counting as a choice. In the map -1
 * means "Automatic" for a count and "None" for a mapping, so list items stand one place after
 * their value. Finish records the answer that RunModal returns.
 */
#include "hosting/windows/AudioPluginIOWindow.h"

#include "datamodel/processing/ProcessInfo.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Orvel::Audio::Hosting
{

using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

namespace
{

// Parameter value types: 0 on/off, 1 whole numbers.
constexpr int kIOWindowFlagType = 0;
constexpr int kIOWindowCountType = 1;
constexpr int kIOWindowLabelWidth = 120;
constexpr int kIOWindowListWidth = 140;
// Every channel row has this width: the number text takes what it needs and the menu gets the
// rest.
constexpr int kIOWindowRowWidth = 140;

// Channel count from the processor's process info. It sets how many menus and rows exist and how
// far the count list goes. Without a processor it is 0, so no menus are made and the count list
// offers only "Automatic" and the entry for 0.
int IOWindowMainChannels(const Plugin::IAudioProcessor* processor, bool inputs)
{
    if (processor == nullptr)
    {
        return 0;
    }
    const DSP::IProcessInfo& info = processor->GetProcessInfo();
    return inputs ? info.GetInputs().GetCount() : info.GetOutputs().GetCount();
}

// Channel count of the I/O configuration in use now, which may differ from the main one; it only
// supplies the number shown in "Automatic (n)".
int IOWindowCurrentChannels(const Plugin::IAudioProcessor* processor, bool inputs)
{
    if (processor == nullptr)
    {
        return 0;
    }
    const DSP::IIOConfiguration& current = processor->GetCurrentIOConfiguration();
    return inputs ? current.GetInputs().GetCount() : current.GetOutputs().GetCount();
}

// The format must hold exactly one int conversion. Results longer than 63 characters are cut off
// by snprintf, which still ends the text with a null.
std::string IOWindowFormat(const char* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

// Gives a count parameter the range -1 to max, with -1 for automatic as the default. For max = 2
// the values are -1, 0, 1 and 2, which agree in number and order with the four items AddCountList
// adds.
void IOWindowDescribeCount(DataModel::Objects::CParamInfo& info, int max)
{
    info.SetType(kIOWindowCountType);
    info.SetMin(-1.0);
    info.SetDefault(-1.0);
    info.SetMax(max);
}

} // namespace

// The three parameters wrap getter and setter pairs of the map, so moving a control changes the
// map at once and nothing is left to apply on "Ok". Menus and commands are made here and not with
// the content, so they outlast the native window and can be placed in a new one.
CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap& ioMap, Plugin::IAudioProcessor* processor,
                                           int hostInputsCount, int hostOutputsCount)
    : GUI::CWidgetEventsTarget(&GUI::CWindow::GetEventsTarget()),
      m_ioMap(ioMap),
      m_processor(processor),
      m_hostInputsCount(hostInputsCount),
      m_hostOutputsCount(hostOutputsCount),
      m_inputsCountParam(&ioMap, &DSP::CProcessorIOMap::GetInputsCount, &DSP::CProcessorIOMap::SetInputsCount),
      m_outputsCountParam(&ioMap, &DSP::CProcessorIOMap::GetOutputsCount, &DSP::CProcessorIOMap::SetOutputsCount),
      m_muteParam(&ioMap, &DSP::CProcessorIOMap::GetMuteUnusedChannels, &DSP::CProcessorIOMap::SetMuteUnusedChannels),
      m_okCommand(this, &CAudioPluginIOWindow::OnOk, &GetThreadInvoker()),
      m_cancelCommand(this, &CAudioPluginIOWindow::OnCancel, &GetThreadInvoker())
{
    const int inputs = IOWindowMainChannels(processor, true);
    const int outputs = IOWindowMainChannels(processor, false);
    IOWindowDescribeCount(m_inputsCountParam.GetWritableInfo(), inputs);
    IOWindowDescribeCount(m_outputsCountParam.GetWritableInfo(), outputs);
    DataModel::Objects::CParamInfo& mute = m_muteParam.GetWritableInfo();
    mute.SetType(kIOWindowFlagType);
    mute.SetMin(0.0);
    mute.SetDefault(0.0);
    mute.SetMax(1.0);
    m_inputsCountParam.GetValueChangedEvent().AddListener(&m_inputsCountChanged);
    m_outputsCountParam.GetValueChangedEvent().AddListener(&m_outputsCountChanged);

    // One handler serves all menus of a side; each command carries the index of its menu as the
    // argument. Menus and commands are added in pairs, so equal indices belong together, which the
    // destructor relies on when it disconnects them.
    const auto makeMenus = [this](int count, auto& menus, auto& commands, void (CAudioPluginIOWindow::*handler)(int))
    {
        for (int i = 0; i < count; ++i)
        {
            menus.push_back(std::make_unique<GUI::Widgets::CDropDownList>());
            commands.push_back(
                std::make_unique<CMenuCommand>(Core::TArgCommand<CAudioPluginIOWindow, int>(this, handler), i, 0));
            menus.back()->GetSelectionChangedEvent().AddListener(commands.back().get());
        }
    };
    makeMenus(inputs, m_inputChannelMenus, m_inputMenuCommands, &CAudioPluginIOWindow::OnInputChannelSelected);
    makeMenus(outputs, m_outputChannelMenus, m_outputMenuCommands, &CAudioPluginIOWindow::OnOutputChannelSelected);
    // Sized once to match the menus, so that BuildChannelColumn can store row i by index.
    // ClearContent resets the entries to null but keeps the size.
    m_inputRows.assign(m_inputChannelMenus.size(), nullptr);
    m_outputRows.assign(m_outputChannelMenus.size(), nullptr);

    GetDefaultButtonManager().AddButton(&m_okButton);
    m_okButton.GetClickedEvent().AddListener(&m_okCommand);
    m_cancelButton.GetClickedEvent().AddListener(&m_cancelCommand);
    SetCloseOnEscape(true);
}

CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    // The window goes first, while its content and this events target still exist.
    DestroyNative();
    // Does nothing if OnDestroy has already cleared the content: the root cell is then null and
    // the list of created objects empty.
    ClearContent();
    GetDefaultButtonManager().RemoveAllButtons();
    m_okButton.GetClickedEvent().Disconnect(&m_okCommand);
    m_cancelButton.GetClickedEvent().Disconnect(&m_cancelCommand);
    for (size_t i = 0; i < m_inputChannelMenus.size(); ++i)
    {
        m_inputChannelMenus[i]->GetSelectionChangedEvent().Disconnect(m_inputMenuCommands[i].get());
    }
    for (size_t i = 0; i < m_outputChannelMenus.size(); ++i)
    {
        m_outputChannelMenus[i]->GetSelectionChangedEvent().Disconnect(m_outputMenuCommands[i].get());
    }
    // The two count commands are declared after the parameters and so are destroyed before them;
    // disconnecting here leaves no parameter holding a pointer to a dead command.
    m_inputsCountParam.GetValueChangedEvent().Disconnect(&m_inputsCountChanged);
    m_outputsCountParam.GetValueChangedEvent().Disconnect(&m_outputsCountChanged);
}

bool CAudioPluginIOWindow::CreateStep(WinUi::HWND owner)
{
    return CreateAsDialog(owner, kWindowFlags);
}

bool CAudioPluginIOWindow::RunModal(WinUi::HWND parent)
{
    // Reset for each run, because only Finish(true) sets it: a failed creation, Escape or the
    // close box then answers false without code of its own.
    m_result = false;
    // Hidden until it has been centred, so that it does not appear in one place and jump to
    // another.
    SetVisible(false);
    if (!Create(parent) || GetHandle() == nullptr)
    {
        return false;
    }
    GUI::CenterWindowOnOwner(*this);
    SetVisible(true);
    BringToFront();
    GUI::CWindow::RunModal(true);
    return m_result;
}

bool CAudioPluginIOWindow::OnCreate(const GUI::IWindowCreateEvent& event)
{
    GUI::CWidgetEventsTarget::OnCreate(event);
    BuildContent();
    return true;
}

void CAudioPluginIOWindow::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    // Frees the labels, cells and parameter controls made for this window. The channel menus and
    // the two buttons are members and stay.
    ClearContent();
}

// Content ----------------------------------------------------------------------------------

Layout::ILayoutCell* CAudioPluginIOWindow::AddText(const char* text, int width)
{
    GUI::IWidget* content = GUI::GetOrMakeWindowContent(*this);
    auto label = std::make_shared<GUI::LightWidgets::CTextLightWidget>(true, width <= 0);
    label->GetText().SetValue(text);
    Graphics::CTextFormat format = label->GetDrawer().GetTextFormat();
    format.horizontalAlignment = 0;
    format.verticalAlignment = 1;
    label->GetDrawer().SetTextFormat(format);
    if (width > 0)
    {
        label->GetDrawer().SetAutoSizeFlags(false, true);
        label->SetSize({width, label->GetSize().height});
    }
    auto host = std::make_shared<GUI::CLightWidgetAdapter>(label.get(), false);
    host->Create(*content);
    host->SetVisible(true);
    label->SetVisible(true);
    auto cell = std::make_shared<GUI::CWidgetLayoutCell>(host.get(), 0, 0, 0, ELayoutType::Vertical);
    // The order matters: ClearContent deletes from the back, so the cell goes before the host it
    // points to, and the host before its label.
    m_createdObjects.push_back(label);
    m_createdObjects.push_back(host);
    m_createdObjects.push_back(cell);
    return cell.get();
}

// Makes the drop-down list bound to a count parameter. Its items must follow the parameter's
// range: first the one for -1, then one for each count from 0 to the main channel count.
CGUISysParamDropDownList* CAudioPluginIOWindow::AddCountList(CCountParam& param, bool inputs)
{
    GUI::IWidget* content = GUI::GetOrMakeWindowContent(*this);
    auto list = std::make_shared<CGUISysParamDropDownList>(&param, false);
    list->Create(*content);
    const int channels = IOWindowMainChannels(m_processor, inputs);
    const int count = inputs ? m_ioMap.GetInputsCount() : m_ioMap.GetOutputsCount();
    // The number is added only while the count is automatic: with -1 in the map and 2 channels in
    // use the item reads "Automatic (2)", with a fixed count just "Automatic". The temporary
    // string behind c_str() lives until AddItem has returned.
    list->AddItem(count < 0
                      ? IOWindowFormat("Automatic (%d)", IOWindowCurrentChannels(m_processor, inputs)).c_str()
                      : "Automatic");
    for (int k = 0; k <= channels; ++k)
    {
        std::string text = IOWindowFormat(inputs ? "%d Inputs" : "%d Outputs", k);
        if (k == 1)
        {
            // Drops the plural s, so "1 Inputs" becomes "1 Input".
            text.pop_back();
        }
        list->AddItem(text.c_str());
    }
    list->Refresh();
    list->SetSize({kIOWindowListWidth, list->GetSize().height});
    list->SetVisible(true);
    m_createdObjects.push_back(list);
    return list.get();
}

// Builds the title and the channel rows of one side and notes the title and row cells in the
// members that UpdateRowsDisplay switches. All rows are built, whatever the present count, so that
// a change of count only needs to show or hide them.
Layout::ILayoutCell* CAudioPluginIOWindow::BuildChannelColumn(bool inputs)
{
    GUI::IWidget* content = GUI::GetOrMakeWindowContent(*this);
    auto column = std::make_shared<CGroupLayoutCell>(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
    column->SetAutoWidth(true);
    column->SetAutoHeight(true);
    m_createdObjects.push_back(column);
    Layout::ILayoutCell* title = AddText(inputs ? "Input Channels" : "Output Channels", 0);
    column->AddChild(title, CLayoutOptions(), 0);
    (inputs ? m_inputChannelsLabel : m_outputChannelsLabel) = title;

    auto rows = std::make_shared<CGroupLayoutCell>(Core::C2DSize(0, 0), 4, 4, 0, ELayoutType::Vertical);
    rows->SetAutoWidth(true);
    rows->SetAutoHeight(true);
    // Together with the maximum height this makes rows that no longer fit continue beside the
    // first ones.
    rows->SetReflow(true);
    rows->SetMaxSize({-1, kMaxRowsHeight});
    m_createdObjects.push_back(rows);
    column->AddChild(rows.get(), CLayoutOptions(), 0);

    auto& menus = inputs ? m_inputChannelMenus : m_outputChannelMenus;
    auto& rowCells = inputs ? m_inputRows : m_outputRows;
    for (size_t i = 0; i < menus.size(); ++i)
    {
        auto row = std::make_shared<CGroupLayoutCell>(Core::C2DSize(kIOWindowRowWidth, 0), 0, 0, 1,
                                                      ELayoutType::Horizontal);
        row->SetAutoWidth(false);
        row->SetAutoHeight(true);
        row->SetFixedWidth({kIOWindowRowWidth, 0});
        m_createdObjects.push_back(row);
        // Numbers start at 1 and have at least two digits: index 0 gives "01." and index 9 gives
        // "10.".
        row->AddChild(AddText(IOWindowFormat("%02d.", static_cast<int>(i) + 1).c_str(), 0), CLayoutOptions(), 0);
        GUI::Widgets::CDropDownList& menu = *menus[i];
        // The menu object already exists; only its native part is made here, under the content of
        // the present window. Its layout cell is new each time and belongs to m_createdObjects.
        menu.Create(*content);
        menu.SetVisible(true);
        auto menuCell = std::make_shared<GUI::CWidgetLayoutCell>(&menu, 0, 0, 0, ELayoutType::Vertical);
        m_createdObjects.push_back(menuCell);
        CLayoutOptions flexible;
        // The menu is the only flexible part of the row, so it fills the width that the number
        // leaves free.
        flexible.SetFlex(1.0);
        row->AddChild(menuCell.get(), flexible, 0);
        rows->AddChild(row.get(), CLayoutOptions(), 0);
        rowCells[i] = row.get();
    }
    return column.get();
}

void CAudioPluginIOWindow::BuildContent()
{
    GUI::IWidget* content = GUI::GetOrMakeWindowContent(*this);
    if (content == nullptr)
    {
        return;
    }
    // Starts from nothing, so that a second build neither leaks the root cell nor adds the
    // controls twice.
    ClearContent();
    // Owned by the plain pointer and not by m_createdObjects; ClearContent deletes it.
    m_rootCell = new GUI::CWidgetLayoutCell(content, 15, 10, 4, ELayoutType::Vertical);
    m_rootCell->SetUserResizable(false);
    m_rootCell->SetAutoWidth(true);
    m_rootCell->SetAutoHeight(true);
    // Stays open until EndLayoutChange below, around all the AddChild calls, so the layout is
    // worked out once for the finished content.
    m_rootCell->BeginLayoutChange();

    // These helpers hand what they make to m_createdObjects and return a plain pointer, valid
    // until ClearContent.
    const auto addRow = [this](int spacing)
    {
        auto row = std::make_shared<CGroupLayoutCell>(Core::C2DSize(0, 0), 0, 0, spacing, ELayoutType::Horizontal);
        row->SetAutoWidth(true);
        row->SetAutoHeight(true);
        m_createdObjects.push_back(row);
        return row.get();
    };
    const auto addSpacer = [this](int height)
    {
        auto spacer = std::make_shared<CGroupLayoutCell>(Core::C2DSize(0, height), 0, 0, 0, ELayoutType::Vertical);
        spacer->SetFixedSize({0, height});
        m_createdObjects.push_back(spacer);
        return spacer.get();
    };
    const auto addControl = [this](GUI::IWidget& widget)
    {
        auto cell = std::make_shared<GUI::CWidgetLayoutCell>(&widget, 0, 0, 0, ELayoutType::Vertical);
        m_createdObjects.push_back(cell);
        return cell.get();
    };

    // Counts.
    for (const bool inputs : {true, false})
    {
        CGroupLayoutCell* row = addRow(0);
        row->AddChild(AddText(inputs ? "Audio Inputs:" : "Audio Outputs:", kIOWindowLabelWidth), CLayoutOptions(), 0);
        CGUISysParamDropDownList* list = AddCountList(inputs ? m_inputsCountParam : m_outputsCountParam, inputs);
        (inputs ? m_inputsCountList : m_outputsCountList) = list;
        row->AddChild(addControl(*list), CLayoutOptions(), 0);
        m_rootCell->AddChild(row, CLayoutOptions(), 0);
    }
    m_rootCell->AddChild(addSpacer(8), CLayoutOptions(), 0);

    // Channels.
    CGroupLayoutCell* channels = addRow(4);
    channels->SetInternalAlign({EHAlign::Center, EVAlign::Center});
    CLayoutOptions top;
    top.SetHAlign(EHAlign::Center);
    top.SetVAlign(EVAlign::Top);
    channels->AddChild(BuildChannelColumn(true), top, 0);
    channels->AddChild(BuildChannelColumn(false), top, 0);
    m_rootCell->AddChild(channels, CLayoutOptions(), 0);
    // Needs both columns in place, since it works on the title and row cells they have just
    // stored; the menus likewise must have been created before they are filled.
    UpdateRowsDisplay();
    FillChannelMenus();

    // Mute.
    CGroupLayoutCell* muteRow = addRow(5);
    // Bound to the map through its parameter like the counts, but without a listener here, as no
    // other control depends on it.
    auto mute = std::make_shared<CGUISysParamCheckBox>(&m_muteParam, false);
    mute->Create(*content);
    mute->SetVisible(true);
    m_muteCheckBox = mute.get();
    m_createdObjects.push_back(mute);
    muteRow->AddChild(addControl(*mute), CLayoutOptions(), 0);
    muteRow->AddChild(AddText("Mute unused channels", 0), CLayoutOptions(), 0);
    m_rootCell->AddChild(muteRow, CLayoutOptions(), 0);
    m_rootCell->AddChild(addSpacer(4), CLayoutOptions(), 0);

    // Buttons.
    CGroupLayoutCell* buttons = addRow(0);
    m_okButton.Create(*content);
    m_cancelButton.Create(*content);
    m_okButton.SetCaption("Ok");
    m_cancelButton.SetCaption("Cancel");
    m_okButton.SetVisible(true);
    m_cancelButton.SetVisible(true);
    buttons->AddChild(addControl(m_okButton), CLayoutOptions(), 0);
    buttons->AddChild(addControl(m_cancelButton), CLayoutOptions(), 0);
    CLayoutOptions right;
    right.SetHAlign(EHAlign::Right);
    right.SetVAlign(EVAlign::Center);
    m_rootCell->AddChild(buttons, right, 0);
    GetDefaultButtonManager().SetDefaultButton(&m_okButton);

    m_rootCell->EndLayoutChange();
    m_rootCell->UpdateLayout();
    m_rootCell->SetAutoLayout(true, true);
}

// Returns to the state before BuildContent and may be called repeatedly. The root lets go of its
// children and is deleted first, and the accessor pointers are set to null before the objects
// behind them go.
void CAudioPluginIOWindow::ClearContent()
{
    if (m_rootCell != nullptr)
    {
        m_rootCell->RemoveAllChildren();
        delete m_rootCell;
        m_rootCell = nullptr;
    }
    m_inputChannelsLabel = nullptr;
    m_outputChannelsLabel = nullptr;
    std::fill(m_inputRows.begin(), m_inputRows.end(), nullptr);
    std::fill(m_outputRows.begin(), m_outputRows.end(), nullptr);
    m_inputsCountList = nullptr;
    m_outputsCountList = nullptr;
    m_muteCheckBox = nullptr;
    // Cells before the widgets they lay out, widgets before their texts: the reverse of creation.
    while (!m_createdObjects.empty())
    {
        // Taken off one by one because vector::clear() does not promise an order of destruction.
        m_createdObjects.pop_back();
    }
}

// Shows the first rows up to the count in the map. With 4 input rows and a count of 2, rows 0 and
// 1 are shown and rows 2 and 3 hidden; a count of 0 or -1 hides all rows and the title, so
// channels can be assigned only under a fixed count.
void CAudioPluginIOWindow::UpdateRowsDisplay()
{
    const int inputs = m_ioMap.GetInputsCount();
    const int outputs = m_ioMap.GetOutputsCount();
    const auto show = [](Layout::ILayoutCell* cell, bool display)
    {
        // Cells are null while no content exists, and a count parameter can still change then
        // through its accessor.
        if (cell != nullptr)
        {
            cell->SetDisplay(display);
        }
    };
    show(m_inputChannelsLabel, inputs > 0);
    show(m_outputChannelsLabel, outputs > 0);
    for (size_t k = 0; k < m_inputRows.size(); ++k)
    {
        show(m_inputRows[k], static_cast<int>(k) < inputs);
    }
    for (size_t k = 0; k < m_outputRows.size(); ++k)
    {
        show(m_outputRows[k], static_cast<int>(k) < outputs);
    }
}

// Refills every menu from the map, including those in hidden rows. The flag is set because
// clearing and selecting can raise the same event as a choice by the user, which would write
// half-filled menus back into the map.
void CAudioPluginIOWindow::FillChannelMenus()
{
    m_updating = true;
    const auto fill = [](GUI::Widgets::CDropDownList& menu, int hostCount, int mapping)
    {
        menu.RemoveAllItems();
        menu.AddItem("None");
        for (int c = 1; c <= hostCount; ++c)
        {
            menu.AddItem(IOWindowFormat("Channel %d", c).c_str());
        }
        // Item 0 is "None", so mapping -1 selects item 0 and mapping 0 selects "Channel 1". A
        // mapping past the host's channels shows "None": with 2 host channels there are 3 items,
        // and mapping 5 would need item 6.
        menu.SetSelectedIndex(mapping + 1 < menu.GetItemCount() ? mapping + 1 : 0);
    };
    for (size_t k = 0; k < m_inputChannelMenus.size(); ++k)
    {
        fill(*m_inputChannelMenus[k], m_hostInputsCount, m_ioMap.GetInputMapping(static_cast<int>(k)));
    }
    for (size_t k = 0; k < m_outputChannelMenus.size(); ++k)
    {
        fill(*m_outputChannelMenus[k], m_hostOutputsCount, m_ioMap.GetOutputMapping(static_cast<int>(k)));
    }
    m_updating = false;
}

// Serves both counts. The menus are refilled as well, so that they show the mappings the map holds
// after the change.
void CAudioPluginIOWindow::OnCountChanged()
{
    UpdateRowsDisplay();
    FillChannelMenus();
}

void CAudioPluginIOWindow::OnInputChannelSelected(int index)
{
    if (!m_updating)
    {
        // The reverse of the step in FillChannelMenus: "None" at item 0 stores -1, "Channel 3" at
        // item 3 stores 2.
        m_ioMap.SetInputMapping(index, m_inputChannelMenus[index]->GetSelectedIndex() - 1);
    }
}

void CAudioPluginIOWindow::OnOutputChannelSelected(int index)
{
    if (!m_updating)
    {
        m_ioMap.SetOutputMapping(index, m_outputChannelMenus[index]->GetSelectedIndex() - 1);
    }
}

void CAudioPluginIOWindow::OnOk()
{
    Finish(true);
}

void CAudioPluginIOWindow::OnCancel()
{
    Finish(false);
}

// Common end of "Ok" and "Cancel". The map is neither written nor restored here, so after "Cancel"
// it still holds the edits and only the answer tells the caller to drop it. The answer is stored
// before the window goes, since RunModal reads it afterwards.
void CAudioPluginIOWindow::Finish(bool confirmed)
{
    m_result = confirmed;
    // Without a native window there is nothing left to close, for instance when it has gone before
    // the command runs.
    if (GetHandle() != nullptr)
    {
        DestroyNative();
    }
}

} // namespace Orvel::Audio::Hosting
