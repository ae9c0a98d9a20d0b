/*
 * Keeps a time-stamped history in a ring of fixed size and evaluates it at an offset from the
 * newest sample, for plain numbers and for whole curves. CSweptRing looks after times, positions
 * and the sampling rate, while the two function classes keep the recorded data in a parallel
 * vector of equal size. Recording passes the time to Advance and stores the data at the position
 * it returns; Evaluate gets one or two positions and a fraction from Locate and blends the data
 * itself. Restoring reads every part first and then checks them together with IsConsistent, since
 * the parts only make sense in relation to each other.
 */
#include "math/functions/SweptValues.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/base/NumericCast.h"
#include "core/objects/StaticFactory.h"
#include "math/functions/ConstantFunction.h"
#include "math/functions/TypedObjectVector.h"
#include "serialization/TypeSerializer.h"
#include "serialization/VectorSerializer.h"

namespace Orvel::Math
{

namespace
{
constexpr int kVersion = 1;
// These names are the keys of the stored form, shared by the writing and the reading side.
// Changing one makes data stored earlier unreadable under that key.
constexpr char kVersionName[] = "version";
constexpr char kValuesName[] = "values";
constexpr char kValuePrefix[] = "value";
constexpr char kTimesName[] = "times";
constexpr char kTimePrefix[] = "time";
constexpr char kCurrentIndexName[] = "currentIndex";
constexpr char kMaskName[] = "mask";
constexpr char kPointsCountName[] = "pointsCount";
constexpr char kDurationName[] = "duration";
constexpr char kPointsPerSecondName[] = "pointsPerSecond";
constexpr char kDefaultValueName[] = "defaultValue";

// The largest ring: a ring that is written must also be readable.
constexpr unsigned kMaxRingSize = static_cast<unsigned>(Serialization::kMaxVectorCount);
// AdjustSize can return this limit as a ring size, and positions are wrapped with size - 1 as a
// bit mask, which works for powers of two only.
static_assert(std::has_single_bit(kMaxRingSize));

using CDoubles = Core::TDynamicVector<double>;

// The result tells whether the value was found, so that callers can count the fields they
// restored. The stream is read into a local first, so a failed read cannot leave a half-changed
// member.
template <class Value>
bool ReadScalar(const Serialization::IReadDataStream& in, const char* name, Value& value)
{
    Value read{};
    const bool found = [&]
    {
        if constexpr (std::is_same_v<Value, int>)
            return in.ReadInt(name, read);
        else
            return in.ReadDouble(name, read);
    }();
    if (found)
        value = read;
    else if (!in.IsPartial())
        value = Value{};
    return found;
}
} // namespace

// CSweptRing --------------------------------------------------------------------------

namespace Detail
{

int CSweptRing::AdjustSize(unsigned size)
{
    // Handled apart because bit_ceil gives 1 for 0 and 1, and a ring of one position could not
    // hold two samples to interpolate between.
    if (size <= 2)
        return 2;
    // Checked before rounding up: bit_ceil is undefined when the next power of two does not fit in
    // the type. Below the limit, a request for 5 gives 8.
    if (size >= kMaxRingSize)
        return static_cast<int>(kMaxRingSize);
    return static_cast<int>(std::bit_ceil(size));
}

void CSweptRing::Resize(int size)
{
    m_times.SetCount(0, true);
    m_times.SetCount(size, true);
    std::fill_n(m_times.GetArray(), m_times.GetCount(), 0.0);
    // With -1 as the index, the first Advance has no earlier time to compare with and lands on
    // position 0, since (-1 + 1) & mask is 0.
    m_currentIndex = -1;
    m_mask = size - 1;
    m_pointsCount = 0;
}

void CSweptRing::Discard()
{
    m_times.SetCount(0, true);
    m_currentIndex = 0;
    m_mask = 0;
    m_pointsCount = 0;
    m_pointsPerSecond = 0.0;
}

int CSweptRing::Advance(double time)
{
    // An unsized ring must be refused before the next test, because after Discard the index is 0
    // and would address an element that does not exist.
    if (m_times.GetCount() == 0 || std::isnan(time))
        return -1;
    if (m_currentIndex != -1 && !(time > m_times[m_currentIndex & m_mask]))
        return -1;
    // The count stops growing at the ring size; from then on the position advanced to is the one
    // that held the oldest sample.
    m_pointsCount = std::min(m_pointsCount + 1, m_times.GetCount());
    m_currentIndex = (m_currentIndex + 1) & m_mask;
    m_times[m_currentIndex] = time;
    if (m_pointsCount > 1)
    {
        // The new time is already stored, so the oldest retained sample lies count - 1 positions
        // back. With size 4 and times 0 to 4 recorded, the index is 0 and the count 4, so the
        // oldest is at (0 - 4 + 1) & 3 = 1. It holds time 1, and the rate is 3 / (4 - 1) = 1 per
        // second. The divisor is positive because accepted times strictly increase.
        const double oldest = m_times[(m_currentIndex - m_pointsCount + 1) & m_mask];
        m_pointsPerSecond = (m_pointsCount - 1) / (time - oldest);
    }
    return m_currentIndex;
}

CSweptRing::SSpan CSweptRing::Locate(double x) const
{
    SSpan span;
    const int n = m_pointsCount;
    const int c = m_currentIndex;
    if (n == 0)
        return span;
    if (x >= 0.0)
    {
        span.kind = SSpan::Newest;
        span.newer = c & m_mask;
        return span;
    }
    if (n == 1)
        return span;

    // The search starts where the mean rate puts the target and walks from there.
    const double target = m_times[c] + x;
    // The search uses unwrapped positions, which may be negative, and masks them only on access.
    // With c = 1 and n = 4 they run from -2 to 0, and -2 & 3 is 2. Order in time therefore equals
    // order of i, even where the ring wraps.
    const int lowest = c - n + 1;
    const int highest = c - 1;
    // Evenly spaced samples make this guess land at most a step or so away; uneven ones only
    // lengthen the walk. For times 0, 1, 2, 3 and x = -1.5 the guess is 3 - 1 = 2, the walk goes
    // down to 1, and the target 1.5 lies halfway between positions 1 and 2.
    int i = std::clamp(c + Core::SaturatingCast<int>(x * m_pointsPerSecond + 0.5), lowest, highest);
    // Stops at highest, so that i + 1 is at most the newest sample.
    while (i < highest && m_times[i & m_mask] < target)
        ++i;
    // May step one below the oldest sample, which marks a target older than the history. That
    // position is not read as a time, because the bound is tested first; in a full ring it would
    // wrap onto the newest sample.
    while (i > c - n && m_times[i & m_mask] > target)
        --i;
    if (i == c - n)
        return span; // before the oldest retained sample

    span.kind = SSpan::Between;
    span.older = i & m_mask;
    span.newer = (i + 1) & m_mask;
    // The divisor cannot be 0: neighbouring retained times strictly increase, which Advance
    // ensures when recording and IsConsistent when restoring.
    span.fraction = (target - m_times[span.older]) / (m_times[span.newer] - m_times[span.older]);
    return span;
}

bool CSweptRing::WriteTimes(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject(kTimesName, Serialization::TVectorSerializer<CDoubles>(m_times, kTimePrefix));
}

bool CSweptRing::ReadTimes(const Serialization::IReadDataStream& in)
{
    Serialization::TDynamicVectorDeSerializer<CDoubles> reader(m_times, kTimePrefix);
    if (in.ReadObject(kTimesName, reader))
        return true;
    if (!in.IsPartial())
        m_times.SetCount(0, true);
    return false;
}

bool CSweptRing::WriteScalars(Serialization::IWriteDataStream& out) const
{
    bool written = out.WriteInt(kCurrentIndexName, m_currentIndex);
    // The write stands before the && so that it runs even when an earlier one failed; the stored
    // record then still gets every later field.
    written = out.WriteInt(kMaskName, m_mask) && written;
    written = out.WriteInt(kPointsCountName, m_pointsCount) && written;
    written = out.WriteDouble(kDurationName, m_duration) && written;
    written = out.WriteDouble(kPointsPerSecondName, m_pointsPerSecond) && written;
    return written;
}

int CSweptRing::ReadScalars(const Serialization::IReadDataStream& in)
{
    // Returns 5 when every field was present. The callers add this to their own counts and compare
    // the sum with a fixed total, so a new field here changes both totals.
    int read = ReadScalar(in, kCurrentIndexName, m_currentIndex) ? 1 : 0;
    read += ReadScalar(in, kMaskName, m_mask) ? 1 : 0;
    read += ReadScalar(in, kPointsCountName, m_pointsCount) ? 1 : 0;
    read += ReadScalar(in, kDurationName, m_duration) ? 1 : 0;
    read += ReadScalar(in, kPointsPerSecondName, m_pointsPerSecond) ? 1 : 0;
    return read;
}

bool CSweptRing::IsConsistent(int valuesCount) const
{
    const int size = m_times.GetCount();
    if (valuesCount != size)
        return false;
    // Never sized (or cleared): nothing recorded, nothing to evaluate.
    if (size == 0)
        return m_mask == 0 && m_pointsCount == 0 && (m_currentIndex == -1 || m_currentIndex == 0);

    // The power of two and the mask belong together: with any other pair, masking would skip
    // positions or reach outside the ring.
    if (size < 2 || !std::has_single_bit(static_cast<unsigned>(size)) || m_mask != size - 1)
        return false;
    if (m_pointsCount < 0 || m_pointsCount > size)
        return false;
    if (m_currentIndex < -1 || m_currentIndex > m_mask || (m_currentIndex == -1 && m_pointsCount != 0))
        return false;
    // The search and the refusal of stale samples compare against these times.
    if (m_currentIndex >= 0 && std::isnan(m_times[m_currentIndex]))
        return false;
    // Walks the retained samples only, from oldest to newest, since unused positions still hold 0
    // and would break the order. The negated comparison also refuses NaN. With a count of 0 or 1
    // the loop does not run, which is why the newest time is tested separately above.
    for (int k = m_currentIndex - m_pointsCount + 1; k < m_currentIndex; ++k)
        if (!(m_times[(k + 1) & m_mask] > m_times[k & m_mask]))
            return false;
    return !(std::isnan(m_pointsPerSecond) || m_pointsPerSecond < 0.0);
}

} // namespace Detail

// CSweptValues ------------------------------------------------------------------------

void CSweptValues::SetSize(unsigned size)
{
    // The values and the times must get the same adjusted size, as positions returned by the ring
    // index both.
    const int ringSize = Detail::CSweptRing::AdjustSize(size);
    m_values.SetCount(0, true);
    m_values.SetCount(ringSize, true);
    std::fill_n(m_values.GetArray(), ringSize, 0.0);
    m_ring.Resize(ringSize);
}

bool CSweptValues::AddPoint(double time, double value)
{
    // The ring decides first, so a refused time leaves the values untouched.
    const int position = m_ring.Advance(time);
    if (position < 0)
        return false;
    m_values[position] = value;
    return true;
}

double CSweptValues::Evaluate(double x) const
{
    const Detail::CSweptRing::SSpan span = m_ring.Locate(x);
    switch (span.kind)
    {
    case Detail::CSweptRing::SSpan::Newest:
        return m_values[span.newer];
    case Detail::CSweptRing::SSpan::Between:
    {
        const double older = m_values[span.older];
        // A fraction of 0.25 between 10 and 20 gives 0.25 * 10 + 10 = 12.5; a fraction of 0 gives
        // the older value exactly.
        return span.fraction * (m_values[span.newer] - older) + older;
    }
    case Detail::CSweptRing::SSpan::Default:
        break;
    }
    return m_defaultValue;
}

IFunction* CSweptValues::Clone() const
{
    return new CSweptValues(*this);
}

const char* CSweptValues::GetTypeId() const
{
    return Runtime::TypeIdOf<CSweptValues>();
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = out.WriteInt(kVersionName, kVersion);
    written =
        out.WriteObject(kValuesName, Serialization::TVectorSerializer<CDoubles>(m_values, kValuePrefix)) &&
        written;
    written = m_ring.WriteTimes(out) && written;
    written = m_ring.WriteScalars(out) && written;
    written = out.WriteDouble(kDefaultValueName, m_defaultValue) && written;
    return written;
}

bool CSweptValues::DeSerialize(const Serialization::IReadDataStream& in)
{
    int version = 0;
    int read = in.ReadInt(kVersionName, version) ? 1 : 0;
    Serialization::TDynamicVectorDeSerializer<CDoubles> valuesReader(m_values, kValuePrefix);
    if (in.ReadObject(kValuesName, valuesReader))
        ++read;
    else if (!in.IsPartial())
        m_values.SetCount(0, true); // never pair the old values with the stored times
    read += m_ring.ReadTimes(in) ? 1 : 0;
    read += m_ring.ReadScalars(in);
    read += ReadScalar(in, kDefaultValueName, m_defaultValue) ? 1 : 0;

    // Tested only after every part has been read, as a partial stream may replace some parts and
    // keep others, and the mixture must still fit together.
    if (!m_ring.IsConsistent(m_values.GetCount()))
    {
        m_values.SetCount(0, true);
        m_ring.Discard();
        m_defaultValue = 0.0;
        return in.IsPartial();
    }
    // Nine is the version, the values, the times, the five ring scalars and the default value. A
    // partial stream may lack any of them.
    return read == 9 || in.IsPartial();
}

// CSweptCurvesFunction ----------------------------------------------------------------

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultCurve(new CConstantFunction(0.0)) {}

// The pointers start as null and only occupied positions are cloned. An empty position stays empty
// and is evaluated with the copy's own default curve, so the two objects share no curve.
CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : m_defaultCurve(other.m_defaultCurve->Clone()),
      m_curves(Detail::NullPointers<IFunction>(other.m_curves.GetCount())), m_ring(other.m_ring)
{
    for (int i = 0; i < m_curves.GetCount(); ++i)
        if (const IFunction* curve = other.m_curves[i])
            m_curves[i] = curve->Clone();
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    DeleteCurves(0);
    delete m_defaultCurve;
}

// Frees the curves from the given position to the end without changing the vector's size. The
// pointers are set to null so that a later delete of the same position does nothing.
void CSweptCurvesFunction::DeleteCurves(int from)
{
    for (int i = from; i < m_curves.GetCount(); ++i)
    {
        delete m_curves[i];
        m_curves[i] = nullptr;
    }
}

void CSweptCurvesFunction::ResetDefaultCurve()
{
    delete m_defaultCurve;
    m_defaultCurve = new CConstantFunction(0.0);
}

void CSweptCurvesFunction::Clear()
{
    DeleteCurves(0);
    m_curves.SetCount(0, true);
    m_ring.Discard();
}

void CSweptCurvesFunction::SetSize(unsigned size)
{
    // Must come first: the vector holds plain pointers, so replacing it before the curves are
    // deleted would leak them.
    Clear();
    const int ringSize = Detail::CSweptRing::AdjustSize(size);
    m_curves = Detail::NullPointers<IFunction>(ringSize);
    m_ring.Resize(ringSize);
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction& curve)
{
    const int position = m_ring.Advance(time);
    if (position < 0)
        return false;
    // Cloned before the slot is freed: the caller may pass the curve it holds.
    IFunction* const clone = curve.Clone();
    // The position holds either null, which delete ignores, or the oldest curve of a full ring.
    delete m_curves[position];
    m_curves[position] = clone;
    return true;
}

void CSweptCurvesFunction::SetDefaultCurve(const IFunction& curve)
{
    // Cloning comes before the delete because the argument may be the very object that
    // GetDefaultCurve returned.
    IFunction* const clone = curve.Clone();
    delete m_defaultCurve;
    m_defaultCurve = clone;
}

const IFunction& CSweptCurvesFunction::CurveAt(int position) const
{
    const IFunction* curve = m_curves[position];
    return curve != nullptr ? *curve : *m_defaultCurve;
}

double CSweptCurvesFunction::Evaluate(double x, double y) const
{
    const Detail::CSweptRing::SSpan span = m_ring.Locate(x);
    switch (span.kind)
    {
    case Detail::CSweptRing::SSpan::Newest:
        return CurveAt(span.newer).Evaluate(y);
    case Detail::CSweptRing::SSpan::Between:
    {
        // Both curves are evaluated at the same y and only the results are blended, so no
        // intermediate curve has to be built.
        const double older = CurveAt(span.older).Evaluate(y);
        const double newer = CurveAt(span.newer).Evaluate(y);
        return span.fraction * (newer - older) + older;
    }
    case Detail::CSweptRing::SSpan::Default:
        break;
    }
    return m_defaultCurve->Evaluate(y);
}

IBinaryFunction* CSweptCurvesFunction::Clone() const
{
    return new CSweptCurvesFunction(*this);
}

const char* CSweptCurvesFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CSweptCurvesFunction>();
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    using CCurvesWriter = Serialization::TVectorSerializer<Core::TDynamicVector<IFunction*>>;
    bool written = out.WriteInt(kVersionName, kVersion);
    written = out.WriteObject(kValuesName, CCurvesWriter(m_curves, kValuePrefix)) && written;
    written = m_ring.WriteTimes(out) && written;
    written = m_ring.WriteScalars(out) && written;
    written = out.WriteObject(kDefaultValueName, Serialization::CTypeSerializer(m_defaultCurve)) && written;
    return written;
}

