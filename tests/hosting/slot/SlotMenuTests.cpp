// The plug-in slot's context menu as (caption, enabled, checked) trees, and its
// load, mapping and colour commands driven through the memory backend's dialogs.

#include "tests/hosting/slot/SlotMenuFixture.h"

#include "core/objects/StaticFactory.h"

ORVEL_REGISTER_CLASS(Orvel::Tests::CSlotTestValue, Orvel::Audio::PluginHost::IAudioPluginPropertyValue);

namespace Orvel::Tests
{
namespace
{
using namespace SlotMenus;

TEST_F(SlotMenuTest, TheMenuOfAnEmptyAndOfAFailedSlot)
{
    CLoadAudioPluginAction& slot = MakeSlot();
    EXPECT_EQ(Menu(slot), (Lines{"Load VST...", "Load VST3...", "Paste (off)", "---", "Track Undo [x]"}));

    // The value is present but its plug-in is marked missing, which brings in "More Info" and
    // "Relocate..." and leaves "Bypass" disabled, while "Remove Plug-in" can still be chosen.
    SSlotPluginSpec missing;
    missing.missing = true;
    Store(missing, "slot.plugin", kVSTTypeId);
    EXPECT_EQ(Menu(slot), (Lines{"More Info", "Relocate...", "Bypass (off)", "---", "Load VST...", "Load VST3...",
                                 "Paste (off)", "Remove Plug-in", "---", "Track Undo [x]"}));

    // Without a sample rate there is no menu at all; without tracking no "Track Undo".
    CSlotTestModel bare;
    // Built by hand because MakeSlot would connect it to the fixture's model. TearDown does not
    // know this slot, so the test disconnects it itself.
    CLoadAudioPluginAction unbound(nullptr, nullptr);
    CLoadAudioPluginConfig config;
    config.pluginPropertyId = "slot.plugin";
    config.sampleRateParamId = "missing.rate";
    config.trackUndo = false;
    unbound.Configure(config);
    unbound.Connect(bare);
    EXPECT_EQ(unbound.BuildContextMenu(), nullptr);
    unbound.Disconnect();
}

// Up to twenty presets are listed flat; beyond that they move into submenus of twenty, each named
// after its first preset. With 25 presets, "Preset 0 ..." holds 0 to 19 and "Preset 20 ..." holds
// 20 to 24.
TEST_F(SlotMenuTest, PresetsComeInGroupsOfTwentyBeyondTwenty)
{
    CLoadAudioPluginAction& slot = MakeSlot();
    struct Case
    {
        int presets;
        bool files;
        Lines expected;
    };
    Lines twenty{"Load Preset...", "Save Preset As...", "---"};
    for (int i = 0; i < 20; ++i)
        twenty.push_back("Preset " + std::to_string(i));
    Lines grouped{"Load Preset...", "Save Preset As...", "---", "Preset 0 ..."};
    for (int i = 0; i < 20; ++i)
        grouped.push_back("  Preset " + std::to_string(i));
    grouped.push_back("Preset 20 ...");
    for (int i = 20; i < 25; ++i)
        grouped.push_back("  Preset " + std::to_string(i));
    // The case of exactly twenty pins the boundary, which still gives a flat list. Without file
    // handlers the load and save entries and their separator are gone too.
    const Case cases[] = {
        {25, true, grouped},
        {20, true, twenty},
        {2, false, {"Preset 0", "Preset 1"}},
    };
    for (const Case& c : cases)
    {
        SSlotPluginSpec spec;
        spec.presets = c.presets;
        spec.fileHandlers = c.files;
        // The slot stays connected while its value is replaced, and the menu built next has to
        // reflect the new value.
        Store(spec);
        auto run = slot.BuildContextMenu();
        ASSERT_NE(run, nullptr);
        WinUi::HMENU presets = FindSubMenu(run->GetPopup().GetHandle(), "Presets");
        ASSERT_NE(presets, nullptr) << c.presets;
        // Depth 1 also opens the groups, whose entries come out indented by two spaces.
        EXPECT_EQ(MenuLines(presets, 1), c.expected) << c.presets;
    }
}

TEST_F(SlotMenuTest, TheLoadedMenuListsEveryBlockInOrder)
{
    // These calls are made for their effect on the model: the objects have to be there before
    // MakeSlot connects the slot.
    model.Property("slot.map");
    model.String("slot.name");
    model.String("slot.custom");
    for (const char* c : {"slot.color.r", "slot.color.g", "slot.color.b"})
        model.Param(c);
    model.Param("slot.show");
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) {
        config.paramMappingPropertyId = "slot.map";
        config.nameStringId = "slot.name";
        config.customNameStringId = "slot.custom";
        config.colorId = "slot.color";
        config.showEditorParamId = "slot.show";
        config.scannerOutputPath = "/tmp/slot-menu-scan";
    });
    SSlotPluginSpec spec;
    spec.params = 2;
    Store(spec);
    // Read at depth 0, so submenus such as "Params Map" appear as a caption without their entries.
    // "Params Map" has no check mark here because no assignment has been stored.
    EXPECT_EQ(Menu(slot), (Lines{"Show Editor", "Bypass", "Presets (off)", "Cut", "Copy", "Center Editor",
                                 "Capture As Impulse", "---", "Load VST...", "Load VST3...", "Paste (off)",
                                 "Paste with Map (off)", "Remove Plug-in", "Scan Plug-Ins...", "---", "Params Map", "Audio I/O...", "Oversampling (Realtime)",
                                 "Oversampling (Offline)", "Suspend On Silence [x]", "---", "Rename...",
                                 "Select Color...", "Track Undo [x]"}));
}

