#pragma once

// The native push button: the layer's "Button" control as a widget with a caption, a
// font, a clicked event and the default-button look. It takes the default look while
// it has the keyboard focus, and Enter pressed on it clicks it. GUI thread only.

#include "gui/core/application/DefaultButtonManager.h"
#include "gui/core/native/Widget.h"
#include "gui/widgets/NativeControlFonts.h"

#include "core/threads/EventProvider.h"

#include <string>

namespace Orvel::Graphics
{
class IFont;
}

namespace Orvel::GUI::Widgets
{

class CButton : public CWidget, public virtual IButton
{
public:
    // No native button yet; 75 x 23 times the system text scale, rounded half away
    // from zero.
    CButton();
    // Leaves the default-button manager that holds it.
    ~CButton() override;

    // A plain push button; the caption, font and default look stored so far are applied.
    bool CreateNative(const IWidget& parent) override;
    // UTF-8; shown at once when the button exists, else at creation.
    void SetCaption(const char* caption);
    const std::string& GetCaption() const { return m_caption; }
    // Keeps a copy of the font and gives it to the native button.
    void SetFont(const Graphics::IFont& font);
    // The chosen font (the default system font once the button exists; null before).
    const Graphics::IFont* GetFont();
    // Fires after every click (after OnClicked).
    Core::IEventProvider& GetClickedEvent() { return m_clicked; }
    bool IsDefault() const { return m_default; }

    // IButton. Before creation SetDefault only stores the flag.
    void SetDefault(bool on) override;
    // Clicks the native button (BM_CLICK); nothing without one.
    void Click() override;
    // A button held by one manager and given to another leaves the first.
    void SetDefaultButtonManager(CDefaultButtonManager* manager) override;
    // The manager that holds the button now; null when none does.
    CDefaultButtonManager* GetDefaultButtonManager() const { return m_manager; }

    void HandleButtonMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { HandleButtonMessage(message); }

protected:
    // Runs on every click, before the clicked event.
    virtual void OnClicked() {}

private:
    Core::CEventProvider m_clicked;
    std::string m_caption;
    bool m_default = false;
    SNativeControlFonts m_fonts;
    CDefaultButtonManager* m_manager = nullptr;
};

} // namespace Orvel::GUI::Widgets
