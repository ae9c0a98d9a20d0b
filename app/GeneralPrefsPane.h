#pragma once

// The "General" page of the preferences: I/O configuration, driver type (audio
// sub-system), input and output devices with their control panels, sample rate,
// buffer size, the mapping of processor channels to device channels, tempo and time
// signature, the tap tempo set-up, the engine's running state and estimated latency,
// and "Restart Audio Engine". Every edit goes to the engine at once. Its rows are
// built each time its native window is created, from the engine and the audio
// system as they are then. GUI thread only.
//
// Its sources, by responsibility: GeneralPrefsPane.cpp builds the rows and finds
// their texts (and runs the tap tempo set-up); GeneralPrefsPaneDevices.cpp fills the
// driver type, device and channel lists and carries their choices to the engine;
// GeneralPrefsPaneRates.cpp keeps the sample rate list on the rate that runs and says
// a refused choice; the status lines are CEngineStatusLines.

#include "app/EngineStatusLines.h"
#include "app/PrefsText.h"
#include "audioio/devices/AudioMIDISystems.h"
#include "core/threads/AsyncCommand.h"
#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "graphics/drawers/ColorDrawer.h"
#include "gui/core/native/Widget.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownList.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/system/ThreadInvokers.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Engine
{
class CAudioMIDIEngine;
}

namespace Orvel::Audio::Plugin
{
class IConstMIDICCMessage;
class CMIDICCMessage;
class CConstMIDICCMessageTimerProxy;
class CGUIActionTriggerSetupDialog;
} // namespace Orvel::Audio::Plugin

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::Layout
{
class ILayoutCell;
class CGroupLayoutCell;
class CLayoutOptions;
} // namespace Orvel::Layout

// The engine settings that the pane edits through wrappers (IntWrapper and
// RealWrapper below, with their read-only bases), compiled once in
// GeneralPrefsPaneWrappers.cpp.
namespace Orvel
{
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Audio::Engine::CAudioMIDIEngine, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
} // namespace Orvel

namespace Orvel::App
{

class CGeneralPrefsPane : public GUI::CWidget
{
public:
    // The pane paints the window colour behind its rows: the tab control it sits in
    // does not draw under its pages.
    Graphics::I2DGraphics* GetDrawSurface() override { return &m_background; }

    // The sample rates the list offers, in Hz.
    static constexpr double kSampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

    // The engine is not owned; `source` (may be null) is the plug-in's last MIDI message.
    CGeneralPrefsPane(Audio::Engine::CAudioMIDIEngine* engine, const Audio::Plugin::IConstMIDICCMessage* source,
                      Audio::IO::IAudioSystem& audioSystem = Audio::GetAudioSystem());
    ~CGeneralPrefsPane() override;

    bool CreateNative(const GUI::IWidget& parent) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

    // The controls, for the window and for inspection.
    DataModel::GUIWidgets::CGUISysParamDropDownList& GetConfigurationList() { return *m_configurationList; }
    GUI::Widgets::CDropDownList& GetDriverTypeList() { return m_driverTypeList; }
    GUI::Widgets::CDropDownList& GetInputDeviceList() { return m_inputDeviceList; }
    GUI::Widgets::CDropDownList& GetOutputDeviceList() { return m_outputDeviceList; }
    GUI::Widgets::CDropDownList& GetSampleRateList() { return m_sampleRateList; }
    GUI::Widgets::CDropDownList& GetInputChannelList(int i) { return *m_inputChannelLists[std::size_t(i)]; }
    GUI::Widgets::CDropDownList& GetOutputChannelList(int i) { return *m_outputChannelLists[std::size_t(i)]; }
    int GetInputChannelListCount() const { return int(m_inputChannelLists.size()); }
    int GetOutputChannelListCount() const { return int(m_outputChannelLists.size()); }
    DataModel::GUIWidgets::CGUISysParamTextEditBox& GetBufferSizeBox() { return *m_bufferSizeBox; }
    DataModel::GUIWidgets::CGUISysParamTextEditBox& GetTempoBox() { return *m_tempoBox; }
    DataModel::GUIWidgets::CGUISysParamTextEditBox& GetTimeSigTopBox() { return *m_timeSigTopBox; }
    DataModel::GUIWidgets::CGUISysParamTextEditBox& GetTimeSigBottomBox() { return *m_timeSigBottomBox; }
    GUI::Widgets::CButton& GetTapTempoButton() { return m_tapTempoButton; }
    // The input device's control panel button ("..."), and whether its row shows it.
    GUI::Widgets::CButton& GetInputPanelButton() { return m_inputPanelButton; }
    bool IsInputPanelButtonShown() const;
    GUI::Widgets::CButton& GetRestartButton() { return m_restartButton; }
    // The tap tempo trigger's set-up dialog; null until "Tap Tempo Setup..." was first pressed.
    Audio::Plugin::CGUIActionTriggerSetupDialog* GetTapTempoWindow() const { return m_tapTempoWindow.get(); }
    // The texts of the row labels, then the running and latency lines, as shown now.
    std::vector<std::string> GetTexts() const;
    // The native host of the first text that reads `text`; null when none does.
    GUI::IWidget* FindText(const std::string& text);
    // Whether the "Driver Type:" and "Configuration:" rows were built.
    bool HasDriverTypeRow() const { return m_hasDriverTypeRow; }
    bool HasConfigurationRow() const { return m_hasConfigurationRow; }
    bool IsOutputDeviceRowShown() const { return m_outputRowShown; }

