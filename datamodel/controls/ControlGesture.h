#pragma once

// The user gesture of a control that edits a capture object: the control's own
// gesture flag and events wrap the object's gesture. The control's capture event
// fires before the object's gesture begins, its release event after the object's
// gesture ends, so listeners of the control see the whole edit inside its gesture.
// Not nested: a second begin while captured and an end while idle do nothing. The
// object may be null (an unbound control still reports its gesture).

#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel::Controls
{

void BeginControlGesture(bool& captured, Core::CEventProvider& captureEvent, Core::ICapture* controlled);
void EndControlGesture(bool& captured, Core::CEventProvider& releaseEvent, Core::ICapture* controlled);

} // namespace Orvel::DataModel::Controls
