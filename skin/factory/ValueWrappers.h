#pragma once

// Read-only parameters over plain values of other objects, as the model
// section offers them: the skin UI's capture state ("gui.capturing"), a
// collection's item count, a selector's validity flag. The caller registers
// the wrapper with the model, which then owns it.

#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::AppEngine
{

template <class Owner, class V>
using TConstParamWrapper = DataModel::TConstCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo,
                                                                DataModel::Objects::CParamInfo, V>;

// A new wrapper reading `getter` of `owner` (not owned), announcing changes
// through `valueChangedEvent` and reporting the gestures of `capture` (each
// null: the wrapper's own), described by a copy of `info`.
template <class Owner, class C, class V>
requires std::is_base_of_v<C, Owner> TConstParamWrapper<Owner, V>
*CreateConstValueWrapper(Owner* owner, V (C::*getter)() const, Core::IEventProvider* valueChangedEvent,
                         const Core::IConstCapture* capture, const DataModel::Objects::IConstParamInfo& info)
{
    auto* wrapper = new TConstParamWrapper<Owner, V>(owner, getter, valueChangedEvent, capture);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

} // namespace Orvel::AppEngine
