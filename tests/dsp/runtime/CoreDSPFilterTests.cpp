// The leaf base: silence skipping and tails, channel choice at Init, pushed
// defaults and the answers that derived processors inherit.

#include "../DSPTestStreams.h"

#include "core/base/CollectionViews.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/MIDIEvent.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/processing/ProcessingWake.h"
#include "dsp/runtime/CoreDSPFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::FillStreams;

// Records what the base calls; two parameters with defaults 0.25 and 3.
class CProbeFilter : public CBaseCoreDSPFilter
{
public:
    // Takes the tail length in samples; -1 stands for a tail that never ends.
    explicit CProbeFilter(int tail) : m_processInfo(MakeSymmetricProcessInfo(2))
    {
        SetTailSize(tail);
        auto& params = InputParams().GetVector();
        // The list must have its two entries before they are filled by index.
        params.SetCount(2, true);
        params[0].CopyFrom(CParamInfo(2, 0.0, 1.0, 0.25, "A"));
        params[1].CopyFrom(CParamInfo(1, 0.0, 10.0, 3.0, "B"));
    }

    // The caller owns the returned copy.
    IFilter* Clone() const override { return new CProbeFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // Replaces the whole record on each call, so an empty vector means that no parameters have
    // arrived since construction.
    void OnInputParamsChanged(const Orvel::Core::IConstValueVector<double>& values) override
    {
        received.assign(values.GetCount(), 0.0);
        for (int i = 0; i < values.GetCount(); ++i)
            received[static_cast<std::size_t>(i)] = values.GetAt(i);
    }
    void OnSilenceSkipped(int samples) override { skipped.push_back(samples); }
    void OnIOConfigurationChanged(const CFilterInitConfig&, bool isChanged) override { changed = isChanged; }
    // Notes the silent count as it stands when the block arrives, before the block's own samples
    // are added. Marking the outputs silent is how a processor tells the base that it ran but
    // produced nothing.
    void ProcessBlock(CAudioBlock& block) override
    {
        silentCountsSeen.push_back(GetSilentSampleCount());
        inputsSeen = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        if (marksOutputsSilent && block.outputs != nullptr)
            MarkStreamsSilent(*block.outputs);
    }
    bool IsProcessingAlwaysRequired() const override { return always; }
    bool IsMIDIInputHandled() const override { return handlesMIDI; }

    std::vector<double> received;
    std::vector<int> skipped;
    std::vector<std::int64_t> silentCountsSeen;
    // -2 means no block was processed yet, as against -1 for a block without inputs.
    int inputsSeen = -2;
    bool changed = false;
    bool always = false;
    bool handlesMIDI = false;
    bool marksOutputsSilent = false;

private:
    CProcessInfo m_processInfo;
    CFilterProductInfo m_product{"Zentrik", "Probe"};
};

// -1 requests no particular channel count or configuration.
CFilterInitConfig Config(int maxBlock = 256, int inputs = -1, int outputs = -1, int index = -1)
{
    CFilterInitConfig config;
    config.maxBlockSize = maxBlock;
    config.inputChannels = inputs;
    config.outputChannels = outputs;
    config.ioConfigurationIndex = index;
    return config;
}

// The block points at this object's own streams, so the object must outlive every copy of the
// block, and must not itself be copied: the copy's block would still point at the original's
// streams.
struct CBlockBuffers
{
    explicit CBlockBuffers(int n)
    {
        FillStreams(inputs, 2, n, [](int, int) { return 0.5f; });
        FillStreams(outputs, 2, n, [](int, int) { return 1.0f; });
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.sampleCount = n;
    }
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    CAudioBlock block;
};

// 'R' a real block, 'S' a silent block; the result per silent block is 'P'
// (processed) or 'K' (skipped).
struct CSilenceCase
{
    const char* name;
    int tail;
    const char* blocks;
    // One letter per 'S' only; an 'R' adds none.
    const char* expected;
};

// A silent block is processed while the silence before it is shorter than the tail. With 256
// samples a block, tail 1000 processes at 0, 256, 512 and 768 and skips at 1024; tail 300
// processes at 0 and 256 and skips at 512. A real block sets the count back to 0. Before the first
// real block even an endless tail is skipped, since there is nothing to ring out.
const CSilenceCase kSilenceCases[] = {
    {"tail 0 skips at once", 0, "RSS", "KK"},
    {"tail 1000 runs out after four blocks", 1000, "RSSSSSS", "PPPPKK"},
    {"endless tail never skips", -1, "RSSSSSSSS", "PPPPPPPP"},
    {"fresh filter skips until its first real block", -1, "SSRSS", "KKPP"},
    {"a real block restarts the tail", 300, "RSSSRSS", "PPKPP"},
};

TEST(CoreDSPFilterSilence, TailTable)
{
    for (const CSilenceCase& test : kSilenceCases)
    {
        SCOPED_TRACE(test.name);
        CProbeFilter filter(test.tail);
        filter.Init(48000.0, Config());
        CBlockBuffers buffers(256);
        std::string results;
        for (const char* step = test.blocks; *step != '\0'; ++step)
        {
            if (*step == 'R')
            {
                filter.Process(buffers.block);
                continue;
            }
            // Outputs start at 1 for each silent block, so zeros after a skip can only come from
            // the base clearing them.
            FillStreams(buffers.outputs, 2, 256, [](int, int) { return 1.0f; });
            CAudioBlock silent = buffers.block;
            // The copy shares the output streams with the original block; null inputs stand for
            // silence.
            silent.inputs = nullptr;
            const bool produced = filter.ProcessSilentInput(silent);
            results += produced ? 'P' : 'K';
            if (!produced)
            {
                EXPECT_EQ(buffers.outputs.GetAt(0).GetConstBuffer()[100], 0.0f) << "skipped outputs are cleared";
                EXPECT_TRUE(filter.IsInputSilent());
            }
        }
        EXPECT_EQ(results, test.expected);
    }
}

TEST(CoreDSPFilterSilence, ProcessedSilentBlocksSeeRunningCountAndSilentInputs)
{
    CProbeFilter filter(1000);
    filter.Init(48000.0, Config());
    CBlockBuffers buffers(256);
    filter.Process(buffers.block);
    // Drops what the real block recorded, so that the list holds silent blocks only.
    filter.silentCountsSeen.clear();
    CAudioBlock silent = buffers.block;
    silent.inputs = nullptr;
    for (int i = 0; i < 5; ++i)
        filter.ProcessSilentInput(silent);
    // Four entries for five calls: the fifth block arrives at 1024, past the tail of 1000, and
    // shows up in `skipped` instead.
    EXPECT_EQ(filter.silentCountsSeen, (std::vector<std::int64_t>{0, 256, 512, 768}));
    EXPECT_EQ(filter.skipped, std::vector<int>{256});
    // The block came with null inputs, yet ProcessBlock sees two streams, so a processor need not
    // handle silence as a missing input.
    EXPECT_EQ(filter.inputsSeen, 2) << "silent input streams of the configuration's input count";
}

TEST(CoreDSPFilterSilence, BlockWithoutOutputsIsNotCounted)
{
    CProbeFilter filter(-1);
    filter.Init(48000.0, Config());
    CBlockBuffers buffers(256);
    filter.Process(buffers.block);
    CAudioBlock noOutputs;
    noOutputs.sampleCount = 256;
    // The tail is endless and the filter active, so only the lack of outputs can cause the false.
    // The count stays at 0, so such a call uses up none of the tail.
    EXPECT_FALSE(filter.ProcessSilentInput(noOutputs));
    EXPECT_EQ(filter.GetSilentSampleCount(), 0);
}

TEST(CoreDSPFilterSilence, MIDIEventsKeepOnlyMIDIHandlersRunning)
{
    Orvel::Audio::MIDI::CMIDIEventCollection events(1);
    for (const bool handles : {false, true})
    {
        // Tail 0 and no real block beforehand: without the events both filters would be skipped,
        // so the result depends on handlesMIDI alone.
        CProbeFilter filter(0);
        filter.handlesMIDI = handles;
        filter.Init(48000.0, Config());
        CBlockBuffers buffers(64);
        CAudioBlock silent = buffers.block;
        silent.inputs = nullptr;
        silent.midiInput = &events;
        EXPECT_EQ(filter.ProcessSilentInput(silent), handles);
    }
    CProbeFilter always(0);
    always.always = true;
    always.Init(48000.0, Config());
    CBlockBuffers buffers(64);
    CAudioBlock silent = buffers.block;
    silent.inputs = nullptr;
    // Needs neither events nor an earlier real block.
    EXPECT_TRUE(always.ProcessSilentInput(silent));
}

// An always-required processor (a network receiver) is processed in every
// silent block and keeps every host from resting over it; it reports output
// only when it left an output unmarked, so that what follows it may rest.
TEST(CoreDSPFilterSilence, AnAlwaysRequiredProcessorKeepsHostsAwakeAndReportsOnlyWhatItWrote)
{
    // `produced` is the return value and `wakes` whether the wake count moved. They differ in the
    // second row: a processor that marks its outputs silent reports nothing, yet still keeps hosts
    // awake.
    struct Case
    {
        const char* what;
        bool always;
        bool marksSilent;
        bool produced;
        bool wakes;
    };
    const Case cases[] = {
        {"writes its outputs", true, false, true, true},
        {"leaves its outputs marked silent", true, true, false, true},
        {"an inactive processor is skipped", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProbeFilter filter(0);
        filter.always = c.always;
        filter.marksOutputsSilent = c.marksSilent;
        filter.Init(48000.0, Config());
        CBlockBuffers buffers(64);
        CAudioBlock silent = buffers.block;
        silent.inputs = nullptr;
        for (int block = 0; block < 3; ++block)
        {
            // The count is not tied to this filter and carries over from earlier blocks, so only
            // its change across one call is tested. Each block must move it anew; one wake at the
            // start is not enough.
            const std::uint64_t wakes = GetProcessingWakeCount();
            EXPECT_EQ(filter.ProcessSilentInput(silent), c.produced);
            EXPECT_EQ(GetProcessingWakeCount() != wakes, c.wakes);
        }
        // Processed in all three blocks even where the return value was false.
        EXPECT_EQ(filter.silentCountsSeen.size(), c.always ? 3u : 0u);
    }
}

struct CChannelCase
{
    int requestedInputs;
    int index;
    int expectedInputs;
};

TEST(CoreDSPFilterInit, ChannelCountsAreClampedToTheConfiguration)
{
    // A request of 4 is cut to the 2 channels available, and 1 is kept. With no count requested,
    // index 0 selects the one-channel configuration, while 5 matches none and falls back to 2.
    const CChannelCase cases[] = {{-1, -1, 2}, {4, -1, 2}, {1, -1, 1}, {-1, 0, 1}, {-1, 5, 2}};
    for (const CChannelCase& test : cases)
    {
        CProbeFilter filter(0);
        filter.Init(44100.0, Config(256, test.requestedInputs, -1, test.index));
        EXPECT_EQ(filter.GetInputChannelCount(), test.expectedInputs)
            << "requested " << test.requestedInputs << " index " << test.index;
        // The index is kept as requested, even the 5 that matches no configuration, so it must not
        // be used as a subscript unchecked.
        EXPECT_EQ(filter.GetIOConfigurationIndex(), test.index);
    }
}

// The hook also runs when nothing changed, with false, which is how the second Init resets the
// flag. A new block size or a new sample rate alone is enough for true.
TEST(CoreDSPFilterInit, ChangedFlagFollowsTheSettings)
{
    CProbeFilter filter(0);
    filter.Init(48000.0, Config(256));
    EXPECT_TRUE(filter.changed);
    filter.Init(48000.0, Config(256));
    EXPECT_FALSE(filter.changed);
    filter.Init(48000.0, Config(512));
    EXPECT_TRUE(filter.changed);
    filter.Init(44100.0, Config(512));
    EXPECT_TRUE(filter.changed);
}

TEST(CoreDSPFilterInit, ResetInputsPushesEveryDefault)
{
    CProbeFilter filter(0);
    CFilterInitConfig config = Config();
    filter.Init(48000.0, config);
    // A plain Init sends no parameters; a filter that relies on the hook for its defaults must be
    // initialised with pushDefaultInputs.
    EXPECT_TRUE(filter.received.empty());
    config.pushDefaultInputs = true;
    // The defaults are pushed although every other setting is the same as before.
    filter.Init(48000.0, config);
    EXPECT_EQ(filter.received, (std::vector<double>{0.25, 3.0}));
}

TEST(CoreDSPFilterInit, InitMakesTheFilterInactiveAgain)
{
    CProbeFilter filter(-1);
    filter.Init(48000.0, Config());
    CBlockBuffers buffers(64);
    filter.Process(buffers.block);
    EXPECT_TRUE(filter.IsActive());
    // Same settings as before, yet the activity is dropped, so silent blocks are skipped again
    // until the next real one.
    filter.Init(48000.0, Config());
    EXPECT_FALSE(filter.IsActive());
}

TEST(CoreDSPFilterInterface, InheritedAnswers)
{
    CProbeFilter filter(0);
    filter.Init(48000.0, Config());
    EXPECT_TRUE(filter.UpdateOutputParams()) << "true even without outputs";
    EXPECT_FALSE(filter.UpdateOutputObjects());
    EXPECT_EQ(filter.GetOutputCurvesValues().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputParamsValues().GetCount(), 0);
    EXPECT_EQ(filter.GetDefaultIOConfigurationIndex(), -1);
    EXPECT_EQ(filter.GetMIDIOutput(), nullptr);

    std::unique_ptr<IFilter> clone(filter.Clone());
    ASSERT_EQ(clone->GetInputParams().GetCount(), 2);
    EXPECT_STREQ(clone->GetInputParams().GetAt(1).GetName(), "B");
    // Different addresses show that the clone has its own descriptions, which stay valid once the
    // source filter is gone.
    EXPECT_NE(&clone->GetInputParams().GetAt(0), &filter.GetInputParams().GetAt(0)) << "deep copy";
}

TEST(CoreDSPFilterInterface, UpdateInputsForwardsOnlyParameterChanges)
{
    CProbeFilter filter(0);
    filter.Init(48000.0, Config());
    CFilterProperties inputs;
    // Sizes the values and their change flags to the filter's two parameters; index 1 can be used
    // only after this.
    inputs.Resize(CFilterInputDescriptions::Of(filter));
    // Setting a value does not flag it as changed; that takes the separate SetDirty below.
    inputs.GetParamsValues().SetAt(1, 7.0);
    filter.UpdateInputs(inputs);
    EXPECT_TRUE(filter.received.empty()) << "no flag set";
    inputs.GetChanged(kInputParams).GetAt(1).SetDirty();
    filter.UpdateInputs(inputs);
    // One flag forwards the whole vector. Parameter 0 arrives as the 0.0 held in `inputs`, not as
    // its default 0.25, so a caller must fill in every value before flagging one.
    EXPECT_EQ(filter.received, (std::vector<double>{0.0, 7.0}));
}

} // namespace
