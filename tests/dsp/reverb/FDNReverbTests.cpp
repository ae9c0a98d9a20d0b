// The FDN reverb: tap, capacity, delay and gain numbers at 48 kHz, the
// endless decay, clearing on density changes, stereo wet output from a mono
// input, a usable network straight after Init, and the network's frame
// processing against a plain transcription of it.

#include "../FilterTestRig.h"

#include "datamodel/description/ParamInfo.h"
#include "dsp/reverb/FDNReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Tests;
using Orvel::Audio::DSP::Filters::CSimpleFDNReverb;

// Checks the reverb at three levels: the numbers its parameters produce, the behaviour of whole
// renders, and its frame loop against a slow model. The first tests set parameters through the
// filter interface and read the resulting network from GetState or listen to the output. The last
// test leaves the filter out: ConfigureState fills a bare network state, CReferenceNetwork reads
// its parameters from that state but keeps signal memory of its own, and both process the same
// Bursts signal. A change to the network's arithmetic therefore has to be made in the reference
// too.
std::string Text(const IFilter& filter, int param, double value)
{
    char* text = nullptr;
    filter.GetInputParams().GetAt(param).GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    // The converter hands over an array that the caller has to release.
    delete[] text;
    return result;
}

// Every parameter: the cut filters off, no pre-delay, Spillover off.
void SetReverb(IFilter& reverb, double density, double length, double reflectivity, double dry, double wet)
{
    SetParams(reverb, {{0, density},
                       {1, 0},
                       {2, length},
                       {3, reflectivity},
                       {4, 10},
                       {5, 22000},
                       {6, dry},
                       {7, wet},
                       {8, 0}});
}

TEST(FDNReverb, TapsCapacitiesDelaysAndGainsAt48kHz)
{
    CSimpleFDNReverb reverb(2);
    InitFilter(reverb, 48000.0, 2, 2);
    SetParams(reverb, {{0, 2}, {1, 0}, {2, 1}, {3, 0}, {4, 10}, {5, 22000}, {6, 100}, {7, 100}, {8, 0}});
    // Stays bound to the live state, so the checks after the later SetParams and InitFilter calls
    // see the new values.
    const auto& state = reverb.GetState();
    const int taps[] = {6468, 3527, 1610, 681};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].delay, taps[j]);
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].ring.GetCount(), 8192);
    }
    EXPECT_EQ(state.inputLines[0].ring.GetCount(), 16384);
    // Storage is there for 32 lines although this density uses 16, so the density can go up
    // without new lines being allocated.
    EXPECT_EQ(state.GetAllocatedLineCount(), 32);
    EXPECT_EQ(state.GetLineCapacity(), 16384);
    ASSERT_EQ(state.GetLineCount(), 16);
    const double delays[] = {720.0, 752.5, 786.4, 821.9};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(state.lineParams[static_cast<std::size_t>(i)].delay, delays[i], 0.05) << i;
    EXPECT_NEAR(state.lineParams[15].delay, 4800.0, 1e-9);
    // With reflectivity 0 all lines share the gain of the longest one. A decay of 60 dB in 1 s is
    // a factor of 10^-3 per second; 4800 samples are 0.1 s, hence 10^-0.3. The division by 4 is
    // the square root of 16 lines and offsets the growth in the mixing step.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(state.lineParams[static_cast<std::size_t>(i)].gain, std::pow(10.0, -0.3) / 4.0, 1e-12)
            << i;
    EXPECT_FALSE(state.lowCutEnabled);
    EXPECT_FALSE(state.highCutEnabled);
    // Three times the length of 1 s, in samples.
    EXPECT_EQ(reverb.GetTailSize(), 144000);

    SetParams(reverb, {{0, 2}, {1, 0}, {2, 1}, {3, 100}, {4, 10}, {5, 22000}, {6, 100}, {7, 100}, {8, 0}});
    // With reflectivity 100 each line decays by its own delay: 720 samples are 0.015 s, so
    // 10^-0.045 = 0.9016, and a quarter of that is 0.2254.
    EXPECT_NEAR(state.lineParams[0].gain, std::pow(10.0, -3.0 * 720.0 / 48000.0) / 4.0, 1e-12);
    EXPECT_NEAR(state.lineParams[0].gain, 0.2254, 1e-4);

    InitFilter(reverb, 44100.0, 2, 2);
    // The delays are fixed times, so they scale with the rate: 6468 * 44100 / 48000 is 5942.5,
    // stored as 5942.
    const int taps441[] = {5942, 3240, 1479, 626};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].delay, taps441[j]);
}