TEST_F(SlotMenuTest, ParamsMapCaptionsChecksAndTheEightThousandLimit)
{
    model.Property("slot.map");
    for (int i = 0; i < 6; ++i)
        model.Param("knob" + std::to_string(i));
    struct Case
    {
        int controls;
        const char* suffix;
    };
    // Parameter 1 is in rows 3 and 5: row 3's control names it, or its number
    // when the slot has no such control.
    for (Case c : {Case{6, " (knob3)"}, Case{2, " (Assign # 3)"}})
    {
        // The number of controls decides the caption of the mapped parameter. With six, index 3 is
        // knob3; with two, index 3 lies past the end and the menu falls back to "Assign # 3".
        CLoadAudioPluginAction& slot = MakeSlot([&](CLoadAudioPluginConfig& config) {
            config.paramMappingPropertyId = "slot.map";
            for (int i = 0; i < c.controls; ++i)
                config.mappingParametersIds.push_back("knob" + std::to_string(i));
        });
        SSlotPluginSpec spec;
        spec.params = 3;
        CSlotTestValue& value = Store(spec);
        // A display name in the metadata is appended to the parameter's own name, giving
        // "P2/Drive".
        auto* metadata = new DMO::CMTSharedMetadata();
        metadata->AddWritableString("display_name", DMO::CStringInfo("Display Name", "", "Drive"));
        value.Plugin()->slotProcessor.Param(2).GetWritableInfo().AttachUserData(metadata, true);
        // The record in row 2 has the same parameter number but belongs to slot 1, so it must not
        // count for this slot, whose index is 0. Of the two rows that do count, 3 and 5, the first
        // one supplies the caption.
        StoreMap({{}, {}, {{1, 1}}, {{0, 1}}, {}, {{0, 1}}});
        auto run = slot.BuildContextMenu();
        ASSERT_NE(run, nullptr);
        WinUi::HMENU params = FindSubMenu(run->GetPopup().GetHandle(), "Params Map");
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(MenuLines(params, 0),
                  (Lines{"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "---", "P0",
                         std::string("P1") + c.suffix + " [x]", "P2/Drive"}))
            << c.controls;
        // The mark on the submenu's own entry shows that at least one parameter of this slot is
        // mapped.
        const Lines top = MenuLines(run->GetPopup().GetHandle(), 0);
        EXPECT_NE(std::find(top.begin(), top.end(), "Params Map [x]"), top.end());
        // Detached before the next pass connects another slot to the same model.
        slot.Disconnect();
    }

    CLoadAudioPluginAction& big = MakeSlot([](CLoadAudioPluginConfig& config) {
        config.paramMappingPropertyId = "slot.map";
    });
    SSlotPluginSpec spec;
    // One more than the menu lists, so the closing hint about learning has to appear.
    spec.params = 8001;
    Store(spec);
    // Maps the last parameter that is still listed, which puts the check mark in the last group.
    StoreMap({{{0, 7999}}});
    auto run = big.BuildContextMenu();
    WinUi::HMENU params = FindSubMenu(run->GetPopup().GetHandle(), "Params Map");
    ASSERT_NE(params, nullptr);
    const Lines top = MenuLines(params, 0);
    // Four leading entries (three commands and a separator), 8000 / 20 = 400 groups, and the hint.
    ASSERT_EQ(top.size(), 4u + 400u + 1u);
    EXPECT_EQ(top[4], "P0 ...");
    // Group 399 sits at 4 + 399 = 403 and starts at 399 * 20 = 7980. It is checked because it
    // contains the mapped parameter 7999.
    EXPECT_EQ(top[403], "P7980 ... [x]");
    EXPECT_EQ(top[404], "More Params Available... Use learn!");
    const Lines last = MenuLines(SubMenuAt(params, 403), 0);
    ASSERT_EQ(last.size(), 20u);
    // This slot has no mapping controls configured, so row 0 is shown by its number.
    EXPECT_EQ(last[19], "P7999 (Assign # 0) [x]");
}

