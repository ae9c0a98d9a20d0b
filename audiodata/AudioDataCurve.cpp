/*
 * Maps a position in [0, 1] to the channel mean of one sample, and manages the two ways the curve
 * can hold its data. A non-null m_sharedItem means the data belongs to that item and the curve
 * owes one Release; otherwise the curve deletes m_audioData itself. Both setters, the destructor
 * and DeSerialize keep to that rule, and reading a record ends in owned data or none.
 */
#include "audiodata/AudioDataCurve.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataSerializer.h"
#include "core/objects/DynamicObject.h"
#include "core/base/NumericCast.h"
#include "datamodel/description/DynamicPropertyValue.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio
{

using DSP::IAudioData;

CAudioDataCurve::~CAudioDataCurve()
{
    ReleaseData();
}

void CAudioDataCurve::ReleaseData()
{
    if (m_sharedItem != nullptr)
        m_sharedItem->Release();
    else
        delete m_audioData;
    m_sharedItem = nullptr;
    m_audioData = nullptr;
}

void CAudioDataCurve::SetOwnedAudioData(IAudioData* data)
{
    // The old data goes first, so `data` must not be the object the curve already owns.
    ReleaseData();
    m_audioData = data;
}

void CAudioDataCurve::SetSharedAudioData(CSharedItem* item)
{
    if (m_sharedItem == nullptr)
        delete m_audioData;
    m_audioData = nullptr;
    // The new reference is taken before the old one is dropped, so the same item may come again.
    if (item != nullptr)
    {
        item->AddRef();
        m_audioData = Runtime::GetConstInterfaceAs<IAudioData>(&item->GetConstItem());
    }
    if (m_sharedItem != nullptr)
        m_sharedItem->Release();
    m_sharedItem = item;
}

double CAudioDataCurve::Evaluate(double x) const
{
    if (m_audioData == nullptr)
        return 0.0;
    std::int64_t n =
        static_cast<std::int64_t>(std::min<std::uint64_t>(m_audioData->GetSamplesCount(), INT64_MAX));
    if (m_maxSamples >= 0)
        n = std::min(n, m_maxSamples);
    if (n <= 0)
        return 0.0;
    // With n = 1000, x = 0.5 picks sample 500; x = 1 gives 1000, which the clamp brings back to
    // 999, and a negative x gives 0.
    std::int64_t i = Core::SaturatingCast<std::int64_t>(std::trunc(static_cast<double>(n) * x));
    i = std::clamp<std::int64_t>(i, 0, n - 1);
    const Core::IConstVector<DSP::IAudioStream>& streams = m_audioData->GetConstStreams();
    const int channels = streams.GetCount();
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const DSP::IAudioStream& stream = streams.GetAt(c);
        const float* samples = stream.GetConstBuffer();
        // A channel shorter than the data reads as silence there.
        if (samples != nullptr && i < stream.GetSamplesCount())
            sum += samples[i * stream.GetStride()];
    }
    // Channels that added nothing still count: 0.8 in one of two channels gives 0.4.
    return channels > 1 ? sum / channels : sum;
}

Math::IFunction* CAudioDataCurve::Clone() const
{
    auto* clone = new CAudioDataCurve();
    clone->SetMaxSamples(m_maxSamples);
    clone->SetSharedAudioData(m_sharedItem);
    return clone;
}

const char* CAudioDataCurve::GetTypeId() const
{
    return Runtime::TypeIdOf<CAudioDataCurve>();
}

bool CAudioDataCurve::Serialize(Serialization::IWriteDataStream& out) const
{
    const bool isNull = m_audioData == nullptr;
    const bool written = out.WriteBool("isNull", isNull);
    if (isNull)
        return written;
    return SerializeAudioData(out, *m_audioData) && written;
}

bool CAudioDataCurve::DeSerialize(const Serialization::IReadDataStream& in)
{
    // The present state is the default for a partial record that lacks the flag.
    bool isNull = m_audioData == nullptr;
    bool result = in.ReadBool("isNull", isNull) || in.IsPartial();
    IAudioData* data = nullptr;
    if (!isNull)
    {
        data = DeSerializeAudioData(in, m_audioData);
        result = data != nullptr;
    }
    // Only now may the old data go, since the read above may start from it.
    SetOwnedAudioData(data);
    return result;
}

} // namespace Orvel::Audio
