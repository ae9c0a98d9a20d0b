// Audio-data property values: loading through the loaders a property's metadata
// names after the file's extension, resampling to the plug-in's rate, sharing
// between clones, the stored form, comparison and saving as float WAV.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "audiodata/AudioFile.h"
#include "core/objects/MessageLog.h"
#include "core/objects/ObjectsFactory.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"
#include "tests/serialization/PartialStream.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Audio::Testing;
using Orvel::Audio::DSP::IAudioData;
using Orvel::Audio::DSP::ISampleRate;
using Orvel::DataModel::IDynamicPropertyValueLoader;
using Orvel::DataModel::IDynamicPropertyValueSaver;
using Orvel::DataModel::Objects::CCustomPropertyInfo;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::DataModel::Objects::IDynamicPropertyValue;
using Orvel::Runtime::TypeIdOf;

using CValuePtr = std::unique_ptr<IDynamicPropertyValue>;

// The interface comes back untyped, so the cast is right only while the identifier asked for and
// the type cast to name the same interface. A null result means the value shows no data at the
// moment, which several tests check for.
const IAudioData* DataOf(const IDynamicPropertyValue& value)
{
    return static_cast<const IAudioData*>(value.GetConstInterface(TypeIdOf<IAudioData>()));
}

// Takes a non-const value because the rate interface can change it. Null is a meaningful answer
// here: it is how a value without automatic resampling says that its rate cannot be set.
ISampleRate* RateOf(IDynamicPropertyValue& value)
{
    return static_cast<ISampleRate*>(value.GetInterface(TypeIdOf<ISampleRate>()));
}

// Sample k lies at k * stride, so the helper reads packed and interleaved streams alike: with
// stride 2, sample 3 is at index 6. Nothing is checked, so the channel must have a buffer and k
// must be below the samples count.
float SampleAt(const IAudioData& data, int channel, int k)
{
    const DSP::IAudioStream& stream = data.GetConstStreams().GetAt(channel);
    return stream.GetConstBuffer()[static_cast<std::ptrdiff_t>(k) * stream.GetStride()];
}

// Two channels of tones, `frames` long, owned buffers.
CAudioData* MakeData(double rate, int frames)
{
    auto* data = new CAudioData(2, rate, static_cast<std::uint64_t>(frames));
    // The tones come back interleaved, one tone per channel: frame 3 of channel 1 is tones[7].
    // Channel 0 therefore carries 440 Hz and channel 1 carries 1000 Hz, which the level check
    // after resampling relies on.
    const std::vector<float> tones = MakeTones({440.0, 1000.0}, rate, frames);
    for (int c = 0; c < 2; ++c)
    {
        auto* samples = new float[static_cast<std::size_t>(frames)];
        for (int k = 0; k < frames; ++k)
            samples[k] = tones[static_cast<std::size_t>(2 * k + c)];
        // The stream takes over the array through the true argument, so it must come from new[]
        // and is not deleted here. The stride is 1 because the loop above has already split the
        // channels.
        data->GetStream(c).Set(samples, 0, frames, 1, true, static_cast<std::size_t>(frames));
    }
    return data;
}

// GoogleTest builds a new fixture object for each test, so the tests don't share a folder and can
// reuse file names such as "ir.wav".
class AudioDataPropertyValueTest : public ::testing::Test
{
protected:
    // A property description whose metadata holds the audio-file loaders.
    static CCustomPropertyInfo MakeInfo(bool autoResample, Orvel::Core::IMessageLog* log)
    {
        // The metadata is local, yet loaders are looked up after this function has returned. The
        // returned description therefore has to stay usable without this object. The log is passed
        // as a plain pointer, and the tests declare it before the description so that it outlives
        // it.
        CMTSharedMetadata metadata;
        RegisterAudioFileLoaders(metadata, autoResample, log);
        return CCustomPropertyInfo("IR", nullptr, &metadata);
    }

    // Takes the route a property takes: the extension of the path plus "_file_loader" gives the
    // name to look up, so "ir.wav" leads to "wav_file_loader", with "ANY_file_loader" as the
    // fallback name. Null can mean that no loader was found or that loading failed; a test that
    // must tell these apart looks at the log. The loader is destroyed on return, so the value must
    // not depend on it.
    CValuePtr LoadThroughMetadata(const CCustomPropertyInfo& info, const std::string& path)
    {
        const std::unique_ptr<IDynamicPropertyValueLoader> loader(
            Orvel::DataModel::FindPropertyFileHandler<IDynamicPropertyValueLoader>(
                info, path.c_str(), "_file_loader", "ANY_file_loader"));
        if (!loader)
            return nullptr;
        return CValuePtr(loader->Load(path.c_str()));
    }

