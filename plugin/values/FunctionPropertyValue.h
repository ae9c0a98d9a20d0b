#pragma once

// Custom property values that hold a function: a curve (IFunction) or a
// surface (IBinaryFunction) of the math library. Copies of a value share one
// function object through a counted holder; reading a value from a stream
// always installs a new holder, so copies taken earlier (an undo snapshot, for
// one) keep the function as it was. Values are stored with the function's
// class identifier and re-created through the class registry.

#include "core/base/RefCount.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "math/functions/Function.h"

namespace Orvel::DataModel::Objects
{

template <class F>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue
{
public:
    using Holder = Core::IRefCountItem<F*>;

    // Holds a copy of `function` (F::Clone), or nothing.
    explicit GenericPropertyValueWrapper(const F* function = nullptr);
    // Shares the other's function.
    GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other);
    GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
    ~GenericPropertyValueWrapper() override;

    // Takes `function` itself (owned from now on; null: nothing) and lets go of
    // the previous one, which other copies may still hold.
    void SetFunction(F* function);
    // The held function, or null; owned by the value and its copies.
    F* GetFunction() const { return m_holder != nullptr ? m_holder->GetItem() : nullptr; }

    // The class identifier answers the value; the function interface's
    // identifier answers the held function (null without one).
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;

    IDynamicPropertyValue* Clone() const override { return new GenericPropertyValueWrapper(*this); }
    // True only for a value of the same class sharing the very same function
    // object: equal functions held by different values compare unequal.
    bool Equals(const IDynamicPropertyValue& other) const override;

    // The function under "object" with its class identifier; null without one.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A partial "object" without "type" applies its values to a copy of the
    // held function; anything else re-creates the function from its type.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    Holder* m_holder = nullptr;
};

using CFunctionPropertyValue = GenericPropertyValueWrapper<Math::IFunction>;
using CBinaryFunctionPropertyValue = GenericPropertyValueWrapper<Math::IBinaryFunction>;

extern template class GenericPropertyValueWrapper<Math::IFunction>;
extern template class GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Orvel::DataModel::Objects

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::CFunctionPropertyValue,
                        "GenericPropertyValueWrapper<IFunction>", "{60E838D9-DCCA-411A-ACB4-8467D45379C0}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::CBinaryFunctionPropertyValue,
                        "GenericPropertyValueWrapper<IBinaryFunction>",
                        "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}");