// A parameter the plug-in keeps out of sight (a VST 3 program or block-size
// parameter) is neither offered in the menu nor mapped by Map All; the others
// keep their indexes.
TEST_F(SlotMenuTest, HiddenParametersAreLeftOutOfTheMapMenuAndOfMapAll)
{
    model.Property("slot.map");
    for (int i = 0; i < 4; ++i)
        model.Param("knob" + std::to_string(i));
    CLoadAudioPluginAction& slot = MakeSlot([&](CLoadAudioPluginConfig& config) {
        config.paramMappingPropertyId = "slot.map";
        for (int i = 0; i < 4; ++i)
            config.mappingParametersIds.push_back("knob" + std::to_string(i));
    });
    SSlotPluginSpec spec;
    spec.params = 4;
    CSlotTestValue& value = Store(spec);
    // Four empty rows, one for each control, so that the result shows which ones Map All leaves
    // unused.
    StoreMap({{}, {}, {}, {}});
    for (int hidden : {0, 2})
    {
        auto* metadata = new DMO::CMTSharedMetadata();
        Audio::Hosting::MarkPluginParamAccess(*metadata, false, true);
        // This reaches the stored plug-in, because Store returned the value held by the property.
        // It has to happen before the menu is built.
        value.Plugin()->slotProcessor.Param(hidden).GetWritableInfo().AttachUserData(metadata, true);
    }
    auto run = slot.BuildContextMenu();
    ASSERT_NE(run, nullptr);
    WinUi::HMENU params = FindSubMenu(run->GetPopup().GetHandle(), "Params Map");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(MenuLines(params, 0),
              (Lines{"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "---", "P1", "P3"}));
    slot.OnMapAllParams();
    // The two visible parameters take the first two controls without gaps, but are recorded under
    // their own numbers 1 and 3 and not renumbered to 0 and 1.
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{{0, 1}}, {{0, 3}}, {}, {}}));
}

