#pragma once

// Lookup tables (dsp/tables/LookupTable.h) behind the function interface, so that a
// table can stand wherever a curve is expected and be stored in presets:
//
// - TLUTFunction reads its table directly.
// - TCircularLUTFunction reads the table as a ring of points, used as a
//   scrolling history: its owner writes each new point at the current index,
//   advances the index (wrapping at the count) and sets offset and limit to it,
//   so that the oldest point is read at min. x = min is read at ring position
//   `offset`; a position of count - 1 or more wraps once by count - 1 (the last
//   and the first point are the same phase). When the current index differs
//   from the limit, only positions in the window [current index, limit) (or,
//   when the limit is below the current index, [current index, count - 1)
//   together with [0, limit)) are interpolated; every other position reads the
//   point at the current index.
// - TDeprecatedCircularLUTFunction shifts the argument by `offsetValue` and
//   wraps it once by max - min before reading the table.
//
// Only the eleven instances declared at the end of this file exist; each is
// registered under its class identifier in the IFunction category.
//
// Evaluation is const and allocation-free; changing a function needs
// exclusive access. Functions shared between the GUI and the audio thread are
// replaced whole, never changed in place.

#include "dsp/tables/LookupTable.h"
#include "math/functions/Function.h"

namespace Orvel::Math
{

template <class Table>
class TLUTFunction : public virtual IFunction
{
public:
    using ValueType = typename Table::ValueType;

    // The table's constructor with the same arguments; the default object is
    // the empty table over [0, 0] that a stored form then fills.
    explicit TLUTFunction(int count = 0, typename Table::Sampler sampler = nullptr, ValueType min = ValueType(0),
                          ValueType max = ValueType(0));
    TLUTFunction(const TLUTFunction& other);
    ~TLUTFunction() override;

    // The table at x converted to the table's type.
    double Evaluate(double x) const override;
    // Null when the copy cannot be allocated.
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // One object "table" (dsp/tables/LookupTableSerializer.h).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // For code that fills or re-ranges the points directly.
    Table& GetTable() { return m_table; }
    const Table& GetTable() const { return m_table; }

private:
    Table m_table;
};

template <class Table>
class TCircularLUTFunction : public virtual IFunction, public virtual Core::ICount
{
public:
    using ValueType = typename Table::ValueType;

    // Offset, current index and limit start at 0: the whole ring is read.
    explicit TCircularLUTFunction(int count = 0, typename Table::Sampler sampler = nullptr,
                                  ValueType min = ValueType(0), ValueType max = ValueType(0));
    TCircularLUTFunction(const TCircularLUTFunction& other);
    ~TCircularLUTFunction() override;

    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The object "function" (a TLUTFunction) and the integers "offset",
    // "currentIndex", "count" and "limit".
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // True when all five values were read, or on a partial stream. Restored
    // indices are clamped to the table's points and the count follows the table.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    int GetCount() const override { return m_count; }
    // Resizes the table; a current index that no longer fits becomes 0 (the
    // limit keeps its value).
    void SetCount(int count) override;

    TLUTFunction<Table>& GetFunction() { return m_function; }
    const TLUTFunction<Table>& GetFunction() const { return m_function; }

    // Ring indices in points. Evaluation clamps them to [0, count - 1].
    int GetOffset() const { return m_offset; }
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetLimit() const { return m_limit; }
    void SetOffset(int offset) { m_offset = offset; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    void SetLimit(int limit) { m_limit = limit; }

private:
    TLUTFunction<Table> m_function;
    int m_offset = 0;
    int m_currentIndex = 0;
    int m_count = 0;
    int m_limit = 0;
};

template <class Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
public:
    using ValueType = typename Table::ValueType;

    explicit TDeprecatedCircularLUTFunction(int count = 0, typename Table::Sampler sampler = nullptr,
                                            ValueType min = ValueType(0), ValueType max = ValueType(0));
    TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& other);
    ~TDeprecatedCircularLUTFunction() override;

    // The table at x + offsetValue, wrapped once by max - min when above max.
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The object "table" and the float "offsetValue".
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // True only when both values were read.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Shift of the argument in units of x.
    float GetOffsetValue() const { return m_offsetValue; }
    void SetOffsetValue(float offsetValue) { m_offsetValue = offsetValue; }

private:
    float m_offsetValue = 0.0f;
};

