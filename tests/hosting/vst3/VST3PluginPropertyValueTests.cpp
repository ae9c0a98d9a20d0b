// A VST 3 plug-in in a plug-in slot: its record, the bundle found again after
// a move, the descriptions of a bundle's classes. The bundles are copies of
// the test bundles placed in VST 3 folders of the test's own ($VST3_PATH).

#include "core/objects/NamedAttributes.h"
#include "hosting/vst3/VST3PluginIterator.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "hosting/vst3/VST3ScanFormat.h"
#include "hosting/common/PluginScanner.h"
#include "core/objects/MessageLog.h"
#include "pluginhost/PluginLoadErrors.h"
#include "serialization/XmlDataObject.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VST3Host;
using Orvel::Audio::PluginHost::ErrorReporter;
using Orvel::Platform::VST3::CVST3ClassID;
using Orvel::Serialization::CXmlDataObject;
namespace fs = std::filesystem;

// The audio-module class of TestVst3Slot, in the identifier's byte order.
constexpr const char* kSlotClass = "4F52564C545633010000003000000001";
constexpr const char* kOtherClass = "4F52564C545633010000003100000001";

CVST3ClassID VST3ValueClass(const char* text)
{
    CVST3ClassID id;
    EXPECT_TRUE(CVST3ClassID::FromString(text, id));
    return id;
}

class VST3PluginValue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-vst3value-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const char* old = std::getenv("VST3_PATH");
        m_oldPath = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        fs::create_directories(m_root / "A");
        fs::create_directories(m_root / "B");
        setenv("VST3_PATH", ((m_root / "A").string() + ":" + (m_root / "B").string()).c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldPath)
            setenv("VST3_PATH", m_oldPath->c_str(), 1);
        else
            unsetenv("VST3_PATH");
        fs::remove_all(m_root);
    }

    // Copies a test bundle to root/relative (a "Name.vst3" path), its binary
    // renamed after the new bundle; returns the full path.
    std::string Place(const char* bundle, const std::string& relative)
    {
        const fs::path target = m_root / relative;
        fs::create_directories(target / "Contents/x86_64-linux");
        fs::copy_file(TestVst3BinaryPath(bundle),
                      target / "Contents/x86_64-linux" / (target.stem().string() + ".so"));
        return target.string();
    }
    std::string Full(const std::string& relative) const { return (m_root / relative).string(); }

    static std::string Write(const Orvel::Serialization::ISerialize& value,
                             Orvel::Serialization::EXmlValuesLayout layout = Orvel::Serialization::kValuesAsAttributes)
    {
        CXmlDataObject data("Value", layout);
        EXPECT_TRUE(value.Serialize(data));
        char* text = nullptr;
        data.SaveToText(text);
        const std::string result = text;
        delete[] text;
        return result;
    }
    static bool Read(Orvel::Serialization::IDeSerialize& value, const std::string& xml,
                     const Orvel::Core::IConstNamedAttributes* context = nullptr)
    {
        CXmlDataObject data("Value");
        EXPECT_TRUE(data.LoadFromText(xml.c_str()));
        data.SetContext(context);
        return value.DeSerialize(data);
    }
    // A record of the stereo class at the stored path, with a kept state.
    static std::string Record(const char* storedPath, const char* id = kSlotClass)
    {
        return std::string("<Value type=\"vst3\" path=\"") + storedPath + "\" pluginID=\"" + id +
               "\" savedState=\"1\" pluginName=\"Old Name\"><plugin" + id +
               " version=\"1\" bypassed=\"1\" chunk=\"\" extra=\"7\"/></Value>";
    }
    static std::size_t ReportedLines() { return ErrorReporter::GetInstance().GetReportLines().size(); }

    fs::path m_root;
    std::optional<std::string> m_oldPath;
};

