#pragma once

// Posting a proxy's own commands to another thread's invoker without letting
// them outlive the proxy: each post hands the invoker a small owned wrapper
// that runs the proxy's command only while the gate is open. A proxy closes
// its gate first thing in its destructor; wrappers still queued then do
// nothing when they run, and the invoker deletes them.

#include <memory>

namespace Orvel::Core
{
class ICommand;
}
namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

class CPostedCommandGate
{
public:
    CPostedCommandGate();
    CPostedCommandGate(const CPostedCommandGate&) = delete;
    CPostedCommandGate& operator=(const CPostedCommandGate&) = delete;
    // Closes the gate.
    ~CPostedCommandGate();

    // Posts a wrapper of `command` (not owned; it must live until Close) to the
    // invoker; false when the gate is closed or the invoker refuses it.
    bool Post(System::IThreadInvoker& invoker, Core::ICommand& command);

    // From now on no wrapper runs its command. When a wrapper is running its
    // command on another thread, waits until it has returned. May be called from
    // within a wrapped command (the gate's lock is re-entrant).
    void Close();

private:
    struct SState;
    class CWrapper;

    std::shared_ptr<SState> m_state;
};

} // namespace Orvel::DataModel