    // The status lines read the engine again.
    void NotifyRefresh();
    // When the devices there are are no longer those listed (a JACK client started or
    // quit since the catalogue was made): the engine lists them anew and opens its
    // choice again, running if it ran (or, with `restart`, in any case), and the lists
    // follow. Without a change, `restart` reopens and starts the engine all the same.
    void RelistChangedDevices(bool restart);
    // The device lists again as the devices there are now, JACK's clients asked of
    // JACK itself: one that came since the catalogue was made is listed (choosing it
    // lists the catalogue anew and reopens the engine), one that went is not.
    // Reopens nothing.
    void ShowDevicesThereAre();
    // The text of the last message the pane showed for a choice the device refused.
    const std::string& GetLastRefusal() const { return m_lastRefusal; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CGeneralPrefsPane& pane, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_pane(pane)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CGeneralPrefsPane& m_pane;
    };

    using IntWrapper = DataModel::TCaptureValueWrapper<Audio::Engine::CAudioMIDIEngine,
                                                       DataModel::Objects::IConstParamInfo,
                                                       DataModel::Objects::CParamInfo, int, int>;
    using RealWrapper = DataModel::TCaptureValueWrapper<Audio::Engine::CAudioMIDIEngine,
                                                        DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, double, double>;
    // "%d"-style texts of the rows ("02.", "48000 Hz", "Input 3").
    static std::string Format(const char* format, int value);

    bool OnCreated();
    void OnDestroyed();
    void ClearLayout();
    // A row: the label (120 wide) and the given cells.
    static Graphics::CColor WindowColour();
    Layout::CGroupLayoutCell* AddRow(const char* label, SPrefsText** labelOut = nullptr,
                                     const Layout::CLayoutOptions* options = nullptr);
    // A fixed gap of `height` between two rows.
    void AddGap(int height);
    SPrefsText& MakeText(const char* text);
    GUI::CWidgetLayoutCell* CellOf(GUI::IWidget& widget, int width = 0);
    // The lists show what the engine runs: with an audio device's session open (running
    // or not) its sub-system and devices; with only the silent stand-in, or nothing,
    // open, no driver type ("None") and no device, as when "None" was chosen. The
    // engine keeps the choice it was given, so that choosing it again opens it.
    bool IsDeviceOpen() const;
    // The sub-system whose devices the lists show (-1: none): the open device's; while
    // none is open, none, unless it is the only one (the driver type row is not there
    // to choose it again).
    int ShownSubSystemIndex() const;
    Audio::IO::IAudioSubSystem* CurrentSubSystem();
    // The device at `index` of the shown sub-system, when it is open; else null.
    Audio::IO::IAudioDevice* DeviceAt(int index);
    // What the lists show of the engine; a change of it fills them again.
    struct SShownSetup
    {
        int subSystem = -1;
        const void* input = nullptr;
        const void* output = nullptr;
        double rate = 0.0;
        bool operator==(const SShownSetup&) const = default;
    };
    SShownSetup ShownSetup() const;
    // The engine's running state changed (a restart, a device lost or reopened): the
    // lists follow when what they show changed. Posted, so it runs after the engine's
    // operation.
    void OnEngineRunningChanged();
    void CountRunningChange() { ++m_runningChanges; }

