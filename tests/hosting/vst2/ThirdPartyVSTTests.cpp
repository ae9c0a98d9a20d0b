// Effects of other makers through our host beside each other: two of Debian's
// zam-plugins and two of its LSP plug-ins (lsp-plugins-vst). Program files
// saved and loaded back, a parameter reset after a restore heard in the
// output, a knob turned and states loaded on this thread while another one
// processes (a spy between host and effect counts what met its processing).
// Each module's tests skip when its package is not installed.

#include "datamodel/processing/AudioStream.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/hosting/vst2/VSTEffectSpy.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::DSP::CDynamicAudioStreams;

struct SThirdPartyModule
{
    const char* path;
    const char* package;
    // An index into the processor's parameter list, so each entry depends on the order in which
    // its effect publishes its parameters.
    int param;    // one whose change is heard: an output or make-up gain
    double value; // where the test turns it, away from its default
};

const SThirdPartyModule kThirdPartyModules[] = {
    {"/usr/lib/vst/ZamComp-vst.so", "zam-plugins", 5, 0.5},   // Makeup
    {"/usr/lib/vst/ZamEQ2-vst.so", "zam-plugins", 10, 0.8},   // Master Gain
    {"/usr/lib/vst/lsp-plugins/compressor-stereo.so", "lsp-plugins-vst", 2, 0.8},         // g_out
    {"/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so", "lsp-plugins-vst", 2, 0.9}, // g_out
};

// Used both as the announced maximum block size and as the size of each processed block, which
// keeps the two in step.
constexpr int kThirdPartyBlock = 512;

// Noise blocks through a processor; the answer is the RMS of the first output.
class CThirdPartyNoise
{
public:
    explicit CThirdPartyNoise(Orvel::Audio::Plugin::IAudioProcessor& processor)
        : m_processor(processor), m_inputs(processor.GetProcessInfo().GetInputs().GetCount()),
          m_outputs(processor.GetProcessInfo().GetOutputs().GetCount())
    {
    }

    // The generator starts afresh from the seed on each call, so equal seeds give equal input and
    // two results can be compared. The effect's own state carries over between calls. blocks must
    // be above zero, since the mean is divided by it.
    double Run(int blocks, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            CDynamicAudioStreams in = MakeTestVstStreams(m_inputs, kThirdPartyBlock, true);
            for (int c = 0; c < m_inputs; ++c)
                for (int k = 0; k < kThirdPartyBlock; ++k)
                    in.GetVector()[c].GetBuffer()[k] = noise(random);
            CDynamicAudioStreams out = MakeTestVstStreams(m_outputs, kThirdPartyBlock, true);
            Orvel::Audio::Plugin::CAudioProcessData block;
            block.inputs = &in;
            block.outputs = &out;
            block.sampleCount = kThirdPartyBlock;
            m_processor.Process(block);
            for (int c = 0; c < m_outputs; ++c)
                for (int k = 0; k < kThirdPartyBlock; ++k)
                {
                    const float sample = out.GetVector()[c].GetConstBuffer()[k];
                    // Stays false once a bad sample was seen, across later calls too, so one check
                    // at the end covers all runs.
                    finite = finite && std::isfinite(sample);
                    if (c == 0)
                        sum += double(sample) * sample;
                }
        }
        // The root of the mean square over all samples of the first output. A constant output of
        // 0.5 gives a mean of 0.25 and a result of 0.5.
        return std::sqrt(sum / (double(blocks) * kThirdPartyBlock));
    }

    bool finite = true;

private:
    // Held by reference, so the adapter that owns the processor must outlive this object.
    Orvel::Audio::Plugin::IAudioProcessor& m_processor;
    int m_inputs;
    int m_outputs;
};

