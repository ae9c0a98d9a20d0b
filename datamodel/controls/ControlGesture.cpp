/*
 * Two functions bracket an object's gesture inside a control's, with the caller's flag as the only
 * state.
 */
#include "datamodel/controls/ControlGesture.h"

namespace Orvel::DataModel::Controls
{

void BeginControlGesture(bool& captured, Core::CEventProvider& captureEvent, Core::ICapture* controlled)
{
    if (captured)
        return;
    // Set before notifying, so a listener that begins again returns at once.
    captured = true;
    captureEvent.Notify();
    if (controlled != nullptr)
        controlled->Capture();
}

void EndControlGesture(bool& captured, Core::CEventProvider& releaseEvent, Core::ICapture* controlled)
{
    if (!captured)
        return;
    captured = false;
    if (controlled != nullptr)
        controlled->Release();
    releaseEvent.Notify();
}

} // namespace Orvel::DataModel::Controls
