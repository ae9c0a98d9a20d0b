// Debian's LSP plug-ins (lsp-plugins-vst) through our host: real effects of
// another maker. The suites skip when the package is not installed.

#include "datamodel/processing/AudioStream.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::DSP::CDynamicAudioStreams;

const char* const kLSPFolder = "/usr/lib/vst/lsp-plugins";

std::vector<std::string> LSPModules()
{
    std::vector<std::string> paths;
    // With the error code overload a missing folder yields an empty range instead of an exception,
    // which lets the fixture treat it as not installed.
    std::error_code error;
    // lsp-plugins-vst2-*.so is the library behind every module, no effect of its own.
    for (const auto& entry : std::filesystem::directory_iterator(kLSPFolder, error))
        if (entry.path().extension() == ".so" && entry.path().filename().string().rfind("lsp-plugins-", 0) != 0)
            paths.push_back(entry.path().string());
    // Directory iteration has no defined order; sorting gives the same sequence on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string LSPPath(const char* name)
{
    return std::string(kLSPFolder) + "/" + name + ".so";
}

class LSPVST : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the tests below can rely on
        // at least one module being there.
        if (LSPModules().empty())
            GTEST_SKIP() << "lsp-plugins-vst is not installed";
    }
};

TEST_F(LSPVST, EveryModuleLoadsWithItsDescription)
{
    for (const std::string& path : LSPModules())
    {
        SCOPED_TRACE(path);
        std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(path.c_str(), 0));
        // Ends the whole test at the first module that does not load, since the lines below
        // dereference the adapter. The EXPECT checks let the loop go on to the next module.
        ASSERT_NE(adapter, nullptr);
        EXPECT_STRNE(adapter->GetProductInfo().GetName(), "");
        EXPECT_NE(std::string(adapter->GetProductInfo().GetManufacturer()).find("LSP"), std::string::npos);
        EXPECT_NE(adapter->GetVSTPluginUniqueID(), 0);
        const auto& params = adapter->GetAudioProcessor()->GetConstParams();
        for (int i = 0; i < params.GetCount(); ++i)
            EXPECT_STRNE(params.GetAt(i).GetInfo().GetName(), "") << i;
    }
}

// One second of noise in blocks of 512.
std::vector<float> RunNoise(Orvel::Audio::Plugin::IAudioProcessor& processor, int inputs, int outputs, bool* finite)
{
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> first;
    *finite = true;
    // 48000 is not a multiple of 512: the loop runs 94 times and processes 48128 samples.
    for (int done = 0; done < 48000; done += 512)
    {
        CDynamicAudioStreams in = MakeTestVstStreams(inputs, 512, true);
        for (int c = 0; c < inputs; ++c)
            for (int k = 0; k < 512; ++k)
                in.GetVector()[c].GetBuffer()[k] = noise(random);
        // Output buffers start at zero, so samples the effect does not write still count as
        // finite.
        CDynamicAudioStreams out = MakeTestVstStreams(outputs, 512, true);
        Orvel::Audio::Plugin::CAudioProcessData block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 512;
        processor.Process(block);
        for (int c = 0; c < outputs; ++c)
            for (int k = 0; k < 512; ++k)
            {
                const float sample = out.GetVector()[c].GetConstBuffer()[k];
                *finite = *finite && std::isfinite(sample);
                // Keeps the first 8 blocks of the first output, 8 * 512 = 4096 samples. With no
                // outputs the result stays empty.
                if (c == 0 && first.size() < 4096)
                    first.push_back(sample);
            }
    }
    return first;
}

TEST_F(LSPVST, NoiseThroughAFewStaysFinite)
{
    for (const char* name : {"compressor-stereo", "para-equalizer-x16-stereo", "limiter-stereo", "crossover-stereo"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(LSPPath(name).c_str(), 0));
        ASSERT_NE(adapter, nullptr);
        auto* processor = adapter->GetAudioProcessor();
        Orvel::Audio::Plugin::CAudioInitSettings settings;
        // Must not be smaller than the block size RunNoise() uses.
        settings.maxBlockSize = 512;
        processor->Init(48000.0, settings);
        bool finite = false;
        // The channel counts come from the processor because the four effects need not have the
        // same layout.
        RunNoise(*processor, processor->GetProcessInfo().GetInputs().GetCount(),
                 processor->GetProcessInfo().GetOutputs().GetCount(), &finite);
        EXPECT_TRUE(finite);
        processor->Stop();
    }
}

