#include "gui/widgets/Tooltip.h"

#include "gui/win32/messages/NativeEvents.h"

#include "core/strings/Utf8Converter.h"

#include <algorithm>

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{
constexpr const char* kTooltipClass = "tooltips_class32";
constexpr LPARAM kMaxTipWidth = 4096;
} // namespace

// --- Areas ---------------------------------------------------------------------------

CTooltipBase::TTArea::~TTArea()
{
    Detach(true);
}

CTooltipBase::ITextSource* CTooltipBase::TTArea::TextOrDefault() const
{
    return text.GetObject() != nullptr ? text.GetObject() : tooltip->m_defaultText.GetObject();
}

void CTooltipBase::TTArea::Attach()
{
    if (widget != nullptr && !nativeAttached)
    {
        if (!nativeListener)
            nativeListener = std::make_unique<Core::TArgCommand<CTooltipBase, const IEvent&>>(
                tooltip, &CTooltipBase::RelayMouseMessage);
        widget->GetEventsProvider().Connect(nativeListener.get());
        nativeAttached = true;
    }
    if (mouseOverWidget != nullptr && !mouseOverAttached)
    {
        if (!mouseOverListener)
            mouseOverListener = std::make_unique<Core::TCommand<TTArea>>(this, &TTArea::OnMouseOverChanged);
        mouseOverWidget->GetMouseOverChangedEvent().Connect(mouseOverListener.get());
        mouseOverAttached = true;
    }
    if (text.GetObject() != nullptr && !textAttached)
    {
        text.GetObject()->GetValueChangedEvent().Connect(this);
        textAttached = true;
    }
    // A window area is under the pointer whenever its window is: its text is always live.
    if (mouseOverWidget == nullptr)
        active = true;
}

void CTooltipBase::TTArea::Detach(bool deleteListeners)
{
    if (nativeAttached && widget != nullptr)
        widget->GetEventsProvider().Disconnect(nativeListener.get());
    nativeAttached = false;
    if (mouseOverAttached && mouseOverWidget != nullptr)
        mouseOverWidget->GetMouseOverChangedEvent().Disconnect(mouseOverListener.get());
    mouseOverAttached = false;
    if (deleteListeners)
    {
        nativeListener.reset();
        mouseOverListener.reset();
    }
    if (textAttached && text.GetObject() != nullptr)
        text.GetObject()->GetValueChangedEvent().Disconnect(this);
    textAttached = false;
    active = false;
    if (deleteListeners)
        text.Set(nullptr, false);
}

void CTooltipBase::TTArea::OnMouseOverChanged()
{
    if (mouseOverWidget != nullptr && !mouseOverWidget->IsMouseOver())
    {
        // Off and on again: the shown tip goes, the next rest shows the new text.
        tooltip->Activate(false);
        tooltip->Activate(true);
    }
    active = mouseOverWidget == nullptr || mouseOverWidget->IsMouseOver();
    if (!active)
        return;
    if (ITextSource* source = TextOrDefault())
        tooltip->UpdateTipText(source->GetValue());
}

void CTooltipBase::TTArea::OnTextChanged()
{
    if (!active)
        return;
    if (ITextSource* source = TextOrDefault())
        tooltip->UpdateTipText(source->GetValue());
}

// --- Tooltip -------------------------------------------------------------------------

CTooltipBase::CTooltipBase(ITextSource* defaultText, int balloon, bool ownDefaultText)
    : m_balloon(balloon), m_defaultText(defaultText, ownDefaultText)
{
}

CTooltipBase::~CTooltipBase()
{
    RemoveAreas(true);
    DestroyNative();
    DestroyNativeControlFonts(m_fonts);
}

CTooltipBase::TTArea* CTooltipBase::FindArea(IObject& object) const
{
    for (const auto& area : m_areas)
        if (area->widget == &object)
            return area.get();
    return nullptr;
}

bool CTooltipBase::CreateForWidget(IWidgetBase& widget)
{
    DestroyNative();
    IWidget* host = widget.GetParentWidget();
    if (host == nullptr)
        return false;
    bool added = true;
    if (FindArea(static_cast<IObject&>(widget)) == nullptr)
        added = AddArea(widget, m_defaultText.GetObject(), false); // follows the default text's changes
    return Create(host->GetNativeHandle()) && added;
}

bool CTooltipBase::CreateForWindow(IWindow& window)
{
    if (FindArea(window) == nullptr)
        m_areas.push_back(std::make_unique<TTArea>(this, static_cast<IObject*>(&window), nullptr,
                                                   m_defaultText.GetObject(), false));
    return Create(window.GetHandle());
}

