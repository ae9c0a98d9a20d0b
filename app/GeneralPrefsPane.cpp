// The General pane's frame: its engine wrappers and controls, the rows it builds each
// time its native window is made, the lookup of their texts, and the tap tempo set-up.
// The lists' contents and choices are in GeneralPrefsPaneDevices.cpp and
// GeneralPrefsPaneRates.cpp.

#include "app/GeneralPrefsPane.h"

#include "engine/AudioMIDIEngine.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui_controls.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/setup/ActionTriggerSetupDialog.h"

#include <cstdio>
#include <string>

namespace Orvel::App
{

using Audio::Engine::CAudioMIDIEngine;
using DataModel::Objects::CParamInfo;
using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

namespace
{
constexpr int kLabelWidth = 120;
constexpr int kListWidth = 200;
// The configuration names carry their channel counts ("Mono > Stereo (1 in-2 out)").
constexpr int kConfigurationListWidth = 260;
constexpr int kValueRowMaxWidth = 320;
// Stands for no limit in one direction of SetMaxSize: value rows are capped in width alone, the
// channel rows in height alone.
constexpr int kUnlimited = 100000;

// Integer settings: kind 1, shown and typed without decimals.
CParamInfo IntegerInfo(double min, double max, double defaultValue)
{
    // The arguments are reordered nowhere: IntegerInfo(0, 2048, 256) gives a range of 0 to 2048
    // with 256 as the default.
    return CParamInfo(1, min, max, defaultValue);
}

// The box shows the bare number in `format` ("120.0" for the tempo, not the
// description's "120.00").
using ValueBox = DataModel::GUIWidgets::CGUISysParamTextEditBox;

// Builds an edit box on a parameter that the pane holds as a member. Those members are declared
// before the boxes, so they are destroyed after them.
std::unique_ptr<ValueBox> MakeValueBox(DataModel::Objects::ICaptureParam* param, const char* format)
{
    auto box = std::make_unique<ValueBox>(param, nullptr);
    auto& converter = box->GetParamTextControl().GetConverter();
    converter.GetNumberFormat().SetFormat(format);
    // The number stands alone in the box; units such as "samples" and "bpm" are separate texts
    // beside it.
    converter.SetTemplate("{value}");
    return box;
}
} // namespace

// `format` must take exactly one int. The result is cut at 31 characters; "%02d." with 2 gives
// "02.".
std::string CGeneralPrefsPane::Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Makes what lives as long as the pane: the wrappers, the control objects and their listeners.
// Native controls and rows come later, in OnCreated, and may be made several times. `engine` must
// not be null, since it is dereferenced here already.
CGeneralPrefsPane::CGeneralPrefsPane(CAudioMIDIEngine* engine, const Audio::Plugin::IConstMIDICCMessage* source,
                                     Audio::IO::IAudioSystem& audioSystem)
    : m_engine(engine), m_source(source), m_audioSystem(audioSystem), m_events(*this, &CWidget::GetEventsTarget()),
      m_status(*engine)
{
    // Ties the posted commands to the constructing thread, so the pane has to be constructed on
    // the GUI thread. Done before the engine events are hooked, as they may post through it.
    m_invoker.AttachToCurrentThread();
    // The configuration has no engine event: the wrapper's own event tells of the
    // list's choices.
    m_configuration = std::make_unique<IntWrapper>(engine, &CAudioMIDIEngine::GetIOConfigurationIndex,
                                                   &CAudioMIDIEngine::SetIOConfigurationIndex);
    const int configurations = engine->GetProcessInfo().GetAlternativeConfigurations().GetCount();
    // The range is that of the list's indices: three configurations give 0 to 2, and none gives 0
    // to 0 rather than an upper bound of -1.
    m_configuration->GetWritableInfo().CopyFrom(
        IntegerInfo(0, configurations > 0 ? configurations - 1 : 0, 0));
    m_bufferSize = std::make_unique<IntWrapper>(engine, &CAudioMIDIEngine::GetBufferSize,
                                                &CAudioMIDIEngine::SetBufferSize,
                                                &engine->GetBufferSizeChangedEvent());
    m_bufferSize->GetWritableInfo().CopyFrom(IntegerInfo(0, 2048, 256));
    m_sampleRate = std::make_unique<RealWrapper>(engine, &CAudioMIDIEngine::GetSampleRate,
                                                 &CAudioMIDIEngine::SetSampleRate,
                                                 &engine->GetSampleRateChangedEvent());
    m_tempo = std::make_unique<RealWrapper>(engine, &CAudioMIDIEngine::GetTempo, &CAudioMIDIEngine::SetTempo,
                                            &engine->GetTempoChangedEvent());
    m_tempo->GetWritableInfo().CopyFrom(CParamInfo(2, 0, 400, 120));
    m_tempoProxy = std::make_unique<DataModel::CCaptureParamTimerProxy>(*m_tempo, GetTimerProvider());
    // Top and bottom share one engine event, so a change of either makes both wrappers look again.
    m_timeSigTop = std::make_unique<IntWrapper>(engine, &CAudioMIDIEngine::GetTimeSigTop,
                                                &CAudioMIDIEngine::SetTimeSigTop,
                                                &engine->GetTimeSignatureChangedEvent());
    m_timeSigTop->GetWritableInfo().CopyFrom(IntegerInfo(1, 4096, 4));
    m_timeSigBottom = std::make_unique<IntWrapper>(engine, &CAudioMIDIEngine::GetTimeSigBottom,
                                                   &CAudioMIDIEngine::SetTimeSigBottom,
                                                   &engine->GetTimeSignatureChangedEvent());
    m_timeSigBottom->GetWritableInfo().CopyFrom(IntegerInfo(1, 4096, 4));

    m_bufferSizeBox = MakeValueBox(m_bufferSize.get(), "%.0f");
    // Bound to the timer proxy and not to m_tempo itself, because the tempo can change on the
    // audio thread while the box belongs to the GUI thread.
    m_tempoBox = MakeValueBox(m_tempoProxy.get(), "%.1f");
    m_timeSigTopBox = MakeValueBox(m_timeSigTop.get(), "%.0f");
    m_timeSigBottomBox = MakeValueBox(m_timeSigBottom.get(), "%.0f");
    m_configurationList =
        std::make_unique<DataModel::GUIWidgets::CGUISysParamDropDownList>(m_configuration.get(), false);

    // One list per channel of the processor's main configuration.
    const auto& process = engine->GetProcessInfo();
    // The number of lists is fixed here for the pane's lifetime; a configuration with fewer
    // channels is a matter for UpdateChannelRows. Commands are stored inputs first, then outputs,
    // an order the destructor relies on. The index given to a command counts from 0.
    for (int i = 0; i < process.GetInputs().GetCount(); ++i)
    {
        m_inputChannelLists.push_back(std::make_unique<GUI::Widgets::CDropDownList>());
        m_channelCommands.push_back(std::make_unique<CChannelCommand>(*this, true, i));
        m_inputChannelLists.back()->GetSelectionChangedEvent().AddListener(m_channelCommands.back().get());
    }
    for (int i = 0; i < process.GetOutputs().GetCount(); ++i)
    {
        m_outputChannelLists.push_back(std::make_unique<GUI::Widgets::CDropDownList>());
        m_channelCommands.push_back(std::make_unique<CChannelCommand>(*this, false, i));
        m_outputChannelLists.back()->GetSelectionChangedEvent().AddListener(m_channelCommands.back().get());
    }

    m_configuration->GetValueChangedEvent().AddListener(&m_configurationCommand);
    // A new buffer size or sample rate refreshes the status lines at once instead of at their next
    // timer tick, up to 250 ms later.
    m_bufferSize->GetValueChangedEvent().AddListener(&m_refreshCommand);
    m_sampleRate->GetValueChangedEvent().AddListener(&m_refreshCommand);
    m_inputPanelButton.GetClickedEvent().AddListener(&m_inputPanelCommand);
    m_outputPanelButton.GetClickedEvent().AddListener(&m_outputPanelCommand);
    m_tapTempoButton.GetClickedEvent().AddListener(&m_tapTempoCommand);
    m_restartButton.GetClickedEvent().AddListener(&m_restartCommand);
    engine->GetDevicesChangedEvent().AddListener(&m_devicesChangedCommand);
    // This command runs directly inside the engine's event, while the one after it is posted
    // through m_invoker. Code that calls the engine can therefore compare m_runningChanges before
    // and after the call, ahead of the posted reaction.
    engine->GetRunningChangedEvent().AddListener(&m_countRunningChangeCommand);
    engine->GetRunningChangedEvent().AddListener(&m_runningChangedCommand);
    m_sampleRate->GetValueChangedEvent().AddListener(&m_rateChangedCommand);
    engine->GetChoiceRefusedEvent().AddListener(&m_refusedCommand);
}

// Takes down in reverse what the constructor set up. The engine outlives the pane, so a listener
// left on its events would be called after the pane is gone.
CGeneralPrefsPane::~CGeneralPrefsPane()
{
    // The dialog goes first, while the message, the gesture object and the window it was created
    // on still exist.
    m_tapTempoWindow.reset();
    m_engine->GetChoiceRefusedEvent().Disconnect(&m_refusedCommand);
    m_sampleRate->GetValueChangedEvent().Disconnect(&m_rateChangedCommand);
    m_engine->GetRunningChangedEvent().Disconnect(&m_runningChangedCommand);
    m_engine->GetRunningChangedEvent().Disconnect(&m_countRunningChangeCommand);
    m_engine->GetDevicesChangedEvent().Disconnect(&m_devicesChangedCommand);
    m_restartButton.GetClickedEvent().Disconnect(&m_restartCommand);
    m_tapTempoButton.GetClickedEvent().Disconnect(&m_tapTempoCommand);
    m_outputPanelButton.GetClickedEvent().Disconnect(&m_outputPanelCommand);
    m_inputPanelButton.GetClickedEvent().Disconnect(&m_inputPanelCommand);
    m_sampleRate->GetValueChangedEvent().Disconnect(&m_refreshCommand);
    m_bufferSize->GetValueChangedEvent().Disconnect(&m_refreshCommand);
    m_configuration->GetValueChangedEvent().Disconnect(&m_configurationCommand);
    // One counter runs through both loops, matching the order in which the constructor stored the
    // commands: with two inputs and two outputs, the inputs use 0 and 1, the outputs 2 and 3.
    std::size_t command = 0;
    for (auto& list : m_inputChannelLists)
        list->GetSelectionChangedEvent().Disconnect(m_channelCommands[command++].get());
    for (auto& list : m_outputChannelLists)
        list->GetSelectionChangedEvent().Disconnect(m_channelCommands[command++].get());
    // Done here rather than left to the base class, so that the OnDestroy handler still finds the
    // pane's members. ClearLayout then covers a pane whose window was not there; running it a
    // second time does no harm.
    DestroyNative();
    ClearLayout();
}

// Static because it is called from the initialiser of m_background, before the pane is fully
// constructed. The colour is read once for each pane.
Graphics::CColor CGeneralPrefsPane::WindowColour()
{
    const WinUi::COLORREF colour = WinUi::GetSysColor(WinUi::COLOR_WINDOW);
    return {WinGdi::GetRValue(colour), WinGdi::GetGValue(colour), WinGdi::GetBValue(colour)};
}

// Makes the bare child window; the rows are built when its creation event reaches
// CEvents::OnCreate.
bool CGeneralPrefsPane::CreateNative(const GUI::IWidget& parent)
{
    return CreateGenericChildWindowIn(parent, true, false, 0);
}

// The base handler runs first, and when it refuses, no row is built. Otherwise the answer is that
// of OnCreated.
bool CGeneralPrefsPane::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_pane.OnCreated();
}

