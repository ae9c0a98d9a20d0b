#include "audioio/devices/JackMessages.h"

#include "core/objects/MessageLog.h"

#include <jack/jack.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Orvel::Audio::IO
{

namespace
{

struct SJackMessages
{
    std::mutex lock;
    Core::IMessageLog* log = nullptr;
    bool noServerSaid = false;
};

SJackMessages& JackMessages()
{
    // Never destroyed: libjack may still report from its threads during static teardown.
    static SJackMessages* messages = new SJackMessages;
    return *messages;
}

void EmitJackLine(Core::IMessageLog* log, const std::string& line)
{
    if (log != nullptr)
        log->LogMessage(1, line.c_str(), 0);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool StartsWith(const char* text, const char* head)
{
    return std::strncmp(text, head, std::strlen(head)) == 0;
}

} // namespace

bool IsJackNoServerMessage(const char* line)
{
    if (line == nullptr)
        return false;
    // What libjack says, line by line, when a client finds no server behind the
    // server's socket (none runs, or it was killed and left its socket behind).
    return StartsWith(line, "Cannot connect to server") || StartsWith(line, "jack server is not running") ||
           (StartsWith(line, "JackShmReadWritePtr") && std::strstr(line, "Init not done") != nullptr);
}

namespace
{
void EmitJackMessage(const char* line)
{
    SJackMessages& messages = JackMessages();
    std::lock_guard<std::mutex> guard(messages.lock);
    if (!IsJackNoServerMessage(line))
    {
        EmitJackLine(messages.log, std::string("JACK: ") + (line != nullptr ? line : ""));
        return;
    }
    if (messages.noServerSaid)
        return;
    messages.noServerSaid = true;
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    EmitJackLine(messages.log, std::string("audio: no JACK server \"") +
                                   (name != nullptr && *name != '\0' ? name : "default") +
                                   "\" runs; the engine does without JACK");
}
} // namespace

void HandleJackMessage(const char* line)
{
    // libjack prints from its notification threads, which it cancels asynchronously
    // when it closes their client: cut off inside, the thread would keep the lock and
    // standard error's for ever. A cancellation held off acts once the line is out, in
    // this frame (not in a destructor, where its unwinding would end the program).
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    EmitJackMessage(line);
    pthread_setcancelstate(previous, nullptr);
}

void InstallJackMessageHandler()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       jack_set_error_function(&HandleJackMessage);
                       jack_set_info_function(&HandleJackMessage);
                   });
}

void SetJackMessageLog(Core::IMessageLog* log)
{
    SJackMessages& messages = JackMessages();
    std::lock_guard<std::mutex> guard(messages.lock);
    messages.log = log;
}

} // namespace Orvel::Audio::IO
