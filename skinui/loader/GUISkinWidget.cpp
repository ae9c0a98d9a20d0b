/*
 * Hosts a skin inside a light widget: a graphics wrapper forwards drawing to the skin's current
 * graphics, and the widget loads, starts, stops and clears the skin model behind it. Loading
 * builds the model and starts it at once if the window exists; otherwise the window's create event
 * starts it, and the destroy event stops it. The model's timers and queued calls pass through two
 * serializers, which Start and Stop switch in a fixed order around the model. Refresh requests
 * only set an atomic flag, which a timer tick turns into one repaint and one history step. Opacity
 * is written to the top-level window, whose earlier alpha is saved and put back on destruction.
 */
#include "skinui/loader/GUISkinWidget.h"

#include "serialization/HistoryManager.h"

#include <algorithm>
#include <cmath>

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "core/timers/RefreshTime.h"
#include "gui/support/LoadReport.h"
#include "gui/support/ResourcesManager.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinModelSubObjects.h"

namespace Orvel::AppEngine
{

// Graphics wrapper ------------------------------------------------------------------------------

GraphicsWrapper::~GraphicsWrapper()
{
    // Detaches the forwarders only; the inner graphics is not deleted here, so its owner must take
    // it back first through SetGraphics(nullptr).
    SetGraphics(nullptr);
}

// Swaps the inner graphics and returns the previous one, which the caller must then delete or
// keep. Passing null leaves the wrapper empty, and the other methods then fall back to neutral
// answers.
Graphics::I2DGraphics* GraphicsWrapper::SetGraphics(Graphics::I2DGraphics* graphics)
{
    Graphics::I2DGraphics* previous = m_inner;
    if (previous != nullptr)
    {
        // Only some graphics can invalidate, hence the cast. Both forwarders must leave the
        // previous graphics before it is returned, since the caller may delete it straight away
        // while the forwarders live on.
        if (auto* invalidating = dynamic_cast<Graphics::IInvalidatingGraphics*>(previous))
            invalidating->GetInvalidateEvent().Disconnect(&m_invalidateForwarder);
        previous->GetSizeChangedEvent().Disconnect(&m_sizeForwarder);
    }
    m_inner = graphics;
    if (m_inner != nullptr)
    {
        if (auto* invalidating = dynamic_cast<Graphics::IInvalidatingGraphics*>(m_inner))
            invalidating->GetInvalidateEvent().AddListener(&m_invalidateForwarder);
        m_inner->GetSizeChangedEvent().AddListener(&m_sizeForwarder);
    }
    return previous;
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface)
{
    if (m_inner != nullptr)
        m_inner->Draw(surface);
}

bool GraphicsWrapper::HitTest(const Core::C2DPoint& point)
{
    // With no graphics the whole area counts as hit, so an empty widget still receives the mouse.
    return m_inner == nullptr || m_inner->HitTest(point);
}

bool GraphicsWrapper::SetOpacity(double opacity)
{
    return m_inner == nullptr || m_inner->SetOpacity(opacity);
}

Core::C2DSize GraphicsWrapper::GetSize() const
{
    // m_size stands in only while there is no inner graphics; SetSize does not update it while one
    // is set.
    return m_inner != nullptr ? m_inner->GetSize() : m_size;
}

void GraphicsWrapper::SetSize(const Core::C2DSize& size)
{
    if (m_inner != nullptr)
    {
        m_inner->SetSize(size);
        return;
    }
    // An unchanged size raises no event, so listeners that set the same size again cannot loop.
    if (size == m_size)
        return;
    m_size = size;
    m_sizeChanged.Notify();
}

bool GraphicsWrapper::HasAlpha()
{
    return m_inner == nullptr || m_inner->HasAlpha();
}

void GraphicsWrapper::ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                                        const Core::C2DRectangle& area)
{
    if (m_inner != nullptr)
        m_inner->ExcludeOpaqueArea(surface, origin, area);
}

void GraphicsWrapper::SetScale(double scale)
{
    if (m_inner != nullptr)
        m_inner->SetScale(scale);
}

// Background mouse target -----------------------------------------------------------------------

