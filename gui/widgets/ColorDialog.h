#pragma once

// The system colour picker as a modal dialog that reports colours live: the callback
// hears every new colour the user picks while the dialog is open (each colour once),
// the final colour on OK, and the initial colour again on cancel (undoing a live
// preview) when one was set. The 16 custom colours start black and are not kept
// between shows. GUI thread only; the callback is used only during Show.

#include "graphics/drawing/DrawTypes.h"

#include "platform/winui/api/winui.h"

namespace Orvel::GUI
{
class IWindow;
class IWidget;
} // namespace Orvel::GUI

namespace Orvel::GUI::Dialogs
{

class IColorDialogCallback
{
public:
    virtual void SetColor(const Graphics::CColor& colour) = 0;
    virtual ~IColorDialogCallback() = default;
};

class CColorDialog
{
public:
    CColorDialog() = default;
    virtual ~CColorDialog() = default;

    // Null clears the mark (the stored colour stays).
    void SetInitialColor(const Graphics::CColor* colour);
    // Modal; owner may be null. True when the user confirmed.
    bool Show(IWindow* owner, IColorDialogCallback& callback);
    // Owned by the widget's native window (none when the widget has none yet).
    bool ShowForWidget(IWidget* owner, IColorDialogCallback& callback);

    // The name of the window property that ties the dialog window to this object.
    static const char* GetPropertyName() { return "_Orvel::GUI::CColorDialog::Ptr_"; }

private:
    bool ShowWithOwner(WinUi::HWND owner, IColorDialogCallback& callback);
    static WinUi::UINT_PTR HookProc(WinUi::HWND dialog, WinUi::UINT message, WinUi::WPARAM wParam,
                                    WinUi::LPARAM lParam);

    Graphics::CColor m_initial;
    bool m_hasInitial = false;
    IColorDialogCallback* m_callback = nullptr;
    WinUi::COLORREF m_lastReported = 0;
};

} // namespace Orvel::GUI::Dialogs
