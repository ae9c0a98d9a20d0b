#pragma once

// One page of a plug-in's MIDI and automation assignments: a scrollable table with a
// row per parameter of a range (MIDI switch, on output pages the automation switch,
// type, channel, number, a "Learn" toggle, the response curve and the min and max of
// the parameter range the controller spans), above it an "All Parameters" row that
// writes one column into every row of this page, and, when given, the "Use global
// setting" option (which disables everything else of the page while it is on) and,
// on input pages, "Send MIDI events when parameters values change". The page edits
// the settings and values it was given directly; its rows are built each time its
// native window is created, from the settings as they are then. GUI thread only.

#include "plugingui/SettingsDialogWrappers.h"

#include "core/Collections.h"
#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/LightWidgetAdapter.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/ScrollablePane.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::DataModel::Objects
{
class CMultipleCaptureParamLink;
}

namespace Orvel::DataModel::GUIWidgets
{
class CGUISysParamCheckBox;
class CGUISysParamDropDownList;
class CGUISysParamTextEditBox;
class CGUIParamTextControl;
class CGUIOpacityParamTextWidget;
} // namespace Orvel::DataModel::GUIWidgets

namespace Orvel::GUI
{
class ICursor;
}

namespace Orvel::GUI::LightWidgets
{
class CTextLightWidget;
}

namespace Orvel::Layout
{
class IGroupLayoutCell;
class CTableLayoutCell;
} // namespace Orvel::Layout

namespace Orvel::Graphics
{
class CSharedFont;
}

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage;
class CMIDILearner;

