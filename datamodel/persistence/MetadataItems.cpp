#include "datamodel/persistence/MetadataItems.h"

#include "core/base/NumericCast.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"

#include <cmath>

namespace Orvel::DataModel
{

using namespace Objects;

namespace
{

template <typename Face>
std::unique_ptr<Face> FindItem(const IConstObjectInfo* info, const char* name)
{
    const Runtime::INamedObjectsFactory* metadata = info != nullptr ? info->GetUserData() : nullptr;
    if (metadata == nullptr)
        return nullptr;
    return std::unique_ptr<Face>(Runtime::GetNamedObject<Face>(*metadata, name));
}

// The number item's value is above 0 (false when the item is missing).
bool IsItemAboveZero(const IConstObjectInfo* info, const char* name)
{
    const std::unique_ptr<IConstCaptureParam> item = FindItem<IConstCaptureParam>(info, name);
    return item && item->GetValue() > 0.0;
}

} // namespace

bool HasPersistencePriority(const Runtime::IDynamicObject* object)
{
    return IsItemAboveZero(Runtime::GetConstInterfaceAs<IConstObjectInfo>(object), "persistence_priority");
}

bool IsReferenceObject(const IConstObjectInfo* info)
{
    return IsItemAboveZero(info, "is_reference");
}

bool IsPersistentByMetadata(const IConstObjectInfo* info)
{
    const std::unique_ptr<IConstCaptureParam> item = FindItem<IConstCaptureParam>(info, "persistent");
    return !item || item->GetValue() > 0.0;
}

bool IsReadOnlyObject(const IConstObjectInfo* info)
{
    return IsItemAboveZero(info, "read_only");
}

bool IsLockedByMetadata(const IConstObjectInfo* info)
{
    const std::unique_ptr<IConstCaptureParam> item = FindItem<IConstCaptureParam>(info, "locked");
    return item && item->GetValue() != 0.0;
}

ICaptureParam* GetLockedMetadataItem(const Runtime::INamedObjectsFactory* metadata)
{
    return metadata != nullptr ? Runtime::GetNamedObject<ICaptureParam>(*metadata, "locked") : nullptr;
}

void InitDisplayNameLookup(CDisplayNameLookup& lookup, const IConstObjectInfo* info)
{
    lookup.info = info;
    lookup.item = FindItem<IConstCaptureString>(info, "display_name");
}

const char* GetDisplayNameOrName(const CDisplayNameLookup& lookup)
{
    if (lookup.item)
    {
        if (const char* text = lookup.item->GetValue())
            return text;
    }
    return lookup.info != nullptr ? lookup.info->GetName() : "";
}

void DeleteHeldObject(CDisplayNameLookup& lookup)
{
    lookup.item.reset();
}

void InitParamUnitAccessor(CParamUnitAccessor& accessor, const IConstParamInfo* info)
{
    accessor.info = info;
    accessor.item = FindItem<IConstCaptureString>(info, "unit");
}

const char* GetParamUnit(const CParamUnitAccessor& accessor)
{
    if (accessor.item)
    {
        if (const char* text = accessor.item->GetValue())
            return text;
    }
    return accessor.info != nullptr ? accessor.info->GetUnit() : "";
}

void DeleteHeldObject(CParamUnitAccessor& accessor)
{
    accessor.item.reset();
}

void InitDefaultPositionLookup(CDefaultPositionLookup& lookup, const IConstParamInfo* info)
{
    lookup.info = info;
    lookup.item = FindItem<IConstCaptureParam>(info, "default_value");
}

double GetDefaultPosition(const CDefaultPositionLookup& lookup)
{
    if (lookup.info == nullptr)
        return 0.0;
    const double value = lookup.item ? lookup.item->GetValue() : lookup.info->GetDefault();
    return lookup.info->GetPositionMapper().ValueToPosition(value);
}

void DeleteHeldObject(CDefaultPositionLookup& lookup)
{
    lookup.item.reset();
}

void InitPositionsCountLookup(CPositionsCountLookup& lookup, const IConstParamInfo* info)
{
    lookup.info = info;
    lookup.item = FindItem<IConstCaptureParam>(info, "positions_count");
}

int GetPositionsCount(const CPositionsCountLookup& lookup)
{
    if (lookup.item)
        return Core::SaturatingCast<int>(std::round(lookup.item->GetValue()));
    if (lookup.info == nullptr)
        return -1;
    switch (lookup.info->GetType())
    {
    case 1:
        return Core::SaturatingCast<int>(lookup.info->GetMax() - lookup.info->GetMin() + 1.0);
    case 0:
    case 3:
        return 2;
    default:
        return -1;
    }
}

void DeleteHeldObject(CPositionsCountLookup& lookup)
{
    lookup.item.reset();
}

} // namespace Orvel::DataModel