TEST(FDNReverb, EndlessLengthShowsInfinityAndKeepsEnergy)
{
    CSimpleFDNReverb reverb(2);
    EXPECT_EQ(Text(reverb, 2, 61.0), "oo");
    EXPECT_EQ(Text(reverb, 4, 10.0), "--");
    EXPECT_EQ(Text(reverb, 5, 22000.0), "--");
    EXPECT_EQ(Text(reverb, 0, 3.0), "Very High");
    InitFilter(reverb, 48000.0, 2, 2);
    SetReverb(reverb, 0, 61, 0, 0, 100);
    // -1 stands for a tail without end, so code that compares tail sizes must treat it separately.
    EXPECT_EQ(reverb.GetTailSize(), -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(reverb.GetState().lineParams[static_cast<std::size_t>(i)].gain, 0.5);

    std::vector<float> impulse(48000, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Render(reverb, {impulse, impulse}, 2);
    // Two stretches of 12000 samples, the first beginning well after the impulse so that the
    // echoes have had time to spread over the lines.
    const double early = Rms(std::vector<float>(out[0].begin() + 12000, out[0].begin() + 24000), 0);
    const double late = Rms(std::vector<float>(out[0].begin() + 36000, out[0].end()), 0);
    EXPECT_GT(late, 0.5 * early) << "a lossless network does not die away";
}

TEST(FDNReverb, DensityChangeClearsOtherChangesDoNot)
{
    CSimpleFDNReverb reverb(1);
    InitFilter(reverb, 48000.0, 1, 1);
    // Dry is 0, so what the later silent renders return can only come from the network's memory.
    SetReverb(reverb, 2, 5, 0, 0, 100);
    std::vector<float> burst(4800, 0.0f);
    for (std::size_t k = 0; k < 480; ++k)
        burst[k] = 0.5f;
    Render(reverb, {burst}, 1);
    const std::vector<float> silence(4800, 0.0f);

    SetReverb(reverb, 2, 5, 50, 0, 100);
    EXPECT_GT(Rms(Render(reverb, {silence}, 1)[0], 0), 1e-3) << "a reflectivity change keeps the tail";
    SetReverb(reverb, 1, 5, 50, 0, 100);
    EXPECT_EQ(reverb.GetState().GetLineCount(), 8);
    // Exactly 0 and not merely small: the network's stored samples must all be gone, since one
    // left over would sound again.
    EXPECT_EQ(Rms(Render(reverb, {silence}, 1)[0], 0), 0.0) << "a density change empties the network";
}

TEST(FDNReverb, MonoInputGivesStereoWetOutput)
{
    CSimpleFDNReverb reverb(2);
    InitFilter(reverb, 48000.0, 2, 2);
    SetReverb(reverb, 2, 2, 0, 100, 100);
    const std::vector<float> in = Sine(500.0, 48000.0, 24000);
    const auto out = Render(reverb, {in, std::vector<float>(in.size(), 0.0f)}, 2);
    // Channel 1 has a silent input, so its output must be wet signal. Channel 0 also carries the
    // dry sine and proves less.
    EXPECT_GT(Rms(out[1], 12000), 0.01) << "odd lines feed channel 1";
    EXPECT_GT(Rms(out[0], 12000), 0.01);

    SetReverb(reverb, 2, 2, 0, 50, 0);
    reverb.Reset();
    const auto dry = Render(reverb, {in, in}, 2);
    // The sine repeats every 96 samples, so a step of 97 moves one sample along the period each
    // time and the checks reach all of its phases.
    for (std::size_t k = 0; k < in.size(); k += 97)
        ASSERT_FLOAT_EQ(dry[0][k], 0.5f * in[k]) << "Wet 0 %: the input scaled by Dry, " << k;
}

TEST(FDNReverb, NetworkIsSetUpAtInitWithoutAParameterUpdate)
{
    CSimpleFDNReverb reverb(2);
    CFilterInitConfig config;
    config.maxBlockSize = 4096;
    config.inputChannels = 2;
    config.outputChannels = 2;
    // Init is called directly and no parameter is set, so the defaults must configure the network
    // by themselves. They give the same line count and gain as the first settings of the first
    // test.
    reverb.Init(48000.0, config);
    EXPECT_EQ(reverb.GetState().GetLineCount(), 16);
    EXPECT_NEAR(reverb.GetState().lineParams[0].gain, std::pow(10.0, -0.3) / 4.0, 1e-12);
    std::vector<float> impulse(96000, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Render(reverb, {impulse, impulse}, 2);
    // The last 0.1 s of 2 s, long after a 1 s decay has fallen by 60 dB.
    EXPECT_LT(Rms(std::vector<float>(out[0].end() - 4800, out[0].end()), 0), 1e-3)
        << "the default tail decays";
}

} // namespace

namespace
{

// Hands the reverb `blocks` silent blocks of 512 samples, as a host does while its input is quiet.
void FeedSilence(IFilter& reverb, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 1, 512, [](int, int) { return 0.0f; });
        FillStreams(out, 1, 512, [](int, int) { return 0.0f; });
        // The block only points to the two streams, so they have to live until the call below
        // returns.
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 512;
        reverb.ProcessSilentInput(block);
    }
}

// A tail that becomes shorter runs again from the change, so the decay is not
// cut off by the silence counted under the longer one; a longer tail keeps the count.
TEST(FDNReverb, AShorterTailRestartsTheSilenceCount)
{
    CSimpleFDNReverb reverb(1);
    InitFilter(reverb, 48000.0, 1, 1);
    SetReverb(reverb, 2, 5, 0, 0, 100);
    Render(reverb, {Sine(500.0, 48000.0, 4800)}, 1);
    FeedSilence(reverb, 4);
    // Kept as the reference value: what matters is whether a change leaves this count alone or
    // sets it to 0.
    const auto counted = reverb.GetSilentSampleCount();
    ASSERT_GT(counted, 0);

    SetReverb(reverb, 2, 8, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), counted) << "a longer tail keeps the count";
    SetReverb(reverb, 2, 1, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), 0) << "a shorter tail restarts it";

    // Going from endless to 1 s must count as shortening. The endless tail size is -1, so a plain
    // comparison of the two numbers would take the change for a lengthening and keep the count.
    SetReverb(reverb, 2, 61, 0, 0, 100);
    FeedSilence(reverb, 2);
    ASSERT_GT(reverb.GetSilentSampleCount(), 0);
    SetReverb(reverb, 2, 1, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), 0) << "an endless tail counts as the longest";
}

} // namespace

