/*
 * Saves and restores the complete state of one plug-in model as named entries of a data stream.
 * Small adapter classes wrap the model's collections for the length of one read or write, and
 * CPluginState calls them in a fixed sequence, with the same entry names on both sides. A partial
 * stream holds differences, so what it lacks generally keeps its present value; a complete stream
 * that lacks an entry generally sends the object back to its default. Presets leave out what
 * belongs to the session, such as the preset selection and the program change settings. A load
 * runs between locking and unlocking the model's state, with the input objects captured, and tells
 * the host about a restored core state only after both have ended.
 */
#include "plugin/state/PluginState.h"

#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/ProcessInfo.h"
#include "plugin/model/AudioPluginInternals.h"
#include "plugin/model/Presets.h"
#include "serialization/ApplicativeContext.h"
#include "serialization/EmptyDataObject.h"
#include "serialization/TypeSerializer.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace Orvel::Audio::Plugin
{

namespace
{

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
namespace Objects = DataModel::Objects;

// Reading and writing pass the same policy, so both sides decide by the same rules which objects
// belong in a stream.
const DataModel::IDataModelPersistencyPolicy* Policy()
{
    return DataModel::GetDefaultPersistencyPolicy();
}

// ElementName("p", 3) gives "p3". These names are part of the stored format, so a changed prefix
// would make existing states unreadable.
std::string ElementName(const char* prefix, int index)
{
    return prefix + std::to_string(index);
}

// Only the exact text "true" locks; a null context, a missing attribute or "True" does not.
bool IsHostControllerLocked(const Core::IConstNamedAttributes* context)
{
    const char* value = context != nullptr ? context->GetValue("host_controller_locked") : nullptr;
    return value != nullptr && std::strcmp(value, "true") == 0;
}

// A string read from a stream, owned.
struct COwnedText
{
    // Declared inside a loop, the holder frees each text before the next one is read; deleting
    // null does nothing.
    ~COwnedText() { delete[] text; }
    char* text = nullptr;
};

// Parameters: "count", then "p<i>" = the value in its own unit, each after its metadata.
class CInputParamsSerializer : public virtual Serialization::ISerializable
{
public:
    // Only the reference is kept, so the adapter can be a temporary in a single WriteObject call
    // and the collection must outlive it.
    explicit CInputParamsSerializer(CParamObjects& params) : m_params(params) {}

    bool Serialize(IWriteDataStream& out) const override
    {
        // The number of parameters in the model, not of the entries that follow: locked or default
        // ones may be left out.
        bool result = out.WriteInt("count", m_params.GetCount());
        for (int i = 0; i < m_params.GetCount(); ++i)
        {
            const CParamObject& param = m_params.GetAt(i);
            const std::string name = ElementName("p", i);
            // The policy sets this when an entry at its default may be omitted. The reader then
            // restores the default from the description it has at that time, so changing a
            // parameter's default also changes what such states load.
            bool skipIfDefault = false;
            if (!DataModel::WriteObjectMetadata(out, name.c_str(), &param.GetInfo(), Policy(),
                                                &skipIfDefault))
                continue;
            // Read once, so that the value compared with the default is the very value written,
            // even if the parameter moves meanwhile.
            const double value = param.GetValue();
            if (skipIfDefault && Objects::ParamFloatEquals()(value, param.GetInfo().GetDefault()))
                continue;
            // The write stands before "&& result" so that it still happens after an earlier
            // failure; the other way round, one failed entry would suppress all later ones.
            result = out.WriteDouble(name.c_str(), value) && result;
        }
        return result;
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        int count = 0;
        // The stored count never bounds the loop. If a state with five parameters is read into a
        // model with eight, p5 to p7 are missing and take their defaults on a complete stream;
        // surplus stored entries are ignored. Values are matched by index, so inserting a
        // parameter in the middle shifts the meaning of existing states.
        const bool hasCount = in.ReadInt("count", count);
        for (int i = 0; i < m_params.GetCount(); ++i)
        {
            CParamObject& param = m_params.GetAt(i);
            const std::string name = ElementName("p", i);
            // A refusal here leaves the parameter as it is, without even the default being
            // applied.
            if (!DataModel::ReadObjectMetadata(in, name.c_str(), &param.GetInfo(), Policy()))
                continue;
            double value = 0.0;
            if (in.ReadDouble(name.c_str(), value))
                param.SetValue(value);
            else if (!in.IsPartial())
                param.SetValue(param.GetInfo().GetDefault());
        }
        // Without "count" a complete stream is reported as unreadable, although the loop has by
        // then gone through every parameter.
        return hasCount || in.IsPartial();
    }

private:
    CParamObjects& m_params;
};

// Strings: "count", then "s<i>" = the text.
class CInputStringsSerializer : public virtual Serialization::ISerialize
{
public:
    explicit CInputStringsSerializer(CMTInputStrings& strings) : m_strings(strings) {}

    bool Serialize(IWriteDataStream& out) const override
    {
        bool result = out.WriteInt("count", m_strings.GetCount());
        for (int i = 0; i < m_strings.GetCount(); ++i)
        {
            const auto& element = m_strings.GetElement(i);
            const std::string name = ElementName("s", i);
            bool skipIfDefault = false;
            if (!DataModel::WriteObjectMetadata(out, name.c_str(), &element.GetInfo(), Policy(),
                                                &skipIfDefault))
                continue;
            // The element hands out a copy that this loop owns; one copy serves both the
            // comparison and the write.
            const std::unique_ptr<const char[]> text(element.CreateValue());
            if (skipIfDefault && Objects::StringEquals()(text.get(), element.GetInfo().GetDefault()))
                continue;
            result = out.WriteString(name.c_str(), text.get()) && result;
        }
        return result;
    }

private:
    CMTInputStrings& m_strings;
};

// Reads what CInputStringsSerializer wrote; the model's own count of strings
// decides, the stored "count" only tells a complete list from none.
class CInputStringsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    explicit CInputStringsDeSerializer(CMTInputStrings& strings) : m_strings(strings) {}

    bool DeSerialize(const IReadDataStream& in) override
    {
        int count = 0;
        const bool hasCount = in.ReadInt("count", count);
        for (int i = 0; i < m_strings.GetCount(); ++i)
        {
            auto& element = m_strings.GetElement(i);
            const std::string name = ElementName("s", i);
            if (!DataModel::ReadObjectMetadata(in, name.c_str(), &element.GetInfo(), Policy()))
                continue;
            COwnedText text;
            // A null text that was read successfully counts as an empty string, not as a missing
            // entry, so the default is not used for it.
            if (in.ReadString(name.c_str(), text.text))
                element.SetValue(text.text != nullptr ? text.text : "");
            else if (!in.IsPartial())
                element.SetValue(element.GetInfo().GetDefault());
        }
        return hasCount || in.IsPartial();
    }

private:
    CMTInputStrings& m_strings;
};

// What differs between curves, surfaces and custom properties.
template <class Collection>
struct TObjectKind;

template <>
struct TObjectKind<CMTInputCurves>
{
    using Value = Math::IFunction;
    // The default is still needed on reading, for entries that are missing or fail, even though
    // writing never recognises it.
    static const Value& Default(const Objects::IConstCurveInfo& info) { return info.GetDefaultCurve(); }
    // Curves and surfaces are at their default only as the description's own
    // object, which a model's copy never is.
    static bool IsDefault(const Value&, const Objects::IConstCurveInfo&) { return false; }
};

template <>
struct TObjectKind<CMTInputSurfaces>
{
    using Value = Math::IBinaryFunction;
    static const Value& Default(const Objects::IConstSurfaceInfo& info) { return info.GetDefaultSurface(); }
    // As with curves, a surface is therefore written even when the policy would let defaults be
    // skipped.
    static bool IsDefault(const Value&, const Objects::IConstSurfaceInfo&) { return false; }
};

template <>
struct TObjectKind<CMTInputProperties>
{
    using Value = Objects::IDynamicPropertyValue;
    static const Value& Default(const Objects::IConstCustomPropertyInfo& info)
    {
        return info.GetDefaultValue();
    }
    // Custom properties are compared by content, so unlike curves and surfaces an untouched one
    // can be left out of the stream.
    static bool IsDefault(const Value& value, const Objects::IConstCustomPropertyInfo& info)
    {
        return Objects::DynamicPropertyValueEquals()(&value, &info.GetDefaultValue());
    }
};

// Curves, surfaces and custom properties: "count", then "obj<i>" = the value
// as a typed record (its type identifier first, so that a reader can re-create it).
template <class Collection>
class TInputObjectsSerializer : public virtual Serialization::ISerialize
{
public:
    using Kind = TObjectKind<Collection>;
    using Value = typename Kind::Value;

    explicit TInputObjectsSerializer(Collection& objects) : m_objects(objects) {}

    bool Serialize(IWriteDataStream& out) const override
    {
        bool result = out.WriteInt("count", m_objects.GetCount());
        for (int i = 0; i < m_objects.GetCount(); ++i)
        {
            const auto& element = m_objects.GetElement(i);
            const std::string name = ElementName("obj", i);
            bool skipIfDefault = false;
            if (!DataModel::WriteObjectMetadata(out, name.c_str(), &element.GetInfo(), Policy(),
                                                &skipIfDefault))
                continue;
            // A fresh object owned here for one pass. It may be null: the default test is then
            // bypassed, since it would dereference the value, and the type serializer is given
            // null.
            const std::unique_ptr<Value> value(element.CreateValue());
            if (value != nullptr && skipIfDefault && Kind::IsDefault(*value, element.GetInfo()))
                continue;
            result = out.WriteObject(name.c_str(), Serialization::CTypeSerializer(value.get())) && result;
        }
        return result;
    }

private:
    Collection& m_objects;
};

// Reads what TInputObjectsSerializer wrote. Each element is probed before it is
// read: an entry of the current value's type (or an undo difference without a
// type) is read into a copy of the current value; an entry of another type
// makes a new value of that type. Custom properties carry the model's
// post-create callback (may be null), which prepares every value read into or
// created, and hears of the rows read, replaced and the values that result.
template <class Collection>
class TInputObjectsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    using Kind = TObjectKind<Collection>;
    using Value = typename Kind::Value;
    using Callback = std::conditional_t<std::is_same_v<Collection, CMTInputProperties>,
                                        CCustomPropertyValuePostCreateCallback, void>;

    // The callback is borrowed and must outlive the reader. For curves and surfaces its type is
    // void, so the pointer stays null and the callback code is compiled out by the constexpr
    // tests.
    explicit TInputObjectsDeSerializer(Collection& objects, Callback* callback = nullptr)
        : m_objects(objects), m_callback(callback)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        int count = 0;
        const bool hasCount = in.ReadInt("count", count);
        for (int i = 0; i < m_objects.GetCount(); ++i)
        {
            auto& element = m_objects.GetElement(i);
            const std::string name = ElementName("obj", i);
            if (!DataModel::ReadObjectMetadata(in, name.c_str(), &element.GetInfo(), Policy()))
                continue;
            // The probe is a first pass over the entry that only finds out whether a typed record
            // is there; ReadElement then reads the same entry again by name.
            Serialization::CTypeDeSerializerTester probe;
            if (!in.ReadObject(name.c_str(), probe))
            {
                if (!in.IsPartial())
                    element.SetValue(Kind::Default(element.GetInfo()));
                continue;
            }
            ReadElement(in, i, name.c_str(), element);
        }
        return hasCount || in.IsPartial();
    }

