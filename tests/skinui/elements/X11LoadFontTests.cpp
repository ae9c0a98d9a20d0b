// LOAD_FONT on a real X server: a font file that only the skin brings (DejaVu
// Serif renamed at test time with fontTools, so no installed face has its
// name) draws its glyphs when a TEXT names its face, as the original face
// does, and unlike the face that stands in for unknown names. Needs DISPLAY
// (the test script runs the X11* suites under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "skinui/loader/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{

namespace fs = std::filesystem;
namespace W = Orvel::WinUi;
namespace A = Orvel::AppEngine;

constexpr const char* kFace = "Orvel Skin Face";

class X11LoadFont : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = fs::temp_directory_path() / ("orvel-x11-font-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fontPath = (folder / "SkinFace.ttf").string();
        // Every name record that fontconfig matches on gets the new family.
        const std::string script =
            "import sys\n"
            "from fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1])\n"
            "for r in f['name'].names:\n"
            "    if r.nameID in (1, 4, 16): r.string = sys.argv[3]\n"
            "    elif r.nameID == 6: r.string = sys.argv[3].replace(' ', '')\n"
            "f.save(sys.argv[2])\n";
        const fs::path scriptPath = folder / "rename.py";
        FILE* file = std::fopen(scriptPath.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(script.c_str(), file);
        std::fclose(file);
        const std::string command = "/usr/bin/python3 '" + scriptPath.string() +
                                    "' /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf '" + fontPath + "' '" +
                                    kFace + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "python3-fonttools renames the face";

        window.SetSize({240, 60});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        widget.SetSize({240, 60});
        ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        window.SetVisible(true);
        xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
    }
    void TearDown() override
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        window.DestroyNative();
        std::error_code error;
        fs::remove_all(folder, error);
        X11PeerFixture::TearDown();
    }

    // The window's pixels with one TEXT in the face, the font file loaded first when asked.
    std::vector<unsigned long> Glyphs(const char* face, bool loadFont)
    {
        const std::string skin = std::string("<SKIN width='240' height='60' background_color='#FFFFFF'>") +
                                 (loadFont ? "<LOAD_FONT file='" + fontPath + "'/>" : std::string()) +
                                 "<TEXT value='Rag Wk' font_face='" + face +
                                 "' font_size='32' text_color='#000000' font_quality='no_anti_alias'/></SKIN>";
        widget.UnloadSkin();
        EXPECT_TRUE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0)) << face;
        std::vector<unsigned long> pixels;
        for (int attempt = 0; attempt < 3; ++attempt)
            Settle();
        XImage* image = XGetImage(m_peer, xwindow, 0, 0, 240, 60, AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 240; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }
    static int Dark(const std::vector<unsigned long>& pixels)
    {
        int count = 0;
        for (unsigned long pixel : pixels)
            count += (pixel & 0xFF) < 0x80 ? 1 : 0;
        return count;
    }

    fs::path folder;
    std::string fontPath;
    A::Testing::CTopWindow window;
    A::CGUISkinWidget widget;
    ::Window xwindow = 0;
};

TEST_F(X11LoadFont, TheLoadedFileDrawsItsGlyphsUnderItsFaceName)
{
    const std::vector<unsigned long> loaded = Glyphs(kFace, true);
    const std::vector<unsigned long> serif = Glyphs("DejaVu Serif", false);
    const std::vector<unsigned long> sans = Glyphs("DejaVu Sans", false);
    ASSERT_EQ(loaded.size(), 240u * 60u);
    EXPECT_GT(Dark(loaded), 100) << "the text is drawn";
    EXPECT_EQ(loaded, serif) << "the file's glyphs under the new name";
    EXPECT_NE(loaded, sans) << "not the face that stands in for unknown names";
}

} // namespace
