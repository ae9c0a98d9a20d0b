/*
 * Gives the helper actions null-tolerant access to the slot's plug-in and its parameters, plus two
 * small helpers for lifetime and threading. Lookups go from property to value, holder, plug-in and
 * processor, and a missing link gives null or 0 instead of a failure. CPostedRun posts tickets
 * that share a small state block with it, so a queued ticket can outlive the object that posted
 * it.
 */
#include "hosting/actions/PluginActionSupport.h"

#include "core/NumericCast.h"
#include "core/ThreadInvoker.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"

#include <memory>

namespace Orvel::Audio::PluginHost
{

CPluginHolder* GetPropertyPluginHolder(const DataModel::Objects::IConstCaptureCustomProperty* property)
{
    if (property == nullptr)
    {
        return nullptr;
    }
    // No reference is taken here; a caller that keeps the holder between uses does so through
    // CFollowedPluginHolder.
    const auto* value = Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&property->GetValue());
    return value != nullptr ? value->GetPluginHolder() : nullptr;
}

Plugin::IAudioPlugin* GetPropertyPlugin(const DataModel::Objects::IConstCaptureCustomProperty* property)
{
    CPluginHolder* holder = GetPropertyPluginHolder(property);
    return holder != nullptr ? holder->GetItem() : nullptr;
}

int GetPluginParamCount(Plugin::IAudioPlugin* plugin)
{
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    return processor != nullptr ? processor->GetConstParams().GetCount() : 0;
}

const Plugin::CParamObject* GetPluginParam(Plugin::IAudioPlugin* plugin, int index)
{
    // This test also covers a missing plug-in or processor: the count is then 0 and no index
    // passes, so the line below needs no null checks.
    if (index < 0 || index >= GetPluginParamCount(plugin))
    {
        return nullptr;
    }
    return &plugin->GetAudioProcessor()->GetConstParams().GetAt(index);
}

int RoundPluginParamIndex(double value)
{
    // Adding or subtracting a half before the cast does the rounding: 2.5 becomes 3.0 and gives 3,
    // 2.4 becomes 2.9 and gives 2, -2.5 gives -3.
    return Core::SaturatingCast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

std::string PluginParamValueText(const DataModel::Objects::IConstParamInfo& info, double value,
                                 const char* unit)
{
    char* converted = nullptr;
    info.GetValueToText().ValueToText(value, &converted);
    // The converter's array belongs to this function and is freed on every way out.
    const std::unique_ptr<char[]> owned(converted);
    if (converted == nullptr)
    {
        return std::string();
    }
    std::string text(converted);
    if (unit != nullptr && unit[0] != 0)
    {
        text.append(" ").append(unit);
    }
    return text;
}

// CFollowedPluginHolder -------------------------------------------------------------------

void CFollowedPluginHolder::Follow(CPluginHolder* holder)
{
    // The new reference comes before the old one goes, so following the same holder again cannot
    // release its last reference in between.
    if (holder != nullptr)
    {
        holder->AddRef();
    }
    Drop();
    m_holder = holder;
}

void CFollowedPluginHolder::Drop()
{
    CPluginHolder* holder = m_holder;
    // Cleared before Release, so code that runs during the release no longer finds the old holder
    // here.
    m_holder = nullptr;
    if (holder != nullptr)
    {
        holder->Release();
    }
}

// CPostedRun -----------------------------------------------------------------------------

struct CPostedRun::CShared
{
    // Set to 1 by coalescing requests only, so without coalescing IsPending stays false.
    std::atomic<char> pending{0};
    std::atomic<System::IThreadInvoker*> invoker{nullptr};
    // Read and written on the invoker's thread only.
    Core::ICommand* command = nullptr;
};

class CPostedRun::CTicket : public virtual Core::ICommand
{
public:
    explicit CTicket(std::shared_ptr<CShared> shared) : m_shared(std::move(shared)) {}
    void Execute() override
    {
        if (m_shared->command != nullptr)
        {
            m_shared->command->Execute();
        }
    }

private:
    std::shared_ptr<CShared> m_shared;
};

CPostedRun::CPostedRun(Core::ICommand& command, bool coalesce)
    : m_shared(std::make_shared<CShared>()), m_coalesce(coalesce)
{
    m_shared->command = &command;
}

void CPostedRun::SetInvoker(System::IThreadInvoker* invoker)
{
    m_shared->invoker.store(invoker);
}

void CPostedRun::Request()
{
    // The exchange lets one of several racing threads through: of three requests before Clear, the
    // first reads 0 and posts, the others read 1 and return. Clearing at the start of the command
    // means a change that arrives during the run posts a new ticket.
    if (m_coalesce && m_shared->pending.exchange(1) != 0)
    {
        return;
    }
    System::IThreadInvoker* invoker = m_shared->invoker.load();
    if (invoker == nullptr)
    {
        return;
    }
    auto* ticket = new CTicket(m_shared);
    if (!invoker->Post(ticket, true))
    {
        // A ticket that was not accepted is still this method's to delete.
        delete ticket;
    }
}

void CPostedRun::Clear()
{
    m_shared->pending.exchange(0);
}

bool CPostedRun::IsPending() const
{
    return m_shared->pending.load() != 0;
}

void CPostedRun::Detach()
{
    m_shared->command = nullptr;
    m_shared->invoker.store(nullptr);
}

} // namespace Orvel::Audio::PluginHost
