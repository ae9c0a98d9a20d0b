#include "gui/core/native/WidgetAdapter.h"

#include "core/threads/CriticalSection.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>
#include <vector>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

// Every adapter alive in the process. At exit the ones left are detached from their
// windows and deleted.
class CAdapterList
{
public:
    CAdapterList() = default;
    ~CAdapterList()
    {
        std::vector<IObjectAdapter*> left;
        {
            Core::CLockGuard lock(m_lock);
            left.swap(m_adapters);
        }
        for (IObjectAdapter* adapter : left)
        {
            adapter->Detach();
            delete adapter;
        }
    }
    CAdapterList(const CAdapterList&) = delete;
    CAdapterList& operator=(const CAdapterList&) = delete;

    void Add(IObjectAdapter* adapter)
    {
        Core::CLockGuard lock(m_lock);
        m_adapters.push_back(adapter);
    }
    void Remove(IObjectAdapter* adapter)
    {
        Core::CLockGuard lock(m_lock);
        std::erase(m_adapters, adapter);
    }
    std::size_t Count()
    {
        Core::CLockGuard lock(m_lock);
        return m_adapters.size();
    }

private:
    System::CCriticalSection m_lock;
    std::vector<IObjectAdapter*> m_adapters;
};

CAdapterList g_adapters;

} // namespace

CWidgetAdapter::CWidgetAdapter(HWND window) : m_ownedWindowInvoker(window)
{
    AttachWindow(window);
    g_adapters.Add(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
    // Removed whether or not it still has its window: a detached adapter deleted by
    // its holder must not stay behind in the list for the exit to delete again.
    g_adapters.Remove(this);
    if (m_handle != nullptr)
    {
        m_ownedWindowInvoker.SetOwnerWindow(nullptr);
        // The foreign window is not ours to destroy: it is only given back.
        DetachWindow();
    }
}

void CWidgetAdapter::HandleNativeMessage(INativeEvent& message)
{
    bool outermost = m_messageDepth == 0;
    ++m_messageDepth;
    CWidgetBase::HandleNativeMessage(message);
    if (message.GetMessageCode() == WM_NCDESTROY)
        m_destroyPending = true;
    --m_messageDepth;
    if (m_destroyPending && outermost)
    {
        g_adapters.Remove(this);
        m_ownedWindowInvoker.SetOwnerWindow(nullptr);
        delete this;
    }
}

void CWidgetAdapter::Detach()
{
    DetachWindow();
    m_ownedWindowInvoker.SetOwnerWindow(nullptr);
    m_ownedWindowInvoker.DiscardPending();
}

CWidgetBase* GetOrCreateWidgetAdapter(HWND window)
{
    if (window == nullptr || !IsWindow(window))
        return nullptr;
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        return widget;
    return new CWidgetAdapter(window);
}

CWidgetBase* FindWidgetFromWindow(HWND start, UINT direction)
{
    for (HWND window = start; window != nullptr && IsWindow(window); window = GetWindow(window, direction))
        if (CWidgetBase* widget = GetWidgetFromWindow(window))
            return widget;
    return nullptr;
}

std::size_t GetWidgetAdapterCount()
{
    return g_adapters.Count();
}

void CWidgetIterator::MoveTo(HWND window, UINT direction)
{
    if (window == nullptr || !IsWindow(window))
        m_current = nullptr;
    else
        m_current =
            m_includeForeign ? GetOrCreateWidgetAdapter(window) : FindWidgetFromWindow(window, direction);
    m_currentWidget = m_current;
}

void CWidgetIterator::Last()
{
    HWND parent = m_parent != nullptr ? m_parent->GetNativeHandle() : nullptr;
    MoveTo(parent != nullptr ? GetWindow(parent, GW_CHILD) : nullptr, GW_HWNDNEXT);
}

void CWidgetIterator::First()
{
    Last();
    if (m_current == nullptr)
        return;
    MoveTo(GetWindow(m_current->GetNativeHandle(), GW_HWNDLAST), GW_HWNDPREV);
}

void CWidgetIterator::Next()
{
    if (m_current == nullptr)
        return;
    MoveTo(GetWindow(m_current->GetNativeHandle(), GW_HWNDPREV), GW_HWNDPREV);
}

void CWidgetIterator::Previous()
{
    if (m_current == nullptr)
        return;
    MoveTo(GetWindow(m_current->GetNativeHandle(), GW_HWNDNEXT), GW_HWNDNEXT);
}

} // namespace Orvel::GUI