// Merges the restored pointers into the owned ones. Each result is the curve already held at that
// position, a new object that is taken over here, or null. When the read fails, the vector and its
// pointers stay as they are.
bool CSweptCurvesFunction::ReadCurves(const Serialization::IReadDataStream& in)
{
    Detail::TObjectPointers<IFunction> results;
    if (!Detail::ReadTypedObjects(in, kValuesName, kValuePrefix, m_curves, results))
        return false;

    const int count = results.GetCount();
    // Curves beyond the restored count must be deleted while the vector still holds them, as
    // shrinking it would lose their pointers.
    DeleteCurves(count);
    const int oldCount = m_curves.GetCount();
    m_curves.SetCount(count, true);
    for (int i = 0; i < count; ++i)
    {
        // Positions added by growing have no earlier curve. Going from 4 to 8, positions 4 to 7
        // count as null instead of whatever the resized vector holds there.
        IFunction* const previous = i < oldCount ? m_curves[i] : nullptr;
        IFunction* const result = results[i];
        if (result == nullptr)
        {
            m_curves[i] = previous; // a stored null leaves the slot as it was
            continue;
        }
        // A curve that was filled in place is the same object, and deleting it would leave the
        // ring with a dangling pointer.
        if (previous != result)
            delete previous;
        m_curves[i] = result;
    }
    return true;
}

