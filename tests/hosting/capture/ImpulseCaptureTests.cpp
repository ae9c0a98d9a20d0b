// The impulse capture of a slot's plug-in, on real VST 2 test effects held by
// a real plug-in property, into a temporary documents folder; the files are
// read back with libsndfile.

#include "hosting/capture/ImpulseCapture.h"

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel;
using Audio::PluginHost::CCapturePluginAsImpulseAction;
using Audio::VSTHost::CVSTPluginPropertyValue;

// The settings of TestVstImpulse (tests/hosting/plugins/TestVstImpulse.c).
struct CTestImpulseSettings
{
    // Frames the effect holds its output back: with 3 the file starts with three zeros before the
    // impulse.
    int delay;
    // Factor on the right output alone. At 1.0 both outputs are equal and the file becomes mono;
    // at 0.5 or -1.0 they differ and it stays stereo.
    float rightGain;
    int endless;
    // This counter and the frame counts below are read back by the block size test, which clears
    // two of them after loading so that only the capture's own blocks count.
    int processCalls;
    int minFrames;
    int maxFrames;
};

// Model objects by identifier, each published under the facet the action asks for.
class CImpulseModel : public AppEngine::IAppModelConnect
{
public:
    // An unknown identifier gives null. The test that erases "dsp.sample_rate" relies on this to
    // make Connect fail.
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        const auto found = objects.find(identifier);
        return found != objects.end() ? found->second.get() : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    // Adds the facet to the object of that identifier (made when missing).
    template <class T>
    void Publish(const char* identifier, T* facet)
    {
        // Indexing inserts an empty entry for a new identifier, and a known one keeps its object.
        // The slot test uses this to add a second facet to "dsp.input_property1" without losing
        // the one from SetUp.
        std::unique_ptr<Runtime::CDynamicObject>& object = objects[identifier];
        if (!object)
            object = std::make_unique<Runtime::CDynamicObject>();
        // Facets are members of the fixture or locals of a test, so the model refers to objects
        // that it must not outlive in use.
        object->AddTypedInterface<T>(facet, false);
    }
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

struct CWavContents
{
    int format = 0;
    int channels = 0;
    int rate = 0;
    std::vector<std::vector<float>> samples; // by channel
};

std::optional<CWavContents> ReadWav(const fs::path& path)
{
    // libsndfile wants the format field zero when it opens a file for reading, hence the cleared
    // struct.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return std::nullopt;
    CWavContents contents;
    contents.format = info.format;
    contents.channels = info.channels;
    contents.rate = info.samplerate;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    // The readf call counts frames, not single samples, so the buffer above has to hold frames
    // times channels.
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    contents.samples.assign(static_cast<std::size_t>(info.channels), {});
    // Splits the interleaved data by channel: in a stereo file, frame 2 of channel 1 is element 2
    // * 2 + 1 = 5.
    for (sf_count_t i = 0; i < info.frames; ++i)
        for (int c = 0; c < info.channels; ++c)
            contents.samples[static_cast<std::size_t>(c)].push_back(
                interleaved[static_cast<std::size_t>(i * info.channels + c)]);
    return contents;
}

class ImpulseCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvel-impulse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_documents = m_root / "Documents";
        // Copied into a string before the variable is replaced, since the pointer from getenv may
        // not survive setenv.
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR"))
            m_oldDocuments = old;
        // Only the path is set. The folder itself does not exist yet, so a first capture also
        // shows that the action makes it.
        setenv("XDG_DOCUMENTS_DIR", m_documents.c_str(), 1);
        m_impulseModule = dlopen(Orvel::Tests::TestVstPath("TestVstImpulse").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_impulseModule, nullptr);
        auto settings = reinterpret_cast<CTestImpulseSettings* (*)()>(dlsym(m_impulseModule, "OrvelTestImpulseSettings"));
        ASSERT_NE(settings, nullptr);
        // The settings live in the module's own memory, valid only until dlclose. They are reset
        // for each test so that none starts with another's delay or gain.
        m_impulse = settings();
        *m_impulse = CTestImpulseSettings{0, 1.0f, 0, 0, 0, 0};

