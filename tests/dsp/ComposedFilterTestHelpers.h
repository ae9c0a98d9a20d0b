/*
 * Gives tests of composed filters known input, a known transport and a child that reports what
 * reached it. MakeInitConfig builds the settings for a filter's Init; RunBlock then sends one
 * block through either Process or ProcessSilentInput and returns copies of the outputs. A
 * CTransportProbe inside the composed filter shows whether the block's transport and request were
 * passed on. RunBlock keeps nothing between calls, so any state carried from block to block is the
 * filter's own.
 */
#pragma once

// Blocks, transports and a transport-recording child for the tests of the
// composed filters (parallel branches and chains).

#include "datamodel/processing/TransportInfo.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/dsp/DSPTestStreams.h"

#include <vector>

namespace Orvel::Tests
{

struct CFixedTransport : public Orvel::Audio::ITransportInfo
{
    // The three positions agree with each other: 48000 samples are one second at 48 kHz, and one
    // second at tempo 120 is two quarter notes. They are separate fields, so a test that moves one
    // has to move the others to keep them consistent.
    std::int64_t samples = 48000;
    double seconds = 1.0;
    double ppq = 2.0;

    double GetTempo() const override { return 120.0; }
    std::int32_t GetTimeSigNumerator() const override { return 4; }
    std::int32_t GetTimeSigDenominator() const override { return 4; }
    bool IsPlaying() const override { return true; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return samples; }
    double GetTimePosition() const override { return seconds; }
    double GetPPQPosition() const override { return ppq; }
    double GetBarStartPPQPosition() const override { return 0.0; }
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

// A test child that records the sample position of the transport of its last block (-1: none).
class CTransportProbe : public CTestFilter
{
public:
    using CTestFilter::CTestFilter;

    void Process(CAudioBlock& block) override
    {
        Record(block);
        CTestFilter::Process(block);
    }
    bool ProcessSilentInput(CAudioBlock& block) override
    {
        Record(block);
        return CTestFilter::ProcessSilentInput(block);
    }

    std::int64_t seenPosition = -1;
    // Starts at 0 while RunBlock sends -1 by default, so even a default block leaves a trace here.
    std::int32_t seenRequest = 0;

private:
    void Record(const CAudioBlock& block)
    {
        // Copies the position instead of keeping the pointer, so the transport may be gone when
        // the test looks. A block without transport sets -1 again over an earlier position.
        seenPosition = block.transport != nullptr ? block.transport->GetSamplePosition() : -1;
        seenRequest = block.request;
    }
};

inline CFilterInitConfig MakeInitConfig(int inputs, int outputs, int maxBlock)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = maxBlock;
    config.maxVariations = 1;
    config.inputChannels = inputs;
    config.outputChannels = outputs;
    return config;
}

// Runs one block of `inputs` (one vector per channel; none: a block without
// input through ProcessSilentInput) and returns the outputs. `silentResult`
// receives ProcessSilentInput's answer.
inline std::vector<std::vector<float>> RunBlock(IFilter& filter, const std::vector<std::vector<float>>& inputs,
                                                int outputs, int n, const Orvel::Audio::ITransportInfo* transport = nullptr,
                                                bool* silentResult = nullptr, std::int32_t request = -1)
{
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    if (!inputs.empty())
        FillStreams(in, static_cast<int>(inputs.size()), n, [&](int c, int k) {
            // The index is unchecked: each input vector needs at least n samples, and samples
            // beyond n are ignored.
            return inputs[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        });
    // Garbage that the filter must overwrite.
    FillStreams(out, outputs, n, [](int, int) { return 7.0f; });
    CAudioBlock block;
    // A block without input carries a null pointer, not an empty set of streams.
    block.inputs = inputs.empty() ? nullptr : &in;
    block.outputs = &out;
    block.sampleCount = n;
    block.transport = transport;
    block.request = request;
    if (inputs.empty())
    {
        // The answer is passed on but not acted upon; the outputs are returned either way, and
        // still hold 7.0 wherever the filter wrote nothing. With inputs present, *silentResult is
        // left untouched.
        const bool result = filter.ProcessSilentInput(block);
        if (silentResult != nullptr)
            *silentResult = result;
    }
    else
    {
        filter.Process(block);
    }
    std::vector<std::vector<float>> result;
    for (int c = 0; c < outputs; ++c)
        result.push_back(Samples(out.GetAt(c)));
    return result;
}

// One channel: an impulse of `value` at sample `at`.
inline std::vector<float> Impulse(int n, int at, float value = 1.0f)
{
    std::vector<float> samples(static_cast<std::size_t>(n), 0.0f);
    // A position outside 0 to n - 1 gives a silent channel, so -1 can stand for "no impulse".
    if (at >= 0 && at < n)
        samples[static_cast<std::size_t>(at)] = value;
    return samples;
}

inline std::vector<float> Constant(int n, float value)
{
    return std::vector<float>(static_cast<std::size_t>(n), value);
}

} // namespace Orvel::Tests
