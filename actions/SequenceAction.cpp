/*
 * Runs a list of other actions, in list order, as one action. The factory refuses an empty list,
 * Connect turns the ids into pointers, and Execute walks those pointers. The log is fetched in
 * Connect and kept for Execute.
 */
#include "actions/SequenceAction.h"

#include <string_view>

#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/links/Action.h"

namespace Orvel::AppEngine
{

// Goes on after an unknown id, so the other actions still run; the null kept in its place is
// skipped by Execute. The answer is false as soon as one id was not found.
bool CSequenceAction::Connect(IAppModelConnect& model)
{
    m_actions.clear();
    m_actions.reserve(100);
    m_runLog = GetMessageLog();
    bool complete = true;
    std::string_view rest(m_actionIds);
    while (true)
    {
        const std::size_t separator = rest.find(';');
        // Without a separator the count is npos and takes the whole rest. "a;" gives "a" and an
        // empty id, which is looked up too.
        const std::string item(rest.substr(0, separator));
        auto* action = GetAppModelObject<DataModel::Objects::IConstAction>(model, item.c_str(), GetMessageLog(),
                                                                            "action");
        complete = complete && action != nullptr;
        m_actions.push_back(action);
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + 1);
    }
    m_actions.shrink_to_fit();
    return complete;
}

void CSequenceAction::Execute()
{
    // A sequence that reaches itself would recurse until the stack overflows.
    if (m_running)
    {
        if (!m_reportedNesting && m_runLog != nullptr)
            m_runLog->LogMessage(0, "Sequence: an action of the sequence runs the sequence again; "
                                           "the nested run is skipped.", 0);
        // Execute does not clear this again, so repeated nesting logs one message.
        m_reportedNesting = true;
        return;
    }
    m_running = true;
    // A listed action may disconnect the model and so empty the list.
    for (std::size_t index = 0; index < m_actions.size(); ++index)
        if (DataModel::Objects::IConstAction* action = m_actions[index])
            action->Execute();
    m_running = false;
}

ICustomAction* CSequenceActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("action_ids");
    if (ids == nullptr || ids[0] == '\0')
    {
        if (GetMessageLog() != nullptr)
            GetMessageLog()->LogMessage(
                0, "cannot create action: action_ids attribute should be a valid list of actions identifiers", 0);
        return nullptr;
    }
    return new CSequenceAction(ids);
}

} // namespace Orvel::AppEngine