bool CSweptCurvesFunction::ReadDefaultCurve(const Serialization::IReadDataStream& in)
{
    // Starts from the current default so that the reader can fill that object in place. The member
    // is replaced only once the read has succeeded with a curve, which keeps it non-null
    // throughout.
    IFunction* result = m_defaultCurve;
    Serialization::TRuntimeDeSerializer<IFunction> reader(result);
    const bool read = in.ReadObject(kDefaultValueName, reader);
    if (read && result != nullptr)
    {
        if (result != m_defaultCurve)
        {
            delete m_defaultCurve;
            m_defaultCurve = result;
        }
        return true;
    }
    // A failed read leaves no new object behind (the reader deletes what it
    // cannot fill); a stored null cannot serve as the default curve.
    if (read || !in.IsPartial())
        ResetDefaultCurve();
    return false;
}

bool CSweptCurvesFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    int version = 0;
    in.ReadInt(kVersionName, version);
    int read = ReadCurves(in) ? 1 : 0;
    read += m_ring.ReadTimes(in) ? 1 : 0;
    read += m_ring.ReadScalars(in);
    read += ReadDefaultCurve(in) ? 1 : 0;

    if (!m_ring.IsConsistent(m_curves.GetCount()))
    {
        Clear();
        ResetDefaultCurve();
        return in.IsPartial();
    }
    // Eight is the curves, the times, the five ring scalars and the default curve; the version is
    // read but not counted here.
    return read == 8 || in.IsPartial();
}

} // namespace Orvel::Math

ORVEL_REGISTER_CLASS(Orvel::Math::CSweptValues, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CSweptCurvesFunction, Orvel::Math::IBinaryFunction);
