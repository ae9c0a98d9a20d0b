/*
 * Mirrors matching dictionary objects into a group and ties a command to an event, each until
 * Disconnect. Start passes the entries already present through OnEntryAdded, the handler that the
 * added event calls later, so both paths share the filter in Matches and the naming in GetAlias.
 * Removal works out the alias again from the identifier, since no list of added members is kept.
 */
#include "skin/factory/ModelListeners.h"

#include <memory>

#include "core/strings/FieldTokenizer.h"
#include "core/strings/StringFunctions.h"
#include "datamodel/persistence/ObjectsGroup.h"

namespace Orvel::AppEngine
{

// CGroupModelListener ----------------------------------------------------------------------

CGroupModelListener::CGroupModelListener(Runtime::IDynamicObjectsDictionary* dictionary,
                                         DataModel::IObjectsGroup* group, const char* pattern,
                                         const char* aliasPattern)
    : m_dictionary(dictionary), m_group(group), m_pattern(pattern != nullptr ? pattern : ""),
      m_aliasPattern(aliasPattern != nullptr && aliasPattern[0] != '\0' ? aliasPattern : m_pattern)
{
}

bool CGroupModelListener::Start()
{
    if (m_dictionary == nullptr)
        return false;
    {
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
            m_dictionary->CreateNamesIterator());
        const std::unique_ptr<Core::IIterator<Runtime::IDynamicObject>> objects(
            m_dictionary->CreateIterator());
        if (names && objects)
        {
            // The two iterators advance in step, so the pairing relies on names and objects coming
            // in the same order; the walk ends with the shorter one.
            for (names->First(), objects->First(); !names->IsEnd() && !objects->IsEnd();
                 names->Next(), objects->Next())
            {
                Entry entry{names->GetCurrent(), &objects->GetCurrent()};
                OnEntryAdded(entry);
            }
        }
    }
    // A repeated Start walks the entries again but does not connect the listeners twice.
    if (!m_connected)
    {
        m_dictionary->GetObjectAddedEvent().Connect(&m_addedListener);
        m_dictionary->GetObjectRemovedEvent().Connect(&m_removedListener);
        m_connected = true;
    }
    return true;
}

void CGroupModelListener::Disconnect()
{
    if (m_dictionary != nullptr && m_connected)
    {
        m_dictionary->GetObjectAddedEvent().Disconnect(&m_addedListener);
        m_dictionary->GetObjectRemovedEvent().Disconnect(&m_removedListener);
    }
    m_connected = false;
    // With the dictionary gone a later Start returns false, and without a group Matches rejects
    // every entry. Objects already in the group stay there.
    m_dictionary = nullptr;
    m_group = nullptr;
}

std::string CGroupModelListener::GetAlias(const char* identifier) const
{
    // Equal patterns, which an empty alias pattern also gives, need no mapping: the identifier is
    // the alias.
    if (m_aliasPattern == m_pattern)
        return identifier != nullptr ? identifier : "";
    Core::TDynamicVector<char> alias;
    Core::MapWildcardName(alias, identifier, m_pattern.c_str(), m_aliasPattern.c_str(), '*', false);
    return alias.GetString();
}

bool CGroupModelListener::Matches(const Entry& entry) const
{
    return m_group != nullptr && entry.object != nullptr && entry.name != nullptr &&
           Core::StringMatchesPattern(entry.name, m_pattern.c_str(), true);
}

void CGroupModelListener::OnEntryAdded(Entry& entry)
{
    if (Matches(entry))
        m_group->AddObject(GetAlias(entry.name).c_str(), entry.object);
}

void CGroupModelListener::OnEntryRemoved(Entry& entry)
{
    if (Matches(entry))
        m_group->RemoveObject(GetAlias(entry.name).c_str());
}

// CEventConnector ----------------------------------------------------------------------------

CEventConnector::CEventConnector(Core::IEventProvider* event, Core::ICommand* command)
    : m_event(event), m_command(command)
{
    // Both pointers are needed; if either is null, nothing is connected and Disconnect does
    // nothing.
    if (m_event != nullptr && m_command != nullptr)
        m_event->Connect(m_command);
}

void CEventConnector::Disconnect()
{
    if (m_event != nullptr && m_command != nullptr)
        m_event->Disconnect(m_command);
}

} // namespace Orvel::AppEngine
