#pragma once

// The modal dialog that routes a hosted plug-in's audio channels: how many of
// its inputs and outputs are used ("Automatic" = not set), which host channel
// feeds each plug-in input and receives each plug-in output, and whether host
// outputs that no plug-in output feeds are muted. It edits the caller's copy of
// the I/O map directly; the caller installs the copy only when RunModal answers
// true ("Ok" or Return). Cancel, Escape and the close box answer false.
//
// The content is built when the native window is made and cleared when it
// goes; the channel rows live in two columns that continue beside themselves
// past 420 pixels. GUI thread only.

#include "core/threads/AsyncCommand.h"
#include "core/base/Command.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownList.h"
#include "gui/win32/windows/Window.h"
#include "hosting/windows/WindowsWrapperInstances.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::Plugin
{
class IAudioProcessor;
}
namespace Orvel::Layout
{
class ILayoutCell;
}
namespace Orvel::GUI
{
class CWidgetLayoutCell;
}
namespace Orvel::DataModel::GUIWidgets
{
class CGUISysParamDropDownList;
class CGUISysParamCheckBox;
} // namespace Orvel::DataModel::GUIWidgets

namespace Orvel::Audio::Hosting
{

class CAudioPluginIOWindow : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // Window flags: closable, captioned, fixed size.
    static constexpr int kWindowFlags = GUI::kWindowClosable | GUI::kWindowOverlapped;
    // Height past which the channel rows continue in another column.
    static constexpr int kMaxRowsHeight = 420;

    // The map and processor are not owned and outlive the window; the processor
    // (may be null: no channels) gives the channel counts of its main
    // configuration. The host counts are the channels offered in the menus.
    CAudioPluginIOWindow(DSP::CProcessorIOMap& ioMap, Plugin::IAudioProcessor* processor, int hostInputsCount,
                         int hostOutputsCount);
    CAudioPluginIOWindow(const CAudioPluginIOWindow&) = delete;
    CAudioPluginIOWindow& operator=(const CAudioPluginIOWindow&) = delete;
    ~CAudioPluginIOWindow() override;

    // Creates the window over `parent` (null: none), centres it, shows it and runs
    // it modally with the parent disabled. True when confirmed.
    bool RunModal(WinUi::HWND parent);
    using GUI::CWindow::RunModal;

    bool CreateStep(WinUi::HWND owner) override;
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return *this; }
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;

    // What the content shows (null / empty while no content exists).
    DataModel::GUIWidgets::CGUISysParamDropDownList* GetInputsCountList() const { return m_inputsCountList; }
    DataModel::GUIWidgets::CGUISysParamDropDownList* GetOutputsCountList() const { return m_outputsCountList; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetMuteCheckBox() const { return m_muteCheckBox; }
    GUI::Widgets::CDropDownList& GetInputChannelMenu(int index) { return *m_inputChannelMenus[index]; }
    GUI::Widgets::CDropDownList& GetOutputChannelMenu(int index) { return *m_outputChannelMenus[index]; }
    int GetInputChannelMenuCount() const { return static_cast<int>(m_inputChannelMenus.size()); }
    int GetOutputChannelMenuCount() const { return static_cast<int>(m_outputChannelMenus.size()); }
    Layout::ILayoutCell* GetInputChannelsLabel() const { return m_inputChannelsLabel; }
    Layout::ILayoutCell* GetOutputChannelsLabel() const { return m_outputChannelsLabel; }
    Layout::ILayoutCell* GetInputRow(int index) const { return m_inputRows[index]; }
    Layout::ILayoutCell* GetOutputRow(int index) const { return m_outputRows[index]; }
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }
    DataModel::Objects::ICaptureParam& GetInputsCountParam() { return m_inputsCountParam; }
    DataModel::Objects::ICaptureParam& GetOutputsCountParam() { return m_outputsCountParam; }

private:
    using CCountParam = DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, int, int,
                                                        DataModel::DefaultGetValueConverter<int, double, int>>;
    using CFlagParam = DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                                       DataModel::Objects::CParamInfo, bool, bool,
                                                       DataModel::DefaultGetValueConverter<bool, double, bool>>;
    using CMenuCommand = Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginIOWindow, int>>;

    void BuildContent();
    void ClearContent();
    Layout::ILayoutCell* AddText(const char* text, int width);
    DataModel::GUIWidgets::CGUISysParamDropDownList* AddCountList(CCountParam& param, bool inputs);
    Layout::ILayoutCell* BuildChannelColumn(bool inputs);
    void UpdateRowsDisplay();
    void FillChannelMenus();
    void OnCountChanged();
    void OnInputChannelSelected(int index);
    void OnOutputChannelSelected(int index);
    void OnOk();
    void OnCancel();
    void Finish(bool confirmed);

    DSP::CProcessorIOMap& m_ioMap;
    Plugin::IAudioProcessor* const m_processor;
    const int m_hostInputsCount;
    const int m_hostOutputsCount;
    GUI::CWidgetLayoutCell* m_rootCell = nullptr;
    // Texts, their hosts, cells and controls of the content; deleted when it is cleared.
    std::vector<std::shared_ptr<void>> m_createdObjects;

    CCountParam m_inputsCountParam;
    CCountParam m_outputsCountParam;
    CFlagParam m_muteParam;
    Core::TCommand<CAudioPluginIOWindow> m_inputsCountChanged{this, &CAudioPluginIOWindow::OnCountChanged};
    Core::TCommand<CAudioPluginIOWindow> m_outputsCountChanged{this, &CAudioPluginIOWindow::OnCountChanged};
    std::vector<std::unique_ptr<CMenuCommand>> m_inputMenuCommands;
    std::vector<std::unique_ptr<CMenuCommand>> m_outputMenuCommands;
    System::TAsyncCommand<CAudioPluginIOWindow> m_okCommand;
    System::TAsyncCommand<CAudioPluginIOWindow> m_cancelCommand;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CButton m_cancelButton;
    bool m_result = false;
    bool m_updating = false;
    Layout::ILayoutCell* m_inputChannelsLabel = nullptr;
    Layout::ILayoutCell* m_outputChannelsLabel = nullptr;
    std::vector<Layout::ILayoutCell*> m_inputRows;
    std::vector<Layout::ILayoutCell*> m_outputRows;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_inputChannelMenus;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_outputChannelMenus;
    // Parts of the content kept for the accessors (owned through m_createdObjects).
    DataModel::GUIWidgets::CGUISysParamDropDownList* m_inputsCountList = nullptr;
    DataModel::GUIWidgets::CGUISysParamDropDownList* m_outputsCountList = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_muteCheckBox = nullptr;
};

} // namespace Orvel::Audio::Hosting
