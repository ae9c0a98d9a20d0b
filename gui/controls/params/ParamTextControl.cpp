/*
 * Draws a parameter's text in a colour chosen by the look state and routes edits to that
 * parameter. The viewer supplies the text and the parameter control takes the writes, so both must
 * be bound to the same parameter. The text graphics wrap a drawer: redraws and size changes pass
 * from it to the widget's graphics, while state changes pass a colour down to it.
 */
#include "gui/controls/params/ParamTextControl.h"

#include "gui/controls/text/TextLightWidget.h"

#include "core/base/NumericCast.h"

#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CTextControlGraphics::CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                                           const Core::TIConstValue<PushableWidget::EStateValue>* state,
                                           bool autoSize)
    : m_drawer(text, autoSize), m_state(state)
{
    m_drawer.GetRedrawEvent().Connect(&m_redrawForwarder);
    m_drawer.GetSizeChangedEvent().Connect(&m_sizeListener);
    m_state->GetValueChangedEvent().Connect(&m_stateListener);
    // The drawer got its size before the listener was connected, so the first size is copied by
    // hand; the first colour likewise in the next call.
    C2DGraphicsBase::SetSize(m_drawer.GetSize());
    OnStateChanged();
}

CTextControlGraphics::~CTextControlGraphics()
{
    // The commands are members of this object, and the state outlives it, so a listener left
    // connected would point at a destroyed command.
    m_drawer.GetRedrawEvent().Disconnect(&m_redrawForwarder);
    m_drawer.GetSizeChangedEvent().Disconnect(&m_sizeListener);
    m_state->GetValueChangedEvent().Disconnect(&m_stateListener);
}

void CTextControlGraphics::SetStateTextColor(int state, const Graphics::CColor& color)
{
    if (state >= 0 && state < int(m_stateColors.size()))
        m_stateColors[std::size_t(state)] = color;
    // The changed colour may be that of the current state, so it is applied at once instead of at
    // the next state change.
    OnStateChanged();
}

Graphics::CColor CTextControlGraphics::GetStateTextColor(int state) const
{
    return state >= 0 && state < int(m_stateColors.size()) ? m_stateColors[std::size_t(state)]
                                                           : Graphics::CColor{};
}

void CTextControlGraphics::SetSkinStateTextColors(const Graphics::CColor& normal, const Graphics::CColor* disabled,
                                                  const Graphics::CColor* hover, const Graphics::CColor* focus,
                                                  const Graphics::CColor* pushed)
{
    const Graphics::CColor hoverColor = hover != nullptr ? *hover : normal;
    // Hover is settled first because focus falls back on it, and pushed on focus. With only normal
    // and hover given, focus and pushed take the hover colour and disabled takes normal.
    const Graphics::CColor focusColor = focus != nullptr ? *focus : hoverColor;
    SetStateTextColor(PushableWidget::kNormal, normal);
    SetStateTextColor(PushableWidget::kDisabled, disabled != nullptr ? *disabled : normal);
    SetStateTextColor(PushableWidget::kHover, hoverColor);
    SetStateTextColor(PushableWidget::kFocus, focusColor);
    SetStateTextColor(PushableWidget::kPushed, pushed != nullptr ? *pushed : focusColor);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
    m_drawer.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::OnStateChanged()
{
    m_drawer.SetTextColor(GetStateTextColor(m_state->GetValue()));
}

void CTextControlGraphics::OnDrawerSizeChanged()
{
    // The base version is called on purpose: this class's SetSize would send the size back to the
    // drawer that has just reported it.
    C2DGraphicsBase::SetSize(m_drawer.GetSize());
}

CGUIParamTextControl::CGUIParamTextControl(Objects::ICaptureParam* param, System::ITimerProvider* timers,
                                           System::IThreadInvoker* invoker, bool transparentBackground,
                                           bool autoSize)
    : m_paramControl(param), m_viewer(param, invoker), m_state(this), m_graphics(m_viewer, &m_state, autoSize),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_state, &m_paramControl, timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl)
{
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& drawer = m_graphics.GetDrawer();
    drawer.SetTransparentBackground(transparentBackground);
    drawer.UseSystemColors();
    // Read after UseSystemColors, so it is the system's colour. All five states need it, or the
    // next state change would replace it with the array's initial colour.
    const Graphics::CColor text = drawer.GetTextColor();
    for (int state = 0; state < 5; ++state)
        m_graphics.SetStateTextColor(state, text);
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
}

void CGUIParamTextControl::Bind(Objects::ICaptureParam* param)
{
    m_paramControl.Bind(param);
    if (param != nullptr)
        m_viewer.Connect(*param);
    else
        m_viewer.Disconnect();
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
    m_mouseControl.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

void CGUIParamTextControl::SetSkinPixelRange(double pixels, double pixelScale)
{
    // 25 skin pixels at scale 1.5 make 37.5, rounded to 38; results too large for an int saturate.
    SetPixelRange(Core::SaturatingCast<int>(std::round(pixels * pixelScale)));
}

void CGUIParamTextControl::SetHorizontal(bool horizontal)
{
    m_mouseControl.SetHorizontal(horizontal);
}

void CGUIParamTextControl::SetEnabled(bool enabled)
{
    CLightWidget::SetEnabled(enabled);
    // With the flag set, enabling writes full opacity over whatever was there; without it the
    // opacity is left alone. Changing the flag shows only at the next SetEnabled call.
    if (dimWhenDisabled)
        SetOpacity(enabled ? 1.0f : 0.5f);
}

} // namespace Orvel::DataModel::GUIWidgets
