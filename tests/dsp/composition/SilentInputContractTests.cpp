// What a host may do with ProcessSilentInput's answer (datamodel/processing/Filter.h):
// after a false answer, with the process's wake count where it stood, it may skip the
// processor's silent blocks, for the next one could give nothing but what it gave.
// Each composition below is driven from a loud block into silence, and each silent
// block's answer is checked against what the next silent block does.

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessingWake.h"
#include "dsp/composition/FilterChain.h"
#include "dsp/composition/FilterParallelizer.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/filters/Gain.h"
#include "dsp/reverb/FDNReverb.h"
#include "tests/dsp/FilterTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the test sources are built together in unity builds.
namespace SilentInputContractTests
{

using namespace Orvel::Tests;
using Orvel::Audio::DSP::CFilterChain;
using Orvel::Audio::DSP::CFilterParallelizer;
using Orvel::Audio::DSP::GetProcessingWakeCount;
using Orvel::Audio::DSP::Filters::CPeakMeter;
using Orvel::Audio::DSP::Filters::CSimpleFDNReverb;

constexpr int kBlock = 512;
// Past the meters' fall (10 s at most) and the reverb's default tail.
constexpr int kSilentBlocks = 48000 * 12 / kBlock;

// A processor under test and what of it a host would see move: its audio outputs,
// and the output values of the meters inside it.
struct SComposition
{
    std::unique_ptr<IFilter> filter;
    std::vector<CPeakMeter*> meters;
};

std::vector<double> MeterValues(const SComposition& c)
{
    std::vector<double> values;
    for (CPeakMeter* meter : c.meters)
    {
        meter->UpdateOutputParams();
        const auto& outputs = meter->GetPrivateOutputParamsValues();
        for (int i = 0; i < outputs.GetCount(); ++i)
            values.push_back(outputs.GetAt(i));
    }
    return values;
}

CPeakMeter* AddMeter(Orvel::Audio::DSP::CAggregateFilter& owner, SComposition& c)
{
    auto* meter = new CPeakMeter();
    owner.AddFilter(meter, true);
    c.meters.push_back(meter);
    return meter;
}

// A chain that ends in a meter, with a reverb before it or not.
SComposition ChainToAMeter(bool reverb)
{
    SComposition c;
    auto* chain = new CFilterChain();
    c.filter.reset(chain);
    if (reverb)
        chain->AddFilter(new CSimpleFDNReverb(2), true);
    AddMeter(*chain, c);
    return c;
}

// A branch that only meters beside one that passes the sound.
SComposition AMeteredBranchBesideAGain()
{
    SComposition c;
    auto* branches = new CFilterParallelizer();
    c.filter.reset(branches);
    auto* metered = new CFilterChain();
    AddMeter(*metered, c);
    branches->AddFilter(metered, true);
    Orvel::Audio::DSP::Filters::CGainSettings gain;
    gain.channelCount = 2;
    branches->AddFilter(new Orvel::Audio::DSP::Filters::CGain(gain), true);
    return c;
}

struct SCase
{
    const char* name;
    std::function<SComposition()> make;
};

// One block as a host hands it: loud inputs to Process, or inputs marked silent to
// ProcessSilentInput (then its answer).
bool RunHostBlock(IFilter& filter, CDynamicAudioStreams& in, CDynamicAudioStreams& out, bool loud)
{
    FillStreams(in, 2, kBlock, [&](int, int k) { return loud ? (k % 2 == 0 ? 0.5f : -0.5f) : 0.0f; });
    FillStreams(out, 2, kBlock, [](int, int) { return 7.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kBlock;
    if (loud)
    {
        filter.Process(block);
        return true;
    }
    Orvel::Audio::DSP::MarkStreamsSilent(in);
    return filter.ProcessSilentInput(block);
}

bool OutputsSilent(const CDynamicAudioStreams& out)
{
    for (int c = 0; c < out.GetCount(); ++c)
        for (float sample : Samples(out.GetAt(c)))
            if (sample != 0.0f)
                return false;
    return true;
}

TEST(SilentInputContract, AFalseAnswerMeansTheNextSilentBlockGivesOnlyWhatThisOneGave)
{
    const SCase cases[] = {
        {"a chain of a meter", [] { return ChainToAMeter(false); }},
        {"a chain of a reverb, then a meter", [] { return ChainToAMeter(true); }},
        {"a metered branch beside a gain", AMeteredBranchBesideAGain},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SComposition c = test.make();
        InitFilter(*c.filter, 48000.0, 2, 2, kBlock);
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        RunHostBlock(*c.filter, in, out, true);
        bool rested = false;
        bool worked = false;
        for (int b = 0; b < kSilentBlocks && !rested; ++b)
        {
            const std::uint64_t wakes = GetProcessingWakeCount();
            const bool answer = RunHostBlock(*c.filter, in, out, false);
            worked = worked || answer;
            if (answer || GetProcessingWakeCount() != wakes)
                continue;
            // A host would rest from here: the next block may change nothing it sees.
            ASSERT_TRUE(OutputsSilent(out)) << "block " << b << " answered false over sound";
            const std::vector<double> seen = MeterValues(c);
            EXPECT_FALSE(RunHostBlock(*c.filter, in, out, false)) << "block " << b + 1;
            EXPECT_TRUE(OutputsSilent(out)) << "block " << b + 1;
            EXPECT_EQ(MeterValues(c), seen) << "the meters moved on after block " << b << " answered false";
            rested = true;
        }
        EXPECT_TRUE(worked) << "the meters' fall after a loud block is work";
        EXPECT_TRUE(rested) << "never came to rest";
    }
}

} // namespace SilentInputContractTests
