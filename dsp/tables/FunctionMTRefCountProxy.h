#pragma once

// A curve shared between threads without copies: the function lives in a
// reference-counted item with an atomic count, and every copy of the proxy
// holds one reference. A shared function is never changed in place; a proxy
// given a new value takes a new item, so a copy held by another thread keeps
// evaluating the function it had. The last holder deletes the function, or,
// as its sole holder, may reuse it (GetExclusiveFunction).
//
// A single proxy is not locked and is used by one thread at a time.

#include "core/base/RefCount.h"
#include "math/functions/Function.h"

namespace Orvel::Math
{

class CFunctionMTRefCountProxy : public virtual IFunction
{
public:
    using CItem = Core::IRefCountItem<IFunction&>;

    // Takes `function` (may be null: the proxy is empty) into a new item.
    explicit CFunctionMTRefCountProxy(IFunction* function = nullptr);
    // Shares the item of `other`.
    CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other);
    CFunctionMTRefCountProxy& operator=(const CFunctionMTRefCountProxy&) = delete;
    ~CFunctionMTRefCountProxy() override;

    // 0 when empty, else the held function's value.
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The typed record "value" of the held function (the null record when empty).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads "value" into a new item: a stored function of another type
    // replaces the held one; a partial record without type updates a copy of
    // it. A failed read on a partial stream keeps the item (true); on a
    // complete stream it empties the proxy (false).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // The held function, or null.
    const IFunction* GetFunction() const { return m_item != nullptr ? &m_item->GetItem() : nullptr; }
    CItem* GetItem() const { return m_item; }
    // The held function for changing in place when this proxy is its only
    // holder, else null. Every other holder has given its reference back by
    // then, and its reads of the function happened before this call returns;
    // the caller must make sure no new copy of this proxy is being made.
    IFunction* GetExclusiveFunction() const
    {
        return m_item != nullptr && m_item->GetRefCount() == 1 ? &m_item->GetItem() : nullptr;
    }

private:
    void SetItem(IFunction* function);

    CItem* m_item = nullptr;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFunctionMTRefCountProxy, "CFunctionMTRefCountProxy",
                        "{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}");