    // The driver types with devices, "None" first, and the one shown selected.
    void FillDriverTypeList();
    void SelectShownDriverType();
    void RefillDeviceLists();
    void RefillChannelLists();
    void UpdateChannelRows();
    void UpdateControlPanelButtons();

    void OnConfigurationChanged();
    void OnDriverTypeSelected();
    // The chosen sub-system's default devices (else its first ones), so that choosing a
    // driver type opens a device rather than none.
    void SelectDefaultDevices(int subSystemIndex);
    void ApplyDeviceSelection();
    // A device chosen in a list. A choice the engine already holds reopens nothing by
    // itself; while no device runs, choosing it again opens it again.
    void OnDeviceChosen();
    // Closes, opens and starts the engine's session on its current choice.
    void ReopenEngine();
    // The device name a list entry's value stands for ("" for "No Device").
    std::string ChosenDeviceName(int value);
    // A device that came since the catalogue was made, chosen on either side
    // (`inputValue`, `outputValue`: the lists' values): PortAudio opens it only once it
    // listed it, so the catalogue is listed anew and the engine opens the choice, by name.
    void OpenCameDevices(int inputValue, int outputValue);
    // After the catalogue was listed anew: every list filled again.
    void RefillAfterRelisting();
    void OnSampleRateSelected();
    // Selects the rate the open session runs at in the list (adding it when the list
    // lacks it); no rate while no session is open.
    void SelectRunningRate();
    void OnChoiceRefused();
    void OnChannelSelected(bool input, int index);
    void OnInputControlPanel();
    void OnOutputControlPanel();
    void OnTapTempoSetup();
    void OnRestartEngine();
    void OnEngineDevicesChanged();

    class CChannelCommand : public virtual Core::ICommand
    {
    public:
        CChannelCommand(CGeneralPrefsPane& pane, bool input, int index)
            : m_pane(pane), m_input(input), m_index(index)
        {
        }
        void Execute() override { m_pane.OnChannelSelected(m_input, m_index); }

    private:
        CGeneralPrefsPane& m_pane;
        bool m_input;
        int m_index;
    };

    Audio::Engine::CAudioMIDIEngine* m_engine;
    const Audio::Plugin::IConstMIDICCMessage* m_source;
    Audio::IO::IAudioSystem& m_audioSystem;
    CEvents m_events;

    std::unique_ptr<IntWrapper> m_configuration;
    std::unique_ptr<IntWrapper> m_bufferSize;
    std::unique_ptr<RealWrapper> m_sampleRate;
    std::unique_ptr<RealWrapper> m_tempo;
    // The tempo changes on the audio thread (tap tempo, MIDI sync): its box reads it
    // on this pane's timer.
    std::unique_ptr<DataModel::CCaptureParamTimerProxy> m_tempoProxy;
    std::unique_ptr<IntWrapper> m_timeSigTop;
    std::unique_ptr<IntWrapper> m_timeSigBottom;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_bufferSizeBox;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_tempoBox;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_timeSigTopBox;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_timeSigBottomBox;

    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamDropDownList> m_configurationList;
    GUI::Widgets::CDropDownList m_driverTypeList;
    GUI::Widgets::CDropDownList m_inputDeviceList;
    GUI::Widgets::CDropDownList m_outputDeviceList;
    GUI::Widgets::CDropDownList m_sampleRateList;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_inputChannelLists;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_outputChannelLists;
    std::vector<std::unique_ptr<CChannelCommand>> m_channelCommands;
    GUI::Widgets::CButton m_inputPanelButton;
    GUI::Widgets::CButton m_outputPanelButton;
    GUI::Widgets::CButton m_tapTempoButton;
    GUI::Widgets::CButton m_restartButton;

