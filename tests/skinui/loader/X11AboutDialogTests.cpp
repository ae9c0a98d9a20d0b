// The skinned about box on a real X server: its title names the product, the
// skin reads the SOFTWARE_ variables and the owner's own, the window follows
// the skin's size, and "CloseWindow" closes it after the click that ran it
// was handled. Needs DISPLAY (the X11* suites run under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/capture/links/Action.h"
#include "datamodel/description/ProductInfo.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/GUISkinAboutDialog.h"
#include "tests/skin/SkinTestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{

namespace W = Orvel::WinUi;
namespace Obj = Orvel::DataModel::Objects;
using Orvel::AppEngine::CGUISkinAboutDialog;

// A skin of 200 x 120 at first: texts of strings that read the variables,
// under a button over all of them that runs "CloseWindow"; "more" shows a
// row 30 pixels high below them, and the skin grows.
const char* const kAboutSkin =
    "<SKIN>"
    "<MODEL><STRING id='name' default='$SOFTWARE_NAME$'/><STRING id='version' default='$SOFTWARE_VERSION$'/>"
    "<STRING id='copyright' default='$SOFTWARE_COPYRIGHT$'/><STRING id='comment' "
    "default='$SOFTWARE_COMMENT$'/>"
    "<STRING id='skin' default='$SKIN_NAME$'/><PARAM id='more' type='boolean' default='0'/></MODEL>"
    "<COLUMN>"
    "<CELL layout_type='layer_stack'>"
    "<CELL layout_type='column'><TEXT string_id='name'/><TEXT string_id='version'/><TEXT "
    "string_id='copyright'/>"
    "<TEXT string_id='comment'/><TEXT string_id='skin'/></CELL>"
    "<INVISIBLE_ACTION_BUTTON width='200' height='120' action_id='CloseWindow'/>"
    "</CELL>"
    "<ROW id='extra' display='false'><WIDGET width='200' height='30'/></ROW>"
    "</COLUMN>"
    "<PARAM_LINK from='more' to='extra.display' formula='x==1'/>"
    "</SKIN>";

// Each test gets its own dialog, already created, shown and mapped. It is then looked at from two
// sides: through the dialog's own handle and getters, and through `m_peer`, which asks the X
// server about `xwindow`. Checks on the server's side may have to wait for a change to arrive, so
// the helpers below pump and poll.
class X11AboutDialog : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before a window is attempted.
        if (IsSkipped() || HasFatalFailure())
            return;
        dialog = std::make_unique<CGUISkinAboutDialog>(folder.Write("about.ovml", kAboutSkin).c_str(), 1.0);
        const Obj::CProductInfo product("Maker", "Tidewell", "2.1.0", "(c) 2026 Maker", "A tide of sound");
        // Product, variable and position are all given before Create, so the tests cover values
        // set while the dialog had no window yet.
        dialog->SetProductInfo(product);
        dialog->SetSkinVariable("SKIN_NAME", "Blue");
        dialog->SetPosition({300, 200});
        ASSERT_TRUE(dialog->Create(W::HWND(nullptr)));
        dialog->SetVisible(true);
        xwindow = WaitMapped(dialog->GetHandle());
        ASSERT_NE(xwindow, 0u);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped or failed SetUp too; the pointer may then be
        // empty, and reset does nothing. The dialog goes first, while the base fixture is still
        // set up.
        dialog.reset();
        X11PeerFixture::TearDown();
    }
    std::string Text(const char* id)
    {
        auto* string = Orvel::Runtime::GetInterfaceAs<Obj::IConstCaptureString>(
            dialog->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
        return string == nullptr ? "<none>" : string->GetValue() != nullptr ? string->GetValue() : "";
    }
    // The X window's client size as the server has it, once it is `want` (four seconds at most).
    std::pair<int, int> ServerSize(std::pair<int, int> want)
    {
        std::pair<int, int> size{0, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Settle();
            XWindowAttributes attributes{};
            // A failed read keeps the size from the pass before, or 0 x 0 if none has succeeded.
            if (XGetWindowAttributes(m_peer, xwindow, &attributes))
                size = {attributes.width, attributes.height};
            if (size == want)
                break;
        }
        // On a timeout this is the last size read, so the caller's EXPECT_EQ prints what the
        // server really had.
        return size;
    }
    // Pumps until the dialog's window is gone (four seconds at most).
    bool PumpUntilClosed()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (dialog->GetHandle() != nullptr && std::chrono::steady_clock::now() < deadline)
            Settle();
        // Decided by the handle and not by the clock, so a window that closes during the last pass
        // still counts.
        return dialog->GetHandle() == nullptr;
    }

    // Declared before the dialog and so destroyed after it: the skin file outlives its user.
    Orvel::Skin::Testing::CScratchFolder folder;
    std::unique_ptr<CGUISkinAboutDialog> dialog;
    ::Window xwindow = 0;
};

