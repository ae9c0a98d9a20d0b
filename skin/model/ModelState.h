#pragma once

// A snapshot of the values of a set of model objects: parameter values, curve
// and surface functions, texts, custom property values, collection counts and,
// nested, the members of object groups and the metadata items of objects. It
// is taken from a dictionary of dynamic objects (Capture) and written back to
// one (Apply), under the process-wide persistency policy, and it travels in
// presets and undo steps as named values:
//
//   "version" 5, then the non-empty sections "params" (p), "curves" (c),
//   "surfaces" (s), "strings" (s), "collectionCounts" (c), "properties" (p),
//   "groups" (g), "meta" (m); a section holds "<prefix>Count" and one object
//   "<prefix><i>" per entry with its "name" and "value".
//
// Lists are kept sorted by entry name (byte order, stable). A partial stream
// (IReadDataStream::IsPartial) lacks values on purpose: what it does not
// mention keeps its current value, both when reading and when applying.
//
// No lock: a state belongs to the thread of the model that owns it.

#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Orvel::AppEngine
{

class CModelState;

// A text value that may be null (kept apart from "").
struct CStateText
{
    std::unique_ptr<char[]> text;
    const char* Get() const { return text.get(); }
    void Set(const char* value);
};

// One named entry with a value of its own: double, int, CStateText or a nested
// CModelState (held through a pointer, made without init factory).
template <class T>
class TSerializableNamedValue : public virtual Serialization::ISerializable
{
public:
    TSerializableNamedValue();
    TSerializableNamedValue(TSerializableNamedValue&&) noexcept;
    TSerializableNamedValue& operator=(TSerializableNamedValue&&) noexcept;
    ~TSerializableNamedValue() override;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // True when "name" and "value" were both read, or on a partial stream.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    std::string name;
    T value{};
};

// One named entry holding a typed object (function, surface, property value)
// that is written with its class identifier and re-created from it; copies
// share the object and the post-create command, which runs on every object
// made while reading, before its values are read.
template <class T>
class TSerializableNamedTypedPointer : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // As TSerializableNamedValue; a value that fails to read on a complete
    // stream becomes null.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Takes the command over; nothing when it is already the entry's command.
    void SetPostCreateCommand(Core::TIArgCommand<T*>* command);
    Core::TIArgCommand<T*>* GetPostCreateCommand() const { return postCreate.get(); }

    std::string name;
    std::shared_ptr<T> value;
    std::shared_ptr<Core::TIArgCommand<T*>> postCreate;
};

using CParamEntry = TSerializableNamedValue<double>;
using CCurveEntry = TSerializableNamedTypedPointer<Math::IFunction>;
using CSurfaceEntry = TSerializableNamedTypedPointer<Math::IBinaryFunction>;
using CStringEntry = TSerializableNamedValue<CStateText>;
using CPropertyEntry = TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
using CCountEntry = TSerializableNamedValue<int>;
using CNestedStateEntry = TSerializableNamedValue<std::unique_ptr<CModelState>>;

class CModelState : public virtual Serialization::ISerializable
{
public:
    static constexpr int kVersion = 5;

