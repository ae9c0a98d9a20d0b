// The scanner over links, copies and moved modules: each module listed and described
// once, by a path that loads, from scan to scan.

#include "tests/hosting/common/PluginScannerFixture.h"

namespace
{
using namespace Orvel::Tests::PluginScannerTest;
namespace fs = std::filesystem;
using namespace Orvel::Tests;
using namespace Orvel::Audio::Hosting;

// One module file reached by several paths, as distributions link one suite's
// folder from both /usr/lib/lxvst and /usr/lib/vst.
TEST_F(PluginScanner, AModuleReachedByTwoPathsIsScannedAndListedOnceUnderItsOwnName)
{
    struct SLink
    {
        const char* path;
        const char* target; // relative to the root
        bool hard;
    };
    struct SLayout
    {
        const char* what;
        std::vector<SLink> links;
        const char* vstPaths;
        const char* vst3Paths;
        // What the lists hold (relative to the root), the first path found of each module.
        std::vector<const char*> vstListed;
        const char* vst3Listed;
    };
    const SLayout layouts[] = {
        {"a linked folder",
         {{"lx/Acme", "vst/Acme", false}, {"lx3/Bundle.vst3", "vst3/Bundle.vst3", false}},
         "lx;vst",
         "lx3;vst3",
         {"lx/Acme/Gain.so", "vst/Shell.so"},
         "lx3/Bundle.vst3"},
        {"a linked file",
         {{"vst/Alias.so", "vst/Acme/Gain.so", false}},
         "vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a hard link",
         {{"vst/Hard.so", "vst/Acme/Gain.so", true}},
         "vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a search folder that is a link",
         {{"lxvst", "vst", false}, {"lxvst3", "vst3", false}},
         "lxvst;vst",
         "lxvst3;vst3",
         {"lxvst/Acme/Gain.so", "lxvst/Shell.so"},
         "lxvst3/Bundle.vst3"},
        {"a search folder inside another",
         {},
         "vst/Acme;vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a folder linked from two search folders",
         {{"one/Acme", "vst/Acme", false}, {"two/Acme", "vst/Acme", false}},
         "one;two",
         "vst3",
         {"one/Acme/Gain.so"},
         "vst3/Bundle.vst3"},
    };
    const auto searchPaths = [this](const char* relative)
    {
        std::string joined;
        std::stringstream items(relative);
        for (std::string item; std::getline(items, item, ';');)
            joined += (joined.empty() ? "" : ";") + (m_root / item).string();
        return joined;
    };
    // Without the link back up from Acme, which would reach the whole tree from any Acme.
    fs::remove(m_root / "vst" / "Acme" / "loop");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        for (const SLink& link : layout.links)
        {
            fs::create_directories((m_root / link.path).parent_path());
            if (link.hard)
                fs::create_hard_link(m_root / link.target, m_root / link.path);
            else
                fs::create_symlink(m_root / link.target, m_root / link.path);
        }
        m_scanner.SetVSTPluginsPaths(searchPaths(layout.vstPaths).c_str());
        m_scanner.SetVST3PluginsPaths(searchPaths(layout.vst3Paths).c_str());
        CRecordingLog log;
        ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
        m_scanner.Wait();

        std::vector<std::string> listed;
        for (const char* relative : layout.vstListed)
            listed.push_back((m_root / relative).string() + "\t" + Stamp((m_root / relative).string()));
        EXPECT_EQ(ListedModules("scanned-vst.txt"), listed);
        const std::string bundle = (m_root / layout.vst3Listed).string();
        EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), bundle + "\t" + Stamp(m_bundle->path) + "\n");
        // Each module loaded once, each plug-in under its own name only.
        EXPECT_EQ(ModuleLoads(log), static_cast<int>(listed.size()) + 1);
        std::vector<std::string> infos = {"VST/Orvel Tests/Test Gain [VST].plgnfo",
                                          "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"};
        if (listed.size() > 1)
            infos.insert(infos.begin(), {"VST/Orvel Shells/Shell One [VST].plgnfo",
                                         "VST/Orvel Shells/Shell Three [VST].plgnfo",
                                         "VST/Orvel Shells/Shell Two [VST].plgnfo"});
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo")),
                  (m_root / layout.vstListed[0]).string());
        EXPECT_EQ(DescribedModule(Out("Plugins/VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo")),
                  (m_root / layout.vst3Listed / "Contents/x86_64-linux/Bundle.so").string());
        EXPECT_EQ(log.Texts().back(), "Scan Done");

        // Scanned again: the same, nothing loaded.
        CRecordingLog rerun;
        ASSERT_TRUE(m_scanner.Start(&rerun, nullptr, nullptr));
        m_scanner.Wait();
        EXPECT_EQ(ModuleLoads(rerun), 0);
        EXPECT_EQ(ListedModules("scanned-vst.txt"), listed);
        EXPECT_EQ(InfoFiles(), infos);

        for (const SLink& link : layout.links)
            fs::remove(m_root / link.path);
        fs::remove_all(m_root / "out");
    }
}