void CSkinWidgetMouseTarget::OnLeftClick(const GUI::IMouseEvent& event)
{
    // A left click with Control held acts as a right click. The cast is needed because
    // IsModifierDown is not const.
    if (const_cast<GUI::IMouseEvent&>(event).IsModifierDown(GUI::kModifierControl))
        OnRightClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(const GUI::IMouseEvent&)
{
    if (Core::ICommand* command = GetRightClickCommand())
        command->Execute();
}

Core::ICommand* CSkinWidgetMouseTarget::GetRightClickCommand()
{
    // The command set for the widget itself wins; the fallback answers only while that one is
    // null.
    if (m_rightClick.GetObject() != nullptr)
        return m_rightClick.GetObject();
    return m_fallback.GetObject();
}

CInternalSkinLightWidget::CInternalSkinLightWidget()
    : GUI::LightWidgets::CGraphicsLightWidget(&wrapper, false), m_mouseTarget(&CLightWidget::GetInnerMouseTarget())
{
}

CInternalSkinLightWidget::~CInternalSkinLightWidget() = default;

// The widget's events --------------------------------------------------------------------------

class CGUISkinWidget::CEventsTarget : public GUI::CWidgetEventsTarget
{
public:
    // Sits in front of the adapter's own events target and passes each event on to it, adding the
    // skin's steps before or after.
    CEventsTarget(CGUISkinWidget& widget, GUI::IWidgetEventsTarget& next)
        : GUI::CWidgetEventsTarget(&next), m_widget(widget)
    {
    }
    bool OnCreate(const GUI::IWindowCreateEvent& event) override
    {
        // Saving must come before applying, or the saved value would be the skin's own opacity and
        // the window's earlier one would be lost.
        m_widget.SaveWindowOpacity();
        m_widget.ApplySkinOpacity();
        const bool created = GUI::CWidgetEventsTarget::OnCreate(event);
        // The skin starts only once the rest of the chain has accepted the creation.
        if (created)
            m_widget.Start();
        return created;
    }
    void OnDestroy(const GUI::IEvent& event) override
    {
        // Runs before the base handles the destruction, while the native handle can still lead to
        // the top-level window whose alpha is restored.
        m_widget.Stop();
        m_widget.RestoreWindowOpacity();
        GUI::CWidgetEventsTarget::OnDestroy(event);
    }
    void OnTopLevelChanged(const GUI::IEvent& event) override
    {
        GUI::CWidgetEventsTarget::OnTopLevelChanged(event);
        m_widget.SaveWindowOpacity();
        m_widget.ApplySkinOpacity();
        m_widget.m_skinData.GetOpenList().Execute();
    }

private:
    CGUISkinWidget& m_widget;
};

// Construction ------------------------------------------------------------------------------------

CGUISkinWidget::CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory* loaderFactory)
    : GUI::CLightWidgetAdapter(new CInternalSkinLightWidget, true),
      m_root(dynamic_cast<CInternalSkinLightWidget&>(*GetContent())),
      m_resources(std::make_unique<Graphics::CResourcesManagerProxy>(Graphics::GetResourcesManager())),
      m_threadedTimer(&GetThreadInvoker(), false), m_timerSerializer(&GUI::CLightWidgetAdapter::GetTimerProvider(), true),
      m_invokerSerializer(&GetThreadInvoker(), nullptr, 50),
      m_skinData(&m_timerSerializer, &m_invokerSerializer, nullptr, loaderFactory, &m_log), m_parser(&m_log),
      m_loader(&m_log, m_parser, *this, m_resources.get(), nullptr),
      m_eventsTargetImpl(std::make_unique<CEventsTarget>(*this, GUI::CLightWidgetAdapter::GetEventsTarget())),
      m_eventsTarget(*m_eventsTargetImpl)
{
    m_skinData.SetGUIThreadInvoker(&GetThreadInvoker());
    m_skinData.SetProblemReport(&m_itemProblemsReport);
    m_loader.GetHandler().SetTopLevelSkin(true);
    // Proxies with nothing to show rest, and the serializer stops with them.
    if (m_wakeSignal.IsValid())
        m_timerSerializer.SetWakeSignal(&m_wakeSignal);
}

CGUISkinWidget::~CGUISkinWidget()
{
    // The model is cleared first, while both serializers still exist. The graphics goes last and
    // is deleted here because the wrapper does not own it.
    ShutDown();
    m_timerSerializer.SetWakeSignal(nullptr);
    m_invokerSerializer.Stop();
    delete m_root.GetWrapper().SetGraphics(nullptr);
}

// Loading ------------------------------------------------------------------------------------------