    std::string WriteTone(const std::string& name, int format, int rate = 44100, int frames = 4410)
    {
        const std::string path = m_folder.File(name);
        // EXPECT rather than ASSERT, because the fatal GoogleTest macros return without a value
        // and don't compile in a function that returns a string. After a failed write the test is
        // marked failed but goes on with the path.
        EXPECT_TRUE(WriteSoundFile(path, format, 2, rate, MakeTones({440.0, 1000.0}, rate, frames)));
        return path;
    }

    CTempFolder m_folder;
};

TEST_F(AudioDataPropertyValueTest, EveryRegisteredExtensionLoadsThroughTheMetadata)
{
    struct SCase
    {
        const char* name;
        int format;
    };
    // Each format fits its extension, so a failure points at the lookup or the decoder and not at
    // a mismatched file. "X.WAV" checks that upper case finds the loader registered under the
    // lower-case name.
    const SCase cases[] = {
        {"ir.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},   {"X.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"ir.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, {"ir.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"ir.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, {"ir.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    };
    Orvel::CoreUtilities::CMemMessageLog log;
    // Both kinds of loader run over the same names, so the second pass writes each file again
    // before loading it.
    for (const bool autoResample : {false, true})
    {
        const CCustomPropertyInfo info = MakeInfo(autoResample, &log);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            const CValuePtr value = LoadThroughMetadata(info, WriteTone(c.name, c.format));
            ASSERT_NE(value, nullptr);
            const IAudioData* data = DataOf(*value);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->GetSampleRate(), 44100.0);
            // The exact length is expected for MP3 too, although that codec works in fixed-size
            // frames: the padding must not show up as extra samples.
            EXPECT_EQ(data->GetSamplesCount(), 4410u);
            EXPECT_EQ(data->GetConstStreams().GetCount(), 2);
            EXPECT_EQ(dynamic_cast<CAudioDataPropertyValue&>(*value).IsAutoResample(), autoResample);
            // Without automatic resampling nobody can change the rate.
            EXPECT_EQ(RateOf(*value) != nullptr, autoResample);
        }
    }
    // Covers all twelve loads above, six files with each kind of loader: a successful load must
    // not leave a message.
    EXPECT_EQ(log.GetCount(), 0);

    // Other extensions have no loader.
    const CCustomPropertyInfo info = MakeInfo(false, &log);
    // The file is valid audio, so the null comes from the missing name for "caf" and not from
    // unreadable content.
    EXPECT_EQ(LoadThroughMetadata(info, WriteTone("ir.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16)), nullptr);
}

TEST_F(AudioDataPropertyValueTest, MissingOrCorruptFilesLogAnErrorAndLeaveThePropertyAlone)
{
    const std::string corrupt = m_folder.File("broken.wav");
    // The RIFF and WAVE tags are in place but what follows is junk, so a check of the tags alone
    // would accept this file. Together with the missing and the zero-length file this makes three
    // different ways to fail.
    WriteBytes(corrupt, {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
    const std::string empty = m_folder.File("empty.flac");
    WriteBytes(empty, {});
    for (const std::string& path : {m_folder.File("missing.wav"), corrupt, empty})
    {
        SCOPED_TRACE(path);
        // A new log for each path, so that the count of 1 below belongs to this file alone.
        Orvel::CoreUtilities::CMemMessageLog log;
        const CCustomPropertyInfo info = MakeInfo(true, &log);
        EXPECT_EQ(LoadThroughMetadata(info, path), nullptr);
        ASSERT_EQ(log.GetCount(), 1);
        EXPECT_EQ(log.GetLevel(0), 0);
        // Cuts the path after its last slash, so "/tmp/x/broken.wav" is searched for as
        // "broken.wav". Without a slash, npos + 1 wraps to 0 and the whole path is used. The
        // message has to name the file, but the check doesn't depend on how the folder is written.
        EXPECT_NE(std::string(log.GetText(0)).find(path.substr(path.rfind('/') + 1)), std::string::npos)
            << log.GetText(0);
    }
}

TEST_F(AudioDataPropertyValueTest, ResamplesOncePerRateAndClonesShareTheItems)
{
    CAudioDataPropertyValue value(MakeData(44100.0, 4410), true);
    // Borrowed pointers, kept to compare identity: the checks below ask whether the very same
    // object is shown or shared, not whether the contents are equal.
    const IAudioData* loaded = value.GetAudioData();
    IAudioDataItem* loadedItem = value.GetLoadedItem();

    // The target equals the rate of the data, so the loaded data itself is shown and no resampled
    // item is made.
    value.SetSampleRate(44100.0);
    EXPECT_EQ(DataOf(value), loaded);
    EXPECT_EQ(value.GetResampledItem(), nullptr);

    value.SetSampleRate(48000.0);
    const IAudioData* resampled = DataOf(value);
    ASSERT_NE(resampled, nullptr);
    EXPECT_NE(resampled, loaded);
    EXPECT_EQ(resampled->GetSampleRate(), 48000.0);
    // 4410 frames * 48000 / 44100 = 4800 frames, the same tenth of a second.
    EXPECT_EQ(resampled->GetSamplesCount(), 4800u);
    // Measures the 1000 Hz channel over frames 400 to 4399 of 4800. Leaving out 400 frames at each
    // end keeps the converter's edge effects out of the level.
    EXPECT_NEAR(
        ToneLevel(resampled->GetConstStreams().GetAt(1).GetConstBuffer() + 400, 4000, 1, 1000.0, 48000.0),
        0.5, 0.01);
    IAudioDataItem* resampledItem = value.GetResampledItem();
    // Neither call may build a new item. The first repeats the current rate. NaN compares unequal
    // to everything, so a plain "has the rate changed" test would let it through; it has to be
    // ignored, and the rate stays at 48000.
    value.SetSampleRate(48000.0);
    value.SetSampleRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(value.GetResampledItem(), resampledItem);
    EXPECT_EQ(value.GetSampleRate(), 48000.0);

    {
        const CValuePtr clone(value.Clone());
        auto& copy = dynamic_cast<CAudioDataPropertyValue&>(*clone);
        // Cloning copies no samples: both items are the same objects, and each count rises from 1
        // to 2.
        EXPECT_EQ(copy.GetLoadedItem(), loadedItem);
        EXPECT_EQ(copy.GetResampledItem(), resampledItem);
        EXPECT_EQ(DataOf(copy), resampled);
        EXPECT_EQ(loadedItem->GetRefCount(), 2);
        EXPECT_EQ(resampledItem->GetRefCount(), 2);
        EXPECT_TRUE(copy.Equals(value));
        // A clone that returns to the file's rate drops only its own reference.
        copy.SetSampleRate(44100.0);
        EXPECT_EQ(DataOf(copy), loaded);
        EXPECT_EQ(resampledItem->GetRefCount(), 1);
    }
    // The clone ended with the block, which gave back its reference to the loaded item. Its return
    // to 44100 Hz didn't disturb this value, which still shows the 48 kHz data.
    EXPECT_EQ(loadedItem->GetRefCount(), 1);
    EXPECT_EQ(DataOf(value), resampled);

    // This value held the last reference to the resampled item, so the pointers `resampled` and
    // `resampledItem` must not be used from here on.
    value.SetSampleRate(44100.0);
    EXPECT_EQ(DataOf(value), loaded);
    EXPECT_EQ(value.GetResampledItem(), nullptr);

    // A rate the converter refuses leaves the value showing nothing until the rate changes.
    value.SetSampleRate(44100.0 * 1000.0);
    // A ratio of 1000. The value shows nothing rather than data at the wrong rate, but it keeps
    // the loaded item, which is why going back to 44100 shows the same object again without a
    // reload.
    EXPECT_EQ(DataOf(value), nullptr);
    value.SetSampleRate(44100.0);
    EXPECT_EQ(DataOf(value), loaded);
}

// Writes `value` as a typed record into `store` and reads it back through the registry into `target`.
bool RoundTrip(Orvel::Serialization::IReadWriteDataStream& store, const IDynamicPropertyValue& value,
               IDynamicPropertyValue*& target)
{
    const Orvel::Serialization::CTypeSerializer writer(&value);
    // On failure `target` is left as the caller set it, so callers start with null.
    if (!store.WriteObject("value", writer))
        return false;
    // The reader creates an object of the stored class and puts it into `target`; the caller then
    // owns it.
    Orvel::Serialization::TRuntimeDeSerializer<IDynamicPropertyValue> reader(target);
    return store.ReadObject("value", reader);
}

TEST_F(AudioDataPropertyValueTest, StoredFormRestoresTheLoadedDataInXmlAndFlatObjects)
{
    CAudioDataPropertyValue value(MakeData(44100.0, 300), true);
    // Moves the value to 48 kHz before it is stored, to show that the record takes the loaded 44.1
    // kHz data and not the resampled data on show.
    value.SetSampleRate(48000.0);
    ASSERT_EQ(DataOf(value)->GetSampleRate(), 48000.0);

    Orvel::Serialization::CXmlDataObject xml("Root");
    Orvel::Serialization::CMemDataObject flat;
    Orvel::Serialization::IReadWriteDataStream* stores[] = {&xml, &flat};
    for (Orvel::Serialization::IReadWriteDataStream* store : stores)
    {
        IDynamicPropertyValue* read = nullptr;
        ASSERT_TRUE(RoundTrip(*store, value, read));
        const CValuePtr owned(read);
        auto* restored = dynamic_cast<CAudioDataPropertyValue*>(read);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->IsAutoResample());
        // The target rate isn't part of the record: the restored value starts at the rate of its
        // data, with nothing resampled.
        EXPECT_EQ(restored->GetSampleRate(), 44100.0);
        EXPECT_EQ(restored->GetResampledItem(), nullptr);
        // Compares with the loaded item, because `value` itself shows 48 kHz data at this point.
        EXPECT_TRUE(AudioDataEqual(restored->GetAudioData(), &value.GetLoadedItem()->GetItem()));
    }

    // The flat bytes carry the same record.
    std::vector<unsigned char> bytes(flat.GetFlatSize());
    std::size_t written = 0;
    // WriteFlat is given no capacity, so the buffer must already have the size GetFlatSize
    // reported, and the object must not change between the two calls.
    ASSERT_TRUE(flat.WriteFlat(bytes.data(), written));
    Orvel::Serialization::CMemDataObject again;
    std::size_t size = bytes.size();
    ASSERT_TRUE(again.ReadFlat(bytes.data(), size));
    IDynamicPropertyValue* fromBytes = nullptr;
    Orvel::Serialization::TRuntimeDeSerializer<IDynamicPropertyValue> reader(fromBytes);
    ASSERT_TRUE(again.ReadObject("value", reader));
    const CValuePtr ownedFromBytes(fromBytes);
    EXPECT_TRUE(AudioDataEqual(DataOf(*fromBytes), &value.GetLoadedItem()->GetItem()));
}

TEST_F(AudioDataPropertyValueTest, ReadingFollowsTheTargetRateAndTheNullAndPartialRules)
{
    CAudioDataPropertyValue value(MakeData(44100.0, 300), true);
    Orvel::Serialization::CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));

    // A value that already follows 48 kHz resamples what it reads at once.
    CAudioDataPropertyValue following(nullptr, true);
    // Setting a rate before there is any data is allowed; the value remembers it and applies it
    // when data arrives.
    following.SetSampleRate(48000.0);
    ASSERT_TRUE(following.DeSerialize(record));
    EXPECT_EQ(DataOf(following)->GetSampleRate(), 48000.0);
    // The data as read stays in the loaded item, unchanged, beside the resampled version.
    EXPECT_TRUE(AudioDataEqual(&following.GetLoadedItem()->GetItem(), value.GetAudioData()));

    // Without automatic resampling the stored flag wins and the data keeps its rate.
    CAudioDataPropertyValue fixed(nullptr, false);
    fixed.SetSampleRate(48000.0);
    ASSERT_TRUE(fixed.DeSerialize(record));
    EXPECT_TRUE(fixed.IsAutoResample());

    // "isNull" true empties the value.
    Orvel::Serialization::CMemDataObject null;
    // `following` has data and the flag set before this read, so both the emptying and the change
    // to false must come from the record.
    null.WriteBool("autoResample", false);
    null.WriteBool("isNull", true);
    ASSERT_TRUE(following.DeSerialize(null));
    EXPECT_EQ(DataOf(following), nullptr);
    EXPECT_EQ(following.GetLoadedItem(), nullptr);
    EXPECT_FALSE(following.IsAutoResample());

    // A partial stream without "autoResample" keeps the field; a complete one fails.
    Orvel::Serialization::CMemDataObject onlyNull;
    onlyNull.WriteBool("isNull", true);
    CAudioDataPropertyValue keeps(MakeData(44100.0, 10), true);
    // "isNull" is present and is obeyed, so the ten frames go away even though the missing flag is
    // left as it was.
    EXPECT_TRUE(keeps.DeSerialize(Orvel::Serialization::Testing::CPartialReadStream(onlyNull)));
    EXPECT_TRUE(keeps.IsAutoResample());
    EXPECT_EQ(keeps.GetAudioData(), nullptr);
    EXPECT_FALSE(keeps.DeSerialize(onlyNull));

    // A record whose audio data does not read leaves the value empty.
    Orvel::Serialization::CMemDataObject broken;
    broken.WriteBool("autoResample", true);
    broken.WriteBool("isNull", false);
    // The flags read well and the negative channel count makes the data fail. The earlier ten
    // frames aren't put back: a failed read empties the value instead of restoring it.
    broken.WriteInt("channelsCount", -3);
    CAudioDataPropertyValue target(MakeData(44100.0, 10), true);
    EXPECT_FALSE(target.DeSerialize(broken));
    EXPECT_EQ(target.GetAudioData(), nullptr);

    // A value without data writes "isNull" only.
    Orvel::Serialization::CMemDataObject emptyRecord;
    EXPECT_TRUE(CAudioDataPropertyValue().Serialize(emptyRecord));
    // Starts as false so that the true checked below can come only from the record.
    bool isNull = false;
    EXPECT_TRUE(emptyRecord.ReadBool("isNull", isNull));
    EXPECT_TRUE(isNull);
    EXPECT_FALSE(emptyRecord.Contains("channelsCount"));
}

TEST_F(AudioDataPropertyValueTest, ComparisonAndTheDSPSideValue)
{
    const std::string path = WriteTone("ir.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioFilePropertyLoader loader;
    // Two separate loads of one file give two separate values, so equality here has to come from
    // the contents and not from a shared item.
    const CValuePtr a(loader.Load(path.c_str()));
    const CValuePtr b(loader.Load(path.c_str()));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Equals(*b));
    // One frame shorter than the file's 4410, at the same rate.
    CAudioDataPropertyValue other(MakeData(44100.0, 4409), true);
    EXPECT_FALSE(a->Equals(other));
    EXPECT_TRUE(CAudioDataPropertyValue().Equals(CAudioDataPropertyValue(nullptr, false)));
    EXPECT_FALSE(CAudioDataPropertyValue().Equals(*a));

    // The DSP-side value compares by its data; the property value only with its own class.
    CDSPAudioDataPropertyValue dsp{CAudioData(*DataOf(*a))};
    // Equals isn't symmetric between these two classes, so the side it is called on decides the
    // answer.
    EXPECT_FALSE(a->Equals(dsp));
    EXPECT_TRUE(dsp.Equals(*a));
    // Cloning crosses over to the other class: the result is a property value with its own copy of
    // the data and automatic resampling on.
    const CValuePtr clone(dsp.Clone());
    auto* cloned = dynamic_cast<CAudioDataPropertyValue*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->IsAutoResample());
    EXPECT_TRUE(cloned->Equals(*a));
    EXPECT_NE(cloned->GetAudioData(), DataOf(dsp));

    Orvel::Serialization::CMemDataObject record;
    EXPECT_TRUE(dsp.Serialize(record));
    EXPECT_FALSE(record.Contains("isNull"));
    EXPECT_FALSE(record.Contains("autoResample"));
    EXPECT_TRUE(record.Contains("samplesCount"));
    CDSPAudioDataPropertyValue unread;
    // The record this class writes is bare audio data, and the class doesn't read it back: even
    // its own output is refused.
    EXPECT_FALSE(unread.DeSerialize(record));
}