private:
    template <class Element>
    void ReadElement(const IReadDataStream& in, int index, const char* name, Element& element)
    {
        // Reading goes into a copy, so a record that breaks off halfway cannot leave the element
        // itself half changed.
        std::unique_ptr<Value> current(element.CreateValue());
        // A second pointer, which the reader may redirect to a new object or to null; comparing it
        // with the owner afterwards shows whether that happened.
        Value* value = current.get();
        Core::TIArgCommand<Value*>* creation = nullptr;
        if constexpr (!std::is_void_v<Callback>)
        {
            if (m_callback != nullptr)
            {
                // One callback serves all elements, so it has to be connected to this element's
                // description before it runs. It then prepares the copy before any stored data
                // reaches it, and the row is announced before it can be reported as removed.
                m_callback->Connect(element.GetInfo());
                m_callback->Execute(value);
                m_callback->OnRowAdded(index, value);
                // Handed to the reader so that a value created for another type is prepared by the
                // same callback.
                creation = m_callback;
            }
        }
        Serialization::TRuntimeDeSerializer<Value> reader(value, creation);
        const bool read = in.ReadObject(name, reader);
        // The test also protects ownership: resetting a unique_ptr to the pointer it already holds
        // would delete the value still in use. When they differ, the reset frees the old copy and
        // takes over the new value.
        if (value != current.get())
        {
            // A value of the stored type (or none) replaces the row's value.
            if constexpr (!std::is_void_v<Callback>)
                if (m_callback != nullptr)
                    m_callback->OnRowRemoved(index);
            current.reset(value);
        }
        // There are three outcomes: a good read is stored, a failed one on a complete stream gives
        // the default, and a failed one on a partial stream leaves the element alone, as only the
        // copy was touched.
        if (read && current != nullptr)
            element.SetValue(*current);
        else if (!in.IsPartial())
            element.SetValue(Kind::Default(element.GetInfo()));
        if constexpr (!std::is_void_v<Callback>)
            if (m_callback != nullptr)
                m_callback->OnValueCreated(index, read ? current.get() : nullptr);
    }

    Collection& m_objects;
    Callback* m_callback;
};

