/*
 * Wraps audio data as property values, with the loaders, saver and factories that bring it in from
 * files and write it out. CAudioDataPropertyValue keeps the data as loaded in one counted item and
 * a resampled copy in another, and m_view points at the one shown. A changed rate or new data ends
 * in UpdateView, which converts or returns to the loaded data. Records store the loaded data,
 * while comparing and saving to a file use the data shown. CDSPAudioDataPropertyValue embeds its
 * data instead and turns into the shared kind when cloned.
 */
#include "audiodata/AudioDataPropertyValue.h"

#include "audiodata/AudioDataSerializer.h"
#include "audiodata/AudioFile.h"
#include "audiodata/SampleRateConversion.h"
#include "core/objects/MessageLog.h"
#include "core/base/NumericCast.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Orvel::Audio
{

using DataModel::Objects::IDynamicPropertyValue;
using DSP::IAudioData;
using Runtime::TypeIdOf;

namespace
{

using CAudioDataItem = Core::MTRefCountItem<IAudioData&, Core::OwnedPtr<IAudioData>>;

// Resampling of property values uses the medium-quality converter.
constexpr int kResamplingQuality = 1;

// Identifiers match by text, not by address; a null `a` matches nothing, while `b` must not be
// null.
bool SameId(const char* a, const char* b)
{
    return a != nullptr && std::strcmp(a, b) == 0;
}

// Takes the pointer by reference so that the member itself is cleared and a second call does
// nothing.
void Release(IAudioDataItem*& item)
{
    if (item != nullptr)
        item->Release();
    item = nullptr;
}

IAudioDataItem* MakeItem(IAudioData* data)
{
    return data != nullptr ? new CAudioDataItem(data) : nullptr;
}

// Where loading errors go when the loader was given no log.
class CStdErrLog : public virtual Core::IMessageLog
{
public:
    void LogMessage(int, const char* text, int) override
    {
        std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    }
};

Core::IMessageLog& StdErrLog()
{
    // Built on the first call and shared by the loaders that have no log.
    static CStdErrLog log;
    return log;
}

} // namespace

bool AudioDataEqual(const IAudioData* a, const IAudioData* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a == b)
        return true;
    if (a->GetSampleRate() != b->GetSampleRate() || a->GetSamplesCount() != b->GetSamplesCount())
        return false;
    const int n = Core::SaturatingCast<int>(static_cast<double>(a->GetSamplesCount()));
    return DSP::AudioStreamsEqual(a->GetConstStreams(), b->GetConstStreams(), n);
}

// CAudioDataPropertyValue -----------------------------------------------------------------

CAudioDataPropertyValue::CAudioDataPropertyValue(IAudioData* data, bool autoResample)
    : m_autoResample(autoResample)
{
    if (data != nullptr)
    {
        m_loaded = MakeItem(data);
        m_view = data;
        // Starting at the data's own rate means no conversion until SetSampleRate asks for
        // another. Without data the rate stays 0, which SetAudioData takes as not yet set.
        m_targetSampleRate = data->GetSampleRate();
    }
}

CAudioDataPropertyValue::CAudioDataPropertyValue(const CAudioDataPropertyValue& other)
    : m_loaded(other.m_loaded), m_resampled(other.m_resampled), m_targetSampleRate(other.m_targetSampleRate),
      m_autoResample(other.m_autoResample)
{
    // The pointers were only copied above; each needs a reference of its own, since both
    // destructors will call Release.
    if (m_loaded != nullptr)
        m_loaded->AddRef();
    if (m_resampled != nullptr)
        m_resampled->AddRef();
    const IAudioDataItem* shown = GetViewItem();
    m_view = shown != nullptr ? &shown->GetItem() : nullptr;
}

CAudioDataPropertyValue::~CAudioDataPropertyValue()
{
    ReleaseItems();
}

// m_view points into one of the two items, so it is cleared with them. The target rate stays, and
// later data is fitted to it when resampling is on.
void CAudioDataPropertyValue::ReleaseItems()
{
    Release(m_loaded);
    Release(m_resampled);
    m_view = nullptr;
}

