// The network device's settings dialog on a real X server: the device's settings in
// the skin's model, what "Ok", "Cancel" and the close box write back, the rows that
// the scopes, the send switch and the device's capabilities show, the title, a skin
// that does not load, and the control panel hook. A screenshot of the opened dialog
// is kept in screenshots/ of the working directory for review. Needs DISPLAY (the
// X11* suites run under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../datamodel/CaptureTestHelpers.h"
#include "app/NetworkAudioDevicePrefsDialog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/core/light/LightWidget.h"
#include "platform/winui/queue/testing.h"
#include "skin/model/SkinModel.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace
{

namespace W = Orvel::WinUi;
namespace Obj = Orvel::DataModel::Objects;
using Orvel::Audio::IO::CNetworkAudioDevice;
using Orvel::Audio::IO::CNetworkAudioDevicePrefsDialog;

class X11NetworkPrefsDialog : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Settings unlike the skin's defaults, so that the copy shows.
        device.SetDisplayName("Studio B");
        device.SetServerLocal(false);
        device.SetServerPort(9100);
        device.SetServerResamplingQuality(2);
        device.SetServerUPnPEnabled(true);
        device.SetClientEnabled(true);
        device.SetClientLocal(true);
        device.SetClientPort(9200);
        device.SetClientHostName("mixer.local");
        device.SetClientAudioCompression(3);
        device.GetChangeEvent()->Connect(&notifications);
    }
    void TearDown() override
    {
        if (!IsSkipped())
            device.GetChangeEvent()->Disconnect(&notifications);
        X11PeerFixture::TearDown();
    }

    // Creates the dialog, shows it and waits until the server has it mapped.
    void Open(CNetworkAudioDevicePrefsDialog& dialog)
    {
        dialog.GetSkinWidget().SetShowMessages(false);
        dialog.SetVisible(false);
        ASSERT_TRUE(dialog.Create(W::HWND(nullptr)));
        dialog.SetPosition({200, 150});
        dialog.SetVisible(true);
        xwindow = WaitMapped(dialog.GetHandle());
        ASSERT_NE(xwindow, 0u);
        Settle();
    }
    static Obj::ICaptureParam* Param(CNetworkAudioDevicePrefsDialog& dialog, const char* id)
    {
        return Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(
            dialog.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
    }
    static Obj::ICaptureString* String(CNetworkAudioDevicePrefsDialog& dialog, const char* id)
    {
        return Orvel::Runtime::GetInterfaceAs<Obj::ICaptureString>(
            dialog.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
    }
    static void Run(CNetworkAudioDevicePrefsDialog& dialog, const char* actionId)
    {
        auto* action = Orvel::Runtime::GetInterfaceAs<Obj::IConstAction>(
            dialog.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject(actionId));
        ASSERT_NE(action, nullptr) << actionId;
        const_cast<Obj::IConstAction*>(action)->Execute();
    }
    // Whether a cell of the skin is shown, read through its published display property.
    static bool Shown(CNetworkAudioDevicePrefsDialog& dialog, const char* cell)
    {
        Obj::ICaptureParam* display = Param(dialog, (std::string(cell) + ".display").c_str());
        EXPECT_NE(display, nullptr) << cell;
        return display != nullptr && display->GetValue() != 0.0;
    }
    // Pumps until the dialog's window is gone (its closing is posted).
    static bool Closed(CNetworkAudioDevicePrefsDialog& dialog)
    {
        for (const Orvel::Tests::CDeadline limit; (dialog.GetHandle() != nullptr) && !limit.Passed();)
            Pump();
        return dialog.GetHandle() == nullptr;
    }
    static Orvel::GUI::ILightWidget* FindInvisibleButton(Orvel::GUI::ILightWidget& widget)
    {
        if (dynamic_cast<Orvel::DataModel::GUIWidgets::CGUIInvisibleParamButton*>(&widget) != nullptr)
            return &widget;
        if (auto* container = dynamic_cast<Orvel::GUI::CLightWidget*>(&widget))
            for (std::size_t i = 0; i < container->GetChildCount(); ++i)
                if (Orvel::GUI::ILightWidget* found = FindInvisibleButton(*container->GetChildAt(i)))
                    return found;
        return nullptr;
    }

    // The top edges (client coordinates) of the controls of a class ("ComboBox",
    // "Edit", "Button") shown in the dialog, top to bottom; a row hidden by the
    // layout shows none of its controls.
    static std::vector<int> ShownControlTops(W::HWND dialog, const char* className = "ComboBox")
    {
        std::vector<int> tops;
        W::RECT client{};
        W::GetWindowRect(dialog, &client);
        const auto visit = [&](auto&& self, W::HWND parent) -> void
        {
            for (W::HWND child = W::GetWindow(parent, W::GW_CHILD); child != nullptr;
                 child = W::GetWindow(child, W::GW_HWNDNEXT))
            {
                char name[32] = {};
                W::GetClassNameA(child, name, sizeof name);
                W::RECT rect{};
                if (std::string(name) == className && W::IsWindowVisible(child) && W::GetWindowRect(child, &rect))
                {
                    // Inside the dialog and not collapsed: a real row on screen.
                    EXPECT_GT(rect.bottom - rect.top, 10);
                    EXPECT_GE(rect.top, client.top);
                    EXPECT_LE(rect.bottom, client.bottom);
                    tops.push_back(rect.top - client.top);
                }
                self(self, child);
            }
        };
        visit(visit, dialog);
        std::sort(tops.begin(), tops.end());
        return tops;
    }

    CNetworkAudioDevice device;
    Orvel::Tests::CCountingCommand notifications;
    ::Window xwindow = 0;
};

TEST_F(X11NetworkPrefsDialog, OpensWithTheDeviceSettingsAndOkWithoutEditsWritesNothing)
{
    CNetworkAudioDevicePrefsDialog dialog(&device);
    Open(dialog);
    EXPECT_STREQ(dialog.GetTitle(), "Vantrel Slave Settings");
    ASSERT_NE(String(dialog, "nickname"), nullptr);
    EXPECT_STREQ(String(dialog, "nickname")->GetValue(), "Studio B");
    EXPECT_STREQ(String(dialog, "send_hostname")->GetValue(), "mixer.local");
    const struct
    {
        const char* id;
        double value;
    } copied[] = {{"rcv_scope", 1},   {"rcv_port", 9100}, {"rcv_resampling_quality", 2}, {"rcv_upnp_enabled", 1},
                  {"send_enabled", 1}, {"send_scope", 0}, {"send_port", 9200},           {"send_compression", 3},
                  {"has_buffer_size", 0}, {"has_drift_comp", 0}, {"dirty", 0}};
    for (const auto& entry : copied)
    {
        ASSERT_NE(Param(dialog, entry.id), nullptr) << entry.id;
        EXPECT_DOUBLE_EQ(Param(dialog, entry.id)->GetValue(), entry.value) << entry.id;
    }
    // The window takes the skin's size, which is wider than tall.
    EXPECT_EQ(dialog.GetSize().width, 320);
    EXPECT_GT(dialog.GetSize().height, 100);

    const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 20; ++i)
        Settle();
    EXPECT_TRUE(W::Testing::SnapshotPng(dialog.GetHandle(), (folder / "network-device-settings.png").c_str()));

    device.SetServerPort(9101); // what the dialog would overwrite, were it dirty
    Run(dialog, "Apply");
    ASSERT_TRUE(Closed(dialog));
    EXPECT_EQ(device.GetServerPort(), 9101);
    EXPECT_EQ(notifications.GetCount(), 0);
}

