// libjack's lines when no JACK server runs: PortAudio's JACK host API and each
// libjack client of the audio layer's own find none, and standard error must not
// hold the five lines libjack prints for each of them.

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackGraph.h"
#include "audioio/devices/JackMessages.h"
#include "audioio/devices/JackPortNames.h"
#include "audioio/devices/PortAudioSystem.h"
#include "core/objects/MessageLog.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using namespace Orvel::Audio;

TEST(JackMessages, TellsTheLinesThatOnlySayNoServerRunsFromTheOthers)
{
    const struct
    {
        const char* line;
        bool noServer;
    } cases[] = {
        {"Cannot connect to server socket err = No such file or directory", true},
        {"Cannot connect to server socket err = Connection refused", true},
        {"Cannot connect to server request channel", true},
        {"jack server is not running or cannot be started", true},
        {"JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock", true},
        {"JackShmReadWritePtr1::~JackShmReadWritePtr1 - Init not done for -1, skipping unlock", true},
        {"Cannot open port name", false},
        {"JackShmReadWritePtr::~JackShmReadWritePtr - something else", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IO::IsJackNoServerMessage(c.line), c.noServer) << c.line;
    EXPECT_FALSE(IO::IsJackNoServerMessage(nullptr));
}

// libjack's other lines reach the log, with "JACK: " in front.
TEST(JackMessages, OtherLinesReachTheLogMarkedAsJacks)
{
    Orvel::CoreUtilities::CMemMessageLog log;
    IO::SetJackMessageLog(&log);
    IO::HandleJackMessage("Cannot open port name");
    IO::HandleJackMessage("server is busy");
    IO::SetJackMessageLog(nullptr);
    ASSERT_EQ(log.GetCount(), 2);
    EXPECT_STREQ(log.GetText(0), "JACK: Cannot open port name");
    EXPECT_STREQ(log.GetText(1), "JACK: server is busy");
}

std::string ReadWhole(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// In a process of its own (libjack and PortAudio start afresh): the audio system
// starts and ends, the server watch and the port helpers look for a server, all
// with JACK_DEFAULT_SERVER naming one that does not exist. The child checks what
// its standard error received and exits 0 when none of libjack's lines is there
// and one line of ours says that no server runs.
TEST(JackMessagesDeathTest, WithoutAServerNoLineOfLibjacksReachesStandardError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            char path[] = "/tmp/orvel-jack-stderr-XXXXXX";
            const int captured = mkstemp(path);
            const int console = dup(2);
            if (captured < 0 || console < 0)
                std::_Exit(3);
            dup2(captured, 2);
            setenv("JACK_DEFAULT_SERVER", ("orvel-no-such-server-" + std::to_string(getpid())).c_str(), 1);
            bool ok = true;
            {
                IOPortAudioImpl::CAudioSystem system;
                ok = system.Init() && ok;
                for (int i = 0; i < system.GetSubSystems().GetCount(); ++i)
                    if (const char* name = system.GetSubSystems().GetAt(i).GetName())
                        ok = ok && std::strcmp(name, "JACK Audio Connection Kit") != 0;
                struct SListener : IO::IJackServerGoneListener
                {
                    void OnJackServerGone() override {}
                } listener;
                IO::CJackLossSubscription subscription(listener);
                ok = !subscription.Subscribe() && ok;
                ok = IO::GetJackState(IO::EJackAsk::Watch).server != IO::EJackReach::Answers && ok;
                ok = IO::GetJackBufferSize() == 0 && ok;
                ok = !IO::NameJackPortsByChannel("Gritbox") && ok;
                ok = system.Terminate() && ok;
            }
            std::fflush(stderr);
            dup2(console, 2);
            const std::string said = ReadWhole(path);
            unlink(path);
            int ours = 0;
            for (const char* libjacks : {"Cannot connect to server", "jack server is not running", "JackShm"})
                if (said.find(libjacks) != std::string::npos)
                    ok = false;
            for (std::size_t at = said.find("no JACK server"); at != std::string::npos;
                 at = said.find("no JACK server", at + 1))
                ++ours;
            if (!ok || ours != 1)
                std::fprintf(stderr, "standard error held:\n%s", said.c_str());
            std::exit(ok && ours == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
