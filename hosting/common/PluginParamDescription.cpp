/*
 * Builds, refreshes and reads the model objects that describe a hosted parameter inside its
 * metadata store. CreatePluginParamDescription adds them, and later changes find them again by
 * name, so the name strings must stay identical in creation and lookup. The number of positions
 * comes from GetParamPositionsCount both at creation and on refresh. Hiding is separate:
 * MarkPluginParamAccess adds a "hidden" parameter, and IsPluginParamHidden looks for it through
 * the info's user data.
 */
#include "hosting/common/PluginParamDescription.h"

#include "core/objects/DynamicObject.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Orvel::Audio::Hosting
{

using namespace DataModel::Objects;

namespace
{

// The metadata every mirrored description carries: never saved.
CMTSharedMetadata* NewNotPersistentMetadata()
{
    auto* metadata = new CMTSharedMetadata();
    metadata->AddPersistentParam(false);
    return metadata;
}

ICaptureString* FindDescriptionString(CMTSharedMetadata& metadata, const char* name)
{
    return Runtime::GetInterfaceAs<ICaptureString>(metadata.GetItems().GetObject(name));
}

ICaptureParam* FindDescriptionParam(CMTSharedMetadata& metadata, const char* name)
{
    return Runtime::GetInterfaceAs<ICaptureParam>(metadata.GetItems().GetObject(name));
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// The range of type 1 includes both ends: 0 to 127 gives 128, and 0 to 2.5 gives 3.5, cut to 3.
int GetParamPositionsCount(const IConstParamInfo& info)
{
    switch (info.GetType())
    {
    case 2:
        return -1;
    case 1:
    {
        // Saturated: a range of the plug-in's beyond int (or NaN) would be undefined as int.
        const double count = info.GetMax() - info.GetMin() + 1.0;
        // Infinity minus infinity is NaN, which fails both comparisons and would otherwise reach
        // the cast below. A maximum two or more below the minimum also gives -1, while one exactly
        // 1 below it gives 0.
        if (std::isnan(count) || count <= -1.0)
            return -1;
        if (count >= static_cast<double>(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int>(count);
    }
    case 0:
    case 3:
        return 2;
    default:
        return -1;
    }
}

Core::IEventProvider* CreatePluginParamDescription(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
    const CMTSharedMetadata* notPersistent = NewNotPersistentMetadata();
    metadata.AddWritableString("display_name", CStringInfo("Name", nullptr, TextOrEmpty(info.GetName()), notPersistent));
    metadata.AddWritableString("unit", CStringInfo("Unit", nullptr, TextOrEmpty(info.GetUnit()), notPersistent));
    // The lower bound leaves room for the -1 of continuous parameters, and the upper one is where
    // the count saturates.
    metadata.AddWritableParam("positions_count",
                      CParamInfo(1, -1.0, 2147483647.0, GetParamPositionsCount(info), "Positions Count", nullptr,
                                 nullptr, nullptr, nullptr, notPersistent));
    const double highest = std::numeric_limits<double>::max();
    metadata.AddWritableParam("default_value", CParamInfo(2, -highest, highest, info.GetDefault(), "Default Value", nullptr,
                                                  nullptr, nullptr, nullptr, notPersistent));
    // The four infos above were built with this pointer, so it is deleted only after the last of
    // them is added.
    delete notPersistent;
    Core::INotify* event = metadata.AddEvent("display_changed");
    // A null event passes through dynamic_cast as null, so callers must test the result.
    return dynamic_cast<Core::IEventProvider*>(event);
}

void UpdatePluginParamDescription(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
    if (ICaptureString* name = FindDescriptionString(metadata, "display_name"))
        name->SetValue(TextOrEmpty(info.GetName()));
    if (ICaptureString* unit = FindDescriptionString(metadata, "unit"))
        unit->SetValue(TextOrEmpty(info.GetUnit()));
    if (ICaptureParam* positions = FindDescriptionParam(metadata, "positions_count"))
        positions->SetValue(GetParamPositionsCount(info));
    if (ICaptureParam* defaultValue = FindDescriptionParam(metadata, "default_value"))
        defaultValue->SetValue(info.GetDefault());
}

void MarkPluginParamAccess(CMTSharedMetadata& metadata, bool readOnly, bool hidden)
{
    if (readOnly)
        metadata.AddReadOnlyParam();
    if (hidden)
    {
        const CMTSharedMetadata* notPersistent = NewNotPersistentMetadata();
        metadata.AddParam("hidden", CParamInfo(0, 0.0, 1.0, 1.0, "Hidden", nullptr, nullptr, nullptr, nullptr,
                                               notPersistent));
        delete notPersistent;
    }
}

bool IsPluginParamHidden(const IConstParamInfo& info)
{
    const Runtime::INamedObjectsFactory* metadata = info.GetUserData();
    if (metadata == nullptr)
        return false;
    // The object handed out is owned here and freed on return; without one the parameter counts as
    // visible.
    const std::unique_ptr<IConstCaptureParam> item(Runtime::GetNamedObject<IConstCaptureParam>(*metadata, "hidden"));
    return item && item->GetValue() > 0.0;
}

// The count lasts until the next UpdatePluginParamDescription, which derives it from the info
// again, so a caller with its own count must set it after that call.
void SetPluginParamPositionsCount(CMTSharedMetadata& metadata, int count)
{
    if (ICaptureParam* positions = FindDescriptionParam(metadata, "positions_count"))
        positions->SetValue(count);
}

} // namespace Orvel::Audio::Hosting
