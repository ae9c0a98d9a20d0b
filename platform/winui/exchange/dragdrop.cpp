// In-process drag and drop: drop-target registration and the modal drag loop.

#include "platform/winui/exchange/dragimage_internal.h"

#include <map>
#include <mutex>

namespace Orvel::WinUi
{

namespace
{
// Maps windows to drop targets and runs a drag as a nested message loop on the calling thread.
// RegisterDragDrop and RevokeDragDrop edit one map under its mutex, and the map owns a reference
// on the target it stores. DoDragDrop turns mouse messages into a screen point and key state, asks
// the source through QueryContinueDrag whether to go on, then lets Locate send enter, over or
// leave and Feedback set the cursor. DragState carries the current target and effect between these
// steps. After the loop a current target gets Drop or DragLeave, then image, cursor and capture
// are put back.
struct Registry
{
    std::mutex mutex;
    std::map<HWND, IDropTarget*> targets;
};

// Never destroyed: windows may be revoked during static teardown.
Registry& Targets()
{
    static auto* registry = new Registry;
    return *registry;
}

// The lock ends with this call and the pointer carries no reference of its own; Locate adds one
// before calling the target.
IDropTarget* RegisteredTarget(HWND window)
{
    Registry& registry = Targets();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto found = registry.targets.find(window);
    return found != registry.targets.end() ? found->second : nullptr;
}

// The window under the point, or its nearest ancestor with a target.
HWND TargetWindowAt(POINT screen, IDropTarget** target)
{
    for (HWND window = WindowFromPoint(screen); window != nullptr; window = GetParent(window))
    {
        if (IDropTarget* found = RegisteredTarget(window))
        {
            *target = found;
            return window;
        }
        // GetParent returns the owner for a window that is not a child, so without this stop a
        // popup would pass the drag to its owner's target.
        if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    *target = nullptr;
    return nullptr;
}

DWORD ModifierBits()
{
    // The wParam of mouse messages has no bit for Alt, so it is read from the keyboard state.
    return (GetKeyState(VK_MENU) < 0) ? MK_ALT : 0;
}

struct DragState
{
    IDataObject* data;
    DWORD allowed;
    HWND window = nullptr;
    IDropTarget* target = nullptr;
    DWORD effect = DROPEFFECT_NONE;
};

void Leave(DragState& drag)
{
    if (drag.target != nullptr)
    {
        drag.target->DragLeave();
        drag.target->Release();
    }
    drag.target = nullptr;
    drag.window = nullptr;
    drag.effect = DROPEFFECT_NONE;
}

void Locate(DragState& drag, POINT screen, DWORD keyState)
{
    IDropTarget* target = nullptr;
    HWND window = TargetWindowAt(screen, &target);
    // The target is compared too, because a window can be revoked and registered again with
    // another target during the drag.
    if (window != drag.window || target != drag.target)
    {
        Leave(drag);
        if (target == nullptr)
            return;
        target->AddRef();
        drag.window = window;
        drag.target = target;
        drag.effect = drag.allowed;
        target->DragEnter(drag.data, keyState, screen, &drag.effect);
    }
    else if (drag.target != nullptr)
    {
        drag.effect = drag.allowed;
        drag.target->DragOver(keyState, screen, &drag.effect);
    }
    // Keeps the target's answer within the offer: with copy (1) allowed, an answer of copy and
    // move (3) becomes 1, and move alone becomes 0.
    drag.effect &= drag.allowed;
}

// The source sets the cursor, or leaves the effect's cursor to the loop.
void Feedback(IDropSource* source, DWORD effect)
{
    if (source->GiveFeedback(effect) == DRAGDROP_S_USEDEFAULTCURSORS)
        SetCursor(GetDragEffectCursor(effect));
}
} // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (target == nullptr)
        return E_INVALIDARG;
    if (!IsWindow(window))
        return DRAGDROP_E_INVALIDHWND;
    Registry& registry = Targets();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (!registry.targets.emplace(window, target).second)
        return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    // The pointer is carried out of the locked block because the last Release may run the target's
    // destructor, and code there that calls back into the registry would deadlock on the mutex.
    IDropTarget* target = nullptr;
    {
        Registry& registry = Targets();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto found = registry.targets.find(window);
        if (found == registry.targets.end())
            return DRAGDROP_E_NOTREGISTERED;
        target = found->second;
        registry.targets.erase(found);
    }
    target->Release();
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect)
{
    if (data == nullptr || source == nullptr || effect == nullptr)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    DragState drag{data, allowedEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)};
    POINT point{};
    GetCursorPos(&point);
    DWORD keyState = MK_LBUTTON | ModifierBits();
    HWND grab = WindowFromPoint(point);
    HWND previousCapture = GetCapture();
    if (grab != nullptr)
        SetCapture(grab);
    const HCURSOR previousCursor = GetCursor();
    HWND image = Detail::ShowDragImage(data, point);
    // Remembered so that a drag started inside another drag gives the outer loop its image back.
    HWND outerImage = Detail::LoopDragImage();
    Detail::SetLoopDragImage(image);
    Locate(drag, point, keyState);
    Feedback(source, drag.effect);