TEST_F(LSPVST, BypassDelaysByTheReportedLatency)
{
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(LSPPath("limiter-stereo").c_str(), 0));
    ASSERT_NE(adapter, nullptr);
    auto* processor = adapter->GetAudioProcessor();
    Orvel::Audio::Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = 512;
    processor->Init(48000.0, settings);
    // Let the effect settle and publish its latency.
    bool finite = false;
    RunNoise(*processor, 2, 2, &finite);
    const int latency = processor->GetLatency();
    ASSERT_GE(latency, 0);
    // The check below looks back one block at most, so a latency of 512 or more could not be
    // verified with two blocks.
    ASSERT_LT(latency, 512);
    RecordProperty("latency", latency);
    // Without this event the bypass would be the effect's own, and the delay measured below would
    // not be the host's.
    ASSERT_NE(processor->GetBypassChangedEvent(), nullptr) << "the effect bypasses itself";
    processor->SetBypass(true);
    // The samples form a ramp, so each output value tells which channel and which input position
    // it came from.
    CDynamicAudioStreams in = MakeTestVstStreams(2, 512);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 512, true);
    Orvel::Audio::Plugin::CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 512;
    // This pass fills the delay lines with the ramp and pushes out what was left of the noise; its
    // output is not checked.
    processor->Process(block);
    processor->Process(block); // the lines now hold the first block's input
    for (int c = 0; c < 2; ++c)
        for (int k : {0, 100, 511})
        {
            // Where the delay reaches back past the start of the block, the sample comes from the
            // end of the previous one, which held the same ramp. With a latency of 100, k = 0
            // gives source 412 and k = 511 gives 411, so the first channel must deliver 1412 and
            // 1411.
            const int source = k - latency < 0 ? 512 + k - latency : k - latency;
            // Exact comparison works because the expected values are whole numbers up to 2511,
            // which a float holds without rounding.
            EXPECT_EQ(out.GetVector()[c].GetConstBuffer()[k], float((c + 1) * 1000 + source)) << c << " " << k;
        }
    processor->Stop();
}

TEST_F(LSPVST, StateAndFilesRoundTripOnAFreshInstance)
{
    for (const char* name : {"compressor-stereo", "para-equalizer-x16-stereo"})
    {
        SCOPED_TRACE(name);
        const std::string path = LSPPath(name);
        std::unique_ptr<CVSTPluginAdapter> source(LoadVSTPlugin(path.c_str(), 0));
        ASSERT_NE(source, nullptr);
        auto& params = source->GetAudioProcessor()->GetParams();
        // Sets up to eight parameters to different values, from 0.3 for the first to 0.65 for the
        // eighth, so swapped parameters would show.
        for (int i = 0; i < params.GetCount() && i < 8; ++i)
            params.GetAt(i).SetValue(0.3 + 0.05 * i);
        Orvel::Serialization::CMemDataObject state;
        ASSERT_TRUE(source->Serialize(state));
        // Taken after the state from the same unchanged instance, so all three forms describe the
        // same settings.
        const std::vector<unsigned char> program = source->GetBankFile().BuildProgramFile();
        const std::vector<unsigned char> bank = source->GetBankFile().BuildBankFile();

        std::unique_ptr<CVSTPluginAdapter> fresh(LoadVSTPlugin(path.c_str(), 0));
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(fresh->DeSerialize(state));
        Orvel::Serialization::CMemDataObject again;
        ASSERT_TRUE(fresh->Serialize(again));
        // Two records are compared through their flat bytes; each buffer is sized by its own
        // record, so a difference in length fails the comparison as well.
        std::vector<unsigned char> stateBytes(state.GetFlatSize());
        std::vector<unsigned char> againBytes(again.GetFlatSize());
        std::size_t written = stateBytes.size();
        state.WriteFlat(stateBytes.data(), written);
        written = againBytes.size();
        again.WriteFlat(againBytes.data(), written);
        EXPECT_EQ(againBytes, stateBytes);

        std::unique_ptr<CVSTPluginAdapter> fromProgram(LoadVSTPlugin(path.c_str(), 0));
        ASSERT_TRUE(fromProgram->GetBankFile().LoadData(program.data(), program.size()));
        // Building the file again from the loaded instance must give the same bytes, which shows
        // that nothing was lost or rounded on the way in.
        EXPECT_EQ(fromProgram->GetBankFile().BuildProgramFile(), program);
        // Another new instance, so that nothing loaded from the program file can make the bank
        // test pass.
        std::unique_ptr<CVSTPluginAdapter> fromBank(LoadVSTPlugin(path.c_str(), 0));
        ASSERT_TRUE(fromBank->GetBankFile().LoadData(bank.data(), bank.size()));
        EXPECT_EQ(fromBank->GetBankFile().BuildBankFile(), bank);
    }
}

} // namespace
