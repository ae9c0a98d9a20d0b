/*
 * Adds jumping to the clicked place to the knob's mouse handling and ties the drag range to the
 * size of the track. A press off the thumb is turned into a position by PositionAt and written
 * inside a gesture, then the inherited handler takes over. The slider listens to size changes of
 * its track and hands the new travel to the mouse and keyboard parts.
 */
#include "gui/controls/params/LinearParamSlider.h"

#include "gui/win32/messages/NativeEvents.h"

#include "core/base/NumericCast.h"
#include "datamodel/controls/ControlInterfaces.h"

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

namespace
{

int RoundHalfAway(double value)
{
    return Core::SaturatingCast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

// The track's length along the axis less its margins (may be 0 or less).
int TrackTravel(Graphics::CMultiBitmapLinearDrawer& track)
{
    const Core::C2DSize size = track.GetSize();
    const double length = track.IsHorizontal() ? size.width : size.height;
    return Core::SaturatingCast<int>(length - track.GetMarginBefore() - track.GetMarginAfter());
}

} // namespace

CParamSliderMouseTarget::CParamSliderMouseTarget(IMouseTarget* next, ILightWidget* widget, CPushableWidgetState* state,
                                                 Controls::IParamControl* control, System::ITimerProvider* timers,
                                                 CParamLinearMeterGraphicsBase* graphics)
    : CParamKnobMouseControl(next, widget, state, control, timers), m_widget(widget), m_graphics(graphics)
{
}

// Maps a point to a position, 0 at the left or bottom and 1 at the right or top. The result is not
// clamped: a point in a margin gives a value outside 0 to 1.
double CParamSliderMouseTarget::PositionAt(const Core::C2DPoint& point) const
{
    if (m_graphics == nullptr)
    {
        Graphics::I2DGraphics* graphics = m_widget->GetWidgetGraphics();
        const Core::C2DSize size = graphics != nullptr ? graphics->GetSize() : Core::C2DSize(0, 0);
        // Without graphics the whole widget is the track. Vertically y grows downwards, hence the
        // inversion: y 50 of 200 gives 0.75.
        if (IsHorizontal())
            return size.width > 0 ? double(point.x) / size.width : 0.0;
        return size.height > 0 ? 1.0 - double(point.y) / size.height : 0.0;
    }
    Graphics::CMultiBitmapLinearDrawer& track = m_graphics->GetTrack();
    const int travel = TrackTravel(track);
    if (travel <= 0)
        return 0.0;
    const Graphics::SDoublePair offset = m_graphics->GetTrackOffset();
    // A track 200 long with margins of 10 has a travel of 180; with no offset, x 100 gives 90 /
    // 180 = 0.5.
    if (track.IsHorizontal())
        return ((point.x - track.GetMarginBefore()) - offset.x) / travel;
    // The margin after the track lies at the top here, where the position is 1.
    return 1.0 - ((point.y - track.GetMarginAfter()) - offset.y) / travel;
}

void CParamSliderMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    auto& mouse = const_cast<IMouseEvent&>(event);
    const Core::C2DPoint point = mouse.GetPosition();
    bool onThumb = false;
    if (m_graphics != nullptr)
    {
        const Graphics::SDoublePair thumb = m_graphics->GetThumbPosition();
        // The thumb tests points in its own coordinates, so its rounded place is subtracted. With
        // no graphics a press never counts as on the thumb.
        onThumb = m_graphics->GetThumb().HitTest(
            Core::C2DPoint(point.x - RoundHalfAway(thumb.x), point.y - RoundHalfAway(thumb.y)));
    }
    if (!onThumb && !mouse.IsModifierDown(GetResetModifierKey()))
    {
        // The jump opens the gesture that the drag then keeps until the release.
        GetWheelHelper().Begin();
        GetControl().Capture();
        GetControl().SetPosition(PositionAt(point));
    }
    // Called last, so the inherited handling starts from the position already jumped to; a press
    // with the reset modifier reaches it without a jump.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

CSkinLinearParamSlider::CSkinLinearParamSlider(Objects::ICaptureParam* param, System::ITimerProvider* timers)
    : m_paramControl(param), m_state(this), m_graphics(&m_paramControl, &GetWidgetStateValue()),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_state, &m_paramControl, timers, &m_graphics),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl)
{
    SetAutoFocus(true);
    ConnectGraphics();
    m_graphics.GetTrack().GetSizeChangedEvent().Connect(&m_sizeCommand);
}

// The command is a member, so it has to leave the track's event before the members are destroyed.
CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    m_graphics.GetTrack().GetSizeChangedEvent().Disconnect(&m_sizeCommand);
    DisconnectGraphics();
}

// PositionAt asks the track for the axis while drags use the mouse part's own setting, so both
// must change together.
void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
    m_graphics.GetTrack().SetHorizontal(horizontal);
    m_mouseControl.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
    m_mouseControl.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

// Makes a drag along the full travel cover the full range. It replaces a range set earlier through
// SetPixelRange.
void CSkinLinearParamSlider::OnTrackSizeChanged()
{
    SetPixelRange(TrackTravel(m_graphics.GetTrack()));
}

} // namespace Orvel::DataModel::GUIWidgets
