/*
 * Lets the user pick one text from a drop-down list and hands the pick back when the modal run
 * ends. Items gather in m_items before the window exists; creating the window calls LayOut through
 * the events target, which makes the child widgets and fills the list. RunModal then waits for the
 * window to go, and Ok or Cancel lead to Finish, which stores the outcome that RunModal reads
 * afterwards.
 */
#include "gui/dialogs/DropDownDialog.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/WidgetLayoutCell.h"

#include <algorithm>
#include <cstring>

namespace Orvel::GUI::Dialogs
{

using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;

// The call is qualified with CWindow because an unqualified one would reach this class's override
// and chain m_eventsTarget to itself.
CDropDownDialog::CDropDownDialog() : m_eventsTarget(*this, &CWindow::GetEventsTarget())
{
    GetDefaultButtonManager().AddButton(&m_okButton);
    GetDefaultButtonManager().AddButton(&m_cancelButton);
    SetCloseOnEscape(true);
}

CDropDownDialog::~CDropDownDialog()
{
    // The manager holds the addresses of member buttons, which are destroyed before the base class
    // part, so it has to let go of them first.
    GetDefaultButtonManager().RemoveAllButtons();
    m_okButton.GetClickedEvent().Disconnect(&m_okListener);
    m_cancelButton.GetClickedEvent().Disconnect(&m_cancelListener);
    // The window goes first, while the widgets and the events target still exist.
    DestroyNative();
}

void CDropDownDialog::SetLabel(const char* text)
{
    m_label.GetText().SetValue(text);
}

void CDropDownDialog::AddItem(const char* text)
{
    m_items.emplace_back(text != nullptr ? text : "");
    if (text != nullptr)
        m_longestItemLength = std::max(m_longestItemLength, static_cast<int>(std::strlen(text)));
}

bool CDropDownDialog::RunModal(int* selectedIndex)
{
    // A run that ends without Ok or Cancel (Escape, the close box) must not report the
    // acceptance of an earlier run.
    m_accepted = false;
    m_selectedIndex = -1;
    CWindowBase::RunModal(true);
    if (selectedIndex != nullptr)
        *selectedIndex = m_selectedIndex;
    return m_accepted;
}

bool CDropDownDialog::CreateStep(WinUi::HWND owner)
{
    return CreateAsDialog(owner, kWindowClosable | kWindowOverlapped);
}

bool CDropDownDialog::LayOut()
{
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content == nullptr)
        return false;

    m_list.Create(*content);
    m_list.InitStorage(static_cast<int>(m_items.size()), m_longestItemLength);
    // Each creation refills the list from m_items, so an item added while the window is open
    // appears at the next creation.
    for (const std::string& item : m_items)
        m_list.AddItem(item.c_str());
    m_list.SetSelectedIndex(0);

    m_okButton.Create(*content);
    m_cancelButton.Create(*content);
    m_labelHost.Create(*content);
    GetDefaultButtonManager().SetDefaultButton(&m_okButton);
    m_okButton.SetCaption("Ok");
    m_cancelButton.SetCaption("Cancel");

    // Laid out once: the dialog is not resizable.
    {
        // The cells live on the stack for this one pass: the 0 given to AddChild keeps the tree
        // from deleting them, and they are detached before their destructors run.
        CWidgetLayoutCell root(content, 20, 10, 5, ELayoutType::Vertical);
        CWidgetLayoutCell labelCell(&m_labelHost, 0, 0, 0, ELayoutType::Vertical);
        CWidgetLayoutCell listCell(&m_list, 0, 0, 0, ELayoutType::Vertical);
        CWidgetLayoutCell okCell(&m_okButton, 0, 0, 0, ELayoutType::Vertical);
        CWidgetLayoutCell cancelCell(&m_cancelButton, 0, 0, 0, ELayoutType::Vertical);
        Layout::CGroupLayoutCell spacer(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
        Layout::CGroupLayoutCell row(Core::C2DSize(0, 0), 0, 0, 10, ELayoutType::Horizontal);

        CLayoutOptions spanning;
        spanning.SetWidth(1.0);
        CLayoutOptions right;
        right.SetHAlign(EHAlign::Right);
        root.AddChild(&labelCell, CLayoutOptions(), 0);
        root.AddChild(&listCell, spanning, 0);
        root.AddChild(&spacer, CLayoutOptions(), 0);
        root.AddChild(&row, right, 0);
        row.AddChild(&okCell, CLayoutOptions(), 0);
        row.AddChild(&cancelCell, CLayoutOptions(), 0);

        root.SetAutoWidth(true);
        root.SetAutoHeight(true);
        root.UpdateSize();
        root.Place(Core::C2DDoublePoint(0.0, 0.0), Core::C2DPoint(0, 0));
        row.RemoveAllChildren();
        root.RemoveAllChildren();
    }

    CenterWindowOnOwner(*this);
    // LayOut runs at each creation while the listeners stay connected until the destructor, so the
    // flag keeps a second creation from adding them again.
    if (!m_listening)
    {
        m_okButton.GetClickedEvent().AddListener(&m_okListener);
        m_cancelButton.GetClickedEvent().AddListener(&m_cancelListener);
        m_listening = true;
    }
    m_list.SetFocus(true);
    return true;
}

void CDropDownDialog::Finish(bool accepted)
{
    m_accepted = accepted;
    // Read before DestroyNative, because the list's window is a child of the dialog and goes with
    // it.
    m_selectedIndex = m_list.GetSelectedIndex();
    DestroyNative();
}

} // namespace Orvel::GUI::Dialogs
