/*
 * Reads the "ApplicativeContext" attribute and compares its value with fixed names or with that of
 * another attribute set.
 */
#include "serialization/ApplicativeContext.h"

#include "core/objects/NamedAttributes.h"
#include "core/strings/StringFunctions.h"

namespace Orvel::Serialization
{

namespace
{

// Null attributes match no name; the test comes first because GetValue needs an object.
bool HasContext(const Core::IConstNamedAttributes* attributes, const char* name)
{
    return attributes != nullptr && Core::StringsEqual(attributes->GetValue("ApplicativeContext"), name);
}

} // namespace

const char* GetApplicativeContext(const Core::IConstNamedAttributes* attributes)
{
    return attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
}

bool IsInitApplicativeContext(const Core::IConstNamedAttributes* attributes)
{
    return HasContext(attributes, "Init");
}

bool IsPresetApplicativeContext(const Core::IConstNamedAttributes* attributes)
{
    return HasContext(attributes, "Preset");
}

bool IsUndoApplicativeContext(const Core::IConstNamedAttributes* attributes)
{
    return HasContext(attributes, "Undo");
}

bool IsSameApplicativeContext(const Core::IConstNamedAttributes* a, const Core::IConstNamedAttributes* b)
{
    // Both sides go through the null-tolerant getter, so null attributes and a set without the
    // attribute count as the same: no context.
    return Core::StringsEqual(GetApplicativeContext(a), GetApplicativeContext(b));
}

} // namespace Orvel::Serialization
