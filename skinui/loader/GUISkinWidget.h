#pragma once

// CGUISkinWidget: the native child widget that shows one whole skin. It owns
// what a loaded skin needs: the root light widget into which the skin is
// built, the skin UI context with its model, a parser, the skin loader, the
// message log of the loads, and the timers and invokers the skin runs on.
// Its owner gives it a window, loads a skin file or text into it, and later
// unloads it. Loads report their messages in a message box (and a log file
// when the skin names one). A loaded skin starts when the widget has its
// native window and stops when the window closes.
//
// Threads: everything on the GUI thread, except the skin model's thread
// invoker ("orvelUI.model_thread"), which any thread may hand commands to;
// they run together on the GUI thread, and a stopped skin discards them.
// The refresh request command may run on any thread too: it only marks the
// widget, and the running skin's timer does the refresh on the GUI thread.

#include <atomic>
#include <memory>
#include <string>

#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "core/timers/ThreadInvokerSerializer.h"
#include "core/timers/ThreadedTimer.h"
#include "core/timers/TimerSerializer.h"
#include "core/objects/MessageLog.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/win32/system/ThreadWakeSignal.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinParser.h"
#include "skinui/handler/GUISkinData.h"
#include "skinui/loader/SkinUIFactory.h"
#include "skinui/common/SkinWidget.h"

namespace Orvel::Graphics
{
class CResourcesManagerProxy;
}

namespace Orvel::Serialization
{
class IHistoryManager;
}

namespace Orvel::AppEngine
{

class CModelState;

// An I2DGraphics whose drawing, hit testing and size come from an inner
// graphics that can be replaced at any time. Without one it draws nothing,
// every point hits and its size is the one it was given.
class GraphicsWrapper : public virtual Graphics::I2DGraphics, public virtual Graphics::IInvalidatingGraphics
{
public:
    GraphicsWrapper() = default;
    GraphicsWrapper(const GraphicsWrapper&) = delete;
    GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;
    ~GraphicsWrapper() override;

    // Answers the previous inner graphics (not deleted).
    Graphics::I2DGraphics* SetGraphics(Graphics::I2DGraphics* graphics);
    Graphics::I2DGraphics* GetGraphics() const { return m_inner; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;
    Graphics::I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override;
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    void SetScale(double scale) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvent() override { return m_invalidate; }

private:
    void ForwardInvalidate(const Core::C2DRectangle& rectangle) { m_invalidate.Notify(rectangle); }
    void ForwardSizeChanged() { m_sizeChanged.Notify(); }

    Graphics::I2DGraphics* m_inner = nullptr;
    Core::C2DSize m_size;
    Core::TArgCommand<GraphicsWrapper, const Core::C2DRectangle&> m_invalidateForwarder{
        this, &GraphicsWrapper::ForwardInvalidate};
    Core::TCommand<GraphicsWrapper> m_sizeForwarder{this, &GraphicsWrapper::ForwardSizeChanged};
    mutable Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

// The mouse target of a skin's background: a left click with Control held
// is a right click, a plain left click goes nowhere, a right click runs the
// right-click command (else the fallback one); every other operation goes to
// the light widget's own target.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget
{
public:
    explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* wrapped) : GUI::CMouseTarget(wrapped) {}

    void OnLeftClick(const GUI::IMouseEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;
    void SetRightClickCommand(Core::ICommand* command, bool owned) { m_rightClick.Set(command, owned); }
    void SetFallbackRightClickCommand(Core::ICommand* command, bool owned) { m_fallback.Set(command, owned); }
    Core::ICommand* GetRightClickCommand();

private:
    Core::TOwnership<Core::ICommand> m_rightClick{nullptr, false};
    Core::TOwnership<Core::ICommand> m_fallback{nullptr, false};
};

// Holds the root's drawing, so that it exists before the light widget that shows it.
struct SGraphicsWrapperHolder
{
    GraphicsWrapper wrapper;
};

class CInternalSkinLightWidget : private SGraphicsWrapperHolder, public GUI::LightWidgets::CGraphicsLightWidget
{
public:
    CInternalSkinLightWidget();
    ~CInternalSkinLightWidget() override;
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseTarget; }
    GraphicsWrapper& GetWrapper() { return wrapper; }
    CSkinWidgetMouseTarget& GetSkinMouseTarget() { return m_mouseTarget; }

private:
    CSkinWidgetMouseTarget m_mouseTarget;
};

class CGUISkinWidget : public GUI::CLightWidgetAdapter, public CSkinWidgetHeader
{
public:
    // The factory (may be null) is where the model's delayed custom
    // properties take their file loaders from.
    explicit CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory* loaderFactory = nullptr);
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
    // Shuts the skin down first.
    ~CGUISkinWidget() override;