TEST_F(SlotMenuTest, ExtraActionsWithAnEmptyEntryAndTheirCheckMarks)
{
    model.Param("extra.on", 0.0, 1.0, 1.0);
    model.Param("extra.off", 0.0, 1.0, 0.0);
    model.Action("extra.first", "First");
    model.Action("extra.third", "Third");
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) {
        // Entries are separated by semicolons and an empty one becomes a separator. The second
        // list is matched to the first by position: extra.off belongs to "First", the empty entry
        // to the separator, and extra.on to "Third", which is therefore checked.
        config.extraMenuActionsIds = "extra.first;;extra.third";
        config.extraMenuCheckedParamsIds = "extra.off;;extra.on";
        // Keeps "Track Undo" and its separator out, so the extra actions end the menu.
        config.trackUndo = false;
    });
    EXPECT_EQ(Menu(slot), (Lines{"Load VST...", "Load VST3...", "Paste (off)", "---", "First", "---", "Third [x]"}));
}

} // namespace
} // namespace Orvel::Tests

namespace Orvel::Tests
{
namespace
{
using namespace SlotMenus;

// Adds what the commands with dialogs need: a test driver that can type and click, and a folder
// with files to choose from. Loads are observed through the paths CSlotTestLoader collects, so the
// files need only exist and their contents do not matter.
class SlotCommandsTest : public SlotMenuTest
{
protected:
    void SetUp() override
    {
        SlotMenuTest::SetUp();
        // Detached again by the base class's TearDown.
        T::AttachTestDriver(true);
        // The process id and the test's name keep test processes running side by side out of each
        // other's folder.
        folder = fs::temp_directory_path() /
                 ("orvel-slot-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "vst");
        // Two names with an extension, so a load can pick the same file or another one, and one
        // name without an extension that has to be refused.
        for (const char* name : {"a.so", "b.so", "plain"})
            std::ofstream(folder / "vst" / name) << "x";
    }
    void TearDown() override
    {
        // The slots are disconnected before the files they were pointed at are deleted.
        SlotMenuTest::TearDown();
        std::error_code error;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder, error);
    }
    // "Load VST..." with the file name typed into its dialog (Escape for none).
    void LoadVSTTyping(CLoadAudioPluginAction& slot, const std::string& typed)
    {
        // The last lambda opens the dialog and the one before it operates the dialog found under
        // this title. It has to close the dialog on each path, since the command returns only
        // after that.
        EXPECT_TRUE(DriveSlotWindow(
            "Open VST (64-bit)",
            [&](WinUi::HWND) {
                if (typed.empty())
                {
                    PressSlotKey(WinUi::VK_ESCAPE);
                    return;
                }
                T::TypeText(typed.c_str());
                PressSlotKey(WinUi::VK_RETURN);
            },
            [&] { slot.OnLoadVST(); }));
    }
    std::string Vst(const char* name) const { return (folder / "vst" / name).string(); }

    fs::path folder;
};

TEST_F(SlotCommandsTest, LoadVSTStartsInTheFirstFolderAndNeedsAnExtension)
{
    model.String("slot.vstpath");
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) {
        config.vstPathStringId = "slot.vstpath";
    });
    struct Case
    {
        std::string path, typed;
        std::vector<std::string> loaded;
    };
    const std::string vst = (folder / "vst").string();
    // The first path list begins with an empty entry, which is skipped, so the dialog starts in
    // the vst folder and the bare name "a.so" resolves there. "plain" exists in the same folder,
    // yet nothing is loaded because it has no extension. The last case cancels the dialog.
    const Case cases[] = {
        {";" + vst + ";/elsewhere", "a.so", {Vst("a.so")}},
        {vst, "plain", {}},
        {vst, "", {}},
    };
    for (const Case& c : cases)
    {
        CSlotTestLoader::Paths().clear();
        model.GetString("slot.vstpath").SetValue(c.path.c_str());
        // Reconnected after the path has changed, so each case starts from a fresh connection.
        slot.Disconnect();
        slot.Connect(model);
        LoadVSTTyping(slot, c.typed);
        EXPECT_EQ(CSlotTestLoader::Paths(), c.loaded) << c.path << " " << c.typed;
        const auto* value = dynamic_cast<const CSlotTestValue*>(&model.Property("slot.plugin").GetValue());
        EXPECT_EQ(value != nullptr ? value->GetPluginPath() : "", c.loaded.empty() ? "" : c.loaded[0]);
        // Empties the slot again. Otherwise the a.so loaded by the first case would still be there
        // when the next two expect no plug-in.
        model.Property("slot.plugin").SetValue(DMO::CEmptyDynamicPropertyValue());
    }
}

