/*
 * Builds a resizable report window whose layout tree lives as long as the window does. The
 * constructor does the wiring that lasts for the object's life; each creation then reaches LayOut
 * through the events target, which makes the child widgets and the cells under m_root. Destroying
 * the window drops the tree and the report lines but keeps the message, so lines must be added
 * again before the next creation.
 */
#include "gui/dialogs/ErrorReportDialog.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

namespace Orvel::GUI::Dialogs
{

using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;

namespace
{
// Closable, system menu, overlapped, resizable.
constexpr int kReportWindowFlags = kWindowClosable | kWindowSystemMenu | kWindowOverlapped | kWindowResizable;
} // namespace

CErrorReportDialog::CErrorReportDialog() : m_eventsTarget(*this, &CWindow::GetEventsTarget())
{
    GetDefaultButtonManager().AddButton(&m_closeButton);
    SetCloseOnEscape(true);
    // Half of the height follows the text scale and half is fixed: if scaling turns 500 into 750
    // and 300 into 450, the window is 750 by (450 + 300) / 2 = 375.
    SetSize({ApplyTextScaleFactor(500), (ApplyTextScaleFactor(300) + 300) / 2});
    m_closeButton.GetClickedEvent().AddListener(&m_closeListener);
    m_copyButton.GetClickedEvent().AddListener(&m_copyListener);
    m_copyButton.SetCaption("Copy");
    m_closeButton.SetCaption("Close");
}

CErrorReportDialog::~CErrorReportDialog()
{
    GetDefaultButtonManager().RemoveAllButtons();
    m_closeButton.GetClickedEvent().Disconnect(&m_closeListener);
    m_copyButton.GetClickedEvent().Disconnect(&m_copyListener);
    // The window goes first, while the widgets and the events target still exist.
    DestroyNative();
    // m_root is declared before the widgets, so left to the member destructors it would outlive
    // the widgets its cells point to. Nothing happens here if OnDestroy has already dropped it.
    m_root.reset();
}

void CErrorReportDialog::SetMessage(const char* text)
{
    m_label.GetText().SetValue(text);
}

void CErrorReportDialog::AddLine(const char* text)
{
    // Lines go to the drawer that m_reportView paints from, not to a window, so they can be added
    // before creation.
    m_drawer.AddLine(text);
}

bool CErrorReportDialog::CreateStep(WinUi::HWND owner)
{
    const bool created = CreateAsDialog(owner, kReportWindowFlags);
    if (created)
        UpdateNow();
    return created;
}

bool CErrorReportDialog::CEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    // The next target's result is ignored; LayOut alone decides whether creation goes on.
    CWidgetEventsTarget::OnCreate(event);
    return m_dialog.LayOut();
}

void CErrorReportDialog::CEventsTarget::OnDestroy(const IEvent& event)
{
    CWidgetEventsTarget::OnDestroy(event);
    m_dialog.m_root.reset();
    // The next creation starts with an empty report.
    m_dialog.m_drawer.Clear();
}

bool CErrorReportDialog::LayOut()
{
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content == nullptr)
        return false;
    GetDefaultButtonManager().SetDefaultButton(&m_closeButton);

    // The tree is kept on the heap because it must lay the widgets out again whenever the window
    // is resized. Cells made with new are added with 1, which hands them to the tree, so resetting
    // m_root frees them all.
    m_root = std::make_unique<CWidgetLayoutCell>(content, 10, 10, 10, ELayoutType::Vertical);
    m_root->SetUserResizable(true);

    m_labelHost.Create(*content);
    auto* labelCell = new CWidgetLayoutCell(&m_labelHost, 0, 0, 0, ELayoutType::Vertical);
    labelCell->SetUserResizable(true);
    m_root->AddChild(labelCell, CLayoutOptions(), 1);

    // The report takes the column's width and every pixel of height the others leave.
    m_pane.Create(*content);
    CLayoutOptions paneOptions;
    paneOptions.SetWidth(1.0);
    paneOptions.SetFlex(1.0);
    m_root->AddChild(new CWidgetLayoutCell(&m_pane, 0, 0, 0, ELayoutType::Vertical), paneOptions, 1);
    // The report host is a child of the pane, so the pane's window has to exist first.
    m_reportHost.Create(m_pane);
    m_pane.SetContent(&m_reportHost, false);
    m_pane.SetHorizontalScrollEnabled(true);
    m_pane.SetVerticalScrollEnabled(true);

    CLayoutOptions right;
    right.SetHAlign(EHAlign::Right);
    auto* row = new Layout::CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Horizontal);
    m_root->AddChild(row, right, 1);
    m_copyButton.Create(*content);
    m_closeButton.Create(*content);
    row->AddChild(new CWidgetLayoutCell(&m_copyButton, 0, 0, 0, ELayoutType::Vertical), right, 1);
    row->AddChild(new CWidgetLayoutCell(&m_closeButton, 0, 0, 0, ELayoutType::Vertical), right, 1);

    // The layout follows the window's size, not the other way round.
    m_root->SetMinSize({200, 150});
    // With both off, a long report scrolls inside the pane instead of stretching the window.
    m_root->SetAutoWidth(false);
    m_root->SetAutoHeight(false);
    m_root->SetAutoLayout(true, true);

    m_labelHost.SetVisible(true);
    m_pane.SetVisible(true);
    m_closeButton.SetVisible(true);

    CenterWindowOnOwner(*this);
    MakeTopMost();
    return true;
}

void CErrorReportDialog::OnCopy()
{
    // Takes the report lines without the message above them, and leaves the window open.
    CopyReportToClipboard(m_drawer.GetLines(), GetHandle());
}

} // namespace Orvel::GUI::Dialogs