TEST_F(AudioDataPropertyValueTest, SaverWritesFloatWavThatReadsBackBitExact)
{
    CAudioDataPropertyValue value(MakeData(48000.0, 1000), false);
    CAudioFilePropertySaver saver;
    // The extension is none of the registered ones, which shows that the saver writes WAV whatever
    // the file is called.
    const std::string path = m_folder.File("saved.ir");
    ASSERT_TRUE(saver.Save(value, path.c_str()));
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // cleared structure. It fills the structure in on opening, so the file can be closed before
    // the format is checked.
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    const std::vector<char> bytes = ReadBytes(path);
    // The two tags take bytes 0 to 3 and 8 to 11, with the chunk size between them, so the reads
    // below need 12 bytes.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");

    // The loader is called directly, because a lookup by the extension "ir" would find no name.
    const CValuePtr back(CAudioFilePropertyLoaderNoResample().Load(path.c_str()));
    ASSERT_NE(back, nullptr);
    const IAudioData& read = *DataOf(*back);
    ASSERT_EQ(read.GetSamplesCount(), 1000u);
    EXPECT_EQ(read.GetSampleRate(), 48000.0);
    // Exact comparison is right because float samples stored as float aren't rounded. The length
    // was asserted first, so the indexes stay in range.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 1000; ++k)
            ASSERT_EQ(SampleAt(read, c, k), SampleAt(*value.GetAudioData(), c, k)) << c << " " << k;

    // Without data nothing is written.
    const std::string none = m_folder.File("none.wav");
    EXPECT_FALSE(saver.Save(CAudioDataPropertyValue(), none.c_str()));
    // The saver must refuse before it creates the file, so that no empty file is left behind.
    EXPECT_FALSE(fs::exists(none));
    // A value of another class, without audio data to offer, is refused in the same way.
    EXPECT_FALSE(saver.Save(Orvel::DataModel::Objects::CEmptyDynamicPropertyValue(), none.c_str()));
}