bool CGUISkinWidget::LoadSkinFile(const char* path, const CModelState* initialState, double zoom)
{
    return Load(path, true, initialState, zoom);
}

bool CGUISkinWidget::LoadSkinText(const char* text, const CModelState* initialState, double zoom)
{
    return Load(text, false, initialState, zoom);
}

bool CGUISkinWidget::Load(const char* source, bool isFile, const CModelState* initialState, double zoom)
{
    // The earlier parse is reused only for a file with exactly the same path. This is worked out
    // before the path is cleared, and null is tested first because a std::string must not be
    // compared with a null pointer.
    const bool preParsed = isFile && source != nullptr && m_preParsedPath == source;
    m_preParsedPath.clear();
    // Forgotten before loading starts, so a failed load does not leave the former skin reported as
    // loaded.
    m_loadedPath.clear();
    m_loadedZoom = 0.0;

    ISkinModel& model = m_skinData.GetSkinModel();
    auto* thread = new Runtime::CDynamicObject;
    thread->AddTypedInterface<System::IRefreshTime>(&m_invokerSerializer, false);
    model.GetObjects()->AddObject("orvelUI.model_thread", thread, 1);
    auto* widget = new Runtime::CDynamicObject;
    widget->AddTypedInterface<GUI::IWidget>(this, false);
    model.GetObjects()->AddObject("orvelUI.widget", widget, 1);

    m_skinData.SetZoom(zoom);
    // A reset would throw away what PreParseSkinFile left in the loader.
    if (!preParsed)
        m_loader.Reset();
    // While this is set, ReportItemProblems leaves the log alone; otherwise it could clear
    // messages before the errors are counted below.
    m_loading = true;
    const bool loaded = isFile ? m_loader.LoadFromFile(source, initialState) : m_loader.LoadFromText(source, initialState);
    m_loading = false;
    // Counted before the log is cleared, since the result decides whether the load succeeded.
    const int errors = m_log.GetLevelCount(0);
    const char* reportedPath = isFile ? source : nullptr;
    // Kept for problems that items report after the load; it stays empty for a skin loaded from
    // text.
    m_reportedPath = reportedPath != nullptr ? reportedPath : "";
    if (m_showMessages)
        GUI::ShowLoadReport(m_log, GetTopLevel(), m_showWarnings, m_showInfo, reportedPath);
    if (!m_logFilePath.empty())
        GUI::WriteLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, reportedPath);
    m_log.Clear();

    ReleaseResources();
    m_parser.ResetHandlers();
    m_loader.Reset();

    // A load that returns true but logged an error still counts as failed, and whatever was built
    // is then cleared by ShutDown.
    if (loaded && errors == 0)
    {
        m_loadedZoom = zoom;
        m_loadedPath = source != nullptr ? source : "";
        // Without a window the skin waits: OnCreate calls Start later.
        if (IsCreated())
            Start();
        return true;
    }
    ShutDown();
    return false;
}

// Parses the file without building it and returns the objects the skin requires, or null on
// failure. On success the path is remembered, so a following load of the same path skips the
// reset. Reports are shown or written only when there are errors.
const ISkinModelExposure* CGUISkinWidget::PreParseSkinFile(const char* path)
{
    m_preParsedPath.clear();
    const bool parsed = m_loader.PreParseFile(path);
    const int errors = m_log.GetLevelCount(0);
    if (m_showMessages && errors > 0)
        GUI::ShowLoadReport(m_log, GetTopLevel(), m_showWarnings, m_showInfo, path);
    if (!m_logFilePath.empty() && errors > 0)
        GUI::WriteLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, path);
    m_log.Clear();
    if (!parsed || errors > 0)
    {
        m_loader.Reset();
        return nullptr;
    }
    m_preParsedPath = path != nullptr ? path : "";
    return m_skinData.GetSkinModel().GetRequiredObjects();
}

void CGUISkinWidget::ReportItemProblems()
{
    // A load lists its items' messages in its own report.
    if (m_loading || m_log.GetCount() == 0)
        return;
    const char* path = m_reportedPath.empty() ? nullptr : m_reportedPath.c_str();
    if (m_showMessages)
        GUI::ShowLoadReport(m_log, GetTopLevel(), m_showWarnings, m_showInfo, path);
    if (!m_logFilePath.empty())
        GUI::WriteLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, path);
    m_log.Clear();
}

