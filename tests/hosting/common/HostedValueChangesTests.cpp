// Each change of a hosted plug-in's value fires its value-changed event once,
// whatever thread makes it and whatever runs meanwhile, for both formats and
// the project's test effects. A first change by the host, on a thread of its
// own, runs a listener that holds a latch; a second change comes while it is
// held: the host's set on another thread, a load, or the plug-in's own edit
// from its processing on the audio thread. Both changes fire, the second after
// the held listener, and every listener's last read is the second value. The
// audio thread never waits for the held listener: its block returns before the
// latch opens (a block that waited would meet the latch's deadline).

#include "core/base/Command.h"
#include "core/threads/SyncEvents.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Audio;
using OrvelTests::CTestVst3Module;
using OrvelTests::CTestVstModule;

// Far longer than any listener runs here: reached only when a change waited for the held listener.
constexpr int kValueLatchDeadlineMs = 10000;
// VST 2 values travel as floats.
constexpr double kValueTolerance = 1e-6;

bool NearValue(double a, double b)
{
    return std::fabs(a - b) <= kValueTolerance;
}

// One hosted plug-in and the parameter the cases change, in the parameter's own scale.
class CHostedUnderTest
{
public:
    virtual ~CHostedUnderTest() = default;
    virtual bool IsReady() const = 0;
    virtual Plugin::CParamObject& Param() = 0;
    // Saves a state whose value is Loaded(); Load restores it (on the GUI thread).
    virtual void PrepareLoad() = 0;
    virtual bool Load() = 0;
    // One block on the calling thread, in which the plug-in reports Edited() itself.
    virtual void EditFromProcessing() = 0;
    virtual bool HostSideIdle() = 0;

    double first = 0.0;
    double second = 0.0;
    double loaded = 0.0;
    double edited = 0.0;

protected:
    static void RunBlock(Plugin::IAudioProcessor& processor)
    {
        DSP::CDynamicAudioStreams in = OrvelTests::MakeTestVstStreams(2, 64);
        DSP::CDynamicAudioStreams out = OrvelTests::MakeTestVstStreams(2, 64, true);
        Plugin::CAudioProcessData block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 64;
        processor.Process(block);
    }
    static void Init(Plugin::IAudioProcessor& processor)
    {
        Plugin::CAudioInitSettings settings;
        settings.maxBlockSize = 64;
        processor.Init(48000.0, settings);
    }
};

// TestVstGain's second parameter: program 2 holds 0.8125; processReplacing sets and reports it.
class CHostedVST2 : public CHostedUnderTest
{
public:
    CHostedVST2()
    {
        first = 0.4;
        second = 0.6;
        loaded = 0.8125;
        edited = 0.7;
        if (!m_module.IsLoaded())
            return;
        m_adapter.reset(VSTHost::LoadVSTPlugin(m_module.Path(), 0));
        if (m_adapter != nullptr)
            Init(m_adapter->GetVSTProcessor());
    }
    bool IsReady() const override { return m_adapter != nullptr; }
    Plugin::CParamObject& Param() override { return m_adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(1); }
    void PrepareLoad() override {}
    bool Load() override
    {
        return const_cast<Plugin::IPreset&>(m_adapter->GetFactoryPresets()->GetAt(2)).Load();
    }
    void EditFromProcessing() override
    {
        CTestVstJournal& journal = m_module.Journal();
        float value = static_cast<float>(edited);
        __atomic_store(&journal.processValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.processSets, 1, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.reportInProcess, 1, __ATOMIC_SEQ_CST);
        RunBlock(m_adapter->GetVSTProcessor());
        __atomic_store_n(&journal.reportInProcess, 0, __ATOMIC_SEQ_CST);
    }
    bool HostSideIdle() override { return m_adapter->GetVSTProcessor().GetParamsAdapter().GetReports().IsIdle(); }

private:
    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<VSTHost::CVSTPluginAdapter> m_adapter;
};

// TestVst3Stereo's gain (plain = 10 x normalised): a preset file of 2.0; process reports it through performEdit.
class CHostedVST3 : public CHostedUnderTest
{
public:
    CHostedVST3()
    {
        first = 8.0;
        second = 4.0;
        loaded = 2.0;
        edited = 6.0;
        if (!m_module.IsLoaded())
            return;
        m_adapter = OrvelTests::LoadTestVst3(m_module, 0x01);
        if (m_adapter != nullptr)
            Init(*m_adapter->GetAudioProcessor());
    }
    bool IsReady() const override { return m_adapter != nullptr; }
    Plugin::CParamObject& Param() override { return m_adapter->GetAudioProcessor()->GetParams().GetAt(0); }
    void PrepareLoad() override
    {
        // The state is the processor's: a block takes the value there.
        Param().SetValue(loaded);
        RunBlock(*m_adapter->GetAudioProcessor());
        m_adapter->GetPresetFile().BuildData(m_preset);
    }
    bool Load() override { return m_adapter->GetPresetFile().LoadData(m_preset.data(), m_preset.size()); }
    void EditFromProcessing() override
    {
        CTestVst3Journal* journal = m_module.Journal();
        double value = edited / 10.0;
        __atomic_store(&journal->performValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->performInProcess, 1, __ATOMIC_SEQ_CST);
        RunBlock(*m_adapter->GetAudioProcessor());
        __atomic_store_n(&journal->performInProcess, 0, __ATOMIC_SEQ_CST);
    }
    bool HostSideIdle() override
    {
        VST3Host::CVST3HostParamsAdapter& params = m_adapter->GetVST3Processor().GetParamsAdapter();
        return params.GetReports().IsIdle() && params.GetOutputReports().IsIdle();
    }

private:
    CTestVst3Module m_module{"TestVst3Stereo"};
    std::unique_ptr<VST3Host::CVST3PluginAdapter> m_adapter;
    std::vector<unsigned char> m_preset;
};

