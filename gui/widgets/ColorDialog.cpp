/*
 * Runs the system colour dialog and passes colours to a callback while it is open. ShowWithOwner
 * puts this object's address in the dialog record, the static hook stores it as a window property
 * at WM_INITDIALOG, and later WM_COMMAND messages use it to find the object again. m_callback is
 * set only around the modal call, and m_lastReported filters out repeats.
 */
#include "gui/widgets/ColorDialog.h"

#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/WindowInterfaces.h"

#include <cstring>

namespace Orvel::GUI::Dialogs
{

using namespace WinUi;

namespace
{

COLORREF ToColorRef(const Graphics::CColor& c)
{
    // Red is the lowest byte: red 255, green 128, blue 0 gives 0x000080FF, and FromColorRef takes
    // it apart the same way.
    return COLORREF(c.red) | COLORREF(c.green) << 8 | COLORREF(c.blue) << 16;
}

Graphics::CColor FromColorRef(COLORREF c)
{
    return {std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF)};
}

// The property's atom, added once per process.
ATOM PropertyAtom()
{
    static const ATOM atom = GlobalAddAtomA(CColorDialog::GetPropertyName());
    return atom;
}

} // namespace

void CColorDialog::SetInitialColor(const Graphics::CColor* colour)
{
    if (colour != nullptr)
    {
        m_initial = *colour;
        m_hasInitial = true;
    }
    else
        m_hasInitial = false;
}

bool CColorDialog::Show(IWindow* owner, IColorDialogCallback& callback)
{
    return ShowWithOwner(owner != nullptr ? owner->GetHandle() : nullptr, callback);
}

bool CColorDialog::ShowForWidget(IWidget* owner, IColorDialogCallback& callback)
{
    return ShowWithOwner(owner != nullptr ? owner->GetNativeHandle() : nullptr, callback);
}

bool CColorDialog::ShowWithOwner(HWND owner, IColorDialogCallback& callback)
{
    // The custom colours start black: the dialog shows and edits them.
    COLORREF custom[16] = {};
    CHOOSECOLORW record;
    record.lStructSize = 72;
    record.hwndOwner = owner;
    // Without CC_RGBINIT the dialog ignores this value, so a stored colour whose mark was cleared
    // is not used.
    record.rgbResult = ToColorRef(m_initial);
    record.lpCustColors = custom;
    record.Flags = CC_FULLOPEN | CC_ENABLEHOOK | CC_ANYCOLOR | (m_hasInitial ? CC_RGBINIT : 0);
    record.lCustData = reinterpret_cast<LPARAM>(this);
    record.lpfnHook = &CColorDialog::HookProc;
    // Starting from the initial colour keeps the hook from reporting it before the user has picked
    // another.
    m_lastReported = m_hasInitial ? ToColorRef(m_initial) : 0;
    m_callback = &callback;
    // DPI is fixed at 96 here, so no thread DPI context is switched around the call.
    BOOL confirmed = ChooseColorW(&record);
    m_callback = nullptr;
    // FALSE means cancelled or failed alike, so the initial colour is also restored when the
    // dialog could not open.
    if (confirmed)
        callback.SetColor(FromColorRef(record.rgbResult));
    else
    {
        if (m_hasInitial)
            callback.SetColor(m_initial);
        CommDlgExtendedError();
    }
    return confirmed != FALSE;
}

UINT_PTR CColorDialog::HookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        const auto* record = reinterpret_cast<const CHOOSECOLORW*>(lParam);
        if (record != nullptr && record->lCustData != 0)
            SetPropA(dialog, MAKEINTATOM(PropertyAtom()), reinterpret_cast<HANDLE>(record->lCustData));
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    const auto* privateState =
        static_cast<const unsigned char*>(GetPropA(dialog, MAKEINTATOM(kColorDialogStateAtom)));
    auto* self = static_cast<CColorDialog*>(GetPropA(dialog, MAKEINTATOM(PropertyAtom())));
    // A WM_COMMAND that arrives before WM_INITDIALOG has stored the pointer is ignored here.
    if (privateState == nullptr || self == nullptr || self->m_callback == nullptr)
        return 0;
    COLORREF current = 0;
    std::memcpy(&current, privateState + 40, sizeof current);
    // Only the last colour is compared: picking red, blue, red reports three times, while several
    // commands on one red report once.
    if (current != self->m_lastReported)
    {
        // Stored before the call, so a WM_COMMAND handled inside the callback does not report the
        // same colour again.
        self->m_lastReported = current;
        self->m_callback->SetColor(FromColorRef(current));
    }
    return 0;
}

} // namespace Orvel::GUI::Dialogs