void CGeneralPrefsPane::CEvents::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    m_pane.OnDestroyed();
}

// Needs the pane's native window, which becomes the parent of the text's host. The texts are held
// by pointer, so the returned reference stays valid as m_texts grows, until ClearLayout. The order
// of the calls is the order in which GetTexts and FindText go through them.
SPrefsText& CGeneralPrefsPane::MakeText(const char* text)
{
    m_texts.push_back(std::make_unique<SPrefsText>());
    SPrefsText& made = *m_texts.back();
    made.widget.GetText().SetValue(text);
    made.host.Create(*this);
    made.host.SetVisible(true);
    return made;
}

// A width of 0 leaves the widget at its present size; a positive one changes the width and keeps
// the height. The new cell belongs to no parent yet: the caller hands it on with AddChild.
GUI::CWidgetLayoutCell* CGeneralPrefsPane::CellOf(GUI::IWidget& widget, int width)
{
    if (width > 0)
        widget.SetSize({width, widget.GetSize().height});
    auto* cell = new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, ELayoutType::Vertical);
    cell->SetManagesVisibility(true);
    cell->SetWidgetVisible(true);
    return cell;
}

// Appends a row to m_root, so the order of the calls is the order of the rows from top to bottom.
// The returned row holds just its label, and the caller adds the controls. `labelOut` receives the
// label's text for later changes; it is valid until ClearLayout.
Layout::CGroupLayoutCell* CGeneralPrefsPane::AddRow(const char* label, SPrefsText** labelOut,
                                                    const CLayoutOptions* options)
{
    auto* row = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Horizontal);
    row->SetAutoWidth(true);
    row->SetAutoHeight(true);
    m_root->AddChild(row, options != nullptr ? *options : CLayoutOptions(), 1);
    SPrefsText& text = MakeText(label);
    GUI::CWidgetLayoutCell* cell = CellOf(text.host);
    cell->SetDefaultWidth(kLabelWidth);
    CLayoutOptions left;
    left.SetHAlign(EHAlign::Left);
    row->AddChild(cell, left, 1);
    if (labelOut != nullptr)
        *labelOut = &text;
    return row;
}

