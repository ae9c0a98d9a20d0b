/*
 * Evaluates curves from tables of sampled points in three forms: a plain lookup, a ring read
 * through a point offset and an optional window, and a lookup shifted by an offset in x. The ring
 * form holds a plain one as a member and works on its table, while the shifted form derives from
 * the plain one. The ring's Evaluate bounds the stored indices on each call, so they may lie
 * outside the table after its size changes. Serialize and DeSerialize pair up by field name.
 */
#include "dsp/tables/LUTFunction.h"

#include <algorithm>
#include <new>

#include "dsp/tables/LookupTableSerializer.h"

namespace Orvel::Math
{

namespace
{

// An index from a preset or an owner, held within the points [0, last].
int ClampIndex(int index, int last)
{
    // The inner max is needed because std::clamp requires its lower bound not to exceed the upper.
    // With last 4, index 9 gives 4 and -3 gives 0; an empty table passes last as -1 and gets 0.
    return std::clamp(index, 0, std::max(last, 0));
}

} // namespace

// TLUTFunction -------------------------------------------------------------------

template <class Table>
TLUTFunction<Table>::TLUTFunction(int count, typename Table::Sampler sampler, ValueType min, ValueType max)
    : m_table(count, sampler, min, max)
{
}

template <class Table>
TLUTFunction<Table>::TLUTFunction(const TLUTFunction& other) = default;

template <class Table>
TLUTFunction<Table>::~TLUTFunction() = default;

template <class Table>
double TLUTFunction<Table>::Evaluate(double x) const
{
    return static_cast<double>(m_table.Evaluate(static_cast<ValueType>(x)));
}

template <class Table>
IFunction* TLUTFunction<Table>::Clone() const
{
    // Null when the object's memory cannot be allocated, so the caller must check.
    return new (std::nothrow) TLUTFunction(*this);
}

template <class Table>
const char* TLUTFunction<Table>::GetTypeId() const
{
    return Runtime::TypeIdOf<TLUTFunction>();
}

template <class Table>
bool TLUTFunction<Table>::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject("table", Serialization::TLookupTableSerializer<Table>(m_table));
}

template <class Table>
bool TLUTFunction<Table>::DeSerialize(const Serialization::IReadDataStream& in)
{
    Serialization::TLookupTableDeSerializer<Table> reader(m_table);
    return in.ReadObject("table", reader);
}

// TCircularLUTFunction -----------------------------------------------------------

template <class Table>
TCircularLUTFunction<Table>::TCircularLUTFunction(int count, typename Table::Sampler sampler, ValueType min,
                                                  ValueType max)
    : m_function(count, sampler, min, max), m_count(m_function.GetTable().GetCount())
{
}

template <class Table>
TCircularLUTFunction<Table>::TCircularLUTFunction(const TCircularLUTFunction& other) = default;

template <class Table>
TCircularLUTFunction<Table>::~TCircularLUTFunction() = default;

template <class Table>
double TCircularLUTFunction<Table>::Evaluate(double x) const
{
    const Table& table = m_function.GetTable();
    // The table's own count bounds every read, whatever the indices hold.
    const int last = table.GetCount() - 1;
    if (last < 0)
        return 0.0;
    const ValueType min = table.GetMin();
    const ValueType max = table.GetMax();
    ValueType v = static_cast<ValueType>(x);
    // Only NaN differs from itself; it is read as the start of the range.
    if (v != v)
        v = min;
    if (v > max)
        v = max;
    else
        v = std::max(min, v);

    const ValueType lastPosition = static_cast<ValueType>(last);
    // The scale turns the distance from min into point steps, and the offset moves it along the
    // ring. The ring is last steps long, so the last point and point 0 share a place: with 5
    // points, step 3 and offset 2 make 5, which wraps to 1.
    ValueType position = (v - min) * table.GetScale() + static_cast<ValueType>(ClampIndex(m_offset, last));
    if (position >= lastPosition)
        position -= lastPosition;
    // The negated test also catches a NaN position, which a plain less-than would let through.
    if (!(position >= ValueType(0)))
        position = ValueType(0);
    else if (position > lastPosition)
        position = lastPosition;

    const int current = ClampIndex(m_currentIndex, last);
    const int limit = ClampIndex(m_limit, last);
    // Equal indices mean no window, and the whole ring is read. Otherwise the window runs from
    // current up to, but not including, limit, passing the end when current is larger: with last
    // 8, current 6 and limit 2, positions 7 and 1 are inside, while 3 is outside and yields the
    // value of point 6.
    if (current != limit)
    {
        const ValueType start = static_cast<ValueType>(current);
        const ValueType end = static_cast<ValueType>(limit);
        const bool inWindow = current < limit ? position >= start && position < end
                                              : (position >= start && position < lastPosition) || position < end;
        if (!inWindow)
            return static_cast<double>(table.GetValues()[current]);
    }
    return static_cast<double>(table.EvaluateAt(position));
}

template <class Table>
IFunction* TCircularLUTFunction<Table>::Clone() const
{
    return new (std::nothrow) TCircularLUTFunction(*this);
}

template <class Table>
const char* TCircularLUTFunction<Table>::GetTypeId() const
{
    return Runtime::TypeIdOf<TCircularLUTFunction>();
}