class ThirdPartyVST : public testing::TestWithParam<SThirdPartyModule>
{
protected:
    void SetUp() override
    {
        // Comes before the folder is chosen, so a skipped test leaves m_folder empty.
        if (!std::filesystem::exists(GetParam().path))
            GTEST_SKIP() << GetParam().package << " is not installed (" << GetParam().path << ")";
        // The process id keeps test processes that run at the same time out of each other's files.
        m_folder = std::filesystem::temp_directory_path() / ("orvel-thirdparty-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when there is no folder to remove.
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }

    // Gives an instance that is ready to process, or null for the caller to assert on. Each test
    // stops the processors it got from here.
    std::unique_ptr<CVSTPluginAdapter> Load()
    {
        std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(GetParam().path, 0));
        if (adapter != nullptr)
        {
            Orvel::Audio::Plugin::CAudioInitSettings settings;
            settings.maxBlockSize = kThirdPartyBlock;
            adapter->GetAudioProcessor()->Init(48000.0, settings);
        }
        return adapter;
    }
    Orvel::Audio::Plugin::CParamObject& Param(CVSTPluginAdapter& adapter)
    {
        return adapter.GetAudioProcessor()->GetParams().GetAt(GetParam().param);
    }

    std::filesystem::path m_folder;
};

TEST_P(ThirdPartyVST, AProgramFileSavedLoadsBackIntoAFreshInstance)
{
    std::unique_ptr<CVSTPluginAdapter> source = Load();
    ASSERT_NE(source, nullptr);
    // Param() indexes the list without a check, so the table's index is verified first.
    ASSERT_GT(source->GetAudioProcessor()->GetParams().GetCount(), GetParam().param);
    Param(*source).SetValue(GetParam().value);
    const std::string file = (m_folder / "program.fxp").string();
    ASSERT_TRUE(source->GetBankFile().SaveFile(file.c_str()));

    std::unique_ptr<CVSTPluginAdapter> fresh = Load();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->GetBankFile().LoadFile(file.c_str()));
    // The tolerance leaves room for the value passing through a float on its way to the effect and
    // back.
    EXPECT_NEAR(Param(*fresh).GetValue(), GetParam().value, 1e-6);
    const auto& sourceParams = source->GetAudioProcessor()->GetConstParams();
    const auto& freshParams = fresh->GetAudioProcessor()->GetConstParams();
    // Goes over all parameters, not just the one that was turned, to catch values that a load
    // shifts or leaves at their defaults.
    for (int i = 0; i < sourceParams.GetCount(); ++i)
        EXPECT_NEAR(freshParams.GetAt(i).GetValue(), sourceParams.GetAt(i).GetValue(), 1e-6) << i;
    EXPECT_EQ(fresh->GetBankFile().BuildProgramFile(), source->GetBankFile().BuildProgramFile());
    source->GetAudioProcessor()->Stop();
    fresh->GetAudioProcessor()->Stop();
}

TEST_P(ThirdPartyVST, AParameterResetAfterARestoreIsHeard)
{
    std::unique_ptr<CVSTPluginAdapter> source = Load();
    ASSERT_NE(source, nullptr);
    Param(*source).SetValue(GetParam().value);
    Orvel::Serialization::CMemDataObject state;
    ASSERT_TRUE(source->Serialize(state));

    std::unique_ptr<CVSTPluginAdapter> restored = Load();
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->DeSerialize(state));
    EXPECT_NEAR(Param(*restored).GetValue(), GetParam().value, 1e-6);
    // One noise object serves all four runs, so its finite flag covers the sound before and after
    // the reset.
    CThirdPartyNoise noise(*restored->GetAudioProcessor());
    noise.Run(20, 1); // settles the effect's envelopes
    // Measured with seed 2 after settling with seed 1. The same pair of seeds is used after the
    // reset, which leaves the parameter as the intended difference between the two measurements.
    // Each run is 20 * 512 = 10240 samples, about 0.2 seconds.
    const double turned = noise.Run(20, 2);
    // Back to the effect's own default, the value it was opened with.
    const double byDefault = Param(*restored).GetInfo().GetDefault();
    // If the default lay close to the turned value, the reset would make no audible difference and
    // the comparison below would mean nothing.
    ASSERT_GT(std::abs(byDefault - GetParam().value), 0.05);
    Param(*restored).SetValue(byDefault);
    // Lets the effect move away from the turned setting before it is measured again.
    noise.Run(20, 1);
    const double reset = noise.Run(20, 2);
    EXPECT_TRUE(noise.finite);
    RecordProperty("rms_turned", std::to_string(turned));
    RecordProperty("rms_reset", std::to_string(reset));
    // The levels must differ by more than 5% of the louder one: 0.10 against 0.08 differs by 0.02,
    // well above the 0.005 required.
    EXPECT_GT(std::abs(turned - reset), 0.05 * std::max(turned, reset)) << turned << " " << reset;
    restored->GetAudioProcessor()->Stop();
    source->GetAudioProcessor()->Stop();
}

