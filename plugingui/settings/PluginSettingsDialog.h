#pragma once

// The modal settings dialog of a plug-in instance: a "General" tab (skin file,
// "Use global skin", output data refresh rate), the MIDI control input pages and the
// MIDI control output pages, and "Ok" and "Cancel" below the tabs. The dialog edits
// only the copies its opener handed over and never touches the plug-in model: its
// one output is its result, true only after "Ok"; Cancel, Escape and the close box
// leave it false and the opener throws the copies away. The selected tab can be
// remembered ("v", "tab") and given back at the next opening. GUI thread only.

#include "plugingui/settings/GeneralSettingsPane.h"
#include "plugingui/settings/MIDICCSettingsPane.h"

#include "core/base/Command.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TabWidget.h"
#include "gui/win32/windows/Window.h"
#include "serialization/DataStream.h"

#include <memory>
#include <vector>

namespace Orvel::GUI
{
class CWidgetLayoutCell;
}

namespace Orvel::Audio::Plugin
{

class CPluginSettingsDialog : public GUI::CWindow, public virtual Serialization::ISerializable
{
public:
    // Close box and system menu, maximise box, overlapped, resizable frame; created
    // with the dialog class.
    static constexpr int kWindowFlags = 0xB5;

    // The page counts of a direction pair: about 32 parameters a page (up to 43 on a
    // single page), about 8 pages in all. A direction that has parameters always keeps
    // at least one page, taken from the other direction.
    static void ComputePageCounts(int inputCount, int outputCount, int& inputPages, int& outputPages);

    // Nothing is owned; every object must outlive the dialog. A null value means the
    // mode has no such setting and no control shows it (sendMIDI goes to the input
    // pages only).
    CPluginSettingsDialog(const IConstMIDICCMessage& messageSource, DataModel::TICaptureValue<const char*>& skinFile,
                          const CSettingsParameters& inputParameters, Core::IVector<IMIDICCSetting>& inputSettings,
                          const CSettingsParameters& outputParameters, Core::IVector<IMIDICCSetting>& outputSettings,
                          CSettingsRealValue* refreshRate, CSettingsBoolValue* useGlobalSkin,
                          CSettingsBoolValue* useGlobalInput, CSettingsBoolValue* useGlobalOutput,
                          CSettingsBoolValue* sendMIDI);
    ~CPluginSettingsDialog() override;

    // Whether the General tab shows the skin file part (true at first); before the
    // native window is created.
    void SetShowSkinSettings(bool show) { m_generalPane.SetShowSkinSettings(show); }
    // Selects a tab counted as if the General tab were always there; negative does
    // nothing.
    void SelectTab(int index);
    // Runs the modal loop with the owner disabled; true when the dialog was closed
    // with "Ok".
    bool ShowModal();
    bool GetResult() const { return m_result; }

    // "v" 0 and "tab", the selected tab.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Selects the remembered tab when both "v" and "tab" were read.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    bool CreateStep(WinUi::HWND owner) override { return CreateAsDialog(owner, kWindowFlags); }
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

    bool OnCreated();
    void OnDestroyed();
    void OnOk();
    void OnCancel();

    // Inspection.
    GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
    CGeneralSettingsPane& GetGeneralPane() { return m_generalPane; }
    bool HasGeneralTab() { return m_generalPane.HasRefreshRate() || m_generalPane.GetShowSkinSettings(); }
    int GetInputPageCount() const { return int(m_inputPages.size()); }
    int GetOutputPageCount() const { return int(m_outputPages.size()); }
    // May be null when the page could not be made.
    CMIDICCSettingsPane* GetInputPage(int index) const { return m_inputPages[std::size_t(index)].get(); }
    CMIDICCSettingsPane* GetOutputPage(int index) const { return m_outputPages[std::size_t(index)].get(); }
    // The tab titles in order, as last built.
    const std::vector<std::string>& GetTabTitles() const { return m_tabTitles; }
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CPluginSettingsDialog& dialog, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CPluginSettingsDialog& m_dialog;
    };

    void MakePages(std::vector<std::unique_ptr<CMIDICCSettingsPane>>& pages, int pageCount,
                   const IConstMIDICCMessage& messageSource, const CSettingsParameters& parameters,
                   Core::IVector<IMIDICCSetting>& settings, CSettingsBoolValue* useGlobal);
    void AddPage(GUI::CWidgetLayoutCell& tabCell, GUI::Widgets::CScrollablePane& page, const std::string& title,
                 int left, int top);

    CEvents m_events;
    std::unique_ptr<Core::ICommand> m_okCommand;
    std::unique_ptr<Core::ICommand> m_cancelCommand;
    // Declared before the pages: the tab widget goes after them.
    GUI::Widgets::CTabWidget m_tabs;
    CGeneralSettingsPane m_generalPane;
    std::vector<std::unique_ptr<CMIDICCSettingsPane>> m_inputPages;
    std::vector<std::unique_ptr<CMIDICCSettingsPane>> m_outputPages;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CButton m_cancelButton;
    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    std::vector<std::string> m_tabTitles;
    bool m_result = false;
};

} // namespace Orvel::Audio::Plugin
