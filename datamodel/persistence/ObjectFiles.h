#pragma once

// Files holding the value of one model object (a parameter, a string, a curve,
// a surface, a custom property or a group): skins save an object and load it
// back, the plug-in scanner keeps its per-plug-in information this way.
//
// The file is an XML document (values as attributes) whose root element
// "Export" carries "applicative_type" (what the file is for; empty when
// nothing), "data_type" (the identifier of the object's kind, see
// CMetadataItemPersistentProxy::GetTypeName; empty for an object of no known
// kind) and the child "content", the object's value with its metadata as
// WriteObjectWithMetadata writes it. On reading, the root element is taken
// whatever its name.
//
// An object that answers IFileSaver / IFileLoader writes or reads the file
// itself; when that fails, the XML file is tried.

#include "core/objects/DynamicObject.h"
#include "core/objects/NamedAttributes.h"

namespace Orvel::DataModel
{

// The applicative type that makes a load store the path itself into a
// writable string object instead of reading the file.
inline constexpr char kFilePathApplicativeType[] = "system::filepath";

// Writes the object's file. `context`, when not empty, is what the object's
// serialisation reads as the attribute "ApplicativeContext" (the attribute is
// not written into the file); `attributes` (optional) are passed on the same
// way. False when the object does not write or the file cannot be written
// (the previous file is then left as it was).
bool SaveObjectToFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                      const char* context, const Core::IConstNamedAttributes* attributes = nullptr);

// Reads the object's file. A file whose "applicative_type" differs from a
// non-empty `applicativeType`, or whose "data_type" differs from the object's
// kind, is refused without touching the object (a file lacking either value
// passes that test). False also for a file that does not parse or whose
// "content" does not read; the object may then hold part of the content.
bool LoadObjectFromFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                        const char* context, const Core::IConstNamedAttributes* attributes = nullptr);

} // namespace Orvel::DataModel
