/*
 * Carries data between one selected plug-in parameter and objects of the skin model: its number of
 * positions, its value as text, and typed text back to a value. A property supplies the plug-in
 * and an index parameter selects the parameter, and both are read afresh on each Execute. Values
 * cross between the plug-in and the skin as positions, so the two sides may have different ranges.
 * Connect resolves the ids and attaches listeners, while Disconnect detaches them before it clears
 * the pointers. A busy flag in each action stops Execute from entering itself through the changes
 * it makes.
 */
#include "hosting/actions/PluginParamActions.h"

#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/MetadataItems.h"
#include "skin/SkinAttributes.h"

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstCaptureCustomProperty;
using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::IConstParamInfo;

namespace
{

// A null attribute becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string ParamActionText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// The actions share one id structure, but `target` differs in meaning: the caller's attribute name
// decides whether it is the parameter that receives the positions count or the one that holds the
// position. The value string id is read in each case, although the positions count action makes no
// use of it.
CPluginParamActionIds ReadParamActionIds(const Core::IConstNamedAttributes& attributes,
                                         const char* targetName)
{
    CPluginParamActionIds ids;
    ids.property = ParamActionText(attributes, "plugin_property_id");
    ids.indexParam = ParamActionText(attributes, "param_index_param_id");
    ids.target = ParamActionText(attributes, targetName);
    ids.valueString = ParamActionText(attributes, "param_value_string_id");
    return ids;
}

// The plug-in parameter the index parameter selects in the plug-in the
// property holds now; null without plug-in or for an invalid index.
const Plugin::CParamObject* SelectedPluginParam(const IConstCaptureCustomProperty* property,
                                                const IConstCaptureParam* index)
{
    // Looked up on each call and not stored, so a replaced plug-in or a changed index takes effect
    // at the next Execute.
    Plugin::IAudioPlugin* plugin = GetPropertyPlugin(property);
    return plugin != nullptr && index != nullptr
               ? GetPluginParam(plugin, RoundPluginParamIndex(index->GetValue()))
               : nullptr;
}

// The plug-in parameter's value at the skin parameter's position (each through its own mapper).
double PluginValueAtSkinPosition(const IConstParamInfo& plugin, const IConstCaptureParam& skin)
{
    // The position is the common scale of both sides. With linear mappers, a skin value of 0.25 in
    // a range of 0 to 1 is position 0.25, which in a plug-in range of 0 to 200 becomes the value
    // 50.
    const double position = skin.GetInfo().GetPositionMapper().ValueToPosition(skin.GetValue());
    return plugin.GetPositionMapper().PositionToValue(position);
}

// Accepts a null source, so Connect and Disconnect can call it for each object without first
// testing whether its id was resolved.
void AttachParamActionListener(const Core::IValueChangedEventProvider* source, Core::ICommand& listener,
                               bool attach)
{
    if (source == nullptr)
    {
        return;
    }
    if (attach)
    {
        source->GetValueChangedEvent().AddListener(&listener);
    }
    else
    {
        source->GetValueChangedEvent().Disconnect(&listener);
    }
}

} // namespace

// CPluginParameterGetPositionsCountAction -----------------------------------------------------

CPluginParameterGetPositionsCountAction::CPluginParameterGetPositionsCountAction(CPluginParamActionIds ids,
                                                                                 double defaultCount,
                                                                                 bool autoExecute)
    : m_ids(std::move(ids)), m_defaultCount(defaultCount), m_autoExecute(autoExecute)
{
}

// Detaches the member listeners while they still exist; the events would otherwise keep pointers
// to destroyed objects.
CPluginParameterGetPositionsCountAction::~CPluginParameterGetPositionsCountAction()
{
    Disconnect();
}

// Only auto-execute attaches listeners and follows the plug-in. Without it the objects are merely
// resolved, and the count is written when Execute is called from outside. The result is true only
// if all three objects were found.
bool CPluginParameterGetPositionsCountAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_ids.property, log);
    m_index = FindPluginActionObject<IConstCaptureParam>(model, m_ids.indexParam, log);
    m_count = FindPluginActionObject<ICaptureParam>(model, m_ids.target, log);
    m_refresh.SetInvoker(model.GetThreadInvoker());
    if (m_autoExecute)
    {
        AttachParamActionListener(m_property, m_rebindListener, true);
        AttachParamActionListener(m_index, m_rebindListener, true);
        Rebind();
    }
    return m_property != nullptr && m_index != nullptr && m_count != nullptr;
}

