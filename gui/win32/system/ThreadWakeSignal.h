#pragma once

// Wakes the thread that made it from any other thread without a lock: an eventfd
// that the thread's message loop watches. Signals that come before the thread
// looks are taken together: the handler runs once for them, on that thread.

#include "core/timers/TimerProvider.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::GUI
{

class CThreadWakeSignal : public System::IThreadWakeSignal
{
public:
    // On the thread to wake; `handler` (not owned) runs there after signals.
    explicit CThreadWakeSignal(Core::ICommand& handler);
    // On the same thread.
    ~CThreadWakeSignal() override;
    CThreadWakeSignal(const CThreadWakeSignal&) = delete;
    CThreadWakeSignal& operator=(const CThreadWakeSignal&) = delete;

    // Any thread, the audio thread included: one write to the descriptor.
    void Signal() override;
    // False when no descriptor could be made: then Signal does nothing.
    bool IsValid() const { return m_watch != 0; }

private:
    static void OnReadable(int fd, void* context);

    Core::ICommand& m_handler;
    int m_fd = -1;
    WinUi::UINT_PTR m_watch = 0;
};

} // namespace Orvel::GUI