// Output parameters: only their metadata.
class COutputParamsMetadataSerializer : public virtual Serialization::ISerializable
{
public:
    explicit COutputParamsMetadataSerializer(const Core::IConstVector<Objects::IConstParamInfo>& infos)
        : m_infos(infos)
    {
    }

    // No values are written, and the outcome of the metadata calls is not used: the entry reports
    // success even for an empty list.
    bool Serialize(IWriteDataStream& out) const override
    {
        for (int i = 0; i < m_infos.GetCount(); ++i)
            DataModel::WriteObjectMetadata(out, ElementName("p", i).c_str(), &m_infos.GetAt(i), Policy(),
                                           nullptr);
        return true;
    }

    // Missing metadata is no failure either, so this entry never causes the caller to read the
    // empty object in its place.
    bool DeSerialize(const IReadDataStream& in) override
    {
        for (int i = 0; i < m_infos.GetCount(); ++i)
            DataModel::ReadObjectMetadata(in, ElementName("p", i).c_str(), &m_infos.GetAt(i), Policy());
        return true;
    }

private:
    const Core::IConstVector<Objects::IConstParamInfo>& m_infos;
};

// MIDI CC settings: "settingCount", then "setting<i>". Reading takes as many
// elements as the model has (they never change in number).
class CCCSettingsSerializer : public virtual Serialization::ISerializable
{
public:
    explicit CCCSettingsSerializer(Core::IVector<IMIDICCSetting>& settings) : m_settings(settings) {}

