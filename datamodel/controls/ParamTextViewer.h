#pragma once

// The value of a parameter as a text that follows the parameter: a read-only string
// value whose text is the parameter's value formatted through a text template
// ("{as_string}" at first: the parameter's own value text). The parameter is not
// owned. The text is recomputed on the thread that fires the parameter's
// value-changed event; description metadata changes arrive through the converter's
// thread invoker.

#include "datamodel/capture/links/ParamDataToText.h"
#include "datamodel/controls/ControlInterfaces.h"

#include <string>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel::Controls
{

class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual IUpdate
{
public:
    // With a parameter of a two-state or integer type, the numbers are formatted
    // without decimals ("%.0f"); otherwise, and for parameters bound later, "%.1f".
    CBaseParamTextViewer(Objects::IConstCaptureParam* param, System::IThreadInvoker* invoker);
    ~CBaseParamTextViewer() override;
    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;

    // Follows another parameter; with null the text keeps its last value.
    virtual void SetParam(Objects::IConstCaptureParam* param);
    Objects::CParamDataToText& GetConverter() { return m_converter; }

    Objects::IConstCaptureParam* GetParam() const override { return m_param; }
    const char* GetValue() const override { return m_text.c_str(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // Rebuilds the text; fires when it changed.
    void Update() override;
    void Disconnect() override { SetParam(nullptr); }

protected:
    // Replaces the text without any event (text typed into an editable derived class).
    void StoreText(const char* text) { m_text = text != nullptr ? text : ""; }

    void NotifyValueChanged() { m_valueChangedEvent.Notify(); }

    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;

private:
    Objects::CParamDataToText m_converter;
    std::string m_text;
    Objects::IConstCaptureParam* m_param = nullptr;
    mutable Core::CEventProvider m_valueChangedEvent;
    Core::TCommand<IUpdate> m_updateCommand{this, &IUpdate::Update};
};

// The skin binds it by identifier.
class CParamTextViewer : public CBaseParamTextViewer,
                         public virtual Core::TIConnect<Objects::IConstCaptureParam>
{
public:
    CParamTextViewer(Objects::IConstCaptureParam* param, System::IThreadInvoker* invoker)
        : CBaseParamTextViewer(param, invoker)
    {
    }
    void Connect(Objects::IConstCaptureParam& param) override { SetParam(&param); }
};

} // namespace Orvel::DataModel::Controls