using CFloatNearestLUTFunction = TLUTFunction<Core::CFloatNearestLookupTable>;
using CFloatLinearLUTFunction = TLUTFunction<Core::CFloatLinearLookupTable>;
using CFloatSplineLUTFunction = TLUTFunction<Core::CFloatSplineLookupTable>;
using CDoubleNearestLUTFunction = TLUTFunction<Core::CDoubleNearestLookupTable>;
using CDoubleLinearLUTFunction = TLUTFunction<Core::CDoubleLinearLookupTable>;
using CDoubleSplineLUTFunction = TLUTFunction<Core::CDoubleSplineLookupTable>;
using CFloatNearestCircularLUTFunction = TCircularLUTFunction<Core::CFloatNearestLookupTable>;
using CFloatLinearCircularLUTFunction = TCircularLUTFunction<Core::CFloatLinearLookupTable>;
using CFloatSplineCircularLUTFunction = TCircularLUTFunction<Core::CFloatSplineLookupTable>;
using CDoubleSplineCircularLUTFunction = TCircularLUTFunction<Core::CDoubleSplineLookupTable>;
using CFloatSplineDeprecatedCircularLUTFunction = TDeprecatedCircularLUTFunction<Core::CFloatSplineLookupTable>;

extern template class TLUTFunction<Core::CFloatNearestLookupTable>;
extern template class TLUTFunction<Core::CFloatLinearLookupTable>;
extern template class TLUTFunction<Core::CFloatSplineLookupTable>;
extern template class TLUTFunction<Core::CDoubleNearestLookupTable>;
extern template class TLUTFunction<Core::CDoubleLinearLookupTable>;
extern template class TLUTFunction<Core::CDoubleSplineLookupTable>;
extern template class TCircularLUTFunction<Core::CFloatNearestLookupTable>;
extern template class TCircularLUTFunction<Core::CFloatLinearLookupTable>;
extern template class TCircularLUTFunction<Core::CFloatSplineLookupTable>;
extern template class TCircularLUTFunction<Core::CDoubleSplineLookupTable>;
extern template class TDeprecatedCircularLUTFunction<Core::CFloatSplineLookupTable>;

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatNearestLUTFunction,
                        "TLUTFunction<TLookupTable<float, TNearestInterpolator<float, float>>>",
                        "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatLinearLUTFunction,
                        "TLUTFunction<TLookupTable<float, TLinearInterpolator<float, float>>>",
                        "{1AB22102-22F5-45b9-BDAF-54B85C61968F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatSplineLUTFunction,
                        "TLUTFunction<TLookupTable<float, TConstrainedSplineInterpolator<float, float>>>",
                        "{CBE364D9-829B-4dd4-91B0-69DE39D28923}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CDoubleNearestLUTFunction,
                        "TLUTFunction<TLookupTable<double, TNearestInterpolator<double, double>>>",
                        "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CDoubleLinearLUTFunction,
                        "TLUTFunction<TLookupTable<double, TLinearInterpolator<double, double>>>",
                        "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CDoubleSplineLUTFunction,
                        "TLUTFunction<TLookupTable<double, TConstrainedSplineInterpolator<double, double>>>",
                        "{629B2D7F-DC01-4b8f-807A-404F3C396155}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatNearestCircularLUTFunction,
                        "TCircularLUTFunction<TLookupTable<float, TNearestInterpolator<float, float>>>",
                        "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatLinearCircularLUTFunction,
                        "TCircularLUTFunction<TLookupTable<float, TLinearInterpolator<float, float>>>",
                        "{1591F27D-516A-4D26-806D-BCAF5444EE31}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatSplineCircularLUTFunction,
                        "TCircularLUTFunction<TLookupTable<float, TConstrainedSplineInterpolator<float, float>>>",
                        "{AAC13163-0B6E-4a60-A1BE-257878A0B336}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CDoubleSplineCircularLUTFunction,
                        "TCircularLUTFunction<TLookupTable<double, TConstrainedSplineInterpolator<double, double>>>",
                        "{F659F5AF-E3E2-455d-82B7-F07A47473B31}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFloatSplineDeprecatedCircularLUTFunction,
                        "TDeprecatedCircularLUTFunction<TLookupTable<float, TConstrainedSplineInterpolator<float, float>>>",
                        "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}");