    bool Serialize(IWriteDataStream& out) const override
    {
        bool result = out.WriteInt("settingCount", m_settings.GetCount());
        for (int i = 0; i < m_settings.GetCount(); ++i)
        {
            // The list exposes its elements only as settings, so the ability to serialize has to
            // be asked for. An element without it makes the result false, and the loop goes on
            // with the next.
            const auto* setting = dynamic_cast<const Serialization::ISerialize*>(&m_settings.GetAt(i));
            result =
                setting != nullptr && out.WriteObject(ElementName("setting", i).c_str(), *setting) && result;
        }
        return result;
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        // "settingCount" is not read. With four settings in the model and six stored, setting4 and
        // setting5 are ignored; with two stored, setting2 and setting3 are missing, nothing here
        // resets them, and a complete stream yields false.
        bool result = true;
        for (int i = 0; i < m_settings.GetCount(); ++i)
        {
            auto* setting = dynamic_cast<Serialization::IDeSerialize*>(&m_settings.GetAt(i));
            result =
                setting != nullptr && in.ReadObject(ElementName("setting", i).c_str(), *setting) && result;
        }
        // Differences normally hold just some of the settings, so gaps in a partial stream are no
        // failure.
        return result || in.IsPartial();
    }

private:
    Core::IVector<IMIDICCSetting>& m_settings;
};

// A read that keeps the current value when missing from a partial stream and
// takes `fallback` when missing from a complete one.
template <class Set>
void ReadFlag(const IReadDataStream& in, const char* name, bool fallback, Set set)
{
    bool value = false;
    if (in.ReadBool(name, value))
        set(value);
    else if (!in.IsPartial())
        set(fallback);
}

std::string Normalized(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

// Every input object of the model, for the capture that brackets a load.
template <class Action>
void ForEachInputObject(CAudioPluginInternalsBase& model, Action action)
{
    // Called once to capture and once to release. Both passes must meet the same objects, so the
    // collections may not change in number during a load; otherwise captures and releases no
    // longer pair up.
    CCoreProcessingBridge& bridge = model.GetBridge();
    for (int i = 0; i < bridge.GetPrivateInputParams().GetCount(); ++i)
        action(static_cast<Core::ICapture&>(bridge.GetPrivateInputParams().GetAt(i)));
    for (int i = 0; i < bridge.GetInputStrings().GetCount(); ++i)
        action(static_cast<Core::ICapture&>(bridge.GetInputStrings().GetElement(i)));
    for (int i = 0; i < bridge.GetInputCurves().GetCount(); ++i)
        action(static_cast<Core::ICapture&>(bridge.GetInputCurves().GetElement(i)));
    for (int i = 0; i < bridge.GetInputSurfaces().GetCount(); ++i)
        action(static_cast<Core::ICapture&>(bridge.GetInputSurfaces().GetElement(i)));
    for (int i = 0; i < bridge.GetInputProperties().GetCount(); ++i)
        action(static_cast<Core::ICapture&>(bridge.GetInputProperties().GetElement(i)));
    // The public parameters may be absent altogether, unlike the collections of the bridge.
    if (CParamObjects* params = model.GetInputParams())
        for (int i = 0; i < params->GetCount(); ++i)
            action(static_cast<Core::ICapture&>(params->GetAt(i)));
}

} // namespace

void CPluginState::Install(CAudioPluginInternalsBase& model)
{
    // The model owns the serializer, which refers back to it, so the reference cannot outlive the
    // model.
    model.SetStateSerializer(std::make_unique<CPluginState>(model));
}

int CPluginState::FindPresetRoot(const CAudioPluginInternalsBase& model, std::string& path)
{
    // The namespace has to be spelled out: the bare name would find this member first and call it
    // without end.
    return Plugin::FindPresetRoot(model, path);
}

std::string CPluginState::ResolvePresetPath(const CAudioPluginInternalsBase& model, const std::string& path,
                                            int preferredRoot)
{
    // Qualified for the same reason as in FindPresetRoot.
    return Plugin::ResolvePresetPath(model, path, preferredRoot);
}