const void* CAudioDataPropertyValue::GetConstInterface(const char* interfaceId) const
{
    return const_cast<CAudioDataPropertyValue*>(this)->GetInterface(interfaceId);
}

void* CAudioDataPropertyValue::GetInterface(const char* interfaceId)
{
    if (SameId(interfaceId, TypeIdOf<CAudioDataPropertyValue>()))
        return this;
    // Null here means no data to show, so a caller that knows the identifier still has to check.
    if (SameId(interfaceId, TypeIdOf<IAudioData>()))
        return m_view;
    // The cast fixes the address handed out as void*: the caller casts it back to ISampleRate, a
    // virtual base that may lie elsewhere than `this`.
    if (SameId(interfaceId, TypeIdOf<DSP::ISampleRate>()))
        return m_autoResample ? static_cast<DSP::ISampleRate*>(this) : nullptr;
    return nullptr;
}

void CAudioDataPropertyValue::SetSampleRate(double sampleRate)
{
    if (std::isnan(sampleRate) || sampleRate == m_targetSampleRate)
        return;
    m_targetSampleRate = sampleRate;
    UpdateView();
}

void CAudioDataPropertyValue::SetAudioData(IAudioData* data)
{
    ReleaseItems();
    if (data == nullptr)
        return;
    m_loaded = MakeItem(data);
    m_view = data;
    // A rate already set wins only with resampling on. At a target of 48000, data at 44100 is then
    // converted; with resampling off the target becomes 44100 and the data is shown as loaded.
    if (m_targetSampleRate == 0.0 || std::isnan(m_targetSampleRate) || !m_autoResample)
        m_targetSampleRate = data->GetSampleRate();
    UpdateView();
}

// Conversion starts from the loaded data each time, so going from 48000 to 96000 does not resample
// a resampled copy. Back at the loaded rate, or at 0, the copy is dropped and a later return to
// 48000 converts again.
void CAudioDataPropertyValue::UpdateView()
{
    if (m_loaded == nullptr)
        return;
    IAudioData& loaded = m_loaded->GetItem();
    const double rate = m_targetSampleRate;
    if (rate != 0.0 && loaded.GetSampleRate() != rate)
    {
        if (m_resampled == nullptr || m_resampled->GetItem().GetSampleRate() != rate)
        {
            Release(m_resampled);
            m_view = nullptr;
            // A failed conversion leaves the value showing nothing until the rate or the data changes.
            m_resampled = MakeItem(ConvertSampleRate(loaded, rate, kResamplingQuality));
        }
        m_view = m_resampled != nullptr ? &m_resampled->GetItem() : nullptr;
        return;
    }
    Release(m_resampled);
    m_view = &loaded;
}

IDynamicPropertyValue* CAudioDataPropertyValue::Clone() const
{
    return new CAudioDataPropertyValue(*this);
}

bool CAudioDataPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CAudioDataPropertyValue*>(
        other.GetConstInterface(TypeIdOf<CAudioDataPropertyValue>()));
    // Compares the data shown, so the same file shown at 44100 in one value and at 48000 in the
    // other is unequal.
    return value != nullptr && AudioDataEqual(m_view, value->m_view);
}

bool CAudioDataPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    out.WriteBool("autoResample", m_autoResample);
    const bool isNull = m_loaded == nullptr;
    bool result = out.WriteBool("isNull", isNull);
    if (!isNull)
        result = SerializeAudioData(out, m_loaded->GetItem()) && result;
    return result;
}

bool CAudioDataPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    // Read before SetAudioData, which consults m_autoResample to choose the target rate. A partial
    // record may omit it.
    const bool autoResampleRead = in.ReadBool("autoResample", m_autoResample) || partial;
    bool isNull = m_loaded == nullptr;
    const bool isNullRead = in.ReadBool("isNull", isNull) || partial;
    if (isNull)
    {
        SetAudioData(nullptr);
        return autoResampleRead && isNullRead;
    }
    // The present data is the starting point for the read, so it must live until SetAudioData
    // replaces it. A failed read passes null on and empties the value.
    CAudioData* data = DeSerializeAudioData(in, m_loaded != nullptr ? &m_loaded->GetItem() : nullptr);
    SetAudioData(data);
    return data != nullptr;
}

