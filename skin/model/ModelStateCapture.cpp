/*
 * Copies the values of a dictionary of model objects into lists of named entries, one list per
 * kind of value, and later writes them back by name. Capture empties the state, records collection
 * counts, then metadata and values; groups and metadata become nested states filled by the same
 * method. Apply sets the counts before anything else, because later lookups need the objects that
 * a count may create, then handles metadata, groups, defaults for objects without an entry, and
 * last the recorded values. The default persistency policy is asked on both ways, and Apply hands
 * it the context that Capture kept.
 */
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "core/DynamicObject.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "skin/model/ModelState.h"
#include "skin/model/SkinCollection.h"

namespace Orvel::AppEngine
{

using namespace DataModel;
using namespace DataModel::Objects;
using Runtime::GetConstInterfaceAs;
using Runtime::GetInterfaceAs;
using Runtime::IDynamicObject;

namespace
{

template <class Facet>
const Facet* ConstFacet(const IDynamicObject& object)
{
    return GetConstInterfaceAs<Facet>(&object);
}

// Casts const away so that a caller holding a const reference can reach a facet with setters. The
// object must not itself be defined const if the facet is then used to change it.
template <class Facet>
Facet* Facet_(const IDynamicObject& object)
{
    return GetInterfaceAs<Facet>(const_cast<IDynamicObject*>(&object));
}

// Walks identifiers and objects of a dictionary in step.
template <class Visit>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    // Both iterators belong to this call. If either is null nothing is visited, and callers keep
    // the result they started with; IsModelObjectAtDefault then reports a group as being at its
    // default.
    const std::unique_ptr<Core::IIterator<IDynamicObject>> iterator(objects.CreateIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    if (iterator == nullptr || names == nullptr)
        return;
    iterator->First();
    names->First();
    for (; !iterator->IsEnd() && !names->IsEnd(); iterator->Next(), names->Next())
        visit(names->GetCurrent(), &iterator->GetCurrent());
}

// Cuts by length alone and does not look at the suffix text: "voices.count" with 6 gives "voices",
// while a name shorter than the suffix gives an empty string.
std::string WithoutSuffix(const std::string& name, std::size_t suffixLength)
{
    return name.size() >= suffixLength ? name.substr(0, name.size() - suffixLength) : std::string();
}

template <class Entry>
void AddNames(std::unordered_set<std::string>& names, const std::vector<Entry>& list)
{
    for (const Entry& entry : list)
        names.insert(entry.name);
}

} // namespace

// The first facet that matches decides, so the order of the tests matters for an object that
// offers several. CaptureValue and AddSavedMetadataItems use the answer to leave an entry out when
// the policy asks for that.
bool IsModelObjectAtDefault(const IDynamicObject& object)
{
    if (const auto* param = ConstFacet<IConstCaptureParam>(object))
    {
        const double value = param->GetValue();
        const double def = param->GetInfo().GetDefault();
        // Equal means neither below nor above. NaN fails both comparisons, so a NaN value or
        // default also yields true.
        return !(value < def) && !(value > def);
    }
    if (const auto* string = ConstFacet<IConstCaptureString>(object))
    {
        const char* value = string->GetValue();
        const char* def = string->GetInfo().GetDefault();
        // strcmp must not get a null pointer. Null matches only null here, so a null value and an
        // empty default are different.
        if (value == nullptr || def == nullptr)
            return value == def;
        return std::strcmp(value, def) == 0;
    }
    // Curves, and surfaces below, are compared by address, not by content: a separate curve with
    // the same points as the default does not count as the default.
    if (const auto* curve = ConstFacet<IConstCaptureCurve>(object))
        return &curve->GetValue() == &curve->GetInfo().GetDefaultCurve();
    if (const auto* surface = ConstFacet<IConstCaptureSurface>(object))
        return &surface->GetValue() == &surface->GetInfo().GetDefaultSurface();
    if (const auto* property = ConstFacet<IConstCaptureCustomProperty>(object))
        return property->GetValue().Equals(property->GetInfo().GetDefaultValue());
    if (const auto* group = ConstFacet<IConstObjectsGroup>(object))
    {
        // A group is at its default when all its members are, nested groups included; an empty
        // group therefore gives true. The walk runs on after a mismatch, but the remaining members
        // are no longer examined.
        bool all = true;
        ForEachObject(group->GetObjects(), [&](const char*, IDynamicObject* member)
                      { all = all && member != nullptr && IsModelObjectAtDefault(*member); });
        return all;
    }
    // An object of no known kind never counts as default, so it is not dropped for that reason.
    return false;
}

// Fills target with a proxy for each metadata item that is to be saved and returns whether at
// least one was added, which Capture uses to decide if a nested state is needed. Without a policy,
// every item whose proxy can be serialised is kept.
bool CModelState::AddSavedMetadataItems(const Runtime::INamedObjectsFactory& metadata,
                                        Runtime::IDynamicObjectsDictionary& target,
                                        const Core::IConstNamedAttributes* context,
                                        const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(metadata.CreateNamesIterator());
    if (names == nullptr)
        return false;
    bool added = false;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        // The policy can refuse by name alone, before a proxy is built.
        if (policy != nullptr && !policy->ShouldSaveMetadataItem(context, &metadata, name))
            continue;
        auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, name);
        bool keep = ConstFacet<Serialization::IValueSerializable>(*proxy) != nullptr;
        if (keep && policy != nullptr)
        {
            bool skipIfDefault = false;
            // ShouldSave runs first because it also fills skipIfDefault; the comparison with the
            // default is made only when that flag came back true.
            keep = policy->ShouldSave(context, ConstFacet<IConstObjectInfo>(*proxy), &skipIfDefault) &&
                   (!skipIfDefault || !IsModelObjectAtDefault(*proxy));
        }
        if (keep)
            added = target.AddObject(name, proxy.release(), 1) || added;
    }
    return added;
}

