// Windows: creation and destruction order, the tree and z-order, and the lookups the
// rest of the layer shares (long values, visibility, enabling and the menu bar handle are
// in window_state.cpp; menus in menus.cpp; geometry in window_geometry.cpp; properties and
// text in window_text.cpp; focus, activation and capture in window_focus.cpp).

#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/windows/window_internal.h"

#include <unistd.h>

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Place and size of a non-child window created with CW_USEDEFAULT. With both x and width at the
// default its rectangle is {100, 100, 740, 580}.
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Takes the window out of the one list that holds it. The list is chosen by w.parent, so this has
// to run while that field still names the old parent. A handle that is in no list, such as a
// message-only window's, erases nothing.
void Unlink(Window& w)
{
    PaintOrderChanged();
    ChildGeometryChanged();
    if (w.parent != nullptr)
    {
        if (Window* parent = FindWindow(w.parent))
            std::erase(parent->children, w.handle);
    }
    else
        std::erase(TopLevelOrder(), w.handle);
}

// Flags the whole subtree before any destruction message goes out. DestroyWindow refuses a flagged
// window, so a WM_DESTROY handler that destroys its own window or a child of it does not start a
// second teardown. Walks the live child lists, so the caller holds the layer lock.
void MarkDestroying(HWND handle)
{
    Window* w = FindWindow(handle);
    if (w == nullptr)
        return;
    w->destroying = true;
    for (HWND child : w->children)
        MarkDestroying(child);
}

// A parent hears WM_DESTROY before its children, while the whole tree still exists.
void SendDestroyTopDown(HWND handle)
{
    CallProcedure(handle, WM_DESTROY, 0, 0);
    // Copied after the parent's handler has run, so children it removed are not visited. The copy
    // also lets the handlers below change the real list, and no lock is held while they run.
    std::vector<HWND> children;
    {
        LayerGuard layer(LayerLock());
        if (Window* w = FindWindow(handle))
            children = w->children;
    }
    for (HWND child : children)
        SendDestroyTopDown(child);
}

// Removes every reference to the window, then its handle, then the record. Sends no messages:
// WM_NCDESTROY has to be delivered before this, because CallProcedure can no longer find the
// window afterwards.
void FreeWindow(HWND handle)
{
    // Holds a share of the queue beyond the window's own, since the timers and pending sends are
    // dropped after the record is deleted and the layer lock released.
    std::shared_ptr<ThreadQueue> queue;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(handle);
        if (w == nullptr)
            return;
        Unlink(*w);
        InputFocus& focus = Focus();
        if (focus.focus == handle)
            focus.focus = nullptr;
        if (focus.capture == handle)
            focus.capture = nullptr;
        if (focus.active == handle)
        {
            // Activation passes to the owner, unless there is none or it is itself being
            // destroyed; then no window is active.
            Window* owner = FindWindow(w->owner);
            focus.active = owner != nullptr && !owner->destroying ? w->owner : nullptr;
        }
        ResetInputStateFor(handle);
        FreePaintState(*w);
        if (w->cls != nullptr)
            --w->cls->windowCount;
        queue = w->queue;
        RemoveHandle(reinterpret_cast<std::uintptr_t>(handle));
        delete w;
    }
    if (queue != nullptr)
    {
        RemoveWindowTimers(*queue, handle);
        // Threads waiting in SendMessage for this window get their 0 now, not whenever
        // this thread next reads its queue.
        DropSendsTo(*queue, handle);
    }
}

// Children go before their parent, the last in z-order first, and each is freed right after its
// own WM_NCDESTROY. A parent's handler therefore runs when its children are already gone.
void SendNcDestroyBottomUp(HWND handle)
{
    // A copy is needed because FreeWindow unlinks each child from the parent's list while this
    // loop runs.
    std::vector<HWND> children;
    {
        LayerGuard layer(LayerLock());
        if (Window* w = FindWindow(handle))
            children = w->children;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        SendNcDestroyBottomUp(*it);
    CallProcedure(handle, WM_NCDESTROY, 0, 0);
    FreeWindow(handle);
}

} // namespace

