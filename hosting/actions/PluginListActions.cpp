/*
 * Connects skin actions to whichever plug-in a custom property currently holds. Connect resolves
 * the model objects by id, adds listeners to them and then follows the plug-in holder found in the
 * property. When the property changes, the follow step releases the old plug-in's events before it
 * takes up the new one's. Notifications from the plug-in itself only request a posted run, which
 * does the work later through the model's invoker. Disconnect undoes all of this, and Connect
 * begins with it, so an action can be connected again without leaving old listeners behind.
 */
#include "hosting/actions/PluginListActions.h"

#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/persistence/MetadataItems.h"
#include "plugin/interfaces/PresetsManager.h"
#include "skin/SkinAttributes.h"

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstCaptureCustomProperty;
using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::IConstCaptureString;

namespace
{

// Turns a missing attribute into an empty string, because building a std::string from a null
// pointer is undefined behaviour. An absent id and an empty one therefore look the same to
// Connect.
std::string ListActionText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// Null covers two cases alike, no plug-in and a plug-in without a presets manager, so callers need
// a single test.
Plugin::IPresetsManager* ListActionPresets(Plugin::IAudioPlugin* plugin)
{
    return plugin != nullptr ? plugin->GetPresetsManager() : nullptr;
}

// The metadata item `name` of a plug-in parameter's description as a new proxy of
// face T (owned by the caller), or null; never created.
template <class T>
T* FindListParamItem(const Plugin::CParamObject* param, const char* name)
{
    // A null parameter is accepted, so callers can pass the result of a failed parameter lookup
    // straight in.
    const Runtime::INamedObjectsFactory* metadata =
        param != nullptr ? param->GetInfo().GetUserData() : nullptr;
    return metadata != nullptr ? Runtime::GetNamedObject<T>(*metadata, name) : nullptr;
}

} // namespace

// CLoadPluginPresetAction -------------------------------------------------------------------

CLoadPluginPresetAction::CLoadPluginPresetAction(std::string propertyId, std::string pathStringId,
                                                 bool syncPath)
    : m_propertyId(std::move(propertyId)), m_pathStringId(std::move(pathStringId)), m_syncPath(syncPath)
{
}

// The listeners are members of this object and must be detached before they are destroyed. Inside
// a destructor the virtual call resolves to this class's own Disconnect.
CLoadPluginPresetAction::~CLoadPluginPresetAction()
{
    Disconnect();
}

// True means that both ids were resolved. A false result does not undo the connection: a property
// that was found keeps its listener until Disconnect. The invoker is set before FollowPlugin hooks
// the preset event, so a notification that arrives at once can already be posted.
bool CLoadPluginPresetAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    m_postedPathUpdate.SetInvoker(model.GetThreadInvoker());
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_propertyId, GetMessageLog());
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().AddListener(&m_pluginListener);
    }
    m_path = FindPluginActionObject<ICaptureString>(model, m_pathStringId, GetMessageLog());
    FollowPlugin();
    // Writes the current path now, without waiting for a preset event. Without path
    // synchronisation no plug-in was followed, so this call finds no manager and leaves the string
    // alone.
    UpdatePath();
    return m_property != nullptr && m_path != nullptr;
}

// Detaching also clears m_presets, which turns a second detach into a no-op. FollowPlugin and
// Disconnect rely on that when no manager was hooked.
void CLoadPluginPresetAction::HookPresets(bool attach)
{
    if (m_presets == nullptr)
    {
        return;
    }
    if (attach)
    {
        m_presets->GetPresetsEvent().AddListener(&m_presetListener);
    }
    else
    {
        m_presets->GetPresetsEvent().Disconnect(&m_presetListener);
        m_presets = nullptr;
    }
}

void CLoadPluginPresetAction::FollowPlugin()
{
    if (m_property == nullptr || !m_syncPath)
    {
        return;
    }
    // A value that is no plug-in value counts as no holder: the plug-in of the
    // previous value is let go rather than kept alive by this action.
    CPluginHolder* current = GetPropertyPluginHolder(m_property);
    // The same holder again, or none both times, needs no work; returning here keeps the existing
    // subscription.
    if (current == m_followed.Get())
    {
        return;
    }
    // The old manager is unhooked while its plug-in is still followed. Changing the holder first
    // could free that plug-in and leave m_presets pointing at a manager that no longer exists.
    HookPresets(false);
    m_followed.Follow(current);
    m_presets = ListActionPresets(m_followed.GetPlugin());
    HookPresets(true);
}

void CLoadPluginPresetAction::OnPresetChanged()
{
    if (m_syncPath)
    {
        m_postedPathUpdate.Request();
    }
}

void CLoadPluginPresetAction::UpdatePath()
{
    // A posted run can come after the state has changed, so both ends are tested again. After
    // Disconnect the holder is dropped and m_path is null, and the call does nothing.
    Plugin::IPresetsManager* presets = ListActionPresets(m_followed.GetPlugin());
    if (presets == nullptr || m_path == nullptr)
    {
        return;
    }
    // The returned array belongs to this code and is released with delete[].
    const std::unique_ptr<char[]> path(presets->GetCurrentPresetPath());
    m_path->SetValue(path != nullptr ? path.get() : "");
}

