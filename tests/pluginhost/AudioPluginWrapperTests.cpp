/*
 * Checks that wrapping a plug-in makes its processor run at a multiple of the host rate while the
 * host still sees its own rate, block size and timing. A recording processor sits inside a test
 * plug-in, which is handed to the wrapper; each test calls Init, sends host blocks through the
 * wrapper's processor, then compares what the recorder logged with what came out. The raw pointer
 * a test keeps to the plug-in is valid only while the wrapper lives, since the tests never delete
 * the plug-in themselves. Helpers build settings, sines and block loops, and the last test goes
 * through the property value that decides whether a wrapper is used.
 */
#include "pluginhost/AudioPluginWrapper.h"

#include "audiodata/AudioStreams.h"
#include "datamodel/processing/TransportInfo.h"
#include "plugin/interfaces/PluginEditor.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "serialization/MemDataObject.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/pluginhost/TestProcessor.h"

#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::PluginHost::CAudioPluginWrapper;
using CWrapperProcessor = CAudioPluginWrapper::CAudioProcessorWrapper;

// The host rate in samples per second; the expected inner rates are this times the ratio, such as
// 48000 * 1.5 = 72000.
constexpr double kWrapRate = 48000.0;

// Copies input j to output j (silence for outputs without input) and records
// what it is given; sends the events queued in `toSend` with the next block.
class CWrapRecordingProcessor : public CTestProcessor
{
public:
    CWrapRecordingProcessor(int inputs, int outputs) : CTestProcessor(inputs, outputs)
    {
        // Reserving up front keeps the recorder's own push_back calls from allocating, which the
        // allocation test would otherwise count against the wrapper. That test logs 51 blocks with
        // at most three notes each, far below 4096.
        blockLengths.reserve(4096);
        midiTimes.reserve(4096);
        secondInputPeaks.reserve(4096);
        toSend.reserve(16);
    }

    void Init(double sampleRate, const CAudioInitSettings& settings) override
    {
        CTestProcessor::Init(sampleRate, settings);
        initRate = sampleRate;
        // Keeps the settings of the latest Init only, so after a switch of ratio the tests see the
        // new values and not the first ones.
        initSettings = settings;
    }
    void Process(CAudioProcessData& block) override
    {
        ++processCount;
        blockLengths.push_back(block.sampleCount);
        if (block.midiInput != nullptr)
            for (int i = 0; i < block.midiInput->GetCount(); ++i)
                midiTimes.push_back(block.midiInput->GetAt(i).GetTime());
        // -1 marks a block that came without transport, since 0 is a valid position.
        seenPosition = block.transport != nullptr ? block.transport->GetSamplePosition() : -1;
        float peak = 0.0f;
        const int inputs = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        // The loop body needs input 1, so the condition on inputs stops it before the first sample
        // when there are fewer than two. The peak then stays 0.
        for (int k = 0; inputs > 1 && k < block.sampleCount; ++k)
            peak = std::max(peak, std::fabs(block.inputs->GetAt(1).GetConstBuffer()[k]));
        // Pushed even when there is no input 1, so this list has one entry per block and lines up
        // with blockLengths.
        secondInputPeaks.push_back(peak);
        const int outputs = block.outputs != nullptr ? block.outputs->GetCount() : 0;
        for (int j = 0; j < outputs; ++j)
        {
            float* out = block.outputs->GetAt(j).GetBuffer();
            for (int k = 0; k < block.sampleCount; ++k)
                out[k] = j < inputs ? block.inputs->GetAt(j).GetConstBuffer()[k] : 0.0f;
        }
        if (block.midiOutput != nullptr)
        {
            // The times in toSend count inner samples from the start of this inner block, not host
            // samples.
            for (const double time : toSend)
            {
                CMIDIEvent event;
                event.SetTime(time);
                block.midiOutput->AddEvent(event);
            }
            // Each queued event is sent once. clear() keeps the capacity, so refilling the list
            // later does not allocate; without a midiOutput the queue waits for a later block.
            toSend.clear();
        }
    }

    double initRate = 0.0;
    CAudioInitSettings initSettings;
    std::vector<int> blockLengths;
    std::vector<double> midiTimes;
    // Per block, the peak of input 1 (0 without it).
    std::vector<float> secondInputPeaks;
    std::vector<double> toSend;
};