        // Clipping goes off before the values are set, so that 8000 and 256 are stored as given.
        m_sampleRate.SetClipValue(false);
        m_blockSize.SetClipValue(false);
        m_sampleRate.SetValue(8000.0);
        m_blockSize.SetValue(256.0);
        using DataModel::Objects::IConstCaptureCustomProperty;
        using DataModel::Objects::IConstCaptureParam;
        m_model.Publish<IConstCaptureCustomProperty>("dsp.input_property1", &m_property);
        m_model.Publish<IConstCaptureParam>("dsp.sample_rate", &m_sampleRate);
        m_model.Publish<IConstCaptureParam>("dsp.max_block_size", &m_blockSize);
        m_action.SetPluginPropertyId("dsp.input_property1");
        m_action.SetSampleRateParamId("dsp.sample_rate");
        m_action.SetMaxBlockSizeParamId("dsp.max_block_size");
        m_action.SetMessageLog(&m_log);
    }
    void TearDown() override
    {
        m_action.Disconnect();
        // The property's value holds the plug-in: gone before the module handle.
        m_property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (m_impulseModule != nullptr)
            dlclose(m_impulseModule);
        if (m_oldDocuments)
            setenv("XDG_DOCUMENTS_DIR", m_oldDocuments->c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(m_root);
    }

    // Loads the effect into the slot's property, as a slot holds it.
    void Hold(const char* effect)
    {
        CVSTPluginPropertyValue value;
        Audio::PluginHost::CAudioProcessingSettings settings;
        // The same rate and block size as the model's parameters. The test with block size 0
        // changes only the parameter, so the effect is still loaded with 256 there.
        settings.sampleRate = 8000.0;
        settings.maxBlockSize = 256;
        value.SetProcessingSettings(settings);
        // A failed assertion here leaves only Hold; the calling test goes on with whatever the
        // property held before.
        ASSERT_TRUE(value.LoadPlugin(Orvel::Tests::TestVstPath(effect), 0));
        m_property.SetValue(value);
    }
    // One capture; the path it wrote ("" when none).
    std::string Capture()
    {
        EXPECT_TRUE(m_action.Connect(m_model));
        // The last path stays set after a capture that writes nothing, so only a change counts as
        // a new file. This works because captures never reuse a name.
        const std::string before = m_action.GetLastCapturePath();
        m_action.Execute();
        const std::string after = m_action.GetLastCapturePath();
        return after != before ? after : std::string();
    }
    CWavContents CaptureAndRead()
    {
        const std::string path = Capture();
        EXPECT_FALSE(path.empty());
        std::optional<CWavContents> contents = ReadWav(path);
        EXPECT_TRUE(contents.has_value()) << path;
        // A failed read gives zero channels, so callers check the channel count before they index
        // the samples.
        return contents.value_or(CWavContents());
    }
    std::vector<std::string> DocumentNames() const
    {
        std::vector<std::string> names;
        if (fs::exists(m_documents))
            for (const auto& entry : fs::directory_iterator(m_documents))
                names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
    fs::path m_documents;
    std::optional<std::string> m_oldDocuments;
    void* m_impulseModule = nullptr;
    CTestImpulseSettings* m_impulse = nullptr;
    Orvel::Tests::CTestVstModule m_gain{"TestVstGain"};
    DataModel::Objects::CCaptureCustomProperty m_property;
    DataModel::Objects::CCaptureParam m_sampleRate;
    DataModel::Objects::CCaptureParam m_blockSize;
    CImpulseModel m_model;
    CoreUtilities::CMemMessageLog m_log;
    // Declared last and so destroyed first, while the log, model and property it was given still
    // exist.
    CCapturePluginAsImpulseAction m_action;
};

TEST_F(ImpulseCapture, ResponsesAreWrittenAsFloatWavFilesInTheirShape)
{
    // The identity (the gain effect's first program has a gain of 1): one sample of 1.0, mono.
    Hold("TestVstGain");
    CWavContents identity = CaptureAndRead();
    // The mask drops the container bits and leaves the sample encoding.
    EXPECT_EQ(identity.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    EXPECT_EQ(identity.rate, 8000);
    EXPECT_EQ(identity.samples, (std::vector<std::vector<float>>{{1.0f}}));

    struct SCase
    {
        int delay;
        float rightGain;
        // Left empty for the long latency case, which is checked piece by piece below.
        std::vector<std::vector<float>> expected;
    };
    const SCase cases[] = {
        // Differing outputs stay stereo.
        {0, 0.5f, {{1.0f}, {0.5f}}},
        // The latency stays in the file as leading zeros.
        {3, 1.0f, {{0.0f, 0.0f, 0.0f, 1.0f}}},
        {300, -1.0f, {}},
    };
    for (const SCase& c : cases)
    {
        // Set before Hold, so the newly loaded effect has them from its first block.
        m_impulse->delay = c.delay;
        m_impulse->rightGain = c.rightGain;
        Hold("TestVstImpulse");
        const CWavContents contents = CaptureAndRead();
        EXPECT_EQ(contents.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT) << c.delay;
        if (!c.expected.empty())
        {
            EXPECT_EQ(contents.samples, c.expected) << c.delay;
            continue;
        }
        // A latency longer than a block: 300 zeros, then 1.0 and -1.0.
        ASSERT_EQ(contents.channels, 2);
        ASSERT_EQ(contents.samples[0].size(), 301u);
        // With 301 samples and a last one of 1.0, 300 zeros mean that all the earlier ones are
        // silent. The impulse falls in the second block, at 300 - 256 = 44, so a silent first
        // block must not end the recording.
        EXPECT_EQ(std::count(contents.samples[0].begin(), contents.samples[0].end(), 0.0f), 300);
        EXPECT_EQ(contents.samples[0].back(), 1.0f);
        EXPECT_EQ(contents.samples[1].back(), -1.0f);
    }
    EXPECT_EQ(m_log.GetCount(), 0);
}

TEST_F(ImpulseCapture, BlockSizeZeroRendersIn4096FrameBlocksAndAnEndlessTailStopsAtTheLimit)
{
    m_blockSize.SetValue(0.0);
    m_impulse->endless = 1;
    Hold("TestVstImpulse");
    // Cleared after loading, so the total below covers settling and recording only.
    m_impulse->processCalls = 0;
    m_impulse->maxFrames = 0;
    const CWavContents contents = CaptureAndRead();
    EXPECT_EQ(m_impulse->minFrames, 4096);
    EXPECT_EQ(m_impulse->maxFrames, 4096);
    // 30 s at 8 kHz are 58.59 blocks of 4096: the recording ends after 59 blocks.
    ASSERT_EQ(contents.channels, 1);
    // 59 * 4096 = 241664 frames, slightly over the 240000 of 30 s: the last block is kept whole.
    EXPECT_EQ(contents.samples[0].size(), 59u * 4096u);
    EXPECT_EQ(contents.samples[0].front(), 1.0f);
    EXPECT_EQ(contents.samples[0].back(), 0.5f);
    // About one second of settling (2 blocks), then 59 recorded blocks.
    EXPECT_EQ(m_impulse->processCalls, 2 + 59);
}

TEST_F(ImpulseCapture, CapturesTakeTheFirstFreeNumberAndNeverOverwrite)
{
    Hold("TestVstGain");
    fs::create_directories(m_documents);
    std::ofstream(m_documents / "IRCapture2.wav") << "keep me";
    std::vector<std::string> written;
    // The first pass takes 1, the second skips the occupied 2 and takes 3, the third takes 4.
    for (int i = 0; i < 3; ++i)
        written.push_back(fs::path(Capture()).filename().string());
    EXPECT_EQ(written, (std::vector<std::string>{"IRCapture1.wav", "IRCapture3.wav", "IRCapture4.wav"}));
    std::ifstream kept(m_documents / "IRCapture2.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    // A later run of the program continues after the files that exist.
    CCapturePluginAsImpulseAction later;
    // This action gets no block size identifier and no log, and must still connect. It has no
    // memory of earlier captures, so the number 5 can only come from the files in the folder.
    later.SetPluginPropertyId("dsp.input_property1");
    later.SetSampleRateParamId("dsp.sample_rate");
    ASSERT_TRUE(later.Connect(m_model));
    later.Execute();
    EXPECT_EQ(fs::path(later.GetLastCapturePath()).filename(), "IRCapture5.wav");
    // Four captures and the text file that was there first.
    EXPECT_EQ(DocumentNames().size(), 5u);
}

TEST_F(ImpulseCapture, AnEmptySlotWritesNothingAndAFailedCaptureIsLogged)
{
    // Empty slot: no file, nothing logged.
    EXPECT_EQ(Capture(), "");
    EXPECT_TRUE(DocumentNames().empty());
    EXPECT_EQ(m_log.GetCount(), 0);

    // A documents folder that cannot be made (a file is in its way).
    Hold("TestVstGain");
    // A regular file as parent makes creating the folder fail whatever the user's permissions. The
    // already connected action sees the new path, so the variable is read at capture time.
    std::ofstream(m_root / "blocked") << "x";
    setenv("XDG_DOCUMENTS_DIR", (m_root / "blocked" / "Documents").c_str(), 1);
    EXPECT_EQ(Capture(), "");
    ASSERT_EQ(m_log.GetCount(), 1);
    EXPECT_EQ(m_log.GetLevel(0), 0);
    EXPECT_NE(std::string(m_log.GetText(0)).find("Impulse capture failed"), std::string::npos);

    // Without the sample-rate parameter the action does not connect.
    m_model.objects.erase("dsp.sample_rate");
    EXPECT_FALSE(m_action.Connect(m_model));
}

TEST_F(ImpulseCapture, TheSlotConnectsAndDisconnectsItsOwnCaptureAndGivesItsScanTheOutputFolder)
{
    using DataModel::Objects::ICaptureCustomProperty;
    using DataModel::Objects::IConstCaptureParam;
    DataModel::Objects::CCaptureParam alive;
    alive.SetClipValue(false);
    alive.SetValue(1.0);
    // The slot needs the writable facet of the same property, beside the const one its capture
    // reads.
    m_model.Publish<ICaptureCustomProperty>("dsp.input_property1", &m_property);
    m_model.Publish<IConstCaptureParam>("alive", &alive);
    Hold("TestVstGain");

    Audio::PluginHost::CLoadAudioPluginAction slot(nullptr, nullptr);
    Audio::PluginHost::CLoadAudioPluginConfig config;
    config.pluginPropertyId = "dsp.input_property1";
    config.scannerOutputPath = (m_root / "scans").string();
    slot.Configure(config);
    EXPECT_EQ(slot.GetScanPluginsAction().GetOutputFolderSetting(), config.scannerOutputPath);
    EXPECT_TRUE(slot.Connect(m_model));
    // The slot's own capture action, separate from the fixture's, which stays unconnected in this
    // test; only slot.Connect has prepared it.
    slot.GetImpulseCaptureAction().Execute();
    EXPECT_EQ(DocumentNames(), std::vector<std::string>{"IRCapture1.wav"});
    slot.Disconnect();
    // Disconnected with the slot: nothing more is captured.
    slot.GetImpulseCaptureAction().Execute();
    EXPECT_EQ(DocumentNames().size(), 1u);
}

} // namespace