void CGeneralPrefsPane::AddGap(int height)
{
    // The cell has no content, so its size must be fixed: with automatic sizing there would be
    // nothing to keep the gap open.
    auto* gap = new CGroupLayoutCell(Core::C2DSize(0, height), 0, 0, 0, ELayoutType::Vertical);
    gap->SetAutoWidth(false);
    gap->SetAutoHeight(false);
    m_root->AddChild(gap, CLayoutOptions(), 1);
}

// Builds the rows from top to bottom, each control being given its native window before its cell
// is added. The control objects survive the window, so this can run again after OnDestroyed with
// the same objects and a fresh layout.
bool CGeneralPrefsPane::OnCreated()
{
    m_root = std::make_unique<GUI::CWidgetLayoutCell>(this, 15, 10, 4, ELayoutType::Vertical);
    // The pane's own layout sizes it; where it sits is its parent's business (a tab
    // page sits in the tab control's display area).
    m_root->SetPositionsWidget(false);
    // Layout stays off while cells are being added and is turned on once at the end, so the
    // half-built tree is not laid out at each step.
    m_root->SetAutoLayout(false, false);
    CLayoutOptions flex;
    flex.SetFlex(1.0);

    // Configuration: only when the processor offers a choice.
    const auto& configurations = m_engine->GetProcessInfo().GetAlternativeConfigurations();
    m_hasConfigurationRow = configurations.GetCount() > 1;
    if (m_hasConfigurationRow)
    {
        CGroupLayoutCell* row = AddRow("Configuration:");
        m_configurationList->Create(*this);
        for (int i = 0; i < configurations.GetCount(); ++i)
        {
            const auto& configuration = configurations.GetAt(i);
            // One input and two outputs give "1 in-2 out"; a configuration named "Mono > Stereo"
            // shows it in brackets after the name, and one without a name shows the counts alone.
            const std::string counts = Format("%d in", configuration.GetInputs().GetCount()) + "-" +
                                       Format("%d out", configuration.GetOutputs().GetCount());
            const char* name = configuration.GetName();
            // The temporary string behind c_str() lives until the end of this whole statement, so
            // the pointer is valid during AddItem. It would dangle if it were stored in a variable
            // first.
            m_configurationList->AddItem(name != nullptr && *name != '\0'
                                             ? (std::string(name) + " (" + counts + ")").c_str()
                                             : counts.c_str());
        }
        // The list follows the wrapper: an index of -1 (the main configuration) shows entry 0.
        m_configurationList->Refresh();
        row->AddChild(CellOf(*m_configurationList, kConfigurationListWidth), CLayoutOptions(), 1);
    }

    // Driver type: only with two sub-systems or more; "None" and those with devices.
    m_driverTypeMap.clear();
    auto& subSystems = m_audioSystem.GetSubSystems();
    m_hasDriverTypeRow = subSystems.GetCount() >= 2;
    if (m_hasDriverTypeRow)
    {
        CGroupLayoutCell* row = AddRow("Driver Type:");
        m_driverTypeList.Create(*this);
        FillDriverTypeList();
        row->AddChild(CellOf(m_driverTypeList, kListWidth), CLayoutOptions(), 1);
    }
    // Hooked after the first fill, and also when the row was not built, so that OnDestroyed can
    // disconnect it without a condition.
    m_driverTypeList.GetSelectionChangedEvent().AddListener(&m_driverTypeCommand);

    // Devices, each with its control panel button (shown only for a device with one).
    for (const bool input : {true, false})
    {
        CGroupLayoutCell* row = AddRow(input ? "Audio Input:" : "Audio Output:", input ? &m_inputLabel : nullptr);
        // The group is fixed at 200 wide and the list takes what is left: 160 beside a shown 40
        // wide button, the full 200 without it.
        auto* group = new CGroupLayoutCell(Core::C2DSize(kListWidth, 0), 0, 0, 0, ELayoutType::Horizontal);
        group->SetAutoWidth(false);
        group->SetAutoHeight(true);
        row->AddChild(group, CLayoutOptions(), 1);
        GUI::Widgets::CDropDownList& list = input ? m_inputDeviceList : m_outputDeviceList;
        GUI::Widgets::CButton& panel = input ? m_inputPanelButton : m_outputPanelButton;
        list.Create(*this);
        group->AddChild(CellOf(list), flex, 1);
        panel.Create(*this);
        panel.SetCaption("...");
        GUI::CWidgetLayoutCell* panelCell = CellOf(panel, 40);
        group->AddChild(panelCell, CLayoutOptions(), 1);
        // Hidden at first; the cell is kept in a member so that the button can be shown later for
        // a device that has a control panel.
        panelCell->SetDisplay(false);
        (input ? m_inputPanelCell : m_outputPanelCell) = panelCell;
        if (!input)
            m_outputRow = row;
        // Both lists share one command, so OnDeviceChosen is not told which side changed and has
        // to read the lists.
        list.GetSelectionChangedEvent().AddListener(&m_deviceCommand);
    }
    // Filled after the loop, not inside it, because both lists need their native windows by then.
    RefillDeviceLists();

    {
        CGroupLayoutCell* row = AddRow("Sample Rate:");
        m_sampleRateList.Create(*this);
        // The rate is selected before the listener is added, so this first selection is not taken
        // for a user's choice and sent to the engine.
        SelectRunningRate();
        m_sampleRateList.GetSelectionChangedEvent().AddListener(&m_sampleRateCommand);
        row->AddChild(CellOf(m_sampleRateList, kListWidth), CLayoutOptions(), 1);
    }

    // The value rows take the width there is, up to 320.
    CLayoutOptions wide;
    wide.SetWidth(1.0);
    // Each pair is a control and its width, 0 meaning its present width. The controls must have
    // been created before the call.
    auto addValueRow = [&](const char* label, std::initializer_list<std::pair<GUI::IWidget*, int>> widgets) {
        CGroupLayoutCell* row = AddRow(label, nullptr, &wide);
        row->SetMaxSize({kValueRowMaxWidth, kUnlimited});
        auto* group = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 8, ELayoutType::Horizontal);
        group->SetAutoWidth(true);
        group->SetAutoHeight(true);
        row->AddChild(group, flex, 1);
        for (const auto& [widget, width] : widgets)
            group->AddChild(CellOf(*widget, width), CLayoutOptions(), 1);
    };
    m_bufferSizeBox->Create(*this);
    // The "samples" text is made while the arguments are evaluated, before addValueRow makes the
    // label. In GetTexts it therefore comes ahead of "Buffer Size:", although it stands to the
    // right of the label on the page.
    addValueRow("Buffer Size:", {{m_bufferSizeBox.get(), 100}, {&MakeText("samples").host, 0}});
    AddGap(4);

    // Channel maps: one column of rows for the inputs, one for the outputs.
    auto* columns = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 4, ELayoutType::Horizontal);
    columns->SetAutoWidth(true);
    columns->SetAutoHeight(true);
    m_root->AddChild(columns, CLayoutOptions(), 1);
    m_inputRows.clear();
    m_outputRows.clear();
    for (const bool input : {true, false})
    {
        auto* column = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
        column->SetAutoWidth(true);
        column->SetAutoHeight(true);
        CLayoutOptions top;
        top.SetVAlign(EVAlign::Top);
        columns->AddChild(column, top, 1);
        column->AddChild(CellOf(MakeText(input ? "Audio Inputs" : "Audio Outputs").host), CLayoutOptions(), 1);
        auto* rows = new CGroupLayoutCell(Core::C2DSize(0, 0), 4, 4, 0, ELayoutType::Vertical);
        rows->SetAutoWidth(true);
        rows->SetAutoHeight(true);
        // With reflow and a height limit of 260, a long list of channels continues beside the
        // first rows instead of making the page ever taller.
        rows->SetReflow(true);
        rows->SetMaxSize({kUnlimited, 260});
        column->AddChild(rows, CLayoutOptions(), 1);
        auto& lists = input ? m_inputChannelLists : m_outputChannelLists;
        for (std::size_t i = 0; i < lists.size(); ++i)
        {
            auto* row = new CGroupLayoutCell(Core::C2DSize(kListWidth, 0), 0, 0, 1, ELayoutType::Horizontal);
            row->SetAutoWidth(false);
            row->SetAutoHeight(true);
            rows->AddChild(row, CLayoutOptions(), 1);
            // Channels are numbered from 1 on the page and from 0 in the code: index 0 shows
            // "01.", index 9 shows "10.".
            row->AddChild(CellOf(MakeText(Format("%02d.", int(i) + 1).c_str()).host), CLayoutOptions(), 1);
            // The list object and its listener date from the constructor; what is made here is its
            // native window. Unlike the device lists, it is not hooked again for each window.
            lists[i]->Create(*this);
            row->AddChild(CellOf(*lists[i]), flex, 1);
            (input ? m_inputRows : m_outputRows).push_back(row);
        }
        (input ? m_inputsColumn : m_outputsColumn) = column;
    }
    // Comes after the loop because it needs the rows of both sides, and the lists must have their
    // windows before they are filled.
    UpdateChannelRows();
    RefillChannelLists();
    AddGap(4);

    m_tempoBox->Create(*this);
    addValueRow("Tempo:", {{m_tempoBox.get(), 100}, {&MakeText("bpm").host, 0}});
    m_timeSigTopBox->Create(*this);
    m_timeSigBottomBox->Create(*this);
    addValueRow("Time Signature:",
                {{m_timeSigTopBox.get(), 50}, {&MakeText("/").host, 0}, {m_timeSigBottomBox.get(), 50}});

    m_tapTempoButton.Create(*this);
    m_tapTempoButton.SetCaption("Tap Tempo Setup...");
    m_root->AddChild(CellOf(m_tapTempoButton, 180), CLayoutOptions(), 1);
    AddGap(10);
    // Must come before the two lines are fetched: GetRunningLine and GetLatencyLine dereference
    // pointers that are null until Create. CellOf then keeps the widths the lines set for
    // themselves.
    m_status.Create(*this, GetTimerProvider());
    for (GUI::IWidget* line : {&m_status.GetRunningLine(), &m_status.GetLatencyLine()})
        m_root->AddChild(CellOf(*line), CLayoutOptions(), 1);
    m_restartButton.Create(*this);
    m_restartButton.SetCaption("Restart Audio Engine");
    m_root->AddChild(CellOf(m_restartButton, 180), CLayoutOptions(), 1);

    m_root->SetAutoWidth(true);
    m_root->SetAutoHeight(true);
    m_root->SetAutoLayout(true, true);
    // With automatic sizing on, the root cell has the size its rows need, and the pane takes it
    // over. A size with an empty side is ignored, leaving the pane as it was.
    const Core::C2DSize size = m_root->GetSize();
    if (size.width > 0 && size.height > 0)
        SetSize(size);
    return true;
}

