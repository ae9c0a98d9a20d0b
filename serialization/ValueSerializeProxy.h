#pragma once

// Stand-ins for a model object's value serialisers on a thread other than the
// object's owner thread: each call runs the real serialiser on the owner thread
// through its invoker, waits for it, and answers its result. The holder passed
// in is used on the owner thread while the caller waits.
//
// Neither the serialiser nor the invoker is owned; both must outlive the proxy.
// Any thread may call; concurrent calls are serialised by the invoker.

#include "serialization/DataStream.h"

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::Serialization
{

class CValueSerializeProxy : public virtual IValueSerialize
{
public:
    CValueSerializeProxy(const IValueSerialize& target, System::IThreadInvoker& invoker);

    // False when the invoker does not run the call.
    bool Serialize(IWriteDataHolder& out) const override;

private:
    const IValueSerialize& m_target;
    System::IThreadInvoker& m_invoker;
};

class CValueDeSerializeProxy : public virtual IValueDeSerialize
{
public:
    CValueDeSerializeProxy(IValueDeSerialize& target, System::IThreadInvoker& invoker);

    // False when the invoker does not run the call.
    bool DeSerialize(const IReadDataHolder& in) override;

private:
    IValueDeSerialize& m_target;
    System::IThreadInvoker& m_invoker;
};

class CValueSerializableProxy : public virtual IValueSerializable
{
public:
    CValueSerializableProxy(IValueSerializable& target, System::IThreadInvoker& invoker);

    // Each false when the invoker does not run the call.
    bool Serialize(IWriteDataHolder& out) const override;
    bool DeSerialize(const IReadDataHolder& in) override;

private:
    IValueSerializable& m_target;
    System::IThreadInvoker& m_invoker;
};

} // namespace Orvel::Serialization
