#include "gui/controls/images/ImageParamMeterGraphics.h"

#include "gui/controls/images/ParamKnobGraphics.h"

#include "datamodel/controls/ControlInterfaces.h"

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(
    Controls::IParamViewer* viewer, const Core::TIConstValue<GUI::InactiveWidget::EStateValue>* state)
    : m_viewer(viewer), m_state(state)
{
    m_drawer.GetCatalog().SetImageSlotCount(kLooks);
    m_drawer.SetFramesCount(m_imagesCount);
    m_viewer->GetPositionChangedEvent().Connect(&m_updateCommand);
    m_state->GetValueChangedEvent().Connect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Connect(&m_redrawForwarder);
    Update();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics()
{
    m_viewer->GetPositionChangedEvent().Disconnect(&m_updateCommand);
    m_state->GetValueChangedEvent().Disconnect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Disconnect(&m_redrawForwarder);
}

void CGUIImageParamMeterGraphics::Update()
{
    // The nearest frame, saturated: a NaN or huge position cannot convert undefined.
    m_drawer.SetFrame(FrameOfPosition(m_viewer->GetPosition(), m_imagesCount));
    m_drawer.SetImageIndex(m_state->GetValue());
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count)
{
    count = std::max(count, 1);
    m_drawer.GetCatalog().SetImageSlotCount(std::max(m_drawer.GetCatalog().GetImageSlotCount(), kLooks));
    m_viewer->SetPositionsCount(count);
    m_drawer.SetFramesCount(count);
    m_imagesCount = count;
}

void CGUIImageParamMeterGraphics::SetImageStripImage(int look, Graphics::ISharedImageResource* image,
                                                     Graphics::ISharedImageResource* mask)
{
    m_drawer.GetCatalog().SetImage(look, image, mask);
}

void CGUIImageParamMeterGraphics::SetImageStripOrientation(int orientation)
{
    m_drawer.SetVertical(orientation != 0);
}

void CGUIImageParamMeterGraphics::SizeImageStripGraphicsToFrame()
{
    m_drawer.UpdateSize();
    C2DGraphicsBase::SetSize(m_drawer.GetSize());
}

void CGUIImageParamMeterGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    m_drawer.SetSize(size);
}

} // namespace Orvel::DataModel::GUIWidgets