namespace
{

using Orvel::Audio::DSP::Algorithm::CLFO;
using Orvel::Audio::DSP::Filters::CFDNReverbState;

// A ring as plain as it gets: Read(0) is the newest value.
class CPlainRing
{
public:
    explicit CPlainRing(int size) : m_values(static_cast<std::size_t>(size), 0.0) {}
    void Write(double value)
    {
        // Advances first and stores afterwards, so m_position is the slot of the newest value.
        m_position = (m_position + 1) % Size();
        m_values[static_cast<std::size_t>(m_position)] = value;
    }
    double Read(int back) const
    {
        // The second modulo handles a negative remainder: with size 4, position 1 and back 3, -2 %
        // 4 is -2, and adding 4 gives slot 2. A value of back equal to the size wraps round to the
        // newest value.
        return m_values[static_cast<std::size_t>(((m_position - back) % Size() + Size()) % Size())];
    }

private:
    int Size() const { return static_cast<int>(m_values.size()); }
    std::vector<double> m_values;
    int m_position = 0;
};

// The network written out one step after the other, line by line, from a
// configured state's parameters.
class CReferenceNetwork
{
public:
    // Keeps a reference, so the state must outlive this object. Line count, channel count and LFO
    // settings are taken once, here; gains, delays and filter switches are read from the state on
    // each Process call. ringSize must exceed the longest modulated delay by at least two, because
    // the interpolation reads one value further back.
    CReferenceNetwork(const CFDNReverbState& state, int ringSize)
        : m_state(state), m_channels(static_cast<int>(state.inputLines.size())),
          m_lines(state.GetLineCount()), m_previous(static_cast<std::size_t>(m_channels), 0.0)
    {
        for (std::size_t j = 0; j < state.taps.size(); ++j)
            m_tapRings.emplace_back(ringSize);
        for (int k = 0; k < m_channels; ++k)
            m_inputRings.emplace_back(ringSize);
        for (int l = 0; l < m_lines; ++l)
            m_lineRings.emplace_back(ringSize);
        m_lfo.SetSine(-1.0f, 1.0f);
        // Build the reference before the state processes a frame, so that both LFOs start from the
        // same settings.
        m_lfo.SetIncrement(state.lfo.GetIncrement());
        m_lfo.SetOffset(state.lfo.GetOffset());
    }

