// The "ScanDirectory" model action over scratch folders, delivering into real
// collections of a loaded model section (timers and the model's thread driven
// by hand).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "skin/factory/CustomActionFrame.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using namespace Orvel::Tests;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;
namespace fs = std::filesystem;

// Both collections use these same fields, so one collection can also take files and folders
// together, as the link cycle test does. The item prefix is filled in for each element, which is
// how Field can ask for "files[0].name".
const char* const kScanItemFields = "<STRING id='$item_id$.name'/><STRING id='$item_id$.path'/>"
                                    "<STRING id='$item_id$.relative_path'/><STRING id='$item_id$.absolute_path'/>"
                                    "<STRING id='$item_id$.folder_path'/>";

// A base class listed ahead of CModelSectionHost, because bases are constructed in order: the
// timers and the invoker must exist when their addresses go to the host's constructor, and they
// are destroyed after it. As plain members of CScanModel they would be built too late and
// destroyed too early.
struct CScanServices
{
    CHandTickedTimerProvider timers;
    CHandRunInvoker invoker;
};

struct CScanModel : CScanServices, CModelSectionHost
{
    // A model with collections "files" and "dirs" and one action "scan" of
    // these attributes; the scratch folder is the scan's root.
    explicit CScanModel(const std::string& attributes) : CModelSectionHost(&timers, &invoker)
    {
        // The scan root is a subfolder of the host's scratch folder, so the tests' lists hold
        // nothing but what Write put there. It has to exist before the load, because its path is
        // pasted into the action's attributes.
        root = fs::path(folder.Path()) / "root";
        fs::create_directories(root);
        // The "stop" timer's period of 100000 ms keeps it distinct from the 10 ms delivery timer,
        // which the chunk test finds by its period.
        loaded = LoadUsing("scan", std::string("<COLLECTION id='files'>") + kScanItemFields + "</COLLECTION>" +
                                       "<COLLECTION id='dirs'>" + kScanItemFields + "</COLLECTION>" +
                                       "<TIMER id='stop' refresh_time_ms='100000'/>"
                                       "<STRING id='folder'/><PARAM id='search'/>"
                                       "<ACTION type='ScanDirectory' id='scan' files_collection_id='files' "
                                       "root_path='" + root.string() + "' cancel_event_id='stop.elapsed' " +
                                       attributes + "/>");
        // The counter is created only if the action loaded and offers a completion event.
        // Otherwise it stays null and Completions() reports 0, which the first test relies on for
        // a plain run.
        if (auto* action = Get<Obj::IConstAction>("scan"))
            if (Core::IEventProvider* event =
                    dynamic_cast<CCustomActionWrapper&>(*action).GetCustomAction()->GetCompletionEvent())
                completions = std::make_unique<CEventCounter>(*event);
    }
    void Write(const std::string& relative, const std::string& content = "")
    {
        // Missing parent folders are created, so "sub/deep/c.txt" needs no preparation. The stream
        // is a temporary that closes at the end of its statement, so the content is written out
        // before a scan can follow.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << content;
    }
    void Run() { Get<Obj::IConstAction>("scan")->Execute(); }
    ICollection& Collection(const char* id) { return *Get<ICollection>(id); }
    std::string Field(const char* collection, int index, const char* field)
    {
        auto* text = Get<Obj::IConstCaptureString>(std::string(collection) + "[" + std::to_string(index) + "]." +
                                                   field);
        return text != nullptr ? text->GetValue() : "<none>";
    }
    Lines Names(const char* collection = "files")
    {
        Lines names;
        for (int index = 0; index < Collection(collection).GetCount(); ++index)
            names.push_back(Field(collection, index, "name"));
        return names;
    }
    int Completions() const { return completions ? completions->count : 0; }
    // Runs the invoker's queue on the test's thread, sleeping between passes so the scanning
    // thread can get on. After 60 seconds it gives up and fails instead of hanging. The final
    // check is exact, so one completion too many fails as well. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    void PumpUntilCompleted(int count)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Completions() < count && std::chrono::steady_clock::now() < limit)
        {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(Completions(), count);
    }

    fs::path root;
    bool loaded = false;
    // Destroyed before the base classes, so the counter goes while the host that holds the model,
    // and with it the event, still exists.
    std::unique_ptr<CEventCounter> completions;
};