using CSettingsParameters = Core::IConstVector<DataModel::Objects::IConstCaptureParam>;

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
    // The shown names of the nine MIDI types, item i standing for type i.
    static const char* const kTypeNames[IMIDICCSetting::kTypeCount];
    // The shown name of curve value `curve` (0 to 12) on an input or an output page;
    // null outside the range.
    static const char* GetCurveName(int curve, bool output);

    // The controls of one parameter row (and of the All Parameters row, where the
    // number, Learn, min and max are null); the automation switch is null on input
    // pages. Valid while the page is built.
    struct SRowControls
    {
        GUI::ILightWidget* name = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* automation = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* midi = nullptr;
        DataModel::GUIWidgets::CGUISysParamDropDownList* type = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* channel = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* number = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* learn = nullptr;
        DataModel::GUIWidgets::CGUISysParamDropDownList* curve = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* min = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* max = nullptr;
    };

    // Referenced objects are not owned and must outlive the page. A negative
    // rowCount means up to the last parameter; the range is clamped to the
    // parameters.
    CMIDICCSettingsPane(const IConstMIDICCMessage& messageSource, const CSettingsParameters& parameters,
                        Core::IVector<IMIDICCSetting>& settings, CSettingsBoolValue* useGlobalSetting, int firstRow,
                        int rowCount);
    ~CMIDICCSettingsPane() override;

    // Set by the dialog before the window is created.
    void SetOutput(bool output) { m_isOutput = output; }
    bool IsOutput() const { return m_isOutput; }
    void SetSendMIDIOnChange(CSettingsBoolValue* value) { m_sendMIDIOnChange = value; }
    int GetFirstRow() const { return m_firstRow; }
    int GetRowCount() const { return m_rowCount; }

    // Builds the whole content; runs when the native window has been created.
    bool OnCreated();
    // Takes the content down; runs when the window goes and at destruction.
    void OnDestroyed();

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }
    // Showing the pane repaints its content once the showing is over: the layer does
    // not repaint the children of a window that clips them when it is shown.
    void SetVisible(bool visible) override;

    // Inspection of the built content.
    GUI::CLightWidgetAdapter& GetContentHost() { return m_contentHost; }
    // The header texts, column by column (title, then sub-label; "" for none).
    const std::vector<std::string>& GetHeaderTexts() const { return m_headerTexts; }
    // Null while the option is not shown.
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalSettingBox() const { return m_useGlobalBox; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetSendMIDIBox() const { return m_sendMIDIBox; }
    GUI::ILightWidget* GetSendMIDILabel() const { return m_sendMIDILabel; }
    GUI::ILightWidget* GetSeparator() const { return m_separator; }
    const SRowControls& GetAllParametersRow() const { return m_allRow; }
    // The parameter rows built, in order (row k shows parameter GetFirstRow() + k).
    int GetBuiltRowCount() const { return int(m_rows.size()); }
    const SRowControls& GetRow(int index) const { return m_rows[std::size_t(index)]; }
    // Every native control and every label of the content, for enabled-state checks.
    const std::vector<std::unique_ptr<GUI::CWidget>>& GetNativeControls() const { return m_widgets; }
    std::vector<GUI::ILightWidget*> GetLightWidgets();

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CMIDICCSettingsPane& pane, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_pane(pane)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CMIDICCSettingsPane& m_pane;
    };

    // The fonts and layout cells of one build.
    struct SBuild;

    void AddUseGlobalSettingTarget(Core::IEnable& widget, DataModel::Objects::CMultipleCaptureParamLink& link);
    // The option's wrapper.
    DataModel::Objects::ICaptureParam& AddOptionRow(SBuild& build, CSettingsBoolValue& value, const char* text, bool linked,
                      DataModel::GUIWidgets::CGUISysParamCheckBox*& boxOut, GUI::ILightWidget*& labelOut);
    void AddHeaderRow(SBuild& build);
    void AddAllParametersRow(SBuild& build);
    void AddParameterRow(SBuild& build, int index);

    // Adders of one table cell each; every control and label they make follows the
    // use-global link.
    GUI::ILightWidget* AddLabel(SBuild& build, Layout::IGroupLayoutCell& cell, const char* text,
                                const Graphics::CSharedFont& font, bool bold);
    void AddEmptyCell(SBuild& build);
    DataModel::GUIWidgets::CGUISysParamCheckBox* AddCheckBox(SBuild& build, DataModel::Objects::ICaptureParam& param,
                                                              bool pushLike);
    DataModel::GUIWidgets::CGUISysParamDropDownList* AddList(SBuild& build, DataModel::Objects::ICaptureParam& param,
                                                             bool curves);
    DataModel::GUIWidgets::CGUISysParamTextEditBox* AddEditBox(SBuild& build, DataModel::Objects::ICaptureParam& param,
                                                               int width);
    DataModel::GUIWidgets::CGUIParamTextControl* AddRangeControl(SBuild& build, int index, bool max);
    void AddNative(SBuild& build, std::unique_ptr<GUI::CWidget> widget, int width);
    DataModel::Objects::ICaptureParam& Keep(std::unique_ptr<DataModel::Objects::ICaptureParam> object);

    const IConstMIDICCMessage& m_messageSource;
    const CSettingsParameters& m_parameters;
    Core::IVector<IMIDICCSetting>& m_settings;
    CSettingsBoolValue* m_useGlobalSetting;
    CSettingsBoolValue* m_sendMIDIOnChange = nullptr;
    bool m_isOutput = false;
    int m_firstRow = 0;
    int m_rowCount = 0;
    CEvents m_events;
    void RepaintContent();
    Core::TCommand<CMIDICCSettingsPane> m_repaintCommand{this, &CMIDICCSettingsPane::RepaintContent};
    GUI::LightWidgets::CGraphicsLightWidget* m_contentRoot;
    GUI::CLightWidgetAdapter m_contentHost;
    std::vector<std::unique_ptr<GUI::CWidget>> m_widgets;
    std::vector<std::unique_ptr<DataModel::Objects::ICaptureParam>> m_captureObjects;
    std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_links;
    std::vector<std::unique_ptr<CMIDILearner>> m_learners;
    std::unique_ptr<GUI::ICursor> m_rangeCursor;

    std::vector<std::string> m_headerTexts;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_useGlobalBox = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_sendMIDIBox = nullptr;
    GUI::ILightWidget* m_sendMIDILabel = nullptr;
    GUI::ILightWidget* m_separator = nullptr;
    SRowControls m_allRow;
    std::vector<SRowControls> m_rows;
};

} // namespace Orvel::Audio::Plugin