    // Replaces one frame in place. The order matters: the inputs and taps are read from x before
    // the output overwrites it, and the lines are read before this frame's values are written to
    // them.
    void Process(double* x)
    {
        const CFDNReverbState& s = m_state;
        std::vector<double> in(static_cast<std::size_t>(m_channels));
        for (int k = 0; k < m_channels; ++k)
            in[static_cast<std::size_t>(k)] = s.inputGain * x[k];
        for (std::size_t j = 0; j < s.taps.size(); ++j)
        {
            // Taps are dealt to the channels in turn: with one channel all four fall on channel 0,
            // with three the fourth returns to channel 0, with five channel 4 has none.
            const std::size_t k = j % static_cast<std::size_t>(m_channels);
            // Written before it is read, so a tap delay of 0 would return the current sample.
            m_tapRings[j].Write(x[k]);
            in[k] += m_tapRings[j].Read(s.taps[j].delay) * s.taps[j].gain;
        }

        const double m = static_cast<double>(m_lfo.Next()) * s.modulationDepth;
        std::vector<double> out(static_cast<std::size_t>(m_lines));
        for (int l = 0; l < m_lines; ++l)
        {
            const double factor = (l & s.alternateFlag) != 0 ? 1.0 - m : 1.0 + m;
            const double delay = factor * s.lineParams[static_cast<std::size_t>(l)].delay;
            // The whole part picks two neighbouring values and the rest blends them: a delay of
            // 43.5 gives the mean of Read(43) and Read(44). As this frame is not written yet,
            // Read(d) is d + 1 frames old.
            const int d = static_cast<int>(delay);
            const CPlainRing& ring = m_lineRings[static_cast<std::size_t>(l)];
            // The loop runs in floats from the interpolation on.
            const auto a = static_cast<float>(ring.Read(d));
            const auto b = static_cast<float>(ring.Read(d + 1));
            out[static_cast<std::size_t>(l)] = a + (b - a) * static_cast<float>(delay - d);
        }

        std::vector<double> pre(static_cast<std::size_t>(m_channels));
        for (int k = 0; k < m_channels; ++k)
        {
            double wet = 0.0;
            for (int l = k; l < m_lines; l += m_channels)
                wet += out[static_cast<std::size_t>(l)];
            x[k] = x[k] * s.dryGain + wet * s.wetGain;
            CPlainRing& ring = m_inputRings[static_cast<std::size_t>(k)];
            ring.Write(in[static_cast<std::size_t>(k)]);
            const double w = ring.Read(s.preDelayWhole);
            double& previous = m_previous[static_cast<std::size_t>(k)];
            // previous is one frame older than w, so the blend delays by the whole part plus the
            // fraction, 5.3 frames with the values of ConfigureState.
            pre[static_cast<std::size_t>(k)] = w + (previous - w) * s.preDelayFraction;
            previous = w;
        }

        // Sums and differences at distances 1, 2, 4 and so on mix each line into all others, which
        // requires a power of two as line count. (1, 0, 0, 0) becomes (1, 1, 1, 1): the energy
        // grows by the number of lines, and the line gains have to take that out again.
        std::vector<float> mixed(out.begin(), out.end());
        for (int span = 1; span < m_lines; span *= 2)
            for (int i = 0; i < m_lines; ++i)
                if ((i & span) == 0)
                {
                    const float a = mixed[static_cast<std::size_t>(i)];
                    const float b = mixed[static_cast<std::size_t>(i + span)];
                    mixed[static_cast<std::size_t>(i)] = a + b;
                    mixed[static_cast<std::size_t>(i + span)] = a - b;
                }

        // The first call creates the entries, all zero; on later calls the size is already right
        // and the memory is kept.
        m_filterMemory.resize(static_cast<std::size_t>(m_lines));
        for (int l = 0; l < m_lines; ++l)
        {
            float y = static_cast<float>(pre[static_cast<std::size_t>(l % m_channels)]) +
                      mixed[static_cast<std::size_t>(l)];
            // Slots 0 and 1 hold the last input and output of the high cut, slots 2 and 3 those of
            // the low cut.
            auto& memory = m_filterMemory[static_cast<std::size_t>(l)];
            if (s.highCutEnabled)
                y = Step(s.highCut, y, memory[0], memory[1]);
            if (s.lowCutEnabled)
                y = Step(s.lowCut, y, memory[2], memory[3]);
            // The gain is applied on the way into the line, so the output above hears values that
            // have already been attenuated.
            float fed = y * static_cast<float>(s.lineParams[static_cast<std::size_t>(l)].gain);
            // Values too small to matter enter the lines as 0, never as subnormals.
            if (std::fabs(fed) < 0x1p-125f)
                fed = 0.0f;
            m_lineRings[static_cast<std::size_t>(l)].Write(fed);
        }
    }

private:
    // The feedback term is added, not subtracted, so a positive a1 is a pole on the positive side.
    // Computed in floats; doubles here would differ from the state by more than the test's
    // tolerance.
    static float Step(const CFDNReverbState::CFirstOrder& f, float x, float& xPrev, float& yPrev)
    {
        const float y = static_cast<float>(f.b0) * x + static_cast<float>(f.b1) * xPrev +
                        static_cast<float>(f.a1) * yPrev;
        xPrev = x;
        yPrev = y;
        return y;
    }