// Geometry helpers shared with window_geometry.cpp ----------------------------------------

int Detail::ChildInset(const Window& w)
{
    // Only child windows have a frame inside their rectangle: 1 pixel for WS_BORDER and 2 for
    // WS_EX_CLIENTEDGE, so 3 on each side with both.
    if ((w.style & WS_CHILD) == 0)
        return 0;
    return ((w.style & WS_BORDER) != 0 ? 1 : 0) + ((w.exStyle & WS_EX_CLIENTEDGE) != 0 ? 2 : 0);
}

// Where the client area starts inside the window's rectangle. Scroll bars do not matter here, as
// they take space only at the right and bottom; ClientRectOf accounts for them.
POINT Detail::ClientOffsetInWindow(const Window& w)
{
    if ((w.style & WS_CHILD) != 0)
    {
        int inset = ChildInset(w);
        return {inset, inset};
    }
    return {0, w.menu != nullptr ? kMenuBarHeight : 0};
}

// Puts the window at its place in its sibling list: front, back or behind a sibling.
void Detail::PlaceInZOrder(Window& w, HWND insertAfter)
{
    PaintOrderChanged();
    ChildGeometryChanged();
    // Both kinds of list run from front to back: begin() is the frontmost window.
    std::vector<HWND>* list = &TopLevelOrder();
    if (w.parent != nullptr)
    {
        Window* parent = FindWindow(w.parent);
        if (parent == nullptr)
            return;
        list = &parent->children;
    }
    // The window leaves the list before a position is looked up, because erasing would invalidate
    // the iterator. It also means that the window given as its own insertAfter is not found and
    // goes to the front.
    std::erase(*list, w.handle);
    // The flag is settled before the position, since the clamping below reads it. For a child
    // these two values only mean the front of its siblings.
    if (insertAfter == HWND_TOPMOST && w.parent == nullptr)
        w.exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST && w.parent == nullptr)
        w.exStyle &= ~WS_EX_TOPMOST;
    auto isTopmost = [](HWND h)
    {
        Window* o = FindWindow(h);
        return o != nullptr && (o->exStyle & WS_EX_TOPMOST) != 0;
    };
    std::vector<HWND>::iterator position;
    if (insertAfter == HWND_BOTTOM)
        position = list->end();
    else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
        position = list->begin();
    else
    {
        // Directly behind the named sibling; a handle that is not in this list puts the window at
        // the front.
        position = std::find(list->begin(), list->end(), insertAfter);
        if (position != list->end())
            ++position;
        else
            position = list->begin();
    }
    // Among top-levels, topmost windows stay in front of the others.
    if (w.parent == nullptr)
    {
        bool topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
        if (!topmost)
            while (position != list->end() && position == list->begin() && isTopmost(*position))
                ++position;
        if (!topmost)
        {
            // A plain window may not go ahead of the first plain one. With topmost A, B and plain
            // C, D, placing E at HWND_TOP starts at A, is moved to C, and gives A, B, E, C, D.
            auto firstPlain = std::find_if_not(list->begin(), list->end(), isTopmost);
            if (position < firstPlain)
                position = firstPlain;
        }
        else
        {
            // A topmost window may go no further back than the end of the topmost group. With
            // topmost A, B and plain C, D, HWND_BOTTOM is pulled from the end to C, and the window
            // lands right behind B.
            auto firstPlain = std::find_if_not(list->begin(), list->end(), isTopmost);
            if (position > firstPlain)
                position = firstPlain;
        }
    }
    list->insert(position, w.handle);
}

// Invalidates the part of a window's parent (or the window itself for a top-level)
// that the window covers, after it moved, resized, appeared or went.
void Detail::InvalidateCovered(HWND parent, const RECT& area)
{
    // A null parent does nothing, so DestroyWindow can call this unconditionally for top-level and
    // hidden windows. The area is in the parent's client coordinates, the same as a child's rect.
    if (parent != nullptr)
        InvalidateRect(parent, &area, TRUE);
}

