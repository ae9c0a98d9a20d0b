/*
 * Maps two parameter positions to the corner of a thumb image, draws and hit-tests it there, and
 * hands the editing to shared input controls. A drag changes a parameter control, whose position
 * event makes the graphics invalidate the old and the new thumb box. A change of size or margins
 * also reaches the widget, which recomputes the pixel ranges. The graphics' thumb position and the
 * widget's ranges must use the same travel, or a dragged thumb drifts away from the pointer.
 */
#include "gui/controls/pads/ImageParamJoystick.h"

#include "core/base/NumericCast.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

// Graphics ------------------------------------------------------------------------------

CImageJoystickGraphics::CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>* state,
                                               Controls::IParamControl* x, Controls::IParamControl* y)
    : m_state(state), m_x(x), m_y(y)
{
    // Position and size changes share a command because both move the thumb; a state change only
    // swaps the image, so it has its own.
    m_x->GetPositionChangedEvent().Connect(&m_positionCommand);
    m_y->GetPositionChangedEvent().Connect(&m_positionCommand);
    GetSizeChangedEvent().Connect(&m_positionCommand);
    m_state->GetValueChangedEvent().Connect(&m_stateCommand);
    // The first position change needs an old corner to invalidate.
    m_lastThumbPosition = GetThumbPosition();
}

// The controls and the state outlive the graphics, so a command left connected would be called
// after its destruction.
CImageJoystickGraphics::~CImageJoystickGraphics()
{
    m_x->GetPositionChangedEvent().Disconnect(&m_positionCommand);
    m_y->GetPositionChangedEvent().Disconnect(&m_positionCommand);
    GetSizeChangedEvent().Disconnect(&m_positionCommand);
    m_state->GetValueChangedEvent().Disconnect(&m_stateCommand);
}

int CImageJoystickGraphics::CurrentLook() const
{
    // The state's numeric value is the image index itself, so the enumeration's order must match
    // the look numbers.
    return int(m_state->GetValue());
}

void CImageJoystickGraphics::SetHMargin(int pixels)
{
    if (pixels == m_hMargin)
        return;
    m_hMargin = pixels;
    // The margin is stored before the event fires, because the widget's listener reads it back to
    // compute the ranges.
    m_marginsChangedEvent.Notify();
    InvalidateAll();
}

void CImageJoystickGraphics::SetVMargin(int pixels)
{
    if (pixels == m_vMargin)
        return;
    m_vMargin = pixels;
    m_marginsChangedEvent.Notify();
    InvalidateAll();
}

Core::C2DSize CImageJoystickGraphics::GetThumbSizeInUse() const
{
    const Core::C2DSize image = m_thumbImages.GetImageSizeAt(1);
    // Each dimension is resolved by itself: a set size of (-1, 20) with a 32 by 32 normal image
    // gives 32 by 20.
    return Core::C2DSize(m_thumbSize.width == -1 ? image.width : m_thumbSize.width,
                         m_thumbSize.height == -1 ? image.height : m_thumbSize.height);
}

void CImageJoystickGraphics::SetThumbImage(int look, Graphics::ISharedImageResource* image,
                                           Graphics::ISharedImageResource* mask)
{
    m_thumbImages.SetImage(look, image, mask);
}

// The margins bound the travel of the thumb's centre, not of its edges, so with no margin half the
// thumb hangs over at either end. For a width of 100, a margin of 10, a 20 pixel thumb and X at
// 0.5, the travel is 80, left is 40, and the corner is 40 + 10 - 10 = 40, which centres the thumb
// on 50.
Core::C2DPoint CImageJoystickGraphics::GetThumbPosition() const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize thumb = GetThumbSizeInUse();
    const double travelX = double(size.width) - 2.0 * m_hMargin;
    const double travelY = double(size.height) - 2.0 * m_vMargin;
    // Positions from a bad binding are never undefined in the conversion.
    const int left = Core::SaturatingCast<int>(m_x->GetPosition() * travelX + 0.5);
    // Y grows upwards while pixels grow downwards, hence the flip: Y at 1 gives the smallest top.
    const int top = Core::SaturatingCast<int>((1.0 - m_y->GetPosition()) * travelY + 0.5);
    return Core::C2DPoint(Core::SaturatingCast<int>(double(left) + m_hMargin - thumb.width / 2),
                          Core::SaturatingCast<int>(double(top) + m_vMargin - thumb.height / 2));
}

