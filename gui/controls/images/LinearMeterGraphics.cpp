#include "gui/controls/images/LinearMeterGraphics.h"

#include "core/base/NumericCast.h"
#include "datamodel/controls/ControlInterfaces.h"

#include <algorithm>
#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

using Graphics::SDoublePair;

namespace
{

// R: the nearest integer, halves away from zero, saturated.
int Round(double value)
{
    return Core::SaturatingCast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

// T: the integer part of value + 0.5, saturated.
int Truncate(double value)
{
    return Core::SaturatingCast<int>(value + 0.5);
}

} // namespace

CParamLinearMeterGraphicsBase::CParamLinearMeterGraphicsBase(Controls::IParamViewer* viewer, int looks)
    : m_viewer(viewer)
{
    m_track.GetUnselectedImages().SetImageSlotCount(looks);
    m_track.GetSelectedImages().SetImageSlotCount(looks);
    m_thumb.GetCatalog().SetImageSlotCount(looks);
    m_viewer->GetPositionChangedEvent().Connect(&m_positionCommand);
    m_viewer->GetReverseChangedEvent().Connect(&m_positionCommand);
}

CParamLinearMeterGraphicsBase::~CParamLinearMeterGraphicsBase()
{
    m_viewer->GetPositionChangedEvent().Disconnect(&m_positionCommand);
    m_viewer->GetReverseChangedEvent().Disconnect(&m_positionCommand);
}

SDoublePair CParamLinearMeterGraphicsBase::GetTrackCenter() const
{
    const Core::C2DSize size = m_track.GetSize();
    return {m_trackCenter.x == -1.0 ? double((size.width - 1) / 2) : m_trackCenter.x,
            m_trackCenter.y == -1.0 ? double((size.height - 1) / 2) : m_trackCenter.y};
}

SDoublePair CParamLinearMeterGraphicsBase::GetThumbCenter() const
{
    Core::C2DSize size;
    m_thumb.GetContentSize(size);
    return {m_thumbCenter.x == -1.0 ? double((size.width - 1) / 2) : m_thumbCenter.x,
            m_thumbCenter.y == -1.0 ? double((size.height - 1) / 2) : m_thumbCenter.y};
}

SDoublePair CParamLinearMeterGraphicsBase::GetTrackOffset() const
{
    const SDoublePair track = GetTrackCenter();
    const SDoublePair thumb = GetThumbCenter();
    if (m_track.IsHorizontal())
        return {std::max(0.0, thumb.x - m_track.GetMarginBefore()), std::max(track.y, thumb.y) - track.y};
    return {std::max(track.x, thumb.x) - track.x, std::max(0.0, thumb.y - m_track.GetMarginAfter())};
}

SDoublePair CParamLinearMeterGraphicsBase::GetThumbPosition() const
{
    const SDoublePair track = GetTrackCenter();
    const SDoublePair thumb = GetThumbCenter();
    const SDoublePair offset = GetTrackOffset();
    const Core::C2DSize size = m_track.GetSize();
    const int before = m_track.GetMarginBefore();
    const int after = m_track.GetMarginAfter();
    float p = m_track.GetPosition();
    if (!std::isfinite(p))
        p = 0.0f;
    // The travel of the thumb's centre; margins longer than the track leave none.
    if (m_track.IsHorizontal())
    {
        const float travel = float(std::max(0, size.width - after - before - 1));
        return {Truncate(travel * p) + before + offset.x - thumb.x, std::max(track.y, thumb.y) - thumb.y};
    }
    const float travel = float(std::max(0, size.height - before - after - 1));
    return {std::max(track.x, thumb.x) - thumb.x, Truncate(travel * (1.0f - p)) + after + offset.y - thumb.y};
}

void CParamLinearMeterGraphicsBase::GetOverhangs(int& start, int& end) const
{
    Core::C2DSize thumbSize;
    m_thumb.GetContentSize(thumbSize);
    const SDoublePair thumb = GetThumbCenter();
    if (m_track.IsHorizontal())
    {
        const int k = Round(thumb.x);
        start = std::max(0, k - m_track.GetMarginBefore());
        end = std::max(0, thumbSize.width - 1 - k - m_track.GetMarginAfter());
        return;
    }
    const int k = Round(thumb.y);
    start = std::max(0, k - m_track.GetMarginAfter());
    end = std::max(0, thumbSize.height - 1 - k - m_track.GetMarginBefore());
}

Core::C2DSize CParamLinearMeterGraphicsBase::GetNaturalSize() const
{
    Core::C2DSize size = m_track.GetSize();
    Core::C2DSize thumbSize;
    m_thumb.GetContentSize(thumbSize);
    const SDoublePair track = GetTrackCenter();
    const SDoublePair thumb = GetThumbCenter();
    int start = 0, end = 0;
    GetOverhangs(start, end);
    if (m_track.IsHorizontal())
    {
        size.height = Round(std::max(thumbSize.height - thumb.y, size.height - track.y) + std::max(track.y, thumb.y));
        if (thumbSize.width != 0)
            size.width = Core::SaturatingCast<int>(double(size.width) + start + end);
    }
    else
    {
        size.width = Round(std::max(thumbSize.width - thumb.x, size.width - track.x) + std::max(track.x, thumb.x));
        if (thumbSize.height != 0)
            size.height = Core::SaturatingCast<int>(double(size.height) + start + end);
    }
    return size;
}

void CParamLinearMeterGraphicsBase::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    const Core::C2DSize own = GetSize();
    Core::C2DSize track = m_track.GetSize();
    Core::C2DSize thumbSize;
    m_thumb.GetContentSize(thumbSize);
    int start = 0, end = 0;
    GetOverhangs(start, end);
    if (m_track.IsHorizontal())
    {
        if (thumbSize.width != 0)
            track.width = std::max(0, own.width - start - end);
    }
    else if (thumbSize.height != 0)
        track.height = std::max(0, own.height - start - end);
    m_track.SetSize(track);
}

