#pragma once

// What the skin's plug-in helper actions share. Each reaches the hosted
// plug-in afresh at every use through the slot's plug-in property (its value's
// IAudioPluginPropertyValue face and holder), follows at most one plug-in
// holder between uses, and turns notifications from any thread into one run of
// its Execute on the skin model's (GUI) thread.

#include "core/base/Command.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "skin/factory/CustomActions.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
}

namespace Orvel::Audio::PluginHost
{

// The object of that identifier as T (kind text "object" in the log lines), or null.
template <class T>
T* FindPluginActionObject(AppEngine::IAppModelConnect& model, const std::string& id, Core::IMessageLog* log)
{
    return AppEngine::GetAppModelObject<T>(model, id.c_str(), log, "object");
}

// The holder of the property's current value; null without a property, without
// the IAudioPluginPropertyValue face or without a holder.
CPluginHolder* GetPropertyPluginHolder(const DataModel::Objects::IConstCaptureCustomProperty* property);
// The plug-in the property holds now; null when the slot is empty.
Plugin::IAudioPlugin* GetPropertyPlugin(const DataModel::Objects::IConstCaptureCustomProperty* property);
// The plug-in's number of parameters (0 without plug-in).
int GetPluginParamCount(Plugin::IAudioPlugin* plugin);
// Parameter `index` of the plug-in; null without plug-in or outside 0..count-1.
const Plugin::CParamObject* GetPluginParam(Plugin::IAudioPlugin* plugin, int index);
// A parameter index held by a skin parameter: rounded half away from zero, saturated.
int RoundPluginParamIndex(double value);
// The text of a parameter value as the plug-in writes it, followed by one blank
// and `unit` when the unit is not empty; "" when the converter gives no text.
std::string PluginParamValueText(const DataModel::Objects::IConstParamInfo& info, double value,
                                 const char* unit);

// One reference on a plug-in holder. Drop releases it whether or not the
// holder still holds a plug-in, so a holder whose plug-in failed to load is
// never kept alive.
class CFollowedPluginHolder
{
public:
    CFollowedPluginHolder() = default;
    CFollowedPluginHolder(const CFollowedPluginHolder&) = delete;
    CFollowedPluginHolder& operator=(const CFollowedPluginHolder&) = delete;
    ~CFollowedPluginHolder() { Drop(); }

    // Takes one reference on `holder` (null: follows nothing); drops the previous one first.
    void Follow(CPluginHolder* holder);
    void Drop();
    CPluginHolder* Get() const { return m_holder; }
    // The followed plug-in; null when nothing is followed or the holder holds none.
    Plugin::IAudioPlugin* GetPlugin() const { return m_holder != nullptr ? m_holder->GetItem() : nullptr; }

private:
    CPluginHolder* m_holder = nullptr;
};

// Turns requests from any thread into runs of a command on the invoker's
// thread. With coalescing, any number of requests before the run give one run
// (the flag is cleared by Clear, normally at the start of the command). The
// posted tickets reach the command through a state shared with them, so a
// ticket that runs after Detach (or after the owner is gone) does nothing.
// SetInvoker, Detach and the ticket runs belong to the invoker's thread;
// Request may come from any thread.
class CPostedRun
{
public:
    CPostedRun(Core::ICommand& command, bool coalesce);
    CPostedRun(const CPostedRun&) = delete;
    CPostedRun& operator=(const CPostedRun&) = delete;
    ~CPostedRun() { Detach(); }

    // Null: requests post nothing.
    void SetInvoker(System::IThreadInvoker* invoker);
    void Request();
    void Clear();
    bool IsPending() const;
    // Pending tickets will run nothing.
    void Detach();

private:
    struct CShared;
    class CTicket;
    std::shared_ptr<CShared> m_shared;
    const bool m_coalesce;
};

} // namespace Orvel::Audio::PluginHost