    // A whole load (both passes, report, start when the widget has its
    // window); false when the loader failed or any error was logged, and the
    // skin is then shut down. `initialState` may be null.
    bool LoadSkinFile(const char* path, const CModelState* initialState, double zoom);
    bool LoadSkinText(const char* text, const CModelState* initialState, double zoom);
    // Pass 1 alone; on success the path is remembered (the next load of it
    // skips pass 1) and the referenced identifiers are answered; null on failure.
    const ISkinModelExposure* PreParseSkinFile(const char* path);
    bool IsSkinLoaded(const char* path, double zoom) const;
    // The zoom the loaded skin was built at; 0 with none.
    double GetLoadedZoom() const { return m_loadedZoom; }
    // Stops and shuts the skin down; harmless when nothing is loaded.
    void UnloadSkin();
    bool SaveModelState(CModelState& state, const Core::IConstNamedAttributes* attributes);
    bool RestoreModelState(const CModelState& state);
    void SetWindowScaleFactor(double factor) { m_skinData.SetWindowScaleFactor(factor); }
    DataModel::Objects::ICustomPropertyInitFactory*
    SetCustomPropertyLoaderFactory(DataModel::Objects::ICustomPropertyInitFactory* factory);

    virtual Core::IEventProvider& GetOpacityChangedEvent() { return m_opacityChanged; }

    // The undo history in which a refresh records the change it follows (not
    // owned; null: none).
    void SetHistoryManager(Serialization::IHistoryManager* history) { m_history = history; }
    Serialization::IHistoryManager* GetHistoryManager() const { return m_history; }
    // Marks the widget for a refresh at the next tick of the running skin's
    // timer; any thread. A refresh waits while a gesture is in progress in the
    // skin: it redraws the skin, records a step in the undo history (unless
    // the history is restoring one) and fires the refresh event, then the
    // change-committed event when a step was added.
    Core::ICommand& GetRefreshRequestCommand() { return m_refreshRequestCommand; }
    Core::IEventProvider& GetRefreshEvent() { return m_refreshEvent; }
    Core::IEventProvider& GetChangeCommittedEvent() { return m_changeCommittedEvent; }
    bool IsRefreshRequested() const { return m_refreshRequested.load(); }
    // The timer's work, on the GUI thread.
    void ProcessRefresh();

    // The parts, for owners and tests.
    CGUISkinData& GetSkinData() { return m_skinData; }
    CSkinUIFactory& GetLoader() { return m_loader; }
    System::CThreadInvokerSerializer& GetModelThreadInvoker() { return m_invokerSerializer; }
    System::CThreadedTimer& GetThreadedTimer() { return m_threadedTimer; }
    System::CTimerSerializer& GetTimerSerializer() { return m_timerSerializer; }
    CInternalSkinLightWidget& GetRoot() { return m_root; }
    // Starts and stops the skin (also done by opening and closing the window);
    // Start on a running skin opens the native windows of a skin just built.
    void Start();
    void Stop();