bool CPluginState::Serialize(IWriteDataStream& out) const
{
    CAudioPluginInternalsBase& model = m_model;
    // The context tells what the state is for. A preset omits the selection, program change and
    // trigger entries; an initial state omits just the I/O configuration.
    const Core::IConstNamedAttributes* context = out.GetContext();
    const bool preset = Serialization::IsPresetApplicativeContext(context);
    const bool init = Serialization::IsInitApplicativeContext(context);

    // The loader uses the number to decide which sections can be expected: below 3 the private and
    // object inputs are absent, below 4 the core's own state is.
    bool result = out.WriteInt("version", kVersion);
    // Writes whose result is not combined into the return value, like this one, do not make the
    // save count as failed.
    if (model.GetOptions().ioConfigurationChoice && !preset && !init)
        out.WriteInt("selectedIOConfig", model.GetSelectedIOConfig().GetValue());
    if (!preset)
    {
        const CPresetSelection selection = model.GetPresetSelection();
        result = out.WriteString("progName", selection.name.c_str()) && result;
        std::string path = selection.path;
        // The path is passed by reference and can be changed to go with the returned root, so it
        // is written only after this call. Path and root belong together: the loader needs both to
        // find the file again.
        const int root = FindPresetRoot(model, path);
        // One separator is stored on every platform, so a path saved with backslashes can also be
        // resolved where they are ordinary characters.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        out.WriteString("currentPresetFilePath", path.c_str());
        out.WriteInt("currentPresetFileRoot", root);
    }

    CMIDIController& midi = model.GetMIDIController();
    if (DataModel::WriteObjectMetadata(out, "MIDIController", &model.GetMIDIControllerInfo(), Policy(),
                                       nullptr))
    {
        // While the model follows the global defaults only the flag is stored, not the list. Such
        // a state takes whatever assignments the global settings hold where it is loaded.
        const bool inputDefault = model.GetMIDIInputDefault().GetValue();
        result = out.WriteBool("MIDIInputDefault", inputDefault) && result;
        if (!inputDefault)
        {
            result = out.WriteObject("MIDIInputSettings", CCCSettingsSerializer(midi.GetInputCCSettings())) &&
                     result;
            result = out.WriteBool("midiOutForInputParamsEnabled", midi.IsMIDIOutForInputParamsEnabled()) &&
                     result;
        }
        // Input and output follow the defaults independently, so one list can be stored while the
        // other is not.
        const bool outputDefault = model.GetMIDIOutputDefault().GetValue();
        result = out.WriteBool("MIDIOutputDefault", outputDefault) && result;
        if (!outputDefault)
            result =
                out.WriteObject("MIDIOutputSettings", CCCSettingsSerializer(midi.GetOutputCCSettings())) &&
                result;
    }

    if (!preset)
    {
        out.WriteInt("MIDIProgramChangeChannel", model.GetProgramChangeChannel().GetValue());
        // The reference cast throws std::bad_cast if a trigger cannot be serialized, whereas the
        // loader's pointer cast skips such a trigger. The names must match the table in
        // ReadProgramChangeSettings.
        out.WriteObject("MIDINextPresetSetting", dynamic_cast<const Serialization::ISerialize&>(
                                                     std::as_const(midi).GetNextPresetTrigger()));
        out.WriteObject("MIDIPrevPresetSetting", dynamic_cast<const Serialization::ISerialize&>(
                                                     std::as_const(midi).GetPrevPresetTrigger()));
        out.WriteObject("MIDINextBankSetting", dynamic_cast<const Serialization::ISerialize&>(
                                                   std::as_const(midi).GetNextBankTrigger()));
        out.WriteObject("MIDIPrevBankSetting", dynamic_cast<const Serialization::ISerialize&>(
                                                   std::as_const(midi).GetPrevBankTrigger()));
        out.WriteBool("cycleNextPrevPresetInBank", model.GetCyclePresetsInBank().GetValue());
        out.WriteBool("midiOutForProgramChangeEnabled", midi.IsMIDIOutForProgramChangeEnabled());
        out.WriteBool("midiOutForBankSelectEnabled", midi.IsMIDIOutForBankSelectEnabled());
    }

    CCoreProcessingBridge& bridge = model.GetBridge();
    // Empty collections get no entry at all; the loader tests its own counts in the same way
    // before it looks for one.
    if (CParamObjects* params = model.GetInputParams(); params != nullptr && params->GetCount() > 0)
        result = out.WriteObject("inputParams", CInputParamsSerializer(*params)) && result;
    if (bridge.GetPrivateInputParams().GetCount() > 0)
        result = out.WriteObject("privInputParams", CInputParamsSerializer(bridge.GetPrivateInputParams())) &&
                 result;
    if (bridge.GetInputStrings().GetCount() > 0)
        result = out.WriteObject("inputStrings", CInputStringsSerializer(bridge.GetInputStrings())) && result;
    // The collection type is deduced from the argument and picks the matching TObjectKind, which
    // settles the default test.
    if (bridge.GetInputCurves().GetCount() > 0)
        result = out.WriteObject("inputCurves", TInputObjectsSerializer(bridge.GetInputCurves())) && result;
    if (bridge.GetInputSurfaces().GetCount() > 0)
        result =
            out.WriteObject("inputSurfaces", TInputObjectsSerializer(bridge.GetInputSurfaces())) && result;
    if (bridge.GetInputProperties().GetCount() > 0)
        result =
            out.WriteObject("inputCustomProperties", TInputObjectsSerializer(bridge.GetInputProperties())) &&
            result;
    // Null when the core keeps no state of its own. The lock is held for this one entry only, and
    // loading takes the same lock, so a save never sees a half restored core.
    if (Serialization::ISerializable* coreState = model.GetCoreInternalState())
    {
        Core::CLockGuard guard(&model.GetCoreStateLock());
        result = out.WriteObject("internalDSPState", *coreState) && result;
    }
    if (model.GetOutputParamInfos().GetCount() > 0)
        result =
            out.WriteObject("outputParams", COutputParamsMetadataSerializer(model.GetOutputParamInfos())) &&
            result;
    result = out.WriteObject("model", model.GetGlobalModel()) && result;
    // Without an editor there is no "GUI" entry. If such a complete state is loaded into a model
    // that has one, the editor reads an empty object instead.
    if (IPluginGUI* gui = model.GetGUI())
        result = out.WriteObject("GUI", *gui) && result;
    return result;
}