TEST_F(X11AboutDialog, TitleVariablesAndSizeFollowTheProductAndTheSkin)
{
    EXPECT_STREQ(dialog->GetTitle(), "About Tidewell");
    EXPECT_EQ(W::Testing::FindWindowByTitle("About Tidewell"), dialog->GetHandle());
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 256 allows 1024 bytes. A property that does not exist
    // also returns Success, with null data, hence the separate check on `data`.
    ASSERT_EQ(XGetWindowProperty(m_peer, xwindow, XInternAtom(m_peer, "_NET_WM_NAME", False), 0, 256, False,
                                 AnyPropertyType, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    // For 8-bit items `count` is the number of bytes, 14 for this title.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), count), "About Tidewell")
        << "as the server has it";
    XFree(data);

    const std::pair<const char*, const char*> variables[] = {{"name", "Tidewell"},
                                                             {"version", "2.1.0"},
                                                             {"copyright", "(c) 2026 Maker"},
                                                             {"comment", "A tide of sound"},
                                                             {"skin", "Blue"}};
    for (const auto& [id, value] : variables)
        EXPECT_EQ(Text(id), value) << id;

    // The button's 200 x 120 sets the size; the hidden row adds nothing yet.
    EXPECT_EQ(Orvel::GUI::GetLogicalClientSize(dialog->GetHandle()), (Orvel::Core::C2DSize{200, 120}));
    EXPECT_EQ(ServerSize({200, 120}), (std::pair<int, int>{200, 120}));
    auto* more = Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(
        dialog->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject("more"));
    ASSERT_NE(more, nullptr);
    more->SetValue(1.0); // the skin grows, as when a sub-skin opens
    Settle();
    // With `more` at 1 the formula x==1 holds and the row is displayed: 120 + 30 = 150 high, while
    // the width stays 200 because the row is no wider than the button.
    EXPECT_EQ(Orvel::GUI::GetLogicalClientSize(dialog->GetHandle()), (Orvel::Core::C2DSize{200, 150}));
    EXPECT_EQ(ServerSize({200, 150}), (std::pair<int, int>{200, 150}));
}

TEST_F(X11AboutDialog, CloseWindowClosesAfterTheRunThatAskedForIt)
{
    // The skin's MODEL does not declare this object; the skin only names it as the button's
    // action_id.
    auto* close = Orvel::Runtime::GetInterfaceAs<Obj::IConstAction>(
        dialog->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject("CloseWindow"));
    ASSERT_NE(close, nullptr);
    close->Execute();
    // Nothing is pumped between Execute and these two checks, so they see the state at the moment
    // it returns. The closing itself needs the pumping that follows.
    EXPECT_NE(dialog->GetHandle(), nullptr) << "still there when the run returns";
    EXPECT_TRUE(W::IsWindow(dialog->GetHandle()));
    EXPECT_TRUE(PumpUntilClosed());
}

TEST_F(X11AboutDialog, AClickOnTheSkinsButtonClosesTheWindow)
{
    int originX = 0, originY = 0;
    ::Window child = 0;
    // Fake motion takes root window coordinates, and a window manager may have moved the window
    // from the position asked for, so the server is asked for the real origin.
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
    Settle();
    // The middle of the 200 x 120 button: with the origin at 300, 200 the pointer goes to 400,
    // 260. Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_peer, -1, originX + 100, originY + 60, 0);
    Settle();
    // Press and release are settled apart, so the dialog can handle the press before the release
    // is sent; PumpUntilClosed does the pumping for the release.
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    Settle();
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    EXPECT_TRUE(PumpUntilClosed());
    EXPECT_EQ(W::Testing::FindWindowByTitle("About Tidewell"), nullptr);
}

// Uses the memory backend and not the X fixture, so it needs no display.
TEST(AboutDialog, ASkinThatDoesNotLoadFailsTheCreation)
{
    W::Testing::UseMemoryBackend();
    Orvel::Skin::Testing::CScratchFolder folder;
    // The folder is new and nothing writes this name into it, so the path leads to no file.
    CGUISkinAboutDialog missing((folder.Path() + "/none.ovml").c_str(), 1.0);
    EXPECT_FALSE(missing.Create(W::HWND(nullptr)));
    // Here the file exists but its XML is malformed, as UNCLOSED has no end tag.
    CGUISkinAboutDialog broken(folder.Write("broken.ovml", "<SKIN><UNCLOSED></SKIN>").c_str(), 1.0);
    EXPECT_FALSE(broken.Create(W::HWND(nullptr)));
    EXPECT_STREQ(broken.GetTitle(), "About ") << "no product information: the name is empty";
}

} // namespace
