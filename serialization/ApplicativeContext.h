#pragma once

// Why a serialised object is written or read: the named attribute
// "ApplicativeContext" of a stream's context holds "Init" (the user default and
// presets given at start), "Preset" or "Undo". Names compare exactly (case
// counts). Null attributes hold no context.

namespace Orvel::Core
{
class IConstNamedAttributes;
}

namespace Orvel::Serialization
{

// The context's name; null for null attributes or without the attribute.
const char* GetApplicativeContext(const Core::IConstNamedAttributes* attributes);

bool IsInitApplicativeContext(const Core::IConstNamedAttributes* attributes);
bool IsPresetApplicativeContext(const Core::IConstNamedAttributes* attributes);
bool IsUndoApplicativeContext(const Core::IConstNamedAttributes* attributes);
// True when both name the same context, or neither names one.
bool IsSameApplicativeContext(const Core::IConstNamedAttributes* a, const Core::IConstNamedAttributes* b);

} // namespace Orvel::Serialization