    const CFDNReverbState& m_state;
    // Has to stay declared before m_previous, which takes its size from it: members are
    // initialised in the order of their declaration.
    int m_channels;
    int m_lines;
    std::vector<CPlainRing> m_tapRings;
    std::vector<CPlainRing> m_inputRings;
    std::vector<CPlainRing> m_lineRings;
    std::vector<double> m_previous;
    std::vector<std::array<float, 4>> m_filterMemory;
    CLFO m_lfo{256};
};

struct CNetworkCase
{
    // Must be a power of two, or the mixing step would reach past the last line.
    int lines;
    int channels;
    bool highCut;
    bool lowCut;
    // Mask on the line number that selects the lines modulated in the opposite direction.
    int alternate;
    // LFO table points per frame: fast enough that the whole part of a
    // delay changes within a run of frames, or slow enough that it does not.
    double modulationSpeed;
    // Input level: low enough, values fed into the lines fall below the
    // smallest normal floats and are stored as 0.
    double level = 1.0;
};

// A state with short rings that wrap many times in a few thousand frames
// and a stable, lively network.
void ConfigureState(CFDNReverbState& state, const CNetworkCase& c)
{
    state.Configure(5, 4, c.channels);
    state.SetCapacities(2048, 1024, 1024);
    const int tapDelays[] = {700, 301, 150, 37};
    const double tapGains[] = {0.1, 0.2, 0.3, 0.15};
    for (std::size_t j = 0; j < 4; ++j)
    {
        state.taps[j].delay = tapDelays[j];
        state.taps[j].gain = tapGains[j];
    }
    // Dividing by the root of the line count cancels the growth in the mix and leaves a loop gain
    // of 0.95, so the tail dies away. The longest of 32 lines is 40 + 23.7 * 31 = 774.7 samples;
    // 10 % modulation makes it about 852, which still fits a ring of 1024.
    for (std::size_t l = 0; l < state.lineParams.size(); ++l)
        state.lineParams[l] = {0.95 / std::sqrt(static_cast<double>(c.lines)),
                               40.0 + 23.7 * static_cast<double>(l)};
    state.CommitLineParams();
    state.SetLineCount(c.lines);
    state.lfo.SetIncrement(c.modulationSpeed);
    state.modulationDepth = 0.1;
    state.preDelayWhole = 5;
    state.preDelayFraction = 0.3;
    state.dryGain = 0.7;
    state.wetGain = 0.9;
    state.highCutEnabled = c.highCut;
    // Taken as b0, b1 and a1, this passes a constant signal at (0.3 + 0.3) / (1 - 0.4) = 1, while
    // the low cut below blocks it, as 0.95 - 0.95 is 0. Neither filter lifts the loop gain above
    // 0.95.
    state.highCut = {0.3, 0.3, 0.4};
    state.lowCutEnabled = c.lowCut;
    state.lowCut = {0.95, -0.95, 0.9};
    state.alternateFlag = c.alternate;
    // The reference starts with zeros in its rings and filters, so the state has to start empty as
    // well.
    state.Clear();
}

// Bursts of noise with silence between them, so the tail is heard on its own.
std::vector<double> Bursts(int frames, int channels, double level)
{
    std::vector<double> signal(static_cast<std::size_t>(frames * channels));
    // A fixed seed gives the same noise on each run, so a failing frame can be reproduced.
    std::uint32_t seed = 7;
    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < channels; ++k)
        {
            // Relies on unsigned arithmetic wrapping at 32 bits. The upper 24 bits divided by
            // 2^23, less 1, give values from -1 up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            signal[static_cast<std::size_t>(i * channels + k)] =
                (i % 1000) < 300 ? level * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) : 0.0;
        }
    return signal;
}