TEST_F(SlotCommandsTest, LoadVST3StartsInTheUsersFolderAndTakesABundle)
{
    // The user's VST 3 folder is ~/.vst3: a home of the test's own.
    const char* home = std::getenv("HOME");
    // The environment belongs to the whole process, so the old home is kept here and put back once
    // the dialog is done.
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("HOME", folder.c_str(), 1);
    // The bundle is a directory, not a file, and the dialog has to return it as the choice instead
    // of stepping into it.
    fs::create_directories(folder / ".vst3" / "Synth.vst3" / "Contents");
    CLoadAudioPluginAction& slot = MakeSlot();
    EXPECT_TRUE(DriveSlotWindow(
        "Open VST3 (64-bit)",
        [&](WinUi::HWND box) {
            T::TypeText("Synth.vst3");
            PressSlotKey(WinUi::VK_RETURN);
            T::WaitUntilIdle(box, 2000);
            // If the dialog is still open after Enter, because it entered the bundle or rejected
            // the name, Escape closes it. The test then fails on the expectations below instead of
            // hanging in the dialog.
            if (WinUi::IsWindow(box) && WinUi::IsWindowVisible(box))
                PressSlotKey(WinUi::VK_ESCAPE);
        },
        [&] { slot.OnLoadVST3(); }));
    ::setenv("HOME", savedHome.c_str(), 1);
    const std::string bundle = (folder / ".vst3" / "Synth.vst3").string();
    EXPECT_EQ(CSlotTestLoader::Paths(), std::vector<std::string>{bundle});
    const auto* value = dynamic_cast<const CSlotTestValue*>(&model.Property("slot.plugin").GetValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetPluginPath(), bundle);
}

TEST_F(SlotCommandsTest, ANewFileResetsTheSlotAndAnEqualOneKeepsIt)
{
    model.String("slot.vstpath", (folder / "vst").c_str());
    model.String("slot.custom");
    model.Param("slot.bypass");
    model.Property("slot.map");
    model.Param("knob0");
    // The last argument, 0.25, is the value a reset returns to. It differs both from the starting
    // 0.0 and from the 0.75 set in each case, so a reset can be told from a colour left alone.
    for (const char* c : {"slot.color.r", "slot.color.g", "slot.color.b"})
        model.Param(c, 0.0, 1.0, 0.0, 0.25);
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) {
        config.vstPathStringId = "slot.vstpath";
        config.customNameStringId = "slot.custom";
        config.bypassParamId = "slot.bypass";
        config.paramMappingPropertyId = "slot.map";
        config.mappingParametersIds = {"knob0"};
        config.colorId = "slot.color";
    });
    struct Case
    {
        const char* typed;
        double alive;
        double bypass;
        const char* name;
        double red;
        // How many assignments remain on the only control after the load.
        size_t records;
    };
    const Case cases[] = {
        {"a.so", 1.0, 1.0, "Mine", 0.75, 1}, // the same file: nothing changes
        {"b.so", 0.0, 1.0, "", 0.25, 0},     // another, not alive: the bypass stays
        {"b.so", 1.0, 0.0, "", 0.25, 0},     // another, alive: the bypass is cleared
    };
    for (const Case& c : cases)
    {
        SSlotPluginSpec spec;
        spec.params = 2;
        spec.path = Vst("a.so");
        // Each pass starts again from a.so with every setting changed from its reset state: bypass
        // on, a custom name, a red of 0.75 and one mapped parameter. Whatever the load leaves
        // alone is therefore visible afterwards.
        Store(spec);
        model.GetParam("alive").SetValue(c.alive);
        model.GetParam("slot.bypass").SetValue(1.0);
        model.GetString("slot.custom").SetValue("Mine");
        model.GetParam("slot.color.r").SetValue(0.75);
        StoreMap({{{0, 1}}});
        slot.Disconnect();
        slot.Connect(model);
        LoadVSTTyping(slot, c.typed);
        EXPECT_EQ(model.GetParam("slot.bypass").GetValue(), c.bypass) << c.typed;
        EXPECT_EQ(model.GetText("slot.custom"), c.name) << c.typed;
        EXPECT_EQ(model.GetParam("slot.color.r").GetValue(), c.red) << c.typed;
        const auto rows = MapRows();
        // No table and an empty first row both count as no assignment.
        EXPECT_EQ(rows.empty() ? 0u : rows[0].size(), c.records) << c.typed;
    }
}

