#pragma once

// Position mappers that DSP filters attach to their parameter descriptions:
// a geometric travel for frequency-like parameters, and a travel through any
// pair of curves. Values are quantised by the parameter kind
// (QuantizeParamValue); neither mapper clamps positions or values.

#include <memory>

#include "datamodel/description/ParamPositionMapper.h"

namespace Orvel::Math
{
class IFunction;
}

namespace Orvel::DataModel::Objects
{

// value = min^(1 - p) * max^p, position = ln(v / min) / ln(max / min). With a
// minimum of 0 the only position is 1 at the maximum and 0 for every other value.
class CLogPositionMapper : public virtual IParamPositionMapper
{
public:
    CLogPositionMapper(int kind, double min, double max);
    CLogPositionMapper(const CLogPositionMapper& other) = default;
    CLogPositionMapper& operator=(const CLogPositionMapper& other) = default;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

private:
    int m_kind;
    double m_min;
    double m_max;
    // 1 / ln(max / min), or 1 when min is 0 or equals max.
    double m_scale;
};

// value = min + (max - min) * toValue(p), position = toPosition((v - min) / (max - min)):
// toValue maps a position 0..1 to a normalised value 0..1, toPosition is its
// inverse. A missing curve counts as the identity.
class CFunctionPositionMapper : public virtual IParamPositionMapper
{
public:
    // Takes ownership of both curves.
    CFunctionPositionMapper(int kind, double min, double max, Math::IFunction* toValue, Math::IFunction* toPosition);
    // Clones both curves.
    CFunctionPositionMapper(const CFunctionPositionMapper& other);
    CFunctionPositionMapper& operator=(const CFunctionPositionMapper& other) = delete;
    ~CFunctionPositionMapper() override;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

private:
    int m_kind;
    double m_min;
    double m_max;
    // 1 / (max - min), or 1 when they are equal.
    double m_scale;
    std::unique_ptr<Math::IFunction> m_toValue;
    std::unique_ptr<Math::IFunction> m_toPosition;
};

} // namespace Orvel::DataModel::Objects
