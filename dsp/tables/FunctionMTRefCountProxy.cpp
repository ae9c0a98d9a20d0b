/*
 * Forwards evaluation to a function held in a shared reference-counted item and manages this
 * proxy's one reference to it. Taking a function, destruction and loading go through SetItem,
 * which releases the old reference before making a new item, while copying only adds a reference.
 * Loading finishes building the new function before the held item is exchanged.
 */
#include "dsp/tables/FunctionMTRefCountProxy.h"

#include "serialization/TypeSerializer.h"

namespace Orvel::Math
{

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(IFunction* function)
{
    SetItem(function);
}

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other)
    : IFunction(), m_item(other.m_item)
{
    // The pointer is already copied; the added reference lets both proxies release the item once
    // each.
    if (m_item != nullptr)
        m_item->AddRef();
}

CFunctionMTRefCountProxy::~CFunctionMTRefCountProxy()
{
    SetItem(nullptr);
}

void CFunctionMTRefCountProxy::SetItem(IFunction* function)
{
    if (m_item != nullptr)
        m_item->Release();
    m_item = function != nullptr ? new Core::MTRefCountItem<IFunction&, Core::OwnedPtr<IFunction>>(function)
                                 : nullptr;
}

double CFunctionMTRefCountProxy::Evaluate(double x) const
{
    return m_item != nullptr ? m_item->GetItem().Evaluate(x) : 0.0;
}

IFunction* CFunctionMTRefCountProxy::Clone() const
{
    return new CFunctionMTRefCountProxy(*this);
}

const char* CFunctionMTRefCountProxy::GetTypeId() const
{
    return Runtime::TypeIdOf<CFunctionMTRefCountProxy>();
}

bool CFunctionMTRefCountProxy::Serialize(Serialization::IWriteDataStream& out) const
{
    const Serialization::CTypeSerializer writer(GetFunction());
    return out.WriteObject("value", writer);
}

bool CFunctionMTRefCountProxy::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    // The held function is shared: stored changes without a type go into a copy of it.
    IFunction* start = nullptr;
    if (m_item != nullptr)
    {
        // A first read that only probes the record: for a complete or typed one start stays null,
        // so the reader begins without an object.
        Serialization::CTypeDeSerializerTester tester;
        if (in.ReadObject("value", tester) && tester.IsPartial() && !tester.HasType())
            start = m_item->GetItem().Clone();
    }
    IFunction* result = start;
    Serialization::TRuntimeDeSerializer<IFunction> reader(result);
    const bool read = in.ReadObject("value", reader);
    if (!read)
    {
        // The reader deletes nothing it did not create: what it created is gone
        // already, so only the copy is left to drop.
        if (result != nullptr && result != start)
            delete result;
        delete start;
        if (!partial)
            SetItem(nullptr);
        return partial;
    }
    // When the reader updated the copy itself, start and result are the same pointer, which the
    // new item is about to take.
    if (start != nullptr && start != result)
        delete start;
    SetItem(result);
    return true;
}

} // namespace Orvel::Math