TEST_F(VST3PluginValue, RecordKeepsItsKeyOrderAndLoadsTheClassBack)
{
    const std::string path = Place("TestVst3Slot", "A/Synths/Bass.vst3");
    CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(path, VST3ValueClass(kSlotClass)));
    EXPECT_EQ(value.GetPluginID(), kSlotClass);
    EXPECT_EQ(value.GetStoredPath(), "Synths/Bass");

    // Elements per value show the order of the keys; the state object is the plug-in's own.
    const std::string xml = Write(value, Orvel::Serialization::kValuesAsTypedElements);
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Value>"
        "<OBJECT name=\"ioMap\"><INTEGER name=\"inputsCount\">-1</INTEGER>"
        "<INTEGER name=\"outputsCount\">-1</INTEGER><BOOL name=\"muteUnusedChannels\">0</BOOL></OBJECT>"
        "<DOUBLE name=\"oversamplingRatio\">1</DOUBLE><INTEGER name=\"oversamplingQuality\">1</INTEGER>"
        "<BOOL name=\"infiniteTail\">0</BOOL><INTEGER name=\"latency\">-1</INTEGER>"
        "<STRING name=\"type\">vst3</STRING><STRING name=\"path\">Synths/Bass</STRING>"
        "<STRING name=\"pluginID\">4F52564C545633010000003000000001</STRING><BOOL name=\"savedState\">1</BOOL>"
        "<OBJECT name=\"plugin4F52564C545633010000003000000001\"><INTEGER name=\"version\">1</INTEGER>"
        "<BOOL name=\"bypassed\">0</BOOL><DATA name=\"chunk\">";
    const std::string tail = "</OBJECT><STRING name=\"pluginName\">Test VST3 Plug-in 2</STRING>"
                             "<BOOL name=\"autoScaleEditor\">0</BOOL></Value>";
    EXPECT_EQ(xml.substr(0, head.size()), head);
    ASSERT_GE(xml.size(), tail.size());
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
    EXPECT_NE(xml.find("name=\"controllerChunk\""), std::string::npos);

    CVST3PluginPropertyValue read;
    ASSERT_TRUE(Read(read, Write(value)));
    ASSERT_NE(read.GetPlugin(), nullptr);
    EXPECT_EQ(read.GetPluginPath(), path);
    EXPECT_EQ(read.GetClassID(), value.GetClassID());
}

TEST_F(VST3PluginValue, StoredPathIsFoundInTheFoldersOrByNameOrInARenamedBundle)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> placed; // bundle, where
        const char* expected;                                     // "" when missing
    } cases[] = {
        {{{"TestVst3Slot", "B/Synths/Bass.vst3"}}, "B/Synths/Bass.vst3"}, // the second folder holds it
        {{{"TestVst3Slot", "B/Moved/Deep/Bass.vst3"}}, "B/Moved/Deep/Bass.vst3"}, // the bundle by its name
        // A renamed bundle must list the class; Ba (2 equal characters) and
        // another extension are never candidates.
        {{{"TestVst3SlotOther", "B/x/Bas1.vst3"}, {"TestVst3Slot", "B/y/Bas2.vst3"}}, "B/y/Bas2.vst3"},
        // The cached Bas2.vst3 is gone now and not taken.
        {{{"TestVst3Slot", "B/z/Ba.vst3"}, {"TestVst3Slot", "B/z/Bass2.so"}}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        fs::remove_all(m_root / "B");
        fs::create_directories(m_root / "B");
        for (const auto& [bundle, where] : c.placed)
            Place(bundle, where);
        const std::string stored = c.expected == std::string("B/Synths/Bass.vst3") ? "Synths/Bass" : "Bass";
        const std::size_t reported = ReportedLines();
        CVST3PluginPropertyValue value;
        Read(value, Record(stored.c_str()));
        const bool found = c.expected[0] != '\0';
        EXPECT_EQ(value.GetPlugin() != nullptr, found);
        EXPECT_EQ(ReportedLines() > reported, !found);
        EXPECT_EQ(value.GetPluginID(), kSlotClass);
        if (found)
        {
            EXPECT_EQ(value.GetPluginPath(), Full(c.expected));
            if (stored == "Bass")
            {
                EXPECT_EQ(CVST3PluginPropertyValue::GetRelocationCache().Find("Bass.vst3"), Full(c.expected));
            }
            // The kept state went to the plug-in: the record's bypass.
            CXmlDataObject state("S");
            ASSERT_TRUE(value.GetPlugin()->Serialize(state));
            bool bypassed = false;
            EXPECT_TRUE(state.ReadBool("bypassed", bypassed));
            EXPECT_TRUE(bypassed);
        }
        else
        {
            EXPECT_TRUE(value.HasSavedState());
            EXPECT_EQ(value.GetPluginPath(), "Bass.vst3");
        }
    }
}

