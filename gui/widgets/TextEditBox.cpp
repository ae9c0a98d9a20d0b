#include "gui/widgets/TextEditBox.h"

#include "gui/support/ResourcesManager.h"
#include "gui/widgets/NativeControlSupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{

constexpr UINT kNonClientPaint = 0x85;
constexpr DWORD kAutoHorizontalScroll = 0x80;
constexpr int kTextBeamCursor = 12;

SWindowColour ColourOf(COLORREF colour)
{
    return {WinGdi::GetRValue(colour), WinGdi::GetGValue(colour), WinGdi::GetBValue(colour)};
}

COLORREF RefOf(const SWindowColour& colour)
{
    return WinGdi::RGB(colour.red, colour.green, colour.blue);
}

bool operator==(const SWindowColour& a, const SWindowColour& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>& textValue)
    : m_textValue(textValue), m_textColour(ColourOf(GetSysColor(COLOR_WINDOWTEXT))),
      m_backgroundColour(ColourOf(GetSysColor(COLOR_WINDOW))),
      m_textBackgroundColour(ColourOf(GetSysColor(COLOR_WINDOW)))
{
    InitNativeControlFonts(m_fonts);
    m_textValue.GetValueChangedEvent().Connect(&m_valueListener);
    std::unique_ptr<ICursor> beam(Graphics::CreateSystemCursor(kTextBeamCursor));
    SetCursor(dynamic_cast<CCursor*>(beam.get()));
    SetSize(DefaultNativeControlSize());
    // A box being typed into keeps the focus when the pointer passes over an
    // auto-focus widget.
    SetYieldsFocus(false);
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    m_textValue.GetValueChangedEvent().Disconnect(&m_valueListener);
    DeleteBrush();
    DestroyNativeControlFonts(m_fonts);
}

bool CTextEditBoxBase::CreateNative(const IWidget& parent)
{
    InitCommonControls();
    DWORD style = DWORD(m_alignment) | WS_CHILD | WS_TABSTOP | kAutoHorizontalScroll;
    CreateNativeControl(m_showEdges ? WS_EX_CLIENTEDGE : 0, "Edit", nullptr, style, &parent);
    if (m_handle == nullptr)
        return false;
    ApplyNativeControlFont(m_fonts, m_handle);
    SetTabStop(true);
    SetNativeText(m_textValue.GetValue());
    return true;
}

void CTextEditBoxBase::Invalidate()
{
    Refresh();
}

void CTextEditBoxBase::Refresh()
{
    CWidget::Invalidate();
    if (m_synchronising)
        return;
    m_synchronising = true;
    const char* value = m_textValue.GetValue();
    if (m_handle != nullptr && std::strcmp(GetNativeText(), value != nullptr ? value : "") != 0)
        SetNativeText(value);
    m_synchronising = false;
}

const char* CTextEditBoxBase::GetNativeText()
{
    m_nativeText.clear();
    if (m_handle != nullptr)
    {
        auto length = SendMessageA(m_handle, WM_GETTEXTLENGTH, 0, 0);
        std::vector<char> buffer(std::size_t(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(m_handle, WM_GETTEXT, WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
        m_nativeText = buffer.data();
    }
    return m_nativeText.c_str();
}

void CTextEditBoxBase::SetNativeText(const char* utf8)
{
    if (m_handle != nullptr)
        SendMessageA(m_handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8 != nullptr ? utf8 : ""));
}

void CTextEditBoxBase::SelectAll()
{
    const char* value = m_textValue.GetValue();
    if (value != nullptr && m_handle != nullptr)
        SendMessageA(m_handle, EM_SETSEL, 0, LPARAM(std::strlen(value)));
}

void CTextEditBoxBase::SetTextColor(const SWindowColour& colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    Invalidate();
}

void CTextEditBoxBase::SetBackgroundColor(const SWindowColour& colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    DeleteBrush();
    Invalidate();
}

void CTextEditBoxBase::SetTextBackgroundColor(const SWindowColour& colour)
{
    if (colour == m_textBackgroundColour)
        return;
    m_textBackgroundColour = colour;
    Invalidate();
}

void CTextEditBoxBase::SetTextAlignment(int alignment)
{
    if (alignment >= 0 && alignment <= 2)
        m_alignment = alignment;
}

void CTextEditBoxBase::SetFont(const Graphics::IFont& font)
{
    SetNativeControlFont(m_fonts, font, m_handle);
}

const Graphics::IFont* CTextEditBoxBase::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_handle);
}

