#include "gui/controls/images/ParamKnobGraphics.h"

#include "core/base/NumericCast.h"
#include "datamodel/controls/ControlInterfaces.h"

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

int FrameOfPosition(double position, int framesCount)
{
    const int last = std::max(framesCount, 1) - 1;
    // Saturated: a huge or NaN position cannot make an undefined conversion.
    const int frame = Core::SaturatingCast<int>(position * last + 0.5);
    return std::clamp(frame, 0, last);
}

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer* viewer,
                                       const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state)
    : m_viewer(viewer), m_state(state)
{
    // One strip per look state from the start, so strips can be stored before (or
    // without) an images count.
    m_drawer.GetCatalog().SetImageSlotCount(kStripsCount);
    m_viewer->GetPositionChangedEvent().Connect(&m_updateCommand);
    m_state->GetValueChangedEvent().Connect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Connect(&m_redrawForwarder);
    Update();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
    m_viewer->GetPositionChangedEvent().Disconnect(&m_updateCommand);
    m_state->GetValueChangedEvent().Disconnect(&m_updateCommand);
    m_drawer.GetRedrawEvent().Disconnect(&m_redrawForwarder);
}

void CParamKnobGraphics::Update()
{
    m_drawer.SetFrame(FrameOfPosition(m_viewer->GetPosition(), m_framesCount));
    m_drawer.SetImageIndex(m_state->GetValue());
}

void CParamKnobGraphics::SetImagesCount(int count)
{
    count = std::max(count, 1);
    m_drawer.GetCatalog().SetImageSlotCount(kStripsCount);
    // The frames first: the position that the new count moves to picks its frame from
    // them. A count that leaves the position unchanged must still show the frame of
    // the new strip layout, so the frame is picked again at the end.
    m_framesCount = count;
    m_drawer.SetFramesCount(count);
    m_viewer->SetPositionsCount(count);
    Update();
}

void CParamKnobGraphics::SetImageStripImage(int slot, Graphics::ISharedImageResource* image,
                                            Graphics::ISharedImageResource* mask)
{
    m_drawer.GetCatalog().SetImage(slot, image, mask);
}

void CParamKnobGraphics::SetImageStripOrientation(int orientation)
{
    m_drawer.SetVertical(orientation != 0);
}

void CParamKnobGraphics::SizeImageStripGraphicsToFrame()
{
    m_drawer.UpdateSize();
    C2DGraphicsBase::SetSize(m_drawer.GetSize());
}

void CParamKnobGraphics::SetSize(const Core::C2DSize& size)
{
    m_drawer.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

} // namespace Orvel::DataModel::GUIWidgets