// Every line count, channel counts that do and do not divide the groups of
// four, both cut filters on and off, slow and fast modulation, every form
// of the processing (per line; four lines per vector; runs of frames of
// assorted lengths, in frames with and without a spare slot), and inputs so
// faint that the loop's values reach the smallest floats: each output sample
// matches the plain transcription. The wet sums of the vector form add in
// another order, hence the relative tolerance (relative to the input level).
TEST(FDNReverb, FrameProcessingMatchesAPlainTranscription)
{
    const CNetworkCase cases[] = {
        {32, 2, true, true, 1, 0.37},        {32, 2, true, true, 1, 0.0005},
        {16, 1, true, false, 1, 0.37},       {8, 4, false, true, 1, 0.0005},
        {8, 3, false, true, 1, 0.37},        {4, 4, false, false, 2, 0.37},
        {32, 5, true, true, 1, 0.37},        {2, 2, true, true, 1, 0.37},
        {32, 2, true, true, 1, 0.37, 1e-36}, {4, 1, false, false, 1, 0.0005, 1e-36},
    };
    // One round adds up to 247 frames, so the runs begin at ever different ring positions. After
    // 16 rounds and four more runs 4 frames are left, and the run of 64 is cut to them.
    const int runLengths[] = {1, 4, 7, 32, 64, 3, 100, 36};
    constexpr int kFrames = 4000;
    // Frame by frame, or in runs; frames of the channels plus `spare` slots.
    const struct
    {
        bool runs;
        int spare;
    } forms[] = {{false, 1}, {true, 1}, {true, 0}};
    for (const CNetworkCase& c : cases)
        for (const bool wide : {true, false})
            for (const auto& [runs, spare] : forms)
            {
                SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.channels << " channels, speed "
                                                << c.modulationSpeed << ", level " << c.level << ", wide "
                                                << wide << ", runs " << runs << ", spare slots " << spare);
                CFDNReverbState state;
                ConfigureState(state, c);
                state.UseWideVectors(wide);
                // Must follow ConfigureState, from which it takes its line count and LFO settings.
                // 1024 matches the line rings but need not match the others, as long as each delay
                // fits.
                CReferenceNetwork reference(state, 1024);

                const std::vector<double> input = Bursts(kFrames, c.channels, c.level);
                std::vector<double> expected = input;
                for (int i = 0; i < kFrames; ++i)
                    reference.Process(expected.data() + i * c.channels);

                // A spare slot widens the distance between frames; it is filled with 0 and its
                // content is not compared.
                const int frameSize = c.channels + spare;
                std::vector<double> frames(static_cast<std::size_t>(kFrames * frameSize));
                for (int i = 0; i < kFrames; ++i)
                    for (int k = 0; k < c.channels; ++k)
                        frames[static_cast<std::size_t>(i * frameSize + k)] =
                            input[static_cast<std::size_t>(i * c.channels + k)];
                for (int done = 0, r = 0; done < kFrames; ++r)
                {
                    const int count = runs ? std::min(runLengths[r % 8], kFrames - done) : 1;
                    state.ProcessFrames(frames.data() + done * frameSize, count, frameSize);
                    done += count;
                }

                double largestWet = 0.0;
                for (int i = 0; i < kFrames; ++i)
                    for (int k = 0; k < c.channels; ++k)
                    {
                        const double want = expected[static_cast<std::size_t>(i * c.channels + k)];
                        // The input level sets the floor of the tolerance. At level 1e-36 it is
                        // 1e-48, below the smallest subnormal float of about 1.4e-45, so a tiny
                        // value kept on one side and stored as 0 on the other can show up.
                        ASSERT_NEAR(frames[static_cast<std::size_t>(i * frameSize + k)], want,
                                    1e-12 * std::max(c.level, std::abs(want)))
                            << "frame " << i << ", channel " << k;
                        // From frame 300 of each 1000 the input is 0, so the expected output is
                        // wet signal alone. Without this check two silent networks would agree and
                        // the comparison would prove nothing.
                        if ((i % 1000) >= 300)
                            largestWet = std::max(largestWet, std::abs(want));
                    }
                EXPECT_GT(largestWet, 0.01 * c.level) << "the network rings on after each burst";
            }
}

} // namespace