// The count item is a proxy obtained from the followed plug-in's metadata, so it is detached and
// destroyed before the holder is dropped.
void CPluginParameterGetPositionsCountAction::ReleaseFollowed()
{
    if (m_countItem != nullptr)
    {
        m_countItem->GetValueChangedEvent().Disconnect(&m_countListener);
        m_countItem.reset();
    }
    m_followed.Drop();
}

// Binds to the "positions_count" item of the selected parameter, so that a changed count can be
// noticed while property and index stay the same. The previous binding is released first, because
// both the plug-in and the parameter may be different now.
void CPluginParameterGetPositionsCountAction::Rebind()
{
    ReleaseFollowed();
    m_followed.Follow(GetPropertyPluginHolder(m_property));
    if (Plugin::IAudioPlugin* plugin = m_followed.GetPlugin())
    {
        // Without an index object, -1 selects no parameter, which leaves the count item null.
        const int index = m_index != nullptr ? RoundPluginParamIndex(m_index->GetValue()) : -1;
        const Plugin::CParamObject* param = GetPluginParam(plugin, index);
        const Runtime::INamedObjectsFactory* metadata =
            param != nullptr ? param->GetInfo().GetUserData() : nullptr;
        if (metadata != nullptr)
        {
            m_countItem.reset(Runtime::GetNamedObject<IConstCaptureParam>(*metadata, "positions_count"));
        }
        if (m_countItem != nullptr)
        {
            m_countItem->GetValueChangedEvent().AddListener(&m_countListener);
        }
    }
    // Also reached without a plug-in or count item, so the target receives the default count
    // instead of keeping the count of the previous parameter.
    Execute();
}

void CPluginParameterGetPositionsCountAction::Execute()
{
    m_refresh.Clear();
    if (m_busy || m_property == nullptr || m_count == nullptr || m_index == nullptr)
    {
        return;
    }
    // Capture and Release enclose the write, so the new count reaches the parameter as one
    // complete gesture.
    m_count->Capture();
    m_busy = true;
    int count = 0;
    if (const Plugin::CParamObject* param = SelectedPluginParam(m_property, m_index))
    {
        DataModel::CPositionsCountLookup lookup;
        DataModel::InitPositionsCountLookup(lookup, &param->GetInfo());
        count = DataModel::GetPositionsCount(lookup);
        // The lookup's held object has to be released by hand; the count has already been copied
        // into a plain int.
        DataModel::DeleteHeldObject(lookup);
    }
    // A count below 1 is replaced by the default. With the default of -1, a parameter with 5
    // positions yields 5.0, while a count of 0 or no selected parameter yields -1.0.
    m_count->SetValue(count >= 1 ? static_cast<double>(count) : m_defaultCount);
    m_count->Release();
    m_busy = false;
}

void CPluginParameterGetPositionsCountAction::Disconnect()
{
    // Both detach calls need the pointers that are cleared just below, so they come first.
    AttachParamActionListener(m_property, m_rebindListener, false);
    AttachParamActionListener(m_index, m_rebindListener, false);
    m_property = nullptr;
    m_index = nullptr;
    m_count = nullptr;
    ReleaseFollowed();
    m_refresh.SetInvoker(nullptr);
}

AppEngine::ICustomAction*
CPluginParameterGetPositionsCountActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // The count falls back to -1 if the skin gives no default, a value that a real count, being at
    // least 1, cannot take.
    return new CPluginParameterGetPositionsCountAction(
        ReadParamActionIds(attributes, "positions_count_param_id"),
        Skin::GetIntAttribute(attributes, "default_positions_count", -1),
        Skin::GetBoolAttribute(attributes, "auto_execute"));
}

// CPluginParameterValueToStringAction --------------------------------------------------------

