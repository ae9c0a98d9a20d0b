#include "gui/widgets/ParamDropDownList.h"

#include "datamodel/capture/objects/CaptureObjects.h"

#include <memory>

namespace Orvel::DataModel::GUIWidgets
{

CGUISysParamDropDownList::CGUISysParamDropDownList(Objects::ICaptureParam* param, bool fillFromParam)
    : m_paramControl(param), m_textViewer(param, &GetThreadInvoker()), m_fillFromParam(fillFromParam)
{
    m_paramControl.GetPositionChangedEvent().Connect(&m_positionListener);
    if (m_fillFromParam)
    {
        m_paramControl.GetChangedEvent().Connect(&m_refillCommand);
        m_textViewer.GetConverter().GetChangedEvent().Connect(&m_refillCommand);
    }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    m_paramControl.GetPositionChangedEvent().Disconnect(&m_positionListener);
    if (m_fillFromParam)
    {
        m_paramControl.GetChangedEvent().Disconnect(&m_refillCommand);
        m_textViewer.GetConverter().GetChangedEvent().Disconnect(&m_refillCommand);
    }
}

bool CGUISysParamDropDownList::CreateNative(const GUI::IWidget& parent)
{
    if (!CDropDownListWidgetBase::CreateNative(parent))
        return false;
    if (m_fillFromParam)
        Refill();
    return true;
}

int CGUISysParamDropDownList::ItemOfPosition(int count) const
{
    return int(m_paramControl.GetPosition() * (count - 1) + 0.5);
}

void CGUISysParamDropDownList::Refresh()
{
    int count = GetItemCount();
    if (count > 0)
        SetSelectedIndex(ItemOfPosition(count));
    CDropDownListWidgetBase::Invalidate();
}

void CGUISysParamDropDownList::Refill()
{
    if (!m_fillFromParam || GetNativeHandle() == nullptr)
        return;
    // Selections made by the refill itself must not reach the parameter.
    bool wasEnabled = m_eventsHandler.enabled;
    m_eventsHandler.enabled = false;
    double positions = m_paramControl.GetPositionsCount();
    int count = positions >= 1.0 ? int(positions) : 0;
    if (count > 0)
    {
        RemoveAllItems();
        InitStorage(count, 128);
        if (Objects::IConstCaptureParam* param = m_textViewer.GetParam())
        {
            // Each step's text comes from a scratch parameter of the same description,
            // so the real one is never written.
            Objects::CCaptureParam step;
            step.GetWritableInfo().CopyFrom(param->GetInfo());
            for (int i = 0; i < count; ++i)
            {
                double position = count > 1 ? double(i) / double(count - 1) : 0.0;
                step.SetValue(m_paramControl.PositionToValue(position));
                char* text = nullptr;
                m_textViewer.GetConverter().Format(step, &text);
                std::unique_ptr<char[]> owned(text);
                AddItem(text != nullptr ? text : "");
            }
            SetSelectedIndex(ItemOfPosition(count));
        }
    }
    m_eventsHandler.enabled = wasEnabled;
}

void CGUISysParamDropDownList::CEventsHandler::OnSelectionEnd()
{
    if (enabled)
        m_list->m_paramControl.Capture();
}

void CGUISysParamDropDownList::CEventsHandler::OnSelectionChanged(int index)
{
    if (!enabled)
        return;
    Controls::CParamControl& control = m_list->m_paramControl;
    int count = m_list->GetItemCount();
    if (count <= 0)
    {
        control.Release(); // an empty list never changes the parameter
        return;
    }
    // A change of the closed list (arrow keys) comes without a choice: it gets a
    // gesture of its own, so the value never changes outside one.
    control.Capture();
    control.SetPosition(count > 1 ? double(index) / double(count - 1) : 0.0);
    control.Release();
}

void CGUISysParamDropDownList::CEventsHandler::OnSelectionCancel()
{
    if (enabled)
        m_list->m_paramControl.Release();
}

} // namespace Orvel::DataModel::GUIWidgets
