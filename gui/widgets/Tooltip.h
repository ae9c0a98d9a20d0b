#pragma once

// Native tooltips for areas of a window: widgets (mostly light widgets that share one
// host window) or a whole window. The native tooltip has one tool, the host window; the
// tooltip relays the areas' mouse moves to it, and each area switches the tip's text
// when the mouse enters it, to its own text or to the tooltip's default text. Texts are
// text values of the model (a fixed text, a string, a parameter's value text) and a
// shown tip follows their changes. GUI thread only.
//
// Areas point at widgets they do not own and learn nothing of a widget's death: destroy
// the tooltip before the widgets it covers (the skin does: a tooltip element is built
// after its widgets and destroyed before them), or take a widget out first with
// RemoveArea.

#include "gui/core/WidgetInterfaces.h"
#include "gui/widgets/NativeControlFonts.h"
#include "gui/win32/WindowInterfaces.h"

#include "core/Command.h"
#include "core/Holder.h"
#include "core/Ownership.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/gestures/CaptureText.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::GUI::Widgets
{

class CTooltipBase : public virtual IChildCreate, public virtual ISystemObjectDestroy
{
public:
    using ITextSource = Core::TIConstValue<const char*>;

    // balloon 1 gives the balloon look. The default text (may be null) serves areas
    // without a text of their own.
    CTooltipBase(ITextSource* defaultText, int balloon, bool ownDefaultText);
    ~CTooltipBase() override;
    CTooltipBase(const CTooltipBase&) = delete;
    CTooltipBase& operator=(const CTooltipBase&) = delete;

    // IChildCreate. A widget (light or native) becomes an area with the default text
    // (unless it is one already) and the tip is made on its host native widget's
    // window: false without one. A window becomes an area of its own, whose text is
    // live whenever the tip shows. Each creation
    // replaces an earlier native tooltip and keeps the areas.
    bool CreateInLightWidget(IWidgetBase& widget) override { return CreateForWidget(widget); }
    bool Create(const IWidget& widget) override { return CreateForWidget(const_cast<IWidget&>(widget)); }
    bool CreateInHost(IWindow& window) override { return CreateForWindow(window); }
    bool CreateForWidget(IWidgetBase& widget);
    bool CreateForWindow(IWindow& window);

    // Adds a widget area with its own text (may be null: the default text); the widget
    // becomes mouse sensitive. True.
    bool AddArea(IWidgetBase& widget, ITextSource* text, bool ownText);
    // Takes the widget's areas out (before the widget dies); false when it had none.
    bool RemoveArea(IWidgetBase& widget);
    // Detaches every area; with deleteAreas they are deleted too.
    void RemoveAreas(bool deleteAreas);
    // UTF-8; what the tip shows from now on.
    void UpdateTipText(const char* text);
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont();
    // A pressed button keeps the tip (true) or hides it until released (false).
    void SetShowOnClick(bool showOnClick) { m_showOnClick = showOnClick; }
    // The native tooltip, null before creation and after its window went away.
    WinUi::HWND GetTooltipWindow() const { return m_tooltipWindow; }
    std::size_t GetAreaCount() const { return m_areas.size(); }
    // 1 for the balloon look, 0 for the rectangle.
    int GetBalloon() const { return m_balloon; }

    // Detaches every area's listeners and forgets the native window (its WM_DESTROY).
    virtual void DetachAll();
    // Destroys the native tooltip; the areas stay for the next creation.
    void DestroyNative() override;

private:
    struct TTArea : public Core::ICommand
    {
        TTArea(CTooltipBase* owner, IObject* areaObject, IWidgetBase* overWidget, ITextSource* source,
               bool ownText)
            : text(source, ownText), widget(areaObject), mouseOverWidget(overWidget), tooltip(owner)
        {
        }
        ~TTArea() override;
        void Execute() override { OnTextChanged(); }
        void Attach();
        void Detach(bool deleteListeners);
        void OnTextChanged();
        void OnMouseOverChanged();
        ITextSource* TextOrDefault() const;

        Core::TOwnership<ITextSource> text;
        std::unique_ptr<Core::TArgCommand<CTooltipBase, const IEvent&>> nativeListener;
        std::unique_ptr<Core::TCommand<TTArea>> mouseOverListener;
        bool nativeAttached = false;
        bool mouseOverAttached = false;
        bool textAttached = false;
        // The widget, or the window of a window area: its native events are followed.
        IObject* widget = nullptr;
        // The same widget for a widget area, null for a window area.
        IWidgetBase* mouseOverWidget = nullptr;
        CTooltipBase* tooltip = nullptr;
        bool active = false;
    };

    bool Create(WinUi::HWND host);
    TTArea* FindArea(IObject& object) const;
    void RelayMouseMessage(const IEvent& event);
    void Activate(bool active);
    static WinUi::LRESULT SubclassProc(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                       WinUi::LPARAM lParam);

    WinUi::WNDPROC m_previousProc = nullptr;
    WinUi::HWND m_tooltipWindow = nullptr;
    WinUi::HWND m_ownerWindow = nullptr;
    int m_balloon = 0;
    bool m_showOnClick = false;
    SNativeControlFonts m_fonts;
    bool m_fontChosen = false;
    Core::TOwnership<ITextSource> m_defaultText;
    std::vector<std::unique_ptr<TTArea>> m_areas;
};

// A tooltip that owns its text and shows it for every area without one.
class CTooltip : public Core::THolder<DataModel::CCaptureText>, public CTooltipBase
{
public:
    explicit CTooltip(int balloon) : CTooltipBase(&GetHeld(), balloon, false) {}
    DataModel::CCaptureText& GetText() { return GetHeld(); }
};

} // namespace Orvel::GUI::Widgets