    // ISkinWidget
    GUI::IWidget* GetWidget() override { return this; }
    GUI::ILightWidget& GetRootLightWidget() override { return m_root; }
    ISkinUI& GetSkinUI() override { return m_skinData; }
    const ISkinUI& GetSkinUI() const override { return m_skinData; }
    void SetRefreshPriority(int priority) override;
    bool IsLoaded() const override { return m_skinData.IsLoaded(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_skinData.GetLoadedChangedEvent(); }
    void SetGraphics(Graphics::I2DGraphics* graphics) override;
    void SetSkinOpacity(double opacity) override;
    double GetSkinOpacity() override;
    void SetRightClickCommand(Core::ICommand* command, bool owned) override;
    void SetRightClickCommand(Core::ICommand& command) override;
    Core::ICommand* GetRightClickCommand() override;
    // The host's menu gesture (not owned): what a right click runs when the skin
    // sets no right-click command of its own. Loads leave it alone.
    void SetMenuCommand(Core::ICommand* command);

    GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget;

    bool Load(const char* source, bool isFile, const CModelState* initialState, double zoom);
    void ShutDown();
    void ReleaseResources();
    WinUi::HWND GetTopLevel();
    // Window opacity as the layered alpha: 35/255 at skin opacity 0, opaque at 1.
    void SaveWindowOpacity();
    void ApplySkinOpacity();
    void RestoreWindowOpacity();
    void OnOpened();
    void OnClosed();
    void OnTopLevelChanged();
    // The report of what collection items logged while the skin runs.
    void ReportItemProblems();
    void RequestRefresh();
    void SetRefreshTimer(bool running);
    // A refresh tick that found no request stops the timer until the next one.
    void RestRefreshTimer();
    // On the GUI thread after a wake signal: the timers that rested and have work again.
    void OnWake();

    CInternalSkinLightWidget& m_root;
    std::unique_ptr<Graphics::CResourcesManagerProxy> m_resources;
    CoreUtilities::CMemMessageLog m_log;
    Core::CEventProvider m_opacityChanged;
    // Before the timers, so that it outlives every user.
    Core::TCommand<CGUISkinWidget> m_wakeCommand{this, &CGUISkinWidget::OnWake};
    GUI::CThreadWakeSignal m_wakeSignal{m_wakeCommand};
    System::CThreadedTimer m_threadedTimer;
    System::CTimerSerializer m_timerSerializer;
    System::CThreadInvokerSerializer m_invokerSerializer;
    CGUISkinData m_skinData;
    Skin::CSkinParser m_parser;
    CSkinUIFactory m_loader;
    std::string m_preParsedPath;
    std::string m_loadedPath;
    double m_loadedZoom = 0.0;
    float m_savedWindowOpacity = 1.0f;
    double m_skinOpacity = 1.0;
    bool m_loading = false;
    // The file the last load read, named in the reports of its items.
    std::string m_reportedPath;
    Core::TCommand<CGUISkinWidget> m_itemProblemsReport{this, &CGUISkinWidget::ReportItemProblems};
    Serialization::IHistoryManager* m_history = nullptr;
    std::atomic<bool> m_refreshRequested{false};
    bool m_refreshTimerRunning = false;
    // Set when the refresh timer stopped for want of requests; a request takes it back
    // and signals the wake.
    std::atomic<bool> m_refreshResting{false};
    Core::TCommand<CGUISkinWidget> m_refreshRequestCommand{this, &CGUISkinWidget::RequestRefresh};
    Core::TCommand<CGUISkinWidget> m_refreshTickCommand{this, &CGUISkinWidget::ProcessRefresh};
    Core::CEventProvider m_refreshEvent;
    Core::CEventProvider m_changeCommittedEvent;
    std::unique_ptr<CEventsTarget> m_eventsTargetImpl;
    GUI::CWidgetEventsTarget& m_eventsTarget;
};

} // namespace Orvel::AppEngine
