// The plug-in settings dialog on a real X server: its modal loop disables the owner
// window, the server sees a modal dialog, a click on "Ok" injected through XTest ends
// it with true, and a screenshot of every tab is written to the build folder
// ("settings-dialog-shots/") for a person to review. The suite needs DISPLAY and
// skips without it.

#include "SettingsDialogFixture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;
namespace fs = std::filesystem;

class X11SettingsDialog : public X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        params = std::make_unique<CTestParameters>(100);
        settings = std::make_unique<CTestSettings>(100);
        outputParams = std::make_unique<CTestParameters>(11);
        outputSettings = std::make_unique<CTestSettings>(11);
    }
    void TearDown() override
    {
        dialog.reset();
        if (owner != nullptr)
            owner->DestroyNative();
        X11PeerFixture::TearDown();
    }

    // The X window's pixels as a PNG file; false when they cannot be read.
    bool WriteShot(::Window xwindow, const fs::path& path)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_peer, xwindow, &attributes))
            return false;
        XImage* image = XGetImage(m_peer, xwindow, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return written;
    }

    bool HasState(::Window xwindow, const char* name)
    {
        Atom wanted = XInternAtom(m_peer, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_peer, xwindow, XInternAtom(m_peer, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data);
        bool found = false;
        if (data != nullptr)
        {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, wanted) != atoms + count;
            XFree(data);
        }
        return found;
    }

    Audio::Plugin::CMIDICCMessage source;
    DataModel::CCaptureText skinFile{"/usr/share/skins/default.xml"};
    Audio::Plugin::CSettingsBoolValue useGlobalSkin{false};
    Audio::Plugin::CSettingsBoolValue useGlobalInput{false};
    Audio::Plugin::CSettingsBoolValue useGlobalOutput{false};
    Audio::Plugin::CSettingsBoolValue sendMIDI{true};
    std::unique_ptr<CTestParameters> params;
    std::unique_ptr<CTestSettings> settings;
    std::unique_ptr<CTestParameters> outputParams;
    std::unique_ptr<CTestSettings> outputSettings;
    std::unique_ptr<CSettingsOwnerWindow> owner;
    std::unique_ptr<Audio::Plugin::CPluginSettingsDialog> dialog;
};

TEST_F(X11SettingsDialog, TheModalLoopDisablesTheOwnerAndOkEndsIt)
{
    owner = std::make_unique<CSettingsOwnerWindow>();
    owner->SetSize({900, 700});
    owner->SetPosition({20, 20});
    ASSERT_TRUE(owner->Create(WinUi::HWND(nullptr)));
    owner->SetVisible(true);
    ASSERT_NE(WaitMapped(owner->GetHandle()), 0u);

    settings->GetAt(1).SetMIDIEnabled(true);
    settings->GetAt(1).SetNumber(74);
    dialog = std::make_unique<Audio::Plugin::CPluginSettingsDialog>(
        source, skinFile, *params, *settings, *outputParams, *outputSettings, nullptr, &useGlobalSkin,
        &useGlobalInput, &useGlobalOutput, &sendMIDI);
    dialog->SetVisible(false);
    ASSERT_TRUE(dialog->Create(owner->GetHandle()));
    dialog->SetTitle("Gritbox Current Preset Settings");
    GUI::CenterWindow(*dialog);

    // Every tab as the user sees it, before the modal loop runs (a pump inside one of
    // the loop's own messages would hold the window's painting back).
    const fs::path shots = fs::current_path() / "settings-dialog-shots";
    fs::create_directories(shots);
    dialog->SetVisible(true);
    const ::Window xwindow = WaitMapped(dialog->GetHandle());
    ASSERT_NE(xwindow, 0u);
    int written = 0;
    const auto& titles = dialog->GetTabTitles();
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        dialog->GetTabs().SetCurrentTab(int(i));
        Settle();
        std::string name = titles[i];
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '-');
        if (WriteShot(xwindow, shots / (std::to_string(i) + "-" + name + ".png")))
            ++written;
    }
    dialog->GetTabs().SetCurrentTab(1);
    Settle();

    bool ownerDisabled = false;
    bool modal = false;
    CPostedCommand during(
        [&]
        {
            ownerDisabled = !WinUi::IsWindowEnabled(owner->GetHandle());
            for (const Orvel::Tests::CDeadline limit; (!modal) && !limit.Passed();)
            {
                WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 100);
                XSync(m_peer, False);
                modal = HasState(xwindow, "_NET_WM_STATE_MODAL");
            }
            // The user's click on "Ok", handled once this command has returned.
            int x = 0;
            int y = 0;
            ::Window child = 0;
            XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
            const Core::C2DPoint ok = dialog->GetOkButton().GetPosition();
            const Core::C2DSize size = dialog->GetOkButton().GetSize();
            XTestFakeMotionEvent(m_peer, -1, x + ok.x + size.width / 2, y + ok.y + size.height / 2, 0);
            XTestFakeButtonEvent(m_peer, 1, True, 0);
            XTestFakeButtonEvent(m_peer, 1, False, 0);
            XSync(m_peer, False);
        });
    dialog->GetThreadInvoker().Post(&during, false);
    const bool result = dialog->ShowModal();

    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(modal) << "the server sees a modal dialog";
    EXPECT_EQ(written, 5) << "one screenshot per tab in " << shots;
    EXPECT_TRUE(result) << "Ok";
    EXPECT_TRUE(WinUi::IsWindowEnabled(owner->GetHandle()));
    EXPECT_FALSE(dialog->IsCreated());
}

} // namespace

// In a unity batch the next file's project headers come after this one: Xlib's
// macros that clash with their names end here.
#undef None
#undef Bool
#undef Status