// A copy is another file, whatever it holds: both modules stay, the later one
// under its module's name.
TEST_F(PluginScanner, TwoCopiesOfOneModuleAreTwoModules)
{
    CPlacedModule copy("TestVstGain", m_root / "other" / "Acme" / "Gain.so");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVSTPluginsPaths(((m_root / "vst").string() + ";" + (m_root / "other").string()).c_str());
    Scan();
    EXPECT_EQ(ListedModules("scanned-vst.txt"),
              (std::vector<std::string>{copy.path + "\t" + Stamp(copy.path),
                                        m_gain->path + "\t" + Stamp(m_gain->path),
                                        m_shell->path + "\t" + Stamp(m_shell->path)}));
    // Loaded in path order: the copy ("other/...") first.
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo")), copy.path);
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain (Gain) [VST].plgnfo")), m_gain->path);
    EXPECT_EQ(InfoFiles().size(), 6u);
}

// What an earlier scan left when it listed one module by two paths, and the
// links changing between scans: one list line and one description each time,
// under the plug-in's own name.
TEST_F(PluginScanner, DescriptionsFollowTheLinksFromScanToScan)
{
    const fs::path linked = m_root / "lx" / "Acme";
    const std::string byLink = (linked / "Gain.so").string();
    const std::string gainFile = Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo").string();
    const std::string qualified = Out("Plugins/VST/Orvel Tests/Test Gain (Gain) [VST].plgnfo").string();
    const std::vector<std::string> infos = {
        "VST/Orvel Shells/Shell One [VST].plgnfo", "VST/Orvel Shells/Shell Three [VST].plgnfo",
        "VST/Orvel Shells/Shell Two [VST].plgnfo", "VST/Orvel Tests/Test Gain [VST].plgnfo",
        "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"};
    // The description of Test Gain at `modulePath`, written as a scan does, into `file`.
    const auto describe = [this](const std::string& modulePath, const std::string& file)
    {
        const fs::path scratch = m_root / "scratch";
        PlugDataSaver saver(scratch.c_str());
        saver.SetSuffix(" [VST]");
        saver.Execute(CVSTPluginPropertyValueFactory("Orvel Tests", "Test Gain", modulePath, 0));
        ASSERT_TRUE(saver.HasWritten());
        fs::rename(scratch / "Orvel Tests" / "Test Gain [VST].plgnfo", file);
        fs::remove_all(scratch);
    };
    fs::remove(m_root / "vst" / "Acme" / "loop");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    for (const bool plainByLink : {true, false})
    {
        SCOPED_TRACE(plainByLink ? "the plain name held by the path found first"
                                 : "the plain name held by the path passed over");
        fs::remove_all(m_root / "out");
        fs::create_directories(linked.parent_path());
        fs::create_symlink(m_root / "vst" / "Acme", linked);
        m_scanner.SetVSTPluginsPaths((m_root / "vst").c_str());
        Scan();
        // As a scan that compared paths as written left it: both paths listed
        // and described, the second one under its module's name.
        std::ofstream(Out("scanned-vst.txt"), std::ios::binary | std::ios::app)
            << byLink << "\t" << Stamp(byLink) << "\n";
        describe(plainByLink ? byLink : m_gain->path, gainFile);
        describe(plainByLink ? m_gain->path : byLink, qualified);

        const std::string shellLine = m_shell->path + "\t" + Stamp(m_shell->path);
        m_scanner.SetVSTPluginsPaths(((m_root / "lx").string() + ";" + (m_root / "vst").string()).c_str());
        m_gain->ResetEntries();
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{byLink + "\t" + Stamp(byLink), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), byLink);
        // Described afresh: its old files may have had either name.
        EXPECT_GE(m_gain->Entries(), 1);

        // The link gone: the module by its remaining path, under the same name.
        fs::remove(linked);
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{m_gain->path + "\t" + Stamp(m_gain->path), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), m_gain->path);

        // The link back: the first path found again.
        fs::create_symlink(m_root / "vst" / "Acme", linked);
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{byLink + "\t" + Stamp(byLink), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), byLink);
        fs::remove(linked);
    }
}

