// The engine's clock chase against a peer: jack_midi_clock, rolled by
// jack_transport at 120 beats per minute on the test script's JACK server,
// recorded by a libjack MIDI probe with frame times and fed to the engine's
// input block by block.

#include "core/system/Process.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/WaitFor.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/JackMIDIProbe.h"
#include "tests/engine/MIDIBlocks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace Orvel;

bool HaveProgram(const char* name)
{
    const std::string command = std::string("command -v ") + name;
    return System::RunShellCommand(command.c_str(), nullptr) == 0;
}

// The MIDI clock messages the probe has recorded so far.
int ClockCount(const Tests::CJackMIDIProbe& probe)
{
    const int count = probe.GetCount();
    int clocks = 0;
    for (int i = 0; i < count; ++i)
        clocks += probe.GetAt(i).size >= 1 && probe.GetAt(i).bytes[0] == 0xF8 ? 1 : 0;
    return clocks;
}

// The tempo of the recording's median spacing of clocks, 24 to a beat.
double RecordedTempo(const Tests::CJackMIDIProbe& probe, double rate)
{
    std::vector<double> spacings;
    double last = -1.0;
    for (int i = 0; i < probe.GetCount(); ++i)
    {
        if (probe.GetAt(i).size < 1 || probe.GetAt(i).bytes[0] != 0xF8)
            continue;
        const double frame = static_cast<double>(probe.GetAt(i).frame);
        if (last >= 0.0)
            spacings.push_back(frame - last);
        last = frame;
    }
    if (spacings.empty())
        return 0.0;
    std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
    const double median = spacings[spacings.size() / 2];
    return median > 0.0 ? 60.0 * rate / (24.0 * median) : 0.0;
}

class EngineJackClock : public Tests::EngineFixture
{
};

TEST_F(EngineJackClock, JackMidiClockAt120GivesTheTempo)
{
    if (!HaveProgram("jack_midi_clock") || !HaveProgram("jack_transport"))
        GTEST_SKIP() << "jack_midi_clock (package jack-midi-clock) or jack_transport (jackd2) is missing";
    // No client of this test may start a server of its own.
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    // The peer places its clocks from its own cycles: on a busy machine their
    // spacing drifts by a fraction of a frame (1000.4 frames on average over ten
    // minutes, where 1000 is exact), which moves the chased tempo by a few
    // hundredths, and a cycle it misses under load shifts its last clocks by far
    // more. The engine's chase of a recording is exact arithmetic, so a wrong rate,
    // tick count or smoothing misses 120 in every recording; a recording the peer
    // spoiled is made again, at most three times. When every one is spoiled (a
    // busy machine), the engine must still come within 2 % of the tempo the peer
    // sent (that of the recording's median clock spacing): the chase reads the
    // spoiled clocks too, but a wrong rate (44.1 for 48 kHz is 8 %), tick count or
    // a tempo that never left its start (90) is still far off.
    double tempo = 0.0;
    double recorded = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        Tests::CJackMIDIProbe probe(8192);
        if (!probe.IsOpen() && std::getenv("JACK_DEFAULT_SERVER") != nullptr)
            FAIL() << "the JACK server '" << std::getenv("JACK_DEFAULT_SERVER") << "' does not answer";
        if (!probe.IsOpen())
            GTEST_SKIP() << "no JACK server answers (scripts/test starts one; name from JACK_DEFAULT_SERVER)";

        const std::string port = probe.GetPortName();
        // Both peers end with the test process, however it ends.
        const pid_t clock = Tests::StartChild({"jack_midi_clock", port});
        ASSERT_GT(clock, 0);
        const auto endClock = [clock]
        {
            kill(clock, SIGTERM);
            waitpid(clock, nullptr, 0);
        };
        // A loaded machine may take many seconds to start the program.
        if (!Tests::WaitFor([&] { return probe.IsConnectedTo("jack_midi_clock:mclk_out"); },
                            std::chrono::seconds(60)))
            endClock();
        ASSERT_TRUE(probe.IsConnectedTo("jack_midi_clock:mclk_out"));

        // jack_transport as timebase master at 120, rolling until the probe holds
        // two seconds of clocks: a busy machine's cycles may take longer than that.
        const std::filesystem::path stop =
            std::filesystem::temp_directory_path() / ("orvel-jack-clock-stop-" + std::to_string(::getpid()));
        std::filesystem::remove(stop);
        const std::string command = "(printf 'master\\ntempo 120\\nplay\\n'; while [ ! -e '" + stop.string() +
                                    "' ]; do sleep 0.05; done; printf 'stop\\nquit\\n') | jack_transport";
        const std::filesystem::path transportLog = stop.string() + ".log";
        const pid_t transport =
            Tests::StartChild({"sh", "-c", command}, {transportLog.string(), SIGKILL, {}});
        ASSERT_GT(transport, 0);
        const bool rolled = Tests::WaitFor([&] { return ClockCount(probe) >= 96; }, std::chrono::seconds(60));
        std::ofstream(stop.string()).put('\n');
        int status = -1;
        waitpid(transport, &status, 0);
        std::filesystem::remove(stop);
        endClock();
        std::string output;
        {
            std::ifstream log(transportLog);
            output.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove(transportLog);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        ASSERT_TRUE(rolled) << ClockCount(probe) << " clocks in a minute";

        // The engine at the server's rate, following the clock.
        const double rate = probe.GetSampleRate();
        ASSERT_GT(rate, 0.0);
        TearDown();
        MakeEngine();
        engine->SetSampleRate(rate);
        engine->OpenSession(false);
        engine->GetEngineControl().SetMIDIClockSync(true);
        engine->GetTransportControl().SetTempo(90.0);

        constexpr int kFrames = 256;
        const int count = probe.GetCount();
        ASSERT_GE(ClockCount(probe), 96) << "two seconds at 48 clocks a second";
        const std::uint64_t first = probe.GetAt(0).frame;
        int next = 0;
        for (std::uint64_t blockStart = first; next < count; blockStart += kFrames)
        {
            std::vector<Audio::MIDI::CMIDIEvent> events;
            for (; next < count && probe.GetAt(next).frame < blockStart + kFrames; ++next)
            {
                const auto& message = probe.GetAt(next);
                Audio::MIDI::CMIDIEvent event;
                event.SetSize(message.size);
                std::copy(message.bytes, message.bytes + message.size, event.GetData());
                event.SetTime(static_cast<double>(message.frame - blockStart));
                events.push_back(event);
            }
            Tests::CMIDIBlock block(events);
            engine->OnMIDIInput(static_cast<double>(blockStart - first) / rate, block.Events(), kFrames);
        }
        tempo = engine->GetTempo();
        recorded = RecordedTempo(probe, rate);
        std::printf("attempt %d: the engine gives %.2f, the recording's clocks %.2f beats per minute\n",
                    attempt + 1, tempo, recorded);
        if (std::abs(tempo - 120.0) <= 0.25)
            return;
    }
    EXPECT_NEAR(recorded, 120.0, 5.0) << "the peer did not send 120 beats per minute";
    EXPECT_NEAR(tempo, recorded, 0.02 * recorded);
}

} // namespace