// The plug-in that gets wrapped. The base receives no channels because the channel counts belong
// to the recorder, which GetAudioProcessor returns in its place. It acts as its own state lock, so
// a test can check that the wrapper hands out this very object.
class CWrapTestPlugin : public CTestPlugin, public virtual Orvel::Audio::Plugin::IObjectStateLock
{
public:
    CWrapTestPlugin(int inputs, int outputs) : CTestPlugin(0, 0), recorder(inputs, outputs) {}
    // Counting here lets a test see that releasing the wrapper also deletes the plug-in inside it.
    ~CWrapTestPlugin() override { ++destroyed; }

    IAudioProcessor* GetAudioProcessor() override { return &recorder; }
    Orvel::Audio::Plugin::IObjectStateLock* GetStateLock() override { return this; }
    void Lock() override {}
    void Unlock() override {}
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        // The state is this single value, enough to show whether saving and loading reach the
        // inner plug-in.
        return out.WriteDouble("level", level);
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override { return in.ReadDouble("level", level); }

    CWrapRecordingProcessor recorder;
    double level = 0.25;
    // Shared by all instances and never reset, so a test has to compare against a value it read
    // beforehand.
    static inline int destroyed = 0;
};

CAudioInitSettings WrapSettings(int maxBlock, bool offline = false)
{
    CAudioInitSettings s;
    s.maxBlockSize = maxBlock;
    s.offline = offline;
    return s;
}

// Runs `input` (one vector per channel) through the processor in blocks of `n`
// over contiguous host streams; returns the outputs.
std::vector<std::vector<float>> RunWrapped(IAudioProcessor& processor, const std::vector<std::vector<float>>& input,
                                           int outputs, int n)
{
    // Channel 0 sets the length, so the other channels must be at least as long. An empty input
    // gives length 0 and the processor is not called.
    const int length = static_cast<int>(input.empty() ? 0 : input[0].size());
    std::vector<std::vector<float>> result(static_cast<std::size_t>(outputs), std::vector<float>(length, 0.0f));
    // The streams are exactly n samples long and are reused for each block, as a host would do.
    CDynamicAudioStreams ins = MakeStreams(static_cast<int>(input.size()), n, [](int, int) { return 0.0f; });
    CDynamicAudioStreams outs = MakeStreams(outputs, n, [](int, int) { return 0.0f; });
    // Only whole blocks run: 2048 samples with n = 256 make 8 calls. A shorter remainder would be
    // left as zeros in the result.
    for (int start = 0; start + n <= length; start += n)
    {
        for (std::size_t c = 0; c < input.size(); ++c)
            std::copy(input[c].begin() + start, input[c].begin() + start + n, ins.GetVector()[static_cast<int>(c)].GetBuffer());
        CAudioProcessData block;
        block.inputs = &ins;
        block.outputs = &outs;
        block.sampleCount = n;
        processor.Process(block);
        for (int c = 0; c < outputs; ++c)
            std::copy(outs.GetVector()[c].GetConstBuffer(), outs.GetVector()[c].GetConstBuffer() + n,
                      result[static_cast<std::size_t>(c)].begin() + start);
    }
    return result;
}

// A sine of amplitude 0.5 that starts at phase 0 at the host rate.
std::vector<float> WrapSine(int length, double frequency)
{
    std::vector<float> s(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k)
        s[static_cast<std::size_t>(k)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * k / kWrapRate));
    return s;
}

