/*
 * Keeps a text equal to the bound parameter's formatted value. The parameter's value-changed event
 * and the converter's changed event share one command that runs Update, which formats again and
 * notifies when the text differs; SetParam moves that command from one parameter to the next.
 */
#include "datamodel/controls/ParamTextViewer.h"

#include "datamodel/description/ParamInfo.h"

namespace Orvel::DataModel::Controls
{

CBaseParamTextViewer::CBaseParamTextViewer(Objects::IConstCaptureParam* param,
                                           System::IThreadInvoker* invoker)
    : m_converter(invoker)
{
    SetParam(param);
    if (param != nullptr)
    {
        int type = param->GetInfo().GetType();
        if (type == 0 || type == 1 || type == 3)
            m_converter.GetNumberFormat().SetFormat("%.0f");
    }
    m_converter.GetChangedEvent().Connect(&m_updateCommand);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().Disconnect(&m_updateCommand);
    m_converter.GetChangedEvent().Disconnect(&m_updateCommand);
    m_converter.SetInfo(nullptr);
}

void CBaseParamTextViewer::SetParam(Objects::IConstCaptureParam* param)
{
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().Disconnect(&m_updateCommand);
    m_param = param;
    if (param == nullptr)
    {
        m_converter.SetInfo(nullptr);
        return;
    }
    param->GetValueChangedEvent().Connect(&m_updateCommand);
    m_converter.SetInfo(&param->GetInfo());
    Update();
}

void CBaseParamTextViewer::Update()
{
    if (m_param == nullptr)
        return;
    // Format hands over an array that is freed here with delete[]; null counts as an empty text.
    char* formatted = nullptr;
    m_converter.Format(*m_param, &formatted);
    std::string text = formatted != nullptr ? formatted : "";
    delete[] formatted;
    // Two events can lead here for one change, so an equal text stays silent.
    if (text == m_text)
        return;
    m_text = text;
    m_valueChangedEvent.Notify();
}

} // namespace Orvel::DataModel::Controls
