/*
 * Combines the values of several sources and writes the result to the targets, for parameters,
 * curves and strings. A parameter update passes through the trigger window, then a reduction over
 * all sources, the response function, the clamp and the reversal, before each target is written.
 * The reductions see the sources only through an iterator, so the same functions serve raw values
 * and computed positions. Curves are combined by filling an operation with clones for the length
 * of one update, and strings by plain concatenation. Value changes arrive through the base's
 * guarded RunUpdate, while the setters here call Update directly with a null source, meaning a
 * general update.
 */
#include "datamodel/capture/links/MultipleCaptureObjectLink.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/base/MappingFunctions.h"
#include "math/functions/Function.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

namespace Orvel::DataModel::Objects
{

namespace
{

using ValueIterator = Core::IConstIterator<Core::TIConstValue<double>>;

// Walks a list of values given by index, without copying them.
class CIndexedValueIterator : public virtual ValueIterator
{
public:
    using Getter = std::function<const Core::TIConstValue<double>&(int)>;

    // The getters used below capture local containers by reference, so an iterator must not
    // outlive the call that builds it.
    CIndexedValueIterator(int count, Getter getter) : m_count(count), m_getter(std::move(getter)) {}

    bool IsEnd() const override { return m_index >= m_count; }
    void End() override { m_index = m_count; }
    void First() override { m_index = 0; }
    void Next() override
    {
        if (m_index < m_count)
            ++m_index;
    }
    // Must not be called at the end, where m_index equals m_count and the getter would index past
    // the last value.
    const Core::TIConstValue<double>& GetCurrent() const override { return m_getter(m_index); }

private:
    int m_count;
    Getter m_getter;
    int m_index = 0;
};

// Max (greater) or min (less): NaN values never win, unless all are NaN.
template <bool Greater>
double Extreme(ValueIterator& values)
{
    values.First();
    if (values.IsEnd())
        return 0.0;
    double result = values.GetCurrent().GetValue();
    for (values.Next(); !values.IsEnd(); values.Next())
    {
        const double value = values.GetCurrent().GetValue();
        const bool wins = Greater ? value > result : value < result;
        // The test result != result is true only for NaN, so a leading NaN is replaced by whatever
        // follows. With NaN, 3, 5 the maximum goes from NaN to 3 to 5; with 3, NaN the comparison
        // is false and 3 stays.
        if (wins || result != result)
            result = value;
    }
    return result;
}

double Mean(ValueIterator& values)
{
    double sum = 0.0;
    int count = 0;
    for (values.First(); !values.IsEnd(); values.Next())
    {
        sum += values.GetCurrent().GetValue();
        ++count;
    }
    // Without values this avoids 0 / 0, which would give NaN.
    return count > 0 ? sum / count : 0.0;
}

// 1 when every value passes the test with the next one, else 0.
template <typename Test>
double PairTest(ValueIterator& values, Test test)
{
    values.First();
    if (values.IsEnd())
        return 1.0;
    double previous = values.GetCurrent().GetValue();
    for (values.Next(); !values.IsEnd(); values.Next())
    {
        const double value = values.GetCurrent().GetValue();
        // Only neighbours are compared, and the first failing pair decides. With "<", the values
        // 1, 3, 2 pass at 1 < 3 and fail at 3 < 2, giving 0.
        if (!test(previous, value))
            return 0.0;
        previous = value;
    }
    return 1.0;
}

double MuxMax(ValueIterator& values) { return Extreme<true>(values); }
double MuxMin(ValueIterator& values) { return Extreme<false>(values); }
double MuxMean(ValueIterator& values) { return Mean(values); }
// The sign is changed after the reduction: 2 and 5 give -5, not the maximum of -2 and -5.
double MuxNegMax(ValueIterator& values) { return -Extreme<true>(values); }
double MuxNegMin(ValueIterator& values) { return -Extreme<false>(values); }
double MuxNegMean(ValueIterator& values) { return -Mean(values); }
double MuxLess(ValueIterator& values)
{
    return PairTest(values, [](double a, double b) { return a < b; });
}
double MuxLessEqual(ValueIterator& values)
{
    return PairTest(values, [](double a, double b) { return a <= b; });
}
double MuxGreater(ValueIterator& values)
{
    return PairTest(values, [](double a, double b) { return a > b; });
}
double MuxGreaterEqual(ValueIterator& values)
{
    return PairTest(values, [](double a, double b) { return a >= b; });
}
// Fails only when one value is smaller or greater than the next.
double MuxEqual(ValueIterator& values)
{
    return PairTest(values, [](double a, double b) { return !(a < b || a > b); });
}

double PositionOf(const IConstCaptureParam& param)
{
    return param.GetInfo().GetPositionMapper().ValueToPosition(param.GetValue());
}

// A plain holder of a computed position, seen as a value.
class CPositionValue : public virtual Core::TIConstValue<double>
{
public:
    // The reductions take value objects rather than numbers, so each computed position is wrapped.
    // The event is there for the interface and is not fired by this class.
    explicit CPositionValue(double value) : m_value(value) {}
    double GetValue() const override { return m_value; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_event; }

private:
    double m_value;
    mutable Core::CEventProvider m_event;
};

} // namespace

// The match is exact and case-sensitive, so "Max" is not found and gives the mean.
MuxFunction GetMuxFunction(const char* name)
{
    struct SEntry
    {
        const char* name;
        MuxFunction function;
    };
    static constexpr SEntry kFunctions[] = {
        {"max", &MuxMax},   {"min", &MuxMin},       {"mean", &MuxMean},   {"-max", &MuxNegMax},
        {"-min", &MuxNegMin}, {"-mean", &MuxNegMean}, {"<", &MuxLess},      {"<=", &MuxLessEqual},
        {">", &MuxGreater}, {">=", &MuxGreaterEqual}, {"=", &MuxEqual}};
    if (name != nullptr)
    {
        for (const SEntry& entry : kFunctions)
        {
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
        }
    }
    return &MuxMean;
}

// Parameter multi-link ----------------------------------------------------------

CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : m_function(GetMappingFunction(6), false), m_muxFunction(&MuxMax)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

// The null source makes this a general update, in which the window is tested against the combined
// value rather than one source's.
void CMultipleCaptureParamLink::UpdateAfterSettingChange()
{
    if (IsEnabled() && !IsModifyOnly())
        Update(nullptr);
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    // Null is accepted: Update then writes nothing, and ComputeValue starts from 0.
    m_muxFunction = function;
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    // This also changes what the trigger limits are compared with: positions when set, plain
    // values otherwise.
    m_normalized = normalized;
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetResponseCurve(int type)
{
    // The link does not own the mapping function, hence false.
    m_function.Set(GetMappingFunction(type), false);
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetFunction(const Math::IFunction* function, bool owned)
{
    m_function.Set(function, owned);
    if (!IsModifyOnly())
        Update(nullptr);
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateAfterSettingChange();
    // Fired last, so when the update above wrote to the targets, listeners find them already
    // changed.
    m_reverseChangedEvent.Notify();
}

// The order of the steps matters. Normalised positions 0.2 and 0.7 under "max" give 0.7, the
// identity keeps it, the clamp leaves it, and reversal gives 0.3.
double CMultipleCaptureParamLink::ComputeValue(bool applyFunction) const
{
    const auto& sources = GetSources();
    const int count = static_cast<int>(sources.size());
    double value = 0.0;
    if (m_muxFunction == nullptr)
        value = 0.0;
    else if (m_normalized)
    {
        // A deque builds its elements in place and does not move them as it grows, so the holders
        // need not be movable.
        std::deque<CPositionValue> positions;
        for (const auto& item : sources)
            positions.emplace_back(PositionOf(*item.source));
        CIndexedValueIterator iterator(count, [&positions](int i) -> const Core::TIConstValue<double>& {
            return positions[static_cast<std::size_t>(i)];
        });
        value = m_muxFunction(iterator);
    }
    else
    {
        CIndexedValueIterator iterator(count, [&sources](int i) -> const Core::TIConstValue<double>& {
            return *sources[static_cast<std::size_t>(i)].source;
        });
        value = m_muxFunction(iterator);
    }
    if (applyFunction)
        value = m_function.GetObject()->Evaluate(value);
    // Depends on m_normalized alone, so the value that IsTriggered asks for without the function
    // is clamped too. Clamping before the reversal keeps 1 - v within 0 to 1: 1.3 becomes 1, then
    // 0.
    if (m_normalized)
        value = std::max(std::min(value, 1.0), 0.0);
    if (applyFunction && m_reverse)
        value = 1.0 - value;
    return value;
}

// With a source, its own value or position is tested; with null, the reduction of all sources
// before the response function. No sources means not triggered.
bool CMultipleCaptureParamLink::IsTriggered(const IConstCaptureParam* source) const
{
    double x = 0.0;
    if (source != nullptr)
    {
        x = m_normalized ? PositionOf(*source) : source->GetValue();
    }
    else
    {
        if (GetSources().empty())
            return false;
        x = ComputeValue(false);
    }
    // Both limits belong to the window. The negated comparison also turns NaN away, whereas the
    // upper test below is false for NaN and lets it through.
    if (m_triggerMinEnabled && !(x >= m_triggerMin))
        return false;
    if (m_triggerMaxEnabled && x > m_triggerMax)
        return false;
    return true;
}

void CMultipleCaptureParamLink::Update(const IConstCaptureParam* changedSource)
{
    if (GetSources().empty() || m_muxFunction == nullptr || !IsTriggered(changedSource))
        return;
    // Computed once before any write, so a target that is also a source cannot alter the value the
    // later targets receive.
    const double value = ComputeValue(true);
    const bool windowed = m_triggerMinEnabled || m_triggerMaxEnabled;
    const auto& targets = GetTargets();
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        ICaptureParam* target = targets[i];
        bool write = !IsSameObject(target, changedSource);
        // With a minimum of 0.5, sources 0.3 and 0.9 that are also targets, "max" and the
        // identity, the result 0.9 is written over 0.3, while the 0.9 already inside the window is
        // left alone.
        if (changedSource == nullptr && windowed && IsSource(target))
            write = !IsTriggered(target);
        if (!write)
            continue;
        // The shared value is a position here, and each target's own mapper turns it into a value
        // for that target.
        if (m_normalized)
            target->SetValue(target->GetInfo().GetPositionMapper().PositionToValue(value));
        else
            target->SetValue(value);
    }
}

// Curve multi-link ---------------------------------------------------------------

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink()
{
    // Holds the duplicate made by SetOperation, or null if none was set.
    delete m_operation;
}

void CMultipleCaptureCurveLink::SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation)
{
    delete m_operation;
    // The duplicate owns its operands, so the copies handed to it below are freed with it.
    m_operation = operation.Duplicate();
    // Drops the operands that came with the duplicate; Update supplies its own each time.
    m_operation->SetCount(0);
    if (IsEnabled() && !IsModifyOnly())
        Update(nullptr);
}

void CMultipleCaptureCurveLink::Update(const IConstCaptureCurve* changedSource)
{
    if (m_operation == nullptr)
        return;
    const auto& sources = GetSources();
    m_operation->SetCount(static_cast<int>(sources.size()));
    // The operation deletes its operands, so it must be given clones and not the functions that
    // belong to the sources.
    for (std::size_t i = 0; i < sources.size(); ++i)
        m_operation->SetFunction(static_cast<int>(i), sources[i].source->GetValue().Clone());
    const auto& targets = GetTargets();
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        if (!IsSameObject(targets[i], changedSource))
            targets[i]->SetValue(*m_operation);
    }
    // Must follow the writes, since it frees the clones the targets were just set from. Between
    // updates the operation is therefore empty.
    m_operation->SetCount(0);
}

// String multi-link --------------------------------------------------------------

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
    // Replaced before the comparison, as strcmp must not be given null.
    if (separator == nullptr)
        separator = "";
    if (std::strcmp(separator, m_separator.GetString()) == 0)
        return;
    m_separator.SetString(separator);
    if (IsEnabled() && !IsModifyOnly())
        Update(nullptr);
}

void CMultipleCaptureStringLink::Update(const IConstCaptureString* /*changedSource*/)
{
    Core::CCharString joined;
    const auto& sources = GetSources();
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        // Placed before the null check on the text, so "a", null, "c" joined with "-" give "a--c".
        if (i > 0)
            joined.AppendString(m_separator.GetString());
        const char* text = sources[i].source->GetValue();
        if (text != nullptr)
            joined.AppendString(text);
    }
    // The text passed to the targets belongs to the local string and is valid only until this
    // method returns.
    const auto& targets = GetTargets();
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i]->SetValue(joined.GetString());
}

} // namespace Orvel::DataModel::Objects