TEST(AudioPluginWrapper, RunsTheInnerProcessorAtTheRatioWithLongerBlocks)
{
    struct SRatioCase
    {
        double ratio;
        double innerRate;
        int innerMaxBlock;
        bool converted;
    };
    const SRatioCase cases[] = {{2.0, 96000.0, 512, true},
                                {1.0, 48000.0, 256, false},
                                {0.5, 48000.0, 256, false},
                                {1.5, 72000.0, 384, true},
                                {1000.0, 768000.0, 4096, true}}; // stored ratios beyond 16 run at 16
    for (const SRatioCase& c : cases)
    {
        CWrapTestPlugin* inner = new CWrapTestPlugin(2, 2);
        CAudioPluginWrapper wrapper(inner, c.ratio, 1);
        IAudioProcessor& processor = *wrapper.GetAudioProcessor();
        // The wrapper puts its own processor in front even at ratio 1, where nothing is converted.
        ASSERT_NE(&processor, &inner->recorder);
        processor.Init(kWrapRate, WrapSettings(256));
        EXPECT_DOUBLE_EQ(inner->recorder.initRate, c.innerRate) << c.ratio;
        EXPECT_EQ(inner->recorder.initSettings.maxBlockSize, c.innerMaxBlock) << c.ratio;

        const std::vector<std::vector<float>> input(2, WrapSine(256 * 8, 1000.0));
        RunWrapped(processor, input, 2, 256);
        // Eight host blocks must give exactly eight inner calls; a host block is neither split nor
        // skipped.
        ASSERT_EQ(inner->recorder.blockLengths.size(), 8u);
        for (const int length : inner->recorder.blockLengths)
        {
            // A converter may deliver a frame more or less in a block, so converted lengths get a
            // tolerance of one. Without conversion the length must match exactly.
            if (c.converted)
                EXPECT_NEAR(length, 256 * std::min(c.ratio, 16.0), 1.0) << c.ratio;
            else
                EXPECT_EQ(length, 256) << c.ratio;
        }
        if (!c.converted)
        {
            // With no converters running there is no delay to report.
            EXPECT_EQ(processor.GetLatency(), 0);
        }
    }
}

// Events must stay aligned with the audio, which the converters delay. A host time t enters the
// inner block at (t + up) * 2, and an inner time t leaves at t / 2 + down. Both delays are in host
// samples, so up is added before scaling and down after it.
TEST(AudioPluginWrapper, MIDIGoesInLateByTheUpDelayAndComesOutThroughTheDownDelay)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(1, 1);
    CAudioPluginWrapper wrapper(inner, 2.0, 1);
    CWrapperProcessor& processor = wrapper.GetProcessorWrapper();
    processor.Init(kWrapRate, WrapSettings(256));
    const double up = processor.GetUpLatency();
    const double down = processor.GetDownLatency();
    ASSERT_GT(up, 0.0);
    ASSERT_GT(down, 0.0);

    CDynamicAudioStreams ins = MakeStreams(1, 256, [](int, int) { return 0.0f; });
    CDynamicAudioStreams outs = MakeStreams(1, 256, [](int, int) { return 0.0f; });
    Orvel::Audio::MIDI::CBufferMIDITarget hostIn, hostOut;
    auto run = [&]
    {
        hostIn.SeekTime(-1.0);
        CAudioProcessData block;
        block.inputs = &ins;
        block.outputs = &outs;
        block.sampleCount = 256;
        block.midiInput = &hostIn.GetEvents();
        block.midiOutput = &hostOut;
        processor.Process(block);
        // Cleared after the call so that the second run brings no new notes; whatever the recorder
        // logs then was carried over by the wrapper.
        hostIn.Clear();
    };
    CMIDIEvent note;
    note.SetTime(10.0);
    hostIn.AddEvent(note);
    note.SetTime(255.0); // lands past the inner block: carried over
    hostIn.AddEvent(note);
    inner->recorder.toSend = {40.0, 510.0}; // 510 leaves after the host block's end
    run();
    // The inner length of the first block is needed to rebase the carried note onto the second
    // block.
    const int first = inner->recorder.blockLengths[0];
    // Just the first note has arrived: the one at 255 has to wait, not be dropped or moved to the
    // end of the block.
    ASSERT_EQ(inner->recorder.midiTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(inner->recorder.midiTimes[0], (10.0 + up) * 2.0);
    ASSERT_EQ(hostOut.GetCount(), 1);
    // The event at inner time 40 comes out at 20 + down; the one at 510 is still held back.
    EXPECT_DOUBLE_EQ(hostOut.GetAllEvents().GetAt(0).GetTime(), 40.0 / 2.0 + down);

    hostOut.Clear();
    run();
    ASSERT_EQ(inner->recorder.midiTimes.size(), 2u);
    // With a first inner block of 512 this is (255 + up) * 2 - 512 = 2 * up - 2 samples into the
    // second block.
    EXPECT_DOUBLE_EQ(inner->recorder.midiTimes[1], (255.0 + up) * 2.0 - first);
    // The late output event keeps its place in time: 510 / 2 + down from the first block's start.
    ASSERT_EQ(hostOut.GetCount(), 1);
    EXPECT_EQ(first, 512);
    // Inner time 510 is host time 255 + down, which is down - 1 once the first 256 host samples
    // have passed.
    EXPECT_DOUBLE_EQ(hostOut.GetAllEvents().GetAt(0).GetTime(), 510.0 / 2.0 + down - 256.0);
}