// Links to nothing and link loops: no module, no duplicate, and the scan ends;
// a link whose module comes later is found then.
TEST_F(PluginScanner, DanglingLinksAndLinkLoopsGiveNoModule)
{
    const fs::path vst = m_root / "vst";
    fs::create_symlink(m_root / "later" / "Later.so", vst / "Dangling.so");
    fs::create_symlink(vst / "LoopB.so", vst / "LoopA.so");
    fs::create_symlink(vst / "LoopA.so", vst / "LoopB.so");
    fs::create_symlink(m_root / "nowhere", vst / "DanglingFolder");
    fs::create_directory_symlink(vst, vst / "Up");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    EXPECT_EQ(ListedModules("scanned-vst.txt"),
              (std::vector<std::string>{m_gain->path + "\t" + Stamp(m_gain->path),
                                        m_shell->path + "\t" + Stamp(m_shell->path)}));
    EXPECT_EQ(InfoFiles().size(), 5u);
    EXPECT_TRUE(m_log.Has("Skipping " + (vst / "Dangling.so").string() + " (no such file)"));
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");

    // Not listed, so not skipped for good: found and scanned once it is there.
    CPlacedModule later("TestVstGainTwin", m_root / "later" / "Later.so");
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_TRUE(log.Has("Found New: " + (vst / "Dangling.so").string()));
    EXPECT_GE(later.Entries(), 1);
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain (Dangling) [VST].plgnfo")),
              (vst / "Dangling.so").string());
}

