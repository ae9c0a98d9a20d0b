#pragma once

// A constant of the math library seen as a read-only parameter: the value is
// the constant's, computed on every read (nothing is cached). A constant has
// no change notification, so the adapter raises none of its events itself:
// whoever knows that the value changed (an object built on the adapter)
// notifies the value-changed provider, and may set the captured flag.
//
// The description is a real-valued parameter description with range and
// default 0, no name and no unit. No lock: used on the model's thread.

#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "math/functions/Function.h"

namespace Orvel::DataModel::Objects
{

class CConstantToCaptureParamAdapter : public virtual IConstCaptureParam
{
public:
    // With `owned` the adapter deletes the constant. Without a constant it
    // holds a constant 0 of its own.
    explicit CConstantToCaptureParamAdapter(const Math::IConstant* constant = nullptr, bool owned = false);
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
    ~CConstantToCaptureParamAdapter() override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    double GetValue() const override;

    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }

    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetObjectInfo() const override { return m_info; }
    // The converter's text of the value, then " " and the unit when there is
    // one; delete[] by the caller.
    const char* GetValueText() const override;

    const Math::IConstant& GetConstant() const { return *m_constant.GetObject(); }

protected:
    // For objects built on the adapter.
    CParamInfo& GetWritableInfo() { return m_info; }
    void SetCaptured(bool captured) { m_captured = captured; }
    // A provider the adapter's own interfaces do not expose.
    Core::CEventProvider& GetSpareEvent() const { return m_spareEvent; }

private:
    CParamInfo m_info{2, 0.0, 0.0, 0.0};
    Core::TOwnershipWithClone<const Math::IConstant> m_constant;
    bool m_captured = false;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    mutable Core::CEventProvider m_spareEvent;
};

} // namespace Orvel::DataModel::Objects