// With no audio there is no converter to set the inner length, so the wrapper must keep count
// itself. 7 * 1.5 = 10.5 frames cannot be given exactly, so blocks have 10 or 11, and 100 of them
// must add up to 1050. Rounding each block alone would drift to 1000 or 1100.
TEST(AudioPluginWrapper, AProcessorWithoutChannelsGetsTheRatioOfFramesOnAverage)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(0, 0);
    CAudioPluginWrapper wrapper(inner, 1.5, 1);
    IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    processor.Init(kWrapRate, WrapSettings(64));
    for (int i = 0; i < 100; ++i)
    {
        CAudioProcessData block;
        block.sampleCount = 7;
        processor.Process(block);
    }
    long total = 0;
    for (const int length : inner->recorder.blockLengths)
    {
        EXPECT_TRUE(length == 10 || length == 11) << length;
        total += length;
    }
    EXPECT_EQ(total, 1050);
}

// The offline flag of a block can change the ratio or quality, which needs a new Init of the inner
// processor. It must happen once per change and not once per block. An offline ratio of 0 or a
// quality of -1 means the real-time value is kept.
TEST(AudioPluginWrapper, OfflineBlocksSwitchToTheOfflineRatioAndBack)
{
    struct SOfflineCase
    {
        double offlineRatio;
        int offlineQuality;
        double offlineRate;
        int initsPerSwitch;
    };
    const SOfflineCase cases[] = {
        {4.0, -1, 192000.0, 1},
        {0.0, -1, 96000.0, 0}, // as in real time: nothing to re-initialise
        {2.0, 2, 96000.0, 1},  // same ratio, better converters
    };
    for (const SOfflineCase& c : cases)
    {
        CWrapTestPlugin* inner = new CWrapTestPlugin(1, 1);
        CAudioPluginWrapper wrapper(inner, 2.0, 0);
        wrapper.SetOfflineSettings(c.offlineRatio, c.offlineQuality);
        CWrapperProcessor& processor = wrapper.GetProcessorWrapper();
        processor.Init(kWrapRate, WrapSettings(128));
        // The baseline for the counts below: one Init from the host leads to one inner Init.
        ASSERT_EQ(inner->recorder.initCount, 1);
        CDynamicAudioStreams ins = MakeStreams(1, 128, [](int, int) { return 0.0f; });
        CAudioProcessData block;
        block.inputs = &ins;
        // The same streams serve as input and output, so these blocks are processed in place.
        block.outputs = &ins;
        block.sampleCount = 128;

        block.offline = true;
        processor.Process(block);
        EXPECT_EQ(inner->recorder.initCount, 1 + c.initsPerSwitch);
        EXPECT_DOUBLE_EQ(inner->recorder.initRate, c.initsPerSwitch ? c.offlineRate : 96000.0);
        // The inner processor learns of offline mode through Init, so when nothing is
        // re-initialised its settings still say real time.
        EXPECT_EQ(inner->recorder.initSettings.offline, c.initsPerSwitch == 1);
        EXPECT_NEAR(inner->recorder.blockLengths.back(), 128 * c.offlineRate / kWrapRate, 1.0);
        // A second offline block finds the offline settings already active and must not initialise
        // again.
        processor.Process(block);
        EXPECT_EQ(inner->recorder.initCount, 1 + c.initsPerSwitch);
        block.offline = false;
        processor.Process(block);
        // Going back costs another Init if going offline did, so a round trip adds two or none.
        EXPECT_EQ(inner->recorder.initCount, 1 + 2 * c.initsPerSwitch);
        EXPECT_DOUBLE_EQ(inner->recorder.initRate, 96000.0);
        EXPECT_EQ(processor.GetEffectiveQuality(), 0);
    }

    // An offline Init starts with the offline settings.
    CWrapTestPlugin* inner = new CWrapTestPlugin(1, 1);
    CAudioPluginWrapper wrapper(inner, 2.0, 1);
    wrapper.SetOfflineSettings(4.0, 2);
    wrapper.GetAudioProcessor()->Init(kWrapRate, WrapSettings(128, true));
    EXPECT_DOUBLE_EQ(inner->recorder.initRate, 192000.0);
    EXPECT_EQ(wrapper.GetProcessorWrapper().GetEffectiveQuality(), 2);
}