template <class Table>
bool TCircularLUTFunction<Table>::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("function", m_function);
    // The call stands before ok so that it runs even after an earlier failure; the other order
    // would skip the remaining fields.
    ok = out.WriteInt("offset", m_offset) && ok;
    ok = out.WriteInt("currentIndex", m_currentIndex) && ok;
    ok = out.WriteInt("count", m_count) && ok;
    ok = out.WriteInt("limit", m_limit) && ok;
    return ok;
}

template <class Table>
bool TCircularLUTFunction<Table>::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool ok = in.ReadObject("function", m_function);
    ok = in.ReadInt("offset", m_offset) && ok;
    ok = in.ReadInt("currentIndex", m_currentIndex) && ok;
    ok = in.ReadInt("count", m_count) && ok;
    ok = in.ReadInt("limit", m_limit) && ok;

    // A stored ring is not trusted: the count follows the points actually
    // read and the indices stay within them.
    m_count = m_function.GetTable().GetCount();
    m_offset = ClampIndex(m_offset, m_count - 1);
    m_currentIndex = ClampIndex(m_currentIndex, m_count - 1);
    m_limit = ClampIndex(m_limit, m_count - 1);
    // A partial stream may lack fields, so it counts as loaded whatever failed above.
    return ok || in.IsPartial();
}

// The count is read back from the table, so the member follows what the table holds. Shrinking
// from 8 to 4 points sends a current index of 6 to 0 and leaves 3 alone; offset and limit stay as
// stored and are bounded when evaluated.
template <class Table>
void TCircularLUTFunction<Table>::SetCount(int count)
{
    m_function.GetTable().SetCount(count);
    m_count = m_function.GetTable().GetCount();
    if (m_currentIndex >= m_count)
        m_currentIndex = 0;
}

// TDeprecatedCircularLUTFunction -------------------------------------------------

template <class Table>
TDeprecatedCircularLUTFunction<Table>::TDeprecatedCircularLUTFunction(int count, typename Table::Sampler sampler,
                                                                      ValueType min, ValueType max)
    : TLUTFunction<Table>(count, sampler, min, max)
{
}

template <class Table>
TDeprecatedCircularLUTFunction<Table>::TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& other) =
    default;

template <class Table>
TDeprecatedCircularLUTFunction<Table>::~TDeprecatedCircularLUTFunction() = default;

template <class Table>
double TDeprecatedCircularLUTFunction<Table>::Evaluate(double x) const
{
    const Table& table = this->GetTable();
    // The offset is in units of x, not points. A sum above max goes back by one span: over 0 to 1,
    // x 0.75 with offset 0.5 makes 1.25 and reads at 0.25. Only one span is taken off, and only at
    // the upper end, so for x in range the offset must lie between 0 and one span to stay inside.
    ValueType shifted = static_cast<ValueType>(x) + static_cast<ValueType>(m_offsetValue);
    if (shifted > table.GetMax())
        shifted -= table.GetMax() - table.GetMin();
    return static_cast<double>(table.Evaluate(shifted));
}

template <class Table>
IFunction* TDeprecatedCircularLUTFunction<Table>::Clone() const
{
    return new (std::nothrow) TDeprecatedCircularLUTFunction(*this);
}

template <class Table>
const char* TDeprecatedCircularLUTFunction<Table>::GetTypeId() const
{
    return Runtime::TypeIdOf<TDeprecatedCircularLUTFunction>();
}

template <class Table>
bool TDeprecatedCircularLUTFunction<Table>::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("table", Serialization::TLookupTableSerializer<Table>(this->GetTable()));
    ok = out.WriteFloat("offsetValue", m_offsetValue) && ok;
    return ok;
}

template <class Table>
bool TDeprecatedCircularLUTFunction<Table>::DeSerialize(const Serialization::IReadDataStream& in)
{
    Serialization::TLookupTableDeSerializer<Table> reader(this->GetTable());
    // Both reads are made before their results are joined, so a failed table does not keep the
    // offset from being read.
    const bool tableRead = in.ReadObject("table", reader);
    const bool offsetRead = in.ReadFloat("offsetValue", m_offsetValue);
    return tableRead && offsetRead;
}

// The member bodies are in this source file, so other sources can link only the combinations
// instantiated here; using another table type needs a line of its own.
template class TLUTFunction<Core::CFloatNearestLookupTable>;
template class TLUTFunction<Core::CFloatLinearLookupTable>;
template class TLUTFunction<Core::CFloatSplineLookupTable>;
template class TLUTFunction<Core::CDoubleNearestLookupTable>;
template class TLUTFunction<Core::CDoubleLinearLookupTable>;
template class TLUTFunction<Core::CDoubleSplineLookupTable>;
template class TCircularLUTFunction<Core::CFloatNearestLookupTable>;
template class TCircularLUTFunction<Core::CFloatLinearLookupTable>;
template class TCircularLUTFunction<Core::CFloatSplineLookupTable>;
template class TCircularLUTFunction<Core::CDoubleSplineLookupTable>;
template class TDeprecatedCircularLUTFunction<Core::CFloatSplineLookupTable>;

} // namespace Orvel::Math
