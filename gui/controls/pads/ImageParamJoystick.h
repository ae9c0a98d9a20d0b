#pragma once

// The joystick of a skin: a thumb image dragged over a rectangle. Its horizontal
// position shows and sets X, its vertical one Y (the bottom is the minimum), and a third
// parameter Z, drawn nowhere, follows the wheel and the keys; the pad input controls do
// the editing, with pixel ranges equal to the thumb's travel so that a dragged thumb
// follows the pointer. Only the thumb answers the mouse. GUI thread only.

#include "gui/controls/input/ScratchPadInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageCatalog.h"

namespace Orvel::DataModel::GUIWidgets
{

class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kLooks = 5;

    // None is owned; all must outlive the graphics.
    CImageJoystickGraphics(const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state,
                           Controls::IParamControl* x, Controls::IParamControl* y);
    ~CImageJoystickGraphics() override;

    // Inset of the thumb's travel from the left and right (h) or top and bottom (v)
    // edges; a change redraws everything and fires the margins event.
    void SetHMargin(int pixels);
    void SetVMargin(int pixels);
    int GetHMargin() const { return m_hMargin; }
    int GetVMargin() const { return m_vMargin; }
    Core::IEventProvider& GetMarginsChangedEvent() { return m_marginsChangedEvent; }
    // The thumb box; -1 in a dimension takes the normal image's. Nothing is redrawn.
    void SetThumbSize(const Core::C2DSize& size) { m_thumbSize = size; }
    // The box in use: the set size with -1 replaced by the normal image's.
    Core::C2DSize GetThumbSizeInUse() const;
    // The image of a look (0 disabled, 1 normal, 2 focus, 3 hover, 4 pushed); the
    // previous one is released; other indexes are ignored.
    void SetThumbImage(int look, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // The thumb box's top-left corner for the current X and Y positions.
    Core::C2DPoint GetThumbPosition() const;

    // Redraws the old and the new thumb box.
    void OnPositionChanged();

    // The image of the look against the bottom-right corner of the thumb box, cut to
    // the normal image's size.
    void Draw(Graphics::IDrawSurface& surface) override;
    // With the box at (-1, -1), the look's image (or mask); else the whole box.
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    // The thumb never covers the whole area.
    bool HasAlpha() override { return true; }
    void SetScale(double) override {}

private:
    int CurrentLook() const;

    Core::C2DPoint m_lastThumbPosition;
    Graphics::CDynamicImageCatalog m_thumbImages{kLooks};
    const Core::TIConstValue<GUI::PushableWidget::EStateValue>* m_state;
    Controls::IParamControl* m_x;
    Controls::IParamControl* m_y;
    int m_hMargin = 0;
    int m_vMargin = 0;
    Core::TCommand<CImageJoystickGraphics> m_positionCommand{this, &CImageJoystickGraphics::OnPositionChanged};
    Core::TCommand<CImageJoystickGraphics> m_stateCommand{this, &CImageJoystickGraphics::InvalidateAll};
    Core::CEventProvider m_marginsChangedEvent;
    Core::C2DSize m_thumbSize{0, 0};
};

class CGUIImageParamJoystick : public GUI::CLightWidget
{
public:
    // Each parameter may be null and bound later; the timers end wheel gestures.
    CGUIImageParamJoystick(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z,
                           System::ITimerProvider* timers);
    ~CGUIImageParamJoystick() override;

    // Whether a double click and "e" open the fine-edit dialog of Z.
    void SetZFineEditEnabled(bool enabled);
    // The pixel ranges of both input controls become the thumb's travel.
    void UpdateRanges();

    Controls::CParamControl& GetXControl() { return m_xControl; }
    Controls::CParamControl& GetYControl() { return m_yControl; }
    Controls::CParamControl& GetZControl() { return m_zControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CImageJoystickGraphics& GetJoystickGraphics() { return m_graphics; }
    CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_xControl;
    Controls::CParamControl m_yControl;
    Controls::CParamControl m_zControl;
    GUI::CPushableWidgetState m_state;
    CImageJoystickGraphics m_graphics;
    CScratchPadMouseControl m_mouseControl;
    CScratchPadKeyboardControl m_keyboardControl;
    Core::TCommand<CGUIImageParamJoystick> m_rangeCommand{this, &CGUIImageParamJoystick::UpdateRanges};
};

} // namespace Orvel::DataModel::GUIWidgets