// A copy of a test bundle with a link beside it, in a folder searched before
// the one holding another copy of the same name (as ~/.vst3 before
// /usr/lib/vst3, the plug-in folders the descriptions' paths are stored
// against), changed after a first scan: each of the two scans after the change
// gives one description per listed module, and the second one the same list
// lines and descriptions as the first. The link and the copy it leads to are
// one module, listed by the link (found first); so are a hard-link copy and
// the bundle it was made from, listed by the copy.
TEST_F(PluginScanner, ASecondScanOfCopiesAndLinksChangesNothing)
{
    enum class EChange
    {
        kNone,
        kRemoveCopy,
        kRemoveLink,
        kAddHardLinkCopy, // of the system bundle, as "cp -al" makes it
        kRepointLink,     // to the system bundle
    };
    struct SLayout
    {
        const char* name;
        bool copy; // a copy of the bundle in the folder searched first, before the first scan
        bool link; // a link beside it, leading to it
        EChange change;
        std::size_t modules; // the VST 3 list's lines, and its descriptions
        bool byName = false; // the descriptions name their modules as older scans did, relative to the folders
    };
    const SLayout layouts[] = {
        {"copy plus link beside it", true, true, EChange::kNone, 2},
        {"copy removed", true, true, EChange::kRemoveCopy, 1},
        {"link removed", true, true, EChange::kRemoveLink, 2},
        {"a copy without a link removed", true, false, EChange::kRemoveCopy, 1},
        {"descriptions by name, copy plus link beside it", true, true, EChange::kNone, 2, true},
        {"a hard-link copy added after a scan", false, false, EChange::kAddHardLinkCopy, 1},
        {"the link re-pointed from the copy to the system bundle", true, true, EChange::kRepointLink, 2},
    };
    const fs::path home = m_root / "home3";
    const fs::path system = m_root / "system3";
    const fs::path source = fs::path(ORVEL_TEST_VST3_DIR) / "TestVst3Scanned.vst3";
    const char* oldFolders = std::getenv("VST3_PATH");
    const std::string keptFolders = oldFolders != nullptr ? oldFolders : "";
    const std::string folders = home.string() + ":" + system.string();
    ASSERT_EQ(setenv("VST3_PATH", folders.c_str(), 1), 0);
    const auto vst3Infos = [this] {
        std::vector<std::string> infos;
        for (const std::string& file : InfoFiles())
            if (file.rfind("VST3/", 0) == 0)
                infos.push_back(file + " -> " + DescribedModule(Out(("Plugins/" + file).c_str())));
        return infos;
    };
    Orvel::Audio::VST3Host::CVST3ScanFormat vst3;
    m_scanner.SetFormats(&m_vst2, &vst3);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVST3PluginsPaths((home.string() + ";" + system.string()).c_str());
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        fs::remove_all(m_root / "out");
        fs::remove_all(home);
        fs::remove_all(system);
        fs::create_directories(home);
        fs::create_directories(system);
        if (layout.copy)
            fs::copy(source, home / source.filename(), fs::copy_options::recursive);
        fs::copy(source, system / source.filename(), fs::copy_options::recursive);
        if (layout.link)
            fs::create_directory_symlink(home / source.filename(), home / "ALink.vst3");
        Scan();
        if (layout.byName)
            for (const std::string& file : InfoFiles())
            {
                const fs::path info = Out(("Plugins/" + file).c_str());
                std::string text = ReadWholeFile(info);
                for (const fs::path& folder : {home, system})
                    for (std::size_t at; (at = text.find(folder.string() + "/")) != std::string::npos;)
                        text.erase(at, folder.string().size() + 1);
                std::ofstream(info, std::ios::binary | std::ios::trunc) << text;
            }
        switch (layout.change)
        {
        case EChange::kNone:
            break;
        case EChange::kRemoveCopy:
            fs::remove_all(home / source.filename());
            break;
        case EChange::kRemoveLink:
            fs::remove(home / "ALink.vst3");
            break;
        case EChange::kAddHardLinkCopy:
            fs::copy(system / source.filename(), home / source.filename(),
                     fs::copy_options::recursive | fs::copy_options::create_hard_links);
            break;
        case EChange::kRepointLink:
            fs::remove(home / "ALink.vst3");
            fs::create_directory_symlink(system / source.filename(), home / "ALink.vst3");
            break;
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass == 0 ? "the scan after the change" : "the scan after that");
            CRecordingLog log;
            const std::vector<std::string> lines = ListedModules("scanned-vst3.txt");
            const std::vector<std::string> infos = vst3Infos();
            ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
            m_scanner.Wait();
            EXPECT_EQ(ListedModules("scanned-vst3.txt").size(), layout.modules);
            EXPECT_EQ(vst3Infos().size(), layout.modules) << testing::PrintToString(vst3Infos());
            if (layout.link && layout.change == EChange::kRemoveCopy)
            {
                EXPECT_TRUE(log.Has("Skipping " + (home / "ALink.vst3").string() + " (no such file)"));
            }
            if (pass == 1)
            {
                EXPECT_EQ(ListedModules("scanned-vst3.txt"), lines);
                EXPECT_EQ(vst3Infos(), infos);
                for (const std::string& text : log.Texts())
                    EXPECT_NE(text.rfind("Deleting ", 0), 0u) << text;
            }
        }
    }
    if (oldFolders != nullptr)
        setenv("VST3_PATH", keptFolders.c_str(), 1);
    else
        unsetenv("VST3_PATH");
}

// Only the folder of a link is searched, and the bundle it leads to lies
// outside every searched folder: the bundle is listed, described and loaded by
// the link's path, whose name is not the name of the binary inside.
TEST_F(PluginScanner, ABundleLinkedFromOutsideTheFoldersIsListedAndLoadsByTheLinksPath)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    const fs::path links = m_root / "links3";
    fs::create_directories(links);
    const fs::path link = links / "Linked.vst3";
    fs::create_directory_symlink(Orvel::Tests::TestVst3BundlePath("TestVst3Scanned"), link);
    Orvel::Audio::VST3Host::CVST3ScanFormat vst3;
    m_scanner.SetFormats(&m_vst2, &vst3);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVST3PluginsPaths(links.c_str());
    Scan();
    const std::string binary = Orvel::Tests::TestVst3BinaryPath("TestVst3Scanned");
    EXPECT_EQ(ListedModules("scanned-vst3.txt"), (std::vector<std::string>{link.string() + "\t" + Stamp(binary)}));
    EXPECT_EQ(DescribedModule(Out("Plugins/VST3/Orvel Test Factory/Test VST3 Plug-in [VST3].plgnfo")), link.string());
    std::unique_ptr<Orvel::Audio::VST3Host::CVST3PluginAdapter> loaded(
        Orvel::Audio::VST3Host::CVST3PluginAdapter::Load(link.c_str(), Orvel::Tests::TestVst3ClassId(0x32)));
    EXPECT_NE(loaded, nullptr) << "loaded by " << link;
}

} // namespace