void CPluginState::ReadPresetSelection(const IReadDataStream& in)
{
    // All changes are made on a copy and compared with the selection as it was, so a load that
    // changes nothing does not touch the model.
    CPresetSelection selection = m_model.GetPresetSelection();
    const CPresetSelection before = selection;
    COwnedText name;
    // A missing name keeps the present one, even on a complete stream, while a missing path on a
    // complete stream clears the path.
    if (in.ReadString("progName", name.text) && name.text != nullptr)
        selection.name = name.text;

    COwnedText path;
    const bool hasPath = in.ReadString("currentPresetFilePath", path.text);
    if (in.IsPartial() || (hasPath && path.text != nullptr))
    {
        // A difference may carry the path or the root alone. The root therefore starts as that of
        // the present path and is overridden by a stored one; the text shortened by the call is
        // not used further.
        std::string current = selection.path;
        int root = FindPresetRoot(m_model, current);
        in.ReadInt("currentPresetFileRoot", root);
        // If only the root was stored, the present path is resolved again under it. An empty text
        // skips the block below and leaves the path empty.
        const std::string read = Normalized(hasPath && path.text != nullptr ? path.text : selection.path);
        std::string resolved;
        if (!read.empty())
        {
            resolved = ResolvePresetPath(m_model, read, root);
            // With an error code the existence tests do not throw; a path that cannot be examined
            // counts as missing.
            std::error_code error;
            if (!std::filesystem::exists(resolved, error) && m_model.GetPresets().GetDefaultPresetMode() == 1)
            {
                // States of older releases name factory presets without their folder.
                Core::CCharString factory(
                    m_model.GetStaticSettings().GetDataPath().GetFactoryPresetsFolder());
                Core::AppendPathComponent(factory, "Factory Presets");
                Core::CCharString candidate(read.c_str());
                // A relative name is dropped when the factory folder is not absolute, as it would
                // otherwise be searched from the working folder. Otherwise "Bass/Deep" is looked
                // for as "Factory Presets/Bass/Deep" in the factory presets folder; an absolute
                // name is tested as it stands.
                if (!Core::IsAbsolutePath(candidate) && factory.GetString()[0] != '/')
                    candidate = "";
                else if (!Core::IsAbsolutePath(candidate))
                    Core::MakePathAbsolute(candidate, factory.GetString());
                // The candidate wins only if it exists. If neither file does, the first resolved
                // path is kept, so the selection still names the preset that is missing.
                if (candidate.GetString()[0] != '\0' && std::filesystem::exists(candidate.GetString(), error))
                    resolved = candidate.GetString();
            }
        }
        selection.path = resolved;
    }
    else
        selection.path.clear();

    // A change of name alone updates the selection but does not announce a new preset path.
    const bool pathChanged = selection.path != before.path;
    if (!pathChanged && selection.name == before.name)
        return;
    m_model.SetPresetSelection(selection);
    if (pathChanged)
        m_model.SetCurrentPresetPath(selection.path.c_str());
}

void CPluginState::ReadMIDIController(const IReadDataStream& in)
{
    // With the lock on, nothing is read, not even the two flags, so the user's controller set-up
    // survives the load.
    if (IsHostControllerLocked(in.GetContext()))
        return;
    if (!DataModel::ReadObjectMetadata(in, "MIDIController", &m_model.GetMIDIControllerInfo(), Policy()))
        return;
    CMIDIController& midi = m_model.GetMIDIController();
    auto& defaults = m_model.GetStaticSettings().GetDefaultSettings();

    // Starts from the present value, so a missing flag changes nothing on a partial or a complete
    // stream, and the branch below still follows the right source.
    bool inputDefault = m_model.GetMIDIInputDefault().GetValue();
    in.ReadBool("MIDIInputDefault", inputDefault);
    m_model.GetMIDIInputDefault().SetValue(inputDefault);
    // The global settings copy their assignments into the controller's own list, as many as both
    // lists have.
    if (inputDefault)
        defaults.GetInputCCSettings(midi.GetInputCCSettings());
    else
    {
        CCCSettingsSerializer settings(midi.GetInputCCSettings());
        // The result is not needed: settings that are missing stay as they are, and only the
        // switch below has a fallback.
        in.ReadObject("MIDIInputSettings", settings);
        ReadFlag(in, "midiOutForInputParamsEnabled", false,
                 [&](bool on) { midi.SetMIDIOutForInputParamsEnabled(on); });
    }

    // Same scheme as for the input, but with no switch belonging to the output list.
    bool outputDefault = m_model.GetMIDIOutputDefault().GetValue();
    in.ReadBool("MIDIOutputDefault", outputDefault);
    m_model.GetMIDIOutputDefault().SetValue(outputDefault);
    if (outputDefault)
        defaults.GetOutputCCSettings(midi.GetOutputCCSettings());
    else
    {
        CCCSettingsSerializer settings(midi.GetOutputCCSettings());
        in.ReadObject("MIDIOutputSettings", settings);
    }
}