TEST_F(VST3PluginValue, WithoutExternalResourcesNothingLoadsAndTheStateIsSavedAgain)
{
    Place("TestVst3Slot", "B/Moved/Bass.vst3"); // would be found by a search
    Orvel::Core::CNamedAttributes context;
    context.SetValue("loadExternalResources", "false");
    const std::size_t reported = ReportedLines();
    CVST3PluginPropertyValue value;
    EXPECT_TRUE(Read(value, Record("Gone/Bass"), &context));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_EQ(value.GetPluginPath(), "Gone/Bass.vst3");
    EXPECT_EQ(value.GetPluginName(), "Old Name");
    EXPECT_EQ(ReportedLines(), reported);
    EXPECT_EQ(Write(value), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Value oversamplingRatio=\"1\" "
                            "oversamplingQuality=\"1\" infiniteTail=\"0\" latency=\"-1\" type=\"vst3\" "
                            "path=\"Gone/Bass\" pluginID=\"4F52564C545633010000003000000001\" savedState=\"1\" "
                            "pluginName=\"Old Name\" autoScaleEditor=\"0\"><ioMap inputsCount=\"-1\" "
                            "outputsCount=\"-1\" muteUnusedChannels=\"0\"/>"
                            "<plugin4F52564C545633010000003000000001 version=\"1\" bypassed=\"1\" chunk=\"\"/>"
                            "</Value>");

    // An identifier text of another length leaves the class as it was.
    for (const char* id : {"4F52564C54563301000000300000000", "4F52564C5456330100000030000000011", ""})
    {
        SCOPED_TRACE(id);
        CVST3PluginPropertyValue other;
        Read(other, std::string("<Value path=\"Gone/Bass\" pluginID=\"") + id + "\" savedState=\"0\"/>", &context);
        EXPECT_EQ(other.GetPluginPath(), "Gone/Bass.vst3");
        EXPECT_FALSE(other.GetClassID().IsValid());
    }
    CVST3PluginPropertyValue noID;
    EXPECT_FALSE(Read(noID, "<Value path=\"Gone/Bass\" savedState=\"0\"/>", &context)); // incomplete
}

TEST_F(VST3PluginValue, DescriptionsOfABundleAndTheValuesTheyMake)
{
    const std::string path = Place("TestVst3Slot", "A/Pad.vst3");
    CVST3PluginIterator plugins(path.c_str());
    std::vector<std::string> ids;
    const Orvel::Audio::Hosting::IAudioPluginPropertyValueFactory* first = nullptr;
    for (plugins.First(); !plugins.IsEnd(); plugins.Next())
    {
        const auto& current = plugins.GetCurrent();
        EXPECT_TRUE(first == nullptr || first == &current) << "one factory, overwritten";
        first = &current;
        ids.push_back(current.GetId());
        EXPECT_STREQ(current.GetName(), "Test VST3 Plug-in");
        EXPECT_STREQ(current.GetVendor(), "Orvel Test Factory");
        EXPECT_EQ(current.GetModulePath(), path);
    }
    // The controller class is no plug-in.
    EXPECT_EQ(ids, std::vector<std::string>{std::string("{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}-") + kSlotClass});
    CVST3PluginIterator none((m_root / "A/None.vst3").string().c_str());
    none.First();
    EXPECT_TRUE(none.IsEnd());

    const CVST3PluginPropertyValueFactory named("", "", path, VST3ValueClass(kSlotClass));
    std::unique_ptr<Orvel::Audio::PluginHost::IAudioPluginPropertyValue> value(named.CreateValue(false));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetPluginHolder(), nullptr);
    EXPECT_EQ(value->GetPluginName(), "Pad"); // no name: the bundle's title
    std::unique_ptr<Orvel::Audio::PluginHost::IAudioPluginPropertyValue> loaded(named.CreateValue(true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetPluginHolder(), nullptr);
    EXPECT_EQ(CVST3PluginPropertyValueFactory("", "", path, VST3ValueClass(kOtherClass)).CreateValue(true), nullptr);

    // Relocating takes a bundle only when it makes the stored class.
    CVST3PluginPropertyValue missing;
    missing.SetIdentity((m_root / "Gone.vst3").string(), VST3ValueClass(kOtherClass), "Mono");
    EXPECT_FALSE(missing.Relocate(path));
    EXPECT_EQ(missing.GetPlugin(), nullptr);
    const std::string mono = Place("TestVst3SlotOther", "B/Mono2.vst3");
    EXPECT_TRUE(missing.Relocate(mono));
    EXPECT_EQ(missing.GetPluginPath(), mono);
}