bool CGUISkinWidget::IsSkinLoaded(const char* path, double zoom) const
{
    // Zoom is compared exactly, which works because the loaded value is stored unchanged: a skin
    // loaded at 1.0 does not match a query for 1.25.
    return m_loadedZoom == zoom && path != nullptr && m_loadedPath == path;
}

void CGUISkinWidget::UnloadSkin()
{
    // Stop comes first because it flushes queued calls while the model still exists; ShutDown
    // discards what is left.
    Stop();
    ShutDown();
    m_preParsedPath.clear();
    m_loadedPath.clear();
    m_loadedZoom = 0.0;
}

bool CGUISkinWidget::SaveModelState(CModelState& state, const Core::IConstNamedAttributes* attributes)
{
    return m_skinData.GetSkinModel().CaptureState(state, attributes);
}

bool CGUISkinWidget::RestoreModelState(const CModelState& state)
{
    m_skinData.GetSkinModel().ApplyState(state);
    return true;
}

DataModel::Objects::ICustomPropertyInitFactory*
CGUISkinWidget::SetCustomPropertyLoaderFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
    return m_skinData.GetSkinModel().SetCustomPropertyInitFactory(factory);
}

// Start, stop, shut down -------------------------------------------------------------------------------

void CGUISkinWidget::ReleaseResources()
{
    m_resources->Purge(false);
}

void CGUISkinWidget::Start()
{
    if (m_skinData.IsLoaded())
    {
        // A skin built into a running widget: its list stayed disarmed while
        // it was built, so its native windows open now, all in document order.
        m_skinData.GetOpenList().SetArmed(true);
        m_skinData.GetOpenList().Execute();
        return;
    }
    // The queue accepts calls before the model is enabled, so calls made while items start are not
    // refused.
    m_invokerSerializer.SetAccepting(true);
    m_skinData.GetSkinModel().SetEnabled(true);
    m_skinData.GetOpenList().SetArmed(true);
    m_skinData.GetOpenList().Execute();
    m_invokerSerializer.Start();
    // The threaded timer serves only a non-zero refresh priority; at 0 the widget's own timer
    // provider drives the serializer.
    if (m_skinData.GetRefreshPriority() != 0)
        m_threadedTimer.SetEnabled(true);
    m_timerSerializer.SetEnabled(true);
    m_invokerSerializer.Drain();
    // The loaded flag really means running: Stop returns at once without it, and a second Start
    // then only opens native windows.
    m_skinData.SetLoaded(true);
    SetRefreshTimer(true);
}

void CGUISkinWidget::Stop()
{
    if (!m_skinData.IsLoaded())
        return;
    SetRefreshTimer(false);
    if (IsCreated())
        ReleaseResources();
    m_threadedTimer.SetEnabled(false);
    m_timerSerializer.SetEnabled(false);
    // New calls are refused before the flush, so nothing can queue up behind it. The model is
    // disabled only after the flushed calls have run.
    m_invokerSerializer.SetAccepting(false);
    m_invokerSerializer.Flush();
    m_invokerSerializer.Stop();
    m_skinData.GetOpenList().SetArmed(false);
    m_skinData.GetOpenList().ResetOpened();
    m_skinData.SetLoaded(false);
    m_skinData.GetSkinModel().SetEnabled(false);
    m_skinData.Stop();
}

// Unlike Stop, this does not depend on the loaded flag and drops queued calls instead of running
// them, so it also suits a load that failed halfway.
void CGUISkinWidget::ShutDown()
{
    SetRefreshTimer(false);
    m_threadedTimer.SetEnabled(false);
    m_timerSerializer.SetEnabled(false);
    m_invokerSerializer.SetAccepting(false);
    m_invokerSerializer.Stop();
    m_invokerSerializer.Clear();
    m_skinData.Clear();
    // Cleared a second time so that nothing left in the queue outlives the skin data just torn
    // down.
    m_invokerSerializer.Clear();
}

// Refreshes asked for by the plug-in ----------------------------------------------------------------------

namespace
{
// At most 20 refreshes a second, however many requests arrive.
constexpr int kSkinWidgetRefreshPeriodMs = 50;
}