void CParamLinearMeterGraphicsBase::Draw(Graphics::IDrawSurface& surface)
{
    const SDoublePair offset = GetTrackOffset();
    surface.GetTransform().Translate(offset.x, offset.y);
    m_track.Draw(surface);
    surface.GetTransform().Translate(-offset.x, -offset.y);
    const SDoublePair thumb = GetThumbPosition();
    surface.GetTransform().Translate(thumb.x, thumb.y);
    m_thumb.Draw(surface);
    surface.GetTransform().Translate(-thumb.x, -thumb.y);
}

bool CParamLinearMeterGraphicsBase::HitTest(const Core::C2DPoint& point)
{
    const SDoublePair offset = GetTrackOffset();
    if (m_track.HitTest(Core::C2DPoint(point.x - Round(offset.x), point.y - Round(offset.y))))
        return true;
    const SDoublePair thumb = GetThumbPosition();
    return m_thumb.HitTest(Core::C2DPoint(point.x - Round(thumb.x), point.y - Round(thumb.y)));
}

bool CParamLinearMeterGraphicsBase::HasAlpha()
{
    const Core::C2DSize natural = GetNaturalSize();
    const Core::C2DSize track = m_track.GetSize();
    return m_track.HasAlpha() || natural.width > track.width || natural.height > track.height;
}

Core::C2DRectangle CParamLinearMeterGraphicsBase::RectangleAt(SDoublePair point, Core::C2DSize size)
{
    const double left = std::floor(point.x);
    const double top = std::floor(point.y);
    const int width = size.width != 0 ? Core::SaturatingCast<int>(std::ceil(point.x) - left + size.width) : 0;
    const int height = size.height != 0 ? Core::SaturatingCast<int>(std::ceil(point.y) - top + size.height) : 0;
    return {Core::SaturatingCast<int>(left), Core::SaturatingCast<int>(top), width, height};
}

void CParamLinearMeterGraphicsBase::RedrawThumb()
{
    Core::C2DSize thumbSize;
    m_thumb.GetContentSize(thumbSize);
    InvalidateRect(RectangleAt(GetThumbPosition(), thumbSize));
}

void CParamLinearMeterGraphicsBase::RedrawTrackPart(const Core::C2DRectangle& part)
{
    if (part.width <= 0 || part.height <= 0)
        return;
    const SDoublePair offset = GetTrackOffset();
    InvalidateRect(RectangleAt({offset.x + part.x, offset.y + part.y}, Core::C2DSize(part.width, part.height)));
}

void CParamLinearMeterGraphicsBase::OnPositionChanged()
{
    RedrawThumb();
    const Core::C2DRectangle before = m_track.GetSelectedArea();
    const bool wasReversed = m_track.IsReverse();
    m_track.SetPosition(float(m_viewer->GetPosition()));
    m_track.SetReverse(m_viewer->IsReversed());
    RedrawThumb();
    if (m_track.IsReverse() != wasReversed)
    {
        const Core::C2DSize size = m_track.GetSize();
        RedrawTrackPart({0, 0, size.width, size.height});
        return;
    }
    const Core::C2DRectangle after = m_track.GetSelectedArea();
    const bool grew = after.width > before.width || after.height > before.height;
    const Core::C2DRectangle& larger = grew ? after : before;
    const Core::C2DRectangle& smaller = grew ? before : after;
    // Both span the track across the axis and share one end along it: the rest of the
    // larger one is a single strip.
    Core::C2DRectangle strip = larger;
    if (m_track.IsHorizontal())
    {
        if (smaller.x == larger.x)
        {
            strip.x = larger.x + smaller.width;
            strip.width = larger.width - smaller.width;
        }
        else
            strip.width = smaller.x - larger.x;
    }
    else if (smaller.y == larger.y)
    {
        strip.y = larger.y + smaller.height;
        strip.height = larger.height - smaller.height;
    }
    else
        strip.height = smaller.y - larger.y;
    strip.width = std::max(0, strip.width);
    strip.height = std::max(0, strip.height);
    RedrawTrackPart(strip);
}

void CParamLinearMeterGraphicsBase::OnLookChanged()
{
    const int index = CurrentImageIndex();
    m_track.SetStateIndex(index);
    m_thumb.SetCurrentImage(index);
    RedrawThumb();
    const Core::C2DSize size = m_track.GetSize();
    RedrawTrackPart({0, 0, size.width, size.height});
}

CGUIImageParamLinearMeterGraphics::CGUIImageParamLinearMeterGraphics(Controls::IParamViewer* viewer,
                                                                     const Core::TIConstValue<GUI::EWidgetState>* look)
    : TGUISkinParamLinearMeterGraphics<GUI::InactiveWidget::EStateValue, 2, GUI::EWidgetState>(viewer, look)
{
    OnLookChanged();
    OnPositionChanged();
}

GUI::InactiveWidget::EStateValue CGUIImageParamLinearMeterGraphics::MapState(GUI::EWidgetState look) const
{
    return look == GUI::kWidgetStateDisabled ? GUI::InactiveWidget::kInactive : GUI::InactiveWidget::kActive;
}

CSkinParamLinearSliderGraphics::CSkinParamLinearSliderGraphics(Controls::IParamViewer* viewer,
                                                               const Core::TIConstValue<GUI::EWidgetState>* look)
    : TGUISkinParamLinearMeterGraphics<GUI::EWidgetState, 4, GUI::EWidgetState>(viewer, look)
{
    OnLookChanged();
    OnPositionChanged();
}

} // namespace Orvel::DataModel::GUIWidgets
