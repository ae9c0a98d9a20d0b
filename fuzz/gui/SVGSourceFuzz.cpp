// Inline SVG comes with skins from anywhere: whatever the markup, the margins and
// the size, the drawer writes one svg document around it, and drawing, hit tests
// and the transparency report neither crash nor leave the surface broken. The
// first two bytes choose the margin and the size, the rest is the inner markup.
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/SVGDrawers.h"

#include "core/objects/NamedAttributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Orvel::Graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const double margin = (data[0] % 40) / 4.0;
    const int side = data[1] % 48;
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);

    Orvel::Core::CNamedAttributes attributes;
    if (data[0] & 0x80)
        attributes.SetValue("viewBox", "0 0 10 10");
    CSVGSourceGraphics drawer;
    drawer.SetSource(markup.c_str(), &attributes);
    drawer.SetCurrentColour(CColor{0, 128, 255});
    drawer.SetHorizontalMargin(margin);
    drawer.SetVerticalMargin(margin / 2);
    drawer.SetSize({side, side / 2 + 1});

    CDIBBitmap target({32, 32}, 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    if (surface == nullptr)
        std::abort();
    drawer.Draw(*surface);
    if (surface->HasError())
        std::abort();
    drawer.HitTest({side / 2, side / 4});
    drawer.HasAlpha();
    const std::string& document = drawer.GetDocumentText();
    const std::string end = "</svg>\n";
    if (document.compare(0, 4, "<svg") != 0 || document.size() < end.size() ||
        document.compare(document.size() - end.size(), end.size(), end) != 0)
        std::abort();

    drawer.SizeToContent();
    drawer.Draw(*surface);
    return 0;
}