// A value that is still loading reaches the slot's delay-load handler before the
// property stores it, from a file and from the clipboard: the property keeps a copy,
// and the load's end reaches the handler, which stores the finished value in its place.
TEST_F(SlotCommandsTest, AValueStillLoadingReachesTheDelayLoadHandlerBeforeItIsStored)
{
    model.String("slot.vstpath", (folder / "vst").c_str());
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) {
        config.vstPathStringId = "slot.vstpath";
    });
    // Looks the value up on each call, since the load and its completion both replace what the
    // property holds.
    auto heldPath = [&] {
        const auto* value = dynamic_cast<const CSlotTestValue*>(&model.Property("slot.plugin").GetValue());
        return value != nullptr ? value->GetPluginPath() : std::string("<none>");
    };
    auto heldLoading = [&] {
        const auto* pending =
            Runtime::GetConstInterfaceAs<DM::IPendingPropertyValueLoad>(&model.Property("slot.plugin").GetValue());
        return pending != nullptr && pending->IsLoadPending();
    };
    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::string loadingPath;
    };
    const Case cases[] = {
        {"Load VST...", [&] { LoadVSTTyping(slot, "b.so"); }, Vst("b.so")},
        {"Paste", [&] { slot.OnPaste(); }, Vst("copied.so")},
    };
    for (const Case& c : cases)
    {
        SSlotPluginSpec current;
        current.params = 2;
        current.path = Vst("copied.so");
        // Puts copied.so on the clipboard, then makes a.so the current plug-in. The paste thus
        // brings in a different path, and its result cannot be mistaken for the value that was
        // already there.
        Store(current);
        slot.CopyPlugin();
        current.path = Vst("a.so");
        Store(current);
        auto load = std::make_shared<SSlotDeferredLoad>();
        std::vector<bool> storedAtRegistration;
        // Notes, at the moment of registration, whether the property already holds a loading
        // value. A false entry means the handler was told first.
        load->onRegister = [&] { storedAtRegistration.push_back(heldLoading()); };
        // Armed just around the command, so that the load is deferred there and not for the values
        // stored before or after it.
        SSlotDeferredLoad::Armed() = load;
        c.run();
        SSlotDeferredLoad::Armed().reset();
        // One comparison checks two things: a second registration would add an element, and a
        // registration after the store would turn the element true.
        EXPECT_EQ(storedAtRegistration, std::vector<bool>{false}) << c.what << ": once, before the store";
        EXPECT_TRUE(heldLoading()) << c.what;
        EXPECT_EQ(heldPath(), c.loadingPath) << c.what;

        SSlotPluginSpec finished;
        finished.params = 3;
        finished.path = Vst("finished.so");
        // Ends the load with a different path and parameter count, so the stored value can be
        // recognised as the finished one and not the copy that was waiting.
        load->Finish(finished);
        EXPECT_EQ(heldPath(), Vst("finished.so")) << c.what;
        EXPECT_FALSE(heldLoading()) << c.what;
        ASSERT_NE(slot.GetPlugin(), nullptr) << c.what;
        EXPECT_EQ(storedAtRegistration.size(), 1u) << c.what << ": the finished value is not registered again";
    }
}