const char* CAudioDataPropertyValue::GetTypeId() const
{
    return TypeIdOf<CAudioDataPropertyValue>();
}

// CDSPAudioDataPropertyValue --------------------------------------------------------------

const void* CDSPAudioDataPropertyValue::GetConstInterface(const char* interfaceId) const
{
    return const_cast<CDSPAudioDataPropertyValue*>(this)->GetInterface(interfaceId);
}

void* CDSPAudioDataPropertyValue::GetInterface(const char* interfaceId)
{
    if (SameId(interfaceId, TypeIdOf<CDSPAudioDataPropertyValue>()))
        return this;
    if (SameId(interfaceId, TypeIdOf<IAudioData>()))
        return static_cast<IAudioData*>(&m_data);
    return nullptr;
}

bool CDSPAudioDataPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    return SerializeAudioData(out, m_data);
}

bool CDSPAudioDataPropertyValue::DeSerialize(const Serialization::IReadDataStream&)
{
    return false;
}

const char* CDSPAudioDataPropertyValue::GetTypeId() const
{
    return TypeIdOf<CDSPAudioDataPropertyValue>();
}

IDynamicPropertyValue* CDSPAudioDataPropertyValue::Clone() const
{
    return new CAudioDataPropertyValue(new CAudioData(m_data), true);
}

bool CDSPAudioDataPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    // Asking for IAudioData rather than the class lets a CAudioDataPropertyValue match here,
    // though its own Equals refuses this class.
    const auto* data = static_cast<const IAudioData*>(other.GetConstInterface(TypeIdOf<IAudioData>()));
    return data != nullptr && AudioDataEqual(&m_data, data);
}

// Loaders and saver -----------------------------------------------------------------------

IDynamicPropertyValue* CAudioFilePropertyLoader::LoadValue(const char* path, bool autoResample)
{
    if (path == nullptr)
        return nullptr;
    Core::IMessageLog* log = m_log != nullptr ? m_log : &StdErrLog();
    CAudioData* data = LoadAudioFile(path, -1.0, nullptr, kResamplingQuality, log);
    if (data == nullptr)
        return nullptr;
    return new CAudioDataPropertyValue(data, autoResample);
}

IDynamicPropertyValue* CAudioFilePropertyLoader::Load(const char* path)
{
    return LoadValue(path, true);
}

IDynamicPropertyValue* CAudioFilePropertyLoaderNoResample::Load(const char* path)
{
    return LoadValue(path, false);
}

bool CAudioFilePropertySaver::Save(const IDynamicPropertyValue& value, const char* path)
{
    // Saves the data shown: for a file loaded at 44100 and shown at 48000, the resampled data is
    // written.
    const auto* data = static_cast<const IAudioData*>(value.GetConstInterface(TypeIdOf<IAudioData>()));
    return data != nullptr && SaveAudioFileAsWav(path, *data);
}

void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool autoResample,
                              Core::IMessageLog* log)
{
    using DataModel::IDynamicPropertyValueLoader;
    // The loader class does not depend on the name; autoResample alone picks it, fixed at
    // registration.
    for (const char* name :
         {"wav_file_loader", "flac_file_loader", "mp3_file_loader", "aiff_file_loader", "aif_file_loader"})
    {
        if (autoResample)
            metadata.AddNamedObjectsFactory(
                TClassObjectFactory<IDynamicPropertyValueLoader, CAudioFilePropertyLoader>(name, log));
        else
            metadata.AddNamedObjectsFactory(
                TClassObjectFactory<IDynamicPropertyValueLoader, CAudioFilePropertyLoaderNoResample>(name,
                                                                                                     log));
    }
}

} // namespace Orvel::Audio
