#pragma once

// The "General" page of the plug-in settings dialog: the skin file (a path box and
// "Browse..."), the "Use global skin" switch that disables the skin file controls
// while it is ticked, and the output data refresh rate. Each part shows only when its
// value was given (the skin file part only while the skin section is on). The pane
// edits the copies that the dialog's opener handed over and nothing else. Its rows
// are built each time its native window is created and laid out once; the page
// scrolls when it is smaller than they are. GUI thread only.

#include "plugingui/settings/SettingsDialogWrappers.h"

#include "core/base/Command.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ScrollablePane.h"
#include "gui/widgets/TextEditBox.h"

#include <memory>
#include <vector>

namespace Orvel::DataModel::Objects
{
class CMultipleCaptureParamLink;
}

namespace Orvel::Audio::Plugin
{

class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
    static constexpr const char* kSkinFilesFilter = "Skin Files (*.xml)";

    // The values are not owned and must outlive the pane; a null value shows no
    // control for it.
    CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile, CSettingsBoolValue* useGlobalSkin,
                         CSettingsRealValue* refreshRate);
    ~CGeneralSettingsPane() override;

    // Whether the skin file part is shown (true at first); before the window exists.
    void SetShowSkinSettings(bool show) { m_showSkinSettings = show; }
    bool GetShowSkinSettings() const { return m_showSkinSettings; }
    bool HasRefreshRate() const { return m_refreshBox != nullptr; }

    // Builds the rows; runs when the native window has been created.
    bool OnCreated();
    // Lets go of the link targets and the labels; runs when the window goes.
    void OnDestroyed();
    // The Browse button: a file dialog for skin files, the choice into the skin file.
    void OnBrowse();

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }
    // Showing the pane repaints its content once the showing is over: the layer does
    // not repaint the children of a window that clips them when it is shown.
    void SetVisible(bool visible) override;

    // The parts, for the dialog and for inspection. The check box and the refresh box
    // are null when their value was not given.
    GUI::CLightWidgetAdapter& GetContentHost() { return m_contentHost; }
    GUI::Widgets::CTextEditBoxBase& GetSkinFileBox() { return m_skinFileBox; }
    GUI::LightWidgets::COpacityTextLightWidget& GetSkinFileLabel() { return m_skinFileLabel; }
    GUI::Widgets::CButton& GetBrowseButton() { return m_browseButton; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalSkinBox() { return m_useGlobalSkinBox.get(); }
    GUI::LightWidgets::CTextLightWidget& GetUseGlobalSkinLabel() { return m_useGlobalSkinLabel; }
    DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshBox() { return m_refreshBox.get(); }
    GUI::LightWidgets::CTextLightWidget& GetRefreshLabel() { return m_refreshLabel; }
    GUI::LightWidgets::CTextLightWidget& GetUnitLabel() { return m_unitLabel; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CGeneralSettingsPane& pane, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_pane(pane)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CGeneralSettingsPane& m_pane;
    };

    void AddUseGlobalSkinTarget(Core::IEnable& widget);

    DataModel::TICaptureValue<const char*>& m_skinFile;
    CEvents m_events;
    void RepaintContent();
    Core::TCommand<CGeneralSettingsPane> m_repaintCommand{this, &CGeneralSettingsPane::RepaintContent};
    Core::TCommand<CGeneralSettingsPane> m_browseCommand{this, &CGeneralSettingsPane::OnBrowse};
    GUI::LightWidgets::CGraphicsLightWidget* m_contentRoot;
    GUI::CLightWidgetAdapter m_contentHost;
    GUI::Widgets::CTextEditBoxBase m_skinFileBox;
    GUI::LightWidgets::COpacityTextLightWidget m_skinFileLabel{true, true};
    GUI::Widgets::CButton m_browseButton;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> m_useGlobalSkinBox;
    GUI::LightWidgets::CTextLightWidget m_useGlobalSkinLabel{true, true};
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_refreshBox;
    GUI::LightWidgets::CTextLightWidget m_refreshLabel{true, true};
    GUI::LightWidgets::CTextLightWidget m_unitLabel{true, true};
    std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_skinLink;
    std::unique_ptr<CSettingsBoolWrapper> m_useGlobalSkin;
    std::unique_ptr<CSettingsRealWrapper> m_refreshRate;
    std::vector<std::unique_ptr<CEnableWrapper>> m_enabledWrappers;
    bool m_showSkinSettings = true;
};

} // namespace Orvel::Audio::Plugin