void CGUISkinWidget::SetRefreshTimer(bool running)
{
    // Any explicit start or stop ends the resting state, even when the timer itself does not
    // change. The running flag below keeps the command from being added twice.
    m_refreshResting.store(false);
    if (running == m_refreshTimerRunning)
        return;
    if (running)
        GUI::CLightWidgetAdapter::GetTimerProvider().AddTimer(kSkinWidgetRefreshPeriodMs, &m_refreshTickCommand);
    else
        GUI::CLightWidgetAdapter::GetTimerProvider().RemoveTimer(&m_refreshTickCommand, false);
    m_refreshTimerRunning = running;
}

// A gesture still in progress keeps the request: its step is recorded once
// the gesture ended, as one step.
void CGUISkinWidget::RequestRefresh()
{
    // The request is stored before the resting flag is read, the mirror image of RestRefreshTimer,
    // so at least one side sees the other. The exchange lets only one of several concurrent
    // requesters send the signal.
    m_refreshRequested.store(true);
    if (m_refreshResting.load() && m_refreshResting.exchange(false))
        m_wakeSignal.Signal();
}

void CGUISkinWidget::RestRefreshTimer()
{
    // Without a valid wake signal nothing could restart the timer, so it keeps ticking.
    if (!m_wakeSignal.IsValid() || m_refreshRequested.load())
        return;
    m_refreshResting.store(true);
    // A request made meanwhile either shows here or finds the rest and signals.
    if (m_refreshRequested.load())
    {
        m_refreshResting.store(false);
        return;
    }
    GUI::CLightWidgetAdapter::GetTimerProvider().RemoveTimer(&m_refreshTickCommand, false);
    m_refreshTimerRunning = false;
}

void CGUISkinWidget::OnWake()
{
    // The signal is shared with the timer serializer. If the refresh timer is still resting, the
    // wake was not for it and it stays off.
    m_timerSerializer.Resume();
    // A request took the rest back: the timer runs again while the skin does.
    if (m_skinData.IsLoaded() && !m_refreshTimerRunning && !m_refreshResting.load())
        SetRefreshTimer(true);
}

void CGUISkinWidget::ProcessRefresh()
{
    // Returns before the flag is taken, so the request survives until the capture ends.
    if (m_skinData.IsCaptured())
        return;
    // Taking and clearing in one step merges requests: three made between two ticks give one
    // repaint and one history step. A tick without a request puts the timer to rest.
    if (!m_refreshRequested.exchange(false))
    {
        RestRefreshTimer();
        return;
    }
    Invalidate();
    // What an undo or redo hands back is the history's own step.
    const bool committed = m_history != nullptr && !m_history->IsRestoring() && m_history->SaveState();
    // Refresh listeners run first; the commit event follows only if the history really saved a
    // step.
    m_refreshEvent.Notify();
    if (committed)
        m_changeCommittedEvent.Notify();
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    const int previous = m_skinData.GetRefreshPriority();
    m_skinData.SetRefreshPriority(priority);
    // Only crossing zero changes the timer source: going from 3 to 5 switches nothing, going from
    // 0 to 3 does.
    if ((previous == 0) == (priority == 0))
        return;
    if (priority != 0)
    {
        m_timerSerializer.SetTimerProvider(&m_threadedTimer);
        if (m_skinData.IsLoaded())
            m_threadedTimer.SetEnabled(true);
    }
    else
    {
        // The serializer moves to the other provider before the threaded timer is disabled, so it
        // never depends on a stopped one.
        m_timerSerializer.SetTimerProvider(&GUI::CLightWidgetAdapter::GetTimerProvider());
        m_threadedTimer.SetEnabled(false);
    }
}

// Graphics, opacity, right click ------------------------------------------------------------------------

void CGUISkinWidget::SetGraphics(Graphics::I2DGraphics* graphics)
{
    // Read before the swap, because the old graphics is deleted and the new one arrives with its
    // own size. The widget takes ownership of the graphics passed in.
    const Core::C2DSize size = GetSize();
    delete m_root.GetWrapper().SetGraphics(graphics);
    m_root.GetWrapper().SetSize(size);
}

WinUi::HWND CGUISkinWidget::GetTopLevel()
{
    WinUi::HWND handle = GetNativeHandle();
    return handle != nullptr ? GUI::GetTopLevelWindowHandle(handle) : nullptr;
}

