// The selector elements of a MODEL section: an object that stands for the one
// of its listed targets that its index picks, with the index (and, for the
// read-only parameter selector, whether it picks anything) as parameters of
// their own.

#include <string>

#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjectSelector.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "skin/SkinAttributes.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/SkinModel.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// Without a message log the text is dropped; the element's result still tells the failure.
void LogError(CSkinModelFactory& factory, const std::string& text)
{
    if (Core::IMessageLog* log = factory.GetMessageLog())
        log->LogMessage(0, text.c_str(), 0);
}

// The selected index as an integer parameter from -1 to count - 1.
template <class Selector>
using TSelectedIndexParam =
    DataModel::TCaptureValueWrapper<Selector, Obj::IConstParamInfo, Obj::CParamInfo, int, int,
                                    DataModel::DefaultGetValueConverter<int, double, int>>;

// Lets the selector kinds share BuildSelector while their messages and list attributes differ.
struct SSelectorElement
{
    const char* kind;          // "param", "string" or "property": the messages' word
    const char* listAttribute; // the attribute that lists the targets
};

// What BuildSelector hands back for further sub-objects. Neither pointer is owned by this struct,
// and a null `selector` tells the caller to stop and return the result as it stands.
template <class Selector>
struct SBuiltSelector
{
    Selector* selector = nullptr;        // null unless it was made with targets to bind
    Obj::ICaptureParam* index = nullptr; // "<id>.selected_index" when it was made
};

// The steps every selector element takes. `Face` is the interface under
// which the model registers the selector, `Target` the lookup kind of its
// targets. The element's result goes to `result`.
template <class Selector, class Face, class Target>
SBuiltSelector<Selector> BuildSelector(CSkinModelFactory& factory,
                                       const Core::IConstNamedAttributes& attributes,
                                       const SSelectorElement& element, bool weak, bool& result)
{
    SBuiltSelector<Selector> built;
    // Starts as a failure so that the return for an empty id needs no assignment of its own.
    result = false;
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        LogError(factory, std::string("Cannot create ") + element.kind + " selector, id field is empty.");
        return built;
    }
    // An identifier that nobody requires is not an error: the element succeeds and no selector is
    // made. That is why the result turns true before this test.
    result = true;
    if (!factory.IsRequired(id))
        return built;
    ISkinModel& model = factory.GetModel();
    auto* selector = new Selector();
    // The cast picks the interface that the model stores, so a read-only selector is registered
    // under its const face and a writable one under the writable face.
    result = model.AddObject(id, static_cast<Face*>(selector), &factory.GetRequiredObjects(), 1);
    if (!result)
        return built;
    model.AddConnection(selector, 0);

    const std::vector<std::string> entries = SplitIdentifierList(attributes.GetValue(element.listAttribute));
    // The selector is already registered at this point. An empty list fails the element and leaves
    // `built.selector` null, so the caller adds no sub-parameters.
    if (entries.empty())
    {
        LogError(factory, std::string("Cannot create ") + element.kind + " selector, " +
                              element.listAttribute + " field is empty.");
        result = false;
        return built;
    }
    // Targets are bound by identifier in the link stage, not here, so a target may be declared
    // after the selector. The commands are queued in list order, the order in which the index
    // counts the targets.
    for (const std::string& entry : entries)
    {
        auto* command = new TConnectCommand<Selector, Target>(factory.GetLookupDictionary(), selector,
                                                              &Selector::AddTarget, entry.c_str());
        // A weak selector marks its bindings as not required. Only BeginConstParamSelector lets
        // the skin choose this, through "weak_link"; the other elements pass false.
        command->SetRequired(!weak);
        factory.AddLinkCommand(command);
    }

    const std::string indexId = std::string(id) + ".selected_index";
    // The index parameter is optional and is made only when something in the skin or the host asks
    // for that identifier.
    if (factory.IsRequired(indexId.c_str()))
    {
        // The index counts from zero and -1 lies below the first target: with three entries `last`
        // is 2, so the range runs from -1 to 2.
        const int last = static_cast<int>(entries.size()) - 1;
        Obj::CParamInfo info(1, -1.0, last, 0.0, indexId.c_str());
        // Read after the defaults are set and before CopyFrom, so that attributes such as
        // "selected_index.name" reach the description the parameter carries.
        const bool described = factory.ReadObjectInfoAttributesBelow(info, attributes, "selected_index");
        auto* index = new TSelectedIndexParam<Selector>(selector, &Selector::GetSelectedIndex,
                                                        &Selector::SetSelectedIndex);
        index->GetWritableInfo().CopyFrom(info);
        const bool registered = model.AddObject(indexId.c_str(), static_cast<Obj::ICaptureParam*>(index),
                                                &factory.GetRequiredObjects(), 1);
        // Each step has run by now and its outcome was kept in a variable, so a failed description
        // does not stop the registration; any single failure fails the element.
        result = result && described && registered;
        built.index = index;
    }
    // Set last, so the early returns above all leave it null.
    built.selector = selector;
    return built;
}

} // namespace

// Pre-parse ----------------------------------------------------------------------------------------