void CPluginState::ReadProgramChangeSettings(const IReadDataStream& in)
{
    CMIDIController& midi = m_model.GetMIDIController();
    int channel = 0;
    // There are three cases: a stored channel is taken as it is, a complete stream without one
    // falls back to the global setting, and a partial stream or a "SelfBuiltin" host keeps the
    // present channel.
    if (in.ReadInt("MIDIProgramChangeChannel", channel))
        m_model.GetProgramChangeChannel().SetValue(channel);
    else if (!in.IsPartial() && std::strcmp(m_model.GetHostKind(), "SelfBuiltin") != 0)
        m_model.GetProgramChangeChannel().SetValue(
            m_model.GetStaticSettings().GetDefaultSettings().GetProgramChangeChannel());
    // The audio thread's copy, which selects the channel program changes come on.
    m_model.GetMIDIProcessor().SetProgramChangeChannel(m_model.GetProgramChangeChannel().GetValue());

    IMIDIActionTriggerSetting* triggers[] = {&midi.GetNextPresetTrigger(), &midi.GetPrevPresetTrigger(),
                                             &midi.GetNextBankTrigger(), &midi.GetPrevBankTrigger()};
    // Parallel to the array above: entry i names trigger i, so a new trigger must be added to both
    // arrays at the same place and to the loop's bound.
    const char* names[] = {"MIDINextPresetSetting", "MIDIPrevPresetSetting", "MIDINextBankSetting",
                           "MIDIPrevBankSetting"};
    for (int i = 0; i < 4; ++i)
    {
        // The concrete class is needed for the reset below, which assigns a newly constructed
        // setting.
        auto* trigger = dynamic_cast<CMIDIActionTriggerSetting*>(triggers[i]);
        if (trigger == nullptr)
            continue;
        if (!in.ReadObject(names[i], *trigger) && !in.IsPartial())
            *trigger = CMIDIActionTriggerSetting();
    }
    ReadFlag(in, "cycleNextPrevPresetInBank", false,
             [&](bool on) { m_model.GetCyclePresetsInBank().SetValue(on); });
    ReadFlag(in, "midiOutForProgramChangeEnabled", false,
             [&](bool on) { midi.SetMIDIOutForProgramChangeEnabled(on); });
    ReadFlag(in, "midiOutForBankSelectEnabled", false,
             [&](bool on) { midi.SetMIDIOutForBankSelectEnabled(on); });
}

bool CPluginState::ReadInputObjects(const IReadDataStream& in, int version)
{
    // Missing objects on a complete stream read an empty object: each element
    // then takes its default (unless its metadata locks it in this context).
    Serialization::CEmptyDataObject empty(in.IsPartial(), in.GetContext());
    // Used for entries every version may hold. The empty object comes into play only on complete
    // streams, where it drives the reader down its branches for missing entries.
    auto read = [&](const char* name, Serialization::IDeSerialize& reader)
    {
        if (!in.ReadObject(name, reader) && !in.IsPartial())
            reader.DeSerialize(empty);
    };

    // The readers below merely hold references, so building them for empty collections has no
    // effect; the count tests further down decide which of them run.
    CCoreProcessingBridge& bridge = m_model.GetBridge();
    if (CParamObjects* params = m_model.GetInputParams(); params != nullptr && params->GetCount() > 0)
    {
        CInputParamsSerializer reader(*params);
        read("inputParams", reader);
    }

    CInputParamsSerializer privateParams(bridge.GetPrivateInputParams());
    CInputStringsDeSerializer strings(bridge.GetInputStrings());
    TInputObjectsDeSerializer curves(bridge.GetInputCurves());
    TInputObjectsDeSerializer surfaces(bridge.GetInputSurfaces());
    // Values read or created are prepared for the processing set-up of now.
    const std::unique_ptr<CCustomPropertyValuePostCreateCallback> postCreate =
        m_model.MakeCustomPropertyPostCreate(nullptr, nullptr, nullptr);
    // The callback is owned by the pointer above, which outlives this reader because locals are
    // destroyed in reverse order.
    TInputObjectsDeSerializer properties(bridge.GetInputProperties(), postCreate.get());
    // States older than version 3 hold none of these: they start from their defaults.
    const bool current = version >= 3 || in.IsPartial();
    // For a complete stream of version 2 the entry is not even looked for and the defaults are
    // applied directly. A partial stream always counts as current, since it need not carry a
    // version.
    auto take = [&](bool present, const char* name, Serialization::IDeSerialize& reader)
    {
        if (!present)
            return;
        if (current)
            read(name, reader);
        else
            reader.DeSerialize(empty);
    };
    take(bridge.GetPrivateInputParams().GetCount() > 0, "privInputParams", privateParams);
    take(bridge.GetInputStrings().GetCount() > 0, "inputStrings", strings);
    take(bridge.GetInputCurves().GetCount() > 0, "inputCurves", curves);
    take(bridge.GetInputSurfaces().GetCount() > 0, "inputSurfaces", surfaces);
    take(bridge.GetInputProperties().GetCount() > 0, "inputCustomProperties", properties);

    // The core's own state (not in states older than version 4, which leave it as it is).
    bool coreStateRead = false;
    if (Serialization::ISerializable* coreState = m_model.GetCoreInternalState();
        coreState != nullptr && (version >= 4 || in.IsPartial()))
    {
        // Held across both the read and the mark that follows, so whoever takes this lock never
        // finds a new state that is not yet marked as loaded.
        Core::CLockGuard guard(&m_model.GetCoreStateLock());
        read("internalDSPState", *coreState);
        m_model.SetCoreStateLoaded();
        // Records that the step was carried out, not that an entry was found: a complete version 4
        // state without the entry also sets it, because the core has then read the empty object.
        coreStateRead = true;
    }

    if (m_model.GetOutputParamInfos().GetCount() > 0)
    {
        COutputParamsMetadataSerializer outputs(m_model.GetOutputParamInfos());
        read("outputParams", outputs);
    }
    // The global model and the editor are read for every version, after all the inputs have their
    // new values.
    read("model", m_model.GetGlobalModel());
    if (IPluginGUI* gui = m_model.GetGUI())
        read("GUI", *gui);
    // Tells the caller whether to notify the host; it says nothing about whether the reads
    // succeeded.
    return coreStateRead;
}

