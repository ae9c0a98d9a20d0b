#pragma once

// Loading a test bundle behind the plug-in adapter, on the memory backend of
// the windowing layer (the processor's update invoker lives there).

#include "hosting/vst3/VST3PluginAdapter.h"
#include "platform/winui/queue/testing.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvel::Tests
{

// The audio-module class of the bundle made with TV3_CID_TAG = tag.
inline Orvel::Platform::VST3::CVST3ClassID TestVst3ClassId(unsigned tag)
{
    return Orvel::Platform::VST3::CVST3ClassID::FromWords(0x4F52564C, 0x54563301, tag, 1);
}

inline std::unique_ptr<Orvel::Audio::VST3Host::CVST3PluginAdapter> LoadTestVst3(const CTestVst3Module& test,
                                                                                unsigned tag)
{
    return std::unique_ptr<Orvel::Audio::VST3Host::CVST3PluginAdapter>(
        Orvel::Audio::VST3Host::CVST3PluginAdapter::Load(test.BundlePath().c_str(), TestVst3ClassId(tag)));
}

// Runs the layer's messages (the processor's posted refreshes among them).
inline void PumpTestVst3Messages()
{
    Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000);
}

class CTestVst3AdapterTest : public ::testing::Test
{
protected:
    void SetUp() override { Orvel::WinUi::Testing::UseMemoryBackend(); }
};

} // namespace Orvel::Tests
