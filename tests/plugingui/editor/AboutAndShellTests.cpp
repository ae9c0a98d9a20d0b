/*
 * Checks what the editor says about itself and what it hands to the desktop. The about text is
 * compared directly with a table, and the commands that open files and web pages run against a
 * stub xdg-open, placed first in PATH, whose log the tests read back. The about window and its
 * message box run a modal loop, so the test queues a step on the host window's thread beforehand;
 * that step inspects the window and closes it. The text of message boxes is read from the captured
 * standard error, which is how a test tells the box from the skinned window.
 */
#include "tests/plugingui/PluginGUIFixture.h"

#include "datamodel/description/FilterProductInfo.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "skinui/loader/GUISkinAboutDialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace Orvel::Tests
{
namespace
{

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::GetMakerWebSite;

// One row of the about text table. With skinSelection off the expected text has no skin lines,
// even though the test gives the widget a comment and an engine version in every row.
struct SAboutCase
{
    const char* name;
    bool withProduct;
    const char* version;
    const char* maker;
    bool skinSelection;
    const char* skinName;
    const char* expected; // "$" stands for the maker's web site
};

class AboutText : public ::testing::TestWithParam<SAboutCase>
{
};

TEST_P(AboutText, ListsWhatIsKnown)
{
    const SAboutCase& c = GetParam();
    Audio::DSP::CFilterProductInfo product(c.maker, "Amp", c.version, "2026 Acme");
    Audio::Plugin::CGUIConnections connections;
    if (c.withProduct)
        connections.productInfo = &product;
    connections.options.skinSelection = c.skinSelection;
    CAudioPluginSkinGUI gui;
    gui.SetConnections(&connections);
    gui.GetSkinWidget().SetSkinName(c.skinName);
    // An empty author gets no line of its own; no expected text mentions one.
    gui.GetSkinWidget().SetSkinAuthor("");
    gui.GetSkinWidget().SetSkinComment("Dark");
    gui.GetSkinWidget().SetSkinEngineVersion("3.1");

    std::string title;
    std::string text = gui.MakeAboutText(title);
    std::string expected = c.expected;
    // Each expected text must hold a "$": without one, find gives npos and replace throws instead
    // of the test failing on a comparison.
    expected.replace(expected.find('$'), 1, GetMakerWebSite());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(title, c.withProduct ? "About Amp" : "About This Plug-in");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AboutText,
    ::testing::Values(
        SAboutCase{"Everything", true, "1.2", "Acme", true, "Night",
                   "Amp (v1.2), by Acme\nSkin: Night\nSkin comment: Dark\nOVML engine version: 3.1"
                   "\n\nCopyright 2026 Acme\n\nPowered by Zentrik\n$"},
        SAboutCase{"NoVersionNoMakerNoSkinName", true, "", "", true, "",
                   "Amp\nSkin comment: Dark\nOVML engine version: 3.1\n\nCopyright 2026 Acme\n\nPowered by Zentrik\n$"},
        SAboutCase{"NoProductNoSkinChoice", false, "", "", false, "Night", "This Plug-in\n\nPowered by Zentrik\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts a script named xdg-open in front of the real one, so that the commands leave a line in a
// log instead of opening anything on the desktop.
class ShellCommands : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        const std::string bin = (root / "bin").string();
        log = (root / "opened.txt").string();
        // The script appends its first argument as one line, so several calls add up in the same
        // log.
        WriteText(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The script's folder comes first because PATH is searched in order; the old entries stay
        // behind it so that other programs are still found.
        Set("PATH", (bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
    }

    // The lines the stub wrote, once there are `count` of them (or after 10 s), sorted.
    std::vector<std::string> Opened(std::size_t count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 1000; ++i)
        {
            std::istringstream text(ReadText(log));
            // The whole log is read again in each round, so the lines of the round before must go
            // or they would be counted twice.
            lines.clear();
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Sorting makes the result independent of which call wrote its line first; the expected
        // list is sorted for the same reason. After a timeout the caller gets the lines found so
        // far, and its comparison shows which are absent.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string log;
};

TEST_F(ShellCommands, ManualLegalFolderAndWebPagesGoToTheDesktopHandler)
{
    {
        CAudioPluginSkinGUI unconnected; // no data paths: nothing to open
        unconnected.OpenUserManual();
        unconnected.OpenLegalInformation();
    }
    MakeGUI();
    gui->GetUserManualAction().Execute();
    gui->GetLegalInformationAction().Execute();
    gui->GetCheckForUpdatesAction().Execute();
    gui->OpenSkinsWebPage();

    std::vector<std::string> expected = {settings->GetDataPath().GetManualFile(),
                                         settings->GetDataPath().GetLegalFolder(),
                                         std::string(GetMakerWebSite()) + "/?plugin",
                                         std::string(GetMakerWebSite()) + "/Skins/?plugin"};
    std::sort(expected.begin(), expected.end());
    // The wait ends at four lines, but the comparison is exact: a line logged by the unconnected
    // editor above would make it fail.
    EXPECT_EQ(Opened(4), expected);
}

TEST_F(PluginGUIFixture, AboutActionShowsTheBoxOnTheWindowsThread)
{
    MakeGUI();
    // Without a window the queued run cannot be posted: the action does not stay running.
    gui->GetAboutAction().Execute();
    EXPECT_FALSE(gui->GetAboutAction().IsRunning());

    // With a window there is a thread to post to, so the same action now stays running until Pump
    // has let the queued run show its box and finish.
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ::testing::internal::CaptureStderr();
    gui->GetAboutAction().Execute();
    EXPECT_TRUE(gui->GetAboutAction().IsRunning());
    Pump();
    const std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gui->GetAboutAction().IsRunning());
    EXPECT_NE(boxes.find("Powered by Zentrik"), std::string::npos) << boxes;
}

// Runs once inside the next modal loop of the window's thread.
class CAboutStep : public Core::ICommand
{
public:
    // The step is posted without handing over ownership, so the object must outlive the loop that
    // runs it; the test keeps it on its stack until after Pump.
    explicit CAboutStep(std::function<void()> step) : m_step(std::move(step)) {}
    void Execute() override { m_step(); }

private:
    std::function<void()> m_step;
};

// The about skin shows the product and skin variables through strings the test reads back.
constexpr const char* kAboutSkin =
    "<SKIN><MODEL><STRING id='name' default='$SOFTWARE_NAME$'/><STRING id='version' "
    "default='$SOFTWARE_VERSION$'/>"
    "<STRING id='copyright' default='$SOFTWARE_COPYRIGHT$'/><STRING id='skin' default='$SKIN_NAME$'/>"
    "<STRING id='author' default='$SKIN_AUTHOR$'/><STRING id='engine' "
    "default='$SKIN_ENGINE_VERSION$'/></MODEL>"
    "<COLUMN><TEXT string_id='name'/><TEXT string_id='version'/><TEXT string_id='copyright'/>"
    "<TEXT string_id='skin'/><TEXT string_id='author'/><TEXT string_id='engine'/></COLUMN></SKIN>";

// One row of the window table. Broken markup counts as no about skin: "<SKIN" leads to the message
// box just as an absent file does.
struct SAboutWindowCase
{
    const char* name;
    const char* aboutSkin; // null: no about file
    bool skinned;
};

class AboutWindow : public PluginGUIFixture, public ::testing::WithParamInterface<SAboutWindowCase>
{
};

// "About" shows the data folder's about skin in a window of its own with the product's
// and the editor skin's variables; without a usable about skin, the message box.
TEST_P(AboutWindow, ShowsTheAboutSkinOrElseTheBox)
{
    const SAboutWindowCase& c = GetParam();
    if (c.aboutSkin != nullptr)
        WriteText(settings->GetDataPath().GetAboutFile(), c.aboutSkin);
    MakeGUI();
    Audio::DSP::CFilterProductInfo product("Acme", "Amp", "1.2", "Copyright 2026 Acme");
    // Starts from the connections the editor already has, so that only the product differs.
    Audio::Plugin::CGUIConnections record = gui->GetConnections();
    record.productInfo = &product;
    gui->SetConnections(&record);
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    // An empty name and author are expected to show as "No Name" and "Unknown", while the engine
    // version passes through as it is.
    gui->GetSkinWidget().SetSkinName("");
    gui->GetSkinWidget().SetSkinAuthor("");
    gui->GetSkinWidget().SetSkinEngineVersion("3.1");

    std::vector<std::string> texts;
    bool owned = false;
    CAboutStep step(
        [&]
        {
            WinUi::HWND handle = WinUi::Testing::FindWindowByTitle("About Amp");
            auto* dialog =
                handle != nullptr
                    ? dynamic_cast<AppEngine::CGUISkinAboutDialog*>(GUI::GetWindowBaseFromWindow(handle))
                    : nullptr;
            // In the rows that end in the message box no such dialog is found, so texts stays
            // empty, which the test checks later.
            if (dialog != nullptr)
            {
                owned = WinUi::GetWindow(handle, WinUi::GW_OWNER) != nullptr;
                for (const char* id : {"name", "version", "copyright", "skin", "author", "engine"})
                {
                    auto* string = Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureString>(
                        dialog->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
                    // A string that is absent or has no value still adds an entry, so the list
                    // keeps six places and a mismatch shows which id failed.
                    texts.emplace_back(string != nullptr && string->GetValue() != nullptr ? string->GetValue()
                                                                                          : "<none>");
                }
            }
            // Closes whichever window is active other than the host, be it the about window or the
            // message box; otherwise the modal loop would have nothing to end it.
            if (WinUi::HWND active = WinUi::GetActiveWindow();
                active != nullptr && active != windows.back()->GetHandle())
                WinUi::Testing::RequestClose(active);
        });
    // Must be queued before DisplayAbout, whose modal loop is what runs it. The false leaves the
    // step, a local object, undeleted.
    windows.back()->GetThreadInvoker().Post(&step, false);
    ::testing::internal::CaptureStderr();
    gui->DisplayAbout();
    Pump();
    const std::string boxes = ::testing::internal::GetCapturedStderr();

    if (c.skinned)
    {
        EXPECT_EQ(texts, (std::vector<std::string>{"Amp", "1.2", "Copyright 2026 Acme", "No Name", "Unknown",
                                                   "3.1"}));
        EXPECT_TRUE(owned) << "the about window has no owner";
        EXPECT_EQ(boxes.find("Powered by Zentrik"), std::string::npos) << boxes;
    }
    else
    {
        EXPECT_TRUE(texts.empty());
        EXPECT_NE(boxes.find("Amp (v1.2), by Acme"), std::string::npos) << boxes;
    }
    // Holds for every row: the skinned window must be gone once closed, and the box rows must not
    // have left one behind.
    EXPECT_EQ(WinUi::Testing::FindWindowByTitle("About Amp"), nullptr) << "the about window stayed open";
    gui->Close();
}

INSTANTIATE_TEST_SUITE_P(Table, AboutWindow,
                         ::testing::Values(SAboutWindowCase{"AboutSkin", kAboutSkin, true},
                                           SAboutWindowCase{"BrokenAboutSkin", "<SKIN", false},
                                           SAboutWindowCase{"NoAboutFile", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Orvel::Tests