void CTextEditBoxBase::Commit()
{
    if (!m_modified)
        return;
    m_modified = false;
    m_textValue.SetValue(GetNativeText());
}

void CTextEditBoxBase::DeleteBrush()
{
    if (m_backgroundBrush != nullptr)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = nullptr;
}

void CTextEditBoxBase::AnswerColourQuestion(INativeEvent& message)
{
    if (reinterpret_cast<HWND>(message.GetLParam()) != m_handle)
    {
        message.SetResult(0);
        return;
    }
    auto dc = reinterpret_cast<HDC>(message.GetWParam());
    WinGdi::SetTextColor(dc, RefOf(m_textColour));
    WinGdi::SetBkColor(dc, RefOf(m_textBackgroundColour));
    if (m_backgroundBrush == nullptr)
        m_backgroundBrush = CreateSolidBrush(RefOf(m_backgroundColour));
    message.SetResult(reinterpret_cast<std::int64_t>(m_backgroundBrush));
}

void CTextEditBoxBase::HandleEditMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case WM_SETFOCUS:
        m_textValue.Capture();
        TranslateMessage(message);
        if (m_selectOnFocus)
            SelectAll();
        message.SetResult(0);
        return;
    case WM_KILLFOCUS:
        Commit();
        m_textValue.Release();
        TranslateMessage(message);
        return;
    case WM_PAINT:
        TranslateMessage(message);
        DeleteBrush();
        return;
    case kNonClientPaint:
        TranslateWithParentErasing(*this, message);
        return;
    case WM_KEYDOWN:
        if (message.GetWParam() == WPARAM(VK_DELETE))
            m_modified = true;
        TranslateMessage(message);
        return;
    case WM_CHAR:
        switch (message.GetWParam())
        {
        case 13:
            // Enter commits and ends the gesture; the next one begins at once. The
            // Enter event may destroy the window (a dialog closing): nothing of the
            // window is touched after it.
            Commit();
            m_textValue.Release();
            m_textValue.Capture();
            m_enterEvent.Notify();
            message.SetResult(0);
            CWidget::Invalidate();
            return;
        case 9:
            message.SetResult(0);
            CWidget::Invalidate();
            return;
        default:
            if (message.GetWParam() != 3)
                m_modified = true;
            TranslateMessage(message);
            CWidget::Invalidate();
            return;
        }
    case kDpiChanged:
    case kDpiChangedAfterParent:
        ApplyNativeControlFont(m_fonts, m_handle);
        TranslateMessage(message);
        return;
    case kReflectedMessageBase + WM_COMMAND:
        if (HIWORD(message.GetWParam()) == EN_UPDATE && m_changeOnType)
            m_textValue.SetValue(GetNativeText());
        TranslateMessage(message);
        return;
    case kReflectedMessageBase + WM_CTLCOLOREDIT:
    case kReflectedMessageBase + WM_CTLCOLORSTATIC:
        AnswerColourQuestion(message);
        return;
    default:
        TranslateMessage(message);
        return;
    }
}

} // namespace Orvel::GUI::Widgets

namespace Orvel::DataModel::GUIWidgets
{

CGUISysStringEditBox::CGUISysStringEditBox(Objects::ICaptureString* string)
    : Core::THolder<Controls::CStringControl>(string), CTextEditBoxBase(GetHeld())
{
    SetChangeOnType(true);
}

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Objects::ICaptureParam* param,
                                                 System::IThreadInvoker* invoker)
    : Core::THolder<Controls::CParamTextControl>(param, invoker), CTextEditBoxBase(GetHeld())
{
    SetChangeOnType(false);
}

} // namespace Orvel::DataModel::GUIWidgets