TEST_P(ThirdPartyVST, AKnobTurnedOnThisThreadWhileAnotherProcesses)
{
    std::unique_ptr<CVSTPluginAdapter> adapter = Load();
    ASSERT_NE(adapter, nullptr);
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    // The thread works on this function's locals by reference, so it has to be joined before they
    // go out of scope.
    std::thread audio([&] {
        CThirdPartyNoise noise(*adapter->GetAudioProcessor());
        while (running.load())
        {
            // One block per call, so the running flag is looked at after each block; the block
            // count serves as seed to vary the noise.
            noise.Run(1, unsigned(blocks.load()));
            blocks.fetch_add(1);
        }
        // Copied once after the loop, because the flag inside the noise object is a plain bool
        // that belongs to this thread. It is read after the join.
        finite = noise.finite;
    });
    // The knob is turned only after a block has gone through, so the changes fall into a time when
    // processing is under way.
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return blocks.load() > 0; }));
    Orvel::Audio::Plugin::CParamObject& knob = Param(*adapter);
    // 20 sweeps of 51 steps from 0 to 1 make 1020 changes in quick succession.
    for (int sweep = 0; sweep < 20; ++sweep)
        for (int step = 0; step <= 50; ++step)
            knob.SetValue(step / 50.0);
    knob.SetValue(GetParam().value);
    AEffect* effect = adapter->GetEffect();
    const float wanted = static_cast<float>(GetParam().value);
    // Asks the effect itself and polls, since a change made while audio runs need not have arrived
    // there when SetValue() returns. The audio thread is still running at this point, so blocks
    // that may be needed to deliver it keep coming.
    EXPECT_TRUE(Orvel::Tests::WaitFor([&] {
        return std::abs(effect->getParameter(effect, GetParam().param) - wanted) < 1e-6f;
    }));
    running.store(false);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_NEAR(knob.GetValue(), GetParam().value, 1e-6);
    adapter->GetAudioProcessor()->Stop();
}