TEST_F(X11NetworkPrefsDialog, EditsAreKeptByOkAndTheCloseBoxAndDroppedByCancel)
{
    // How each dialog ends: the edit is kept (and notified) or not.
    const struct
    {
        const char* name;
        int ending; // 0 "Ok", 1 close box, 2 "Cancel"
        bool kept;
    } cases[] = {{"ok", 0, true}, {"close box", 1, true}, {"cancel", 2, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        device.SetServerPort(9100);
        device.SetClientHostName("mixer.local");
        const int notifiedBefore = notifications.GetCount();
        CNetworkAudioDevicePrefsDialog dialog(&device);
        Open(dialog);
        // Halves go away from zero on the way into the integer parameter and back.
        Param(dialog, "rcv_port")->SetValue(8999.5);
        String(dialog, "send_hostname")->SetValue("10.0.0.7");
        Settle();
        EXPECT_DOUBLE_EQ(Param(dialog, "dirty")->GetValue(), 1.0);
        if (test.ending == 0)
            Run(dialog, "Apply");
        else if (test.ending == 1)
            W::Testing::RequestClose(dialog.GetHandle());
        else
            Run(dialog, "Cancel");
        ASSERT_TRUE(Closed(dialog));
        EXPECT_EQ(device.GetServerPort(), test.kept ? 9000 : 9100);
        EXPECT_EQ(device.GetClientHostName(), test.kept ? "10.0.0.7" : "mixer.local");
        EXPECT_EQ(notifications.GetCount() - notifiedBefore, test.kept ? 1 : 0);
    }
}

TEST_F(X11NetworkPrefsDialog, RowsFollowTheScopesTheSendSwitchAndTheDeviceCapabilities)
{
    {
        CNetworkAudioDevicePrefsDialog dialog(&device);
        Open(dialog);
        // The receiving scope is "Network": the UPnP row shows until "Local Host".
        EXPECT_TRUE(Shown(dialog, "rcv_upnp_cell"));
        // On screen, below "Resampling:": receiving scope, resampling, UPnP, then the
        // send section's scope and compression, each on a row of its own.
        const std::vector<int> opened = ShownControlTops(dialog.GetHandle());
        ASSERT_EQ(opened.size(), 5u) << "no drift compensation row";
        EXPECT_EQ(ShownControlTops(dialog.GetHandle(), "Edit").size(), 3u)
            << "display name and the two ports; no buffer size row";
        EXPECT_EQ(std::adjacent_find(opened.begin(), opened.end()), opened.end()) << "rows overlap";
        const int openedHeight = dialog.GetSize().height;
        Param(dialog, "rcv_scope")->SetValue(0.0);
        EXPECT_FALSE(Shown(dialog, "rcv_upnp_cell"));
        Settle();
        // The UPnP row gives its room back: the send section moves up, the dialog shrinks.
        const std::vector<int> local = ShownControlTops(dialog.GetHandle());
        ASSERT_EQ(local.size(), 4u);
        EXPECT_EQ(local[0], opened[0]);
        const int rowPitch = opened[2] - opened[1];
        EXPECT_EQ(local[2], opened[3] - rowPitch) << "the send section moves up by one row";
        EXPECT_EQ(local[3], opened[4] - rowPitch);
        EXPECT_LT(dialog.GetSize().height, openedHeight);
        // Sending to "Local Host": no host name row until "Network".
        EXPECT_TRUE(Shown(dialog, "send_to_cell"));
        EXPECT_FALSE(Shown(dialog, "send_hostname_cell"));
        Param(dialog, "send_scope")->SetValue(1.0);
        EXPECT_TRUE(Shown(dialog, "send_hostname_cell"));
        Settle();
        // The host name row (an edit box) pushes "Compression:" down by one row.
        const std::vector<int> withHost = ShownControlTops(dialog.GetHandle());
        ASSERT_EQ(withHost.size(), 4u);
        EXPECT_EQ(withHost[3], local[3] + rowPitch);
        EXPECT_EQ(ShownControlTops(dialog.GetHandle(), "Edit").size(), 4u);
        // The device offers neither buffer size nor drift compensation.
        EXPECT_FALSE(Shown(dialog, "buffer_size_cell"));
        EXPECT_FALSE(Shown(dialog, "drift_comp_cell"));

        // A real click on the "SEND TO" title switches sending off and hides the section.
        Orvel::GUI::ILightWidget* title = FindInvisibleButton(dialog.GetSkinWidget().GetRootLightWidget());
        ASSERT_NE(title, nullptr);
        const Orvel::Core::C2DPoint at = title->GetAbsolutePosition();
        ASSERT_GT(title->GetSize().width, 0);
        // It covers the "SEND TO" text exactly: the text is the light widget before it.
        auto* container = dynamic_cast<Orvel::GUI::CLightWidget*>(title->GetParent());
        ASSERT_NE(container, nullptr);
        std::size_t index = 0;
        while (index < container->GetChildCount() && container->GetChildAt(index) != title)
            ++index;
        ASSERT_GT(index, 0u);
        Orvel::GUI::ILightWidget* text = container->GetChildAt(index - 1);
        EXPECT_EQ(title->GetPosition(), text->GetPosition());
        EXPECT_EQ(title->GetSize(), text->GetSize());
        EXPECT_GT(text->GetSize().width, 30);
        int originX = 0, originY = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
        XTestFakeMotionEvent(m_peer, -1, originX + at.x + 3, originY + at.y + 3, 0);
        Settle();
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        Settle();
        EXPECT_DOUBLE_EQ(Param(dialog, "send_enabled")->GetValue(), 0.0);
        EXPECT_FALSE(Shown(dialog, "send_to_cell"));
        Settle();
        EXPECT_EQ(ShownControlTops(dialog.GetHandle()).size(), 2u) << "the send section left the screen";
        // Ticked again with a click on the box (the topmost push button or check box),
        // the section comes back in its place.
        W::HWND box = nullptr;
        W::RECT boxRect{};
        const auto findBox = [&](auto&& self, W::HWND parent) -> void
        {
            for (W::HWND control = W::GetWindow(parent, W::GW_CHILD); control != nullptr;
                 control = W::GetWindow(control, W::GW_HWNDNEXT))
            {
                char name[32] = {};
                W::GetClassNameA(control, name, sizeof name);
                W::RECT rect{};
                if (std::string(name) == "Button" && W::IsWindowVisible(control) && W::GetWindowRect(control, &rect) &&
                    (box == nullptr || rect.top < boxRect.top))
                {
                    box = control;
                    boxRect = rect;
                }
                self(self, control);
            }
        };
        findBox(findBox, dialog.GetHandle());
        ASSERT_NE(box, nullptr);
        XTestFakeMotionEvent(m_peer, -1, (boxRect.left + boxRect.right) / 2, (boxRect.top + boxRect.bottom) / 2, 0);
        Settle();
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        Settle();
        EXPECT_DOUBLE_EQ(Param(dialog, "send_enabled")->GetValue(), 1.0);
        EXPECT_EQ(ShownControlTops(dialog.GetHandle()), withHost);
        // And unticked by the box, gone again.
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        Settle();
        EXPECT_DOUBLE_EQ(Param(dialog, "send_enabled")->GetValue(), 0.0);
        EXPECT_EQ(ShownControlTops(dialog.GetHandle()).size(), 2u);
        Run(dialog, "Cancel");
        ASSERT_TRUE(Closed(dialog));
    }

    // Offered capabilities show their rows with the device's values.
    device.SetOffersPreferredBufferSize(true);
    device.SetBufferSize(256);
    device.SetOffersDriftCompensation(true);
    device.SetDriftCompensation(true);
    CNetworkAudioDevicePrefsDialog dialog(&device);
    Open(dialog);
    EXPECT_TRUE(Shown(dialog, "buffer_size_cell"));
    EXPECT_TRUE(Shown(dialog, "drift_comp_cell"));
    Settle();
    EXPECT_EQ(ShownControlTops(dialog.GetHandle()).size(), 6u) << "the drift compensation row on screen";
    EXPECT_EQ(ShownControlTops(dialog.GetHandle(), "Edit").size(), 4u) << "the buffer size row on screen";
    EXPECT_DOUBLE_EQ(Param(dialog, "buffer_size")->GetValue(), 256.0);
    EXPECT_DOUBLE_EQ(Param(dialog, "drift_comp_enabled")->GetValue(), 1.0);
    Param(dialog, "buffer_size")->SetValue(512.0);
    Param(dialog, "drift_comp_enabled")->SetValue(0.0);
    Run(dialog, "Apply");
    ASSERT_TRUE(Closed(dialog));
    EXPECT_EQ(device.GetBufferSize(), 512);
    EXPECT_FALSE(device.GetDriftCompensation());
}

TEST_F(X11NetworkPrefsDialog, ReturnPressesOk)
{
    CNetworkAudioDevicePrefsDialog dialog(&device);
    Open(dialog);
    Param(dialog, "rcv_port")->SetValue(9001.0);
    Settle();
    // The pointer over the dialog's margin gives it the keyboard (no window manager).
    int originX = 0, originY = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
    XTestFakeMotionEvent(m_peer, -1, originX + 5, originY + 5, 0);
    Settle();
    XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, XK_Return), True, 0);
    XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, XK_Return), False, 0);
    Settle();
    ASSERT_TRUE(Closed(dialog));
    EXPECT_EQ(device.GetServerPort(), 9001);
    EXPECT_EQ(notifications.GetCount(), 1);
}

