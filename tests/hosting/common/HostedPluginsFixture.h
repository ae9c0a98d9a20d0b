#pragma once

// One hosted plug-in of each format, the project's own test effects, behind
// one face for the tests that run the same cases on both: a parameter the
// cases change, a load that moves it, and a block in which the plug-in
// reports it itself (with its gestures and display calls, when asked).

#include "core/threads/EventProvider.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <memory>
#include <vector>

namespace Orvel::Tests
{

enum class EFormat
{
    VST2,
    VST3,
    VST3Unautomated // a parameter exposed that the plug-in does not automate
};

// One hosted plug-in and the parameter the cases change, in the parameter's own scale.
class CHostedUnderTest
{
public:
    virtual ~CHostedUnderTest() = default;
    virtual bool IsReady() const = 0;
    virtual Orvel::Audio::Plugin::CParamObject& Param() = 0;
    // Saves a state whose value is Loaded(); Load restores it (on the GUI thread).
    virtual void PrepareLoad() = 0;
    virtual bool Load() = 0;
    // One block on the calling thread, in which the plug-in reports Edited()
    // itself; `withCalls`: inside a gesture of that parameter (begin before,
    // end after), then a new display (VST 2, with io changed after it) or a
    // restart with new titles (VST 3).
    virtual void EditFromProcessing(bool withCalls = false) = 0;
    virtual bool HostSideIdle() = 0;
    // The parameter's "display_changed" event.
    virtual Orvel::Core::IEventProvider* DisplayChanged() = 0;
    // The plug-in, owned by the caller from now on (nothing else here may be asked then).
    virtual Orvel::Audio::Plugin::IAudioPlugin* TakePlugin() = 0;
    // Whether the plug-in taken was closed (any thread).
    virtual bool Closed() = 0;

