#pragma once

// An engine on fake catalogues with a 2x2 test processor, initialised on the
// test's thread (which is then its GUI thread), with counters on its events.

#include "core/base/Command.h"
#include "core/objects/MessageLog.h"
#include "engine/AudioMIDIEngine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/FakeDevices.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Orvel::Tests
{

// Counts how often an event fires.
class CEventCounter : public Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

class EngineFixture : public ::testing::Test
{
protected:
    // Builds the engine; tests add devices before calling it when resolution matters.
    void MakeEngine(int inputs = 2, int outputs = 2)
    {
        processor = std::make_unique<CEngineTestProcessor>(inputs, outputs);
        engine = std::make_unique<Audio::Engine::CAudioMIDIEngine>(audio, midi);
        engine->SetMessageLog(&log);
        engine->AttachProcessor(processor.get());
        engine->Init();
        engine->GetRunningChangedEvent().Connect(&runningChanged);
        engine->GetBufferSizeChangedEvent().Connect(&bufferSizeChanged);
        engine->GetSampleRateChangedEvent().Connect(&sampleRateChanged);
    }

    void TearDown() override
    {
        if (engine)
        {
            engine->GetRunningChangedEvent().Disconnect(&runningChanged);
            engine->GetBufferSizeChangedEvent().Disconnect(&bufferSizeChanged);
            engine->GetSampleRateChangedEvent().Disconnect(&sampleRateChanged);
        }
        engine.reset();
    }

    // Opens made through all fake sub-systems.
    int OpenCount()
    {
        int count = 0;
        for (auto* subSystem : audio.subSystems.items)
            count += static_cast<int>(dynamic_cast<CFakeSubSystem*>(subSystem)->requests.size());
        return count;
    }

    CFakeAudioSystem audio;
    CFakeMIDISystem midi;
    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<CEngineTestProcessor> processor;
    std::unique_ptr<Audio::Engine::CAudioMIDIEngine> engine;
    CEventCounter runningChanged;
    CEventCounter bufferSizeChanged;
    CEventCounter sampleRateChanged;
};

} // namespace Orvel::Tests
