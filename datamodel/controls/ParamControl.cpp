/*
 * Keeps a widget's normalised position in step with a parameter and writes user edits back to it.
 * A value change or a changed viewer configuration leads to Update, which converts the value and
 * reports a new position; an edit goes the other way, through PositionToValue into the parameter,
 * and the position follows when the parameter reports its new value. The text control uses the
 * same gesture calls but hands typed text to the parameter for parsing.
 */
#include "datamodel/controls/ParamControl.h"

#include "datamodel/controls/ControlGesture.h"

#include "core/objects/NamedObjectsFactory.h"

#include <climits>

namespace Orvel::DataModel::Controls
{

// CBaseParamViewer ------------------------------------------------------------------

CBaseParamViewer::CBaseParamViewer(Objects::IConstCaptureParam* param)
{
    GetChangedEvent().Connect(&m_configListener);
    BindParam(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
    BindParam(nullptr);
    GetChangedEvent().Disconnect(&m_configListener);
}

void CBaseParamViewer::BindParam(Objects::IConstCaptureParam* param)
{
    if (m_param != nullptr)
    {
        m_param->GetValueChangedEvent().Disconnect(&m_valueListener);
        m_param->GetCaptureEvent().Disconnect(&m_captureListener);
        m_param->GetReleaseEvent().Disconnect(&m_releaseListener);
    }
    // Stored before SetParamInfo, whose change event runs Update at once through m_configListener:
    // Update must already read the new parameter, or stop at null so that the position stays as it
    // was.
    m_param = param;
    if (param == nullptr)
    {
        SetParamInfo(nullptr);
        return;
    }
    param->GetValueChangedEvent().AddListener(&m_valueListener);
    param->GetCaptureEvent().AddListener(&m_captureListener);
    param->GetReleaseEvent().AddListener(&m_releaseListener);
    SetParamInfo(&param->GetInfo());
    Update();
}

void CBaseParamViewer::Update()
{
    if (m_param == nullptr)
        return;
    double position = ValueToPosition(m_param->GetValue(), true);
    // A comparison with a NaN counts as equal.
    if (!(position < m_position || position > m_position))
        return;
    m_position = position;
    m_positionChangedEvent.Notify();
}

bool CBaseParamViewer::IsValueOutOfRange() const
{
    if (m_param == nullptr)
        return false;
    double value = m_param->GetValue();
    const Objects::IConstParamInfo& info = m_param->GetInfo();
    return value < info.GetMin() || value > info.GetMax();
}

bool CBaseParamViewer::IsValueInView()
{
    if (m_param == nullptr)
        return false;
    // Unclamped, because clamping would make every value look visible. At zoom 2 and offset 0, a
    // norm of 0.75 lands at 1.5, outside the view though inside the range; a NaN fails both
    // comparisons.
    double position = ValueToPosition(m_param->GetValue(), false);
    return position >= 0.0 && position <= 1.0;
}

// CParamControl ---------------------------------------------------------------------

CParamControl::CParamControl(Objects::ICaptureParam* param)
    : CBaseParamViewer(param), m_controlledParam(param)
{
}

CParamControl::~CParamControl()
{
    // A gesture still open would leave the parameter captured for good (its undo step
    // never ends): end it while the parameter is still known.
    Release();
    m_controlledParam = nullptr;
    m_defaultValueItem.reset();
    BindParam(nullptr);
}

void CParamControl::Bind(Objects::ICaptureParam* param)
{
    const bool changed = param != m_controlledParam;
    if (changed)
        Release(); // the gesture belongs to the parameter being left
    m_controlledParam = param;
    // The cached item came from the previous parameter's metadata; ResetToDefault looks it up
    // again on demand.
    m_defaultValueItem.reset();
    BindParam(param);
    // What edits the parameter beside the control (an open fine-edit dialog)
    // follows it, so that nothing keeps a parameter that the control has let go.
    if (changed)
        dynamic_cast<Core::INotify&>(GetSecondaryChangedEvent()).Notify();
}

void CParamControl::SetPosition(double position)
{
    if (!m_enabled || m_controlledParam == nullptr)
        return;
    if (position > 1.0)
        position = 1.0;
    if (position < 0.0)
        position = 0.0;
    // PositionToValue undoes zoom and offset, so the position is relative to the visible window. A
    // NaN slips through both limits above and is taken as 0 there.
    m_controlledParam->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault()
{
    if (!m_enabled || m_controlledParam == nullptr)
        return;
    const Objects::IConstParamInfo& info = m_controlledParam->GetInfo();
    double value = info.GetDefault();
    // The metadata item, when present, outranks the description's default. Once found it is kept,
    // but its value is read at each reset, so a default that moves is followed.
    if (!m_defaultValueItem)
    {
        if (const Runtime::IClonableNamedObjectsFactory* metadata = info.GetUserData())
            m_defaultValueItem.reset(
                Runtime::GetNamedObject<Objects::IConstCaptureParam>(*metadata, "default_value"));
    }
    if (m_defaultValueItem)
        value = m_defaultValueItem->GetValue();
    m_controlledParam->SetValue(value);
}

void CParamControl::Capture()
{
    BeginControlGesture(m_captured, m_captureEvent, m_controlledParam);
}

void CParamControl::Release()
{
    EndControlGesture(m_captured, m_releaseEvent, m_controlledParam);
}

void CParamControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_enabledChangedEvent.Notify();
}

// Fine mode multiplies the intervals between positions, not the positions: 11 positions at ratio
// 10 become (11 - 1) * 10 + 1 = 101, and leaving gives (101 - 1) / 10 + 1 = 11 again. A parameter
// without steps (-1) just has the flag changed.
void CParamControl::SetFineMode(bool on)
{
    if (on == m_fineMode)
        return;
    m_fineMode = on;
    if (m_fineRatio == 0)
        return;
    int count = GetUnzoomedPositionsCount();
    if (count == -1)
        return;
    if (!on)
    {
        m_fineMode = true;
        LeaveFineMode(m_fineRatio);
        return;
    }
    long long fine = (long long)(count - 1) * m_fineRatio + 1;
    int wanted = fine > INT_MAX ? INT_MAX : int(fine);
    SetPositionsCount(wanted);
    if (GetUnzoomedPositionsCount() != wanted)
    {
        // The parameter's own steps limit the count: fine mode is refused.
        SetPositionsCount(count);
        m_fineMode = false;
    }
}

void CParamControl::LeaveFineMode(int ratio)
{
    m_fineMode = false;
    int count = GetUnzoomedPositionsCount();
    if (count != -1 && ratio != 0)
        StorePositionsCount((count - 1) / ratio + 1);
}

void CParamControl::SetFineRatio(int ratio)
{
    if (ratio < 1)
        ratio = 1;
    if (ratio == m_fineRatio)
        return;
    if (m_fineMode)
    {
        // The old ratio must divide the count before the new one multiplies it: from 101 at ratio
        // 10 back to 11, then 51 at ratio 5. LeaveFineMode also clears the flag, without which
        // SetFineMode(true) would return early.
        LeaveFineMode(m_fineRatio);
        m_fineRatio = ratio;
        SetFineMode(true);
        return;
    }
    m_fineRatio = ratio;
}

// CParamTextControl -----------------------------------------------------------------

CParamTextControl::CParamTextControl(Objects::ICaptureParam* param, System::IThreadInvoker* invoker)
    : CBaseParamTextViewer(param, invoker), m_controlledParam(param)
{
}

CParamTextControl::~CParamTextControl()
{
    Release();
    m_controlledParam = nullptr;
}

void CParamTextControl::Bind(Objects::ICaptureParam* param)
{
    if (param != m_controlledParam)
        Release(); // the gesture belongs to the parameter being left
    m_controlledParam = param;
    SetParam(param);
}

void CParamTextControl::SetValue(const char* text)
{
    // The typed text is stored first so that Update can see a difference and fire: with "5.0"
    // shown and an unparsable "abc" typed, the text goes to "abc" and back, with an event for
    // each. Unbound, Update does nothing and the typed text stays.
    StoreText(text);
    if (m_controlledParam != nullptr)
        m_controlledParam->SetValueFromText(text);
    NotifyValueChanged();
    Update();
}

void CParamTextControl::Capture()
{
    BeginControlGesture(m_captured, m_captureEvent, m_controlledParam);
}

void CParamTextControl::Release()
{
    EndControlGesture(m_captured, m_releaseEvent, m_controlledParam);
}

} // namespace Orvel::DataModel::Controls