CPluginParameterValueToStringAction::CPluginParameterValueToStringAction(CPluginParamActionIds ids, bool sync)
    : m_ids(std::move(ids)), m_sync(sync)
{
}

CPluginParameterValueToStringAction::~CPluginParameterValueToStringAction()
{
    Disconnect();
}

// The listeners are attached whether or not sync is set; OnChanged makes the decision. With sync
// on, the text is written once here, so it is right before the first change arrives.
bool CPluginParameterValueToStringAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_ids.property, log);
    m_index = FindPluginActionObject<IConstCaptureParam>(model, m_ids.indexParam, log);
    m_position = FindPluginActionObject<IConstCaptureParam>(model, m_ids.target, log);
    m_text = FindPluginActionObject<ICaptureString>(model, m_ids.valueString, log);
    AttachParamActionListener(m_property, m_changeListener, true);
    AttachParamActionListener(m_index, m_changeListener, true);
    AttachParamActionListener(m_position, m_changeListener, true);
    if (m_sync)
    {
        Execute();
    }
    return m_property != nullptr && m_index != nullptr && m_position != nullptr && m_text != nullptr;
}

void CPluginParameterValueToStringAction::OnChanged()
{
    if (m_sync)
    {
        Execute();
    }
}

// Writes the text for the skin parameter's position, not for the plug-in's own current value. The
// outcome depends on what is missing: without a plug-in the string keeps its old text, while an
// index that selects no parameter empties it.
void CPluginParameterValueToStringAction::Execute()
{
    if (m_busy || m_property == nullptr || m_index == nullptr || m_position == nullptr || m_text == nullptr)
    {
        return;
    }
    // Set before the string is written, so that a listener leading back here during SetValue
    // returns at the test above.
    m_busy = true;
    if (Plugin::IAudioPlugin* plugin = GetPropertyPlugin(m_property))
    {
        const Plugin::CParamObject* param =
            GetPluginParam(plugin, RoundPluginParamIndex(m_index->GetValue()));
        if (param == nullptr)
        {
            m_text->SetValue("");
        }
        else
        {
            const IConstParamInfo& info = param->GetInfo();
            DataModel::CParamUnitAccessor unit;
            DataModel::InitParamUnitAccessor(unit, &info);
            const std::string text = PluginParamValueText(info, PluginValueAtSkinPosition(info, *m_position),
                                                          DataModel::GetParamUnit(unit));
            // Released only after the text is built, because the unit is read through this
            // accessor.
            DataModel::DeleteHeldObject(unit);
            m_text->SetValue(text.c_str());
        }
    }
    m_busy = false;
}

void CPluginParameterValueToStringAction::Disconnect()
{
    // The position is detached along with property and index, matching the three attachments in
    // Connect.
    AttachParamActionListener(m_property, m_changeListener, false);
    AttachParamActionListener(m_index, m_changeListener, false);
    AttachParamActionListener(m_position, m_changeListener, false);
    m_property = nullptr;
    m_index = nullptr;
    m_position = nullptr;
    m_text = nullptr;
}

AppEngine::ICustomAction*
CPluginParameterValueToStringActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CPluginParameterValueToStringAction(ReadParamActionIds(attributes, "param_position_param_id"),
                                                   Skin::GetBoolAttribute(attributes, "sync"));
}

// CPluginParameterStringToValueAction --------------------------------------------------------

CPluginParameterStringToValueAction::CPluginParameterStringToValueAction(CPluginParamActionIds ids, bool sync)
    : m_ids(std::move(ids)), m_sync(sync)
{
}

CPluginParameterStringToValueAction::~CPluginParameterStringToValueAction()
{
    Disconnect();
}

// One routine serves both directions, so attaching and detaching cover the same events. The
// capture and release events of the text are used only with sync, and both directions test the
// same flag. It reads the object pointers, so it must run after they are resolved and before they
// are cleared.
void CPluginParameterStringToValueAction::AttachListeners(bool attach)
{
    AttachParamActionListener(m_property, m_changeListener, attach);
    AttachParamActionListener(m_index, m_changeListener, attach);
    AttachParamActionListener(m_text, m_changeListener, attach);
    if (m_sync && m_text != nullptr)
    {
        if (attach)
        {
            m_text->GetCaptureEvent().AddListener(&m_gestureBegin);
            m_text->GetReleaseEvent().AddListener(&m_gestureEnd);
        }
        else
        {
            m_text->GetCaptureEvent().Disconnect(&m_gestureBegin);
            m_text->GetReleaseEvent().Disconnect(&m_gestureEnd);
        }
    }
}