TEST(AudioDataPropertyValueRegistry, EveryClassIsCreatedByItsIdentifierInItsCategory)
{
    using Orvel::Runtime::CreateRuntimeObjectAs;
    const CValuePtr value(CreateRuntimeObjectAs<IDynamicPropertyValue>(TypeIdOf<CAudioDataPropertyValue>()));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(dynamic_cast<CAudioDataPropertyValue&>(*value).IsAutoResample());
    EXPECT_EQ(DataOf(*value), nullptr);
    EXPECT_NE(CValuePtr(CreateRuntimeObjectAs<IDynamicPropertyValue>(TypeIdOf<CDSPAudioDataPropertyValue>())),
              nullptr);
    for (const char* id :
         {TypeIdOf<CAudioFilePropertyLoader>(), TypeIdOf<CAudioFilePropertyLoaderNoResample>()})
        EXPECT_NE(std::unique_ptr<IDynamicPropertyValueLoader>(
                      CreateRuntimeObjectAs<IDynamicPropertyValueLoader>(id)),
                  nullptr);
    EXPECT_NE(std::unique_ptr<IDynamicPropertyValueSaver>(
                  CreateRuntimeObjectAs<IDynamicPropertyValueSaver>(TypeIdOf<CAudioFilePropertySaver>())),
              nullptr);
    // A loader's identifier in the value category makes nothing.
    EXPECT_EQ(CValuePtr(CreateRuntimeObjectAs<IDynamicPropertyValue>(TypeIdOf<CAudioFilePropertyLoader>())),
              nullptr);
}

