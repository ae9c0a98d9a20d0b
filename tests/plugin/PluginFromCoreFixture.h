#pragma once

// A plug-in made from a test core: the core that records what reaches it, host
// streams, probes of the model's commands and preset hooks, and the fixture
// that builds them in temporary user folders.

#include <gtest/gtest.h>

#include <functional>

#include "core/timers/MessageLoop.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/values/DSPStateProperty.h"
#include "tests/common/WaitFor.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/plugin/TempUserFolders.h"
#include "tests/plugin/TestCoreState.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests::PluginFromCore
{

using namespace Orvel::Audio::Plugin;
using Orvel::Audio::DSP::CAudioBlock;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::DSP::IAudioStream;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CTestFilter;

constexpr double kRate = 48000.0;

// The test core as a real core takes its inputs: from the block's input set.
// It records the events and the slope of its first parameter.
class CBlockCore : public CTestFilter
{
public:
    CBlockCore(int inputs, int outputs) : CTestFilter(inputs, outputs) { eventTimes.reserve(4096); }
    ~CBlockCore() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }

    void Process(CAudioBlock& block) override
    {
        TakeInputs(block);
        seenOffline = block.offline ? 1 : 0;
        seenDelayed = block.delayedMidiInput;
        CTestFilter::Process(block);
    }
    bool ProcessSilentInput(CAudioBlock& block) override
    {
        TakeInputs(block);
        seenOffline = block.offline ? 1 : 0;
        return CTestFilter::ProcessSilentInput(block);
    }

    void UpdateInputs(const Orvel::Audio::DSP::IConstFilterProperties& inputs) override
    {
        if (onInputs)
            onInputs(inputs);
        CTestFilter::UpdateInputs(inputs);
    }

    // A core with an internal state object answers GetMIDIOutput with it.
    void* GetMIDIOutput() override
    {
        return hasState ? static_cast<Orvel::Serialization::ISerializable*>(&stateObject) : nullptr;
    }
    void OnIdle() override { ++idles; }
    void OnEditorChanged() override { ++editorChanges; }

    bool hasState = false;
    // The offline flag of the last block: -1 before the first.
    int seenOffline = -1;
    // Where the last block let the core queue events for later blocks.
    Orvel::Audio::MIDI::IMIDITarget* seenDelayed = nullptr;
    // Run with every input set the core takes, before the core records it.
    std::function<void(const Orvel::Audio::DSP::IConstFilterProperties&)> onInputs;
    Orvel::Tests::CTestCoreState stateObject;
    std::atomic<int> idles{0};
    std::atomic<int> editorChanges{0};
    // Blocks that handed the core a new input set.
    int inputUpdates = 0;
    int* destroyed = nullptr;
    double firstSlope = 0.0;
    std::vector<double> eventTimes;

private:
    void TakeInputs(const CAudioBlock& block)
    {
        if (block.midiInput != nullptr)
            for (int i = 0; i < block.midiInput->GetCount(); ++i)
                eventTimes.push_back(block.midiInput->GetAt(i).GetTime());
        if (block.variations == nullptr)
            return;
        ++inputUpdates;
        UpdateInputs(*block.variations->GetEndValues());
        const auto& slopes = block.variations->GetVariations(0);
        firstSlope = slopes.GetCount() > 0 && slopes.GetAt(0).GetCount() > 0 ? slopes.GetAt(0).GetAt(0) : 0.0;
    }
};

// Host channels of one block: `count` streams of `samples`, every sample `value`.
struct CHostStreams
{
    CHostStreams(int count, int samples, float value)
    {
        streams.GetVector().SetCount(count, false);
        for (int i = 0; i < count; ++i)
        {
            streams.GetVector()[i].SetSamplesCount(samples, false);
            for (int k = 0; k < samples; ++k)
                streams.GetVector()[i].GetBuffer()[k] = value;
        }
    }
    CDynamicAudioStreams streams;
};

struct CCount : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

