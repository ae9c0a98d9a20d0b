/*
 * Supplies the processor, the plug-in around it and the stream helpers that hosting tests share. A
 * test makes its streams with MakeStreams, runs them through the code under test, reads the result
 * with SamplesOf and then looks at the processor's public fields. The "seen" fields describe the
 * latest block, while the counters add up over the object's life; Reset clears neither.
 */
#pragma once

// A small processor for hosting tests: output j = input min(j, inputs - 1) +
// 100 x (j + 1), written output by output (so an output that shares a buffer
// with an input read later spoils it, as a real in-place processor would). It
// records what it was given and can send one MIDI event per block.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/processing/TransportInfo.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace Orvel::Tests
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;
using Orvel::Audio::Plugin::CConstParamObjects;
using Orvel::Audio::Plugin::CConstStringObjects;
using Orvel::Audio::Plugin::CParamObject;
using Orvel::Audio::Plugin::CParamObjects;
using Orvel::Audio::Plugin::CStringObjects;
using Orvel::Audio::Plugin::IAudioProcessor;

// An empty parameter list has no valid index, so reaching either GetAt stops the test run at once
// rather than returning a made-up parameter.
class CNoParams : public virtual CParamObjects
{
public:
    int GetCount() const override { return 0; }
    const CParamObject& GetAt(int) const override { std::abort(); }
    CParamObject& GetAt(int) override { std::abort(); }
};

class CTestProcessor : public IAudioProcessor
{
public:
    // The channel counts given here are what the processor reports. Process doesn't consult them;
    // it follows the streams in the block, which is how tests can tell what a host passed.
    CTestProcessor(int inputs, int outputs, int latency = 0) : m_info(inputs, outputs), m_latency(latency) {}

    const IProcessInfo& GetProcessInfo() const override { return m_info; }
    const IIOConfiguration& GetCurrentIOConfiguration() const override { return m_info; }
    int GetTailSize() const override { return tail; }
    int GetLatency() const override { return m_latency; }
    void SetLatency(int latency) { m_latency = latency; }
    void Init(double, const CAudioInitSettings&) override
    {
        ++initCount;
        // Calling an empty std::function throws, so the hook is tested first. It runs after the
        // count has gone up.
        if (onInit)
            onInit();
    }
    void Start() override { running = true; }
    void Process(CAudioProcessData& block) override
    {
        ++processCount;
        // Records are taken before the early return below, so a block without outputs still
        // counts. A missing stream set is recorded as -1, which keeps it apart from an empty one,
        // recorded as 0.
        seenInputs = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        seenOutputs = block.outputs != nullptr ? block.outputs->GetCount() : -1;
        seenMIDI = block.midiInput != nullptr ? block.midiInput->GetCount() : -1;
        seenPosition = block.transport != nullptr ? block.transport->GetSamplePosition() : -1;
        seenOffline = block.offline ? 1 : 0;
        if (block.outputs == nullptr)
            return;
        for (int j = 0; j < block.outputs->GetCount(); ++j)
        {
            IAudioStream& out = block.outputs->GetAt(j);
            const IAudioStream* in = nullptr;
            // Spare outputs repeat the last input: with one input and two outputs, both read input
            // 0. With no inputs the source is 0, so the outputs hold 100 and 200.
            if (block.inputs != nullptr && block.inputs->GetCount() > 0)
                in = &block.inputs->GetAt(std::min(j, block.inputs->GetCount() - 1));
            // One look-up of each buffer and stride per channel: the fuzz target
            // of the I/O maps runs blocks of thousands of channels.
            float* samples = out.GetBuffer();
            const int outStride = out.GetStride();
            const float* inSamples = in != nullptr ? in->GetConstBuffer() : nullptr;
            const int inStride = in != nullptr ? in->GetStride() : 0;
            for (int k = 0; k < block.sampleCount; ++k)
            {
                // Sample k is read before it is written, so an output sharing the buffer of its
                // own input still comes out right; the harm comes when a later output reads that
                // buffer.
                const float x = in != nullptr ? inSamples[k * inStride] : 0.0f;
                samples[k * outStride] = x + 100.0f * static_cast<float>(j + 1);
            }
        }
    }
    void Reset() override {}
    void Stop() override { running = false; }
    void SetBypass(bool bypass) override { m_bypassed = bypass; }
    bool IsBypassed() const override { return m_bypassed; }
    Orvel::Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    CParamObjects& GetParams() override { return m_params; }
    const CConstParamObjects& GetConstParams() const override { return m_params; }
    CStringObjects* GetStrings() override { return nullptr; }
    const CConstStringObjects* GetConstStrings() const override { return nullptr; }
    // Keeps just the latest call and changes no parameter, since the processor has none.
    void SetParamValue(int index, double value) override
    {
        lastParamIndex = index;
        lastParamValue = value;
    }

