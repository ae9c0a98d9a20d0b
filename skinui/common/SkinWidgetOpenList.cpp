/*
 * Runs queued open commands and nested lists in the order they were added, remembering for each
 * entry whether it succeeded. A later run therefore retries failures and picks up new entries
 * without repeating finished ones. Arming decides whether a list runs at all, and both arming and
 * resetting pass down to nested lists. The command templates at the end do the actual creation
 * through IChildCreate.
 */
#include "skinui/common/SkinWidgetOpenList.h"

#include "gui/core/light/LightWidget.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/WindowInterfaces.h"

namespace Orvel::AppEngine
{

CWidgetOpenList::~CWidgetOpenList() = default;

// A command takes precedence over a list. An entry with neither, such as one added with a null
// command, fails and stays pending.
bool CWidgetOpenList::Run(SEntry& entry)
{
    if (entry.command)
        entry.opened = entry.command->Execute();
    else if (entry.list != nullptr)
        entry.opened = entry.list->Execute();
    else
        entry.opened = false;
    return entry.opened;
}

bool CWidgetOpenList::Execute()
{
    if (!m_armed)
        return false;
    bool result = true;
    // A command may append entries; std::list keeps the iterator valid.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        // Run stands left of the && so that one failure does not keep later entries from running.
        if (!it->opened)
            result = Run(*it) && result;
    }
    return result;
}

bool CWidgetOpenList::RunFirstPending()
{
    if (!m_armed)
        return false;
    for (SEntry& entry : m_entries)
    {
        if (!entry.opened)
            return Run(entry);
    }
    return true;
}

void CWidgetOpenList::AddCommand(Core::TIReturnCommand<bool>* command)
{
    // Only queued, even when the list is armed; it waits for the next run.
    SEntry& entry = m_entries.emplace_back();
    entry.command.reset(command);
}

void CWidgetOpenList::AddList(ISkinWidgetOpenList* list)
{
    SEntry& entry = m_entries.emplace_back();
    entry.list = list;
    // The result is dropped here, but a failed sub-list stays pending and the next Execute tries
    // it again.
    if (m_armed)
        Run(entry);
}

void CWidgetOpenList::RemoveList(ISkinWidgetOpenList* list)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (!it->command && it->list == list)
        {
            m_entries.erase(it);
            return;
        }
    }
}

void CWidgetOpenList::ResetOpened()
{
    for (SEntry& entry : m_entries)
    {
        // Both levels need the reset: a sub-list run again would otherwise skip its own entries as
        // already opened.
        entry.opened = false;
        if (entry.list != nullptr)
            entry.list->ResetOpened();
    }
}

void CWidgetOpenList::SetArmed(bool armed)
{
    m_armed = armed;
    for (SEntry& entry : m_entries)
    {
        if (entry.list != nullptr)
            entry.list->SetArmed(armed);
    }
}

void CWidgetOpenList::DeleteCommands()
{
    m_entries.clear();
}

namespace
{

// The overloads let the templates below pick the creation call from the static type of the parent.
bool CreateIn(GUI::IChildCreate& child, GUI::ILightWidget& parent)
{
    return child.CreateInLightWidget(parent);
}
bool CreateIn(GUI::IChildCreate& child, GUI::IWidget& parent)
{
    return child.Create(parent);
}
bool CreateIn(GUI::IChildCreate& child, GUI::IWindow& parent)
{
    return child.CreateInHost(parent);
}

} // namespace

template <class T>
bool TOpenWindowCommand<T>::Execute()
{
    auto* creatable = dynamic_cast<GUI::IChildCreate*>(m_window);
    if (creatable == nullptr || m_owner == nullptr)
        return false;
    return CreateIn(*creatable, *m_owner);
}

template <class T>
bool TOpenWidgetCommand<T>::Execute()
{
    auto* creatable = dynamic_cast<GUI::IChildCreate*>(m_widget);
    if (creatable == nullptr || m_parent == nullptr)
        return false;
    const bool result = CreateIn(*creatable, *m_parent);
    if (m_previous != nullptr)
        m_widget->PlaceAfter(*m_previous);
    else
        m_widget->SendToBack();
    return result;
}

// The bodies are visible only here, so another parent type needs a CreateIn overload and an
// instantiation in this place.
template class TOpenWindowCommand<GUI::ILightWidget>;
template class TOpenWindowCommand<GUI::IWidget>;
template class TOpenWindowCommand<GUI::IWindow>;
template class TOpenWidgetCommand<GUI::ILightWidget>;
template class TOpenWidgetCommand<GUI::IWidget>;
template class TOpenWidgetCommand<GUI::IWindow>;

} // namespace Orvel::AppEngine
