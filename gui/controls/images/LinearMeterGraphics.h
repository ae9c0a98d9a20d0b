#pragma once

// The graphics of linear meters and sliders: a track (the linear drawer) and a thumb
// (one image per look) along one axis, placed so the thumb's centre point runs over the
// track between its margins. It follows a parameter viewer and the widget's look and
// asks only for the smallest redraws: the old and new thumb and the strip of the track
// whose fill changed. GUI thread only.

#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "core/base/Command.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/drawers/MultiBitmapLinearDrawer.h"
#include "graphics/drawers/MultiImageDrawer.h"

namespace Orvel::DataModel::Controls
{
class IParamViewer;
}

namespace Orvel::DataModel::GUIWidgets
{

// What does not depend on the look's types. The image index of the current look comes
// from the derived template.
class CParamLinearMeterGraphicsBase : public Graphics::C2DGraphicsBase
{
public:
    ~CParamLinearMeterGraphicsBase() override;

    Graphics::CMultiBitmapLinearDrawer& GetTrack() { return m_track; }
    Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
    // The points of the track and the thumb images that lie on the axis line; -1 in a
    // coordinate stands for the middle. Nothing is redrawn.
    void SetTrackCenter(double x, double y) { m_trackCenter = {x, y}; }
    void SetThumbCenter(double x, double y) { m_thumbCenter = {x, y}; }
    Graphics::SDoublePair GetTrackCenter() const;
    Graphics::SDoublePair GetThumbCenter() const;

    // Where the track is drawn inside the graphics.
    Graphics::SDoublePair GetTrackOffset() const;
    // Where the thumb's top-left corner is drawn.
    Graphics::SDoublePair GetThumbPosition() const;
    // The size that holds the track and the thumb at both ends.
    Core::C2DSize GetNaturalSize() const;

    // Follow the viewer's position and reverse flag, and the widget's look.
    void OnPositionChanged();
    void OnLookChanged();

    // Stores the size and gives the track the length along the axis that leaves room
    // for the thumb's overhangs (never negative); the thumb keeps its size.
    void SetSize(const Core::C2DSize& size) override;
    void Draw(Graphics::IDrawSurface& surface) override;
    // The track's answer, else the thumb's.
    bool HitTest(const Core::C2DPoint& point) override;
    // Drawn with the images' own opacities only.
    bool SetOpacity(double) override { return false; }
    // The track is, or the thumb sticks out of it.
    bool HasAlpha() override;
    void SetScale(double) override {}

protected:
    // Sizes the image sets to `looks` entries and follows the viewer (not owned; it
    // must outlive the graphics). The derived class follows the look, then runs
    // OnLookChanged and OnPositionChanged once.
    CParamLinearMeterGraphicsBase(Controls::IParamViewer* viewer, int looks);
    // The image index of the widget's current look.
    virtual int CurrentImageIndex() const = 0;
    Core::TCommand<CParamLinearMeterGraphicsBase> m_lookCommand{this, &CParamLinearMeterGraphicsBase::OnLookChanged};

private:
    // The thumb's overhangs past the track's ends, along the axis: before the top or
    // left end, after the bottom or right end.
    void GetOverhangs(int& start, int& end) const;
    // The rectangle that covers a drawer of `size` drawn at a fractional point.
    static Core::C2DRectangle RectangleAt(Graphics::SDoublePair point, Core::C2DSize size);
    void RedrawThumb();
    void RedrawTrackPart(const Core::C2DRectangle& part);

    Graphics::SDoublePair m_trackCenter{-1.0, -1.0};
    Graphics::SDoublePair m_thumbCenter{-1.0, -1.0};
    Graphics::CMultiBitmapLinearDrawer m_track;
    Graphics::CMultiImageDrawer m_thumb;
    Controls::IParamViewer* m_viewer;
    Core::TCommand<CParamLinearMeterGraphicsBase> m_positionCommand{
        this, &CParamLinearMeterGraphicsBase::OnPositionChanged};
};

// S the image index type, N the number of looks, E the widget's look value.
template <typename S, int N, typename E>
class TGUISkinParamLinearMeterGraphics : public CParamLinearMeterGraphicsBase
{
public:
    // Neither is owned; both must outlive the graphics.
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer* viewer, const Core::TIConstValue<E>* look)
        : CParamLinearMeterGraphicsBase(viewer, N), m_look(look)
    {
        m_look->GetValueChangedEvent().Connect(&m_lookCommand);
    }
    ~TGUISkinParamLinearMeterGraphics() override { m_look->GetValueChangedEvent().Disconnect(&m_lookCommand); }

    virtual S MapState(E look) const = 0;

protected:
    int CurrentImageIndex() const override { return int(MapState(m_look->GetValue())); }

private:
    const Core::TIConstValue<E>* m_look;
};

// The linear meter's: two looks, the inactive one while the widget is disabled.
class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::InactiveWidget::EStateValue, 2, GUI::EWidgetState>
{
public:
    CGUIImageParamLinearMeterGraphics(Controls::IParamViewer* viewer, const Core::TIConstValue<GUI::EWidgetState>* look);
    GUI::InactiveWidget::EStateValue MapState(GUI::EWidgetState look) const override;
};

// The slider's: the widget's four looks as they are.
class CSkinParamLinearSliderGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::EWidgetState, 4, GUI::EWidgetState>
{
public:
    CSkinParamLinearSliderGraphics(Controls::IParamViewer* viewer, const Core::TIConstValue<GUI::EWidgetState>* look);
    GUI::EWidgetState MapState(GUI::EWidgetState look) const override { return look; }
};

} // namespace Orvel::DataModel::GUIWidgets
