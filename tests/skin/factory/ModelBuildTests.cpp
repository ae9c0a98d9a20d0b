/*
 * Exercises a skin model factory through whole builds, checking the result, the log text, the
 * order of stages and the state left in the model. The first test parses an XML file, while the
 * others queue identifiers, commands and collections on the factory by hand and then call
 * BuildModel. Recording helpers append to string lists, so the order in which stages ran can be
 * compared exactly. The models, logs and lists are locals whose addresses are handed around, so
 * their declaration order matters: what is referred to is mostly declared ahead of what refers to
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/ModelState.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinModelTestSupport.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using CoreUtilities::CMemMessageLog;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::ICaptureParam;
using Skin::Testing::CScratchFolder;
using Skin::Testing::Messages;
using Lines = std::vector<std::string>;

ICaptureParam* FindParam(ISkinModel& model, const char* id)
{
    return Runtime::GetInterfaceAs<ICaptureParam>(model.GetObjects()->GetObject(id));
}

// A state in which the parameter "gain" holds `value`.
void SaveGain(CModelState& state, double value)
{
    // Declared before the model that holds its address, so it is destroyed after it. The object is
    // on the stack and is added with 0 as last argument, whereas the tests below pass 1 for
    // objects made with new.
    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 10.0, 0.0, "gain"));
    CSkinModel source(nullptr, nullptr, nullptr, nullptr);
    source.AddObject("gain", &gain, nullptr, 0);
    // The parameter is registered as an object and as persistent before its value is set and the
    // state captured; the "gain" that receives the state in the tests is marked persistent too.
    source.AddPersistentObject("gain", nullptr);
    gain.SetValue(value);
    const Core::CNamedAttributes preset = Context("Preset");
    source.CaptureState(state, &preset);
}

// Covers bindings written ahead of their targets: the first three elements name objects that do
// not exist yet when they are read. One target is a parameter, one is misspelt and one is a
// string, so one binding succeeds and two fail within the same build.
TEST(ModelBuild, BindingsResolveLaterObjectsAndFailuresDoNotStopTheBuild)
{
    CMemMessageLog log;
    CModelSectionParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CModelState restore;
    SaveGain(restore, 7.0);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    // The factory takes the parser in its constructor, so the parser can be given the factory only
    // afterwards, and this must happen before Parse.
    parser.factory = &factory;
    factory.SetRestoreState(&restore);

    const CScratchFolder folder;
    const std::string path = folder.Write("model.xml", "<MODEL>"
                                                       "<TEST_BIND source='gain'/>"
                                                       "<TEST_BIND source='gian'/>"
                                                       "<TEST_BIND source='name'/>"
                                                       "<TEST_POST name='after'/>"
                                                       "<TEST_PARAM id='gain' value='2' persistent='true'/>"
                                                       "<TEST_STRING id='name'/>"
                                                       "</MODEL>");
    EXPECT_FALSE(factory.Parse(path.c_str(), true));

    // A fatal assertion, because the entries are indexed below; a shorter list would be read out
    // of bounds.
    ASSERT_EQ(parser.followers.size(), 3u);
    ICaptureParam* gain = FindParam(model, "gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(parser.followers[0]->followed, gain) << "declared after its binding";
    EXPECT_EQ(parser.followers[1]->followed, nullptr);
    EXPECT_EQ(parser.followers[2]->followed, nullptr);

    Lines errors;
    for (const std::string& line : Messages(log))
    {
        // Each message starts with a digit and a colon, and the failures expected here carry 0.
        // Other messages are left out of the comparison.
        if (line[0] == '0')
            errors.push_back(line);
    }
    // The two binding errors come in document order, followed by the overall failure. "name" does
    // exist, but as a string, hence a different message from "gian".
    EXPECT_EQ(errors, (Lines{"0:gian: Unknown identifier (object does not exist).",
                             "0:name: Unknown parameter identifier (wrong object type).",
                             "0:Fatal error: model parsing failed"}));
    EXPECT_EQ(parser.trace, (Lines{"after"})) << "later commands still run";
    EXPECT_TRUE(model.IsEnabled());
    // The file declares 2 and the saved state holds 7, so reading 7 shows that the state overrode
    // the declared value even though the build failed.
    EXPECT_EQ(gain->GetValue(), 7.0) << "the restore state is applied";
    EXPECT_NE(model.GetPersistentObjects()->GetObject("gain"), nullptr);
}

// One row of the table: how the build is set up, then what it must log, run and leave behind.
struct SBuildKind
{
    const char* label;
    // Whether the factory gets a parent model. If so, the parent is also the host that receives
    // the script engine factory and is checked for persistent and exposed objects.
    bool parent;
    // Passed to BeginModel; true means the item is built while its parent is still being built.
    bool item;
    Lines lines;
    // Script engine calls and queued commands share this list, which fixes their order relative to
    // each other.
    Lines scriptCalls;
    // Whether the collection's prototype item was created during the build.
    bool compiled;
    bool enabled;
    bool stateApplied;
    bool countsSet;
};

// Runs the same queued work through three kinds of build, so differences in the results come from
// the parent and item settings alone.
TEST(ModelBuild, TheThreeBuildKindsLogAndSkipTheirStages)
{
    const SBuildKind kinds[] = {
        {"top-level",
         false,
         false,
         {"Pre-Linking objects (managing dynamic collections)...", "Pre-Compiling Collections...",
          "Pre-Compiling Script Model...", "Storing objects information...", "Building Script Model...",
          "Compiling Scripts...", "Setting up collections count...", "Linking objects...",
          "Executing Post Build Commands", "Cleaning..."},
         {"pre-link", "precompile mix", "model mix", "compile", "link", "post"},
         true,
         true,
         true,
         true},
        {"item built during its parent's build",
         true,
         true,
         {"Pre-Linking objects (managing dynamic collections)...", "Pre-Compiling Collections...",
          "Setting up collections count...", "Linking objects...", "Executing Post Build Commands",
          "Cleaning..."},
         {"pre-link", "link", "post"},
         true,
         false,
         false,
         false},
        {"item built later",
         true,
         false,
         {"Pre-Linking objects (managing dynamic collections)...", "Storing objects information...",
          "Compiling Scripts...", "Setting up collections count...", "Linking objects...",
          "Executing Post Build Commands", "Cleaning..."},
         {"pre-link", "compile", "link", "post"},
         false,
         true,
         false,
         true},
    };
    for (const SBuildKind& kind : kinds)
    {
        CMemMessageLog log;
        Skin::CSkinParser parser(&log);
        CRecordingScriptEngines engines;
        CSkinModel parent(nullptr, nullptr, nullptr, &log);
        // Being declared after the parent, this model would be destroyed first while the parent
        // still refers to its objects. The explicit Clear calls ending the loop body avoid that.
        CSkinModel model(nullptr, nullptr, nullptr, &log);
        ISkinModel& host = kind.parent ? static_cast<ISkinModel&>(parent) : model;
        host.SetScriptEngineFactory(&engines);

        CModelState restore;
        SaveGain(restore, 7.0);
        CSkinModelFactory factory(&log, parser, model, kind.parent ? &parent : nullptr);
        factory.SetRestoreState(&restore);
        ASSERT_NE(factory.GetOrCreateScriptEngine(), nullptr);
        ASSERT_TRUE(factory.BeginModel(Core::CNamedAttributes(), kind.item));
        // Drops whatever the setup logged, so the exact comparison below sees the messages of
        // BuildModel and the steps after it.
        log.Clear();

        CCaptureParam* gain = new CCaptureParam();
        gain->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 10.0, 0.0, "gain"));
        model.AddObject("gain", gain, nullptr, 1);
        model.AddObject("mix", new CCaptureParam(), nullptr, 1);
        factory.AddPersistentIdentifier("gain");
        factory.AddIdentifiers("mix", &factory.GetExposedObjects());
        factory.AddPreLinkCommand(new CRecordedCommand(engines.calls, "pre-link", true));
        factory.AddLinkCommand(new CRecordedCommand(engines.calls, "link", true));
        factory.AddPostBuildCommand(new CRecordedCommand(engines.calls, "post", true));
        Lines collectionLog; // outlives the collection, whose items write to it
        CSkinCollection voices("voices");
        voices.SetItemFactory(new CTestItemFactory(collectionLog));
        factory.AddCollectionToCompile(&voices);
        factory.AddCountSetter(new Core::TArgCommandWrapper<Core::TArgCommand<CSkinCollection, int>>(
            Core::TArgCommand<CSkinCollection, int>(&voices, &CSkinCollection::SetCount), 2, 0));

        EXPECT_TRUE(factory.BuildModel()) << kind.label;

        Lines lines;
        // Cuts the digit and colon: "0:text" becomes "text".
        for (const std::string& line : Messages(log))
            lines.push_back(line.substr(2));
        EXPECT_EQ(lines, kind.lines) << kind.label;
        EXPECT_EQ(engines.calls, kind.scriptCalls) << kind.label;
        EXPECT_EQ(model.IsEnabled(), kind.enabled) << kind.label;
        // The state goes to the model being built, and only on a build that is not an item's.
        EXPECT_EQ(gain->GetValue() == 7.0, kind.stateApplied) << kind.label;
        // For an item built during its parent's build the count stage is still logged, yet the
        // count stays 0 instead of becoming 2.
        EXPECT_EQ(voices.GetCount(), kind.countsSet ? 2 : 0) << kind.label;
        EXPECT_EQ(host.GetPersistentObjects()->GetObject("gain") != nullptr, !kind.item) << kind.label;
        EXPECT_EQ(host.GetExposedObjects()->GetObject("mix") != nullptr, !kind.item) << kind.label;
        EXPECT_EQ(parent.GetObjects()->GetObject("gain") != nullptr, kind.parent)
            << kind.label << ": an item's objects are visible to its parent";
        // The prototype is recognised by its empty brackets and index 0, as written to the log by
        // the item factory.
        const bool compiled =
            std::find(collectionLog.begin(), collectionLog.end(),
                      "prototype voices[] item_id=voices[] item_index=0") != collectionLog.end();
        EXPECT_EQ(compiled, kind.compiled) << kind.label;
        // The parent refers to the item's objects: it lets go of them first.
        parent.Clear();
        model.Clear();
    }
}

// A pre-link command reporting false makes BuildModel return false and leaves the count at 0
// rather than 3, but the link command runs and the model is enabled.
TEST(ModelBuild, AFailedPreLinkSkipsTheCountsButStillCompilesAndLinks)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    ASSERT_TRUE(factory.BeginModel(Core::CNamedAttributes(), false));

    Lines trace;
    factory.AddPreLinkCommand(new CRecordedCommand(trace, "missing source collection", false));
    factory.AddLinkCommand(new CRecordedCommand(trace, "link", true));
    Lines collectionLog;
    CSkinCollection voices("voices");
    voices.SetItemFactory(new CTestItemFactory(collectionLog));
    factory.AddCollectionToCompile(&voices);
    factory.AddCountSetter(new Core::TArgCommandWrapper<Core::TArgCommand<CSkinCollection, int>>(
        Core::TArgCommand<CSkinCollection, int>(&voices, &CSkinCollection::SetCount), 3, 0));

    EXPECT_FALSE(factory.BuildModel());
    EXPECT_EQ(trace, (Lines{"missing source collection", "link"}));
    EXPECT_EQ(collectionLog, (Lines{"prototype voices[] item_id=voices[] item_index=0", "disconnect voices[]",
                                    "delete voices[]"}))
        << "compiled against its prototype, which is then released";
    EXPECT_EQ(voices.GetCount(), 0) << "counts stay at their initial values";
    EXPECT_TRUE(model.IsEnabled());

    // Every list is empty again: a second build runs nothing of the first.
    trace.clear();
    // Success here also shows that the earlier failure is not carried over into the next build.
    EXPECT_TRUE(factory.BuildModel());
    EXPECT_TRUE(trace.empty());
}

// Reset is called between queuing and building, so what the build still does shows what survives
// it. The request to leave the model disabled was made before Reset and still holds.
TEST(ModelBuild, AWorkerModelStaysDisabledAndResetDropsQueuedWork)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    factory.SetEnableModelWhenBuilt(false);
    ASSERT_TRUE(factory.BeginModel(Core::CNamedAttributes(), false));

    Lines trace;
    factory.AddPersistentIdentifier("gain");
    factory.AddLinkCommand(new CRecordedCommand(trace, "link", true));
    factory.AddPostBuildCommand(new CRecordedCommand(trace, "post", true));
    EXPECT_EQ(factory.NextInlineScriptNumber("a.xml"), 1);
    EXPECT_EQ(factory.NextInlineScriptNumber("a.xml"), 2);
    factory.Reset();
    EXPECT_FALSE(factory.GetPersistentIdentifiers().IsExposed("gain"));
    // Numbering had reached 2 for this name and starts again at 1.
    EXPECT_EQ(factory.NextInlineScriptNumber("a.xml"), 1);

    EXPECT_TRUE(factory.BuildModel());
    // The link command was queued as well, but its absence from the trace shows that Reset dropped
    // it.
    EXPECT_EQ(trace, (Lines{"post"})) << "Reset keeps the post-build commands";
    EXPECT_FALSE(model.IsEnabled());
}

} // namespace