// Counts the model's preset hooks and where the program changes ran.
class CPresetsProbe : public IModelPresetsService
{
public:
    void LoadInitialPreset() override { ++initial; }
    void ResetPresets() override
    {
        ++resets;
        if (onReset)
            onReset();
    }
    void RunPendingProgramChanges() override
    {
        thread.store(std::this_thread::get_id());
        ++programChanges;
    }
    std::atomic<int> initial{0};
    std::atomic<int> resets{0};
    std::function<void()> onReset; // runs inside each reset
    std::atomic<int> programChanges{0};
    std::atomic<std::thread::id> thread{};
};

using Orvel::Tests::WaitFor;

class PluginFromCoreTest : public Orvel::Tests::TempUserFolders
{
protected:
    void SetUp() override
    {
        TempUserFolders::SetUp();
        settings = std::make_unique<TAudioPluginConfig<CAudioPluginDllFilePaths>>(&package);
    }
    void TearDown() override
    {
        settings.reset();
        TempUserFolders::TearDown();
    }

    // A core of `inputs` parameters ("Gain" first, 0..10, default 1), the given
    // channels and output parameters; the plug-in made from it.
    std::unique_ptr<CAudioPluginFromCore> Make(int inputs = 3, int outputs = 2, int channelsIn = 2,
                                               int channelsOut = 2, const char* hostKind = "App",
                                               Orvel::System::IThreadInvoker* invoker = nullptr,
                                               PluginModelOptions options = {},
                                               CPresetsProbe* presets = nullptr)
    {
        auto owned = std::make_unique<CBlockCore>(channelsIn, channelsOut);
        core = owned.get();
        for (int i = 0; i < inputs; ++i)
            core->AddInputParam(i == 0 ? "Gain" : ("In" + std::to_string(i)).c_str(), 0.0, 10.0, 1.0);
        for (int i = 0; i < outputs; ++i)
            core->AddOutputParam(("Out" + std::to_string(i)).c_str());
        PluginFromCoreSettings record;
        record.core = owned.release();
        record.modelOptions = options;
        auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, hostKind, invoker);
        if (presets != nullptr)
            model->SetPresetsService(std::unique_ptr<IModelPresetsService>(presets));
        return std::make_unique<CAudioPluginFromCore>(std::move(model));
    }

    static CAudioInitSettings Init(int maxBlock, int outputs = -1)
    {
        CAudioInitSettings init;
        init.maxBlockSize = maxBlock;
        init.outputChannels = outputs;
        return init;
    }

    static void Run(CAudioPluginFromCore& plugin, CHostStreams* in, CHostStreams* out, int samples,
                    bool offline = false)
    {
        CAudioProcessData block;
        block.inputs = in != nullptr ? &in->streams : nullptr;
        block.outputs = out != nullptr ? &out->streams : nullptr;
        block.sampleCount = samples;
        block.offline = offline;
        plugin.Process(block);
    }

    // One block of silence carrying a MIDI program change on channel 1, with the
    // model listening on every channel.
    static void SendProgramChange(CAudioPluginFromCore& plugin, int program)
    {
        plugin.GetModel().GetMIDIProcessor().SetProgramChangeChannel(0);
        CMIDIEvent change;
        change.GetData()[0] = 0xC0;
        change.GetData()[1] = static_cast<unsigned char>(program);
        Orvel::Audio::MIDI::CMIDIEventCollection events(1, &change);
        CHostStreams in(2, 64, 0.0f), out(2, 64, 0.0f);
        CAudioProcessData block;
        block.inputs = &in.streams;
        block.outputs = &out.streams;
        block.sampleCount = 64;
        block.midiInput = &events;
        plugin.Process(block);
    }
    // The watchdog works on the core under the process lock: so do the tests that look at it.
    template <class Work>
    static auto UnderProcessLock(CAudioPluginFromCore& plugin, Work work)
    {
        Orvel::Core::CLockGuard guard(plugin.GetModel().GetBridge().GetProcessLock());
        return work();
    }
    static void RunSilence(CAudioPluginFromCore& plugin)
    {
        CHostStreams in(2, 64, 0.0f), out(2, 64, 0.0f);
        Run(plugin, &in, &out, 64);
    }

    Orvel::Audio::Plugin::CPackageInfo package{"Zentrik", "Gritbox", ""};
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> settings;
    CBlockCore* core = nullptr;
};

} // namespace Orvel::Tests::PluginFromCore