// The counterpart for Apply: items need the deserialising facet instead of the serialising one,
// and the policy is asked only by name here. Whether a single value may be restored is decided
// later, in the nested Apply.
bool CModelState::AddRestoredMetadataItems(const Runtime::INamedObjectsFactory& metadata,
                                           Runtime::IDynamicObjectsDictionary& target,
                                           const Core::IConstNamedAttributes* context,
                                           const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(metadata.CreateNamesIterator());
    if (names == nullptr)
        return false;
    bool added = false;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        if (policy != nullptr && !policy->ShouldRestoreMetadataItem(context, &metadata, name))
            continue;
        auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, name);
        if (Facet_<Serialization::IValueDeSerialize>(*proxy) != nullptr)
            added = target.AddObject(name, proxy.release(), 1) || added;
    }
    return added;
}

// Adds at most one entry, for the first kind that matches. The tests ask for the facets with
// setters, which Apply needs to write the value back, so an object offering just the const facets
// gets no entry. Without a policy nothing is recorded.
void CModelState::CaptureValue(const char* name, const IDynamicObject& object,
                               const Core::IConstNamedAttributes* context,
                               const IDataModelPersistencyPolicy* policy)
{
    if (policy == nullptr)
        return;
    auto saved = [&](const IConstObjectInfo& info)
    {
        bool skipIfDefault = false;
        if (!policy->ShouldSave(context, &info, &skipIfDefault))
            return false;
        // A value left out here is not lost: on a state that is not a partial read,
        // ApplyDefaultsToAbsent sets the missing object back. A parameter at 0.5 whose default is
        // 0.5 gets no entry, and Apply writes 0.5 from its info.
        return !skipIfDefault || !IsModelObjectAtDefault(object);
    };
    if (const auto* param = ConstFacet<ICaptureParam>(object))
    {
        if (saved(param->GetInfo()))
        {
            CParamEntry& entry = m_params.emplace_back();
            entry.name = name;
            entry.value = param->GetValue();
        }
    }
    else if (const auto* curve = ConstFacet<ICaptureCurve>(object))
    {
        if (saved(curve->GetInfo()))
        {
            CCurveEntry& entry = m_curves.emplace_back();
            entry.name = name;
            // The entry owns a clone, so later changes to the object's curve do not reach the
            // captured state. Surfaces and custom properties are cloned for the same reason.
            entry.value.reset(curve->GetValue().Clone());
        }
    }
    else if (const auto* surface = ConstFacet<ICaptureSurface>(object))
    {
        if (saved(surface->GetInfo()))
        {
            CSurfaceEntry& entry = m_surfaces.emplace_back();
            entry.name = name;
            entry.value.reset(surface->GetValue().Clone());
        }
    }
    else if (const auto* string = ConstFacet<ICaptureString>(object))
    {
        if (saved(string->GetInfo()))
        {
            CStringEntry& entry = m_strings.emplace_back();
            entry.name = name;
            entry.value.Set(string->GetValue());
        }
    }
    else if (const auto* property = ConstFacet<ICaptureCustomProperty>(object))
    {
        if (saved(property->GetInfo()))
        {
            CPropertyEntry& entry = m_properties.emplace_back();
            entry.name = name;
            entry.value.reset(property->GetValue().Clone());
            // The command is connected to the property's info and attached to the entry, but not
            // executed here.
            if (m_factory != nullptr)
            {
                if (ICustomPropertyInit* init = m_factory->CreateInit())
                {
                    init->Connect(property->GetInfo());
                    entry.SetPostCreateCommand(init);
                }
            }
        }
    }
    else if (const auto* group = ConstFacet<IObjectsGroup>(object))
    {
        if (saved(group->GetInfo()))
        {
            CNestedStateEntry& entry = m_groups.emplace_back();
            entry.name = name;
            entry.value = std::make_unique<CModelState>();
            // The nested state must have the factory before its Capture runs, since Capture reads
            // it for custom properties and for its result.
            entry.value->SetCustomPropertyInitFactory(m_factory);
            entry.value->Capture(group->GetObjects(), context);
        }
    }
}