    // The factory (may be null) is not owned.
    explicit CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory = nullptr);
    CModelState(const CModelState&) = delete;
    CModelState& operator=(const CModelState&) = delete;
    ~CModelState() override;

    // Empties the lists and the context; both flags false; keeps the factory.
    void Clear();
    // Gives every custom property entry (nested ones too) an initialiser of the
    // new factory; nothing when it is the current one. Answers the previous one.
    DataModel::Objects::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory);
    DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const { return m_factory; }

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    void SortEntries();

    // Replaces the content by the saved values of the objects in the context
    // (null: no context); answers whether the state has an init factory.
    bool Capture(const Runtime::IConstDynamicObjectsDictionary& objects,
                 const Core::IConstNamedAttributes* context);
    // Writes the state into the objects, in the state's context; answers
    // whether the state has an init factory. Every collection count is set at
    // most once per call, so a collection that keeps another count than the
    // stored one (a count outside its range) cannot make the walk go round.
    bool Apply(const Runtime::IConstDynamicObjectsDictionary& objects) const;

    // Proxies of the metadata items that the policy saves (restores) in the
    // context, added to the target with ownership; true when any was added.
    static bool AddSavedMetadataItems(const Runtime::INamedObjectsFactory& metadata,
                                      Runtime::IDynamicObjectsDictionary& target,
                                      const Core::IConstNamedAttributes* context,
                                      const DataModel::IDataModelPersistencyPolicy* policy);
    static bool AddRestoredMetadataItems(const Runtime::INamedObjectsFactory& metadata,
                                         Runtime::IDynamicObjectsDictionary& target,
                                         const Core::IConstNamedAttributes* context,
                                         const DataModel::IDataModelPersistencyPolicy* policy);

    std::vector<CParamEntry>& Params() { return m_params; }
    std::vector<CCurveEntry>& Curves() { return m_curves; }
    std::vector<CSurfaceEntry>& Surfaces() { return m_surfaces; }
    std::vector<CStringEntry>& Strings() { return m_strings; }
    std::vector<CPropertyEntry>& Properties() { return m_properties; }
    std::vector<CCountEntry>& CollectionCounts() { return m_counts; }
    std::vector<CNestedStateEntry>& Groups() { return m_groups; }
    std::vector<CNestedStateEntry>& Metadata() { return m_meta; }
    const std::vector<CParamEntry>& Params() const { return m_params; }
    const std::vector<CStringEntry>& Strings() const { return m_strings; }
    const std::vector<CCountEntry>& CollectionCounts() const { return m_counts; }
    const std::vector<CNestedStateEntry>& Groups() const { return m_groups; }
    const std::vector<CNestedStateEntry>& Metadata() const { return m_meta; }
    const std::vector<CPropertyEntry>& Properties() const { return m_properties; }

    Core::CNamedAttributes& Context() { return m_context; }
    const Core::CNamedAttributes& Context() const { return m_context; }
    bool IsPartialRead() const { return m_partialRead; }
    bool ArePropertiesInitialised() const { return m_propertiesInitialised; }

private:
    void ApplyCounts(const Runtime::IConstDynamicObjectsDictionary& objects,
                     const DataModel::IDataModelPersistencyPolicy* policy) const;
    void ApplyDefaultsToAbsent(const Runtime::IConstDynamicObjectsDictionary& objects,
                               const DataModel::IDataModelPersistencyPolicy* policy) const;
    void ApplyCustomProperties(const Runtime::IConstDynamicObjectsDictionary& objects,
                               const DataModel::IDataModelPersistencyPolicy* policy) const;
    void CaptureValue(const char* name, const Runtime::IDynamicObject& object,
                      const Core::IConstNamedAttributes* context,
                      const DataModel::IDataModelPersistencyPolicy* policy);

    std::vector<CParamEntry> m_params;
    std::vector<CCurveEntry> m_curves;
    std::vector<CSurfaceEntry> m_surfaces;
    std::vector<CStringEntry> m_strings;
    // Applying a state the first time with a factory gives these their initialisers.
    mutable std::vector<CPropertyEntry> m_properties;
    std::vector<CCountEntry> m_counts;
    std::vector<CNestedStateEntry> m_groups;
    std::vector<CNestedStateEntry> m_meta;
    Core::CNamedAttributes m_context;
    DataModel::Objects::ICustomPropertyInitFactory* m_factory;
    mutable bool m_propertiesInitialised = false;
    bool m_partialRead = false;
};

// Whether an object holds its default: the first facet found in the order
// parameter, string, curve, surface, custom property, group decides. A curve
// or surface is at its default only when it holds the description's very
// default function (an equal copy is not); a group when every member is.
bool IsModelObjectAtDefault(const Runtime::IDynamicObject& object);

} // namespace Orvel::AppEngine