    double first = 0.0;
    double second = 0.0;
    double loaded = 0.0;
    double edited = 0.0;

protected:
    static void RunBlock(Orvel::Audio::Plugin::IAudioProcessor& processor)
    {
        Orvel::Audio::DSP::CDynamicAudioStreams in = MakeTestVstStreams(2, 64);
        Orvel::Audio::DSP::CDynamicAudioStreams out = MakeTestVstStreams(2, 64, true);
        Orvel::Audio::Plugin::CAudioProcessData block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 64;
        processor.Process(block);
    }
    static void Init(Orvel::Audio::Plugin::IAudioProcessor& processor)
    {
        Orvel::Audio::Plugin::CAudioInitSettings settings;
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
        m_adapter.reset(Orvel::Audio::VSTHost::LoadVSTPlugin(m_module.Path(), 0));
        if (m_adapter != nullptr)
            Init(m_adapter->GetVSTProcessor());
    }
    bool IsReady() const override { return m_adapter != nullptr; }
    Orvel::Audio::Plugin::CParamObject& Param() override { return m_adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(1); }
    void PrepareLoad() override {}
    bool Load() override
    {
        return const_cast<Orvel::Audio::Plugin::IPreset&>(m_adapter->GetFactoryPresets()->GetAt(2)).Load();
    }
    void EditFromProcessing(bool withCalls) override
    {
        CTestVstJournal& journal = m_module.Journal();
        float value = static_cast<float>(edited);
        __atomic_store(&journal.processValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.processSets, 1, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.gesturesInProcess, withCalls ? 1 : 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.reportInProcess, 1, __ATOMIC_SEQ_CST);
        RunBlock(m_adapter->GetVSTProcessor());
        __atomic_store_n(&journal.reportInProcess, 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal.gesturesInProcess, 0, __ATOMIC_SEQ_CST);
    }
    bool HostSideIdle() override { return m_adapter->GetVSTProcessor().GetParamsAdapter().GetReports().IsIdle(); }
    Orvel::Audio::Plugin::IAudioPlugin* TakePlugin() override { return m_adapter.release(); }
    bool Closed() override { return __atomic_load_n(&m_module.Journal().closes, __ATOMIC_SEQ_CST) > 0; }
    Orvel::Core::IEventProvider* DisplayChanged() override
    {
        return Orvel::Runtime::GetInterfaceAs<Orvel::Core::IEventProvider>(
            m_adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(1).GetMetadata()->GetItems().GetObject(
                "display_changed"));
    }

private:
    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<Orvel::Audio::VSTHost::CVSTPluginAdapter> m_adapter;
};

// TestVst3Stereo's gain (plain = 10 x normalised): a preset file of 2.0; process reports it through performEdit.
// TestVst3Unautomated's gain is exposed but not automatable.
class CHostedVST3 : public CHostedUnderTest
{
public:
    explicit CHostedVST3(const char* bundle = "TestVst3Stereo", unsigned tag = 0x01) : m_module(bundle)
    {
        first = 8.0;
        second = 4.0;
        loaded = 2.0;
        edited = 6.0;
        if (!m_module.IsLoaded())
            return;
        m_adapter = LoadTestVst3(m_module, tag);
        if (m_adapter != nullptr)
            Init(*m_adapter->GetAudioProcessor());
    }
    bool IsReady() const override { return m_adapter != nullptr; }
    Orvel::Audio::Plugin::CParamObject& Param() override { return m_adapter->GetAudioProcessor()->GetParams().GetAt(0); }
    void PrepareLoad() override
    {
        // The state is the processor's: a block takes the value there.
        Param().SetValue(loaded);
        RunBlock(*m_adapter->GetAudioProcessor());
        m_adapter->GetPresetFile().BuildData(m_preset);
    }
    bool Load() override { return m_adapter->GetPresetFile().LoadData(m_preset.data(), m_preset.size()); }
    void EditFromProcessing(bool withCalls) override
    {
        CTestVst3Journal* journal = m_module.Journal();
        double value = edited / 10.0;
        __atomic_store(&journal->performValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->gesturesInProcess, withCalls ? 1 : 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->restartInProcess, withCalls ? int(Orvel::Platform::VST3::kParamTitlesChanged) : 0,
                         __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->performInProcess, 1, __ATOMIC_SEQ_CST);
        RunBlock(*m_adapter->GetAudioProcessor());
        __atomic_store_n(&journal->performInProcess, 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->gesturesInProcess, 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->restartInProcess, 0, __ATOMIC_SEQ_CST);
    }
    Orvel::Audio::Plugin::IAudioPlugin* TakePlugin() override { return m_adapter.release(); }
    // Once the module left (the adapter's last step with it), not at the component's
    // end: a destruction on another thread still touches the journal until then.
    bool Closed() override { return __atomic_load_n(&m_module.Journal()->exits, __ATOMIC_SEQ_CST) > 0; }
    Orvel::Core::IEventProvider* DisplayChanged() override
    {
        return Orvel::Runtime::GetInterfaceAs<Orvel::Core::IEventProvider>(
            m_adapter->GetVST3Processor().GetParamsAdapter().GetAdapter(0).GetDescription().GetMetadata()->GetItems().GetObject(
                "display_changed"));
    }
    bool HostSideIdle() override
    {
        Orvel::Audio::VST3Host::CVST3HostParamsAdapter& params = m_adapter->GetVST3Processor().GetParamsAdapter();
        return params.GetReports().IsIdle() && params.GetOutputReports().IsIdle();
    }

private:
    CTestVst3Module m_module;
    std::unique_ptr<Orvel::Audio::VST3Host::CVST3PluginAdapter> m_adapter;
    std::vector<unsigned char> m_preset;
};

inline std::unique_ptr<CHostedUnderTest> MakeHostedUnderTest(EFormat format)
{
    if (format == EFormat::VST2)
        return std::make_unique<CHostedVST2>();
    if (format == EFormat::VST3Unautomated)
        return std::make_unique<CHostedVST3>("TestVst3Unautomated", 0x23);
    return std::make_unique<CHostedVST3>();
}

} // namespace Orvel::Tests
