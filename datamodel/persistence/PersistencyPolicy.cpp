/*
 * Answers whether a model object or one of its metadata items is saved or restored, by reading
 * metadata items by name and testing the stream's context name against the lists they hold. The
 * readers tell an absent item from an empty one, and each decision supplies its own answer for the
 * absent case. Saving and restoring share the tests on "persistent" and "persistence_context";
 * restoring then adds the lock test. Nothing is kept between calls, so a change in the metadata
 * counts from the next question on.
 */
#include "datamodel/persistence/PersistencyPolicy.h"

#include "core/NamedAttributes.h"
#include "core/NamedObjectsFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ObjectInfo.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace Orvel::DataModel
{

namespace
{

using Objects::IConstCaptureParam;
using Objects::IConstCaptureString;

// The number held by a metadata item, or nothing when there is no such item.
std::optional<double> ReadNumberItem(const Runtime::INamedObjectsFactory* metadata, const char* name)
{
    if (metadata == nullptr)
        return std::nullopt;
    // The item is owned here and deleted on return, so its number is copied out before that.
    const std::unique_ptr<IConstCaptureParam> item(
        Runtime::GetNamedObject<IConstCaptureParam>(*metadata, name));
    if (!item)
        return std::nullopt;
    return item->GetValue();
}

// The text of a metadata item (a null text reads as the empty list).
std::optional<std::string> ReadTextItem(const Runtime::INamedObjectsFactory* metadata, const char* name)
{
    if (metadata == nullptr)
        return std::nullopt;
    const std::unique_ptr<IConstCaptureString> item(
        Runtime::GetNamedObject<IConstCaptureString>(*metadata, name));
    if (!item)
        return std::nullopt;
    const char* text = item->GetValue();
    // The text is reached through the item, which is deleted on return, hence the copy. An item
    // with an empty text still gives a value, unlike a missing item: the empty list selects no
    // context, while nullopt lets the caller apply its default.
    return std::string(text != nullptr ? text : "");
}

const char* GetContextName(const Core::IConstNamedAttributes* context)
{
    return context != nullptr ? context->GetValue("ApplicativeContext") : nullptr;
}

// Compares whole items only. Looking for "Preset" in "Init;Preset", the first item has length 4
// against 6 and is passed over, the second has length 6 and equal bytes. An empty name is refused
// first, since it would otherwise match the empty item in "Init;;Undo".
bool IsItemOf(const char* name, const char* list)
{
    if (name == nullptr || *name == '\0' || list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* item = list;;)
    {
        const char* end = std::strchr(item, ';');
        const std::size_t itemLength =
            end != nullptr ? static_cast<std::size_t>(end - item) : std::strlen(item);
        // The length test comes first: it keeps "Pre" from matching "Preset" and keeps memcmp
        // inside the item.
        if (itemLength == length && std::memcmp(item, name, length) == 0)
            return true;
        if (end == nullptr)
            return false;
        item = end + 1;
    }
}

bool IsPersistentInContext(const Core::IConstNamedAttributes* context,
                           const Runtime::INamedObjectsFactory* metadata)
{
    const char* contextName = GetContextName(context);
    if (contextName == nullptr)
        return true;
    const std::optional<std::string> list = ReadTextItem(metadata, "persistence_context");
    // A missing list allows every context, a present but empty one none.
    return !list || MatchesContextList(contextName, list->c_str());
}

// Tells only where a lock would hold; whether the object is locked at all is the caller's
// question.
bool IsLockedInContext(const Core::IConstNamedAttributes* context,
                       const Runtime::INamedObjectsFactory* metadata)
{
    const char* contextName = GetContextName(context);
    if (contextName == nullptr)
        return false;
    const std::optional<std::string> list = ReadTextItem(metadata, "lock_context");
    // "Preset" stands in only for a missing item. An empty "lock_context" reaches the match as ""
    // and makes the lock hold nowhere.
    return MatchesContextList(contextName, list ? list->c_str() : "Preset");
}

// Only a present item equal to 0 excludes the object; a missing item or any other number, such as
// 0.5, leaves it persistent.
bool IsNotPersistent(const Runtime::INamedObjectsFactory* metadata)
{
    const std::optional<double> persistent = ReadNumberItem(metadata, "persistent");
    return persistent && *persistent == 0.0;
}

} // namespace

bool MatchesContextList(const char* contextName, const char* list)
{
    if (list == nullptr)
        return false;
    // With "-Undo", "Preset" is selected and "Undo" is not. A null or empty name is an item of no
    // list, so a '-' list selects it. The sign counts only in front: in "Init;-Undo" the second
    // item is the literal text "-Undo".
    if (list[0] == '-')
        return !IsItemOf(contextName, list + 1);
    if (list[0] == '+')
        return IsItemOf(contextName, list + 1);
    return IsItemOf(contextName, list);
}

bool CDataModelPersistencyPolicy::IsPersistent(const IConstObjectInfo* info, const char* contextName) const
{
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return true;
    if (IsNotPersistent(metadata))
        return false;
    if (contextName == nullptr)
        return true;
    const std::optional<std::string> list = ReadTextItem(metadata, "persistence_context");
    return !list || MatchesContextList(contextName, list->c_str());
}

bool CDataModelPersistencyPolicy::ShouldSaveMetadataItem(const Core::IConstNamedAttributes* context,
                                                         const Runtime::INamedObjectsFactory* metadata,
                                                         const char* itemName) const
{
    if (itemName == nullptr || std::strcmp(itemName, "locked") != 0)
        return true;
    // Null metadata does not lift the rule: the default list then applies, so "locked" is still
    // held back in the context "Preset".
    return !IsLockedInContext(context, metadata);
}

bool CDataModelPersistencyPolicy::ShouldRestoreMetadataItem(const Core::IConstNamedAttributes* context,
                                                            const Runtime::INamedObjectsFactory* metadata,
                                                            const char* itemName) const
{
    return ShouldSaveMetadataItem(context, metadata, itemName);
}

bool CDataModelPersistencyPolicy::ShouldSave(const Core::IConstNamedAttributes* context,
                                             const IConstObjectInfo* info, bool* skipIfDefault) const
{
    // Cleared before any return, so the caller reads a defined value on every path.
    if (skipIfDefault != nullptr)
        *skipIfDefault = false;
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return true;
    const bool result = !IsNotPersistent(metadata) && IsPersistentInContext(context, metadata);
    if (skipIfDefault == nullptr)
        return result;
    if (context != nullptr)
    {
        const char* incremental = context->GetValue("Incremental");
        // An incremental save leaves the flag false.
        if (incremental != nullptr &&
            (std::strcmp(incremental, "true") == 0 || std::strcmp(incremental, "1") == 0))
            return result;
    }
    // A missing item leaves the flag false; 0 sets it, any other number does not. The flag is set
    // independently of the result, so it has a meaning only when the result is true.
    if (const std::optional<double> whenDefault = ReadNumberItem(metadata, "persistent_when_default"))
        *skipIfDefault = *whenDefault == 0.0;
    return result;
}

bool CDataModelPersistencyPolicy::ShouldRestore(const Core::IConstNamedAttributes* context,
                                                const IConstObjectInfo* info) const
{
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return true;
    if (IsNotPersistent(metadata))
        return false;
    if (!IsPersistentInContext(context, metadata))
        return false;
    const std::optional<double> locked = ReadNumberItem(metadata, "locked");
    if (!locked)
        return true;
    // Other values of "locked", such as 0 or 2, do not lock, whatever the lock list says.
    return *locked == 1.0 ? !IsLockedInContext(context, metadata) : true;
}

// The pointer refers to a static object, so callers must not delete it.
IDataModelPersistencyPolicy* GetDefaultPersistencyPolicy()
{
    // A function-local static: made once, thread-safe, destroyed at exit.
    static CDataModelPersistencyPolicy policy;
    return &policy;
}

} // namespace Orvel::DataModel