// Inner times are divided by the ratio to get host samples, and the latency also includes both
// converter delays. The tail leaves those delays out: an inner tail of 0 stays 0.
TEST(AudioPluginWrapper, LatencyAndTailAreTranslatedToTheHostRate)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(2, 2);
    CAudioPluginWrapper wrapper(inner, 2.0, 1);
    wrapper.SetOfflineSettings(4.0, -1);
    CWrapperProcessor& processor = wrapper.GetProcessorWrapper();
    processor.Init(kWrapRate, WrapSettings(256));
    struct STimes
    {
        int innerLatency, innerTail, tail;
    };
    // Odd values show the rounding: 1001 / 2 = 500.5 becomes 501 and 99 / 2 = 49.5 becomes 50. A
    // tail of -1 is passed on unchanged and not scaled.
    const STimes cases[] = {{0, 0, 0}, {101, 1001, 501}, {7, -1, -1}, {2000, 99, 50}};
    for (const STimes& c : cases)
    {
        inner->recorder.SetLatency(c.innerLatency);
        inner->recorder.tail = c.innerTail;
        // The sum is rounded once at the end; rounding the parts separately could be a sample off.
        // The value follows the inner latency without another Init.
        EXPECT_EQ(processor.GetLatency(),
                  std::lround(c.innerLatency / 2.0 + processor.GetUpLatency() + processor.GetDownLatency()));
        EXPECT_EQ(processor.GetTailSize(), c.tail);
    }
    // Offline at 4x the latency follows the offline ratio; the tail keeps the real-time one.
    CDynamicAudioStreams ins = MakeStreams(2, 256, [](int, int) { return 0.0f; });
    CAudioProcessData block;
    block.inputs = &ins;
    block.outputs = &ins;
    block.sampleCount = 256;
    block.offline = true;
    // This block makes the wrapper switch to the offline ratio, so it has to run before the
    // latency is read.
    processor.Process(block);
    inner->recorder.SetLatency(400);
    inner->recorder.tail = 400;
    // At the offline ratio 400 / 4 = 100, while the tail below still uses 400 / 2 = 200.
    EXPECT_EQ(processor.GetLatency(), std::lround(100.0 + processor.GetUpLatency() + processor.GetDownLatency()));
    EXPECT_EQ(processor.GetTailSize(), 200);
}

// The inner processor copies its input, so whatever differs from a pure delay comes from the
// conversion up and down. The delay must also match the whole number of samples the host is told.
TEST(AudioPluginWrapper, ASineComesOutAsTheInputDelayedByTheReportedLatency)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(1, 1);
    CAudioPluginWrapper wrapper(inner, 2.0, 2);
    IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    processor.Init(kWrapRate, WrapSettings(256));
    const int latency = processor.GetLatency();
    ASSERT_GT(latency, 0);

    const int length = 256 * 64;
    const std::vector<float> input = WrapSine(length, 1000.0);
    const std::vector<float> output = RunWrapped(processor, {input}, 1, 256)[0];
    double error = 0.0, signal = 0.0;
    // The first 4096 samples are skipped so the start-up of the converters does not count. This
    // also keeps k - latency from going below 0 as long as the latency is at most 4096.
    for (int k = 4096; k < length; ++k)
    {
        const double expected = input[static_cast<std::size_t>(k - latency)];
        error += std::pow(output[static_cast<std::size_t>(k)] - expected, 2.0);
        signal += expected * expected;
    }
    // Below -60 dB the error power is under a millionth of the signal power. A latency wrong by
    // one sample would already give about -18 dB at 1000 Hz, so this checks the reported number as
    // well as the sound quality.
    EXPECT_LT(10.0 * std::log10(error / signal), -60.0) << "latency " << latency;
}

