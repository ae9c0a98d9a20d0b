#pragma once

// CConstant: a constant that holds one fixed number, stored as the double "value".
//
// Restoring: when "value" cannot be read, a complete stream resets the number
// to 0 and reports failure; a partial stream keeps it and reports success.
// No notification anywhere: whoever changes a constant tells its listeners.

#include "math/functions/Function.h"

namespace Orvel::Math
{

class CConstant : public virtual IConstant
{
public:
    explicit CConstant(double value = 0.0) : m_value(value) {}
    CConstant(const CConstant&) = default;
    CConstant& operator=(const CConstant&) = default;

    void SetValue(double value) { m_value = value; }

    double GetValue() const override { return m_value; }
    IConstant* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    double m_value = 0.0;
};

// The restore rule of every object that stores one number under "value".
bool ReadStoredValue(const Serialization::IReadDataStream& in, double& value);

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstant, "CConstant", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");
