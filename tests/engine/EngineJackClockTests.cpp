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
#include <optional>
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

// The frame times of the recording's clocks, 24 to a beat.
std::vector<double> ClockFrames(const Tests::CJackMIDIProbe& probe)
{
    std::vector<double> frames;
    const int count = probe.GetCount();
    for (int i = 0; i < count; ++i)
        if (probe.GetAt(i).size >= 1 && probe.GetAt(i).bytes[0] == 0xF8)
            frames.push_back(static_cast<double>(probe.GetAt(i).frame));
    return frames;
}

// The tempo of the median spacing of `clocks`.
double MedianTempo(const std::vector<double>& clocks, double rate)
{
    std::vector<double> spacings;
    for (std::size_t i = 1; i < clocks.size(); ++i)
        spacings.push_back(clocks[i] - clocks[i - 1]);
    if (spacings.empty())
        return 0.0;
    std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
    const double median = spacings[spacings.size() / 2];
    return median > 0.0 ? 60.0 * rate / (24.0 * median) : 0.0;
}

// A beat of clocks in a row (24 spacings, as many as the chase measures a tempo
// from), each within 5 % of the median spacing: a stretch where the peer missed no
// cycle (a missed one moves or drops a clock by a whole period, a quarter of the
// spacing at 120). The frames of the stretch's first and last clocks, the latest
// such stretch; none when the recording has none yet.
struct SStretch
{
    double first = 0.0;
    double last = 0.0;
};

std::optional<SStretch> RegularStretch(const std::vector<double>& clocks, double rate)
{
    constexpr std::size_t kIntervals = 24;
    const double tempo = MedianTempo(clocks, rate);
    if (!(tempo > 0.0))
        return std::nullopt;
    const double spacing = 60.0 * rate / (24.0 * tempo);
    std::optional<SStretch> found;
    std::size_t run = 0;
    for (std::size_t i = 1; i < clocks.size(); ++i)
    {
        run = std::abs(clocks[i] - clocks[i - 1] - spacing) <= 0.05 * spacing ? run + 1 : 0;
        if (run >= kIntervals)
            found = SStretch{clocks[i - kIntervals], clocks[i]};
    }
    return found;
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
    // The peer places its clocks from its own cycles: on a busy machine a cycle it
    // misses moves or drops clocks, and a chase that reads them is thrown off as it
    // should be. So the engine chases a beat where the peer missed nothing,
    // recorded for as long as it takes: the chase is exact arithmetic on
    // frame times, so a wrong rate (44.1 for 48 kHz is 8 %), tick count or a tempo
    // that never left its start (90) misses 120 by far more than the peer's drift
    // (1000.4 frames a clock on average where 1000 is exact: 0.05 beats a minute).
    Tests::CJackMIDIProbe probe(8192);
    if (!probe.IsOpen() && std::getenv("JACK_DEFAULT_SERVER") != nullptr)
        FAIL() << "the JACK server '" << std::getenv("JACK_DEFAULT_SERVER") << "' does not answer";
    if (!probe.IsOpen())
        GTEST_SKIP() << "no JACK server answers (scripts/test starts one; name from JACK_DEFAULT_SERVER)";
    const double rate = probe.GetSampleRate();
    ASSERT_GT(rate, 0.0);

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

    // jack_transport as timebase master at 120, rolling until the probe holds an
    // unspoiled stretch (the probe's room lasts nearly three minutes).
    const std::filesystem::path stop =
        std::filesystem::temp_directory_path() / ("orvel-jack-clock-stop-" + std::to_string(::getpid()));
    std::filesystem::remove(stop);
    const std::string command = "(printf 'master\\ntempo 120\\nplay\\n'; while [ ! -e '" + stop.string() +
                                "' ]; do sleep 0.05; done; printf 'stop\\nquit\\n') | jack_transport";
    const std::filesystem::path transportLog = stop.string() + ".log";
    const pid_t transport = Tests::StartChild({"sh", "-c", command}, {transportLog.string(), SIGKILL, {}});
    ASSERT_GT(transport, 0);
    std::optional<SStretch> stretch;
    Tests::WaitFor([&] { return (stretch = RegularStretch(ClockFrames(probe), rate)).has_value(); },
                   std::chrono::seconds(150));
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
    const std::vector<double> clocks = ClockFrames(probe);
    // A machine too busy for the peer to send one beat unspoiled in minutes leaves
    // nothing to chase: that says nothing of the engine.
    if (!stretch.has_value())
        GTEST_SKIP() << "in " << clocks.size()
                     << " clocks of jack_midi_clock, no beat came unspoiled (a busy machine)";
    EXPECT_NEAR(MedianTempo(clocks, rate), 120.0, 1.0) << "the peer did not send 120 beats per minute";

    // The engine at the server's rate, following the clock through the stretch.
    TearDown();
    MakeEngine();
    engine->SetSampleRate(rate);
    engine->OpenSession(false);
    engine->GetEngineControl().SetMIDIClockSync(true);
    engine->GetTransportControl().SetTempo(90.0);

    constexpr int kFrames = 256;
    const int count = probe.GetCount();
    const auto first = static_cast<std::uint64_t>(stretch->first);
    const auto last = static_cast<std::uint64_t>(stretch->last);
    int next = 0;
    while (next < count && probe.GetAt(next).frame < first)
        ++next;
    for (std::uint64_t blockStart = first; next < count && probe.GetAt(next).frame <= last;
         blockStart += kFrames)
    {
        std::vector<Audio::MIDI::CMIDIEvent> events;
        for (; next < count && probe.GetAt(next).frame <= last &&
               probe.GetAt(next).frame < blockStart + kFrames;
             ++next)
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
    EXPECT_NEAR(engine->GetTempo(), 120.0, 0.25);
}

} // namespace