// The delay that libsamplerate's converter of `type` shows when fed silence,
// measured as the wrapper's converters are: input-rate samples.
double WrapDirectConverterDelay(int type, double ratio)
{
    int error = 0;
    SRC_STATE* state = src_new(type, 1, &error);
    // The smallest whole step for the ratio: at 4.0 it feeds 4 frames with room for 16, and at
    // 0.25 it feeds 4 with room for 1.
    const long step = std::lround(std::max(ratio, 1.0 / ratio));
    const long room = std::lround(step * ratio);
    std::vector<float> silence(static_cast<std::size_t>(step), 0.0f), out(static_cast<std::size_t>(room));
    long fed = 0, produced = 0;
    // A sinc converter takes in input for a while before it gives any output, so silence is fed
    // until the first frames appear. The input pointer need not advance, as the samples are all
    // zero.
    while (produced == 0)
    {
        SRC_DATA data = {};
        data.data_in = silence.data();
        data.input_frames = step;
        data.data_out = out.data();
        data.output_frames = room;
        data.src_ratio = ratio;
        // Leaving on an error keeps the loop from running forever when no output can come.
        if (src_process(state, &data) != 0)
            break;
        fed += data.input_frames_used;
        produced += data.output_frames_gen;
    }
    src_delete(state);
    // What the input should have produced minus what did come out, scaled back to input samples.
    // With 20 frames fed and 16 produced at ratio 4 it would be (80 - 16) / 4 = 16.
    return (fed * ratio - produced) / ratio;
}

// The converter type is recognised by its delay, measured once in the wrapper and once directly on
// libsamplerate.
TEST(AudioPluginWrapper, QualityCodesSelectLibsamplerateSincConverters)
{
    const int types[] = {SRC_SINC_FASTEST, SRC_SINC_MEDIUM_QUALITY, SRC_SINC_BEST_QUALITY};
    std::vector<double> delays;
    for (int quality = 0; quality < 3; ++quality)
    {
        CWrapTestPlugin* inner = new CWrapTestPlugin(1, 1);
        CAudioPluginWrapper wrapper(inner, 4.0, quality);
        wrapper.GetAudioProcessor()->Init(kWrapRate, WrapSettings(64));
        delays.push_back(wrapper.GetProcessorWrapper().GetUpLatency());
        EXPECT_DOUBLE_EQ(delays.back(), WrapDirectConverterDelay(types[quality], 4.0)) << quality;
    }
    // The delays must differ, or the comparison above could not tell one converter from another.
    EXPECT_LT(delays[0], delays[1]);
    EXPECT_LT(delays[1], delays[2]);
}

// Host streams with a stride of 2 must give the same samples as contiguous ones, and the slots
// between them must stay as they were.
TEST(AudioPluginWrapper, StridedHostStreamsGoThroughScratch)
{
    const int n = 128, blocks = 16;
    const std::vector<float> input = WrapSine(n * blocks, 3000.0);
    // The reference comes from a wrapper of its own, because converters carry state from block to
    // block and both runs have to start fresh.
    auto reference = [&]
    {
        CAudioPluginWrapper wrapper(new CWrapTestPlugin(1, 1), 2.0, 1);
        wrapper.GetAudioProcessor()->Init(kWrapRate, WrapSettings(n));
        return RunWrapped(*wrapper.GetAudioProcessor(), {input}, 1, n)[0];
    }();

    CAudioPluginWrapper wrapper(new CWrapTestPlugin(1, 1), 2.0, 1);
    IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    processor.Init(kWrapRate, WrapSettings(n));
    // The output buffer is filled with 7 so that a write into a slot between the samples shows up.
    std::vector<float> interleavedIn(2 * n), interleavedOut(2 * n, 7.0f), result;
    // Input samples sit in the odd slots and output samples in the even ones, so mixing up offset
    // and stride would not go unnoticed.
    Orvel::Audio::DSP::CAudioStream in(interleavedIn.data(), 1, n, 2, false);
    Orvel::Audio::DSP::CAudioStream out(interleavedOut.data(), 0, n, 2, false);
    struct CStridedStreams : Orvel::Core::IVector<IAudioStream>
    {
        IAudioStream* stream;
        int GetCount() const override { return 1; }
        const IAudioStream& GetAt(int) const override { return *stream; }
        IAudioStream& GetAt(int) override { return *stream; }
    } ins, outs;
    ins.stream = &in;
    outs.stream = &out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int k = 0; k < n; ++k)
            interleavedIn[static_cast<std::size_t>(2 * k + 1)] = input[static_cast<std::size_t>(b * n + k)];
        CAudioProcessData block;
        block.inputs = &ins;
        block.outputs = &outs;
        block.sampleCount = n;
        processor.Process(block);
        for (int k = 0; k < n; ++k)
        {
            result.push_back(interleavedOut[static_cast<std::size_t>(2 * k)]);
            EXPECT_EQ(interleavedOut[static_cast<std::size_t>(2 * k + 1)], 7.0f); // between the samples: untouched
        }
    }
    // Exact equality is expected: the layout in memory must not affect the values the converters
    // see.
    EXPECT_EQ(result, reference);
}