bool CSkinModelFactory::RequireListedObjects(const Core::IConstNamedAttributes& attributes)
{
    // One handler covers elements that list their targets under either attribute. The absent one
    // adds nothing, because AddIdentifiers ignores null.
    AddIdentifiers(attributes.GetValue("object_ids"));
    AddIdentifiers(attributes.GetValue("param_ids"));
    return true;
}

bool CSkinModelFactory::RequireListedStrings(const Core::IConstNamedAttributes& attributes)
{
    // Here too an absent list is ignored, so an element may give either attribute or both.
    AddIdentifiers(attributes.GetValue("string_ids"));
    AddIdentifiers(attributes.GetValue("param_ids"));
    return true;
}

// Parse ---------------------------------------------------------------------------------------------

namespace
{

// The read-only and the writable selector of a kind share one entry, as their messages and list
// attribute are the same.
constexpr SSelectorElement kParamSelector{"param", "param_ids"};
constexpr SSelectorElement kStringSelector{"string", "string_ids"};
constexpr SSelectorElement kPropertySelector{"property", "object_ids"};

} // namespace

bool CSkinModelFactory::BeginConstParamSelector(const Core::IConstNamedAttributes& attributes)
{
    using Selector = Obj::CConstParamSelector;
    bool result = false;
    const SBuiltSelector<Selector> built =
        BuildSelector<Selector, Obj::IConstCaptureParam, Obj::IConstCaptureParam>(
            *this, attributes, kParamSelector, Skin::GetBoolAttribute(attributes, "weak_link"), result);
    // A null selector covers failure and the harmless case of an identifier that is not required;
    // `result` already tells them apart.
    if (built.selector == nullptr)
        return result;
    // The "id" value cannot be null here, since BuildSelector returns no selector for a missing or
    // empty one.
    const std::string validId = std::string(attributes.GetValue("id")) + ".is_target_valid";
    if (!IsRequired(validId.c_str()))
        return result;
    // Changes of the selection through "<id>.selected_index" announce a change
    // of validity too; without that parameter nothing does.
    Obj::ICaptureParam* index = built.index;
    // A yes-or-no parameter, described with the range 0 to 1. Attributes below "is_target_valid"
    // are read into this description before the wrapper receives it.
    Obj::CParamInfo info(0, 0.0, 1.0, 0.0, validId.c_str());
    const bool described = ReadObjectInfoAttributesBelow(info, attributes, "is_target_valid");
    // The parameter holds no state of its own but reads IsTargetValid from the selector. The event
    // is taken from the index only after a null test, as "selected_index" may not have been made.
    auto* valid =
        CreateConstValueWrapper(built.selector, &Selector::IsTargetValid,
                                index != nullptr ? &index->GetValueChangedEvent() : nullptr, index, info);
    const bool registered = m_model.AddObject(validId.c_str(), static_cast<Obj::IConstCaptureParam*>(valid),
                                              m_requiredObjects, 1);
    // Combines the selector's own result with both steps here, so a failed validity parameter
    // fails the whole element although the selector stays in the model.
    return result && described && registered;
}

// Targets are looked up as writable parameters and their bindings are required; "weak_link" is not
// read. The returned pointers are ignored because no further sub-object is made.
bool CSkinModelFactory::BeginParamSelector(const Core::IConstNamedAttributes& attributes)
{
    bool result = false;
    BuildSelector<Obj::CParamSelector, Obj::ICaptureParam, Obj::ICaptureParam>(*this, attributes,
                                                                               kParamSelector, false, result);
    return result;
}

// Registers the selector and looks up its targets by the read-only string interface, unlike
// BeginStringSelector.
bool CSkinModelFactory::BeginConstStringSelector(const Core::IConstNamedAttributes& attributes)
{
    bool result = false;
    BuildSelector<Obj::CConstStringSelector, Obj::IConstCaptureString, Obj::IConstCaptureString>(
        *this, attributes, kStringSelector, false, result);
    return result;
}

// Uses the writable string interface on both sides, so listed targets are looked up as strings
// that can be set.
bool CSkinModelFactory::BeginStringSelector(const Core::IConstNamedAttributes& attributes)
{
    bool result = false;
    BuildSelector<Obj::CStringSelector, Obj::ICaptureString, Obj::ICaptureString>(
        *this, attributes, kStringSelector, false, result);
    return result;
}

// Takes its targets from "object_ids", not "param_ids", and treats them as read-only properties.
bool CSkinModelFactory::BeginConstPropertySelector(const Core::IConstNamedAttributes& attributes)
{
    bool result = false;
    BuildSelector<Obj::CConstPropertySelector, Obj::IConstCaptureCustomProperty,
                  Obj::IConstCaptureCustomProperty>(*this, attributes, kPropertySelector, false, result);
    return result;
}

// The writable counterpart, with the same list attribute but the writable property interface for
// selector and targets.
bool CSkinModelFactory::BeginPropertySelector(const Core::IConstNamedAttributes& attributes)
{
    bool result = false;
    BuildSelector<Obj::CPropertySelector, Obj::ICaptureCustomProperty, Obj::ICaptureCustomProperty>(
        *this, attributes, kPropertySelector, false, result);
    return result;
}

} // namespace Orvel::AppEngine
