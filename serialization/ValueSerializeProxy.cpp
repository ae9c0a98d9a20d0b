#include "serialization/ValueSerializeProxy.h"

#include "core/base/Command.h"
#include "core/threads/ThreadInvoker.h"

namespace Orvel::Serialization
{

namespace
{

// One call, made on the owner thread; lives on the calling thread's stack, which
// waits until the invoker has run it.
template<class Call>
class CCallCommand : public virtual Core::ICommand
{
public:
    explicit CCallCommand(Call call) : m_call(call) {}

    void Execute() override { m_result = m_call(); }
    bool GetResult() const { return m_result; }

private:
    Call m_call;
    bool m_result = false;
};

template<class Call>
bool InvokeOnOwner(System::IThreadInvoker& invoker, Call call)
{
    CCallCommand<Call> command(call);
    if (!invoker.Invoke(&command, false))
        return false;
    return command.GetResult();
}

} // namespace

CValueSerializeProxy::CValueSerializeProxy(const IValueSerialize& target, System::IThreadInvoker& invoker)
    : m_target(target), m_invoker(invoker)
{
}

bool CValueSerializeProxy::Serialize(IWriteDataHolder& out) const
{
    return InvokeOnOwner(m_invoker, [this, &out] { return m_target.Serialize(out); });
}

CValueDeSerializeProxy::CValueDeSerializeProxy(IValueDeSerialize& target, System::IThreadInvoker& invoker)
    : m_target(target), m_invoker(invoker)
{
}

bool CValueDeSerializeProxy::DeSerialize(const IReadDataHolder& in)
{
    return InvokeOnOwner(m_invoker, [this, &in] { return m_target.DeSerialize(in); });
}

CValueSerializableProxy::CValueSerializableProxy(IValueSerializable& target, System::IThreadInvoker& invoker)
    : m_target(target), m_invoker(invoker)
{
}

bool CValueSerializableProxy::Serialize(IWriteDataHolder& out) const
{
    return InvokeOnOwner(m_invoker, [this, &out] { return m_target.Serialize(out); });
}

bool CValueSerializableProxy::DeSerialize(const IReadDataHolder& in)
{
    return InvokeOnOwner(m_invoker, [this, &in] { return m_target.DeSerialize(in); });
}

} // namespace Orvel::Serialization
