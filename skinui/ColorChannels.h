#pragma once

// The colour of a drawing object as three parameters under "<prefix>.r", ".g" and
// ".b" (0 to 1, "%.2f"), each made only when the skin refers to it; a write goes
// through the owner's colour setter. The colour is the graphics layer's three-byte
// colour, so this lives with the element handlers rather than in the model factory.

#include <string>

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "graphics/DrawTypes.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

// True when every channel that was published was described and added.
template <typename Owner>
bool PublishColorChannels(CSkinModelFactory& factory, const std::string& prefix,
                          const Core::IConstNamedAttributes& attributes, Owner& owner,
                          Graphics::CColor (Owner::*getter)() const,
                          void (Owner::*setter)(const Graphics::CColor&))
{
    namespace Obj = DataModel::Objects;
    using Graphics::CColor;
    struct SChannel
    {
        const char* name;
        double (*get)(const CColor&);
        void (*set)(CColor&, double);
    };
    static constexpr SChannel kChannels[] = {
        {"r", &DataModel::TColorChannel<CColor, &CColor::red>::Get,
         &DataModel::TColorChannel<CColor, &CColor::red>::Set},
        {"g", &DataModel::TColorChannel<CColor, &CColor::green>::Get,
         &DataModel::TColorChannel<CColor, &CColor::green>::Set},
        {"b", &DataModel::TColorChannel<CColor, &CColor::blue>::Get,
         &DataModel::TColorChannel<CColor, &CColor::blue>::Set}};
    using CChannel =
        DataModel::TCaptureValueSubStructWrapper<Owner, Obj::IConstParamInfo, Obj::CParamInfo, CColor, double, double>;
    bool result = true;
    for (const SChannel& channel : kChannels)
    {
        const std::string id = prefix + "." + channel.name;
        if (!factory.IsRequired(id.c_str()))
            continue;
        Obj::CParamInfo info(2, 0.0, 1.0, channel.get((owner.*getter)()), channel.name, nullptr, nullptr,
                             new Obj::CParamValueToText("%.2f", false, "{value}"));
        const bool described = factory.ReadRangeAttributes(info, attributes, channel.name);
        auto* wrapper = new CChannel(&owner, getter, setter, channel.get, channel.set);
        wrapper->GetWritableInfo().CopyFrom(info);
        result = factory.GetModel().AddObject(id.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                              &factory.GetRequiredObjects(), 1) &&
                 described && result;
    }
    return result;
}

} // namespace Orvel::AppEngine