// Disconnects the four lists that OnCreated hooked, so that the next OnCreated does not hook them
// twice. Listeners added by the constructor stay until the destructor.
void CGeneralPrefsPane::OnDestroyed()
{
    m_driverTypeList.GetSelectionChangedEvent().Disconnect(&m_driverTypeCommand);
    m_inputDeviceList.GetSelectionChangedEvent().Disconnect(&m_deviceCommand);
    m_outputDeviceList.GetSelectionChangedEvent().Disconnect(&m_deviceCommand);
    m_sampleRateList.GetSelectionChangedEvent().Disconnect(&m_sampleRateCommand);
    ClearLayout();
}

// Leaves the pane as before OnCreated, and may be called when there is nothing to clear. The plain
// pointers into the layout and the texts are emptied first, so that none is left dangling.
void CGeneralPrefsPane::ClearLayout()
{
    m_inputLabel = nullptr;
    m_outputRow = m_inputPanelCell = m_outputPanelCell = m_inputsColumn = m_outputsColumn = nullptr;
    m_inputRows.clear();
    m_outputRows.clear();
    // The cells refer to the hosts of the texts and status lines, so the cells go before both.
    m_root.reset();
    m_texts.clear();
    m_status.Destroy();
}

void CGeneralPrefsPane::NotifyRefresh()
{
    m_status.Refresh();
}

