#pragma once

// Readers of the metadata items that the framework gives a meaning to. Each
// looks the item up in the metadata attached to a description
// (IConstObjectInfo::GetUserData); a missing description or metadata counts as
// a missing item. Number items are read as read-only parameters.

#include "core/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ObjectInfo.h"

#include <memory>

namespace Orvel::DataModel
{

// "persistence_priority" above 0 on the object's description (its
// IConstObjectInfo facet): the object is read before the others of its dictionary.
bool HasPersistencePriority(const Runtime::IDynamicObject* object);
// "is_reference" above 0: the value is re-created from its stored type.
bool IsReferenceObject(const IConstObjectInfo* info);
// "persistent" missing or above 0.
bool IsPersistentByMetadata(const IConstObjectInfo* info);
// "read_only" above 0.
bool IsReadOnlyObject(const IConstObjectInfo* info);
// The object's metadata has a number item "locked" whose value is not 0.
bool IsLockedByMetadata(const IConstObjectInfo* info);
// The "locked" item as a writable parameter (a new accessor owned by the
// caller), or null when there is none or it cannot be written.
Objects::ICaptureParam* GetLockedMetadataItem(const Runtime::INamedObjectsFactory* metadata);

// Lookups made once by their Init function, which keeps the description and
// the item when found; DeleteHeldObject releases the item.
struct CDisplayNameLookup
{
    const IConstObjectInfo* info = nullptr;
    std::unique_ptr<Objects::IConstCaptureString> item; // "display_name"
};
void InitDisplayNameLookup(CDisplayNameLookup& lookup, const IConstObjectInfo* info);
// The item's text when present, else the description's name ("" without description).
const char* GetDisplayNameOrName(const CDisplayNameLookup& lookup);
void DeleteHeldObject(CDisplayNameLookup& lookup);

struct CParamUnitAccessor
{
    const Objects::IConstParamInfo* info = nullptr;
    std::unique_ptr<Objects::IConstCaptureString> item; // "unit"
};
void InitParamUnitAccessor(CParamUnitAccessor& accessor, const Objects::IConstParamInfo* info);
// The item's text when present, else the description's unit ("" without description).
const char* GetParamUnit(const CParamUnitAccessor& accessor);
void DeleteHeldObject(CParamUnitAccessor& accessor);

struct CDefaultPositionLookup
{
    const Objects::IConstParamInfo* info = nullptr;
    std::unique_ptr<Objects::IConstCaptureParam> item; // "default_value"
};
void InitDefaultPositionLookup(CDefaultPositionLookup& lookup, const Objects::IConstParamInfo* info);
// The position, through the description's mapper, of the item's value when
// present, else of the description's default; 0 without description.
double GetDefaultPosition(const CDefaultPositionLookup& lookup);
void DeleteHeldObject(CDefaultPositionLookup& lookup);

struct CPositionsCountLookup
{
    const Objects::IConstParamInfo* info = nullptr;
    std::unique_ptr<Objects::IConstCaptureParam> item; // "positions_count"
};
void InitPositionsCountLookup(CPositionsCountLookup& lookup, const Objects::IConstParamInfo* info);
// The item's value rounded half away from zero when present; else from the
// steps count: 1 gives max - min + 1 (truncated), 0 and 3 give 2, others -1.
int GetPositionsCount(const CPositionsCountLookup& lookup);
void DeleteHeldObject(CPositionsCountLookup& lookup);

} // namespace Orvel::DataModel