void CLoadPluginPresetAction::Execute()
{
    if (m_property == nullptr || m_path == nullptr)
    {
        return;
    }
    const char* path = m_path->GetValue();
    if (path == nullptr || path[0] == 0)
    {
        return;
    }
    // Asks the property and not m_followed, which stays empty without path synchronisation, so
    // loading works in both modes.
    if (Plugin::IPresetsManager* presets = ListActionPresets(GetPropertyPlugin(m_property)))
    {
        // The manager reads the file in the "Preset" context; with path
        // synchronisation its preset event brings the string up to date.
        const std::string copy(path);
        // Loading can lead to a new value for the path string, and the pointer taken from GetValue
        // may not outlast that; the local copy stays valid for the whole call.
        presets->LoadPreset(copy.c_str(), nullptr);
    }
}

void CLoadPluginPresetAction::Disconnect()
{
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().Disconnect(&m_pluginListener);
    }
    // Must precede the Drop below, for the same reason as in FollowPlugin: m_presets belongs to
    // the followed plug-in.
    HookPresets(false);
    m_followed.Drop();
    m_property = nullptr;
    m_path = nullptr;
    m_postedPathUpdate.SetInvoker(nullptr);
}

AppEngine::ICustomAction*
CLoadPluginPresetActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CLoadPluginPresetAction(ListActionText(attributes, "plugin_property_id"),
                                       ListActionText(attributes, "preset_path_string_id"),
                                       Skin::GetBoolAttribute(attributes, "sync_path"));
}

// CListPluginParametersAction ---------------------------------------------------------------

CListPluginParametersAction::CListPluginParametersAction(std::string propertyId, std::string listStringId,
                                                         bool sync)
    : m_propertyId(std::move(propertyId)), m_listStringId(std::move(listStringId)), m_sync(sync)
{
}

CListPluginParametersAction::~CListPluginParametersAction()
{
    Disconnect();
}

// The invoker is in place before Rebind adds the name listeners, since these post through it. With
// sync on, Rebind also writes the first list; with sync off it returns at once and the string
// keeps its value until Execute is called.
bool CListPluginParametersAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_propertyId, GetMessageLog());
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().AddListener(&m_rebindListener);
    }
    m_list = FindPluginActionObject<ICaptureString>(model, m_listStringId, GetMessageLog());
    m_refresh.SetInvoker(model.GetThreadInvoker());
    m_refresh.Clear();
    Rebind();
    return m_property != nullptr && m_list != nullptr;
}

// The proxies come from the metadata of the followed plug-in's parameters, so they are detached
// and destroyed before the holder is dropped.
void CListPluginParametersAction::ReleaseFollowed()
{
    for (std::unique_ptr<IConstCaptureString>& name : m_names)
    {
        if (name != nullptr)
        {
            name->GetValueChangedEvent().Disconnect(&m_nameListener);
        }
    }
    m_names.clear();
    m_followed.Drop();
}

// Unlike FollowPlugin above, this does not compare holders: each property change rebuilds all name
// proxies, even if the plug-in is the same.
void CListPluginParametersAction::Rebind()
{
    if (!m_sync)
    {
        return;
    }
    ReleaseFollowed();
    if (m_property == nullptr)
    {
        return;
    }
    m_followed.Follow(GetPropertyPluginHolder(m_property));
    Plugin::IAudioPlugin* plugin = m_followed.GetPlugin();
    const int count = GetPluginParamCount(plugin);
    m_names.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // A parameter without the item leaves its slot null instead of being skipped, so that slot
        // i always belongs to parameter i. Execute depends on this match.
        m_names[static_cast<size_t>(i)].reset(
            FindListParamItem<IConstCaptureString>(GetPluginParam(plugin, i), "display_name"));
        if (m_names[static_cast<size_t>(i)] != nullptr)
        {
            m_names[static_cast<size_t>(i)]->GetValueChangedEvent().AddListener(&m_nameListener);
        }
    }
    // Comes last so that the list is built from the new proxies.
    Execute();
}

void CListPluginParametersAction::Execute()
{
    m_refresh.Clear();
    if (m_property == nullptr || m_list == nullptr)
    {
        return;
    }
    std::string text;
    Plugin::IAudioPlugin* plugin = GetPropertyPlugin(m_property);
    const int count = GetPluginParamCount(plugin);
    for (int i = 0; i < count; ++i)
    {
        std::string name;
        const auto slot = static_cast<size_t>(i);
        // Without sync m_names is empty and every name comes from the lookup below. The bounds
        // test also covers a plug-in with more parameters than were followed.
        if (slot < m_names.size() && m_names[slot] != nullptr)
        {
            const char* shown = m_names[slot]->GetValue();
            name = shown != nullptr ? shown : "";
        }
        else
        {
            DataModel::CDisplayNameLookup lookup;
            DataModel::InitDisplayNameLookup(lookup, &GetPluginParam(plugin, i)->GetInfo());
            name = DataModel::GetDisplayNameOrName(lookup);
            // The held object is released by hand, and only after the name has been copied into
            // the std::string.
            DataModel::DeleteHeldObject(lookup);
        }
        // The list's separator never appears inside a name.
        for (char& c : name)
        {
            if (c == ';')
            {
                c = ' ';
            }
        }
        text += name;
        // Separators go between entries, and an empty name still takes up its place, so the
        // position in the list equals the parameter index. The names "Gain", "Low;Cut" and "" give
        // "Gain;Low Cut;".
        if (i + 1 < count)
        {
            text += ';';
        }
    }
    m_list->SetValue(text.c_str());
}

