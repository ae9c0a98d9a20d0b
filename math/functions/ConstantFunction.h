#pragma once

// Flat curves and surfaces: the same number at every x, or at every (x, y).
// Both store it as the double "value" and restore it as CConstant does: when
// "value" cannot be read, a complete stream resets it to 0 and reports
// failure, a partial stream keeps it and reports success. No notification:
// their owners tell listeners about changes.

#include "math/functions/Function.h"

namespace Orvel::Math
{

class CConstantFunction : public virtual IFunction
{
public:
    explicit CConstantFunction(double value = 0.0) : m_value(value) {}
    CConstantFunction(const CConstantFunction&) = default;
    CConstantFunction& operator=(const CConstantFunction&) = default;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Where the number is kept for as long as the object lives, for containers
    // that read it at every evaluation.
    const double* GetValueAddress() const { return &m_value; }

    double Evaluate(double /*x*/) const override { return m_value; }
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    double m_value = 0.0;
};

class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
    explicit CConstantBinaryFunction(double value = 0.0) : m_value(value) {}
    CConstantBinaryFunction(const CConstantBinaryFunction&) = default;
    CConstantBinaryFunction& operator=(const CConstantBinaryFunction&) = default;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Where the number is kept for as long as the object lives, for containers
    // that read it at every evaluation.
    const double* GetValueAddress() const { return &m_value; }

    double Evaluate(double /*x*/, double /*y*/) const override { return m_value; }
    IBinaryFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    double m_value = 0.0;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantFunction, "CConstantFunction",
                        "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantBinaryFunction, "CConstantBinaryFunction",
                        "{D21815E0-885C-4996-B493-90E08E953055}");
