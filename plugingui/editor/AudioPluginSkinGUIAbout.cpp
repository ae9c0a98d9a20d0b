// The informational commands of the editor: the about text, the manual, the
// legal folder and the maker's web pages, opened with the desktop's handler.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <filesystem>

#include "core/system/Process.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/dialogs/WindowUtilities.h"
#include "platform/winui/api/winui.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "skinui/loader/GUISkinAboutDialog.h"

#ifndef ORVEL_MAKER_WEB_SITE
// A build may define this macro beforehand to replace the address. The commands below append paths
// that begin with a slash, so the value must not end with one.
#define ORVEL_MAKER_WEB_SITE "https://www.example.org"
#endif

namespace Orvel::Audio::Plugin
{

namespace
{

// Building a std::string from a null pointer is undefined, so each product or skin text that may
// be null passes through here and becomes an empty string.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

const char* GetMakerWebSite()
{
    return ORVEL_MAKER_WEB_SITE;
}

// Returns the body and hands the window title back through the parameter. A product "Foo" with
// version "1.2" and manufacturer "Bar" gives the title "About Foo" and the first line "Foo (v1.2),
// by Bar"; an empty version or manufacturer drops its part together with the punctuation.
std::string CAudioPluginSkinGUI::MakeAboutText(std::string& title)
{
    const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo();
    const std::string name = product != nullptr ? Text(product->GetName()) : "This Plug-in";
    title = "About " + name;
    std::string text = name;
    if (product != nullptr)
    {
        if (const std::string version = Text(product->GetVersion()); !version.empty())
            text += " (v" + version + ")";
        if (const std::string maker = Text(product->GetManufacturer()); !maker.empty())
            text += ", by " + maker;
    }
    // The three skin lines vanish when their value is null or empty, whereas the engine version
    // line is written even if there is no version to show.
    if (m_connections.GetOptions().skinSelection)
    {
        auto line = [&text](const char* label, const char* value)
        {
            if (value != nullptr && value[0] != '\0')
                text += std::string(label) + value;
        };
        line("\nSkin: ", m_skinWidget->GetSkinName());
        line("\nSkin design: ", m_skinWidget->GetSkinAuthor());
        line("\nSkin comment: ", m_skinWidget->GetSkinComment());
        text += std::string("\nOVML engine version: ") + Text(m_skinWidget->GetSkinEngineVersion());
    }
    if (product != nullptr)
        text += "\n\nCopyright " + Text(product->GetCopyright());
    text += std::string("\n\nPowered by Zentrik\n") + GetMakerWebSite();
    return text;
}

// The skinned about window when the data folder has an about skin that opens;
// otherwise the about text in an information box.
void CAudioPluginSkinGUI::DisplayAbout()
{
    if (ShowAboutWindow())
        return;
    std::string title;
    const std::string text = MakeAboutText(title);
    WinUi::MessageBoxA(m_skinWidget->GetNativeHandle(), text.c_str(), title.c_str(),
                       WinUi::MB_OK | WinUi::MB_ICONINFORMATION | WinUi::MB_TOPMOST);
}

// Returns false whenever the skinned window cannot be shown, and by then nothing is visible, so
// DisplayAbout can fall back to the message box. True comes only after the modal loop has ended.
bool CAudioPluginSkinGUI::ShowAboutWindow()
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    if (paths == nullptr)
        return false;
    // With an error code the file test reports failure instead of throwing, so an unreadable path
    // counts as no about skin.
    std::error_code error;
    const char* file = paths->GetAboutFile();
    if (file == nullptr || !std::filesystem::is_regular_file(file, error))
        return false;
    // The zoom is a percentage and the dialog takes a factor: 150 becomes 1.5.
    AppEngine::CGUISkinAboutDialog dialog(file, GetEffectiveZoom() / 100.0);
    if (const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo())
    {
        dialog.SetProductInfo(*product);
        auto orDefault = [](const char* text, const char* fallback)
        { return text != nullptr && text[0] != '\0' ? text : fallback; };
        dialog.SetSkinVariable("SKIN_NAME", orDefault(m_skinWidget->GetSkinName(), "No Name"));
        dialog.SetSkinVariable("SKIN_AUTHOR", orDefault(m_skinWidget->GetSkinAuthor(), "Unknown"));
        dialog.SetSkinVariable("SKIN_ENGINE_VERSION", m_skinWidget->GetSkinEngineVersion());
    }
    // The window is created hidden and shown only after centring, so it does not appear in one
    // place and then jump to another.
    dialog.SetVisible(false);
    if (!dialog.Create(m_skinWidget->GetNativeHandle()))
        return false;
    GUI::CenterWindowOnOwner(dialog);
    dialog.SetVisible(true);
    dialog.RunModal(true);
    return true;
}

void CAudioPluginSkinGUI::OpenUserManual()
{
    // The manual is not tested for existence here; DoSetConnections does that when it sets the
    // enabled state of m_userManualAction.
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    System::OpenWithShell(paths != nullptr ? paths->GetManualFile() : "", nullptr);
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    System::OpenWithShell(paths != nullptr ? paths->GetLegalFolder() : "", nullptr);
}

void CAudioPluginSkinGUI::OpenWebSite()
{
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // for the whole call.
    System::OpenWithShell((std::string(GetMakerWebSite()) + "/?plugin").c_str(), nullptr);
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
    System::OpenWithShell((std::string(GetMakerWebSite()) + "/Skins/?plugin").c_str(), nullptr);
}

} // namespace Orvel::Audio::Plugin