TEST_F(SlotCommandsTest, MapAllParamsFillsTheFreeControlsAndReportsTheShortage)
{
    model.Property("slot.map");
    model.String("slot.message");
    CLoadAudioPluginAction& slot = MakeSlot([&](CLoadAudioPluginConfig& config) {
        config.paramMappingPropertyId = "slot.map";
        config.messageStringId = "slot.message";
        for (int i = 0; i < 8; ++i)
        {
            config.mappingParametersIds.push_back("knob" + std::to_string(i));
            // The controls are created inside the callback, which MakeSlot runs before it connects
            // the slot.
            model.Param("knob" + std::to_string(i));
        }
    });
    SSlotPluginSpec spec;
    spec.params = 10;
    Store(spec);
    // Row 0 holds an old assignment of this slot, which Map All drops. Row 2 belongs to slot 1 and
    // must survive. The table has three rows for eight controls, so it also has to grow.
    StoreMap({{{0, 9}}, {}, {{1, 4}}});
    slot.OnMapAllParams();
    // With row 2 taken, seven controls are free for ten parameters: 0 to 6 are placed in order
    // around it, 7 to 9 are left over, and that causes the message.
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{0, 0}}, {{0, 1}}, {{1, 4}}, {{0, 2}}, {{0, 3}}, {{0, 4}}, {{0, 5}}, {{0, 6}}};
    EXPECT_EQ(MapRows(), expected);
    EXPECT_EQ(model.GetText("slot.message"), "Not enough controls for all parameters.");

    // A plug-in without parameters only clears the slot's assignments.
    spec.params = 0;
    Store(spec);
    slot.OnMapAllParams();
    // The table keeps its eight rows, and the other slot's assignment in row 2 is untouched.
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{}, {}, {{1, 4}}, {}, {}, {}, {}, {}}));
}

// The "Params Map" items: with every control taken, one parameter more fails
// with a box over the slot's widget; resetting every assignment never fails.
TEST_F(SlotCommandsTest, AssigningAParameterWithEveryControlTakenShowsWhy)
{
    WinUi::WNDCLASSEXA description;
    description.lpfnWndProc = &WinUi::DefWindowProcA;
    description.lpszClassName = "SlotCommandsSkin";
    WinUi::RegisterClassExA(&description);
    // A real window stands behind the widget, so the message box has something to appear over.
    WinUi::HWND skin = WinUi::CreateWindowExA(0, "SlotCommandsSkin", "Skin", WinUi::WS_VISIBLE, 0, 0, 300, 200,
                                              nullptr, nullptr, nullptr, nullptr);
    auto* widget = new Runtime::CDynamicObject;
    widget->AddTypedInterface<GUI::IWidget>(GUI::GetOrCreateWidgetAdapter(skin), false);
    // Adopted before MakeSlot, so the widget is in the model when the slot connects.
    model.Adopt("orvelUI.widget", widget);
    model.Property("slot.map");
    CLoadAudioPluginAction& slot = MakeSlot([&](CLoadAudioPluginConfig& config) {
        config.paramMappingPropertyId = "slot.map";
        for (int i = 0; i < 2; ++i)
        {
            config.mappingParametersIds.push_back("knob" + std::to_string(i));
            model.Param("knob" + std::to_string(i));
        }
    });
    SSlotPluginSpec spec;
    spec.params = 4;
    Store(spec);
    // Both controls are taken by this slot's own parameters 0 and 1, which leaves none for
    // parameter 3.
    StoreMap({{{0, 0}}, {{0, 1}}});

    T::MessageBoxView view;
    EXPECT_TRUE(DriveSlotWindow(
        "Parameter Mapping Failed",
        [&](WinUi::HWND box) {
            // The text and style are copied while the box is open, because they are checked after
            // Enter has closed it.
            T::InspectMessageBox(box, view);
            PressSlotKey(WinUi::VK_RETURN);
        },
        [&] { slot.OnAssignParameter(3); }));
    EXPECT_EQ(view.text, "Could not map parameter: all controls are already assigned.");
    // The mask requires both flags and leaves the other style bits open.
    EXPECT_EQ(view.style & (WinUi::MB_ICONERROR | WinUi::MB_TOPMOST), WinUi::MB_ICONERROR | WinUi::MB_TOPMOST);
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{{0, 0}}, {{0, 1}}}));

    // Unassigning a mapped parameter and resetting all succeed without a box.
    slot.OnAssignParameter(1);
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{{0, 0}}, {}}));
    // Here -1 stands for no single parameter and clears all of this slot's assignments.
    slot.OnAssignParameter(-1);
    EXPECT_EQ(MapRows(), (std::vector<std::vector<std::pair<int, int>>>{{}, {}}));
    EXPECT_EQ(T::FindWindowByTitle("Parameter Mapping Failed"), nullptr);
    // Done here and not left to TearDown, so the slot has let go of the widget before its window
    // is destroyed.
    slot.Disconnect();
    WinUi::DestroyWindow(skin);
}