TEST(ScanDirectoryAction, ItemsCarryTheirNamesAndPaths)
{
    CScanModel model("recursive='true' dirs_collection_id='dirs'");
    ASSERT_TRUE(model.loaded) << ::testing::PrintToString(model.Problems());
    model.Write("b.preset");
    model.Write("sub/a.preset");
    model.Write("sub/deep/c.txt");
    model.Run();
    EXPECT_EQ(model.Names(), (Lines{"b", "a", "c"})) << "each folder's entries where the walk meets them";
    EXPECT_EQ(model.Names("dirs"), (Lines{"sub", "deep"}));
    const std::string root = model.root.string();
    EXPECT_EQ(model.Field("files", 1, "relative_path"), "sub/a.preset");
    EXPECT_EQ(model.Field("files", 1, "absolute_path"), root + "/sub/a.preset");
    EXPECT_EQ(model.Field("files", 1, "path"), "sub/a.preset");
    EXPECT_EQ(model.Field("files", 1, "folder_path"), "sub");
    EXPECT_EQ(model.Field("files", 0, "folder_path"), "");
    EXPECT_EQ(model.Field("files", 0, "relative_path"), "b.preset");
    EXPECT_EQ(model.Field("dirs", 1, "relative_path"), "sub/deep");
    EXPECT_EQ(model.Completions(), 0) << "neither threaded nor chunked: no completion event";
}

TEST(ScanDirectoryAction, FiltersByTypeNameAndContent)
{
    struct SCase
    {
        const char* attributes;
        Lines names;
    };
    // Type patterns respect case: '*.preset' leaves out Gamma.PRESET. Name wildcards do not: '*A*'
    // finds alpha and beta too. With match='all' every pattern must be met, so 'al*;*ta*' finds
    // nothing, but once contents are searched alpha meets 'al*' by its name and '*warm*' by its
    // text. For contents, '*warm*' finds both "Warm" and "WARM", while '*WARM*' finds neither.
    const SCase cases[] = {
        {"file_types='*.preset'", {"alpha", "beta"}},
        {"file_types='*.*' file_extensions='true'", {"Gamma.PRESET", "alpha.preset", "beta.preset", "notes.txt"}},
        {"file_types='*.PRESET;*.txt'", {"Gamma", "notes"}},
        {"wildcards='*A*'", {"Gamma", "alpha", "beta"}},
        {"wildcards='al*;*ta*' match='all'", {}},
        {"wildcards='al*;*warm*' match='all' search_in_files='true'", {"alpha"}},
        {"wildcards='*warm*' search_in_files='true'", {"alpha", "notes"}},
        {"wildcards='*WARM*' search_in_files='true'", {}},
    };
    for (const SCase& c : cases)
    {
        // The filters are fixed when the section loads, so each case needs its own model, which
        // also brings a fresh folder.
        CScanModel model(c.attributes);
        ASSERT_TRUE(model.loaded) << c.attributes;
        model.Write("alpha.preset", "<PRESET>\nname=Warm Pad\n</PRESET>");
        model.Write("beta.preset", "cold");
        // Written third but expected first: the lists put upper-case names ahead of lower-case
        // ones.
        model.Write("Gamma.PRESET", "");
        model.Write("notes.txt", "a\nrather WARM\n");
        model.Run();
        EXPECT_EQ(model.Names(), c.names) << c.attributes;
    }
}