    HRESULT result = S_OK;
    bool quit = false;
    int quitCode = 0;
    MSG message;
    while (result == S_OK)
    {
        if (!GetMessageA(&message, nullptr, 0, 0))
        {
            // The loop has swallowed WM_QUIT, so it is posted again after cleanup for the caller's
            // own message loop.
            quit = true;
            quitCode = int(message.wParam);
            result = DRAGDROP_S_CANCEL;
            break;
        }
        bool escape = false;
        bool moved = false;
        if (message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSELAST)
        {
            keyState =
                DWORD(message.wParam & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON)) |
                ModifierBits();
            point = POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            ClientToScreen(message.hwnd, &point);
            moved = message.message == WM_MOUSEMOVE;
        }
        else if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
        {
            escape = message.wParam == WPARAM(VK_ESCAPE);
        }
        else if (message.message != WM_KEYUP && message.message != WM_SYSKEYUP && message.message != WM_CHAR)
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            // Paints, timers and the like still reach their windows but do not consult the source;
            // mouse and key messages are never dispatched.
            continue;
        }
        result = source->QueryContinueDrag(escape ? TRUE : FALSE, keyState);
        if (result == S_OK && moved)
        {
            Detail::MoveDragImage(image, point);
            Locate(drag, point, keyState);
            Feedback(source, drag.effect);
        }
    }

    // A release over no target, or over one that refuses, ends in DragLeave: the result is still
    // DRAGDROP_S_DROP, with *effect left at none.
    if (result == DRAGDROP_S_DROP && drag.target != nullptr && drag.effect != DROPEFFECT_NONE)
    {
        // The drop goes to the target under the release point, offered what it last chose.
        DWORD dropEffect = drag.effect;
        drag.target->Drop(data, keyState, point, &dropEffect);
        *effect = dropEffect & drag.allowed;
        drag.target->Release();
        drag.target = nullptr;
    }
    else
    {
        Leave(drag);
    }
    // Done before DestroyWindow, so the thread's loop image never names a destroyed window.
    Detail::SetLoopDragImage(outerImage);
    if (image != nullptr)
        DestroyWindow(image);
    SetCursor(previousCursor);
    if (GetCapture() == grab && grab != nullptr)
        ReleaseCapture();
    if (previousCapture != nullptr && IsWindow(previousCapture))
        SetCapture(previousCapture);
    if (quit)
        PostQuitMessage(quitCode);
    return result == DRAGDROP_S_DROP || result == DRAGDROP_S_CANCEL ? result : DRAGDROP_S_CANCEL;
}

} // namespace Orvel::WinUi
