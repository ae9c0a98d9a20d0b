#pragma once

// What the two MIDI setup tool windows share (the control setup dialog and the action
// trigger setup dialog): a modeless tool window over one MIDI setting that it edits
// live, with a model of named value objects bound to the setting, a learner, a light
// widget host that carries the labels and hosts the native controls, the setting's
// change event re-issued on the window's thread, and the gesture wiring that brackets
// every edit with the opener's gesture object. The content is rebuilt from the
// setting each time the native window is created and removed when it goes; learning
// never outlives the window. GUI thread only; the setting may change on any thread.

#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/proxies/EventProviderProxy.h"
#include "graphics/FontManager.h"
#include "gui/controls/TextLightWidget.h"
#include "gui/core/LightWidgetAdapter.h"
#include "gui/core/WidgetEventsTarget.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/Window.h"
#include "skin/model/SkinModel.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::DataModel::GUIWidgets
{
class CGUISysParamCheckBox;
class CGUISysParamDropDownList;
class CGUISysParamTextEditBox;
} // namespace Orvel::DataModel::GUIWidgets

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage;

class CGUISetupDialogBase : public GUI::CWindow
{
public:
    CGUISetupDialogBase(const CGUISetupDialogBase&) = delete;
    CGUISetupDialogBase& operator=(const CGUISetupDialogBase&) = delete;

    // A closable tool window (small caption, thin border, not resizable) owned by `owner`.
    bool CreateStep(WinUi::HWND owner) override { return CreateToolWindow(owner); }
    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_events; }

    // Fires each time an edit gesture begins on one of the controls, after the
    // opener's gesture object was captured.
    Core::IEventProvider& GetEditStartedEvent() { return m_editStartedEvent; }
    // Connects the gesture object and the edit-started event to a control's gesture.
    void RegisterControl(const Core::IConstCapture& control);
    void UnregisterControls();
    // Learning off, gesture wiring undone, labels and native controls deleted.
    void ClearControls();

    // The model objects the controls are bound to, by key; null when missing.
    AppEngine::CSkinModel& GetModel() { return m_model; }
    DataModel::Objects::ICaptureParam* FindParam(const char* key);
    Core::IEnable& GetLearner() { return *m_learner; }
    // The native controls of the last build, in column order.
    const std::vector<std::unique_ptr<GUI::IWidget>>& GetControls() const { return m_widgets; }
    // The texts of the header labels of the last build, in order.
    std::vector<std::string> GetHeaderTexts() const;
    // The native host of the content and its root light widget (labels and value fields).
    GUI::CLightWidgetAdapter& GetContentHost() { return m_contentHost; }
    GUI::LightWidgets::CGraphicsLightWidget& GetContentRoot() { return m_contentRoot; }
    // Re-issues the setting's changes (for tests and for an opener that wants them now).
    DataModel::CEventProviderProxy& GetChangeProxy() { return m_changeProxy; }

protected:
    // The learner is owned; the event is the edited setting's change event. Neither
    // the source nor the gesture object is owned; both must outlive the dialog.
    CGUISetupDialogBase(const IConstMIDICCMessage& learnSource, Core::ICapture& gesture,
                        Core::IEventProvider& settingChanged, std::unique_ptr<Core::IEnable> learner);
    ~CGUISetupDialogBase() override;

    // The derived destructor calls this first: the window goes, the model stops, the
    // controls go, then the model's objects.
    void Shutdown();

    // Builds the content; false when there is nothing to build into.
    virtual bool OnCreated() = 0;
    virtual void OnDestroyed() {}

    // The model's objects: a description of the given kind and range.
    static DataModel::Objects::CParamInfo MakeInfo(int type, double min, double max, double defaultValue,
                                                   const char* name);
    // Adds an owned object under its key.
    void AddToModel(const char* key, DataModel::Objects::ICaptureParam* object);

    // Building: the window's content and the table inside the host, 10 pixels around it.
    bool BeginBuild(const std::string& title);
    void AddHeaderRow(const std::vector<std::pair<const char*, const char*>>& headers, int normalSubLabel);
    void BeginControlRow();
    void AddEmptyCell();
    DataModel::GUIWidgets::CGUISysParamCheckBox* AddCheckBox(const char* key, const char* caption, int width);
    DataModel::GUIWidgets::CGUISysParamDropDownList* AddDropDownList(const char* key,
                                                                     const std::vector<const char*>& items,
                                                                     int width, bool reserve);
    DataModel::GUIWidgets::CGUISysParamTextEditBox* AddEditBox(const char* key, int width);
    // A light widget of the host's tree in the current row, centred.
    void AddLightCell(GUI::ILightWidget* widget);
    void EndBuild();

    const Graphics::IFont& GetNormalFont() const { return *m_build->normal; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CGUISetupDialogBase& dialog, GUI::IWidgetEventsTarget* next)
            : GUI::CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;

    private:
        CGUISetupDialogBase& m_dialog;
    };

    struct SBuild
    {
        std::unique_ptr<GUI::CWidgetLayoutCell> root;
        Layout::CTableLayoutCell* table = nullptr;
        std::unique_ptr<Graphics::CSharedFont> normal;
        std::unique_ptr<Graphics::CSharedFont> bold;
    };

    void AddWidgetCell(GUI::IWidget& widget);
    GUI::LightWidgets::CTextLightWidget* MakeLabel(const char* text, const Graphics::IFont& font);

    const IConstMIDICCMessage& m_messageSource;
    Core::ICapture& m_gesture;
    CEvents m_events;
    AppEngine::CSkinModel m_model;
    std::unique_ptr<Core::IEnable> m_learner;
    // Drawn in the window-background colour; labels and value fields are its children.
    GUI::LightWidgets::CGraphicsLightWidget m_contentRoot;
    GUI::CLightWidgetAdapter m_contentHost{&m_contentRoot, false};
    std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
    std::vector<GUI::LightWidgets::CTextLightWidget*> m_headerLabels;
    DataModel::CEventProviderProxy m_changeProxy;
    Core::TCommand<Core::ICapture> m_captureCommand{&m_gesture, &Core::ICapture::Capture};
    Core::TCommand<Core::ICapture> m_releaseCommand{&m_gesture, &Core::ICapture::Release};
    std::vector<const Core::IConstCapture*> m_registeredControls;
    Core::CEventProvider m_editStartedEvent;
    Core::TConstCommand<Core::INotify> m_notifyCommand{&m_editStartedEvent, &Core::INotify::Notify};
    std::unique_ptr<SBuild> m_build;
};

} // namespace Orvel::Audio::Plugin