std::vector<std::string> CGeneralPrefsPane::GetTexts() const
{
    std::vector<std::string> texts;
    for (const auto& text : m_texts)
    {
        // A text without a value is listed as an empty string, so the result keeps one entry for
        // each text.
        const char* value = text->widget.GetText().GetValue();
        texts.emplace_back(value != nullptr ? value : "");
    }
    // The loop keeps the temporary vector alive until it ends, so its strings can be moved out.
    for (std::string& line : m_status.GetTexts())
        texts.push_back(std::move(line));
    return texts;
}

// Looks through the pane's texts in the order they were made, then the status lines; with
// duplicates the first one wins. A text without a value matches nothing here, not even an empty
// `text`, although GetTexts lists it as empty.
GUI::IWidget* CGeneralPrefsPane::FindText(const std::string& text)
{
    for (const auto& made : m_texts)
    {
        const char* value = made->widget.GetText().GetValue();
        if (value != nullptr && text == value)
            return &made->host;
    }
    return m_status.FindText(text);
}

// The dialog object is made at the first press and kept; its native window is made again whenever
// it is gone.
void CGeneralPrefsPane::OnTapTempoSetup()
{
    if (!m_tapTempoWindow)
    {
        const Audio::Plugin::IConstMIDICCMessage* source = m_source;
        if (source != nullptr)
        {
            // The message is written on the audio thread; the dialog learns on this one.
            m_messages = std::make_unique<Audio::Plugin::CConstMIDICCMessageTimerProxy>(*source, GetTimerProvider());
            source = m_messages.get();
        }
        else
        {
            // The dialog takes its message by reference, so without a source it gets a blank one.
            // Like the proxy, it is a member because the dialog goes on using it after this method
            // returns.
            m_noMessages = std::make_unique<Audio::Plugin::CMIDICCMessage>();
            source = m_noMessages.get();
        }
        m_tapTempoWindow = std::make_unique<Audio::Plugin::CGUIActionTriggerSetupDialog>(
            m_engine->GetTapTempoSetting(), *source, "Tap Tempo", m_tapTempoGesture);
    }
    if (!m_tapTempoWindow->IsCreated())
    {
        // Kept hidden until it has been centred, so it does not appear in one place and then jump
        // to another.
        m_tapTempoWindow->SetVisible(false);
        // On failure the dialog object remains without a window, and the next press tries to
        // create it again.
        if (!m_tapTempoWindow->Create(GetNativeHandle()))
            return;
    }
    // Runs at each press, also for a dialog that is already open, which brings a moved one back
    // over its owner.
    GUI::CenterWindowOnOwner(*m_tapTempoWindow);
    m_tapTempoWindow->MakeTopMost();
    m_tapTempoWindow->SetVisible(true);
}

} // namespace Orvel::App
