/*
 * Gives the flat curve and the flat surface their cloning, type identity and storage, with both
 * restoring through ReadStoredValue.
 */
#include "math/functions/ConstantFunction.h"

#include "core/objects/StaticFactory.h"
#include "math/functions/Constant.h"

namespace Orvel::Math
{

IFunction* CConstantFunction::Clone() const
{
    return new CConstantFunction(*this);
}

const char* CConstantFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstantFunction>();
}

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    // The key must stay equal to the one ReadStoredValue looks up in Constant.cpp; with another
    // spelling the write would still succeed, but the number would not be found on restore.
    return out.WriteDouble("value", m_value);
}

bool CConstantFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    return ReadStoredValue(in, m_value);
}

IBinaryFunction* CConstantBinaryFunction::Clone() const
{
    return new CConstantBinaryFunction(*this);
}

const char* CConstantBinaryFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstantBinaryFunction>();
}

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    // Same key as the curve, for the same reason.
    return out.WriteDouble("value", m_value);
}

bool CConstantBinaryFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    return ReadStoredValue(in, m_value);
}

} // namespace Orvel::Math

ORVEL_REGISTER_CLASS(Orvel::Math::CConstantFunction, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CConstantBinaryFunction, Orvel::Math::IBinaryFunction);