bool CPluginState::DeSerialize(const IReadDataStream& in)
{
    const Core::IConstNamedAttributes* context = in.GetContext();
    const bool preset = Serialization::IsPresetApplicativeContext(context);
    const bool init = Serialization::IsInitApplicativeContext(context);
    // Remembered and put back at the end, so that a load nested in another one does not end the
    // outer one's loading mark.
    const bool wasLoading = m_model.IsStateLoading();
    m_model.SetStateLoading(true);
    // Every MIDI value goes out again after the load.
    m_model.GetMIDIProcessor().RequestResend();
    // The outermost state lock switches the instance model off (none of its
    // objects writes to the plug-in from the models' thread meanwhile) and
    // suspends the editor's skin model, until the matching unlock.
    m_model.LockState();

    // A stream without the entry counts as version 0 and, if complete, as older than every
    // threshold. From the lock above to the unlock below there must be no early return: the model
    // would stay locked and its inputs captured.
    int version = 0;
    in.ReadInt("version", version);

    // Needs the core, because the range of valid choices comes from its process description. This
    // runs before the inputs are captured and read.
    if (m_model.GetOptions().ioConfigurationChoice && !preset && !init && m_model.GetCore() != nullptr)
    {
        int selected = m_model.GetSelectedIOConfig().GetValue();
        if (!in.ReadInt("selectedIOConfig", selected) && !in.IsPartial())
            selected = -1;
        const int count = m_model.GetCore()->GetProcessInfo().GetAlternativeConfigurations().GetCount();
        // -1 is a valid value and the one a complete stream without the entry gives. With three
        // configurations, -1 to 2 are accepted and 3 is ignored, which leaves the present choice
        // in place.
        if (selected != m_model.GetSelectedIOConfig().GetValue() && selected >= -1 && selected < count)
            m_model.GetSelectedIOConfig().SetValue(selected);
    }

    // The whole load is one edit gesture.
    ForEachInputObject(m_model, [](Core::ICapture& object) { object.Capture(); });

    // Neither a preset nor an initial state may change which preset is shown as selected.
    if (!preset && !init)
        ReadPresetSelection(in);
    ReadMIDIController(in);
    // The lock is tested again because ReadMIDIController returns without telling why, and these
    // entries lie outside its metadata check.
    if (!preset && !IsHostControllerLocked(context))
        ReadProgramChangeSettings(in);
    const bool coreStateRead = ReadInputObjects(in, version);

    // The captures are released only after the unlock, so the edit gesture ends with the instance
    // model switched on again; the host hears of the core state last.
    m_model.UnlockState();
    ForEachInputObject(m_model, [](Core::ICapture& object) { object.Release(); });
    // The plug-in tells its host that the core's state changed.
    if (coreStateRead)
        if (Core::ICommand* notify = m_model.GetConnectNotify())
            notify->Execute();
    // Restored after the notification, so code that the notification runs still sees the model as
    // loading.
    m_model.SetStateLoading(wasLoading);
    // Gaps and failed entries have been settled with defaults or present values by now, so the
    // load as a whole always reports success.
    return true;
}

} // namespace Orvel::Audio::Plugin