// The lParam of WM_MOVE: the client area's corner, relative to the parent's client area for a
// child and to the screen for a top-level. Each coordinate is packed into 16 bits.
LPARAM Detail::ClientOriginParam(const Window& w)
{
    POINT offset = ClientOffsetInWindow(w);
    return MAKELPARAM(w.rect.left + offset.x, w.rect.top + offset.y);
}

// Shared helpers --------------------------------------------------------------------------

InputFocus& Detail::Focus()
{
    // Allocated once and not deleted, so no destructor runs at exit while other threads may still
    // use it. TopLevelOrder does the same.
    static auto* focus = new InputFocus;
    return *focus;
}

// Takes no lock itself. The pointer stays good only while the caller holds the layer lock, because
// FreeWindow deletes the record under that lock; after releasing it, look the handle up again.
Window* Detail::FindWindow(HWND handle)
{
    return static_cast<Window*>(LookupHandle(reinterpret_cast<std::uintptr_t>(handle), EHandleKind::Window));
}

// Also null for a live window of another thread. Calls that change or destroy a window use this,
// which confines them to the thread that created it.
Window* Detail::FindOwnWindow(HWND handle)
{
    Window* w = FindWindow(handle);
    return w != nullptr && w->threadId == CurrentQueue().threadId ? w : nullptr;
}

std::vector<HWND>& Detail::TopLevelOrder()
{
    static auto* order = new std::vector<HWND>;
    return *order;
}

// Climbs from child to parent until a window without WS_CHILD or without a parent. Null if the
// handle or an ancestor on the way is not a live window; a top-level gives itself.
HWND Detail::TopLevelOf(HWND handle)
{
    Window* w = FindWindow(handle);
    while (w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr)
    {
        handle = w->parent;
        w = FindWindow(handle);
    }
    return w != nullptr ? handle : nullptr;
}

// The client size, with its origin at 0, 0. A 100 by 50 child with both WS_BORDER and
// WS_EX_CLIENTEDGE has an inset of 3 and a client area of 94 by 44, less the strips of any shown
// scroll bars. Windows smaller than their frame give 0, not a negative size.
RECT Detail::ClientRectOf(const Window& w)
{
    int width = w.rect.right - w.rect.left;
    int height = w.rect.bottom - w.rect.top;
    if ((w.style & WS_CHILD) != 0)
    {
        int inset = ChildInset(w);
        width -= 2 * inset;
        height -= 2 * inset;
    }
    else if (w.menu != nullptr)
        height -= kMenuBarHeight;
    // Shown scroll bars take their strip of the client area (right and bottom).
    if ((w.style & WS_VSCROLL) != 0)
        width -= kScrollBarSize;
    if ((w.style & WS_HSCROLL) != 0)
        height -= kScrollBarSize;
    return {0, 0, std::max(0, width), std::max(0, height)};
}

