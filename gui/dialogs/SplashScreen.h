#pragma once

// The start-up splash: a borderless topmost window that shows an image with two lines
// of white text on it, a status line at the bottom left and a corner text (the
// version) at the top right. Each text change repaints the window at once, since no
// message loop runs while a program starts. Without an image there is nothing to show:
// callers create the window only when LoadImage succeeded. GUI thread only.

#include "gui/controls/text/TextLightWidget.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/events/WidgetEventsTarget.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/windows/Window.h"

namespace Orvel::GUI::Dialogs
{

class CSplashScreen : public CWindow
{
public:
    // The texts are white, 12 px Arial character height, sized to their text.
    CSplashScreen();
    ~CSplashScreen() override;

    // The image file (".svg" as a vector image, anything else as a bitmap) shown at
    // `scale` times its own size; false, with nothing shown, when it cannot be read.
    bool LoadImage(const char* path, double scale);
    // Repaints at once when the window exists.
    void SetStatusText(const char* text);
    // The corner position follows the text's width at creation: set it before.
    void SetCornerText(const char* text);

    // The texts' character height in whole pixels.
    int GetLineHeight() const { return m_lineHeight; }
    LightWidgets::CTextLightWidget& GetStatusText() { return m_status; }
    LightWidgets::CTextLightWidget& GetCornerText() { return m_corner; }
    LightWidgets::CBitmapLightWidget& GetImage() { return m_image; }

    // A borderless tool popup without a close box, painted at once.
    bool CreateStep(WinUi::HWND owner) override;
    IWidgetEventsTarget& GetEventsTarget() override { return m_eventsTarget; }

private:
    class CEventsTarget : public CWidgetEventsTarget
    {
    public:
        CEventsTarget(CSplashScreen& splash, IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_splash(splash)
        {
        }
        bool OnCreate(const IWindowCreateEvent& event) override;

    private:
        CSplashScreen& m_splash;
    };

    bool LayOut();
    void SetTextAndPaint(LightWidgets::CTextLightWidget& widget, const char* text);

    CEventsTarget m_eventsTarget;
    LightWidgets::CTextLightWidget m_status{true, true};
    LightWidgets::CTextLightWidget m_corner{true, true};
    LightWidgets::CBitmapLightWidget m_image;
    CLightWidgetAdapter m_imageHost{&m_image, false};
    int m_lineHeight = 0;
};

} // namespace Orvel::GUI::Dialogs
