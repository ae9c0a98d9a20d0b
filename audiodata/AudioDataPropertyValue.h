#pragma once

// Audio data as the value of a custom property (an impulse response, a sample):
// loaded from audio files by the loaders registered in a property's metadata,
// optionally shown at the plug-in's sample rate, saved back as float WAV.
//
// A value holds the data as loaded in a reference-counted item and, when it
// shows the data at another rate, a resampled copy in a second item. Copies of
// a value share both items, so a clone costs no copy of the audio data and
// clones may live on the GUI and the audio thread at once. Nothing shared is
// changed in place: new data always arrives in a new item. A single value
// object is not locked; its rate is set only before it is shared.

#include "audiodata/AudioData.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/base/RefCount.h"
#include "core/strings/RefCountString.h"
#include "core/base/StdIterators.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/PropertyValueFiles.h"

#include <cstring>

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Orvel::Audio::DSP
{

// The sample rate that a value shows itself at; values that follow the
// plug-in's rate offer it.
class ISampleRate
{
public:
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual ~ISampleRate() = default;
};

} // namespace Orvel::Audio::DSP

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::ISampleRate, "ISampleRate",
                        "{574C8AD2-6323-4f69-8F26-2E156B5F914C}");

namespace Orvel::Audio
{

// The shared holder of one audio data object.
using IAudioDataItem = Core::IRefCountItem<DSP::IAudioData&>;

class CAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                public virtual DSP::ISampleRate
{
public:
    // Takes `data` (may be null) into a new item; the value shows it at its own rate.
    explicit CAudioDataPropertyValue(DSP::IAudioData* data = nullptr, bool autoResample = true);
    // Shares the items of `other`.
    CAudioDataPropertyValue(const CAudioDataPropertyValue& other);
    CAudioDataPropertyValue& operator=(const CAudioDataPropertyValue&) = delete;
    ~CAudioDataPropertyValue() override;

    // Its class identifier: the value; IAudioData: the data shown (may be
    // null); ISampleRate: only with automatic resampling; null otherwise.
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

    // A new rate (a NaN counts as no change) re-selects the data shown:
    // resampled once per rate, or the loaded data at its own rate.
    void SetSampleRate(double sampleRate) override;
    double GetSampleRate() const override { return m_targetSampleRate; }

    // Replaces the data (taken over; null empties the value).
    void SetAudioData(DSP::IAudioData* data);

    IDynamicPropertyValue* Clone() const override;
    // Only against another CAudioDataPropertyValue: both empty, or the same
    // rate, length and samples.
    bool Equals(const IDynamicPropertyValue& other) const override;

    // "autoResample", "isNull" and, with data, the loaded data's record (the
    // resampled copy and the target rate are not stored).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    const char* GetTypeId() const override;

    bool IsAutoResample() const { return m_autoResample; }
    const DSP::IAudioData* GetAudioData() const { return m_view; }
    // The shared items, for owners that share the data further (a curve of it).
    IAudioDataItem* GetLoadedItem() const { return m_loaded; }
    IAudioDataItem* GetResampledItem() const { return m_resampled; }
    // The item whose data the value shows: the resampled one when present.
    IAudioDataItem* GetViewItem() const { return m_resampled != nullptr ? m_resampled : m_loaded; }

private:
    void ReleaseItems();
    void UpdateView();

    IAudioDataItem* m_loaded = nullptr;
    IAudioDataItem* m_resampled = nullptr;
    DSP::IAudioData* m_view = nullptr;
    double m_targetSampleRate = 0.0;
    bool m_autoResample = true;
};

// A value that embeds its audio data, made on the DSP side; it writes the data
// but cannot be read back, and its clones are CAudioDataPropertyValue.
class CDSPAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    CDSPAudioDataPropertyValue() = default;
    explicit CDSPAudioDataPropertyValue(const CAudioData& data) : m_data(data) {}

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    // The audio-data record alone.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads nothing: false.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    const char* GetTypeId() const override;
    // A CAudioDataPropertyValue (automatic resampling on) owning a copy of the data.
    IDynamicPropertyValue* Clone() const override;
    // Against any value that offers IAudioData.
    bool Equals(const IDynamicPropertyValue& other) const override;

