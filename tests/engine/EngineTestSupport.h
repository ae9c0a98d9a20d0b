/*
 * Stands in for a plug-in's audio processor: it notes what the engine asks of it and passes each
 * block to a function supplied by the test. Init keeps the rate and the settings, and the
 * configuration index kept there decides which I/O configuration is reported from then on. Starts,
 * stops and blocks are counted, so a test can tell what the engine did or wait until audio is
 * running. It has no parameters, no strings and no bypass event.
 */
#pragma once

// What the engine's tests share: a processor whose block is a function of the
// test, with the I/O configurations a test needs.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <atomic>
#include <cstdlib>
#include <functional>

namespace Orvel::Tests
{

// With a count of 0 no index is valid, and there is no object a reference could refer to, so any
// call of GetAt ends the test program.
class CNoParams : public virtual Audio::Plugin::CParamObjects
{
public:
    int GetCount() const override { return 0; }
    const Audio::Plugin::CParamObject& GetAt(int) const override { std::abort(); }
    Audio::Plugin::CParamObject& GetAt(int) override { std::abort(); }
};

// Main configuration `inputs` x `outputs`; alternatives added through GetInfo().
class CEngineTestProcessor : public Audio::Plugin::IAudioProcessor
{
public:
    using Block = std::function<void(Audio::Plugin::CAudioProcessData&)>;

    CEngineTestProcessor(int inputs, int outputs) : m_info(inputs, outputs) {}

    Audio::DSP::CProcessInfo& GetInfo() { return m_info; }
    // Nothing guards the function against a running Process, so it is set before the session
    // starts.
    void SetBlock(Block block) { m_block = std::move(block); }

    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override
    {
        // An index outside the alternatives means the main configuration: with two of them, 1
        // gives the second, while -1 or 2 gives m_info itself.
        const int index = lastInit.ioConfigurationIndex;
        if (index >= 0 && index < m_info.GetAlternativeConfigurations().GetCount())
            return m_info.GetAlternativeConfigurations().GetAt(index);
        return m_info;
    }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    void Init(double sampleRate, const Audio::Plugin::CAudioInitSettings& settings) override
    {
        ++initCount;
        lastRate = sampleRate;
        lastInit = settings;
    }
    void Start() override { ++startCount; }
    void Process(Audio::Plugin::CAudioProcessData& block) override
    {
        ++blocks;
        if (m_block)
            m_block(block);
    }
    void Reset() override {}
    void Stop() override { ++stopCount; }
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    Audio::Plugin::CParamObjects& GetParams() override { return m_params; }
    const Audio::Plugin::CConstParamObjects& GetConstParams() const override { return m_params; }
    Audio::Plugin::CStringObjects* GetStrings() override { return nullptr; }
    const Audio::Plugin::CConstStringObjects* GetConstStrings() const override { return nullptr; }
    void SetParamValue(int, double) override {}

    int initCount = 0;
    int startCount = 0;
    int stopCount = 0;
    // Atomic because the audio thread counts while the test's thread polls it.
    std::atomic<int> blocks{0};
    double lastRate = 0.0;
    Audio::Plugin::CAudioInitSettings lastInit;

private:
    Audio::DSP::CProcessInfo m_info;
    CNoParams m_params;
    Block m_block;
};

} // namespace Orvel::Tests