// With sync on, the text present at this moment is applied to the position parameter straight
// away, so connecting can change that parameter.
bool CPluginParameterStringToValueAction::Connect(AppEngine::IAppModelConnect& model)
{
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_ids.property, log);
    m_index = FindPluginActionObject<IConstCaptureParam>(model, m_ids.indexParam, log);
    m_position = FindPluginActionObject<ICaptureParam>(model, m_ids.target, log);
    m_text = FindPluginActionObject<ICaptureString>(model, m_ids.valueString, log);
    AttachListeners(true);
    if (m_sync)
    {
        Execute();
    }
    return m_property != nullptr && m_index != nullptr && m_position != nullptr && m_text != nullptr;
}

void CPluginParameterStringToValueAction::OnChanged()
{
    if (m_sync)
    {
        Execute();
    }
}

// Passes the gesture on the text to the position parameter: capturing the string captures the
// parameter, and OnGestureEnd releases it. The changes made by Execute in between thus fall within
// one gesture.
void CPluginParameterStringToValueAction::OnGestureBegin()
{
    if (m_sync && m_position != nullptr)
    {
        m_position->Capture();
    }
}

void CPluginParameterStringToValueAction::OnGestureEnd()
{
    if (m_sync && m_position != nullptr)
    {
        m_position->Release();
    }
}

// Parses the text with the plug-in parameter's own converter and moves the skin parameter to the
// matching position. The plug-in is not written to here. Without a selected parameter neither the
// position nor the text changes.
void CPluginParameterStringToValueAction::Execute()
{
    if (m_busy || m_property == nullptr || m_index == nullptr || m_position == nullptr || m_text == nullptr)
    {
        return;
    }
    m_busy = true;
    if (const Plugin::CParamObject* param = SelectedPluginParam(m_property, m_index))
    {
        const IConstParamInfo& info = param->GetInfo();
        double parsed = 0.0;
        const char* typed = m_text->GetValue();
        // Text that cannot be parsed leaves the position as it was. With sync it is then
        // overwritten below by the text of the unchanged position; without sync it stays as typed.
        if (typed != nullptr && info.GetValueToText().TextToValue(typed, &parsed))
        {
            // The reverse of PluginValueAtSkinPosition: with linear mappers, a typed 50 in a
            // plug-in range of 0 to 200 is position 0.25, and a skin range of 0 to 1 then receives
            // 0.25.
            const double position = info.GetPositionMapper().ValueToPosition(parsed);
            m_position->SetValue(m_position->GetInfo().GetPositionMapper().PositionToValue(position));
        }
        if (m_sync)
        {
            // Formatted from the skin parameter after the write and not from the parsed number, so
            // the string shows the value that was actually reached, in the plug-in's own notation.
            const std::string text =
                PluginParamValueText(info, PluginValueAtSkinPosition(info, *m_position), info.GetUnit());
            // The text's own change listener is attached to this string, so the write can lead
            // back to OnChanged; m_busy, still set here, ends that second Execute at once.
            m_text->SetValue(text.c_str());
        }
    }
    m_busy = false;
}

void CPluginParameterStringToValueAction::Disconnect()
{
    // Runs before the pointers are cleared, since AttachListeners skips null objects and would
    // leave the listeners attached.
    AttachListeners(false);
    m_property = nullptr;
    m_index = nullptr;
    m_position = nullptr;
    m_text = nullptr;
}

AppEngine::ICustomAction*
CPluginParameterStringToValueActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // The same attribute names as for the value-to-string action, but here the position parameter
    // is the one written to.
    return new CPluginParameterStringToValueAction(ReadParamActionIds(attributes, "param_position_param_id"),
                                                   Skin::GetBoolAttribute(attributes, "sync"));
}

} // namespace Orvel::Audio::PluginHost
