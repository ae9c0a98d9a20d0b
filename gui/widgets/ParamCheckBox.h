#pragma once

// A native check box that shows and edits a parameter as an on/off value: checked
// while the parameter's position is above 0.5 (exactly 0.5 shows unchecked), and a
// click writes position 1.0 or 0.0 as one user gesture (one undo step). Changes made
// elsewhere (automation, presets, undo) move the mark. Without a bound parameter the
// box still toggles natively and writes nothing. GUI thread only.

#include "gui/widgets/CheckBoxBase.h"

#include "core/base/Command.h"
#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
    // The parameter may be null and bound later through GetParamControl().Connect.
    // With buttonStyle the box is drawn as a push-like toggle.
    CGUISysParamCheckBox(Objects::ICaptureParam* param, bool buttonStyle);
    ~CGUISysParamCheckBox() override;

    Controls::CParamControl& GetParamControl() { return m_paramControl; }

    // Brings the mark in line with the parameter's position, then redraws.
    void Invalidate() override { Refresh(); }
    void Refresh();

protected:
    Core::ICommand& GetClickHandler() override { return m_clickHandler; }

private:
    // One click, one gesture: the position of the new mark inside Capture/Release.
    void OnClicked();

    Controls::CParamControl m_paramControl;
    Core::TCommand<CGUISysParamCheckBox> m_positionListener{this, &CGUISysParamCheckBox::Refresh};
    Core::TCommand<CGUISysParamCheckBox> m_clickHandler{this, &CGUISysParamCheckBox::OnClicked};
};

} // namespace Orvel::DataModel::GUIWidgets