void CListPluginParametersAction::Disconnect()
{
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().Disconnect(&m_rebindListener);
    }
    m_property = nullptr;
    m_list = nullptr;
    // Whatever "sync" says, nothing followed outlives the connection.
    ReleaseFollowed();
    m_refresh.SetInvoker(nullptr);
}

AppEngine::ICustomAction*
CListPluginParametersActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CListPluginParametersAction(ListActionText(attributes, "plugin_property_id"),
                                           ListActionText(attributes, "params_list_string_id"),
                                           Skin::GetBoolAttribute(attributes, "sync"));
}

// CPluginParameterDisplayChangedCallbackAction ------------------------------------------------

CPluginParameterDisplayChangedCallbackAction::CPluginParameterDisplayChangedCallbackAction(
    std::string propertyId, std::string indexParamId, std::string targetActionId)
    : m_propertyId(std::move(propertyId)), m_indexParamId(std::move(indexParamId)),
      m_targetActionId(std::move(targetActionId))
{
}

CPluginParameterDisplayChangedCallbackAction::~CPluginParameterDisplayChangedCallbackAction()
{
    Disconnect();
}

// Property and index share one listener, because a change of either can select another parameter.
// Objects that were found are used even if another is missing: Rebind runs a resolved target once
// during Connect, whatever the result returned.
bool CPluginParameterDisplayChangedCallbackAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_propertyId, log);
    m_index = FindPluginActionObject<IConstCaptureParam>(model, m_indexParamId, log);
    m_target = FindPluginActionObject<DataModel::Objects::IConstAction>(model, m_targetActionId, log);
    m_refresh.SetInvoker(model.GetThreadInvoker());
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().AddListener(&m_rebindListener);
    }
    if (m_index != nullptr)
    {
        m_index->GetValueChangedEvent().AddListener(&m_rebindListener);
    }
    Rebind();
    return m_property != nullptr && m_index != nullptr && m_target != nullptr;
}

// The event proxy is owned here but comes from the followed plug-in's parameter, so it is detached
// and destroyed before the holder is let go.
void CPluginParameterDisplayChangedCallbackAction::ReleaseFollowed()
{
    if (m_displayChanged != nullptr)
    {
        m_displayChanged->Disconnect(&m_displayListener);
        m_displayChanged.reset();
    }
    m_followed.Drop();
}

void CPluginParameterDisplayChangedCallbackAction::Rebind()
{
    ReleaseFollowed();
    if (m_property != nullptr)
    {
        m_followed.Follow(GetPropertyPluginHolder(m_property));
        if (Plugin::IAudioPlugin* plugin = m_followed.GetPlugin())
        {
            // Without an index object, -1 selects no parameter: no display event is hooked, but
            // the plug-in stays followed.
            const int index = m_index != nullptr ? RoundPluginParamIndex(m_index->GetValue()) : -1;
            m_displayChanged.reset(
                FindListParamItem<Core::IEventProvider>(GetPluginParam(plugin, index), "display_changed"));
            if (m_displayChanged != nullptr)
            {
                m_displayChanged->AddListener(&m_displayListener);
            }
        }
    }
    // Runs even when no plug-in or event was found, so the target also gets to react to a removed
    // plug-in or a changed index.
    Execute();
}

void CPluginParameterDisplayChangedCallbackAction::Execute()
{
    // Cleared before the target runs, so that this call does not wipe a request made while the
    // target is at work.
    m_refresh.Clear();
    if (m_target != nullptr)
    {
        m_target->Execute();
    }
}

void CPluginParameterDisplayChangedCallbackAction::Disconnect()
{
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().Disconnect(&m_rebindListener);
    }
    if (m_index != nullptr)
    {
        m_index->GetValueChangedEvent().Disconnect(&m_rebindListener);
    }
    m_property = nullptr;
    m_index = nullptr;
    m_target = nullptr;
    ReleaseFollowed();
    m_refresh.SetInvoker(nullptr);
}

AppEngine::ICustomAction* CPluginParameterDisplayChangedCallbackActionFactory::CreateAction(
    const Core::IConstNamedAttributes& attributes)
{
    // Missing ids are passed on as empty strings; whether they name anything is only found out in
    // Connect.
    return new CPluginParameterDisplayChangedCallbackAction(
        ListActionText(attributes, "plugin_property_id"), ListActionText(attributes, "param_index_param_id"),
        ListActionText(attributes, "target_action_id"));
}

} // namespace Orvel::Audio::PluginHost