// Counts the events and reads the value as each begins; with a latch, waits for it before returning.
class CValueReader : public Orvel::Core::ICommand
{
public:
    CValueReader(Plugin::CParamObject& param, Orvel::System::CEvent* latch) : m_param(param), m_latch(latch) {}
    void Execute() override
    {
        lastRead.store(m_param.GetValue());
        count.fetch_add(1);
        if (m_latch != nullptr && !m_latch->Wait(kValueLatchDeadlineMs))
            latchMissed.fetch_add(1);
    }
    std::atomic<int> count{0};
    std::atomic<int> latchMissed{0};
    std::atomic<double> lastRead{-1.0};

private:
    Plugin::CParamObject& m_param;
    Orvel::System::CEvent* m_latch;
};

enum class EFormat
{
    VST2,
    VST3
};

enum class ESecondChange
{
    SetOnAnotherThread,
    Load,
    EditFromProcessing
};

struct SValueChangeCase
{
    const char* name;
    EFormat format;
    ESecondChange second;
};

constexpr SValueChangeCase kValueChangeCases[] = {
    {"VST 2, two threads set one value", EFormat::VST2, ESecondChange::SetOnAnotherThread},
    {"VST 2, a load beside a set", EFormat::VST2, ESecondChange::Load},
    {"VST 2, the effect's edit from processing beside a set", EFormat::VST2, ESecondChange::EditFromProcessing},
    {"VST 3, two threads set one value", EFormat::VST3, ESecondChange::SetOnAnotherThread},
    {"VST 3, a preset load beside a set", EFormat::VST3, ESecondChange::Load},
    {"VST 3, the plug-in's edit from processing beside a set", EFormat::VST3, ESecondChange::EditFromProcessing},
};

class HostedValueChanges : public OrvelTests::CTestVst3AdapterTest
{
};

TEST_F(HostedValueChanges, EachChangeFiresOnceWithItsValueWhateverRunsMeanwhile)
{
    for (const SValueChangeCase& c : kValueChangeCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CHostedUnderTest> hosted;
        if (c.format == EFormat::VST2)
            hosted = std::make_unique<CHostedVST2>();
        else
            hosted = std::make_unique<CHostedVST3>();
        ASSERT_TRUE(hosted->IsReady());
        if (c.second == ESecondChange::Load)
            hosted->PrepareLoad();
        Plugin::CParamObject& param = hosted->Param();
        Orvel::System::CEvent latch;
        CValueReader held(param, &latch);
        CValueReader plain(param, nullptr);
        param.GetValueChangedEvent().AddListener(&held);
        param.GetValueChangedEvent().AddListener(&plain);

        std::thread first([&] { param.SetValue(hosted->first); });
        const bool heldRuns = Orvel::Tests::WaitFor([&] { return held.count.load() >= 1; });
        EXPECT_TRUE(heldRuns) << "the first change fired nothing";
        double expected = hosted->second;
        std::thread releaser;
        // The latch opens once the second change reached the plug-in (its event,
        // on this thread, waits for the held listener) or, for the audio thread,
        // once the block returned.
        const auto releaseWhenHolding = [&](double value) {
            releaser = std::thread([&, value] {
                Orvel::Tests::WaitFor([&] { return NearValue(param.GetValue(), value); });
                latch.Set();
            });
        };
        switch (c.second)
        {
        case ESecondChange::SetOnAnotherThread:
            releaseWhenHolding(expected);
            param.SetValue(expected);
            break;
        case ESecondChange::Load:
            expected = hosted->loaded;
            releaseWhenHolding(expected);
            EXPECT_TRUE(hosted->Load());
            break;
        case ESecondChange::EditFromProcessing:
        {
            expected = hosted->edited;
            std::thread audio([&] { hosted->EditFromProcessing(); });
            audio.join();
            EXPECT_EQ(held.count.load(), 1) << "the block ran a listener";
            break;
        }
        }
        latch.Set();
        first.join();
        if (releaser.joinable())
            releaser.join();
        Orvel::Tests::WaitFor(
            [&] { return held.count.load() >= 2 && plain.count.load() >= 2 && hosted->HostSideIdle(); });
        EXPECT_TRUE(hosted->HostSideIdle());
        EXPECT_EQ(held.latchMissed.load(), 0) << "a change waited for the held listener";
        for (const CValueReader* reader : {&held, &plain})
        {
            EXPECT_EQ(reader->count.load(), 2);
            EXPECT_NEAR(reader->lastRead.load(), expected, kValueTolerance);
        }
        EXPECT_NEAR(param.GetValue(), expected, kValueTolerance);
        Orvel::Core::ICommand* listener = &held;
        param.GetValueChangedEvent().RemoveListener(listener, false);
        listener = &plain;
        param.GetValueChangedEvent().RemoveListener(listener, false);
    }
}

} // namespace
