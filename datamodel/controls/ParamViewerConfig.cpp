/*
 * Converts parameter values to normalised positions and back, singly or in arrays. A value is
 * scaled by the log, mapper or linear branch, bent by the inverse response curve, mirrored if
 * reversed, rounded to a step and finally moved by zoom and offset; the way back undoes this in
 * the opposite order. Refresh caches the range factors when the description changes, while the
 * number of positions can also go stale and is then renewed by LazyUpdate at the start of a
 * conversion.
 */
#include "datamodel/controls/ParamViewerConfig.h"

#include "core/objects/NamedObjectsFactory.h"
#include "core/base/NumericCast.h"
#include "datamodel/capture/base/MappingFunctions.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamPositionMapperBlocks.h"
#include "math/functions/Function.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ScalarFunctions.h"

#include <algorithm>
#include <cmath>

namespace Orvel::DataModel::Controls
{

namespace
{

constexpr int kIdentityCurve = 6;

int ToInt(double value)
{
    return Core::SaturatingCast<int>(value);
}

// Two-state types: 0 on/off, 3 the second two-state type.
bool IsTwoState(int type)
{
    return type == 0 || type == 3;
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const Objects::IConstParamInfo* info)
{
    GetMappingFunctionPair(kIdentityCurve, m_response, m_inverseResponse);
    SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    if (m_info != nullptr)
        m_info->GetChangedEvent().Disconnect(&m_infoListener);
    ReleasePositionsCountSource();
}

void CParamViewerConfig::SetParamInfo(const Objects::IConstParamInfo* info)
{
    if (m_info != nullptr)
        m_info->GetChangedEvent().Disconnect(&m_infoListener);
    m_info = info;
    if (m_info != nullptr)
        m_info->GetChangedEvent().Connect(&m_infoListener);
    OnInfoChanged();
}

void CParamViewerConfig::ReleasePositionsCountSource()
{
    if (m_positionsCountSource)
        m_positionsCountSource->GetValueChangedEvent().Disconnect(&m_metadataListener);
    m_positionsCountSource.reset();
}

void CParamViewerConfig::OnInfoChanged()
{
    const Runtime::IClonableNamedObjectsFactory* metadata =
        m_info != nullptr ? m_info->GetUserData() : nullptr;
    // The lookup by name is repeated when the metadata object is another one; a plain change of
    // the description keeps the item and its listener.
    if (metadata != m_cachedMetadata || metadata == nullptr)
    {
        m_cachedMetadata = metadata;
        ReleasePositionsCountSource();
        if (metadata != nullptr)
        {
            m_positionsCountSource.reset(
                Runtime::GetNamedObject<Objects::IConstCaptureParam>(*metadata, "positions_count"));
            if (m_positionsCountSource)
                m_positionsCountSource->GetValueChangedEvent().Connect(&m_metadataListener);
        }
    }
    Refresh();
}

// A count in the metadata outranks the type. Without one, a two-state type has 2 positions and an
// integer type one per value: 0 to 10 gives 11, as does 10 to 0. -1 means that the parameter
// imposes no steps.
int CParamViewerConfig::GetNaturalPositionsCount() const
{
    if (m_positionsCountSource)
        return ToInt(std::round(m_positionsCountSource->GetValue()));
    if (m_info == nullptr)
        return -1;
    int type = m_info->GetType();
    if (IsTwoState(type))
        return 2;
    // A range given from the top down (minimum above maximum) has as many steps as the
    // same range upwards, not a negative count.
    if (type == 1)
        return ToInt(std::fabs(m_info->GetMax() - m_info->GetMin()) + 1);
    return -1;
}

// Caps the count at the parameter's own one and fires nothing, leaving that to the caller. With a
// natural count of 11, both 101 and -1 are stored as 11; without one, any negative becomes -1 and
// 0 becomes 1, so a stored count is either -1 or positive.
void CParamViewerConfig::StorePositionsCount(int count)
{
    if (m_info != nullptr)
    {
        int natural = GetNaturalPositionsCount();
        if (natural >= 0 && (count > natural || count < 0))
            count = natural;
    }
    if (count == m_positionsCount)
        return;
    if (count == 0)
        count = 1;
    else if (count < 0)
        count = -1;
    m_positionsCount = count;
}

void CParamViewerConfig::Refresh()
{
    int count = m_positionsCount;
    if (!m_fixedPositionsCount)
    {
        int natural = GetNaturalPositionsCount();
        // The parameter's own count wins; without one, a count stored earlier survives, and the
        // default serves when there is none either.
        if (natural != -1 || m_positionsCount == -1)
            count = natural;
        if (count == -1)
            count = m_defaultPositionsCount;
    }
    StorePositionsCount(count);
    if (m_info != nullptr)
    {
        m_minimum = m_info->GetMin();
        m_maximum = m_info->GetMax();
    }
    double range = m_maximum - m_minimum;
    // An empty range gets factor 0, which puts finite values at 0 instead of dividing by zero.
    m_linearFactor = range != 0.0 ? 1.0 / range : 0.0;
    m_logFactor = 0.0;
    if (m_minimum != 0.0)
    {
        // For 20 to 20000 the ratio is 1000 and the factor 1 / 6.908, so 200 sits at 2.303 /
        // 6.908, a third of the way. A range that spans 0 has a negative ratio and a NaN
        // logarithm, and keeps factor 0.
        m_rangeRatio = m_maximum / m_minimum;
        if (m_rangeRatio != 1.0)
        {
            double logRatio = std::log(m_rangeRatio);
            m_logFactor = std::isfinite(logRatio) && logRatio != 0.0 ? 1.0 / logRatio : 0.0;
        }
    }
    m_changedEvent.Notify();
}

// While the count is fixed the mark is left standing, to be served once fixing ends. It is cleared
// before UpdatePositionsCount because the change event fired there can start another conversion,
// which would otherwise come back here without end.
void CParamViewerConfig::LazyUpdate()
{
    // Every position conversion passes here: a plain load in the common case spares
    // plots an atomic read-modify-write per sample. The exchange still clears the mark
    // once only, whichever thread set it.
    if (!m_fixedPositionsCount && m_positionsCountStale.load(std::memory_order_acquire) &&
        m_positionsCountStale.exchange(false))
        UpdatePositionsCount();
}

// Both curves must be given and be inverses of each other, or a position written through
// PositionToValue would come back from ValueToPosition elsewhere.
void CParamViewerConfig::SetResponseFunctions(const Math::IFunction* function, const Math::IFunction* inverse)
{
    m_response = function;
    m_inverseResponse = inverse;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetResponseCurve(int type)
{
    GetMappingFunctionPair(type, m_response, m_inverseResponse);
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
    if (logScale == m_logScale)
        return;
    m_logScale = logScale;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetUseParameterCurve(bool use)
{
    if (use == m_useParameterCurve)
        return;
    m_useParameterCurve = use;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
    // A NaN or infinite zoom from a skin or a wrapper would poison every position.
    if (!std::isfinite(zoom) || zoom == m_zoom)
        return;
    m_zoom = zoom < 1.0 ? 1.0 : zoom;
    // Kept ready for the conversions, which compute norm * zoom - term. At zoom 4 and offset 0.5
    // the term is 1.5, so the view runs from norm 0.375 to 0.625; offset 0 shows the start of the
    // range and offset 1 its end.
    m_zoomOffsetTerm = (m_zoom - 1.0) * m_offset;
    m_zoomChangedEvent.Notify();
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetOffset(double offset)
{
    if (!std::isfinite(offset) || offset == m_offset)
        return;
    m_offset = offset;
    m_zoomOffsetTerm = (m_zoom - 1.0) * offset;
    m_offsetChangedEvent.Notify();
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetPositionsZoomEnabled(bool enabled)
{
    if (enabled == m_positionsZoomEnabled)
        return;
    m_positionsZoomEnabled = enabled;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor)
{
    if (double(factor) == m_positionsZoomBaseFactor)
        return;
    m_positionsZoomBaseFactor = factor;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maximum)
{
    if (double(maximum) == m_maxPositionsZoom)
        return;
    m_maxPositionsZoom = maximum;
    m_changedEvent.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    int before = m_positionsCount;
    StorePositionsCount(count);
    if (m_positionsCount != before)
        m_changedEvent.Notify();
}

int CParamViewerConfig::GetUnzoomedPositionsCount()
{
    LazyUpdate();
    return m_positionsCount;
}

void CParamViewerConfig::SetDefaultPositionsCount(int count)
{
    if (count == m_defaultPositionsCount)
        return;
    // The count itself follows at the next refresh or update.
    m_defaultPositionsCount = count;
    m_changedEvent.Notify();
}

double CParamViewerConfig::GetPositionsZoomFactor() const
{
    if (!m_positionsZoomEnabled || m_zoom < 1.0)
        return 1.0;
    // Positions multiply in whole factors as the zoom grows. With base 2, zoom 5 gives
    // 2^floor(2.32) = 4; with a base of 1 or less it gives floor(5) = 5. A maximum of -1 means no
    // limit.
    double factor = m_positionsZoomBaseFactor > 1.0
                        ? std::pow(m_positionsZoomBaseFactor,
                                   std::floor(std::log(m_zoom) / std::log(m_positionsZoomBaseFactor)))
                        : std::floor(m_zoom);
    if (m_maxPositionsZoom != -1.0 && m_maxPositionsZoom < factor)
        factor = m_maxPositionsZoom;
    return factor < 1.0 ? 1.0 : factor;
}

// New positions fall between the old ones, which stay on the grid: 11 positions at factor 4 become
// 41.
int CParamViewerConfig::GetZoomedPositionsCount()
{
    LazyUpdate();
    int count = m_positionsCount;
    if (count <= 0)
        return count;
    // In double: a large zoom times a large count must saturate, not overflow.
    return ToInt(GetPositionsZoomFactor() * (count - 1.0) + 1.0);
}

// Counts the positions across the visible window, which need not be whole: 11 positions at zoom 5
// and factor 4 give 40 / 5 + 1 = 9.
double CParamViewerConfig::GetPositionsCount()
{
    LazyUpdate();
    int count = m_positionsCount;
    if (count < 1)
        return count;
    return GetPositionsZoomFactor() * (count - 1) / m_zoom + 1.0;
}

// Unlike Refresh, this drops an earlier stored count in favour of the default when the parameter
// has none of its own, and it does not reread the limits.
void CParamViewerConfig::UpdatePositionsCount()
{
    int count = GetNaturalPositionsCount();
    if (count == -1)
        count = m_defaultPositionsCount;
    SetPositionsCount(count);
}

double CParamViewerConfig::GetDefaultPosition(bool clamp)
{
    LazyUpdate();
    return m_info != nullptr ? ValueToPosition(m_info->GetDefault(), clamp) : 0.0;
}

double CParamViewerConfig::GetMinEndPosition(bool clamp)
{
    LazyUpdate();
    if (m_info == nullptr)
        return 0.0;
    // Reversal puts the maximum at norm 0, so this is the end shown at the start. Unclamped, it
    // tells how far that end lies outside the view: -1.5 at zoom 4 and offset 0.5 with the
    // identity curve.
    return ValueToPosition(m_reverse ? m_maximum : m_minimum, clamp);
}

double CParamViewerConfig::GetMaxEndPosition(bool clamp)
{
    LazyUpdate();
    if (m_info == nullptr)
        return 0.0;
    return ValueToPosition(m_reverse ? m_minimum : m_maximum, clamp);
}

void CParamViewerConfig::SetFixedPositionsCount(bool fixed)
{
    if (fixed == m_fixedPositionsCount)
        return;
    m_fixedPositionsCount = fixed;
    m_changedEvent.Notify();
}

// The order of the branches counts: log scale outranks the parameter's mapper, which outranks the
// linear formula. NormToValue and both array methods repeat it and have to be changed together
// with it.
double CParamViewerConfig::ValueToNorm(double value) const
{
    if (m_logScale)
        return m_minimum == 0.0 ? 0.0 : std::log(value / m_minimum) * m_logFactor;
    if (m_info != nullptr && m_useParameterCurve)
        return m_info->GetPositionMapper().ValueToPosition(value);
    return (value - m_minimum) * m_linearFactor;
}

double CParamViewerConfig::NormToValue(double norm) const
{
    if (m_logScale)
        return m_minimum * std::pow(m_rangeRatio, norm);
    if (m_info != nullptr && m_useParameterCurve)
        return m_info->GetPositionMapper().PositionToValue(norm);
    return m_minimum + (m_maximum - m_minimum) * norm;
}

double CParamViewerConfig::FinishPosition(double norm, int steps, bool clamp) const
{
    // A value beyond every position (infinite, or 0 on a log scale) keeps its direction
    // and a value without any (NaN, or a log scale spanning 0) stays NaN: unclamped, the
    // caller sees it is not finite (a plot draws it beyond its edges); clamped, +inf is
    // the top end and everything else the bottom one. Stepping would saturate it into a
    // finite position, so it is not stepped.
    if (std::isfinite(norm) && steps != -1)
    {
        // Rounds to the nearest step on the whole range, before zoom is applied: with 11 steps,
        // 0.34 becomes 3.4, then 3, then 0.3. A single step gives 0 and skips the division.
        norm = double(ToInt((steps - 1) * norm + 0.5));
        if (steps > 1)
            norm /= steps - 1;
    }
    double position = norm * m_zoom - m_zoomOffsetTerm;
    if (clamp)
        position = !(position > 0.0) ? 0.0 : (position > 1.0 ? 1.0 : position);
    return position;
}

// Expects a finite norm, which both callers prepare by replacing non-finite positions with 0.
// Without steps (-1) the norm passes unchanged.
double CParamViewerConfig::StepNorm(double norm, int steps)
{
    if (steps > 1)
        return double(ToInt((steps - 1) * norm + 0.5)) / (steps - 1);
    return steps == 1 ? 0.0 : norm;
}

double CParamViewerConfig::TypedValue(double value, int type) const
{
    // Two-state values snap to a limit, and the exact middle goes to the minimum: 0.5 in 0 to 1
    // gives 0. Type 2 stays as it is; the others become whole numbers.
    if (IsTwoState(type))
        return value - m_minimum > (m_maximum - m_minimum) / 2 ? m_maximum : m_minimum;
    if (type == 2)
        return value;
    return std::round(value);
}

double CParamViewerConfig::ValueToPosition(double value, bool clamp)
{
    LazyUpdate();
    double norm = m_inverseResponse->Evaluate(ValueToNorm(value));
    if (m_reverse)
        norm = 1.0 - norm;
    return FinishPosition(norm, m_positionsCount != -1 ? GetZoomedPositionsCount() : -1, clamp);
}

double CParamViewerConfig::PositionToValue(double position)
{
    LazyUpdate();
    if (m_info == nullptr)
        return 0.0;
    if (!std::isfinite(position))
        position = 0.0;
    // Zoom comes off before stepping, so that the steps lie on the whole range as in
    // FinishPosition. Nothing is clamped: without steps, position 1.5 on a linear 0 to 10 range
    // gives 15, so a caller that must stay in range limits the position first, as SetPosition
    // does.
    const double norm = StepNorm((position + m_zoomOffsetTerm) / m_zoom, GetZoomedPositionsCount());
    const double value = NormToValue(m_response->Evaluate(m_reverse ? 1.0 - norm : norm));
    return TypedValue(value, m_info->GetType());
}

namespace
{

// A response curve of a batch: a plain function is called directly (the identity not
// at all), any other curve through its Evaluate.
class CViewerBatchCurve
{
public:
    explicit CViewerBatchCurve(const Math::IFunction* curve)
        : m_curve(curve), m_plain(Math::PlainFunctionOf(curve)),
          m_identity(m_plain == &Math::FunctionsLibrary::Identity)
    {
    }
    double operator()(double x) const
    {
        if (m_identity)
            return x;
        return m_plain != nullptr ? m_plain(x) : m_curve->Evaluate(x);
    }

private:
    const Math::IFunction* m_curve;
    Math::PlainFunction m_plain;
    // Must stay declared after m_plain: members are initialised in declaration order and this one
    // reads it.
    bool m_identity;
};

// The built-in linear mapper of a batch, converted a block at a time without virtual
// calls; null for any other mapper.
const Objects::CLinearPositionMapper* ViewerBatchLinearMapper(const Objects::IParamPositionMapper& mapper)
{
    return dynamic_cast<const Objects::CLinearPositionMapper*>(&mapper);
}

} // namespace

void CParamViewerConfig::PositionsToValues(const double* positions, double* values, std::size_t count)
{
    LazyUpdate();
    if (m_info == nullptr)
    {
        std::fill_n(values, count, 0.0);
        return;
    }
    const int steps = GetZoomedPositionsCount();
    const int type = m_info->GetType();
    const CViewerBatchCurve response(m_response);
    // First the normalised positions, then NormToValue's branch (chosen once) over
    // all of them, then the value type: index by index, so in place works.
    for (std::size_t i = 0; i < count; ++i)
    {
        const double position = std::isfinite(positions[i]) ? positions[i] : 0.0;
        const double norm = StepNorm((position + m_zoomOffsetTerm) / m_zoom, steps);
        // From here until the mapping below, values holds norms, not parameter values.
        values[i] = response(m_reverse ? 1.0 - norm : norm);
    }
    if (m_logScale)
        for (std::size_t i = 0; i < count; ++i)
            values[i] = m_minimum * std::pow(m_rangeRatio, values[i]);
    else if (m_useParameterCurve)
    {
        const Objects::IParamPositionMapper& mapper = m_info->GetPositionMapper();
        if (const Objects::CLinearPositionMapper* linear = ViewerBatchLinearMapper(mapper))
            Objects::LinearMapperPositionsToValues(*linear, values, values, count);
        else
            for (std::size_t i = 0; i < count; ++i)
                values[i] = mapper.PositionToValue(values[i]);
    }
    else
        for (std::size_t i = 0; i < count; ++i)
            values[i] = m_minimum + (m_maximum - m_minimum) * values[i];
    if (type != 2)
        for (std::size_t i = 0; i < count; ++i)
            values[i] = TypedValue(values[i], type);
}

void CParamViewerConfig::ValuesToPositions(const double* values, double* positions, std::size_t count, bool clamp)
{
    LazyUpdate();
    const int steps = m_positionsCount != -1 ? GetZoomedPositionsCount() : -1;
    const CViewerBatchCurve inverse(m_inverseResponse);
    // First ValueToNorm's branch (chosen once) over all values, then the rest of the
    // conversion: index by index, so in place works.
    if (m_logScale)
        for (std::size_t i = 0; i < count; ++i)
            positions[i] = m_minimum == 0.0 ? 0.0 : std::log(values[i] / m_minimum) * m_logFactor;
    else if (m_info != nullptr && m_useParameterCurve)
    {
        const Objects::IParamPositionMapper& mapper = m_info->GetPositionMapper();
        if (const Objects::CLinearPositionMapper* linear = ViewerBatchLinearMapper(mapper))
            Objects::LinearMapperValuesToPositions(*linear, values, positions, count);
        else
            for (std::size_t i = 0; i < count; ++i)
                positions[i] = mapper.ValueToPosition(values[i]);
    }
    else
        for (std::size_t i = 0; i < count; ++i)
            positions[i] = (values[i] - m_minimum) * m_linearFactor;
    for (std::size_t i = 0; i < count; ++i)
    {
        // positions held norms up to this point; each is replaced by its final position.
        double norm = inverse(positions[i]);
        if (m_reverse)
            norm = 1.0 - norm;
        positions[i] = FinishPosition(norm, steps, clamp);
    }
}

void CParamViewerConfig::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    // The flag is read at conversion time and the limits stay as they are, so there is nothing to
    // recompute before the events.
    m_reverse = reverse;
    m_reverseChangedEvent.Notify();
    m_changedEvent.Notify();
}

} // namespace Orvel::DataModel::Controls
