// The image source rules: which file an element's image, its mask and its mouse
// mask come from, with the fallback of a state image to the element's plain one.

#include <cmath>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/resources/GraphicResourcesManager.h"
#include "graphics/resources/ImageResources.h"
#include "gui/support/ResourcesManager.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

namespace
{

std::string Join(const std::vector<std::string>& parts, size_t count)
{
    std::string joined;
    for (size_t i = 0; i < count; ++i)
        joined += parts[i];
    return joined;
}

std::string InsertBeforeExtension(const std::string& path, const std::string& text)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + text;
    return path.substr(0, dot) + text + path.substr(dot);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string CSkinUIElementsHandler::FindImageFile(const Core::IConstNamedAttributes& attributes,
                                                  const std::vector<std::string>& parts, size_t fixedParts) const
{
    const char* directory = m_parser.GetCurrentDirectory();
    const auto path = [&](const std::string& name)
    {
        std::unique_ptr<char[]> value(Skin::GetPathAttribute(attributes, name.c_str(), directory));
        return value != nullptr ? std::optional<std::string>(value.get()) : std::nullopt;
    };
    // The attribute named by every part is taken as it is.
    if (std::optional<std::string> whole = path(Join(parts, parts.size())))
        return *whole;

    // Otherwise trailing parts are dropped (the fixed ones at the end never are), and
    // each shorter attribute name lends its file with the rest of the kept parts
    // inserted before the extension; the first such file that exists is taken.
    const int free = static_cast<int>(parts.size() - fixedParts);
    for (int kept = free; kept >= 1; --kept)
    {
        std::vector<std::string> keptParts(parts.begin(), parts.begin() + kept);
        keptParts.insert(keptParts.end(), parts.end() - fixedParts, parts.end());
        for (size_t named = keptParts.size(); named >= 1; --named)
        {
            if (named == parts.size())
                continue;
            std::optional<std::string> file = path(Join(keptParts, named));
            if (!file || file->empty())
                continue;
            std::string inserted;
            for (size_t i = named; i < keptParts.size(); ++i)
                inserted += keptParts[i];
            const std::string candidate = InsertBeforeExtension(*file, inserted);
            if (IsFile(candidate))
                return candidate;
        }
    }
    return {};
}

bool CSkinUIElementsHandler::LoadImageSource(const Core::IConstNamedAttributes& attributes,
                                             std::initializer_list<const char*> nameParts,
                                             Graphics::ISharedImageResource*& image,
                                             Graphics::ISharedImageResource*& mouseMask)
{
    image = nullptr;
    mouseMask = nullptr;
    const bool noMasks = Skin::GetBoolAttribute(attributes, "ignore_mask_files");
    const bool noMask = noMasks || Skin::GetBoolAttribute(attributes, "ignore_mask_file");
    const bool noMouseMaskFile = noMasks || Skin::GetBoolAttribute(attributes, "ignore_mouse_mask_file");
    const bool opaqueMouse = Skin::GetBoolAttribute(attributes, "opaque_mouse_mask");

    std::vector<std::string> parts(nameParts.begin(), nameParts.end());
    const std::string path = FindImageFile(attributes, parts, 0);

    // Images that carry their own transparency take a mask file only when the
    // skin says "ignore_mask_file" = "false".
    std::string mask;
    if (!noMask)
    {
        const size_t dot = path.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
        const bool ownAlpha = !path.empty() && (extension == ".png" || extension == ".svg");
        if (!ownAlpha || Skin::IsValueFalse(attributes, "ignore_mask_file"))
        {
            std::vector<std::string> maskParts = parts;
            maskParts.push_back("_mask");
            mask = FindImageFile(attributes, maskParts, 1);
        }
    }

    Graphics::IGraphicResourcesManager* resources =
        (m_resourceProvider != nullptr ? static_cast<Graphics::IResourcesManager*>(m_resourceProvider)
                                       : Graphics::GetResourcesManager())
            ->GetGraphicResourcesManager();
    double scale = GetPixelScaleFactor() * Skin::GetDoubleValue(attributes, "image_scaling", 1.0);
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    if (!path.empty())
    {
        image = mask.empty() ? resources->CreateImageResource(path.c_str(), scale)
                             : resources->CreateMaskedImageResource(path.c_str(), mask.c_str(), scale);
    }

    if (!opaqueMouse)
    {
        std::string mouseFile;
        if (!noMouseMaskFile)
        {
            std::vector<std::string> mouseParts = parts;
            mouseParts.push_back("_mouse");
            mouseParts.push_back("_mask");
            mouseFile = FindImageFile(attributes, mouseParts, 2);
        }
        if (!mouseFile.empty())
            mouseMask = resources->CreateMonochromeResource(mouseFile.c_str(), scale);
        else if (image != nullptr && image->HasAlpha())
        {
            // The alpha of a masked image is its mask file's brightness.
            mouseMask = mask.empty() ? resources->CreateAlphaMaskResource(path.c_str(), scale)
                                     : resources->CreateMonochromeResource(mask.c_str(), scale);
        }
    }
    return image != nullptr;
}

} // namespace Orvel::AppEngine
