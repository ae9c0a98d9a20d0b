#include "gui/win32/dragdrop/DragDropHelper.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/core/events/TouchToMouse.h"
#include "gui/win32/dragdrop/DragDropData.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{
constexpr DWORD kExtraButtons = 0x40;

// True while a drag started by this process runs: written on the GUI thread,
// read from any (IsDragRunning).
std::atomic<bool> g_dragRunning{false};

// Marks synthesised mouse input as coming from a finger, in the extra-information word
// (in the flags word its bits would read as other mouse actions).
constexpr std::uintptr_t kTouchInputMarker = 0xFF515700;

// One mouse input at a packed screen point (signed words, pixels).
bool SendMouseInput(LPARAM point, DWORD flags)
{
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0)
        return false;
    INPUT input;
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(std::int64_t(x - left) * 65536 / width);
    input.mi.dy = LONG(std::int64_t(y - top) * 65536 / height);
    // Rounded as MulDiv rounds.
    if ((std::int64_t(x - left) * 65536) % width * 2 >= width)
        ++input.mi.dx;
    if ((std::int64_t(y - top) * 65536) % height * 2 >= height)
        ++input.mi.dy;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    input.mi.dwExtraInfo = kTouchInputMarker;
    return SendInput(1, &input, int(sizeof input)) == 1;
}

LPARAM PointOf(IMultiTouchEvent& event)
{
    INativeEvent* native = event.GetNativeEvent();
    return native != nullptr ? LPARAM(native->GetLParam()) : 0;
}

// Operations and drop effects share the copy, move and link bits.
DragDropOperation EffectToOperation(DWORD effect)
{
    return static_cast<DragDropOperation>(effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
}

DWORD OperationToEffect(DragDropOperation operation)
{
    return operation == kDragDropCopy || operation == kDragDropMove || operation == kDragDropLink
               ? DWORD(operation)
               : DROPEFFECT_NONE;
}

} // namespace

bool CDragDropMouseEvent::IsAnyButtonDown()
{
    return (m_keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | kExtraButtons)) != 0;
}

bool CDragDropMouseEvent::IsModifierDown(int modifier)
{
    switch (modifier)
    {
    case kModifierAlt:
        return (m_keyState & MK_ALT) != 0;
    case kModifierShift:
        return (m_keyState & MK_SHIFT) != 0;
    case kModifierControl:
        return (m_keyState & MK_CONTROL) != 0;
    default:
        return false;
    }
}

bool CDragDropMouseEvent::IsButtonDown(int button)
{
    switch (button)
    {
    case 0:
        return (m_keyState & MK_LBUTTON) != 0;
    case 1:
        return (m_keyState & MK_RBUTTON) != 0;
    case 2:
        return (m_keyState & MK_MBUTTON) != 0;
    case 3:
        // 0x20 is the Alt key in a drag's key state, so only the second extra button shows.
        return (m_keyState & kExtraButtons) != 0;
    default:
        return false;
    }
}

bool DragThresholdExceeded(const Core::C2DPoint& pressPoint, const Core::C2DPoint& point)
{
    const int cx = GetSystemMetrics(SM_CXDRAG);
    const int cy = GetSystemMetrics(SM_CYDRAG);
    return std::abs(point.x - pressPoint.x) > cx / 2 || std::abs(point.y - pressPoint.y) > cy / 2;
}

// Drop target ------------------------------------------------------------------------------

