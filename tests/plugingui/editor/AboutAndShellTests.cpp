#include "tests/plugingui/PluginGUIFixture.h"
#include "tests/common/WaitFor.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace Orvel::Tests
{
namespace
{

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::GetMakerWebSite;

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
    gui.GetSkinWidget().SetSkinAuthor("");
    gui.GetSkinWidget().SetSkinComment("Dark");
    gui.GetSkinWidget().SetSkinEngineVersion("3.1");

    std::string title;
    std::string text = gui.MakeAboutText(title);
    std::string expected = c.expected;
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

class ShellCommands : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        PluginGUIFixture::SetUp();
        const std::string bin = (root / "bin").string();
        log = (root / "opened.txt").string();
        WriteText(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        Set("PATH", (bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
    }

    // The lines the stub wrote, once there are `count` of them (or after 10 s), sorted.
    std::vector<std::string> Opened(std::size_t count)
    {
        std::vector<std::string> lines;
        for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
        {
            std::istringstream text(ReadText(log));
            lines.clear();
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
    EXPECT_EQ(Opened(4), expected);
}

TEST_F(PluginGUIFixture, AboutActionShowsTheBoxOnTheWindowsThread)
{
    MakeGUI();
    // Without a window the queued run cannot be posted: the action does not stay running.
    gui->GetAboutAction().Execute();
    EXPECT_FALSE(gui->GetAboutAction().IsRunning());

    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    ::testing::internal::CaptureStderr();
    gui->GetAboutAction().Execute();
    EXPECT_TRUE(gui->GetAboutAction().IsRunning());
    Pump();
    const std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gui->GetAboutAction().IsRunning());
    EXPECT_NE(boxes.find("Powered by Zentrik"), std::string::npos) << boxes;
}

} // namespace
} // namespace Orvel::Tests
