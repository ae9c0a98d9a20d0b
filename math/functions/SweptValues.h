#pragma once

// Swept values: a recorded history offered as a function of the time offset.
// - CSweptValues (a curve): its value at x <= 0 is the number recorded x
//   seconds before the newest sample, linearly interpolated between samples.
// - CSweptCurvesFunction (a surface): its value at (x, y) is the curve recorded
//   x seconds before the newest one, evaluated at y (interpolated likewise).
// An owner sizes the history, then adds one sample per tick with a time in
// seconds that must increase from sample to sample.
//
// Both keep a ring of samples whose size is a power of two of at least 2; once
// full, each new sample replaces the oldest. Offsets at or after the newest
// sample (x >= 0) give the newest sample; offsets before the oldest retained
// sample, and any offset while nothing is recorded, give the default. A single
// sample has no history before it: x < 0 then gives the default too.
//
// Stored form, in order: "version" (1), "values" (the whole ring, prefix
// "value"), "times" (prefix "time"), "currentIndex", "mask", "pointsCount",
// "duration", "pointsPerSecond", "defaultValue". Restoring validates the
// history: rings of equal size, a power of two of at least 2 (or the empty,
// never sized history), mask = size - 1, an index inside the ring, a count of
// retained samples within the ring, retained times strictly increasing and a
// rate that is not negative or NaN. A "values" or "times" record that cannot
// be read on a complete stream empties that ring (except the curves, which
// keep theirs), so old samples are never paired with stored times. A history
// that fails is discarded (empty rings, index, mask and count 0, default 0 or
// the constant-0 curve) and the restore reports the stream's IsPartial; it
// must be sized again before recording.
//
// No lock: recording, sizing, restoring and evaluating must not overlap.
// Evaluation allocates nothing.

#include "core/base/DynamicVector.h"
#include "math/functions/Function.h"

namespace Orvel::Math
{

namespace Detail
{

// The times and positions of a ring of timed samples, shared by both kinds.
class CSweptRing
{
public:
    // Where a value at offset x comes from.
    struct SSpan
    {
        enum EKind
        {
            Default,
            Newest,
            Between
        } kind = Default;
        int older = 0; // ring positions (Newest: newer only)
        int newer = 0;
        double fraction = 0.0; // 0 at the older sample, 1 at the newer one
    };

    // The ring size for a requested size: powers of two of at least 2 stay, any
    // other size rounds up to the next power of two (0 and 1 give 2); sizes above
    // the largest storable vector give that largest power of two.
    static int AdjustSize(unsigned size);

    // `size` positions (already adjusted), times 0, nothing recorded.
    void Resize(int size);
    // Empty ring, index, mask and count 0: a discarded history.
    void Discard();

    int GetSize() const { return m_times.GetCount(); }
    int GetPointsCount() const { return m_pointsCount; }
    double GetPointsPerSecond() const { return m_pointsPerSecond; }
    double GetDuration() const { return m_duration; }
    void SetDuration(double seconds) { m_duration = seconds; }

    // Takes a sample time: the ring position to store the sample at, or -1 when
    // the time is refused (not after the newest one, NaN, or an unsized ring).
    int Advance(double time);
    SSpan Locate(double x) const;

    bool WriteTimes(Serialization::IWriteDataStream& out) const;
    // A failed read on a complete stream empties the times.
    bool ReadTimes(const Serialization::IReadDataStream& in);
    // "currentIndex" .. "pointsPerSecond"; the number of values written or read.
    // A missing value is set to 0 on a complete stream and kept on a partial one.
    bool WriteScalars(Serialization::IWriteDataStream& out) const;
    int ReadScalars(const Serialization::IReadDataStream& in);
    // Whether the restored state is a usable history for `valuesCount` values.
    bool IsConsistent(int valuesCount) const;

private:
    Core::TDynamicVector<double> m_times;
    int m_currentIndex = -1;
    int m_mask = 0;
    int m_pointsCount = 0;
    double m_duration = 0.0;
    double m_pointsPerSecond = 0.0;
};

} // namespace Detail

class CSweptValues final : public virtual IFunction
{
public:
    CSweptValues() = default;
    CSweptValues(const CSweptValues& other) = default;
    CSweptValues& operator=(const CSweptValues&) = delete;

    // Empties the history and gives the ring Detail::CSweptRing::AdjustSize(size) positions.
    void SetSize(unsigned size);
    // False, changing nothing, when `time` is not after the newest sample's time
    // (or is NaN) or the ring was never sized.
    bool AddPoint(double time, double value);
    // Kept for the owner; evaluation does not use it.
    void SetDuration(double seconds) { m_ring.SetDuration(seconds); }
    void SetDefaultValue(double value) { m_defaultValue = value; }

    int GetSize() const { return m_ring.GetSize(); }
    int GetPointsCount() const { return m_ring.GetPointsCount(); }
    double GetPointsPerSecond() const { return m_ring.GetPointsPerSecond(); }
    double GetDuration() const { return m_ring.GetDuration(); }
    double GetDefaultValue() const { return m_defaultValue; }

    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    double m_defaultValue = 0.0;
    Core::TDynamicVector<double> m_values;
    Detail::CSweptRing m_ring;
};

// Curves are owned: each recorded curve is a clone of the one given, and the
// default curve (a constant 0 at first) is never null. A position of the ring
// that holds no curve is evaluated as the default curve.
class CSweptCurvesFunction final : public virtual IBinaryFunction
{
public:
    CSweptCurvesFunction();
    // Clones the default curve and every recorded curve.
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    ~CSweptCurvesFunction() override;

    // Clear, then gives the ring Detail::CSweptRing::AdjustSize(size) empty positions.
    void SetSize(unsigned size);
    // Deletes every recorded curve and empties the ring (size 0); the rest stays.
    void Clear();
    // Records a clone of `curve`; the curve it replaces in the ring is deleted.
    // Refused as CSweptValues::AddPoint.
    bool AddCurve(double time, const IFunction& curve);
    // Keeps a clone of `curve` in place of the default curve.
    void SetDefaultCurve(const IFunction& curve);
    void SetDuration(double seconds) { m_ring.SetDuration(seconds); }

    int GetSize() const { return m_ring.GetSize(); }
    int GetPointsCount() const { return m_ring.GetPointsCount(); }
    double GetPointsPerSecond() const { return m_ring.GetPointsPerSecond(); }
    double GetDuration() const { return m_ring.GetDuration(); }
    const IFunction& GetDefaultCurve() const { return *m_defaultCurve; }

    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    const IFunction& CurveAt(int position) const;
    void DeleteCurves(int from);
    void ResetDefaultCurve();
    bool ReadCurves(const Serialization::IReadDataStream& in);
    bool ReadDefaultCurve(const Serialization::IReadDataStream& in);

    IFunction* m_defaultCurve = nullptr;
    Core::TDynamicVector<IFunction*> m_curves;
    Detail::CSweptRing m_ring;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CSweptValues, "CSweptValues", "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CSweptCurvesFunction, "CSweptCurvesFunction",
                        "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}");
