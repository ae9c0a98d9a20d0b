#pragma once

// Two small objects that the element handlers of a model section hand to the
// skin model, which owns them and disconnects them at teardown:
// - CGroupModelListener keeps an objects group filled with every model object
//   whose identifier matches a wildcard pattern, also for objects added to or
//   removed from the model later;
// - CEventConnector keeps a command connected to an event (a parameter's
//   script run on every change of its value, for instance).
//
// Both run on the thread of the skin model; no locks.

#include <string>

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel
{
class IObjectsGroup;
}

namespace Orvel::AppEngine
{

class CGroupModelListener : public virtual Core::IDisconnect
{
public:
    // Neither the dictionary nor the group is owned. Patterns use "*" and
    // "?"; an empty alias pattern is the pattern itself (aliases are then the
    // identifiers). With the pattern knob* and the alias pattern k*, knob12
    // joins the group as k12.
    CGroupModelListener(Runtime::IDynamicObjectsDictionary* dictionary, DataModel::IObjectsGroup* group,
                        const char* pattern, const char* aliasPattern);
    CGroupModelListener(const CGroupModelListener&) = delete;
    CGroupModelListener& operator=(const CGroupModelListener&) = delete;
    ~CGroupModelListener() override = default;

    // Adds every matching object already in the dictionary, then follows the
    // dictionary's additions and removals. False without a dictionary.
    virtual bool Start();
    // Stops following the dictionary and forgets it and the group.
    void Disconnect() override;

    // The group name of a matching identifier.
    std::string GetAlias(const char* identifier) const;

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    void OnEntryAdded(Entry& entry);
    void OnEntryRemoved(Entry& entry);
    bool Matches(const Entry& entry) const;

    Core::TArgCommand<CGroupModelListener, Entry&> m_addedListener{this, &CGroupModelListener::OnEntryAdded};
    Core::TArgCommand<CGroupModelListener, Entry&> m_removedListener{this,
                                                                     &CGroupModelListener::OnEntryRemoved};
    Runtime::IDynamicObjectsDictionary* m_dictionary;
    DataModel::IObjectsGroup* m_group;
    std::string m_pattern;
    std::string m_aliasPattern;
    bool m_connected = false;
};

class CEventConnector : public virtual Core::IDisconnect
{
public:
    // Connects the command to the event at once; neither is owned.
    CEventConnector(Core::IEventProvider* event, Core::ICommand* command);
    CEventConnector(const CEventConnector&) = delete;
    CEventConnector& operator=(const CEventConnector&) = delete;
    // Does not disconnect: the skin model calls Disconnect first.
    ~CEventConnector() override = default;

    // Disconnects the command (not deleted); a second call finds nothing.
    void Disconnect() override;

private:
    Core::IEventProvider* m_event;
    Core::ICommand* m_command;
};

} // namespace Orvel::AppEngine