class CWin32DragDropHelper::CWin32DropTarget final
    : public TSingleInterfaceObject<CWin32DropTarget, IDropTarget, IID_IDropTarget>
{
public:
    explicit CWin32DropTarget(CWin32DragDropHelper& support) : m_support(support)
    {
        // The drag image follows the pointer over this window; without the helper the
        // drop still works, only without it.
        void* helper = nullptr;
        if (CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                             &helper) == S_OK)
            m_dropImageTarget = static_cast<IDropTargetHelper*>(helper);
    }
    CWin32DropTarget(const CWin32DropTarget&) = delete;
    CWin32DropTarget& operator=(const CWin32DropTarget&) = delete;

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) override
    {
        Hold(data);
        Win32DataObjectClipboard clipboard(m_data);
        CDragDropMouseEvent event(keyState, ClientPoint(point));
        IDragDropTarget* target = FindDropTargetAt(m_support.m_dropTargets, event.GetPosition());
        *effect = OperationToEffect(
            DropTargetSwitchEnter(m_currentTarget, target, clipboard, event, int(*effect & 7)));
        if (m_dropImageTarget != nullptr)
            m_dropImageTarget->DragEnter(m_support.m_window, data, &point, *effect);
        return S_OK;
    }
    HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) override
    {
        Win32DataObjectClipboard clipboard(m_data);
        CDragDropMouseEvent event(keyState, ClientPoint(point));
        IDragDropTarget* target = FindDropTargetAt(m_support.m_dropTargets, event.GetPosition());
        *effect = OperationToEffect(
            DropTargetSwitchOver(m_currentTarget, target, clipboard, event, int(*effect & 7)));
        if (m_dropImageTarget != nullptr)
            m_dropImageTarget->DragOver(&point, *effect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        Hold(nullptr);
        DropTargetSwitchLeave(m_currentTarget);
        if (m_dropImageTarget != nullptr)
            m_dropImageTarget->DragLeave();
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) override
    {
        Hold(data);
        {
            Win32DataObjectClipboard clipboard(m_data);
            const Core::C2DPoint client = ClientPoint(point);
            IDragDropTarget* target = FindDropTargetAt(m_support.m_dropTargets, client);
            CDragDropMouseEvent query(keyState, client);
            const DWORD chosen = OperationToEffect(
                DropTargetSwitchQueryDrop(m_currentTarget, target, clipboard, query, int(*effect & 7)));
            *effect = chosen;
            // The drop is offered only the operation the target chose.
            CDragDropMouseEvent drop(keyState, client);
            *effect = OperationToEffect(
                DropTargetSwitchDrop(m_currentTarget, target, clipboard, drop, int(chosen)));
        }
        if (m_dropImageTarget != nullptr)
            m_dropImageTarget->Drop(data, &point, *effect);
        Hold(nullptr);
        return S_OK;
    }

private:
    friend TSingleInterfaceObject;
    ~CWin32DropTarget()
    {
        Hold(nullptr);
        if (m_dropImageTarget != nullptr)
            m_dropImageTarget->Release();
    }

    void Hold(IDataObject* data)
    {
        if (data != nullptr)
            data->AddRef();
        if (m_data != nullptr)
            m_data->Release();
        m_data = data;
    }

    Core::C2DPoint ClientPoint(POINT screen) const
    {
        ScreenToClient(m_support.m_window, &screen);
        return Core::C2DPoint(screen.x, screen.y);
    }

    CWin32DragDropHelper& m_support;
    IDropTargetHelper* m_dropImageTarget = nullptr; // a reference held
    IDataObject* m_data = nullptr;
    IDragDropTarget* m_currentTarget = nullptr;
};

// Drop source ------------------------------------------------------------------------------

class CWin32DragDropHelper::CWin32DropSource final
    : public TSingleInterfaceObject<CWin32DropSource, IDropSource, IID_IDropSource>
{
public:
    explicit CWin32DropSource(CWin32DragDropHelper& support) : m_support(support) {}
    CWin32DropSource(const CWin32DropSource&) = delete;
    CWin32DropSource& operator=(const CWin32DropSource&) = delete;

    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override
    {
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        IDragDropSource* source = m_support.m_pressedSource;
        if (source == nullptr || !source->GiveFeedback(EffectToOperation(effect)))
            return DRAGDROP_S_USEDEFAULTCURSORS;
        return S_OK;
    }

private:
    friend TSingleInterfaceObject;
    ~CWin32DropSource() = default;

    CWin32DragDropHelper& m_support;
};

// Helper -------------------------------------------------------------------------------------

CWin32DragDropHelper::~CWin32DragDropHelper()
{
    Unregister();
    m_window = nullptr;
}

bool CWin32DragDropHelper::IsDragRunning()
{
    return g_dragRunning;
}

void CWin32DragDropHelper::Unregister()
{
    if (m_systemDropTarget == nullptr)
        return;
    if (m_window != nullptr)
        RevokeDragDrop(m_window);
    m_systemDropTarget->Release();
    m_systemDropTarget = nullptr;
}

void CWin32DragDropHelper::SetWindow(HWND window)
{
    if (window == m_window)
        return;
    Unregister();
    m_window = window;
    if (m_window != nullptr && !m_dropTargets.empty())
        EnsureDropTargetRegistered();
}

void CWin32DragDropHelper::EnsureDropTargetRegistered()
{
    if (m_systemDropTarget != nullptr || m_window == nullptr)
        return;
    m_systemDropTarget = new CWin32DropTarget(*this);
    RegisterDragDrop(m_window, m_systemDropTarget);
}

bool CWin32DragDropHelper::AddDragSource(IDragDropSource* source)
{
    AddDragSourceToList(m_dragSources, source);
    return true;
}

bool CWin32DragDropHelper::AddDropTarget(IDragDropTarget* target)
{
    AddDropTargetToList(m_dropTargets, target);
    EnsureDropTargetRegistered();
    return true;
}

bool CWin32DragDropHelper::RemoveDragSource(IDragDropSource* source)
{
    if (source == m_pressedSource)
        m_pressedSource = nullptr;
    return RemoveDragSourceFromList(m_dragSources, source);
}

bool CWin32DragDropHelper::RemoveDropTarget(IDragDropTarget* target)
{
    const bool found = RemoveDropTargetFromList(m_dropTargets, target);
    if (found && m_dropTargets.empty())
        Unregister();
    return found;
}

