#pragma once

// A link (datamodel/capture/links/CaptureObjectLink.h) from a parameter to a string: the
// string receives the parameter's templated text (datamodel/capture/links/ParamDataToText.h),
// "{as_string}" unless the template is changed. The text is rewritten when the
// parameter changes (through the link's enabled and paused states), when the
// template, the number format, the description or its metadata change, and
// when the source is rebound (unless modify-only).
//
// Threads: the link runs on the thread of its source's events; with an
// invoker, metadata changes from other threads reach it through that invoker,
// which must run on the same thread. Source, target and invoker are not owned.

#include "core/base/Command.h"
#include "datamodel/capture/links/CaptureObjectLink.h"
#include "datamodel/capture/links/ParamDataToText.h"

namespace Orvel::DataModel::Objects
{

class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>
{
public:
    // Writes the text at once unless modify-only (which cannot be set yet, so
    // always); the link itself starts disabled. The invoker may be null.
    CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* target, System::IThreadInvoker* invoker);
    ~CCaptureParamToStringLink() override;

    // The template and number format.
    CParamDataToText& GetText() { return m_text; }

protected:
    void Update() override;
    void OnSourceChanging() override;
    void OnSourceChanged() override;

private:
    void OnTextChanged();

    CParamDataToText m_text;
    Core::TCommand<CCaptureParamToStringLink> m_textChangedCommand{this, &CCaptureParamToStringLink::OnTextChanged};
};

} // namespace Orvel::DataModel::Objects