void CImageJoystickGraphics::OnPositionChanged()
{
    const Core::C2DPoint corner = GetThumbPosition();
    const Core::C2DSize thumb = GetThumbSizeInUse();
    InvalidateRect(Core::C2DRectangle(m_lastThumbPosition.x, m_lastThumbPosition.y, thumb.width, thumb.height));
    InvalidateRect(Core::C2DRectangle(corner.x, corner.y, thumb.width, thumb.height));
    m_lastThumbPosition = corner;
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize image = m_thumbImages.GetImageSizeAt(1);
    // The normal image sets the drawn size of every look, so without it nothing is drawn, even if
    // other looks have images.
    if (image.width <= 0 || image.height <= 0)
        return;
    const Core::C2DSize thumb = GetThumbSizeInUse();
    Core::C2DPoint at = GetThumbPosition();
    // An image smaller than its box sits against the box's bottom-right corner.
    at.x += thumb.width - image.width;
    // An image larger than its box gets a negative shift and hangs over at the top and left: a 20
    // pixel box with a 32 pixel image moves it by -12.
    at.y += thumb.height - image.height;
    surface.SaveState();
    // Every look is drawn at the normal image's size.
    m_thumbImages.DrawAt(CurrentLook(), surface, Core::C2DRectangle(0, 0, image.width, image.height), at);
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DPoint corner = GetThumbPosition();
    if (m_thumbSize.width == -1 && m_thumbSize.height == -1)
        return m_thumbImages.HitTestAt(CurrentLook(), point, corner);
    const Core::C2DSize thumb = GetThumbSizeInUse();
    const int x = point.x - corner.x;
    const int y = point.y - corner.y;
    // The far edges are exclusive, so a box 20 pixels wide takes 0 to 19 and an empty box is never
    // hit.
    return x >= 0 && x < thumb.width && y >= 0 && y < thumb.height;
}

bool CImageJoystickGraphics::SetOpacity(double opacity)
{
    return m_thumbImages.SetOpacityAt(CurrentLook(), opacity);
}

// Widget --------------------------------------------------------------------------------

CGUIImageParamJoystick::CGUIImageParamJoystick(Objects::ICaptureParam* x, Objects::ICaptureParam* y,
                                               Objects::ICaptureParam* z, System::ITimerProvider* timers)
    : m_xControl(x), m_yControl(y), m_zControl(z), m_state(this), m_graphics(&m_state, &m_xControl, &m_yControl),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_xControl, &m_yControl, &m_zControl, &m_state,
                     timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_xControl, &m_yControl, &m_zControl)
{
    ConnectGraphics();
    // Connecting computes nothing: the input controls keep their initial ranges until the first
    // size or margin event.
    m_graphics.GetSizeChangedEvent().Connect(&m_rangeCommand);
    m_graphics.GetMarginsChangedEvent().Connect(&m_rangeCommand);
    SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    // The range command is declared last and so destroyed before the graphics, which must not hold
    // it by then.
    m_graphics.GetSizeChangedEvent().Disconnect(&m_rangeCommand);
    m_graphics.GetMarginsChangedEvent().Disconnect(&m_rangeCommand);
    DisconnectGraphics();
}

void CGUIImageParamJoystick::SetZFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

void CGUIImageParamJoystick::UpdateRanges()
{
    // With a width of 200 and a margin of 10 the range is 180 pixels, so a drag of 90 pixels moves
    // X by half its range, just as far as the thumb is drawn to move.
    const Core::C2DSize size = m_graphics.GetSize();
    const int travelX = Core::SaturatingCast<int>(double(size.width) - 2.0 * m_graphics.GetHMargin());
    const int travelY = Core::SaturatingCast<int>(double(size.height) - 2.0 * m_graphics.GetVMargin());
    m_mouseControl.SetXPixelRange(travelX);
    m_keyboardControl.SetXPixelRange(travelX);
    m_mouseControl.SetYPixelRange(travelY);
    m_keyboardControl.SetYPixelRange(travelY);
}

} // namespace Orvel::DataModel::GUIWidgets
