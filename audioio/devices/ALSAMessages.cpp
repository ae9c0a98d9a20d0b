/*
 * Routes ALSA's process-wide error callback into one shared, mutex-guarded state. Each message is
 * formatted first, then either held while at least one probe scope is alive or emitted at once.
 * Probe scopes raise and lower the count, and their destructors decide whether the held lines are
 * emitted or dropped.
 */
#include "audioio/devices/ALSAMessages.h"

#include "core/objects/MessageLog.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

namespace
{

// A failing probe can repeat one complaint for every card it tries: the first
// lines say what went wrong.
constexpr std::size_t kMaxHeldLines = 64;

struct SALSAMessages
{
    std::mutex lock;
    Core::IMessageLog* log = nullptr;
    int probes = 0;
    std::vector<std::string> held;
};

SALSAMessages& Messages()
{
    // Never destroyed: ALSA may still report from a thread during static teardown.
    static SALSAMessages* messages = new SALSAMessages;
    return *messages;
}

// Called with the state's lock held, so LogMessage must not cause an ALSA message on the same
// thread: the mutex is not recursive.
void Emit(Core::IMessageLog* log, const std::string& line)
{
    if (log != nullptr)
        log->LogMessage(1, line.c_str(), 0);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void OnALSAMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    // Longer texts are cut to 511 characters plus the terminator.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", arguments);
    va_end(arguments);
    char prefix[256];
    std::snprintf(prefix, sizeof prefix, "ALSA: %s:%d (%s) ", file != nullptr ? file : "?", line,
                  function != nullptr ? function : "?");
    std::string message = std::string(prefix) + text;
    if (error != 0)
        message += std::string(": ") + snd_strerror(error);

    SALSAMessages& messages = Messages();
    std::lock_guard<std::mutex> guard(messages.lock);
    if (messages.probes > 0)
    {
        // Once 64 lines are held, later ones are dropped, not swapped for older ones.
        if (messages.held.size() < kMaxHeldLines)
            messages.held.push_back(std::move(message));
        return;
    }
    Emit(messages.log, message);
}

} // namespace

void InstallALSAMessageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&OnALSAMessage); });
}

// Lines are emitted under the same lock, so once this returns no other thread is still writing to
// the previous log.
void SetALSAMessageLog(Core::IMessageLog* log)
{
    SALSAMessages& messages = Messages();
    std::lock_guard<std::mutex> guard(messages.lock);
    messages.log = log;
}

CALSAProbeScope::CALSAProbeScope()
{
    InstallALSAMessageHandler();
    SALSAMessages& messages = Messages();
    std::lock_guard<std::mutex> guard(messages.lock);
    ++messages.probes;
}

CALSAProbeScope::~CALSAProbeScope()
{
    SALSAMessages& messages = Messages();
    std::lock_guard<std::mutex> guard(messages.lock);
    if (m_failed)
    {
        // A failed inner scope also emits what outer scopes have gathered so far; clearing then
        // keeps an outer failure from repeating it.
        for (const std::string& line : messages.held)
            Emit(messages.log, line);
        messages.held.clear();
    }
    // Only the last scope drops the lines. If an inner scope ends without Fail(), the count goes
    // from 2 to 1 and its lines stay, since the outer probe may still fail.
    if (--messages.probes == 0)
        messages.held.clear();
}

} // namespace Orvel::Audio::IO
