#pragma once

// Audio data seen as a curve over [0, 1]: x picks a sample (x = 0 the first,
// x >= 1 the last of the samples shown) and the value is the mean of the
// channels there. The convolver shows its processed impulse response with it.
//
// The data is either owned by the curve or borrowed from a shared property
// value on which the curve holds a reference, so the data outlives the curve.
// Evaluation allocates nothing. A curve is used by one thread at a time.

#include "datamodel/processing/FilterProperties.h"
#include "math/functions/Function.h"

#include <cstdint>

namespace Orvel::Audio
{

namespace DSP
{
class IAudioData;
}

class CAudioDataCurve : public virtual Math::IFunction
{
public:
    // The property-value item a curve may share (its value offers IAudioData).
    using CSharedItem = DSP::CPropertyItem;

    CAudioDataCurve() = default;
    CAudioDataCurve(const CAudioDataCurve&) = delete;
    CAudioDataCurve& operator=(const CAudioDataCurve&) = delete;
    ~CAudioDataCurve() override;

    // Drops the present data (owned or shared), then owns `data` (may be null).
    void SetOwnedAudioData(DSP::IAudioData* data);
    // Shows the data of the item's value, holding one reference on the item;
    // passing the item already held is safe. Null empties the curve.
    void SetSharedAudioData(CSharedItem* item);
    // Samples shown at most; -1 shows all.
    void SetMaxSamples(std::int64_t maxSamples) { m_maxSamples = maxSamples; }
    std::int64_t GetMaxSamples() const { return m_maxSamples; }

    const DSP::IAudioData* GetAudioData() const { return m_audioData; }
    CSharedItem* GetSharedItem() const { return m_sharedItem; }

    double Evaluate(double x) const override;
    // Shares the same item with the same maximum; owned data is not copied,
    // so the clone of a curve that owns its data is empty.
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // "isNull", then the audio-data record when there is data.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads into newly owned data (the present data is the starting point of
    // a partial record); a record that does not read leaves the curve empty.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    void ReleaseData();

    const DSP::IAudioData* m_audioData = nullptr;
    CSharedItem* m_sharedItem = nullptr;
    std::int64_t m_maxSamples = -1;
};

} // namespace Orvel::Audio

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::CAudioDataCurve, "CAudioDataCurve",
                        "{8FECD0D5-90DB-4EC8-96CF-646ED45B42AC}");
