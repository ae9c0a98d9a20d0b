/*
 * Turns both invoker entry points into a direct, locked call to Execute.
 */
#include "core/threads/MutexThreadInvoker.h"

#include "core/base/Command.h"

namespace Orvel::System
{

bool CMutexThreadInvoker::Invoke(Core::ICommand* command, bool deleteWhenDone)
{
    if (command == nullptr)
        return true;
    {
        Core::CLockGuard guard(m_section);
        command->Execute();
    }
    // The guard's block has closed, so the command's destructor runs without this call's hold.
    if (deleteWhenDone)
        delete command;
    return true;
}

bool CMutexThreadInvoker::Post(Core::ICommand* command, bool deleteWhenDone)
{
    return Invoke(command, deleteWhenDone);
}

} // namespace Orvel::System
