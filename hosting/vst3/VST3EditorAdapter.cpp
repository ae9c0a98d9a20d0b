/*
 * Shows a hosted view inside a native X child window, keeps its size and serves as its run loop.
 * Open sizes the native window, attaches the view and reads the size again. Sizes read from the
 * view pass through StoreSize, requests by the view through resizeView; both fire the size-changed
 * event after the size lock is let go. Registered handlers are held by one reference per
 * registration, and the free callbacks find them through the watch's context or a per-thread timer
 * map. Shutdown undoes all of it.
 */
#include "hosting/vst3/VST3EditorAdapter.h"

#include "hosting/vst3/VST3Extensions.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/api/winui.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;
using Platform::VST3::Linux::IEventHandler;
using Platform::VST3::Linux::IRunLoop;
using Platform::VST3::Linux::ITimerHandler;

// Its address is the context of the descriptor watch, so it lives on the heap and has to stay
// until RemoveFdWatch; growth of m_eventHandlers moves only the pointers.
struct SVST3RunLoopEvent
{
    IEventHandler* handler = nullptr; // one reference
    int fd = -1;
    std::uintptr_t watch = 0;
};

struct SVST3RunLoopTimer
{
    ITimerHandler* handler = nullptr; // one reference
    std::uintptr_t timer = 0;
};

namespace
{

// The GUI thread's timers of run loops by timer id: a timer procedure has no
// context of its own.
thread_local std::map<std::uintptr_t, ITimerHandler*> t_vst3RunLoopTimers;

void OnVST3RunLoopDescriptor(int fd, void* context)
{
    // The record may go while the handler runs (it may unregister itself): only
    // the handler, held for the call, is used.
    IEventHandler* handler = static_cast<SVST3RunLoopEvent*>(context)->handler;
    handler->addRef();
    handler->onFDIsSet(fd);
    handler->release();
}

void OnVST3RunLoopTimer(WinUi::HWND, WinUi::UINT, WinUi::UINT_PTR id, WinUi::DWORD)
{
    const auto it = t_vst3RunLoopTimers.find(id);
    // A tick whose timer is no longer registered finds no entry and is dropped.
    if (it == t_vst3RunLoopTimers.end())
        return;
    ITimerHandler* handler = it->second;
    // onTimer may unregister its own timer, which erases the map entry and drops the
    // registration's reference; this reference keeps the handler alive, and the iterator is not
    // used again.
    handler->addRef();
    handler->onTimer();
    handler->release();
}

} // namespace

// The thread that runs this becomes the one OnOwnThread compares with, so handlers can be
// registered from it alone.
CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view, IZentrikExtensions* extensions)
    : m_view(view), m_extensions(extensions), m_thread(WinUi::GetCurrentThreadId())
{
    if (m_view != nullptr)
    {
        m_view->addRef();
        m_view->setFrame(this);
    }
    if (m_extensions != nullptr)
        m_extensions->addRef();
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    // After an explicit Shutdown this finds nothing left to do.
    Shutdown();
}

tresult CVST3EditorAdapter::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // FUnknown is answered through IPlugFrame, so a caller that compares FUnknown pointers gets
    // the same one whichever interface it asked through.
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IPlugFrame::iid.bytes))
        *obj = static_cast<IPlugFrame*>(this);
    else if (SameIID(iid, IRunLoop::iid.bytes))
        *obj = static_cast<IRunLoop*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 CVST3EditorAdapter::addRef()
{
    return m_refs.AddRef();
}

uint32 CVST3EditorAdapter::release()
{
    // Kept in a local because no member may be read after the delete.
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

bool CVST3EditorAdapter::OnOwnThread() const
{
    return WinUi::GetCurrentThreadId() == m_thread;
}

Core::C2DSize CVST3EditorAdapter::GetSize() const
{
    std::lock_guard<std::mutex> guard(m_sizeLock);
    return m_size;
}

bool CVST3EditorAdapter::StoreSize(int width, int height)
{
    {
        // The lock ends before the event fires: the mutex is not recursive, and a listener that
        // calls GetSize would otherwise block itself.
        std::lock_guard<std::mutex> guard(m_sizeLock);
        if (m_size.width == width && m_size.height == height)
            return false;
        m_size = Core::C2DSize(width, height);
    }
    if (m_parent != nullptr && width > 0 && height > 0)
        WinUi::ResizeNativeChildWindow(m_parent, width, height);
    m_sizeChanged.Notify();
    return true;
}

void CVST3EditorAdapter::ReadViewSize()
{
    ViewRect rect{};
    if (m_view != nullptr && m_view->getSize(&rect) == kResultOk)
        StoreSize(rect.right - rect.left, rect.bottom - rect.top);
}

bool CVST3EditorAdapter::Open(WinGdi::HWND__* parent)
{
    if (m_view == nullptr || m_view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk)
        return false;
    Close();
    const unsigned long native = parent != nullptr ? WinUi::GetNativeChildWindow(parent) : 0;
    if (native == 0)
        return false;
    // Set before ReadViewSize, so that StoreSize already gives the native window the view's size
    // before the view is attached to it.
    m_parent = parent;
    ReadViewSize();
    const tresult attached =
        m_view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(native)), kPlatformTypeX11EmbedWindowID);
    if (attached != kResultOk)
    {
        // Nothing to remove later.
        m_parent = nullptr;
        StoreSize(0, 0);
        return false;
    }
    // The view may settle on another size while attaching; an unchanged one ends in StoreSize
    // without a second event.
    ReadViewSize();
    return true;
}

void CVST3EditorAdapter::Close()
{
    // m_parent is set only by Open, so a view that was not opened, or is closed already, gets no
    // removed().
    if (m_parent != nullptr && m_view != nullptr)
        m_view->removed();
    m_parent = nullptr;
    StoreSize(0, 0);
}

bool CVST3EditorAdapter::SetScaleFactor(double factor)
{
    if (m_extensions == nullptr)
        return false;
    int size = sizeof(factor);
    return m_extensions->Call(kVST3ExtSetEditorScale, &factor, &size) != 0;
}

tresult CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || view != m_view || newSize == nullptr)
        return kInvalidArgument;
    // The rectangle holds edges, not extents: left 10 and right 410 make a width of 400.
    const int width = newSize->right - newSize->left;
    const int height = newSize->bottom - newSize->top;
    if (GetSize().width == width && GetSize().height == height)
        return kResultOk;
    {
        // Stored before onSize: if the view answers onSize with a request for the same size, that
        // nested call returns above instead of going round again.
        std::lock_guard<std::mutex> guard(m_sizeLock);
        m_size = Core::C2DSize(width, height);
    }
    if (m_parent != nullptr && width > 0 && height > 0)
        WinUi::ResizeNativeChildWindow(m_parent, width, height);
    m_view->onSize(newSize);
    m_sizeChanged.Notify();
    return kResultOk;
}

tresult CVST3EditorAdapter::registerEventHandler(IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    if (!OnOwnThread())
        return kResultFalse;
    auto record = std::make_unique<SVST3RunLoopEvent>();
    record->handler = handler;
    record->fd = fd;
    record->watch = WinUi::AddFdWatch(fd, &OnVST3RunLoopDescriptor, record.get());
    if (record->watch == 0)
        return kResultFalse;
    // The reference is taken only once the watch exists, so the failure return above has none to
    // give back.
    handler->addRef();
    m_eventHandlers.push_back(std::move(record));
    return kResultOk;
}

tresult CVST3EditorAdapter::unregisterEventHandler(IEventHandler* handler)
{
    if (handler == nullptr || !OnOwnThread())
        return kInvalidArgument;
    bool found = false;
    for (auto it = m_eventHandlers.begin(); it != m_eventHandlers.end();)
    {
        if ((*it)->handler != handler)
        {
            ++it;
            continue;
        }
        // The watch goes first, since its context is the record that the erase below destroys.
        WinUi::RemoveFdWatch((*it)->watch);
        (*it)->handler->release();
        it = m_eventHandlers.erase(it);
        found = true;
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult CVST3EditorAdapter::registerTimer(ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    if (!OnOwnThread())
        return kResultFalse;
    // Clamped before the narrowing cast: 5000000000 ms becomes UINT_MAX, where a bare cast would
    // wrap to 705032704.
    const auto period = static_cast<WinUi::UINT>(std::min<Linux::TimerInterval>(milliseconds, UINT_MAX));
    const WinUi::UINT_PTR timer = WinUi::SetTimer(nullptr, 0, period, &OnVST3RunLoopTimer);
    if (timer == 0)
        return kResultFalse;
    handler->addRef();
    auto record = std::make_unique<SVST3RunLoopTimer>();
    record->handler = handler;
    record->timer = timer;
    // Keyed by the id SetTimer returned, which is all that OnVST3RunLoopTimer gets to find the
    // handler by.
    t_vst3RunLoopTimers[timer] = handler;
    m_timers.push_back(std::move(record));
    return kResultOk;
}

tresult CVST3EditorAdapter::unregisterTimer(ITimerHandler* handler)
{
    if (handler == nullptr || !OnOwnThread())
        return kInvalidArgument;
    bool found = false;
    for (auto it = m_timers.begin(); it != m_timers.end();)
    {
        if ((*it)->handler != handler)
        {
            ++it;
            continue;
        }
        // The timer and its map entry go before the reference, so a later tick cannot reach a
        // released handler.
        WinUi::KillTimer(nullptr, (*it)->timer);
        t_vst3RunLoopTimers.erase((*it)->timer);
        (*it)->handler->release();
        it = m_timers.erase(it);
        found = true;
    }
    return found ? kResultOk : kInvalidArgument;
}

void CVST3EditorAdapter::Shutdown()
{
    Close();
    // What the view left registered (on another thread the layer's calls refuse
    // harmlessly: watches and timers are the GUI thread's).
    for (const auto& record : m_eventHandlers)
    {
        // As in unregisterEventHandler, the watch ends before the handler's reference and the
        // record go.
        WinUi::RemoveFdWatch(record->watch);
        record->handler->release();
    }
    m_eventHandlers.clear();
    for (const auto& record : m_timers)
    {
        WinUi::KillTimer(nullptr, record->timer);
        t_vst3RunLoopTimers.erase(record->timer);
        record->handler->release();
    }
    m_timers.clear();
    if (m_view != nullptr)
    {
        // The view may live on through references held elsewhere, so it has to forget this frame
        // before ours is released.
        m_view->setFrame(nullptr);
        m_view->release();
        m_view = nullptr;
    }
    if (m_extensions != nullptr)
    {
        m_extensions->release();
        m_extensions = nullptr;
    }
}

} // namespace Orvel::Audio::VST3Host
