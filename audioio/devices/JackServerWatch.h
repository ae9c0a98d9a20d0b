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
// The watch is a libjack client of its own, without ports and never activated,
// opened on the server PortAudio uses; libjack's shutdown notification reaches it
// on a libjack thread.

#include <atomic>

namespace Orvel::Audio::IO
{

class CJackServerWatch
{
public:
    // Called once, on a libjack thread, when the server goes away.
    using TGoneCallback = void (*)(void* context);

    CJackServerWatch() = default;
    CJackServerWatch(const CJackServerWatch&) = delete;
    CJackServerWatch& operator=(const CJackServerWatch&) = delete;
    ~CJackServerWatch() { Close(); }

    // Starts watching the server that JACK_DEFAULT_SERVER names (or the default
    // one); false when no server answers (nothing is watched then).
    bool Open(TGoneCallback onGone, void* context);
    // Stops watching; the callback is not called after Close has returned.
    void Close();
    bool IsWatching() const { return m_client != nullptr; }
    // True once the watched server went away.
    bool IsServerGone() const { return m_gone.load(std::memory_order_acquire); }

    // libjack's shutdown notification (libjack thread): marks the server gone and
    // calls the callback, once.
    void NotifyGone();

private:
    void* m_client = nullptr;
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