bool CModelState::Capture(const Runtime::IConstDynamicObjectsDictionary& objects,
                          const Core::IConstNamedAttributes* context)
{
    Clear();
    // Kept because Apply takes no context of its own and passes this one to the policy.
    if (context != nullptr)
        m_context = *context;
    const IDataModelPersistencyPolicy* policy = GetDefaultPersistencyPolicy();

    ForEachObject(objects,
                  [&](const char* name, IDynamicObject* object)
                  {
                      if (const auto* collection =
                              object != nullptr ? ConstFacet<ICollection>(*object) : nullptr)
                      {
                          CCountEntry& entry = m_counts.emplace_back();
                          // The suffix has six characters, the length that ApplyCounts cuts off
                          // again: "voices" is stored as "voices.count". Counts are recorded
                          // without asking the policy; it is asked when they are restored.
                          entry.name = std::string(name) + ".count";
                          entry.value = collection->GetCount();
                      }
                  });
    ForEachObject(objects,
                  [&](const char* name, IDynamicObject* object)
                  {
                      if (object == nullptr)
                          return;
                      const auto* info = ConstFacet<IConstObjectInfo>(*object);
                      if (info != nullptr && info->GetUserData() != nullptr)
                      {
                          Runtime::CDynamicObjectsDictionary items;
                          // A ".meta" entry is made only if at least one item passed. The
                          // dictionary lives just for this block, so the nested Capture has to
                          // finish reading the items inside it.
                          if (AddSavedMetadataItems(*info->GetUserData(), items, context, policy))
                          {
                              CNestedStateEntry& entry = m_meta.emplace_back();
                              entry.name = std::string(name) + ".meta";
                              entry.value = std::make_unique<CModelState>();
                              entry.value->SetCustomPropertyInitFactory(m_factory);
                              entry.value->Capture(items, context);
                          }
                      }
                      // Independent of the metadata above: an object can have a ".meta" entry and
                      // no value entry, or the reverse.
                      CaptureValue(name, *object, context, policy);
                  });
    SortEntries();
    // The result says whether a property factory was set, not whether anything was captured.
    // ApplyCustomProperties reads the flag to see if the commands still have to be created.
    m_propertiesInitialised = m_factory != nullptr;
    return m_propertiesInitialised;
}

