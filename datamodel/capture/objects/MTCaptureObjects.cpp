/*
 * Supplies what each kind of lock-sharing capture object adds to the common template. The
 * parameter clamps and listens to its description, the string passes only differing texts on to
 * StoreText, and the curve installs its starting function.
 */
#include "datamodel/capture/objects/MTCaptureObjects.h"

#include "math/functions/ScalarFunctions.h"

#include <algorithm>

namespace Orvel::DataModel::Objects
{

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock) : CMTCaptureParamBase(lock)
{
    GetValueHolder().SetValue(0.0);
    GetInfo().GetChangedEvent().Connect(&m_infoCommand);
}

CMTCaptureParam::~CMTCaptureParam()
{
    // The command is a member of this class and is destroyed before the base part, so the event
    // must let go of it here.
    GetInfo().GetChangedEvent().Disconnect(&m_infoCommand);
}

void CMTCaptureParam::ApplyValue(double value)
{
    const IConstParamInfo& info = GetInfo();
    // With a range of 0 to 10, 12 gives 10 and -3 gives 0; were the minimum above the maximum, the
    // maximum would win.
    GetValueHolder().SetValue(std::min(std::max(value, info.GetMin()), info.GetMax()));
}

// A description change leaves the value alone: storing the current value again
// changes nothing. Whether a new range should clamp the value is left open.
void CMTCaptureParam::OnInfoChanged()
{
    SetInnerValue(GetInnerValue());
}

CMTCaptureString::CMTCaptureString(Core::ILock* lock) : CMTCaptureStringBase(lock)
{
}

void CMTCaptureString::StoreText(const char* text)
{
    GetValueHolder().SetValue(text);
}

void CMTCaptureString::ApplyValue(const char* text)
{
    if (StringEquals()(text, GetValueHolder().GetValue()))
        return;
    StoreText(text);
}

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : CMTCaptureCurveBase(lock)
{
    GetValueHolder().SetOwnedValue(new Math::TFunction<&Math::FunctionsLibrary::Identity>(), true);
}

CMTCaptureSurface::CMTCaptureSurface(Core::ILock* lock) : CMTCaptureSurfaceBase(lock)
{
}

CMTCaptureCustomProperty::CMTCaptureCustomProperty(Core::ILock* lock) : CMTCaptureCustomPropertyBase(lock)
{
}

} // namespace Orvel::DataModel::Objects