    std::vector<int> m_driverTypeMap;
    std::vector<int> m_inputDeviceMap;
    std::vector<int> m_outputDeviceMap;
    // The lists' values of kCameDevice and below: the devices that came since the
    // catalogue was made, in this order.
    static constexpr int kCameDevice = -2;
    std::vector<Audio::IO::SDeviceListChanges::SDevice> m_cameDevices;
    bool m_refillingDevices = false;
    bool m_refillingChannels = false;
    bool m_selectingDriverType = false;
    SShownSetup m_shownSetup;
    // Running-changed events so far: an engine call that fired none reopened nothing.
    int m_runningChanges = 0;

    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    Graphics::CColorDrawer m_background{WindowColour(), true};
    std::vector<std::unique_ptr<SPrefsText>> m_texts;
    SPrefsText* m_inputLabel = nullptr;
    CEngineStatusLines m_status;
    Layout::ILayoutCell* m_outputRow = nullptr;
    Layout::ILayoutCell* m_inputPanelCell = nullptr;
    Layout::ILayoutCell* m_outputPanelCell = nullptr;
    Layout::ILayoutCell* m_inputsColumn = nullptr;
    Layout::ILayoutCell* m_outputsColumn = nullptr;
    std::vector<Layout::ILayoutCell*> m_inputRows;
    std::vector<Layout::ILayoutCell*> m_outputRows;
    bool m_hasDriverTypeRow = false;
    bool m_hasConfigurationRow = false;
    bool m_outputRowShown = true;

    // What the tap tempo dialog learns from: the plug-in's last MIDI message mirrored on
    // this pane's timer (or a message that never changes without one), and the gesture
    // object its edits are bracketed with. Both outlive the dialog.
    std::unique_ptr<Audio::Plugin::CMIDICCMessage> m_noMessages;
    std::unique_ptr<Audio::Plugin::CConstMIDICCMessageTimerProxy> m_messages;
    DataModel::CCapture m_tapTempoGesture;
    std::unique_ptr<Audio::Plugin::CGUIActionTriggerSetupDialog> m_tapTempoWindow;

    Core::TCommand<CGeneralPrefsPane> m_configurationCommand{this,
                                                             &CGeneralPrefsPane::OnConfigurationChanged};
    Core::TCommand<CGeneralPrefsPane> m_driverTypeCommand{this, &CGeneralPrefsPane::OnDriverTypeSelected};
    Core::TCommand<CGeneralPrefsPane> m_deviceCommand{this, &CGeneralPrefsPane::OnDeviceChosen};
    Core::TCommand<CGeneralPrefsPane> m_sampleRateCommand{this, &CGeneralPrefsPane::OnSampleRateSelected};
    Core::TCommand<CGeneralPrefsPane> m_inputPanelCommand{this, &CGeneralPrefsPane::OnInputControlPanel};
    Core::TCommand<CGeneralPrefsPane> m_outputPanelCommand{this, &CGeneralPrefsPane::OnOutputControlPanel};
    Core::TCommand<CGeneralPrefsPane> m_tapTempoCommand{this, &CGeneralPrefsPane::OnTapTempoSetup};
    Core::TCommand<CGeneralPrefsPane> m_restartCommand{this, &CGeneralPrefsPane::OnRestartEngine};
    Core::TCommand<CGeneralPrefsPane> m_refreshCommand{this, &CGeneralPrefsPane::NotifyRefresh};
    GUI::CMainThreadInvoker m_invoker;
    Core::TCommand<CGeneralPrefsPane> m_rateChangedCommand{this, &CGeneralPrefsPane::SelectRunningRate};
    System::TAsyncCommand<CGeneralPrefsPane> m_refusedCommand{this, &CGeneralPrefsPane::OnChoiceRefused, &m_invoker};
    std::string m_lastRefusal;
    bool m_showingRefusal = false;
    bool m_selectingRate = false;
    System::TAsyncCommand<CGeneralPrefsPane> m_devicesChangedCommand{this, &CGeneralPrefsPane::OnEngineDevicesChanged,
                                                                     &m_invoker};
    System::TAsyncCommand<CGeneralPrefsPane> m_runningChangedCommand{
        this, &CGeneralPrefsPane::OnEngineRunningChanged, &m_invoker};
    Core::TCommand<CGeneralPrefsPane> m_countRunningChangeCommand{this,
                                                                  &CGeneralPrefsPane::CountRunningChange};
};

} // namespace Orvel::App
