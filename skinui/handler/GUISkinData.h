#pragma once

// CGUISkinData: the user-interface side of one loaded skin. It owns the skin
// model and everything the element handlers register while they build the
// skin (windows, native and light widgets, top-level cells, parent table rows,
// font files, connections), so that the skin can be stopped (native windows
// destroyed), disconnected and cleared as a whole. It counts the gestures in
// progress anywhere in the skin (its own capture and those of registered
// sources), and tells whether the skin is loaded: a context with a parent
// (sub-skins, collection items) is loaded only while its parent is.
//
// GUI thread only; other threads reach the skin through its model's invoker.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/EventProvider.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/SkinUI.h"
#include "skinui/common/SkinWidgetOpenList.h"

namespace Orvel::Core
{
class IMessageLog;
}
namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::AppEngine
{

class CGUISkinData : public virtual ISkinUI, public virtual Core::ICapture, public virtual Core::IDisconnect
{
public:
    // Nothing given is owned. With a parent the context follows its loaded
    // state, registers its stop with it and takes its GUI-thread invoker.
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker, ISkinUI* parent,
                 DataModel::Objects::ICustomPropertyInitFactory* loaderFactory, Core::IMessageLog* log);
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;
    // Leaves the parent, then Clear.
    ~CGUISkinData() override;

    virtual void SetGUIThreadInvoker(System::IThreadInvoker* invoker) { m_guiInvoker = invoker; }
    // Fires the loaded-changed event when IsLoaded changes.
    void SetLoaded(bool loaded);
    // The own flag alone, whatever the parent's state.
    bool IsOwnLoaded() const { return m_loaded; }
    // Destroys the native windows of the registered windows and native widgets
    // and stops the child contexts.
    void Stop();
    // Lets go of the capture sources and the parent open list, deletes the
    // open list's commands, clears the model, takes top-level cells and light
    // widgets out of their parents and runs the connections.
    void Disconnect() override;
    // Stop, Disconnect, then deletes what was registered and removes the font files.
    void Clear();
    void SetZoom(double zoom) { m_zoom = zoom; }
    void SetWindowScaleFactor(double factor) { m_windowScaleFactor = factor; }
    CSkinModel& GetModel() { return m_model; }
    CWidgetOpenList& GetWidgetOpenList() { return m_openList; }
    // The gesture count (never below 0).
    int GetCaptureCount() const { return m_captureCount; }
    Core::ICommand& GetStopCommand() { return m_stopCommand; }
    // What ReportProblems runs (not owned; null: ask the parent).
    void SetProblemReport(Core::ICommand* report) { m_problemReport = report; }

    // ISkinUI
    void AddFontFile(const char* path) override;
    void AddWindow(GUI::ISystemObjectDestroy* window) override;
    void AddNativeWidget(GUI::ISystemObjectDestroy* widget) override;
    void AddLightWidget(GUI::ILightWidget* widget) override;
    void AddTopLevelCell(Layout::ILayoutCell* cell) override;
    void AddParentTableRow(Layout::ITableLayoutRow* row) override;
    void AddConnection(Core::ICommand* connection) override;
    void AddCaptureSource(const Core::IConstCapture& source) override;
    void RemoveCaptureSource(const Core::IConstCapture& source) override;
    void AddCaptureBeginSource(const Core::IConstCapture& source) override;
    void AddCaptureEndSource(const Core::IConstCapture& source) override;
    ISkinWidgetOpenList& GetOpenList() override { return m_openList; }
    void SetParentOpenList(ISkinWidgetOpenList* list) override;
    void AddChildStopCommand(Core::ICommand* command) override;
    void RemoveChildStopCommand(Core::ICommand* command) override;
    int GetRefreshPriority() const override { return m_refreshPriority; }
    void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
    double GetZoom() const override { return m_zoom; }
    double GetWindowScaleFactor() const override { return m_windowScaleFactor; }
    ISkinModel& GetSkinModel() override { return m_model; }
    const ISkinModel& GetSkinModel() const override { return m_model; }
    System::IThreadInvoker* GetGUIThreadInvoker() const override { return m_guiInvoker; }
    void ReportProblems() override;
    bool IsLoaded() const override;
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_loadedChangedEvent; }

    // ICapture: one gesture of the skin; the count changes as for a source.
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captureCount > 0; }
    void Capture() override { OnCaptureBegin(); }
    void Release() override { OnCaptureEnd(); }

private:

    void OnCaptureBegin();
    void OnCaptureEnd();
    void OnParentLoadedChanged();
    void StopCommand() { Stop(); }

    CSkinModel m_model;
    int m_refreshPriority = 0;
    double m_zoom = 1.0;
    double m_windowScaleFactor = 1.0;

    std::list<std::unique_ptr<GUI::ISystemObjectDestroy>> m_windows;
    std::list<std::unique_ptr<GUI::ISystemObjectDestroy>> m_nativeWidgets;
    std::vector<GUI::ILightWidget*> m_lightWidgets;
    std::list<Layout::ILayoutCell*> m_topLevelCells;
    std::list<Layout::ITableLayoutRow*> m_parentTableRows;
    std::list<std::string> m_fontFiles;
    struct SCaptureSource
    {
        const Core::IConstCapture* source;
        bool begin;
        bool end;
    };
    std::list<SCaptureSource> m_captureSources;
    std::list<Core::ICommand*> m_childStopCommands;
    std::list<std::unique_ptr<Core::ICommand>> m_connections;

    CWidgetOpenList m_openList;
    System::IThreadInvoker* m_guiInvoker = nullptr;
    Core::ICommand* m_problemReport = nullptr;
    ISkinWidgetOpenList* m_parentOpenList = nullptr;

    int m_captureCount = 0;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    Core::TCommand<CGUISkinData> m_captureBeginListener{this, &CGUISkinData::OnCaptureBegin};
    Core::TCommand<CGUISkinData> m_captureEndListener{this, &CGUISkinData::OnCaptureEnd};
    Core::TCommand<CGUISkinData> m_stopCommand{this, &CGUISkinData::StopCommand};

    ISkinUI* const m_parent;
    bool m_loaded = false;
    Core::CEventProvider m_loadedChangedEvent;
    Core::TCommand<CGUISkinData> m_parentLoadedListener{this, &CGUISkinData::OnParentLoadedChanged};
};

} // namespace Orvel::AppEngine
