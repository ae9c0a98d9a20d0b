/*
 * Clones, stores and restores a single number; ReadStoredValue also serves the flat curve and
 * surface classes.
 */
#include "math/functions/Constant.h"

#include "core/objects/StaticFactory.h"

namespace Orvel::Math
{

namespace
{
constexpr char kValueName[] = "value";
}

bool ReadStoredValue(const Serialization::IReadDataStream& in, double& value)
{
    if (in.ReadDouble(kValueName, value))
        return true;
    // The flag picks both the value and the result: with 7.0 held and "value" unreadable, a
    // partial stream gives 7.0 and true, a complete one 0.0 and false.
    const bool partial = in.IsPartial();
    if (!partial)
        value = 0.0;
    return partial;
}

IConstant* CConstant::Clone() const
{
    return new CConstant(*this);
}

const char* CConstant::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstant>();
}

bool CConstant::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteDouble(kValueName, m_value);
}

bool CConstant::DeSerialize(const Serialization::IReadDataStream& in)
{
    return ReadStoredValue(in, m_value);
}

} // namespace Orvel::Math

ORVEL_REGISTER_CLASS(Orvel::Math::CConstant, Orvel::Math::IConstant);
