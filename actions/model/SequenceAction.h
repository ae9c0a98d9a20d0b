#pragma once

// "Sequence": runs the actions that "action_ids" lists (";"-separated), in
// order, each time it is executed. It only starts them: an action that goes
// on asynchronously is not waited for. A sequence reached again while it runs
// (it lists itself, or a listed action runs it) skips that nested run.

#include <string>
#include <vector>

#include "skin/factory/CustomActions.h"

namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngine
{

class CSequenceAction : public CBaseCustomAction
{
public:
    explicit CSequenceAction(const char* actionIds) : m_actionIds(actionIds) {}

    // True when every item names an action; an empty item (";;", a trailing
    // ";") is looked up like any other and reported.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_actions.clear(); }
    void Execute() override;

private:
    std::string m_actionIds;
    std::vector<DataModel::Objects::IConstAction*> m_actions;
    // The log of the linking, kept for what a run reports (the frame sets the
    // action's own log only around Connect).
    Core::IMessageLog* m_runLog = nullptr;
    bool m_running = false;
    bool m_reportedNesting = false;
};

class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine
