#include "hosting/common/PluginInfoFiles.h"

#include "hosting/vst2/VSTPluginIterator.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel::Audio::Hosting;
using Orvel::Audio::VSTHost::CVSTPluginPropertyValueFactory;

class PluginInfoFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-plgnfo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_info = m_root / "Plugins" / "VST";
        fs::create_directories(m_info);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Every file below the root, relative to it.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), m_root).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_root;
    fs::path m_info;
};

// A description whose plug-in throws while its value is made.
class CThrowingFactory : public CVSTPluginPropertyValueFactory
{
public:
    CThrowingFactory() : CVSTPluginPropertyValueFactory("Acme", "Bomb", "/x/Bomb.so", 0) {}
    Orvel::Audio::PluginHost::IAudioPluginPropertyValue* CreateValue(bool) const override
    {
        throw std::runtime_error("crash");
    }
};

TEST_F(PluginInfoFiles, FileNamesFromVendorAndName)
{
    struct SCase
    {
        const char* vendor;
        const char* name;
        const char* relative; // "" for no file
    };
    const SCase cases[] = {
        {"A/B", "C:D", "A B/C D [VST].plgnfo"},
        {"Acme", "x\\y\"z*?<>|", "Acme/x y z      [VST].plgnfo"},
        {"", "Bass", "Bass [VST].plgnfo"},
        {"   ", "Bass", "Bass [VST].plgnfo"},
        // Dots and spaces only would name this folder or its parent.
        {"..", "Bass", "Bass [VST].plgnfo"},
        {". .", "Bass", "Bass [VST].plgnfo"},
        {"...x", "Bass", "...x/Bass [VST].plgnfo"},
        {"Acme", "..", "Acme/.. [VST].plgnfo"},
        {"Acme", "", ""},
        {"Acme", " :/ ", ""},
        {"Acme", nullptr, ""},
    };
    for (const SCase& c : cases)
    {
        const std::string path = GetPluginInfoFilePath(m_info.c_str(), c.vendor, c.name, " [VST]");
        const std::string expected = *c.relative != '\0' ? (m_info / c.relative).string() : "";
        EXPECT_EQ(path, expected) << c.vendor << " / " << (c.name != nullptr ? c.name : "(null)");
    }
}

TEST_F(PluginInfoFiles, WrittenAndReadBackWithoutLoading)
{
    PlugDataSaver saver(m_info.c_str());
    saver.SetSuffix(" [VST]");
    // The module need not exist: the description is written without loading it.
    const CVSTPluginPropertyValueFactory bass("A/B", "C:D", "/opt/vst/Synths/Bass.so", 1234);
    saver.Execute(bass);
    EXPECT_TRUE(saver.HasWritten());
    const fs::path file = m_info / "A B" / "C D [VST].plgnfo";
    ASSERT_EQ(Files(), std::vector<std::string>{"Plugins/VST/A B/C D [VST].plgnfo"});
    std::stringstream content;
    content << std::ifstream(file).rdbuf();
    EXPECT_NE(content.str().find("applicative_type=\"AudioPlugin\""), std::string::npos) << content.str();

    PlugDataLoader loader("/opt/vst;/usr/lib/vst");
    std::unique_ptr<IAudioPluginPropertyValueFactory> read(loader.LoadPluginInfo(file.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "C:D");
    EXPECT_STREQ(read->GetId(), "1234");
    // Stored whole: the saver gives the value no plug-in folders.
    EXPECT_STREQ(read->GetModulePath(), "/opt/vst/Synths/Bass.so");
    EXPECT_STREQ(read->GetVendor(), "");
    EXPECT_EQ(read->CreateValue(false), nullptr);
    EXPECT_EQ(read->CreateValue(true), nullptr);
    std::unique_ptr<IAudioPluginPropertyValueFactory> copy(read->Clone());
    EXPECT_STREQ(copy->GetName(), "C:D");
    EXPECT_STREQ(copy->GetModulePath(), "/opt/vst/Synths/Bass.so");
    // The value read sees the loader's plug-in folders.
    auto* cloning = dynamic_cast<CCloningPluginPropertyValueFactory*>(read.get());
    ASSERT_NE(cloning, nullptr);
    auto* value = dynamic_cast<const Orvel::Audio::VSTHost::CVSTPluginPropertyValue*>(&cloning->GetValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetPluginFolders(), (std::vector<std::string>{"/opt/vst", "/usr/lib/vst"}));
    EXPECT_FALSE(value->GetPluginHolder());

}

TEST_F(PluginInfoFiles, PluginsOfOneNameKeepAFileEach)
{
    PlugDataSaver saver(m_info.c_str());
    saver.SetSuffix(" [VST]");
    PlugDataLoader loader("");
    // VST 2 names end at 31 characters: other modules, and other effects of one shell, share them.
    struct SPlugin
    {
        const char* path;
        int id;
        const char* file;
    };
    const SPlugin plugins[] = {
        {"/opt/vst/Bass.so", 0, "Acme/Bass [VST].plgnfo"},
        {"/opt/vst/Bass-mono.so", 0, "Acme/Bass (Bass-mono) [VST].plgnfo"},
        {"/opt/vst/Bass-mono.so", 7, "Acme/Bass (Bass-mono) 2 [VST].plgnfo"},
        {"/usr/lib/vst/Bass.so", 0, "Acme/Bass (Bass) [VST].plgnfo"},
    };
    for (const SPlugin& p : plugins)
    {
        saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", p.path, p.id));
        EXPECT_TRUE(saver.HasWritten()) << p.path;
    }
    // Scanned again (a module that changed): each replaces its own file only.
    for (const SPlugin& p : plugins)
        saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", p.path, p.id));
    std::vector<std::string> expected;
    for (const SPlugin& p : plugins)
        expected.push_back("Plugins/VST/" + std::string(p.file));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected);
    for (const SPlugin& p : plugins)
    {
        std::unique_ptr<IAudioPluginPropertyValueFactory> read(loader.LoadPluginInfo((m_info / p.file).c_str()));
        ASSERT_NE(read, nullptr) << p.file;
        EXPECT_STREQ(read->GetModulePath(), p.path) << p.file;
        EXPECT_EQ(read->GetId(), std::to_string(p.id)) << p.file;
    }
    // A file that does not read holds no plug-in: the name is free again.
    std::ofstream(m_info / "Acme" / "Lead [VST].plgnfo") << "not a description";
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Lead", "/opt/vst/Lead.so", 0));
    std::unique_ptr<IAudioPluginPropertyValueFactory> lead(
        loader.LoadPluginInfo((m_info / "Acme" / "Lead [VST].plgnfo").c_str()));
    ASSERT_NE(lead, nullptr);
    EXPECT_STREQ(lead->GetModulePath(), "/opt/vst/Lead.so");
}

TEST_F(PluginInfoFiles, NothingWrittenForUnusableDescriptionsAndNothingReadFromOtherFiles)
{
    PlugDataSaver saver(m_info.c_str());
    saver.SetSuffix(" [VST]");
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "", "/x/Empty.so", 0));
    EXPECT_FALSE(saver.HasWritten());
    // A negative ID of -1 makes no value.
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "None", "/x/None.so", -1));
    EXPECT_FALSE(saver.HasWritten());
    testing::internal::CaptureStdout();
    saver.Execute(CThrowingFactory());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plug-in crashed!\n");
    EXPECT_FALSE(saver.HasWritten());
    // A vendor of dots stays inside the information folder.
    saver.Execute(CVSTPluginPropertyValueFactory("..", "Dots", "/x/Dots.so", 0));
    EXPECT_TRUE(saver.HasWritten());
    EXPECT_EQ(Files(), std::vector<std::string>{"Plugins/VST/Dots [VST].plgnfo"});

    PlugDataLoader loader("");
    const struct
    {
        const char* name;
        const char* content;
    } files[] = {
        {"garbage.plgnfo", "not xml at all"},
        {"other.plgnfo", "<Export applicative_type=\"Preset\" data_type=\"\"><content/></Export>"},
        {"empty.plgnfo", ""},
    };
    for (const auto& f : files)
    {
        std::ofstream(m_info / f.name) << f.content;
        EXPECT_EQ(loader.LoadPluginInfo((m_info / f.name).c_str()), nullptr) << f.name;
    }
    EXPECT_EQ(loader.LoadPluginInfo((m_info / "missing.plgnfo").c_str()), nullptr);
    EXPECT_EQ(loader.LoadPluginInfo(nullptr), nullptr);
    // The loader is still usable after refusals.
    std::unique_ptr<IAudioPluginPropertyValueFactory> dots(loader.LoadPluginInfo((m_info / "Dots [VST].plgnfo").c_str()));
    ASSERT_NE(dots, nullptr);
    EXPECT_STREQ(dots->GetName(), "Dots");
}

