#pragma once

// Tells when the JACK server under a PortAudio stream goes away (stopped, or killed).
//
// PortAudio's JACK back end learns of it too, but only marks its streams inactive:
// stopping, aborting or closing such a stream afterwards waits for a process
// callback that never comes (about ten minutes, PortAudio's own limit), and so does
// terminating PortAudio while the stream is open. A session whose server went away
// therefore never hands its stream to PortAudio again, and the process remembers
// that PortAudio holds such a stream, so that nobody terminates PortAudio.
//
// A watch listens to the process's own watch client (JackClients.h), which learns
// of the loss from libjack's shutdown notification, on a libjack thread, or from a
// request that fails before a client of ours opens or closes.

#include "audioio/devices/JackClients.h"

#include <atomic>

namespace Orvel::Audio::IO
{

class CJackServerWatch : private IJackServerGoneListener
{
public:
    // Called once, when the server goes away: on a libjack thread, or on the thread
    // that found it gone while opening or closing a client of ours. It must not wait
    // for such a thread.
    using TGoneCallback = void (*)(void* context);

    CJackServerWatch() = default;
    CJackServerWatch(const CJackServerWatch&) = delete;
    CJackServerWatch& operator=(const CJackServerWatch&) = delete;
    ~CJackServerWatch() { Close(); }

    // Starts watching the server that JACK_DEFAULT_SERVER names (or the default
    // one); false when no server answers, or it went away earlier in the run (then
    // IsServerGone is true and the callback is not called).
    bool Open(TGoneCallback onGone, void* context);
    // Stops watching; the callback is not called after Close has returned.
    void Close();
    bool IsWatching() const { return m_watching; }
    // True once the watched server went away.
    bool IsServerGone() const { return m_gone.load(std::memory_order_acquire); }

private:
    // Marks the server gone and calls the callback, once.
    void OnJackServerGone() override;

    bool m_watching = false;
    TGoneCallback m_onGone = nullptr;
    void* m_context = nullptr;
    std::atomic<bool> m_gone{false};
};

// Process-wide: a PortAudio stream lost its JACK server in this run. Such a stream
// can never be closed, so PortAudio must stay initialised until the process ends,
// and its JACK back end cannot reach a server again before that.
void NoteJackStreamOrphaned();
bool HasOrphanedJackStream();

} // namespace Orvel::Audio::IO
