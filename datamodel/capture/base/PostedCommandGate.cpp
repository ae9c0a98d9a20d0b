#include "datamodel/capture/base/PostedCommandGate.h"

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/ThreadInvoker.h"

#include <atomic>

namespace Orvel::DataModel
{

struct CPostedCommandGate::SState
{
    // Held while a wrapper runs its command and while closing; never while
    // posting, so an owner thread that posts cannot wait for a client thread.
    System::CCriticalSection lock;
    std::atomic<bool> open{true}; // cleared under lock
};

class CPostedCommandGate::CWrapper : public Core::ICommand
{
public:
    CWrapper(std::shared_ptr<SState> state, Core::ICommand& command) : m_state(std::move(state)), m_command(command) {}

    void Execute() override
    {
        Core::CLockGuard guard(m_state->lock);
        if (m_state->open)
            m_command.Execute();
    }

private:
    std::shared_ptr<SState> m_state;
    Core::ICommand& m_command;
};

CPostedCommandGate::CPostedCommandGate() : m_state(std::make_shared<SState>())
{
}

CPostedCommandGate::~CPostedCommandGate()
{
    Close();
}

bool CPostedCommandGate::Post(System::IThreadInvoker& invoker, Core::ICommand& command)
{
    if (!m_state->open.load())
        return false;
    return invoker.Post(new CWrapper(m_state, command), true);
}

void CPostedCommandGate::Close()
{
    Core::CLockGuard guard(m_state->lock);
    m_state->open = false;
}

} // namespace Orvel::DataModel