bool CWin32DragDropHelper::RememberPress(IMouseEvent& event)
{
    if (g_dragRunning)
        return false;
    m_pressedSource = nullptr;
    if (!m_dragSources.empty() && event.IsButtonDown(0))
        m_pressedSource = FindDragSourceAt(m_dragSources, event.GetPosition());
    m_pressPoint = event.GetPosition();
    return m_pressedSource != nullptr;
}

IDragSourceHelper* CWin32DragDropHelper::PrepareDragImage(IDragDropSource& source,
                                                          const Core::C2DPoint& position, IDataObject& data)
{
    IDragSourceHelper* helper = nullptr;
    if (CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                         reinterpret_cast<void**>(&helper)) != S_OK)
        return nullptr;
    IDragSourceHelper2* helper2 = nullptr;
    if (helper->QueryInterface(IID_IDragSourceHelper2, reinterpret_cast<void**>(&helper2)) == S_OK)
    {
        helper->Release();
        helper = helper2;
        helper2->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT);
    }
    Graphics::I2DGraphics* image = source.GetDragImage();
    if (image == nullptr)
    {
        POINT point{position.x, position.y};
        helper->InitializeFromWindow(m_window, &point, &data);
        return helper;
    }
    // Window pixels equal logical units here (96 DPI), so the image needs no scaling.
    const Core::C2DSize size = image->GetSize();
    Graphics::CDIBBitmap bitmap(size, 32);
    if (std::unique_ptr<Graphics::IDrawSurface> surface{bitmap.CreateDrawSurface()})
    {
        image->Draw(*surface);
        surface.reset();
        Core::C2DPoint origin;
        source.GetDragImageOrigin(origin);
        SHDRAGIMAGE description{SIZE{size.width, size.height},
                                POINT{position.x - origin.x, position.y - origin.y}, bitmap.GetHandle(),
                                GetSysColor(COLOR_WINDOW)};
        helper->InitializeFromBitmap(&description, &data);
    }
    return helper;
}

bool CWin32DragDropHelper::StartDrag(IMouseEvent& event)
{
    if (g_dragRunning || m_pressedSource == nullptr || !event.IsButtonDown(0) ||
        !DragThresholdExceeded(m_pressPoint, event.GetPosition()))
        return false;
    IDragDropSource* source = m_pressedSource;
    const int allowed = source->BeginDrag(m_pressPoint, event);
    if (allowed == 0)
        return false;

    g_dragRunning = true;
    auto* data = new Win32DragDataObject(*source);
    auto* dropSource = new CWin32DropSource(*this);
    IDragSourceHelper* imageHelper = PrepareDragImage(*source, event.GetPosition(), *data);
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, dropSource, DWORD(allowed) & 7, &effect);
    if (imageHelper != nullptr)
        imageHelper->Release();
    if (result == DRAGDROP_S_DROP)
        source->EndDrag(EffectToOperation(effect));
    else if (result == DRAGDROP_S_CANCEL)
        source->EndDrag(kDragDropNone);
    m_pressedSource = nullptr;
    dropSource->Release();
    data->Release();
    g_dragRunning = false;
    m_emulating = false;
    return true;
}

bool CWin32DragDropHelper::OnTouchDown(IMultiTouchEvent& event)
{
    if (!m_emulating && !g_dragRunning)
    {
        CMultiTouchToMouseEvent press(event);
        press.SetButtons(true, false);
        RememberPress(press);
        m_touchDownPoint = PointOf(event);
    }
    return m_emulating && event.GetTouchId() == m_touchId;
}

bool CWin32DragDropHelper::OnTouchDragCheck(IMultiTouchEvent& event)
{
    if (m_emulating || g_dragRunning || m_pressedSource == nullptr ||
        !DragThresholdExceeded(m_pressPoint, event.GetPosition()))
        return false;
    m_emulating = true;
    m_touchId = event.GetTouchId();
    SendMouseInput(m_touchDownPoint, MOUSEEVENTF_MOVE);
    SendMouseInput(m_touchDownPoint, MOUSEEVENTF_LEFTDOWN);
    SendMouseInput(PointOf(event), MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN);
    return true;
}

bool CWin32DragDropHelper::OnTouchMove(IMultiTouchEvent& event)
{
    if (!m_emulating || event.GetTouchId() != m_touchId)
        return false;
    SendMouseInput(PointOf(event), MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN);
    return true;
}

bool CWin32DragDropHelper::OnTouchUp(IMultiTouchEvent& event)
{
    if (!m_emulating)
    {
        // A touch that never became a drag lifts like a released button.
        if (!g_dragRunning)
            m_pressedSource = nullptr;
        return false;
    }
    if (event.GetTouchId() != m_touchId)
        return false;
    SendMouseInput(PointOf(event), MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP);
    m_emulating = false;
    return true;
}

} // namespace Orvel::GUI