TEST_F(PluginInfoFiles, OneModuleFileByTwoPathsIsOnePlugin)
{
    // Module files that exist: one reached by a link to it and by a linked
    // folder, and a copy of it, which is another module whatever it holds.
    fs::create_directories(m_root / "real");
    std::ofstream(m_root / "real" / "Bass.so") << "module";
    fs::copy_file(m_root / "real" / "Bass.so", m_root / "copy.so");
    fs::create_directories(m_root / "links");
    fs::create_symlink(m_root / "real" / "Bass.so", m_root / "links" / "Bass.so");
    fs::create_directory_symlink(m_root / "real", m_root / "linked");
    const std::string real = (m_root / "real" / "Bass.so").string();
    const std::string byLink = (m_root / "links" / "Bass.so").string();
    const std::string byFolder = (m_root / "linked" / "Bass.so").string();
    const std::string copy = (m_root / "copy.so").string();
    const fs::path plain = m_info / "Acme" / "Bass [VST].plgnfo";
    const fs::path qualified = m_info / "Acme" / "Bass (Bass) [VST].plgnfo";

    PlugDataLoader loader("");
    const auto held = [&](const fs::path& file)
    {
        std::unique_ptr<IAudioPluginPropertyValueFactory> read(loader.LoadPluginInfo(file.c_str()));
        return read != nullptr ? std::string(read->GetModulePath()) : std::string("(none)");
    };
    struct SStep
    {
        std::string path;
        std::vector<std::pair<fs::path, std::string>> files; // after the step, each file and its module
    };
    const SStep steps[] = {
        {real, {{plain, real}}},
        // The same file by other paths replaces its own description.
        {byLink, {{plain, byLink}}},
        {byFolder, {{plain, byFolder}}},
        // Another file of that name keeps its own.
        {copy, {{plain, byFolder}, {m_info / "Acme" / "Bass (copy) [VST].plgnfo", copy}}},
    };
    PlugDataSaver saver(m_info.c_str());
    saver.SetSuffix(" [VST]");
    for (const SStep& step : steps)
    {
        saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", step.path, 0));
        EXPECT_TRUE(saver.HasWritten()) << step.path;
        std::vector<std::string> expected;
        for (const auto& [file, module] : step.files)
        {
            expected.push_back(fs::relative(file, m_root).string());
            EXPECT_EQ(held(file), module) << step.path;
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> infos = Files();
        infos.erase(std::remove_if(infos.begin(), infos.end(),
                                   [](const std::string& file) { return file.rfind("Plugins/", 0) != 0; }),
                    infos.end());
        EXPECT_EQ(infos, expected) << step.path;
    }

    // Described before under a later name while the first was taken: its
    // file moves to the first name free, and only one is left.
    fs::remove_all(m_info);
    fs::create_directories(m_info);
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", copy, 0));
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", real, 0));
    ASSERT_EQ(held(qualified), real);
    fs::remove(plain);
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", byLink, 0));
    EXPECT_EQ(held(plain), byLink);
    EXPECT_FALSE(fs::exists(qualified));
    // Another identifier in the same file is another plug-in.
    saver.Execute(CVSTPluginPropertyValueFactory("Acme", "Bass", real, 7));
    EXPECT_EQ(held(plain), byLink);
    EXPECT_EQ(held(qualified), real);
}

} // namespace