TEST_F(X11NetworkPrefsDialog, TitleFallbackAndASkinThatDoesNotLoad)
{
    {
        // A skin without a name leaves the fallback title.
        CNetworkAudioDevicePrefsDialog dialog(&device);
        std::string text = CNetworkAudioDevicePrefsDialog::MakeSkinText("x");
        text.replace(text.find(" name=\"x Settings\""), std::string(" name=\"x Settings\"").size(), "");
        dialog.SetSkinText(text);
        Open(dialog);
        EXPECT_STREQ(dialog.GetTitle(), "Network Device Settings");
        Run(dialog, "Apply");
        ASSERT_TRUE(Closed(dialog));
    }
    // A broken skin: creation fails, no window stays, nothing is written.
    CNetworkAudioDevicePrefsDialog dialog(&device);
    dialog.GetSkinWidget().SetShowMessages(false);
    dialog.SetSkinText("<SKIN><ROW></SKIN>");
    dialog.SetVisible(false);
    EXPECT_FALSE(dialog.Create(W::HWND(nullptr)));
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    dialog.RunModal(true); // returns at once without a window
    EXPECT_EQ(device.GetServerPort(), 9100);
    EXPECT_EQ(notifications.GetCount(), 0);
}

void CountNetworkPanelCalls(CNetworkAudioDevice&, void* parent)
{
    ++*static_cast<int*>(parent);
}

TEST_F(X11NetworkPrefsDialog, TheControlPanelRunsTheRegisteredHook)
{
    const auto previous = Orvel::Audio::IO::SetNetworkControlPanelHook(nullptr);
    EXPECT_EQ(device.ShowControlPanel(nullptr), 0) << "without a hook nothing is shown";
    int calls = 0;
    Orvel::Audio::IO::SetNetworkControlPanelHook(&CountNetworkPanelCalls);
    EXPECT_EQ(device.ShowControlPanel(&calls), 0);
    EXPECT_EQ(calls, 1);
    // The application's registration installs the dialog in place of the test's hook.
    Orvel::Audio::IO::RegisterNetworkAudioDevicePrefsDialog();
    EXPECT_NE(Orvel::Audio::IO::SetNetworkControlPanelHook(previous), &CountNetworkPanelCalls);
}

} // namespace