TEST_F(SlotCommandsTest, SelectColorOpensOnTheClampedBytesAndCancelRestores)
{
    for (const char* c : {"slot.color.r", "slot.color.g", "slot.color.b"})
        model.Param(c, -1.0, 2.0);
    model.GetParam("slot.color.r").SetValue(0.5);
    model.GetParam("slot.color.g").SetValue(1.2);
    model.GetParam("slot.color.b").SetValue(-0.1);
    CLoadAudioPluginAction& slot = MakeSlot([](CLoadAudioPluginConfig& config) { config.colorId = "slot.color"; });
    int changes = 0;
    std::vector<std::string> shown;
    EXPECT_TRUE(DriveSlotWindow(
        "Color",
        [&](WinUi::HWND box) {
            // Looks through the dialog's direct children for each id in turn, so the texts are
            // collected in the order red, green, blue whatever the order of the windows.
            for (int id : {0x2C2, 0x2C3, 0x2C4})
                for (WinUi::HWND child = WinUi::GetWindow(box, WinUi::GW_CHILD); child != nullptr;
                     child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
                    if (WinUi::GetWindowLongPtrA(child, WinUi::GWLP_ID) == id)
                    {
                        char text[32] = {};
                        WinUi::GetWindowTextA(child, text, int(sizeof text));
                        shown.emplace_back(text);
                    }
            WinUi::RECT rect;
            WinUi::GetWindowRect(box, &rect);
            T::MoveMouse(rect.left + 22, rect.top + 20); // the first basic swatch
            T::PressButton(0);
            T::ReleaseButton(0);
            T::WaitUntilIdle(box, 2000);
            // Read while the dialog is still open: it becomes 1 if red or green has already left
            // its starting value, which shows that colours reach the model before the dialog is
            // confirmed.
            changes = model.GetParam("slot.color.r").GetValue() != 0.5 ||
                      model.GetParam("slot.color.g").GetValue() != 1.2;
            PressSlotKey(WinUi::VK_ESCAPE);
        },
        [&] { slot.OnSelectColor(); }));
    // The components are clamped to 0 to 1 and scaled to bytes: 0.5 * 255 = 127.5 rounds to 128,
    // 1.2 becomes 255 and -0.1 becomes 0.
    EXPECT_EQ(shown, (std::vector<std::string>{"128", "255", "0"}));
    EXPECT_EQ(changes, 1);
    // Cancel returns to the colour the dialog opened on, which has already gone through bytes. Red
    // therefore ends at 128 / 255, about 0.502, and not at 0.5, while green and blue keep their
    // clamped values.
    EXPECT_DOUBLE_EQ(model.GetParam("slot.color.r").GetValue(), 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(model.GetParam("slot.color.g").GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(model.GetParam("slot.color.b").GetValue(), 0.0);
}

} // namespace
} // namespace Orvel::Tests
