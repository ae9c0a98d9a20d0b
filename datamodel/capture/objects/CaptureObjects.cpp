#include "datamodel/capture/objects/CaptureObjects.h"

#include "math/functions/ScalarFunctions.h"

#include <algorithm>

namespace Orvel::DataModel::Objects
{

CCaptureParam::CCaptureParam()
{
    GetInfo().GetChangedEvent().Connect(&m_infoCommand);
}

CCaptureParam::~CCaptureParam()
{
    GetInfo().GetChangedEvent().Disconnect(&m_infoCommand);
}

void CCaptureParam::ApplyValue(double value)
{
    if (m_clipValue)
    {
        const IConstParamInfo& info = GetInfo();
        value = std::min(std::max(value, info.GetMin()), info.GetMax());
    }
    GetValueHolder().SetValue(value);
}

// A description change does not move the value: storing the current value again
// changes nothing. Whether a new range should clamp the value is left open.
void CCaptureParam::OnInfoChanged()
{
    SetInnerValue(GetInnerValue());
}

CCaptureString::CCaptureString(const char* initialText)
{
    GetValueHolder().SetValue(initialText != nullptr ? initialText : "");
}

void CCaptureString::StoreText(const char* text)
{
    GetValueHolder().SetValueSilently(text);
}

void CCaptureString::ApplyValue(const char* text)
{
    if (StringEquals()(text, GetValueHolder().GetValue()))
        return;
    StoreText(text);
    GetValueHolder().NotifyValueChanged();
}

CCaptureCurve::CCaptureCurve(const Math::IFunction* initial, bool owned)
{
    if (initial != nullptr)
        GetValueHolder().SetOwnedValue(initial, owned);
    else
        GetValueHolder().SetOwnedValue(new Math::TFunction<&Math::FunctionsLibrary::Identity>(), true);
}

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* initial, bool owned)
{
    // Without an initial surface the object keeps the copy of the description's
    // default that the base stored.
    if (initial != nullptr)
        GetValueHolder().SetOwnedValue(initial, owned);
}

} // namespace Orvel::DataModel::Objects
