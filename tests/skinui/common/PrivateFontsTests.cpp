// Private font files: counted per path across skins, never removed for a
// failed add, gone from fontconfig only when the last skin lets go.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string>

#include "skinui/handler/GUISkinData.h"
#include "skinui/common/PrivateFonts.h"

namespace Orvel::AppEngine
{
namespace
{

// The first TrueType or OpenType file that fontconfig knows, or "".
std::string AnyFontFile()
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string found;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
        {
            const std::string path = reinterpret_cast<const char*>(file);
            if (path.ends_with(".ttf") || path.ends_with(".otf"))
                found = path;
        }
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Whether fontconfig's application fonts hold the file.
bool IsApplicationFont(const std::string& path)
{
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    bool found = false;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i)
    {
        FcChar8* file = nullptr;
        found = FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                path == reinterpret_cast<const char*>(file);
    }
    return found;
}

TEST(PrivateFonts, AFontStaysWhileAnotherSkinUsesItAndAFailedAddIsNeverRemoved)
{
    const std::string font = AnyFontFile();
    if (font.empty())
        GTEST_SKIP() << "no font file known to fontconfig";
    // A copy of its own, so that no other test's fonts are touched.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("skinui-font-" + std::to_string(::getpid()) +
                                                  std::filesystem::path(font).extension().string());
    std::filesystem::copy_file(font, copy, std::filesystem::copy_options::overwrite_existing);
    const std::string path = copy.string();
    const std::string missing = path + ".missing";

    {
        CGUISkinData first(nullptr, nullptr, nullptr, nullptr, nullptr);
        CGUISkinData second(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(AddPrivateFontFile(path.c_str()));
        first.AddFontFile(path.c_str());
        ASSERT_TRUE(AddPrivateFontFile(path.c_str()));
        second.AddFontFile(path.c_str());
        EXPECT_FALSE(AddPrivateFontFile(missing.c_str()));
        EXPECT_EQ(GetPrivateFontFileCount(path.c_str()), 2);
        EXPECT_TRUE(IsApplicationFont(path));

        first.Clear();
        EXPECT_EQ(GetPrivateFontFileCount(path.c_str()), 1);
        EXPECT_TRUE(IsApplicationFont(path)) << "the second skin still uses it";
        RemovePrivateFontFile(missing.c_str()); // never added: nothing happens
        EXPECT_EQ(GetPrivateFontFileCount(path.c_str()), 1);
    }
    EXPECT_EQ(GetPrivateFontFileCount(path.c_str()), 0);
    EXPECT_FALSE(IsApplicationFont(path));
    std::filesystem::remove(copy);
}

} // namespace
} // namespace Orvel::AppEngine
