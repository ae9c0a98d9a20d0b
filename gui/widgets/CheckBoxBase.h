#pragma once

// The native check box: the layer's "Button" control as an auto check box, optionally
// drawn as a push-like toggle. A click toggles the state natively, then runs the
// derived class's click handler, then fires the clicked event, so both see the new
// state. The state lives in the control: before creation IsChecked reads false and
// SetChecked is lost. GUI thread only.

#include "gui/core/native/Widget.h"
#include "gui/widgets/NativeControlFonts.h"

#include "core/threads/EventProvider.h"

#include <string>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::GUI::Widgets
{

class CCheckBoxBase : public CWidget
{
public:
    // The default size: push-like 75 x 23 times the system text scale (rounded half
    // away from zero), plain 13 x 13.
    explicit CCheckBoxBase(bool pushLike);
    ~CCheckBoxBase() override;

    bool CreateNative(const IWidget& parent) override;
    // UTF-8; shown once the window exists (set it after creation).
    void SetText(const char* text);
    const std::string& GetText() const { return m_caption; }
    bool IsChecked();
    // Fires no click and no event.
    void SetChecked(bool checked);
    Core::IEventProvider& GetClickedEvent() { return m_clicked; }
    bool IsPushLike() const { return m_pushLike; }
    // The control's font: a copy of `font` is kept and given to the control (the default
    // system font until one is chosen); rescaled when the window's scale changes.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont();

    void TranslateMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { TranslateMessage(message); }

protected:
    // Runs on every click, before the clicked event.
    virtual Core::ICommand& GetClickHandler() = 0;

private:
    Core::CEventProvider m_clicked;
    std::string m_caption;
    bool m_pushLike = false;
    SNativeControlFonts m_fonts;
};

} // namespace Orvel::GUI::Widgets
