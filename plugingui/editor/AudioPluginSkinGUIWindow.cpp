// The editor's window: opening and closing it in the host's parent, its place
// and size in the host's pixels, the plug-in told while it is shown; the
// window's thread as the editor's invoker, and the skin model suspended while
// no window shows it.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/api/winui.h"
#include "plugin/history/IncrementalHistoryManager.h"

#include <cmath>

namespace Orvel::Audio::Plugin
{

// Window ----------------------------------------------------------------------------------------------------

bool CAudioPluginSkinGUI::HasWindow() const
{
    return m_skinWidget->IsCreated();
}

WinGdi::HWND__* CAudioPluginSkinGUI::GetNativeWindow() const
{
    return m_skinWidget->GetNativeHandle();
}

bool CAudioPluginSkinGUI::Open(WinGdi::HWND__* parent, void*)
{
    bool result = false;
    if (parent != nullptr)
    {
        bool existing = false;
        {
            Core::CLockGuard guard(m_lock);
            m_parentWindow = parent;
            existing = HasWindow();
        }
        if (!existing)
        {
            m_skinWidget->SetPosition({0, 0});
            m_skinWidget->GetSizeChangedEvent().AddListener(&m_sizeChangedCommand);
            m_skinWidget->SetVisible(true);
            // A new window shows the current preset's name and paths as they are now.
            RefreshCurrentPresetInfo();
            // The box and dialog of the fallbacks run without the lock held.
            LoadSkinWithFallback(false);
            if (HasWindow())
                m_skinWidget->BringToFront();
            if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
                history->UpdateState();
        }
        else if (GUI::CWidgetBase* adapter = GUI::GetOrCreateWidgetAdapter(parent))
        {
            m_skinWidget->SetParent(*adapter);
        }
        result = true;
    }
    if (HasWindow() && !m_refreshTimerRunning)
    {
        m_skinWidget->GetTimerSerializer().AddTimer(100, &m_refreshTickCommand);
        m_refreshTimerRunning = true;
        // A rest left from an earlier window would skip the first look.
        m_refreshRest.Wake();
    }
    return result;
}

void CAudioPluginSkinGUI::Close()
{
    if (HasWindow())
        SaveCurrentSkinState(nullptr);
    {
        Core::CLockGuard guard(m_lock);
        m_zoomUpdatePosted = false;
    }
    m_skinWidget->GetSizeChangedEvent().Disconnect(&m_sizeChangedCommand);
    if (m_refreshTimerRunning)
    {
        m_skinWidget->GetTimerSerializer().RemoveTimer(&m_refreshTickCommand, false);
        m_refreshTimerRunning = false;
    }
    m_skinWidget->DestroyNative();
    Core::CLockGuard guard(m_lock);
    m_parentWindow = nullptr;
    m_sizeChangePending = false;
    m_zoomUpdatePosted = false;
}

void CAudioPluginSkinGUI::SetVisible(bool visible)
{
    if (m_skinWidget->IsVisible() != visible)
        m_skinWidget->SetVisible(visible);
}

namespace
{

// A host coordinate (physical pixels) at the window's display scale.
int ToWindowPixels(int value, double scale)
{
    return scale > 0.0 && scale != 1.0 ? static_cast<int>(std::lround(value / scale)) : value;
}

} // namespace

double CAudioPluginSkinGUI::GetDisplayScale(WinGdi::HWND__* parent) const
{
    if (m_skinWidget->IsCreated())
        return m_skinWidget->GetScale();
    if (parent != nullptr)
        if (GUI::CWidgetBase* adapter = GUI::GetOrCreateWidgetAdapter(parent))
            return adapter->GetScale();
    return 1.0;
}

// Host points and sizes are physical pixels; the window layer reports 96 DPI,
// so the scale is 1 and they pass unchanged.
void CAudioPluginSkinGUI::SetPosition(const Core::C2DPoint& position)
{
    const double scale = GetDisplayScale(nullptr);
    m_skinWidget->SetPosition({ToWindowPixels(position.x, scale), ToWindowPixels(position.y, scale)});
}

void CAudioPluginSkinGUI::SetSize(const Core::C2DSize& size)
{
    const double scale = GetDisplayScale(nullptr);
    m_skinWidget->SetSize({ToWindowPixels(size.width, scale), ToWindowPixels(size.height, scale)});
}

Core::C2DSize CAudioPluginSkinGUI::GetWindowSize() const
{
    WinUi::HWND window = m_skinWidget->GetNativeHandle();
    if (window == nullptr)
        return m_skinWidget->GetSize();
    WinUi::RECT rect{};
    if ((WinUi::GetWindowLongPtrW(window, WinUi::GWL_STYLE) & WinUi::WS_CHILD) != 0)
        WinUi::GetWindowRect(window, &rect);
    else
        WinUi::GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// While the editor's window exists the plug-in knows it is shown: its processing then
// measures what the skin displays (level meters, analysers), which it skips otherwise.
void CAudioPluginSkinGUI::OnWindowCreated()
{
    if (IConnectNotify* notify = m_connections.GetConnectNotify())
        notify->SetConnected(true);
    if (Core::TIArgCommand<bool>* listener = m_connections.GetEditorStateListener())
        listener->Execute(true);
}

void CAudioPluginSkinGUI::OnWindowDestroyed()
{
    if (IConnectNotify* notify = m_connections.GetConnectNotify())
        notify->SetConnected(false);
    if (Core::TIArgCommand<bool>* listener = m_connections.GetEditorStateListener())
        listener->Execute(false);
}

void CAudioPluginSkinGUI::OnTopLevelChanged()
{
    WinUi::HWND window = m_skinWidget->GetNativeHandle();
    Core::CLockGuard guard(m_lock);
    m_parentWindow = window != nullptr ? WinUi::GetParent(window) : nullptr;
}

// Thread invoker ------------------------------------------------------------------------------------------

bool CAudioPluginSkinGUI::Invoke(Core::ICommand* command, bool deleteWhenDone)
{
    if (IsTargetThread())
    {
        if (command != nullptr)
            command->Execute();
        if (deleteWhenDone)
            delete command;
        return true;
    }
    return m_skinWidget->GetThreadInvoker().Invoke(command, deleteWhenDone);
}

// Posts go out without `m_lock`: the window's invoker runs what it flushes
// under its own lock, and those commands may take `m_lock`. A window that goes
// meanwhile refuses the post.
bool CAudioPluginSkinGUI::Post(Core::ICommand* command, bool deleteWhenDone)
{
    bool window = false;
    {
        Core::CLockGuard guard(m_lock);
        window = HasWindow();
    }
    if (window)
        return m_skinWidget->GetThreadInvoker().Post(command, deleteWhenDone);
    if (deleteWhenDone)
        delete command;
    return false;
}

bool CAudioPluginSkinGUI::IsTargetThread()
{
    Core::CLockGuard guard(m_lock);
    return !HasWindow() || m_skinWidget->GetThreadInvoker().IsTargetThread();
}

// Skin model suspension -------------------------------------------------------------------------------------

// Off the window's thread the model's registered objects stop at once (their
// switch is safe from any thread), and the rest of the suspension goes to the
// window's thread: the skin model belongs to it. The post goes out without
// `m_lock`, as every post does.
void CAudioPluginSkinGUI::SuspendSkinModel()
{
    if (!HasWindow() || m_skinWidget->GetThreadInvoker().IsTargetThread())
    {
        DoSuspendSkinModel();
        return;
    }
    m_skinWidget->GetSkinData().GetModel().SetProxyUpdatesEnabled(false);
    m_skinWidget->GetThreadInvoker().Post(&m_suspendCommand, false);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    if (!HasWindow() || m_skinWidget->GetThreadInvoker().IsTargetThread())
        DoResumeSkinModel();
    else
        m_skinWidget->GetThreadInvoker().Post(&m_resumeCommand, false);
}

void CAudioPluginSkinGUI::DoSuspendSkinModel()
{
    Core::CLockGuard guard(m_lock);
    AppEngine::CSkinModel& model = m_skinWidget->GetSkinData().GetModel();
    model.SetEnabled(false);
    model.SetProxyUpdatesEnabled(true);
}

void CAudioPluginSkinGUI::DoResumeSkinModel()
{
    Core::CLockGuard guard(m_lock);
    m_skinWidget->GetSkinData().GetModel().SetEnabled(HasWindow());
}

} // namespace Orvel::Audio::Plugin
