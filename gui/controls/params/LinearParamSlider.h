#pragma once

// The window-less linear fader of a skin: a track and a thumb with four looks, edited
// by the knob's input parts; a press on the track away from the thumb first jumps to the
// pressed point, then drags as the knob does. The drag scale follows the track's travel,
// so a dragged thumb follows the pointer. GUI thread only.

#include "gui/controls/images/LinearMeterGraphics.h"
#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

// The knob's mouse handler with the jump to the pressed point. Without graphics (an
// invisible slider) the jump measures the widget's own size.
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    // Nothing is owned; all must outlive the handler. The graphics may be null.
    CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget* widget, GUI::CPushableWidgetState* state,
                            Controls::IParamControl* control, System::ITimerProvider* timers,
                            CParamLinearMeterGraphicsBase* graphics);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
    // The position of the point on the track (or the widget, without graphics).
    double PositionAt(const Core::C2DPoint& point) const;

    GUI::ILightWidget* m_widget;
    CParamLinearMeterGraphicsBase* m_graphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later; the timers end wheel gestures.
    CSkinLinearParamSlider(Objects::ICaptureParam* param, System::ITimerProvider* timers);
    ~CSkinLinearParamSlider() override;

    // The track's orientation and the drag's direction.
    void SetHorizontal(bool horizontal);
    // Pointer travel, and key steps, over the whole range.
    void SetPixelRange(int pixels);
    // Sets the drag scale to the track's travel (its length less the margins).
    virtual void OnTrackSizeChanged();

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
    CParamSliderMouseTarget& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    CSkinParamLinearSliderGraphics m_graphics;
    CParamSliderMouseTarget m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
    Core::TCommand<CSkinLinearParamSlider> m_sizeCommand{this, &CSkinLinearParamSlider::OnTrackSizeChanged};
};

} // namespace Orvel::DataModel::GUIWidgets
