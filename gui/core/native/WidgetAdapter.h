#pragma once

// Widgets for windows the framework did not create (system controls, a plug-in's
// editor, the host application's window): an adapter wraps such a window as a full
// native widget, so it can be a parent, be iterated, receive invoked commands and
// take part in layout. GetOrCreateWidgetAdapter gives every window a widget. The
// adapter dies with its window (after its WM_NCDESTROY, never inside a nested
// message); adapters still alive at exit are detached and deleted by a process-wide
// list, leaving their windows as they were.

#include "core/base/Collections.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "gui/win32/windows/WidgetBase.h"

namespace Orvel::GUI
{

class IObjectAdapter
{
public:
    // Lets go of the wrapped native object.
    virtual void Detach() = 0;
    virtual ~IObjectAdapter() = default;
};

class CWidgetAdapter : public CWidgetBase, public IObjectAdapter
{
public:
    explicit CWidgetAdapter(WinUi::HWND window);
    ~CWidgetAdapter() override;

    // Commands for the adapter run on the foreign window's thread through a hidden
    // window of the adapter's own.
    System::IThreadInvoker& GetThreadInvoker() override { return m_ownedWindowInvoker; }
    void HandleNativeMessage(INativeEvent& message) override;
    void Detach() override;

private:
    CWin32ThreadInvoker m_ownedWindowInvoker;
    bool m_destroyPending = false;
    int m_messageDepth = 0;
};

// Null for a null or invalid window; the widget attached to the window, else a new
// adapter.
CWidgetBase* GetOrCreateWidgetAdapter(WinUi::HWND window);
// From start along `direction` (GetWindow), the first window that has a widget.
CWidgetBase* FindWidgetFromWindow(WinUi::HWND start, WinUi::UINT direction);
// How many adapters the process-wide list holds.
std::size_t GetWidgetAdapterCount();

// The child windows of a widget from the bottom of the z-order up (the painting
// order). With foreign windows every child counts (adapters made as needed);
// without, windows that have no widget are skipped. Windows are read at each step.
class CWidgetIterator : public virtual Core::IIterator<IWidget*>
{
public:
    CWidgetIterator(IWidget* parent, bool includeForeign) : m_parent(parent), m_includeForeign(includeForeign)
    {
    }

    bool IsEnd() const override { return m_current == nullptr; }
    void End() override { m_current = nullptr; }
    void First() override;
    void Next() override;
    IWidget* const& GetCurrent() const override { return m_currentWidget; }
    IWidget*& GetCurrent() override { return m_currentWidget; }
    // The top of the z-order, and one step down.
    virtual void Last();
    virtual void Previous();

    IWidget* Current() const { return m_currentWidget; }

private:
    void MoveTo(WinUi::HWND window, WinUi::UINT direction);

    IWidget* m_parent;
    CWidgetBase* m_current = nullptr;
    IWidget* m_currentWidget = nullptr;
    bool m_includeForeign;
};

} // namespace Orvel::GUI
