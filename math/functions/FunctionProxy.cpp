#include "math/functions/FunctionProxy.h"

#include "core/objects/StaticFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/OwnershipTypeDeSerializer.h"
#include "serialization/TypeSerializer.h"

namespace Orvel::Math
{

namespace
{

// Reads "value" into a proxy's holder. A stored null would leave the proxy
// without target, so it takes the default instead; a failed read on a complete
// stream does the same.
template<class T>
bool RestoreTarget(const Serialization::IReadDataStream& in, Core::TOwnershipWithClone<const T>& holder,
                   const T* defaultTarget)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<T> reader(holder);
    const bool read = in.ReadObject("value", reader);
    if (read)
    {
        if (holder.GetObject() == nullptr)
            holder.Set(defaultTarget, false);
        return true;
    }
    if (!in.IsPartial())
        holder.Set(defaultTarget, false);
    return in.IsPartial();
}

} // namespace

CFunctionProxy::CFunctionProxy(const IFunction* function, int owned)
    : target(function != nullptr ? function : GetIdentityFunction(), function != nullptr && owned == 1)
{
}

double CFunctionProxy::Evaluate(double x) const
{
    return target.GetObject()->Evaluate(x);
}

IFunction* CFunctionProxy::Clone() const
{
    return new CFunctionProxy(*this);
}

const char* CFunctionProxy::GetTypeId() const
{
    return Runtime::TypeIdOf<CFunctionProxy>();
}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject("value", Serialization::CTypeSerializer(target.GetObject()));
}

bool CFunctionProxy::DeSerialize(const Serialization::IReadDataStream& in)
{
    return RestoreTarget<IFunction>(in, target, GetIdentityFunction());
}

CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* function, int owned)
    : target(function != nullptr ? function : GetAverageBinaryFunction(), function != nullptr && owned == 1)
{
}

double CBinaryFunctionProxy::Evaluate(double x, double y) const
{
    return target.GetObject()->Evaluate(x, y);
}

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
    return new CBinaryFunctionProxy(*this);
}

const char* CBinaryFunctionProxy::GetTypeId() const
{
    return Runtime::TypeIdOf<CBinaryFunctionProxy>();
}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject("value", Serialization::CTypeSerializer(target.GetObject()));
}

bool CBinaryFunctionProxy::DeSerialize(const Serialization::IReadDataStream& in)
{
    return RestoreTarget<IBinaryFunction>(in, target, GetAverageBinaryFunction());
}

} // namespace Orvel::Math

ORVEL_REGISTER_CLASS(Orvel::Math::CFunctionProxy, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CBinaryFunctionProxy, Orvel::Math::IBinaryFunction);
