#include "datamodel/capture/links/CaptureParamToStringLink.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"

#include <memory>

namespace Orvel::DataModel::Objects
{

// The base binds source and target with its own (empty) hooks; this class
// then takes the source's description itself.
CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* target,
                                                     System::IThreadInvoker* invoker)
    : TBaseCaptureObjectLink(source, target), m_text(invoker)
{
    m_text.GetChangedEvent().AddListener(&m_textChangedCommand);
    if (source != nullptr)
        m_text.SetInfo(&source->GetInfo());
    if (!IsModifyOnly())
        Update();
}

// The base unbinds afterwards with its own hooks, so the string keeps its last text.
CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    m_text.GetChangedEvent().Disconnect(&m_textChangedCommand);
    m_text.SetInfo(nullptr);
}

void CCaptureParamToStringLink::Update()
{
    if (GetSource() == nullptr || GetTarget() == nullptr)
        return;
    char* formatted = nullptr;
    m_text.Format(*GetSource(), &formatted);
    const std::unique_ptr<char[]> text(formatted);
    GetTarget()->SetValue(text != nullptr ? text.get() : "");
}

void CCaptureParamToStringLink::OnSourceChanging()
{
    m_text.SetInfo(nullptr);
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamToStringLink::OnSourceChanged()
{
    if (GetSource() != nullptr)
        m_text.SetInfo(&GetSource()->GetInfo());
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamToStringLink::OnTextChanged()
{
    if (!IsModifyOnly())
        Update();
}

} // namespace Orvel::DataModel::Objects