// A host block may hold fewer streams than the inner processor has channels. The inner side still
// runs with all its channels: missing inputs are silent and surplus outputs are discarded.
TEST(AudioPluginWrapper, BlocksWithFewerStreamsFeedSilenceAndDropTheExtraOutputs)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(2, 3);
    CAudioPluginWrapper wrapper(inner, 2.0, 0);
    IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    processor.Init(kWrapRate, WrapSettings(64));
    const std::vector<float> input = WrapSine(64 * 8, 1000.0);
    const std::vector<float> twoChannels = RunWrapped(processor, {input, input}, 3, 64)[0];

    // Same inner processor, one input and one output only (and then none at all): nothing is read or
    // written past the block's streams (the sanitizer build checks), input 1 is silence.
    auto* singleInner = new CWrapTestPlugin(2, 3);
    CAudioPluginWrapper single(singleInner, 2.0, 0);
    single.GetAudioProcessor()->Init(kWrapRate, WrapSettings(64));
    const std::vector<float> oneChannel = RunWrapped(*single.GetAudioProcessor(), {input}, 1, 64)[0];
    // Output 0 depends on input 0 alone, so it must be identical whether or not the other streams
    // are there.
    EXPECT_EQ(oneChannel, twoChannels);

    CAudioProcessData empty;
    empty.sampleCount = 64;
    single.GetAudioProcessor()->Process(empty);
    // Even a block with no streams drives the inner processor for its full length, 64 * 2 = 128
    // samples.
    EXPECT_EQ(singleInner->recorder.blockLengths.back(), 128);
    // Eight blocks from RunWrapped plus the empty one.
    ASSERT_EQ(singleInner->recorder.secondInputPeaks.size(), 9u);
    for (const float peak : singleInner->recorder.secondInputPeaks)
        EXPECT_EQ(peak, 0.0f);
    // The counterpart: the wrapper that did get a second input shows a clear peak there, so the
    // zeros above are not just a recorder that never measures.
    EXPECT_GT(inner->recorder.secondInputPeaks.back(), 0.1f);
}

// Allocating on the audio thread can stall it, so once running, audio and MIDI in both directions
// must work in memory obtained earlier.
TEST(AudioPluginWrapper, ProcessingAtAFixedRatioAllocatesNothing)
{
    CWrapTestPlugin* inner = new CWrapTestPlugin(2, 2);
    CAudioPluginWrapper wrapper(inner, 4.0, 1);
    IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    processor.Init(kWrapRate, WrapSettings(256));
    CDynamicAudioStreams ins = MakeStreams(2, 256, [](int c, int k) { return 0.01f * static_cast<float>(c + k % 7); });
    CDynamicAudioStreams outs = MakeStreams(2, 256, [](int, int) { return 0.0f; });
    Orvel::Audio::MIDI::CBufferMIDITarget hostIn(8), hostOut(64);
    CMIDIEvent note;
    for (const double time : {0.0, 100.0, 255.0})
    {
        note.SetTime(time);
        hostIn.AddEvent(note);
    }
    // Done once, as hostIn is not cleared here: the same three notes go in with each block.
    hostIn.SeekTime(-1.0);
    CAudioProcessData block;
    block.inputs = &ins;
    block.outputs = &outs;
    block.sampleCount = 256;
    block.midiInput = &hostIn.GetEvents();
    block.midiOutput = &hostOut;
    processor.Process(block); // the first block may settle the converters

    // Created after the setup and the first block, so only the loop below is counted.
    const CAllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        // Two values fit the 16 reserved in the recorder, so refilling the queue does not
        // allocate. At ratio 4 the second one belongs at host time 1000 / 4 + down = 250 + down,
        // near or past the end of the block.
        inner->recorder.toSend.assign({5.0, 1000.0});
        hostOut.Clear();
        processor.Process(block);
    }
    EXPECT_EQ(counter.GetCount(), 0);
}

class CWrapTestEditor : public Orvel::Audio::Plugin::IPluginEditor
{
public:
    bool Open(Orvel::WinGdi::HWND__*) override { return false; }
    void Close() override {}
    bool SetScaleFactor(double) override { return false; }
    void Idle() override {}
    Orvel::Core::C2DSize GetSize() const override { return {}; }
    Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { std::abort(); }
};

