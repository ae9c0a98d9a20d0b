/*
 * Converts controller positions to parameter values and back, and introduces a new object to its
 * surroundings. Both conversions start from the same range record, so they share the curve pair
 * and the end points. The set-up path ends in one function that queries the object for each
 * interface; the owner variant only puts a proxy factory on its stack first.
 */
#include "plugin/midi/LinkFunctions.h"

#include "core/DynamicObject.h"
#include "datamodel/capture/base/MappingFunctions.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "math/Function.h"
#include "plugin/midi/MIDICCSetting.h"

#include <algorithm>

namespace Orvel::Audio::Plugin
{

namespace
{

struct CLinkRange
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    double lo = 0.0;
    double hi = 0.0;
};

CLinkRange GetLinkRange(const DataModel::Objects::IParamPositionMapper& mapper, const IMIDICCSetting& setting)
{
    CLinkRange range;
    DataModel::GetMappingFunctionPair(setting.GetCurve(), range.curve, range.inverse);
    range.lo = mapper.ValueToPosition(setting.GetMin());
    range.hi = mapper.ValueToPosition(setting.GetMax());
    return range;
}

template <class T>
T* Ask(Runtime::IDynamicObject& object)
{
    // A null answer stays null through the cast, and callers test for that. The object must answer
    // T's identifier with its T part.
    return static_cast<T*>(object.GetInterface(Runtime::TypeIdOf<T>()));
}

} // namespace

double LinkPositionToParamValue(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                                double position)
{
    const DataModel::Objects::IParamPositionMapper& mapper = info.GetPositionMapper();
    CLinkRange range = GetLinkRange(mapper, setting);
    // With lo 0.2, hi 0.6 and a curve output of 0.5, the scale position is 0.2 + 0.5 x 0.4 = 0.4.
    return mapper.PositionToValue(range.lo + range.curve->Evaluate(position) * (range.hi - range.lo));
}

double ParamValueToLinkPosition(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                                double value)
{
    const DataModel::Objects::IParamPositionMapper& mapper = info.GetPositionMapper();
    CLinkRange range = GetLinkRange(mapper, setting);
    double t = mapper.ValueToPosition(value) - range.lo;
    // Guards the division when the range is empty. A reversed range needs no special case: lo 0.8,
    // hi 0.2 and a value at 0.65 give -0.15 / -0.6 = 0.25.
    if (range.lo != range.hi)
        t /= range.hi - range.lo;
    // Clamped before the inverse curve, so a value outside the setting's range is treated as its
    // nearer end.
    t = std::max(std::min(t, 1.0), 0.0);
    return range.inverse->Evaluate(t);
}

void ApplyPostCreateContext(Runtime::IDynamicObject& object, const Runtime::INamedObjectsFactory* metadata,
                            const IPostCreateOwner* owner, const CProcessingSettings* settings)
{
    if (owner == nullptr)
    {
        ApplyContextInterfaces(object, metadata, nullptr, settings);
        return;
    }
    DataModel::CNamedObjectsMTProxyFactory factory(owner->GetNamedObjects(), owner->GetOwnerInvoker());
    ApplyContextInterfaces(object, metadata, &factory, settings);
}

void ApplyContextInterfaces(Runtime::IDynamicObject& object, const Runtime::INamedObjectsFactory* metadata,
                            const Runtime::INamedObjectsFactory* factory, const CProcessingSettings* settings)
{
    if (metadata != nullptr)
        if (auto* connect = Ask<IMetadataConnect>(object))
            connect->ConnectMetadata(*metadata);
    if (factory != nullptr)
        if (auto* connect = Ask<IPreferencesConnect>(object))
            connect->ConnectPreferences(factory);
    if (settings != nullptr)
    {
        // Comes before the full record, so an object answering both interfaces already has its
        // rate when the record arrives.
        if (auto* rate = Ask<ISampleRateSettings>(object); rate != nullptr && !(rate->GetSampleRate() == settings->sampleRate))
            rate->SetSampleRate(settings->sampleRate);
        if (auto* connect = Ask<IAudioInit>(object))
            connect->SetProcessingSettings(*settings);
    }
}

} // namespace Orvel::Audio::Plugin