bool CTooltipBase::AddArea(IWidgetBase& widget, ITextSource* text, bool ownText)
{
    widget.SetMouseSensitive(true);
    m_areas.push_back(std::make_unique<TTArea>(this, static_cast<IObject*>(&widget), &widget, text, ownText));
    if (m_tooltipWindow != nullptr)
        m_areas.back()->Attach();
    return true;
}

bool CTooltipBase::RemoveArea(IWidgetBase& widget)
{
    auto before = m_areas.size();
    m_areas.erase(std::remove_if(m_areas.begin(), m_areas.end(),
                                 [&](const std::unique_ptr<TTArea>& area)
                                 { return area->widget == static_cast<IObject*>(&widget); }),
                  m_areas.end());
    return m_areas.size() != before;
}

void CTooltipBase::RemoveAreas(bool deleteAreas)
{
    for (auto& area : m_areas)
        area->Detach(false);
    if (deleteAreas)
        m_areas.clear();
}

bool CTooltipBase::Create(HWND host)
{
    DestroyNative();
    InitCommonControls();
    if (host == nullptr)
        return false;
    DWORD style = m_balloon == 1 ? (TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON) : (TTS_ALWAYSTIP | TTS_NOPREFIX);
    m_tooltipWindow = CreateWindowExA(0, kTooltipClass, nullptr, style, 0, 0, 0, 0, host, nullptr, nullptr, nullptr);
    if (m_tooltipWindow == nullptr)
        return false;
    ShowWindow(m_tooltipWindow, SW_HIDE);
    m_ownerWindow = host;
    SetWindowLongPtrA(m_tooltipWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_tooltipWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTooltipBase::SubclassProc)));
    for (auto& area : m_areas)
        area->Attach();
    if (m_fontChosen)
        ApplyNativeControlFont(m_fonts, m_tooltipWindow);
    char16_t noText[] = u"No text";
    TOOLINFOW info;
    info.uFlags = TTF_IDISHWND | TTF_TRANSPARENT;
    info.hwnd = m_ownerWindow;
    info.uId = reinterpret_cast<UINT_PTR>(m_ownerWindow);
    info.lpszText = noText;
    SendMessageA(m_tooltipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (ITextSource* text = m_defaultText.GetObject())
        UpdateTipText(text->GetValue());
    SendMessageA(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return true;
}

void CTooltipBase::UpdateTipText(const char* text)
{
    if (m_tooltipWindow == nullptr)
        return;
    System::Utf8Converter converter;
    const char16_t* wide = System::Utf8ConverterToWide(&converter, text != nullptr ? text : "");
    std::u16string copy = wide != nullptr ? wide : u"";
    TOOLINFOW info;
    info.hwnd = m_ownerWindow;
    info.uId = reinterpret_cast<UINT_PTR>(m_ownerWindow);
    info.lpszText = copy.data();
    SendMessageA(m_tooltipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CTooltipBase::SetFont(const Graphics::IFont& font)
{
    m_fontChosen = true;
    SetNativeControlFont(m_fonts, font, m_tooltipWindow);
}

const Graphics::IFont* CTooltipBase::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_tooltipWindow);
}

void CTooltipBase::Activate(bool active)
{
    if (m_tooltipWindow != nullptr)
        SendMessageA(m_tooltipWindow, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void CTooltipBase::RelayMouseMessage(const IEvent& event)
{
    INativeEvent* native = const_cast<IEvent&>(event).GetNativeEvent();
    if (native == nullptr || m_tooltipWindow == nullptr)
        return;
    auto relayMove = [this]
    {
        MSG message;
        message.hwnd = m_ownerWindow;
        message.message = WM_MOUSEMOVE;
        SendMessageA(m_tooltipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
    };
    switch (native->GetMessageCode())
    {
    case WM_MOUSEMOVE:
        relayMove();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (m_showOnClick)
        {
            Activate(true);
            relayMove();
        }
        else
            Activate(false);
        break;
    case WM_MOUSELEAVE:
        Activate(false);
        Activate(true);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Activate(true);
        break;
    default:
        break;
    }
}

void CTooltipBase::DetachAll()
{
    for (auto& area : m_areas)
        area->Detach(false);
    m_tooltipWindow = nullptr;
    m_previousProc = nullptr;
}

void CTooltipBase::DestroyNative()
{
    if (m_tooltipWindow != nullptr)
        DestroyWindow(m_tooltipWindow); // its WM_DESTROY runs DetachAll
    m_tooltipWindow = nullptr;
}

LRESULT CTooltipBase::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CTooltipBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    WNDPROC previous = self != nullptr ? self->m_previousProc : nullptr;
    if (self != nullptr && message == WM_DESTROY)
    {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->DetachAll();
    }
    return previous != nullptr ? CallWindowProcA(previous, window, message, wParam, lParam)
                               : DefWindowProcA(window, message, wParam, lParam);
}

} // namespace Orvel::GUI::Widgets