class CWrapNoPresets : public Orvel::Core::IConstVector<Orvel::Audio::Plugin::IPreset>
{
public:
    int GetCount() const override { return 0; }
    // With a count of 0 no index is valid, so a call here is an error in the caller and aborts.
    const Orvel::Audio::Plugin::IPreset& GetAt(int) const override { std::abort(); }
};

// Adds an editor and a preset list that are not null, so a test can tell forwarding from an empty
// default.
class CWrapEditorPlugin : public CWrapTestPlugin
{
public:
    CWrapEditorPlugin() : CWrapTestPlugin(2, 2) {}
    Orvel::Audio::Plugin::IPluginEditor* GetEditor() override { return &editor; }
    const Orvel::Core::IConstVector<Orvel::Audio::Plugin::IPreset>* GetFactoryPresets() override
    {
        return &presets;
    }
    CWrapTestEditor editor;
    CWrapNoPresets presets;
};

// At ratio 1 the property value holds the plug-in itself; at 2 it holds a wrapper that must still
// hand out the plug-in's own editor, presets, lock and product info.
TEST(AudioPluginWrapper, ThePropertyValueWrapsAnOversampledPluginAndShowsItsStatePresetsAndEditor)
{
    for (const double ratio : {1.0, 2.0})
    {
        Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue value;
        // Set before the plug-in is installed, so the ratio is known when the choice for or
        // against a wrapper is made.
        value.SetOversampling(ratio, 1);
        auto* plugin = new CWrapEditorPlugin;
        // Read per pass, since earlier tests and the previous pass have already raised the
        // counter.
        const int destroyed = CWrapTestPlugin::destroyed;
        value.InstallPlugin(plugin, "{0BADC0DE-0000-4000-8000-0000000000A2}");
        Orvel::Audio::PluginHost::CAudioProcessingSettings settings;
        settings.sampleRate = kWrapRate;
        settings.maxBlockSize = 128;
        settings.inputChannels = 2;
        settings.outputChannels = 2;
        value.SetProcessingSettings(settings);

        Orvel::Audio::Plugin::IAudioPlugin* held = value.GetPlugin();
        ASSERT_NE(held, nullptr);
        if (ratio == 1.0)
        {
            // Without oversampling no wrapper is added, and the plug-in runs at the host rate.
            EXPECT_EQ(held, plugin);
            EXPECT_DOUBLE_EQ(plugin->recorder.initRate, kWrapRate);
            continue;
        }
        ASSERT_NE(held, plugin);
        EXPECT_NE(held->GetAudioProcessor(), &plugin->recorder);
        EXPECT_DOUBLE_EQ(plugin->recorder.initRate, 2.0 * kWrapRate);
        EXPECT_EQ(plugin->recorder.initSettings.maxBlockSize, 256);
        // Comparing addresses shows that the wrapper passes on the plug-in's own objects and not
        // copies.
        EXPECT_EQ(held->GetEditor(), &plugin->editor);
        EXPECT_EQ(held->GetFactoryPresets(), plugin->GetFactoryPresets());
        EXPECT_EQ(held->GetStateLock(), plugin->GetStateLock());
        EXPECT_EQ(&held->GetProductInfo(), &plugin->GetProductInfo());
        EXPECT_STREQ(held->GetFormatName(), "Built-In");

        Orvel::Serialization::CMemDataObject state;
        plugin->level = 0.75;
        // Saving through the wrapper must write the inner plug-in's current level under its plain
        // key, so the state looks the same with and without oversampling.
        ASSERT_TRUE(held->Serialize(state));
        double level = 0.0;
        EXPECT_TRUE(state.ReadDouble("level", level));
        EXPECT_EQ(level, 0.75);
        state.WriteDouble("level", 0.125);
        // Loading goes the other way: the value changed in the saved state must arrive in the
        // inner plug-in.
        EXPECT_TRUE(held->DeSerialize(state));
        EXPECT_EQ(plugin->level, 0.125);

        // Changing the ratio reloads: the wrapper and its plug-in go together.
        value.InstallPlugin(nullptr, "{0BADC0DE-0000-4000-8000-0000000000A2}");
        // One more destruction shows that the inner plug-in was deleted, and only once. From here
        // on both held and plugin point to deleted objects and must not be used.
        EXPECT_EQ(CWrapTestPlugin::destroyed, destroyed + 1);
    }
}

} // namespace