void CModelState::ApplyCounts(const Runtime::IConstDynamicObjectsDictionary& objects,
                              const IDataModelPersistencyPolicy* policy) const
{
    // A new count may create or remove objects, other collections among them,
    // so the walk starts again after each change; an entry already set is not
    // set again, which bounds the walk by the number of entries.
    std::vector<bool> done(m_counts.size(), false);
    // Take saved counts a = 3 and b = 2, where b appears only once a has grown. The first walk
    // sets a and restarts, the second skips a and sets b, and the third changes nothing and ends
    // the loop.
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (std::size_t i = 0; i < m_counts.size() && !restart; ++i)
        {
            if (done[i])
                continue;
            const std::string id = WithoutSuffix(m_counts[i].name, 6);
            ICollection* collection = GetInterfaceAs<ICollection>(objects.GetObject(id.c_str()));
            // Neither case is marked done, so a collection that is missing now, or whose count is
            // changed by a later step, is looked at again on the next walk.
            if (collection == nullptr || collection->GetCount() == m_counts[i].value)
                continue;
            const IConstObjectInfo* info = collection->GetCountInfo();
            // Without a policy or a count info, the count is restored unasked; the values in
            // Apply, by contrast, need a policy.
            if (info != nullptr && policy != nullptr && !policy->ShouldRestore(&m_context, info))
                continue;
            // Marked whatever count results, because a collection may clamp it. With 10 saved and
            // a maximum of 8, the count stays 8 and never equals 10, so without the mark the loop
            // would not end.
            done[i] = true;
            collection->SetCount(m_counts[i].value);
            restart = true;
        }
    }
}

// Sets objects that have no value entry back to their defaults, since Capture leaves out values
// that the policy wants skipped at default. Without a policy nothing is reset.
void CModelState::ApplyDefaultsToAbsent(const Runtime::IConstDynamicObjectsDictionary& objects,
                                        const IDataModelPersistencyPolicy* policy) const
{
    std::unordered_set<std::string> named;
    AddNames(named, m_params);
    AddNames(named, m_curves);
    AddNames(named, m_surfaces);
    AddNames(named, m_strings);
    AddNames(named, m_properties);
    AddNames(named, m_counts);
    AddNames(named, m_groups);
    // Gathered first and changed afterwards, so that no setter runs while the dictionary's
    // iterators are in use.
    std::vector<IDynamicObject*> absent;
    ForEachObject(objects,
                  [&](const char* name, IDynamicObject* object)
                  {
                      if (object != nullptr && named.count(name) == 0)
                          absent.push_back(object);
                  });
    for (IDynamicObject* object : absent)
    {
        if (policy == nullptr || !policy->ShouldRestore(&m_context, ConstFacet<IConstObjectInfo>(*object)))
            continue;
        // These tests are not exclusive: an object with several facets has each of them reset.
        if (auto* param = Facet_<ICaptureParam>(*object))
            param->SetValue(param->GetInfo().GetDefault());
        if (auto* curve = Facet_<ICaptureCurve>(*object))
            curve->SetValue(curve->GetInfo().GetDefaultCurve());
        if (auto* surface = Facet_<ICaptureSurface>(*object))
            surface->SetValue(surface->GetInfo().GetDefaultSurface());
        if (auto* string = Facet_<ICaptureString>(*object))
            string->SetValue(string->GetInfo().GetDefault());
        if (auto* property = Facet_<ICaptureCustomProperty>(*object))
            property->SetValue(property->GetInfo().GetDefaultValue());
        if (auto* group = Facet_<IObjectsGroup>(*object))
            group->ResetToDefault();
    }
}

