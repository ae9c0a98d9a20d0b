#pragma once

// A parameter's value as text that the user edits like a knob: drag (finer with
// Shift), wheel, the knob keys, reset by right click, the reset modifier or "d", the
// fine-edit dialog on a double click or "e". The text colour follows the look state
// (disabled, normal, focus, hover, pushed). GUI thread only.

#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/text/TextDrawer.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

#include <array>

namespace Orvel::DataModel::GUIWidgets
{

// Draws a text in the colour of the look state.
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither is owned; both must outlive the graphics. All five colours start black.
    CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                         const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state, bool autoSize);
    ~CTextControlGraphics() override;

    // State 0..4 (others are ignored); the text shows the colour of the current state.
    void SetStateTextColor(int state, const Graphics::CColor& color);
    Graphics::CColor GetStateTextColor(int state) const;
    // The colours a skin gives: normal always; a missing one (null) falls back in the
    // chain disabled -> normal, hover -> normal, focus -> hover, pushed -> focus.
    void SetSkinStateTextColors(const Graphics::CColor& normal, const Graphics::CColor* disabled,
                                const Graphics::CColor* hover, const Graphics::CColor* focus,
                                const Graphics::CColor* pushed);
    Graphics::CTextDrawer& GetDrawer() { return m_drawer; }

    // The drawer's size first, then the graphics'.
    void SetSize(const Core::C2DSize& size) override;
    void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    bool HasAlpha() override { return m_drawer.HasAlpha(); }
    void SetScale(double scale) override { m_drawer.SetScale(scale); }

private:
    void OnStateChanged();
    void OnDrawerSizeChanged();
    void ForwardRedraw(const Core::C2DRectangle& rectangle) { InvalidateRect(rectangle); }

    Graphics::CTextDrawer m_drawer;
    std::array<Graphics::CColor, 5> m_stateColors{};
    Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> m_redrawForwarder{
        this, &CTextControlGraphics::ForwardRedraw};
    Core::TCommand<CTextControlGraphics> m_stateListener{this, &CTextControlGraphics::OnStateChanged};
    Core::TCommand<CTextControlGraphics> m_sizeListener{this, &CTextControlGraphics::OnDrawerSizeChanged};
    const Core::TIConstValue<GUI::PushableWidget::EStateValue>* m_state;
};

class CGUIParamTextControl : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later (control and viewer); the timers (the
    // host's, for the wheel gesture) may be null. The invoker carries metadata changes
    // to the text. Text colours start at the system's window-text colour.
    CGUIParamTextControl(Objects::ICaptureParam* param, System::ITimerProvider* timers,
                         System::IThreadInvoker* invoker, bool transparentBackground, bool autoSize);
    ~CGUIParamTextControl() override;

    // Binds the control and the viewer.
    void Bind(Objects::ICaptureParam* param);
    // Pointer travel (and key steps) over the whole range.
    void SetPixelRange(int pixels);
    // A skin's range in its own pixels at its pixel scale, rounded half away from zero.
    void SetSkinPixelRange(double pixels, double pixelScale);
    void SetHorizontal(bool horizontal);
    // Disabling dims the control to half opacity when dimWhenDisabled is set.
    void SetEnabled(bool enabled) override;

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CTextControlGraphics& GetTextGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

    bool dimWhenDisabled = false;

private:
    Controls::CParamControl m_paramControl;
    Controls::CParamTextViewer m_viewer;
    GUI::CPushableWidgetState m_state;
    CTextControlGraphics m_graphics;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace Orvel::DataModel::GUIWidgets
