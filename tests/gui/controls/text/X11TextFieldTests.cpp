// The text field's editor on a real X server: a click on the field opens the editor
// window transient for the field's top-level window, kept above it, at the click's
// root point, and Return commits what was typed. A screenshot of the open editor
// over its window is written to x11-text-field-editor.png in the working folder (the
// build folder under ctest). Needs DISPLAY (the test script runs the X11* suites under
// Xvfb); skips without it.

#include "../../LightWidgetFixtures.h"
#include "../../NativeWidgetFixtures.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/controls/text/GUIStringEditableViewer.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/dialogs/StringFineEditDialog.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
namespace W = Orvel::WinUi;

class X11TextField : public Orvel::Tests::X11PeerFixture
{
public:
    std::vector<Atom> AtomsOf(::Window xwindow, const char* property)
    {
        return Orvel::Tests::AtomsOf(m_peer, xwindow, property);
    }

    void Key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_peer, symbol);
        XTestFakeKeyEvent(m_peer, code, True, 0);
        XTestFakeKeyEvent(m_peer, code, False, 0);
        Settle();
    }

    // Writes a rectangle of the root window (what the server shows) as a PNG.
    bool SaveScreen(int x, int y, int width, int height, const std::filesystem::path& path)
    {
        XImage* image = XGetImage(m_peer, DefaultRootWindow(m_peer), x, y, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                reinterpret_cast<std::uint32_t*>(data + row * stride)[column] =
                    std::uint32_t(XGetPixel(image, column, row) & 0xFFFFFF);
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return saved;
    }
};

TEST_F(X11TextField, TheEditorIsTransientAboveAtTheClickPointAndCommitsOnReturn)
{
    Orvel::DataModel::Objects::CCaptureString text("Before");
    text.GetWritableInfo().SetName("Field editor");
    Orvel::Tests::WidgetTests::CHostWindow window;
    window.SetSize({300, 200});
    window.SetPosition({400, 300});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    CBox root("R", nullptr, {0, 0, 300, 200});
    Orvel::DataModel::GUIWidgets::CGUIStringEditableViewer field(nullptr, false, false);
    field.GetBinding().Connect(text);
    field.SetPosition({20, 50});
    field.SetSize({150, 20});
    field.GetDrawer().SetBackgroundColor({255, 255, 255});
    root.AddChild(&field, 0, nullptr);
    Orvel::GUI::CLightWidgetAdapter host(&root, false);
    ASSERT_TRUE(host.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
    const ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(m_peer, -1, x + 40, y + 60, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    Settle();
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();

    auto* editor = field.GetMouseEvents().GetEditDialog();
    ASSERT_NE(editor, nullptr);
    const ::Window xeditor = WaitMapped(editor->GetHandle());
    ASSERT_NE(xeditor, 0u);
    Settle();
    ::Window owner = 0;
    ASSERT_TRUE(XGetTransientForHint(m_peer, xeditor, &owner));
    EXPECT_EQ(owner, xwindow);
    const std::vector<Atom> state = AtomsOf(xeditor, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), XInternAtom(m_peer, "_NET_WM_STATE_ABOVE", False)),
              state.end());
    int ex = 0, ey = 0;
    XTranslateCoordinates(m_peer, xeditor, DefaultRootWindow(m_peer), 0, 0, &ex, &ey, &child);
    EXPECT_EQ(ex, x + 40);
    EXPECT_EQ(ey, y + 60);

    Key(XK_o);
    Key(XK_k);
    const std::filesystem::path shot = std::filesystem::current_path() / "x11-text-field-editor.png";
    EXPECT_TRUE(SaveScreen(x, y, 300, 200, shot)) << shot;
    Key(XK_Return);
    EXPECT_STREQ(text.GetValue(), "ok");
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_EQ(editor->GetHandle(), nullptr);
    root.RemoveAllChildren();
}

} // namespace
