/*
 * Shows an image in a window of the image's size, with two text widgets placed over it. LoadImage
 * comes before creation, because LayOut takes the client size and both text positions from the
 * image. Creating the window leads through the nested events target to LayOut, and CreateStep then
 * paints the result. Later text changes go through SetTextAndPaint and do not run LayOut again.
 */
#include "gui/dialogs/SplashScreen.h"

#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "graphics/resources/GraphicResourcesManager.h"
#include "graphics/resources/ImageResources.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/support/ResourcesManager.h"

#include <cmath>

namespace Orvel::GUI::Dialogs
{

namespace
{
// No border, tool window, no close box, popup.
constexpr int kSplashWindowFlags = kWindowNoBorder | kWindowToolWindow;
constexpr int kSplashMargin = 10;
constexpr int kCharacterHeightUnit = 1;
constexpr int kClearTypeQuality = 2;
} // namespace

// The qualified call fetches the window's own target; the override would return m_eventsTarget
// itself, still under construction, as its own successor.
CSplashScreen::CSplashScreen() : m_eventsTarget(*this, &CWindow::GetEventsTarget())
{
    Graphics::CFontDescription description;
    description.SetFaceName("Arial");
    description.SetHeight(12, kCharacterHeightUnit);
    description.SetQuality(kClearTypeQuality);
    Graphics::CSharedFont font(Graphics::GetFontManager(), description);
    // Rounded up so that a fractional height still fits: 13.2 becomes 14. LayOut uses it to place
    // the status line.
    m_lineHeight = static_cast<int>(std::ceil(font.GetPixelHeight(nullptr)));
    for (LightWidgets::CTextLightWidget* text : {&m_status, &m_corner})
    {
        text->GetDrawer().SetAutoSize(true);
        text->GetDrawer().SetTransparentBackground(true);
        // The texts are children of the image, so LayOut gives their positions within it.
        text->SetParent(&m_image, 0, nullptr);
        text->GetDrawer().SetFont(font);
        text->GetDrawer().SetTextColor({255, 255, 255});
    }
}

CSplashScreen::~CSplashScreen()
{
    // The window goes first, while the widgets and the events target still exist.
    DestroyNative();
}

bool CSplashScreen::LoadImage(const char* path, double scale)
{
    Graphics::IGraphicResourcesManager* resources =
        Graphics::GetResourcesManager()->GetGraphicResourcesManager();
    Graphics::ISharedImageResource* image = resources->CreateImageResource(path, scale);
    // On failure an image loaded earlier stays in place.
    if (image == nullptr)
        return false;
    m_image.imageDrawer.SetImage(image, nullptr);
    m_image.imageDrawer.SizeToImage();
    return true;
}

void CSplashScreen::SetStatusText(const char* text)
{
    SetTextAndPaint(m_status, text);
}

void CSplashScreen::SetCornerText(const char* text)
{
    SetTextAndPaint(m_corner, text);
}

void CSplashScreen::SetTextAndPaint(LightWidgets::CTextLightWidget& widget, const char* text)
{
    widget.GetText().SetValue(text);
    // Before creation the text is only stored; CreateStep paints it later.
    if (IsCreated())
        UpdateNow();
}

bool CSplashScreen::CreateStep(WinUi::HWND owner)
{
    const bool created = CreateAsDialog(owner, kSplashWindowFlags);
    if (created)
        UpdateNow();
    return created;
}

bool CSplashScreen::CEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    // Without a content widget this is false, which reports the creation as failed.
    return m_splash.LayOut();
}

bool CSplashScreen::LayOut()
{
    IWidget* content = GetOrMakeWindowContent(*this);
    if (content != nullptr)
    {
        m_imageHost.Create(*content);
        // The client area is the image.
        const Core::C2DSize size = m_imageHost.GetSize();
        content->SetSize(size);
        // Uses the font's line height, not the text's size, so the status may be set later. An
        // image 300 high with a line height of 14 gives y = 276.
        m_status.SetPosition({kSplashMargin, size.height - m_lineHeight - kSplashMargin});
        // Right-aligned by the present text width: 500 wide with a text of 60 gives x = 430.
        m_corner.SetPosition({size.width - m_corner.GetSize().width - kSplashMargin, kSplashMargin});
    }
    CenterWindowOnOwner(*this);
    MakeTopMost();
    return content != nullptr;
}

} // namespace Orvel::GUI::Dialogs