// A child's rect is relative to its parent's client area, so the origins add up along the chain. A
// bordered child at 10, 20 in a menuless top-level at 100, 100 has its client origin at 111, 121.
POINT Detail::ClientOriginOnScreen(const Window& w)
{
    POINT offset = ClientOffsetInWindow(w);
    POINT origin{w.rect.left + offset.x, w.rect.top + offset.y};
    if ((w.style & WS_CHILD) != 0 && w.parent != nullptr)
        if (Window* parent = FindWindow(w.parent))
        {
            POINT parentOrigin = ClientOriginOnScreen(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    return origin;
}

// True only if the window and each ancestor up to the top-level have WS_VISIBLE. A message-only
// window in the chain, or an ancestor that no longer exists, makes it false.
bool Detail::IsVisibleChain(const Window& w)
{
    const Window* current = &w;
    while (current != nullptr)
    {
        if ((current->style & WS_VISIBLE) == 0 || current->messageOnly)
            return false;
        if ((current->style & WS_CHILD) == 0 || current->parent == nullptr)
            return true;
        current = FindWindow(current->parent);
    }
    return false;
}

// Calls the procedure directly on the current thread, without going through a queue. A window that
// is gone or belongs to another thread gets no call and yields 0, which lets callers keep sending
// after a handler has destroyed the window.
LRESULT Detail::CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return 0;
        // Only the pointer is read under the lock. The procedure runs without it, since it may
        // call back into the layer or take long.
        proc = w->proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

std::vector<HWND> Detail::WindowsOfThread(DWORD threadId)
{
    std::vector<HWND> windows;
    // Goes through the handle table rather than the window tree, so message-only windows, which
    // are in no z-order list, are included.
    for (void* object : ListHandles(EHandleKind::Window))
    {
        auto* w = static_cast<Window*>(object);
        if (w->threadId == threadId)
            windows.push_back(w->handle);
    }
    return windows;
}

// Drops a thread's windows without sending them any message, unlike DestroyWindow.
void Detail::ForgetThreadWindows(DWORD threadId)
{
    LayerGuard layer(LayerLock());
    std::vector<HWND> windows = WindowsOfThread(threadId);
    // Unlink everything first so that no record points at a freed one.
    for (HWND handle : windows)
        if (Window* w = FindWindow(handle))
        {
            Unlink(*w);
            w->children.clear();
        }
    for (HWND handle : windows)
        if (Window* w = FindWindow(handle))
        {
            InputFocus& focus = Focus();
            // Each slot is simply cleared; activation does not pass to an owner here as it does in
            // FreeWindow.
            for (HWND* slot : {&focus.focus, &focus.active, &focus.capture})
                if (*slot == handle)
                    *slot = nullptr;
            ResetInputStateFor(handle);
            FreePaintState(*w);
            if (w->cls != nullptr)
                --w->cls->windowCount;
            RemoveHandle(reinterpret_cast<std::uintptr_t>(handle));
            delete w;
        }
}

// Creation and destruction ------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter)
{
    HWND handle = nullptr;
    {
        LayerGuard layer(LayerLock());
        auto cls = FindClassForCreation(className, instance);
        if (cls == nullptr)
            return nullptr;
        // HWND_MESSAGE is a marker and not a real window, so it is replaced by null before the
        // parent lookup, which would otherwise reject it.
        bool messageOnly = parent == HWND_MESSAGE;
        if (messageOnly)
            parent = nullptr;
        Window* parentWindow = parent != nullptr ? FindWindow(parent) : nullptr;
        if (parent != nullptr && parentWindow == nullptr)
            return nullptr;
        // A child needs a live parent, except when it is message-only.
        if ((style & WS_CHILD) != 0 && parentWindow == nullptr && !messageOnly)
            return nullptr;

        auto* w = new Window;
        w->cls = cls;
        w->proc = cls->proc;
        w->style = style;
        w->exStyle = exStyle;
        w->messageOnly = messageOnly;
        w->instance = instance;
        w->extra.assign(std::size_t(cls->windowExtra), 0);
        w->queue = CurrentQueuePtr();
        w->threadId = w->queue->threadId;
        if ((style & WS_CHILD) != 0 && !messageOnly)
        {
            w->parent = parent;
            // For a child the menu argument carries its numeric id; only other windows take it as
            // a menu.
            w->id = reinterpret_cast<LONG_PTR>(menu);
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (width == CW_USEDEFAULT)
                width = height = 0;
        }
        else
        {
            // Ownership is between top-levels: a popup created with a child as its parent is owned
            // by the top-level that contains that child.
            w->owner = parentWindow != nullptr ? TopLevelOf(parent) : nullptr;
            w->menu = menu;
            if (x == CW_USEDEFAULT)
            {
                x = kDefaultX;
                y = kDefaultY;
            }
            if (width == CW_USEDEFAULT)
            {
                width = kDefaultWidth;
                height = kDefaultHeight;
            }
            if (messageOnly)
                w->style &= ~WS_VISIBLE;
        }
        // Negative sizes become empty: x 100 with width -5 gives left and right both 100. The
        // CREATESTRUCT below still carries the width and height before this clamping.
        w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
        handle = reinterpret_cast<HWND>(AddHandle(EHandleKind::Window, w));
        if (handle == nullptr)
        {
            delete w;
            return nullptr;
        }
        w->handle = handle;
        // Counted only once the handle exists, so the failure path above can delete the record
        // without undoing anything. FreeWindow and ForgetThreadWindows take the count back.
        ++cls->windowCount;
        if (!messageOnly)
            PlaceInZOrder(*w, HWND_TOP);
    }

    CREATESTRUCT create;
    create.lpCreateParams = parameter;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent == HWND_MESSAGE ? nullptr : parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = LONG(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // A refusal here skips WM_DESTROY: the window only gets WM_NCDESTROY and is freed. Marking it
    // first makes a DestroyWindow call from that handler return FALSE.
    if (CallProcedure(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0)
    {
        {
            LayerGuard layer(LayerLock());
            MarkDestroying(handle);
        }
        SendNcDestroyBottomUp(handle);
        return nullptr;
    }
    // After WM_NCCREATE has succeeded, a refusal takes the full destruction path, with both
    // WM_DESTROY and WM_NCDESTROY.
    if (CallProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    LPARAM sizeParam = 0;
    LPARAM originParam = 0;
    bool visible = false;
    bool topLevel = false;
    {
        LayerGuard layer(LayerLock());
        // Looked up afresh, since the WM_CREATE handler may have destroyed the window or changed
        // its style, size or parent.
        Window* w = FindWindow(handle);
        if (w == nullptr)
            return nullptr;
        sizeParam = ClientSizeParam(*w);
        originParam = ClientOriginParam(*w);
        visible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(*w);
    }
    CallProcedure(handle, WM_SIZE, SIZE_RESTORED, sizeParam);
    CallProcedure(handle, WM_MOVE, 0, originParam);
    // Each message can destroy the window, hence the repeated IsWindow checks from here on,
    // including the one that decides the return value.
    if (visible && IsWindow(handle))
    {
        CallProcedure(handle, WM_SHOWWINDOW, TRUE, 0);
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        if (topLevel && IsWindowEnabled(handle))
            SetActiveWindow(handle);
    }
    if (topLevel && menu != nullptr && IsWindow(handle))
        SyncMenuBar(handle);
    if (topLevel && IsWindow(handle))
        SyncScrollStrips(handle);
    return IsWindow(handle) ? handle : nullptr;
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter)
{
    // An integer class atom travels in the pointer's value and must be passed on as it is, not
    // read as a string. The converted strings are locals that live until the ANSI call returns,
    // and so throughout the creation messages.
    std::string name = IS_INTRESOURCE(className) ? std::string() : Utf16ToUtf8(className);
    const char* classArgument =
        IS_INTRESOURCE(className) ? reinterpret_cast<const char*>(className) : name.c_str();
    std::string title = Utf16ToUtf8(windowName);
    return CreateWindowExA(exStyle, classArgument, windowName != nullptr ? title.c_str() : nullptr, style, x,
                           y, width, height, parent, menu, instance, parameter);
}

// Order matters: owned windows go first, then the subtree is marked, then WM_DESTROY runs top down
// and WM_NCDESTROY bottom up with the freeing. Only the creating thread can destroy a window, and
// a window already being destroyed gives FALSE.
BOOL DestroyWindow(HWND window)
{
    // Collected first and destroyed after the lock is released, because destroying them changes
    // the top-level list and runs their procedures.
    std::vector<HWND> owned;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr || w->destroying)
            return FALSE;
        for (HWND top : TopLevelOrder())
            if (Window* o = FindWindow(top); o != nullptr && o->owner == window && !o->destroying)
                owned.push_back(top);
    }
    for (HWND handle : owned)
        DestroyWindow(handle);
    RECT covered{};
    HWND parent = nullptr;
    {
        LayerGuard layer(LayerLock());
        // Checked again because the owned windows' handlers may have destroyed this window in the
        // meantime.
        Window* w = FindOwnWindow(window);
        if (w == nullptr || w->destroying)
            return FALSE;
        MarkDestroying(window);
        if ((w->style & WS_VISIBLE) != 0 && w->parent != nullptr)
        {
            // Saved now, since the record is gone by the time the parent is invalidated.
            parent = w->parent;
            covered = w->rect;
        }
    }
    SendDestroyTopDown(window);
    SendNcDestroyBottomUp(window);
    InvalidateCovered(parent, covered);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    LayerGuard layer(LayerLock());
    return FindWindow(window) != nullptr ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return 0;
    // Every window in the handle table belongs to this process. processId is left untouched when
    // the window does not exist.
    if (processId != nullptr)
        *processId = DWORD(getpid());
    return w->threadId;
}

// Tree ----------------------------------------------------------------------------------

BOOL IsChild(HWND parent, HWND window)
{
    // A window is not its own child. The climb stops at the first window without WS_CHILD, so a
    // popup does not count as a child of its owner.
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    while (w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr)
    {
        if (w->parent == parent)
            return TRUE;
        w = FindWindow(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND window)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return nullptr;
    return (w->style & WS_CHILD) != 0 ? w->parent : w->owner;
}

HWND SetParent(HWND window, HWND parent)
{
    HWND previous = nullptr;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        Window* p = parent != nullptr ? FindWindow(parent) : nullptr;
        if (w == nullptr || (parent != nullptr && p == nullptr) || w->messageOnly)
            return nullptr;
        // A window cannot become its own descendant.
        for (Window* up = p; up != nullptr; up = up->parent != nullptr ? FindWindow(up->parent) : nullptr)
            if (up == w)
                return nullptr;
        // Read before Unlink and the change of parent. Unlink must still see the old parent and
        // PlaceInZOrder the new one, so these steps cannot be reordered.
        previous = w->parent != nullptr ? w->parent : GetDesktopWindow();
        Unlink(*w);
        w->parent = parent;
        // A window has either a parent or an owner; gaining a parent drops the owner.
        if (parent != nullptr)
            w->owner = nullptr;
        PlaceInZOrder(*w, HWND_TOP);
    }
    InvalidateRect(window, nullptr, TRUE);
    return previous;
}

HWND GetDesktopWindow()
{
    // The desktop is represented by null, the same value that means "no parent" in a window's
    // record.
    return nullptr;
}

HWND GetWindow(HWND window, UINT relation)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return nullptr;
    if (relation == GW_OWNER)
        return w->owner;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_ENABLEDPOPUP)
    {
        // The frontmost owned window that is visible and not disabled: the mask keeps both bits,
        // and the result must be WS_VISIBLE alone.
        for (HWND top : TopLevelOrder())
            if (Window* o = FindWindow(top);
                o != nullptr && o->owner == window && (o->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE)
                return top;
        return nullptr;
    }
    // Message-only windows are kept out of the sibling lists, so they have no neighbours to
    // return.
    if (w->messageOnly)
        return nullptr;
    std::vector<HWND>* siblings = &TopLevelOrder();
    if (w->parent != nullptr)
    {
        Window* p = FindWindow(w->parent);
        if (p == nullptr)
            return nullptr;
        siblings = &p->children;
    }
    auto it = std::find(siblings->begin(), siblings->end(), window);
    switch (relation)
    {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        // Next means further back and previous further forward; both give null at the end of the
        // list instead of wrapping round.
        return it != siblings->end() && it + 1 != siblings->end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings->end() && it != siblings->begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace Orvel::WinUi