    CAudioData& GetData() { return m_data; }

private:
    CAudioData m_data;
};

// Same rate, same length and equal channel samples; two nulls are equal.
bool AudioDataEqual(const DSP::IAudioData* a, const DSP::IAudioData* b);

// Loads an audio file (WAV, FLAC, MP3, AIFF, AIFC; the decoder follows the
// content) at its own rate into a value with automatic resampling. A file
// that cannot be read gives null, and one error line in the message log (the
// one given, else the standard error stream).
class CAudioFilePropertyLoader : public virtual DataModel::IDynamicPropertyValueLoader
{
public:
    explicit CAudioFilePropertyLoader(Core::IMessageLog* log = nullptr) : m_log(log) {}
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;

protected:
    DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path, bool autoResample);

private:
    Core::IMessageLog* m_log;
};

// The same, without automatic resampling: the value keeps the file's rate and
// offers no ISampleRate.
class CAudioFilePropertyLoaderNoResample : public CAudioFilePropertyLoader
{
public:
    explicit CAudioFilePropertyLoaderNoResample(Core::IMessageLog* log = nullptr)
        : CAudioFilePropertyLoader(log)
    {
    }
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// Writes a value's audio data as a 32-bit float WAV file at `path`, whatever
// its extension; false for a value without data or a failed write.
class CAudioFilePropertySaver : public virtual DataModel::IDynamicPropertyValueSaver
{
public:
    bool Save(const DataModel::Objects::IDynamicPropertyValue& value, const char* path) override;
};

// A named-objects factory that makes one class of `Interface` under one name,
// for the interface's own identifier only. Made objects are deleted through
// the interface.
template <class Interface, class Class>
class TClassObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit TClassObjectFactory(const char* name, Core::IMessageLog* log = nullptr) : m_log(log)
    {
        m_name = name;
    }

    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker*) const override
    {
        if (name == nullptr || interfaceId == nullptr || !Serves(interfaceId) ||
            std::strcmp(name, m_name.GetString()) != 0)
            return nullptr;
        return static_cast<Interface*>(new Class(m_log));
    }
    bool ServesInterface(void* object, const char* interfaceId) const override
    {
        if (interfaceId == nullptr || !Serves(interfaceId))
            return false;
        delete static_cast<Interface*>(object);
        return true;
    }
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return new Core::TConstValueIteratorCArrayAdapter<>(&m_name, 1);
    }
    Runtime::IClonableNamedObjectsFactory* Clone() const override { return new TClassObjectFactory(*this); }

private:
    static bool Serves(const char* interfaceId)
    {
        return std::strcmp(interfaceId, Runtime::TypeIdOf<Interface>()) == 0;
    }

    Core::CCharString m_name;
    Core::IMessageLog* m_log;
};

// Adds "wav_file_loader", "flac_file_loader", "mp3_file_loader",
// "aiff_file_loader" and "aif_file_loader" to the metadata, each making a
// CAudioFilePropertyLoader (autoResample) or CAudioFilePropertyLoaderNoResample.
// The log (not owned, may be null) must outlive the metadata and its clones.
void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool autoResample,
                              Core::IMessageLog* log = nullptr);

} // namespace Orvel::Audio

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CAudioDataPropertyValue, "CAudioDataPropertyValue",
                        "{81C2491E-6BA9-4C43-BCC7-D3231E48DE2F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CDSPAudioDataPropertyValue, "CDSPAudioDataPropertyValue",
                        "{E0891B28-5F48-4F15-A3C6-868DFB446586}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CAudioFilePropertyLoader, "CAudioFilePropertyLoader",
                        "{1BADA300-3E8C-4F71-8686-DB89C1B49F7F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CAudioFilePropertyLoaderNoResample,
                        "CAudioFilePropertyLoaderNoResample", "{83EAD553-D0D2-4993-A0CC-CA6DC941E65F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CAudioFilePropertySaver, "CAudioFilePropertySaver",
                        "{92C3824B-E589-4F40-9ED3-DA4CBBBCD695}");
