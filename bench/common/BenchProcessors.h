#pragma once

// A processor for benchmarks that measure what surrounds a plug-in (engine
// callback, wrappers): it has no parameters and does nothing, or copies input k
// to output k, so the figures are the surrounding code's own cost. Unlike the
// engine tests' processor it counts nothing, which would add to those figures.

#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "tests/engine/EngineTestSupport.h"

#include <algorithm>

namespace Orvel::Bench
{

class CBenchProcessor : public Audio::Plugin::IAudioProcessor
{
public:
    CBenchProcessor(int channels, bool copy) : m_info(channels, channels), m_copy(copy) {}
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_info; }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    void Init(double, const Audio::Plugin::CAudioInitSettings&) override {}
    void Start() override {}
    void Process(Audio::Plugin::CAudioProcessData& block) override
    {
        if (!m_copy)
            return;
        for (int k = 0; k < block.outputs->GetCount(); ++k)
        {
            const Audio::DSP::IAudioStream& in = block.inputs->GetAt(k);
            const float* source = in.GetConstBuffer();
            float* out = block.outputs->GetAt(k).GetBuffer();
            if (in.GetStride() == 1)
                std::copy(source, source + block.sampleCount, out);
            else
                for (int i = 0; i < block.sampleCount; ++i)
                    out[i] = source[i * in.GetStride()];
        }
    }
    void Reset() override {}
    void Stop() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    Audio::Plugin::CParamObjects& GetParams() override { return m_params; }
    const Audio::Plugin::CConstParamObjects& GetConstParams() const override { return m_params; }
    Audio::Plugin::CStringObjects* GetStrings() override { return nullptr; }
    const Audio::Plugin::CConstStringObjects* GetConstStrings() const override { return nullptr; }
    void SetParamValue(int, double) override {}

private:
    Audio::DSP::CProcessInfo m_info;
    bool m_copy;
    Tests::CNoParams m_params;
};

} // namespace Orvel::Bench
