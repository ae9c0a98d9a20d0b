/*
 * Shows a progress text and an optional cancel button in a window whose layout is built anew at
 * each creation. The constructor prepares the text and the button; OnCreate places them in layout
 * cells, and OnDestroy drops those cells again. A Cancel click and the window's destruction both
 * lead to RunCancelCommand, which reads the command at that moment.
 */
#include "gui/dialogs/MiniProgressDialog.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

namespace Orvel::GUI::Dialogs
{

// The call is qualified because the override returns this object, which would then be its own next
// target.
CMiniProgressDialog::CMiniProgressDialog() : CWidgetEventsTarget(&CWindow::GetEventsTarget())
{
    GetDefaultButtonManager().AddButton(&m_cancelButton);
    m_cancelButton.GetClickedEvent().Connect(&m_cancelClickListener);
    m_cancelButton.SetCaption("Cancel");
    // The width stays as set below, and only the height follows the text, hence the 0.
    m_text.GetDrawer().SetAutoSizeFlags(false, true);
    m_text.SetSize({ApplyTextScaleFactor(450), 0});
}

CMiniProgressDialog::~CMiniProgressDialog()
{
    GetDefaultButtonManager().RemoveAllButtons();
    // The command is released (deleted when owned) first: destroying the dialog
    // object is no cancel. The window then goes while its children and this events
    // target still exist.
    m_cancelCommand.Set(nullptr, false);
    DestroyNative();
    delete m_rootCell;
    m_rootCell = nullptr;
    m_cancelButton.GetClickedEvent().Disconnect(&m_cancelClickListener);
}

// Replacing the command while the window is open changes what Cancel runs, but neither adds nor
// removes the button. An owner that closes the window after a finished job clears the command
// first, or the close runs it.
void CMiniProgressDialog::SetCancelCommand(Core::ICommand* command, bool owned)
{
    m_cancelCommand.Set(command, owned);
}

void CMiniProgressDialog::SetText(const char* text)
{
    m_text.GetText().SetValue(text);
}

bool CMiniProgressDialog::CreateStep(WinUi::HWND owner)
{
    bool created = CreateAsDialog(owner, kWindowClosable | kWindowSystemMenu | kWindowOverlapped);
    if (GetHandle() != nullptr)
        UpdateNow();
    return created;
}

bool CMiniProgressDialog::OnCreate(const IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content != nullptr)
    {
        bool cancellable = m_cancelCommand.GetObject() != nullptr;
        if (cancellable)
            GetDefaultButtonManager().SetDefaultButton(&m_cancelButton);
        // The window can be created more than once, so a root cell still held is freed before the
        // new one replaces it.
        delete m_rootCell;
        m_rootCell = new CWidgetLayoutCell(content, 5, 5, 10, Layout::ELayoutType::Vertical);
        m_rootCell->SetUserResizable(false);
        m_textHost.Create(*content);
        auto* textCell = new CWidgetLayoutCell(&m_textHost, 0, 0, 0, Layout::ELayoutType::Vertical);
        textCell->SetUserResizable(true);
        m_rootCell->AddChild(textCell, Layout::CLayoutOptions(), 1);
        if (cancellable)
        {
            auto* row =
                new Layout::CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, Layout::ELayoutType::Horizontal);
            m_rootCell->AddChild(row, Layout::CLayoutOptions(), 1);
            m_cancelButton.Create(*content);
            auto* buttonCell = new CWidgetLayoutCell(&m_cancelButton, 0, 0, 0, Layout::ELayoutType::Vertical);
            Layout::CLayoutOptions right;
            right.SetHAlign(Layout::EHAlign::Right);
            row->AddChild(buttonCell, right, 1);
        }
        // Bounds the width only; the 0 leaves the height to the content.
        m_rootCell->SetMinSize({200, 0});
        m_rootCell->SetAutoWidth(true);
        m_rootCell->SetAutoHeight(true);
        m_rootCell->SetAutoLayout(true, true);
        m_textHost.SetVisible(true);
        m_text.SetVisible(true);
        if (cancellable)
            m_cancelButton.SetVisible(true);
    }
    CenterWindowOnOwner(*this);
    MakeTopMost();
    return content != nullptr;
}

void CMiniProgressDialog::OnDestroy(const IEvent& event)
{
    // Runs before the layout is freed. The command must not delete this dialog, as its members are
    // used afterwards.
    RunCancelCommand();
    CWidgetEventsTarget::OnDestroy(event);
    delete m_rootCell;
    m_rootCell = nullptr;
}

void CMiniProgressDialog::OnCancelClicked()
{
    RunCancelCommand();
}

// One dialog can run the command several times, for example on a Cancel click and again when the
// window closes, so the command must tolerate repeats.
void CMiniProgressDialog::RunCancelCommand()
{
    if (Core::ICommand* command = m_cancelCommand.GetObject())
        command->Execute();
}

} // namespace Orvel::GUI::Dialogs
