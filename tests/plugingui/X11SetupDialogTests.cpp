// The MIDI setup tool windows on a real X server: each opens over its owner as a
// utility window kept above it (also after the owner is raised), and the server's
// picture of each is kept in the working folder (the build folder under ctest) for
// review: X11ControlSetupDialog.png and X11ActionTriggerSetupDialog.png. Needs DISPLAY
// (the test script runs the X11* suites under Xvfb) and skips without it.

#include "plugingui/ActionTriggerSetupDialog.h"
#include "plugingui/ControlSetupDialog.h"

#include "datamodel/capture/gestures/Capture.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "tests/plugingui/PluginGUIFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

#include <X11/Xatom.h>

namespace
{

namespace W = Orvel::WinUi;
using Orvel::Audio::Plugin::CGUIActionTriggerSetupDialog;
using Orvel::Audio::Plugin::CGUIControlSetupDialog;
using Orvel::Audio::Plugin::CGUISetupDialogBase;
using Orvel::Audio::Plugin::CMIDIActionTriggerSetting;
using Orvel::Audio::Plugin::CMIDICCMessage;
using Orvel::Audio::Plugin::CMIDICCSetting;
using Orvel::DataModel::Objects::CParamInfo;

class X11SetupDialog : public Orvel::Tests::X11PeerFixture
{
protected:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner.SetSize({500, 300});
        owner.SetPosition({40, 40});
        ASSERT_TRUE(owner.Create(W::HWND(nullptr)));
        ownerX = WaitMapped(owner.GetHandle());
        ASSERT_NE(ownerX, 0u);
    }
    void TearDown() override
    {
        owner.DestroyNative();
        X11PeerFixture::TearDown();
    }

    // Shown as the openers show it; answers its X window.
    ::Window Show(CGUISetupDialogBase& dialog)
    {
        dialog.SetVisible(false);
        EXPECT_TRUE(dialog.Create(owner.GetHandle()));
        dialog.SetPosition({120, 120});
        dialog.MakeTopMost();
        dialog.SetVisible(true);
        return WaitMapped(dialog.GetHandle());
    }

    bool HasStateAbove(::Window window)
    {
        Atom state = XInternAtom(m_peer, "_NET_WM_STATE", False);
        Atom above = XInternAtom(m_peer, "_NET_WM_STATE_ABOVE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(m_peer, window, state, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr)
        {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, above) != atoms + count;
            XFree(data);
        }
        return found;
    }

    // The place of each window in the root's stacking order, bottom first (-1: not a child).
    int StackIndex(::Window window)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        int index = -1;
        if (XQueryTree(m_peer, DefaultRootWindow(m_peer), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == window)
                    index = int(i);
            XFree(children);
        }
        return index;
    }

    // The dialog stays a utility window of its owner, above it, also once the owner is raised.
    void ExpectKeptAboveTheOwner(::Window dialogX)
    {
        ::Window transientFor = 0;
        ASSERT_NE(XGetTransientForHint(m_peer, dialogX, &transientFor), 0);
        EXPECT_EQ(transientFor, ownerX);
        EXPECT_TRUE(HasStateAbove(dialogX));
        W::SetWindowPos(owner.GetHandle(), W::HWND_TOP, 0, 0, 0, 0, W::SWP_NOMOVE | W::SWP_NOSIZE);
        W::SetActiveWindow(owner.GetHandle());
        Settle();
        EXPECT_GT(StackIndex(dialogX), StackIndex(ownerX));
    }

    // Writes the server's picture of the window beside the tests and answers how many
    // colours it holds.
    std::size_t KeepScreenshot(::Window window, const char* name)
    {
        XSync(m_peer, False);
        Settle();
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_peer, window, &attributes);
        XImage* image = XGetImage(m_peer, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                const auto pixel = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = pixel;
                colours.insert(pixel);
            }
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        const std::filesystem::path shot = std::filesystem::current_path() / name;
        EXPECT_EQ(cairo_surface_write_to_png(surface, shot.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        return colours.size();
    }

    Orvel::Tests::CHostWindow owner;
    ::Window ownerX = 0;
    CMIDICCMessage source;
    Orvel::DataModel::CCapture gesture;
};

TEST_F(X11SetupDialog, ControlDialogStaysAboveItsOwnerAndShowsItsRow)
{
    CParamInfo param(2, -24.0, 24.0, 0.0, "Drive", "dB");
    CMIDICCSetting setting;
    setting.SetMIDIEnabled(true);
    setting.SetChannel(3);
    setting.SetNumber(74);
    setting.SetMin(-12.0);
    setting.SetMax(12.0);
    CGUIControlSetupDialog dialog(setting, source, param, gesture, true);
    ::Window dialogX = Show(dialog);
    ASSERT_NE(dialogX, 0u);
    ExpectKeptAboveTheOwner(dialogX);
    // Eleven columns side by side: wider than high.
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_peer, dialogX, &attributes);
    EXPECT_GT(attributes.width, 2 * attributes.height);
    EXPECT_GT(KeepScreenshot(dialogX, "X11ControlSetupDialog.png"), 2u);
    dialog.DestroyNative();
}

TEST_F(X11SetupDialog, TriggerDialogStaysAboveItsOwnerAndShowsItsRow)
{
    CMIDIActionTriggerSetting setting;
    setting.SetChannel(1);
    setting.SetNumber(64);
    CGUIActionTriggerSetupDialog dialog(setting, source, "Tap Tempo", gesture);
    ::Window dialogX = Show(dialog);
    ASSERT_NE(dialogX, 0u);
    ExpectKeptAboveTheOwner(dialogX);
    EXPECT_GT(KeepScreenshot(dialogX, "X11ActionTriggerSetupDialog.png"), 2u);
    dialog.DestroyNative();
}

} // namespace
