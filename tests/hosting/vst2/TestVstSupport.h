#pragma once

// The test effects (tests/hosting/plugins) as the tests reach them: the
// module's path and its journal, read through dlsym from a handle of the
// test's own (the host loads the same module, so both share one copy).

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/TransportInfo.h"
#include "tests/hosting/plugins/TestVstJournal.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace Orvel::Tests
{

inline std::string TestVstPath(const char* name)
{
    return std::string(ORVEL_TEST_VST_DIR) + "/" + name + ".so";
}

// Holds the module loaded for the whole test and resets its journal to the
// defaults the effect starts with.
class CTestVstModule
{
public:
    explicit CTestVstModule(const char* name) : m_path(TestVstPath(name))
    {
        m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr)
            return;
        auto journal = reinterpret_cast<TestVstJournalProc>(dlsym(m_handle, "OrvelTestVstJournal"));
        m_journal = journal != nullptr ? journal() : nullptr;
        if (m_journal == nullptr)
            return;
        std::memset(m_journal, 0, sizeof(*m_journal));
        m_journal->latency = 64;
        std::strcpy(m_journal->effectName, "Test Gain");
    }
    ~CTestVstModule()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    CTestVstModule(const CTestVstModule&) = delete;
    CTestVstModule& operator=(const CTestVstModule&) = delete;

    const char* Path() const { return m_path.c_str(); }
    CTestVstJournal& Journal() { return *m_journal; }
    bool IsLoaded() const { return m_journal != nullptr; }

private:
    std::string m_path;
    void* m_handle = nullptr;
    CTestVstJournal* m_journal = nullptr;
};

// A transport with settable fields.
class CTestVstTransport : public Orvel::Audio::ITransportInfo
{
public:
    double tempo = 120.0;
    int numerator = 3;
    int denominator = 8;
    bool playing = true;
    std::int64_t position = 4800;
    double ppq = 2.5;
    double barStart = 1.5;
    int smpteRate = Orvel::Audio::kSMPTE25fps;
    double smpteOffset = 2.0;

    double GetTempo() const override { return tempo; }
    std::int32_t GetTimeSigNumerator() const override { return numerator; }
    std::int32_t GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return position; }
    double GetTimePosition() const override { return 0.0; }
    double GetPPQPosition() const override { return ppq; }
    double GetBarStartPPQPosition() const override { return barStart; }
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return smpteRate; }
    double GetSMPTEOffset() const override { return smpteOffset; }
};

// `channels` streams of `frames` samples, sample k of channel c = (c + 1) * 1000 + k.
inline Orvel::Audio::DSP::CDynamicAudioStreams MakeTestVstStreams(int channels, int frames, bool silent = false)
{
    Orvel::Audio::DSP::CDynamicAudioStreams streams;
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
    {
        auto& stream = streams.GetVector()[c];
        stream.SetSamplesCount(frames, false);
        for (int k = 0; k < frames; ++k)
            stream.GetBuffer()[k] = silent ? 0.0f : static_cast<float>((c + 1) * 1000 + k);
    }
    return streams;
}

} // namespace Orvel::Tests
