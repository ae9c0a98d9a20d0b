#include "gui/dialogs/WindowUtilities.h"

#include "core/base/NumericCast.h"
#include "gui/core/light/LightWidget.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/system/SystemTextScale.h"
#include "gui/win32/windows/WidgetBase.h"
#include "gui/win32/windows/WindowBase.h"
#include "gui/win32/messages/WindowStyles.h"

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

HWND NativeHandleOf(IObject& object)
{
    if (auto* widget = dynamic_cast<IWidget*>(&object))
        return widget->GetNativeHandle();
    if (auto* window = dynamic_cast<IWindow*>(&object))
        return window->GetHandle();
    return nullptr;
}

} // namespace

// One record per thread, the window procedure's cursor-position override.
void RecordMousePosition(const Core::C2DPoint* screenPoint, bool physical)
{
    if (screenPoint == nullptr)
        ClearThreadCursorPositionOverride();
    else
        SetThreadCursorPositionOverride(*screenPoint, physical);
}

bool GetRecordedMousePosition(Core::C2DPoint& out)
{
    return GetThreadCursorPositionOverride(out);
}

HCURSOR GetCurrentCursor()
{
    return GetCursor();
}

Core::C2DPoint GetMouseScreenPosition()
{
    Core::C2DPoint point;
    if (GetRecordedMousePosition(point))
        return point;
    return GetCursorPosUnaware();
}

double GetWindowScaleFactor(HWND window)
{
    // Windows are not DPI scaled on this platform: 96 DPI everywhere.
    (void)window;
    return 1.0;
}

int ApplyTextScaleFactor(int size)
{
    double factor = GetSystemTextScaleFactor();
    if (factor == 1.0)
        return size;
    double scaled = size * factor;
    return Core::SaturatingCast<int>(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
}

bool IsFrameworkWidgetWindow(HWND window)
{
    return GetWidgetFromWindow(window) != nullptr;
}

bool CanTakeFocusFromFocusedWidget()
{
    CWidgetBase* holder = GetWidgetFromWindow(GetFocus());
    return holder == nullptr || holder->GetYieldsFocus();
}

bool IsWindowActive(IObject& object)
{
    HWND window = GetTopLevelOfHandle(NativeHandleOf(object));
    return window != nullptr && window == GetActiveWindow();
}

HWND GetTopLevelOfHandle(HWND window)
{
    while (window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0)
        window = GetParent(window);
    return window;
}

void GetWidgetScreenPosition(Core::C2DPoint& out, IWidgetBase& widget)
{
    out = Core::C2DPoint(0, 0);
    IWidget* parent = widget.GetParentWidget();
    if (parent == nullptr)
        return;
    out = widget.GetAbsolutePosition();
    ClientToScreenOfObject(*parent, out);
}

Core::C2DPoint WidgetPointToScreen(ILightWidget& widget, const Core::C2DPoint& point)
{
    IWidget* host = widget.GetParentWidget();
    if (host == nullptr)
        return point;
    const Core::C2DPoint origin = widget.GetAbsolutePosition();
    Core::C2DPoint result(origin.x + point.x, origin.y + point.y);
    ClientToScreenOfObject(*host, result);
    return result;
}

void ClientToScreenOfObject(IObject& object, Core::C2DPoint& point)
{
    ClientToScreenLogical(NativeHandleOf(object), point);
}

void ScreenToClientOfObject(IObject& object, Core::C2DPoint& point)
{
    ScreenToClientLogical(NativeHandleOf(object), point);
}

Core::C2DSize GetHandleSize(HWND window)
{
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        return widget->GetSize();
    return GetLogicalWindowSize(window);
}

float GetHandleOpacity(HWND window)
{
    if (CWindowBase* base = GetWindowBaseFromWindow(window))
        return base->GetOpacity();
    return GetWindowOpacity(window);
}

void SetHandleOpacity(HWND window, float opacity)
{
    if (CWindowBase* base = GetWindowBaseFromWindow(window))
        base->SetOpacity(opacity);
    else
        SetWindowOpacity(window, opacity);
}

bool IsHandleOpaque(HWND window)
{
    CWidgetBase* widget = GetWidgetFromWindow(window);
    return widget == nullptr || !widget->IsTransparent();
}

bool IsHandleShown(HWND window)
{
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        return widget->IsShown();
    return Win32IsWindowVisible(window);
}

void SetHandleFocus(HWND window)
{
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        widget->SetFocus(true);
    else
        SetFocus(window);
}

void SetHandleParent(HWND child, HWND parent)
{
    CWidgetBase* childWidget = GetWidgetFromWindow(child);
    CWidgetBase* parentWidget = GetWidgetFromWindow(parent);
    if (childWidget != nullptr && parentWidget != nullptr)
        childWidget->SetParent(*parentWidget);
    else
        SetParentIfChild(child, parent);
}

void SetHandleClientSize(HWND window, const Core::C2DSize& size)
{
    if (CWidgetBase* widget = GetWidgetFromWindow(window))
        widget->SetSize(size);
    else
        SetLogicalWindowClientSize(window, size);
}

void CenterWindow(IWindow& window)
{
    Core::C2DSize size = window.GetSize();
    Core::C2DPoint position;
    if (HWND owner = window.GetOwnerHandle())
    {
        Core::C2DPoint ownerPosition = GetLogicalWindowScreenPosition(owner);
        Core::C2DSize ownerSize = GetLogicalWindowRectSize(owner);
        position = {ownerPosition.x + (ownerSize.width - size.width) / 2,
                    ownerPosition.y + (ownerSize.height - size.height) / 2};
    }
    else
    {
        // Screen metrics are those of 96 DPI already.
        position = {(GetSystemMetrics(SM_CXSCREEN) - size.width) / 2,
                    (GetSystemMetrics(SM_CYSCREEN) - size.height) / 2};
    }
    window.SetPosition(FitPositionToVirtualScreen({position.x, position.y, size.width, size.height}));
}

void CenterWindowOnOwner(IWindow& window)
{
    Core::C2DSize before = window.GetSize();
    CenterWindow(window);
    if (window.GetSize() != before)
        CenterWindow(window);
}

IWidget* GetOrMakeWindowContent(IWindow& window)
{
    if (IWidget* content = window.GetContent())
        return content;
    WinUi::HWND handle = window.GetHandle();
    CWidgetBase* widget = handle != nullptr ? GetOrCreateWidgetAdapter(handle) : nullptr;
    if (widget != nullptr)
        window.SetContent(widget, false);
    return window.GetContent();
}

} // namespace Orvel::GUI
