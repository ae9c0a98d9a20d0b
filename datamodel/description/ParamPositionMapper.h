#pragma once

// Position mappers turn a parameter value into a normalised control position
// (0 at the minimum, 1 at the maximum) and back.

namespace Orvel::DataModel::Objects
{

class IParamPositionMapper
{
public:
    virtual double ValueToPosition(double value) const = 0;
    virtual double PositionToValue(double position) const = 0;
    // A new mapper with the same settings, owned by the caller.
    virtual IParamPositionMapper* Clone() const = 0;

    virtual ~IParamPositionMapper() = default;
};

// Linear mapping over [min, max] with the quantisation of the value type
// (QuantizeParamValue): position = (quantise(v) - min) / range and
// value = quantise(min + (max - min) * position), where range is max - min, or
// 1 when they are equal (then every position gives min). Nothing is clamped:
// positions outside 0..1 and values outside the range pass through.
class CLinearPositionMapper : public virtual IParamPositionMapper
{
public:
    CLinearPositionMapper(int type, double min, double max);
    CLinearPositionMapper(const CLinearPositionMapper& other) = default;
    CLinearPositionMapper& operator=(const CLinearPositionMapper& other) = default;

    // Final: a caller that knows it holds this mapper converts without virtual calls.
    double ValueToPosition(double value) const final;
    double PositionToValue(double position) const final;
    IParamPositionMapper* Clone() const override;

    void SetType(int type) { m_type = type; }
    void SetMin(double min);
    void SetMax(double max);

    int GetType() const { return m_type; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }

private:
    static double RangeOf(double min, double max);

    int m_type;
    double m_min;
    double m_max;
    double m_range;
};

} // namespace Orvel::DataModel::Objects