TEST(AudioDataPropertyValueRegistry, NamedLoaderFactoriesAnswerTheirNameAndTheLoaderInterfaceOnly)
{
    using CFactory = TClassObjectFactory<IDynamicPropertyValueLoader, CAudioFilePropertyLoaderNoResample>;
    const CFactory factory("flac_file_loader");
    const char* loaderId = TypeIdOf<IDynamicPropertyValueLoader>();
    // The name and the interface must both match; a wrong or null one of either gives null.
    EXPECT_EQ(factory.GetObject("wav_file_loader", loaderId, nullptr), nullptr);
    EXPECT_EQ(factory.GetObject("flac_file_loader", TypeIdOf<IDynamicPropertyValueSaver>(), nullptr),
              nullptr);
    EXPECT_EQ(factory.GetObject(nullptr, loaderId, nullptr), nullptr);
    EXPECT_EQ(factory.GetObject("flac_file_loader", nullptr, nullptr), nullptr);
    const std::unique_ptr<Orvel::Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
    // The result is untyped and points at the loader interface, so it is cast back to exactly that
    // interface before dynamic_cast looks for the class. The clone has to answer to the same name
    // as the factory it came from.
    void* made = clone->GetObject("flac_file_loader", loaderId, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(
        dynamic_cast<CAudioFilePropertyLoaderNoResample*>(static_cast<IDynamicPropertyValueLoader*>(made)),
        nullptr);
    EXPECT_TRUE(clone->ServesInterface(made, loaderId));

    CMTSharedMetadata metadata;
    RegisterAudioFileLoaders(metadata, true);
    std::vector<std::string> names;
    const std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(metadata.CreateNamesIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.emplace_back(it->GetCurrent());
    // The order counts: names come out in the order they were registered. "aiff" and "aif" need an
    // entry each, since the lookup goes by the extension as a whole.
    EXPECT_EQ(names, (std::vector<std::string>{"wav_file_loader", "flac_file_loader", "mp3_file_loader",
                                               "aiff_file_loader", "aif_file_loader"}));
}

} // namespace