TEST_F(VST3PluginValue, ScalingReloadsOnlyOnChangeAndCarriesTheState)
{
    const std::string path = Place("TestVst3Slot", "A/Scaled.vst3");
    CVST3PluginPropertyValue value;
    ASSERT_TRUE(Read(value, Record("Scaled"))); // bypassed in the kept state
    ASSERT_NE(value.GetPlugin(), nullptr);
    // The host loaded this very binary: its journal counts the components made.
    void* handle = dlopen((path + "/Contents/x86_64-linux/Scaled.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto journalOf = reinterpret_cast<TestVst3JournalProc>(dlsym(handle, "OrvelTestVst3Journal"));
    ASSERT_NE(journalOf, nullptr);
    const CTestVst3Journal* journal = journalOf();
    const int made = journal->componentInitializes;

    value.SetAutoScaleEditor(false);
    value.SetOversampling(value.GetOversamplingRatio(), value.GetOversamplingQuality());
    EXPECT_EQ(journal->componentInitializes, made);
    // The option's interface, which the slot's menu and command use, is the same switch.
    auto* scaling = Orvel::Runtime::GetInterfaceAs<Orvel::Audio::PluginHost::IPluginEditorScaling>(&value);
    ASSERT_NE(scaling, nullptr);
    EXPECT_FALSE(scaling->GetAutoScale());
    scaling->SetAutoScale(true);
    EXPECT_TRUE(value.GetAutoScaleEditor());
    EXPECT_EQ(journal->componentInitializes, made + 1);
    ASSERT_NE(value.GetPlugin(), nullptr);
    CXmlDataObject state("S");
    ASSERT_TRUE(value.GetPlugin()->Serialize(state));
    bool bypassed = false;
    EXPECT_TRUE(state.ReadBool("bypassed", bypassed));
    EXPECT_TRUE(bypassed);
    dlclose(handle);
}

} // namespace

// The scanner walks a real bundle through the VST 3 format: one list line
// stamped from the inner module, one information file per audio-module class,
// and a bundle that makes no class leaves no file.
TEST_F(VST3PluginValue, ScannerDescribesTheClassesOfABundle)
{
    const std::string pad = Place("TestVst3Slot", "A/Pad.vst3");
    Place("TestVst3SlotOther", "B/Sub/Mono.vst3");
    fs::create_directories(m_root / "A/Empty.vst3");
    const CVST3ScanFormat vst3;
    Orvel::Audio::Hosting::CPluginsScanner scanner((m_root / "out").c_str());
    scanner.SetFormats(nullptr, &vst3);
    scanner.SetVSTPluginsPaths("");
    scanner.SetVST3PluginsPaths(((m_root / "A").string() + ";" + (m_root / "B").string()).c_str());
    Orvel::CoreUtilities::CMemMessageLog log;
    ASSERT_TRUE(scanner.Start(&log, nullptr, nullptr));
    scanner.Wait();

    std::vector<std::string> infos;
    for (const auto& entry : fs::recursive_directory_iterator(m_root / "out" / "Plugins"))
        if (entry.is_regular_file())
            infos.push_back(fs::relative(entry.path(), m_root / "out" / "Plugins").string());
    std::sort(infos.begin(), infos.end());
    // Both test bundles name their class alike: a file each, the later one's
    // name qualified by its bundle's.
    EXPECT_EQ(infos, (std::vector<std::string>{"VST3/Orvel Test Factory/Test VST3 Plug-in (Mono) [VST3].plgnfo",
                                               "VST3/Orvel Test Factory/Test VST3 Plug-in [VST3].plgnfo"}));
    struct stat inner{};
    ASSERT_EQ(stat((pad + "/Contents/x86_64-linux/Pad.so").c_str(), &inner), 0);
    std::ifstream list(m_root / "out" / "scanned-vst3.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);)
        lines.push_back(line.substr(0, line.find('\t')));
    std::sort(lines.begin(), lines.end());
    // A bundle without its binary loads nothing: passed over, said in the log, not remembered.
    EXPECT_EQ(lines, (std::vector<std::string>{pad, Full("B/Sub/Mono.vst3")}));
    bool told = false;
    for (int i = 0; i < log.GetCount(); ++i)
        told = told || std::string(log.GetText(i)).rfind("Skipping " + Full("A/Empty.vst3") + " (no module binary", 0) == 0;
    EXPECT_TRUE(told);
    std::ifstream again(m_root / "out" / "scanned-vst3.txt");
    std::string first;
    while (std::getline(again, first) && first.rfind(pad, 0) != 0)
    {
    }
    EXPECT_EQ(first, pad + "\t" + std::to_string(inner.st_size) + "-" + std::to_string(inner.st_ctime) + "-" +
                         std::to_string(inner.st_mtime));
}

// A bundle's identity is its binary's: linked under another name (in another
// folder or beside it, sorting first) it is listed once, under its plug-in's
// name, by a path that loads; a copy made of hard links is the same module.
TEST_F(VST3PluginValue, ABundleReachedByAnotherNameOrHardLinksIsListedOnceByAPathThatLoads)
{
    struct SLayout
    {
        const char* what;
        const char* path; // relative to the root, made to reach A/Pad.vst3
        bool hardCopy;
    };
    const SLayout layouts[] = {
        {"a link of another name in another folder", "B/MyPad.vst3", false},
        {"a link of another name beside it that sorts first", "A/APad.vst3", false},
        {"a copy of hard links in another folder", "B/Pad.vst3", true},
    };
    Place("TestVst3Slot", "A/Pad.vst3");
    // B first, for the scan and for the paths stored relative to the folders:
    // the path made there is found before the bundle it reaches.
    setenv("VST3_PATH", ((m_root / "B").string() + ":" + (m_root / "A").string()).c_str(), 1);
    const CVST3ScanFormat vst3;
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        const fs::path made = m_root / layout.path;
        if (layout.hardCopy)
            fs::copy(m_root / "A/Pad.vst3", made, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        else
            fs::create_directory_symlink(m_root / "A/Pad.vst3", made);
        fs::remove_all(m_root / "out");
        for (int run = 0; run < 2; ++run)
        {
            Orvel::Audio::Hosting::CPluginsScanner scanner((m_root / "out").c_str());
            scanner.SetFormats(nullptr, &vst3);
            scanner.SetVSTPluginsPaths("");
            scanner.SetVST3PluginsPaths(((m_root / "B").string() + ";" + (m_root / "A").string()).c_str());
            Orvel::CoreUtilities::CMemMessageLog log;
            ASSERT_TRUE(scanner.Start(&log, nullptr, nullptr));
            scanner.Wait();
            std::ifstream list(m_root / "out" / "scanned-vst3.txt");
            std::vector<std::string> lines;
            for (std::string line; std::getline(list, line);)
                lines.push_back(line.substr(0, line.find('\t')));
            ASSERT_EQ(lines.size(), 1u) << "scan " << run;
            std::vector<std::string> infos;
            for (const auto& entry : fs::recursive_directory_iterator(m_root / "out" / "Plugins"))
                if (entry.is_regular_file())
                    infos.push_back(fs::relative(entry.path(), m_root / "out" / "Plugins").string());
            std::string texts;
            for (int i = 0; i < log.GetCount(); ++i)
                texts += std::string(log.GetText(i)) + "\n";
            EXPECT_EQ(infos, (std::vector<std::string>{"VST3/Orvel Test Factory/Test VST3 Plug-in [VST3].plgnfo"}))
                << "scan " << run << "\n" << texts;
            // The listed path loads.
            CVST3PluginPropertyValue value;
            EXPECT_TRUE(value.LoadPlugin(lines[0], VST3ValueClass(kSlotClass))) << lines[0];
        }
        fs::remove_all(made);
    }
}