// The framework's load paths, each 50 times, while another thread processes
// noise: programs as presets (a single one made current again), the state record,
// the program and bank files, a bank saved. No call that changes the effect
// meets its processing, and while banks are saved every block processes the
// program the audio was on.
TEST_P(ThirdPartyVST, StatesLoadedWhileAnotherThreadProcessesNeverMeetItsProcessing)
{
    constexpr int kLoads = 50;
    std::unique_ptr<CVSTPluginAdapter> adapter = Load();
    ASSERT_NE(adapter, nullptr);
    // Set before the state and both files are made, so each of them carries the same setting away
    // from the default.
    Param(*adapter).SetValue(GetParam().value);
    Orvel::Serialization::CMemDataObject state;
    ASSERT_TRUE(adapter->Serialize(state));
    CVSTPresetFile& files = adapter->GetBankFile();
    const std::string program = (m_folder / "spy.fxp").string();
    // Program and bank go through the same SaveFile() call; only the path tells them apart.
    const std::string bank = (m_folder / "spy.fxb").string();
    ASSERT_TRUE(files.SaveFile(program.c_str()));
    ASSERT_TRUE(files.SaveFile(bank.c_str()));
    AEffect* effect = adapter->GetEffect();
    const auto* presets = adapter->GetFactoryPresets();
    RecordProperty("programs", presets->GetCount());
    RecordProperty("chunks", (effect->flags & Orvel::Platform::VST2::effFlagsProgramChunks) != 0 ? 1 : 0);

    // Blocks of 200 us at least: the effect spends most of the time in them, as a busy one does.
    CVSTEffectSpy spy(effect, std::chrono::microseconds(200));
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        CThirdPartyNoise noise(*adapter->GetAudioProcessor());
        for (unsigned seed = 0; running.load(); ++seed)
            noise.Run(1, seed);
        finite = noise.finite;
    });
    // Without a first block on record the loads could be over before processing began, and finding
    // no collision would prove nothing.
    EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return spy.Blocks() > 0; }));
    // With a single program, the same one made current again.
    const auto loadPreset = [&](int k) {
        // Cycles through the programs: with 3 of them k runs 0, 1, 2, 0 and so on. The count must
        // not be zero here, as it is the divisor.
        return const_cast<Orvel::Audio::Plugin::IPreset&>(presets->GetAt(k % presets->GetCount())).Load();
    };
    // Each entry takes the round number and answers whether the load worked, which lets one loop
    // drive all the kinds. Only the program change makes use of the number.
    const std::pair<const char*, std::function<bool(int)>> kinds[] = {
        {"program_change", loadPreset},
        {"state_record", [&](int) { return adapter->DeSerialize(state); }},
        {"program_file", [&](int) { return files.LoadFile(program.c_str()); }},
        {"bank_file", [&](int) { return files.LoadFile(bank.c_str()); }},
        {"bank_save", [&](int) { return files.SaveFile(bank.c_str()); }},
    };
    for (const auto& [kind, load] : kinds)
    {
        // Leaves out effects without programs, for which loadPreset would divide by zero.
        if (std::string(kind) == "program_change" && presets->GetCount() < 1)
            continue;
        const bool save = std::string(kind) == "bank_save";
        // Only saving must leave the current program alone; the loads may change it. The spy is
        // therefore told which program to expect just before the saves, as the effect reports it
        // at that moment.
        if (save)
            spy.ExpectProgram(
                static_cast<int>(effect->dispatcher(effect, Orvel::Platform::VST2::effGetProgram, 0, 0, nullptr, 0.0f)));
        // The spy's count runs on over all kinds, so the difference from this value gives the
        // collisions of the current kind.
        const int before = spy.ChangesDuringProcess();
        for (int k = 0; k < kLoads; ++k)
            if (!load(k))
            {
                ADD_FAILURE() << kind << " " << k << " failed";
                // One failure ends this kind only; the collisions met so far are still checked,
                // and the next kind follows.
                break;
            }
        const int met = spy.ChangesDuringProcess() - before;
        RecordProperty(std::string(kind) + "_loads", kLoads);
        RecordProperty(std::string(kind) + "_met_a_block", met);
        EXPECT_EQ(met, 0) << kind << ", the last change that met a block: " << spy.LastChangeDuringProcess();
        if (save)
        {
            RecordProperty("bank_save_blocks_off_program", spy.BlocksOffProgram());
            EXPECT_EQ(spy.BlocksOffProgram(), 0);
            // -1 is no valid program index and takes the expectation back once the saves are done.
            spy.ExpectProgram(-1);
        }
    }
    running.store(false);
    // The join comes before Stop(), so the processor is not stopped while a block is still in it,
    // and before finite is read, which the thread sets as its last step.
    audio.join();
    EXPECT_TRUE(finite.load());
    adapter->GetAudioProcessor()->Stop();
}

std::string ThirdPartyModuleName(const testing::TestParamInfo<SThirdPartyModule>& info)
{
    std::string name = std::filesystem::path(info.param.path).stem().string();
    // GoogleTest accepts only letters, digits and underscores in parameter names, so ZamComp-vst
    // becomes ZamComp_vst. The names must also be unique, so two modules in the table may not
    // share a file name even if their folders differ.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Modules, ThirdPartyVST, testing::ValuesIn(kThirdPartyModules), ThirdPartyModuleName);

} // namespace