namespace
{

// Skin opacity 0 to 1 maps to alpha 35 to 255, so a skin never vanishes entirely: 0.5 gives 0.5 *
// 220 + 35 = 145.
constexpr double kMinimumAlpha = 35.0;
constexpr double kAlphaRange = 220.0;

// The layered alpha of a top-level window; 255 when it is not layered.
int ReadWindowAlpha(WinUi::HWND window)
{
    if ((WinUi::GetWindowLongPtrW(window, WinUi::GWL_EXSTYLE) & WinUi::WS_EX_LAYERED) == 0)
        return 255;
    WinUi::BYTE alpha = 255;
    WinUi::DWORD flags = 0;
    // A layered window may use a colour key alone; its alpha value then has no effect, so it
    // counts as opaque.
    if (WinUi::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & WinUi::LWA_ALPHA) != 0)
        return alpha;
    return 255;
}

// Above 254 the window is no longer layered.
void WriteWindowAlpha(WinUi::HWND window, int alpha)
{
    const WinUi::LONG_PTR style = WinUi::GetWindowLongPtrW(window, WinUi::GWL_EXSTYLE);
    if (alpha > 254)
    {
        WinUi::SetWindowLongPtrW(window, WinUi::GWL_EXSTYLE, style & ~WinUi::LONG_PTR(WinUi::WS_EX_LAYERED));
        return;
    }
    // The layered style must be set first, as SetLayeredWindowAttributes fails on a window without
    // it.
    WinUi::SetWindowLongPtrW(window, WinUi::GWL_EXSTYLE, style | WinUi::LONG_PTR(WinUi::WS_EX_LAYERED));
    WinUi::SetLayeredWindowAttributes(window, 0, static_cast<WinUi::BYTE>(std::max(alpha, 0)), WinUi::LWA_ALPHA);
}

} // namespace

void CGUISkinWidget::SetSkinOpacity(double opacity)
{
    // Links and scripts may hand any number: the window never goes below its
    // minimum alpha nor above opaque, and NaN counts as opaque.
    opacity = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
    // The opacity is applied again even when unchanged, since the window's alpha may differ by
    // now; listeners hear only of a real change.
    const bool changed = opacity != m_skinOpacity;
    m_skinOpacity = opacity;
    ApplySkinOpacity();
    if (changed)
        m_opacityChanged.Notify();
}

// Reads the value back from the window when there is one, so changes made elsewhere show up. Alpha
// has whole steps, so the result can differ slightly from what was set: 0.333 becomes alpha 108
// and reads back as 73 / 220, about 0.332. An alpha below 35 reads as 0.
double CGUISkinWidget::GetSkinOpacity()
{
    if (WinUi::HWND window = GetTopLevel())
        m_skinOpacity = std::clamp((ReadWindowAlpha(window) - kMinimumAlpha) / kAlphaRange, 0.0, 1.0);
    return m_skinOpacity;
}

// Stored as a plain fraction of 255, not on the skin's 35 to 255 scale, so that
// RestoreWindowOpacity gives back the same alpha, even one below 35.
void CGUISkinWidget::SaveWindowOpacity()
{
    if (WinUi::HWND window = GetTopLevel())
        m_savedWindowOpacity = static_cast<float>(ReadWindowAlpha(window) / 255.0);
}

void CGUISkinWidget::ApplySkinOpacity()
{
    if (WinUi::HWND window = GetTopLevel())
        WriteWindowAlpha(window, static_cast<int>(std::lround(m_skinOpacity * kAlphaRange + kMinimumAlpha)));
}

void CGUISkinWidget::RestoreWindowOpacity()
{
    if (WinUi::HWND window = GetTopLevel())
        WriteWindowAlpha(window, static_cast<int>(std::lround(m_savedWindowOpacity * 255.0)));
}

void CGUISkinWidget::SetRightClickCommand(Core::ICommand* command, bool owned)
{
    m_root.GetSkinMouseTarget().SetRightClickCommand(command, owned);
}

void CGUISkinWidget::SetRightClickCommand(Core::ICommand& command)
{
    m_root.GetSkinMouseTarget().SetRightClickCommand(&command, false);
}

void CGUISkinWidget::SetMenuCommand(Core::ICommand* command)
{
    // Used only while no right click command is set, so a menu set here never replaces the host's
    // own command.
    m_root.GetSkinMouseTarget().SetFallbackRightClickCommand(command, false);
}

Core::ICommand* CGUISkinWidget::GetRightClickCommand()
{
    return m_root.GetSkinMouseTarget().GetRightClickCommand();
}

} // namespace Orvel::AppEngine