    int tail = 0;
    int initCount = 0;
    // Run by every Init (a processor that starts again from its defaults).
    std::function<void()> onInit;
    int processCount = 0;
    // Here -2 means that Process has not run yet, as opposed to -1 for a block that lacked the
    // item.
    int seenInputs = -2;
    int seenOutputs = -2;
    int seenMIDI = -2;
    std::int64_t seenPosition = -2;
    int seenOffline = -1;
    bool running = false;
    int lastParamIndex = -1;
    double lastParamValue = 0.0;

private:
    CProcessInfo m_info;
    int m_latency;
    bool m_bypassed = false;
    CNoParams m_params;
};

// A plug-in around a test processor, with a product category.
class CTestPlugin : public Orvel::Audio::Plugin::IAudioPlugin
{
public:
    CTestPlugin(int inputs, int outputs, int latency = 0, int category = kCategoryNotSpecified)
        : processor(inputs, outputs, latency)
    {
        m_info.SetCategory(category);
    }

    const Orvel::DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_info; }
    const char* GetFormatName() const override { return "Built-In"; }
    // The processor is a member, so this pointer is valid for as long as the plug-in lives.
    IAudioProcessor* GetAudioProcessor() override { return &processor; }
    Orvel::Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Orvel::Core::IConstVector<Orvel::Audio::Plugin::IPreset>* GetFactoryPresets() override { return nullptr; }
    Orvel::DataModel::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    Orvel::DataModel::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    Orvel::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    Orvel::Audio::Plugin::IObjectStateLock* GetStateLock() override { return nullptr; }
    Orvel::Core::IEventProvider* GetParamsChangedEvent() override { return nullptr; }
    const Orvel::Core::IConstCapture* GetEditCapture() override { return nullptr; }
    // Storing a plug-in reports failure, so a test that needs saved state can't use this class for
    // it.
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return false; }

    CTestProcessor processor;

private:
    CFilterProductInfo m_info{"Orvel", "Test plug-in"};
};

// `channels` owned streams of `n` samples, sample k of channel c = value(c, k).
template <class Value>
CDynamicAudioStreams MakeStreams(int channels, int n, Value value)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
    {
        // Sized before it is filled; the loop then writes all n samples, taking them as adjacent
        // in the buffer.
        streams.GetVector()[c].SetSamplesCount(n, false);
        for (int k = 0; k < n; ++k)
            streams.GetVector()[c].GetBuffer()[k] = value(c, k);
    }
    return streams;
}

// Steps by the stride, so it also reads a stream whose samples are not adjacent, such as one
// channel of interleaved audio, and returns them packed.
inline std::vector<float> SamplesOf(const IAudioStream& stream)
{
    std::vector<float> out(static_cast<std::size_t>(stream.GetSamplesCount()));
    for (int k = 0; k < stream.GetSamplesCount(); ++k)
        out[static_cast<std::size_t>(k)] = stream.GetConstBuffer()[k * stream.GetStride()];
    return out;
}

} // namespace Orvel::Tests