// A const method that still alters the entries, by attaching commands and running them on the
// stored values.
void CModelState::ApplyCustomProperties(const Runtime::IConstDynamicObjectsDictionary& objects,
                                        const IDataModelPersistencyPolicy* policy) const
{
    for (CPropertyEntry& entry : m_properties)
    {
        auto* property = GetInterfaceAs<ICaptureCustomProperty>(objects.GetObject(entry.name.c_str()));
        if (property == nullptr)
            continue;
        // True when the state was filled without a factory and got one since. The command then
        // runs on the stored value before that value is handed to the property.
        if (!m_propertiesInitialised && m_factory != nullptr)
        {
            if (ICustomPropertyInit* init = m_factory->CreateInit())
            {
                init->Connect(property->GetInfo());
                entry.SetPostCreateCommand(init);
                init->Execute(entry.value.get());
            }
        }
        if (entry.value != nullptr && policy != nullptr &&
            policy->ShouldRestore(&m_context, &property->GetInfo()))
            property->SetValue(*entry.value);
    }
}

// Writes to the objects by name and skips entries whose object is missing or lacks the right
// facet. As in Capture, the result only tells whether a property factory is set.
bool CModelState::Apply(const Runtime::IConstDynamicObjectsDictionary& objects) const
{
    const IDataModelPersistencyPolicy* policy = GetDefaultPersistencyPolicy();
    ApplyCounts(objects, policy);

    for (const CNestedStateEntry& entry : m_meta)
    {
        // Five is the length of ".meta".
        const std::string id = WithoutSuffix(entry.name, 5);
        const auto* info = GetConstInterfaceAs<IConstObjectInfo>(objects.GetObject(id.c_str()));
        if (info == nullptr || info->GetUserData() == nullptr || entry.value == nullptr)
            continue;
        Runtime::CDynamicObjectsDictionary items;
        // The proxies in items stand for the metadata, so the nested state is applied to them like
        // to ordinary objects.
        if (AddRestoredMetadataItems(*info->GetUserData(), items, &m_context, policy))
            entry.value->Apply(items);
    }
    for (const CNestedStateEntry& entry : m_groups)
    {
        auto* group = GetInterfaceAs<IObjectsGroup>(objects.GetObject(entry.name.c_str()));
        if (group != nullptr && entry.value != nullptr && policy != nullptr &&
            policy->ShouldRestore(&m_context, &group->GetInfo()))
            entry.value->Apply(group->GetObjects());
    }
    // A partially read state says nothing about the objects it has no entry for, so they keep
    // their values. Otherwise defaults go in before the recorded values below, which are thus
    // written last.
    if (!m_partialRead)
        ApplyDefaultsToAbsent(objects, policy);

    // With no policy no value is restored, although ApplyCounts has already set the counts.
    auto restored = [&](const IConstObjectInfo& info)
    { return policy != nullptr && policy->ShouldRestore(&m_context, &info); };
    for (const CParamEntry& entry : m_params)
    {
        auto* param = GetInterfaceAs<ICaptureParam>(objects.GetObject(entry.name.c_str()));
        if (param != nullptr && restored(param->GetInfo()))
            param->SetValue(entry.value);
    }
    for (const CCurveEntry& entry : m_curves)
    {
        auto* curve = GetInterfaceAs<ICaptureCurve>(objects.GetObject(entry.name.c_str()));
        if (curve != nullptr && entry.value != nullptr && restored(curve->GetInfo()))
            curve->SetValue(*entry.value);
    }
    for (const CSurfaceEntry& entry : m_surfaces)
    {
        auto* surface = GetInterfaceAs<ICaptureSurface>(objects.GetObject(entry.name.c_str()));
        if (surface != nullptr && entry.value != nullptr && restored(surface->GetInfo()))
            surface->SetValue(*entry.value);
    }
    for (const CStringEntry& entry : m_strings)
    {
        auto* string = GetInterfaceAs<ICaptureString>(objects.GetObject(entry.name.c_str()));
        if (string != nullptr && restored(string->GetInfo()))
            string->SetValue(entry.value.Get());
    }
    ApplyCustomProperties(objects, policy);
    // Set only after ApplyCustomProperties, which needs the former value to know whether commands
    // must still be created.
    m_propertiesInitialised = m_factory != nullptr;
    return m_propertiesInitialised;
}

} // namespace Orvel::AppEngine