TEST(ScanDirectoryAction, ChunksGrowEveryStepAndShrinkAnOldList)
{
    CScanModel model("chunk_size='3'");
    ASSERT_TRUE(model.loaded);
    // Single digits keep the order by name the same as the order by number, so index 9 must be f9.
    for (int index = 0; index < 10; ++index)
        model.Write("f" + std::to_string(index) + ".preset");
    std::vector<int> counts;
    model.Run();
    // The first chunk is delivered inside Execute, before any timer tick, so the first count is
    // already 3.
    counts.push_back(model.Collection("files").GetCount());
    // The delivery steps: the 10 ms timer (the cancel event's timer is left alone).
    auto step = [&] {
        // The commands are asked for again at each step, since the delivery timer may be gone by
        // then. In that case the step returns false and ends the loop below.
        for (Core::ICommand* command : model.timers.Commands())
            if (model.timers.PeriodOf(command) == 10.0)
                return model.timers.Tick(command);
        return false;
    };
    // The bound of 20 counts stops the loop if the timer never goes away.
    while (step() && counts.size() < 20)
        counts.push_back(model.Collection("files").GetCount());
    // Ten files in chunks of three: 3 from Execute, then three ticks giving 6, 9 and the remaining
    // 10.
    EXPECT_EQ(counts, (std::vector<int>{3, 6, 9, 10}));
    EXPECT_EQ(model.Completions(), 1);
    EXPECT_EQ(model.Field("files", 9, "name"), "f9");

    CScanModel older("chunk_size='10'");
    for (int index = 0; index < 50; ++index)
        older.Write("g" + std::to_string(index) + ".preset");
    // Starts with 100 old items. The first chunk brings only 10 new ones, yet the list must drop
    // straight to the new total of 50, without any tick.
    older.Collection("files").SetCount(100);
    older.Run();
    EXPECT_EQ(older.Collection("files").GetCount(), 50) << "at the first delivery";
}

TEST(ScanDirectoryAction, FolderLinkCyclesEndAndSharedCollectionsFollowTheWalk)
{
    // Files and folders go to one collection, so its order shows the walk itself: a folder, then
    // its contents, then the folder's next sibling.
    CScanModel model("recursive='true' dirs_collection_id='files' file_extensions='true'");
    ASSERT_TRUE(model.loaded);
    model.Write("a/x.preset");
    model.Write("b.preset");
    // The link leads back to the root, so following it would meet "a" and the link again without
    // end.
    fs::create_directory_symlink(model.root, model.root / "a" / "loop");
    model.Run();
    EXPECT_EQ(model.Names(), (Lines{"a", "loop", "x.preset", "b.preset"}))
        << "the link is listed, not entered again";

    CScanModel flat("dirs_collection_id='dirs'");
    flat.Write("sub/inner.preset");
    flat.Write("top.preset");
    flat.Run();
    EXPECT_EQ(flat.Names(), Lines{"top"});
    EXPECT_EQ(flat.Names("dirs"), Lines{"sub"}) << "listed, not entered";
}

TEST(ScanDirectoryAction, ThreadedRunsCompleteOnceEachAlsoWhenCancelledOrReplaced)
{
    CScanModel model("threaded='true' recursive='true'");
    ASSERT_TRUE(model.loaded);
    // Spreads the 30 files over d0, d1 and d2, ten in each.
    for (int index = 0; index < 30; ++index)
        model.Write("d" + std::to_string(index % 3) + "/f" + std::to_string(index) + ".preset");

    model.Run();
    model.PumpUntilCompleted(1);
    EXPECT_EQ(model.Collection("files").GetCount(), 30);
    EXPECT_FALSE(model.Get<Obj::IConstAction>("scan")->IsRunning());

    // A second run replaces the first before its results are taken: the
    // first completes at once, its queued scan-done is dropped, and the
    // second delivers its own complete list.
    model.Run();
    model.Run();
    // Checked without running the queue: one completion from the earlier run and one for the
    // replaced run, which fired inside the second Execute.
    EXPECT_EQ(model.Completions(), 2);
    model.PumpUntilCompleted(3);
    EXPECT_EQ(model.Collection("files").GetCount(), 30);
    // Further passes give a late completion of the replaced run the chance to show up.
    for (int spin = 0; spin < 10; ++spin)
        model.invoker.RunAll();
    EXPECT_EQ(model.Completions(), 3);
    EXPECT_FALSE(model.Get<Obj::IConstAction>("scan")->IsRunning());

    // Cancelled before its results are delivered: nothing is added, the run completes.
    model.Collection("files").SetCount(0);
    model.Run();
    // Raises the cancel event by hand instead of ticking its timer. The list was emptied
    // beforehand, so a count of 0 proves that nothing was delivered.
    dynamic_cast<Core::INotify&>(*model.Get<Core::IEventProvider>("stop.elapsed")).Notify();
    model.PumpUntilCompleted(4);
    EXPECT_EQ(model.Collection("files").GetCount(), 0);
    EXPECT_FALSE(model.Get<Obj::IConstAction>("scan")->IsRunning());
}

} // namespace
