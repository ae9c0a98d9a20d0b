#pragma once

// Native single-line edit boxes over the layer's "Edit" control, showing and editing a
// text value of the model. The typed text is written back on Enter, when the box
// loses the focus, and (with change on type) at every change of the control's text;
// each focus period is one user gesture of the text value (captured on focus, released
// after the last commit), and Enter ends the gesture and begins a new one. Escape has
// no meaning of its own: nothing typed is reverted. The colours are answered to the
// control's colour question at each paint. GUI thread only.

#include "gui/core/Widget.h"
#include "gui/widgets/NativeControlFonts.h"
#include "gui/win32/Window.h"

#include "core/EventProvider.h"
#include "core/Holder.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/StringControl.h"

#include <string>

namespace Orvel::Graphics
{
class IFont;
}

namespace Orvel::GUI::Widgets
{

class CTextEditBoxBase : public CWidget
{
public:
    // The text value is not owned and must outlive the box. No native control yet;
    // 75 x 23 times the system text scale; the I-beam cursor.
    explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>& textValue);
    ~CTextEditBoxBase() override;

    // The edit control with the stored edges, alignment, font and the value's text.
    bool CreateNative(const IWidget& parent) override;
    // Redraws, and puts the value's text into the control when the two differ.
    void Invalidate() override;

    // The control's text as UTF-8 ("" without a control); valid until the next call.
    const char* GetNativeText();
    void SetNativeText(const char* utf8);
    // Selects the value's whole text; nothing when the value is null.
    void SelectAll();
    DataModel::TICaptureValue<const char*>& GetTextValue() { return m_textValue; }
    // Fires after every Enter in the box, once the text was committed.
    Core::IEventProvider& GetEnterEvent() { return m_enterEvent; }

    void SetTextColor(const SWindowColour& colour);
    void SetBackgroundColor(const SWindowColour& colour);
    void SetTextBackgroundColor(const SWindowColour& colour);
    const SWindowColour& GetTextColor() const { return m_textColour; }
    const SWindowColour& GetBackgroundColor() const { return m_backgroundColour; }
    const SWindowColour& GetTextBackgroundColor() const { return m_textBackgroundColour; }
    void SetChangeOnType(bool on) { m_changeOnType = on; }
    bool GetChangeOnType() const { return m_changeOnType; }
    // Takes effect at the next creation.
    void SetShowEdges(bool show) { m_showEdges = show; }
    void SetSelectOnFocus(bool select) { m_selectOnFocus = select; }
    // 0 left, 1 centred, 2 right; other values are ignored. Takes effect at the next
    // creation.
    void SetTextAlignment(int alignment);
    int GetTextAlignment() const { return m_alignment; }
    // Keeps a copy and gives it to the control.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont();

    void HandleEditMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { HandleEditMessage(message); }

private:
    void Refresh();
    void Commit();
    void DeleteBrush();
    void AnswerColourQuestion(INativeEvent& message);

    DataModel::TICaptureValue<const char*>& m_textValue;
    Core::TCommand<CTextEditBoxBase> m_valueListener{this, &CTextEditBoxBase::Refresh};
    std::string m_nativeText;
    bool m_synchronising = false;
    bool m_changeOnType = true;
    bool m_modified = false;
    Core::CEventProvider m_enterEvent;
    SWindowColour m_textColour;
    SWindowColour m_backgroundColour;
    SWindowColour m_textBackgroundColour;
    WinUi::HBRUSH m_backgroundBrush = nullptr;
    SNativeControlFonts m_fonts;
    bool m_selectOnFocus = false;
    bool m_showEdges = true;
    int m_alignment = 0;
};

} // namespace Orvel::GUI::Widgets

namespace Orvel::DataModel::GUIWidgets
{

// An edit box bound to a string object through the string control it owns; it
// commits at every change of its text. The string may be null and bound later
// through GetStringControl().
class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl>,
                             public GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysStringEditBox(Objects::ICaptureString* string = nullptr);

    Controls::CStringControl& GetStringControl() { return GetHeld(); }
};

// An edit box bound to a parameter through the text control it owns: it shows the
// parameter's value as text, and a typed text sets the parameter on Enter or focus
// loss (change on type off). A text the parameter cannot take is replaced by the
// parameter's text. The parameter may be null and bound later.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl>,
                                public GUI::Widgets::CTextEditBoxBase
{
public:
    // The invoker is the text template's (metadata changes arrive through it).
    CGUISysParamTextEditBox(Objects::ICaptureParam* param, System::IThreadInvoker* invoker);

    Controls::CParamTextControl& GetParamTextControl() { return GetHeld(); }
};

} // namespace Orvel::DataModel::GUIWidgets
