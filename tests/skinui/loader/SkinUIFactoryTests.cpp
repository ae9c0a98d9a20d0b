// The skin loader: the two passes over one document, their progress and
// failure lines, the replacement rules of the pass tables, the pixel scale
// define, post-open commands, the reset after a failed load, and what the
// SKIN element sets on its host and its model.

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/model/ModelState.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skinui/handler/SkinUICollectionItems.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Members are built in the order declared and destroyed in reverse: the parser and the host take
// the address of the log, and the loader is handed the parser and the host. Moving the loader up
// would hand it objects that are not yet built.
class CSkinLoaderTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    // The last argument is the parent skin UI. It is null here, so the fixture loads a top-level
    // skin; the sub-skin case near the window opacity test passes one.
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    // A recording element under the name, owned by the handler.
    CRecordingWidgetParser& AddElement(const char* name)
    {
        // The element is created with new and not deleted here, because the true in the
        // registration gives it to the handler. The returned reference is therefore good only
        // while the handler keeps the element.
        auto* element = new CRecordingWidgetParser;
        loader.GetHandler().AddCustomWidgetParser(name, element, true);
        return *element;
    }
    bool HasObject(const char* id) { return host.data.GetSkinModel().GetObjects()->GetObject(id) != nullptr; }
};

// An explicit pre-parse is used up by the load that follows it, so the first load adds no second
// pre-parse line. The two later loads have no such preparation and each run pass one themselves,
// which gives the count of 2.
TEST_F(CSkinLoaderTest, PreParseThenLoadRunsPassOneOnceAndEveryLoadPreParsesAgain)
{
    // Nothing in this skin refers to "gain". Being persistent is enough for the parameter to be
    // published, and the last check relies on that.
    const char* skin = "<SKIN><MODEL><PARAM id='gain' persistent='true'/></MODEL></SKIN>";
    ASSERT_TRUE(loader.PreParseText(skin));
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr));
    EXPECT_EQ(CountLines(log, "Pre-Parsing the skin..."), 1);
    EXPECT_EQ(CountLines(log, "Parsing the string..."), 1);
    EXPECT_FALSE(loader.IsPreParsed());

    // The model is emptied before each further load, so the object found at the end comes from the
    // last load and not from an earlier one.
    host.data.Clear();
    loader.Reset();
    // Clearing the log drops the line of the explicit pre-parse, so the 2 expected below counts
    // the two loads that follow and nothing else.
    log.Clear();
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr));
    host.data.Clear();
    loader.Reset();
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr));
    EXPECT_EQ(CountLines(log, "Pre-Parsing the skin..."), 2);
    EXPECT_TRUE(HasObject("gain"));
}

TEST_F(CSkinLoaderTest, FailingPreParseLogsOneFatalLineAndNeverParses)
{
    // The end tag of SKIN arrives while MODEL is still open, so pass one already fails on the
    // markup. Pass two is not reached, and its progress line must be absent.
    EXPECT_FALSE(loader.LoadFromText("<SKIN><MODEL></SKIN>", nullptr));
    EXPECT_EQ(CountLines(log, CSkinUIFactory::kFatalError), 1);
    EXPECT_EQ(CountLines(log, "Parsing the string..."), 0);
    EXPECT_FALSE(loader.IsPreParsed());
}

TEST_F(CSkinLoaderTest, ObjectReferencedBeforeItsDeclarationIsPublishedAndLinked)
{
    // The element names "gain.info" before the MODEL declares "gain": pass 1
    // collected it, so the parameter's description is published, and the
    // element's queued binding finds it once the build links.
    CRecordingWidgetParser& element = AddElement("KNOB");
    bool linked = false;
    // This callback runs in pass two, when the KNOB is met and the MODEL after it has not been
    // read. Looking the object up directly here would be too early, so the lookup is queued as a
    // link command.
    element.onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        struct CFind : Core::TIReturnCommand<bool>
        {
            CFind(ISkinModel& model, bool& found) : model(model), found(found) {}
            // The assignment serves two purposes: it reports the outcome to the test through the
            // reference, and its value tells the linker whether the command succeeded. A lookup
            // that finds nothing would also count as a failed link.
            bool Execute() override { return found = model.GetObjects()->GetObject("gain.info") != nullptr; }
            ISkinModel& model;
            bool& found;
        };
        // The command keeps a reference to the local variable "linked". That holds because the
        // link commands are run before LoadFromText returns.
        handler.GetModelFactory().AddLinkCommand(new CFind(handler.GetSkinUI().GetSkinModel(), linked));
        return true;
    };
    ASSERT_TRUE(loader.LoadFromText("<SKIN><KNOB ref='gain.info'/><MODEL><PARAM id='gain'/></MODEL></SKIN>",
                                    nullptr));
    EXPECT_TRUE(linked);
    EXPECT_TRUE(HasObject("gain.info"));
}

// The failing command is placed between two successful ones on purpose. Stopping at the first
// failure would give 2 runs instead of 3, and taking only the last result would hide the failure.
TEST_F(CSkinLoaderTest, FailingPostOpenCommandFailsFinishWhileTheOthersRun)
{
    struct CPostOpen : Core::TIReturnCommand<bool>
    {
        CPostOpen(bool result, int& runs) : result(result), runs(runs) {}
        bool Execute() override
        {
            ++runs;
            return result;
        }
        bool result;
        int& runs;
    };
    // The counter is declared outside the callback because the commands refer to it and run after
    // the callback has returned, when the document has been built.
    int runs = 0;
    AddElement("W").onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        handler.AddPostOpenCommand(new CPostOpen(true, runs));
        handler.AddPostOpenCommand(new CPostOpen(false, runs));
        handler.AddPostOpenCommand(new CPostOpen(true, runs));
        return true;
    };
    EXPECT_FALSE(loader.LoadFromText("<SKIN><W/></SKIN>", nullptr));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(CountLines(log, "Executing Post Open Commands"), 1);
    // One fatal line is expected for the load as a whole, even though all three commands were
    // carried out.
    EXPECT_EQ(CountLines(log, CSkinUIFactory::kFatalError), 1);
}

TEST_F(CSkinLoaderTest, AfterAFailedLoadAndResetEveryStackIsEmpty)
{
    AddElement("W").onBuild =
        [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        handler.PushTextStyle(attributes, false);
        handler.PushLayoutCell(nullptr, attributes);
        handler.PushMenu(&handler);
        handler.PushOpenList(&host.data.GetOpenList());
        return true;
    };
    // The document breaks off inside W: its end never comes.
    EXPECT_FALSE(loader.LoadFromText("<SKIN><W><W>", nullptr));
    // The depths are read after the reset, so the test demands empty stacks at that point and says
    // nothing about their state between the failure and the reset.
    loader.Reset();
    const CSkinUIElementsHandler::SStackDepths depths = loader.GetHandler().GetStackDepths();
    // Depths are counts and cannot be negative, so a sum of zero means that each stack is empty. A
    // new stack has to be added to this sum as well, or a leftover in it would go unnoticed.
    EXPECT_EQ(depths.layoutCells + depths.tables + depths.objects3D + depths.widgets + depths.insertions +
                  depths.fonts + depths.escapements + depths.textColors + depths.menus + depths.openLists,
              0u);
    EXPECT_EQ(loader.GetHandler().GetCurrentMenu(), nullptr);
}

TEST_F(CSkinLoaderTest, CustomImageReplacesTheBuiltInInBothPasses)
{
    // Registering under a name the loader already handles puts the recording element in place of
    // the built-in one. Two IMAGE elements seen by both passes give two entries in each list; a
    // replacement in one pass only would leave the other list empty.
    CRecordingWidgetParser& image = AddElement("IMAGE");
    ASSERT_TRUE(loader.LoadFromText("<SKIN><IMAGE tag='a'/><IMAGE tag='b'/></SKIN>", nullptr));
    EXPECT_EQ(image.preParsed.size(), 2u);
    EXPECT_EQ(image.built.size(), 2u);
}

TEST_F(CSkinLoaderTest, UICollectionReplacesTheModelsInPassTwoOnly)
{
    // FOREACH names the collection "c" and has content of its own, so the skin holds two elements
    // that the user-interface table can close: one COLLECTION and one FOREACH.
    const char* skin = "<SKIN><MODEL><COLLECTION id='c' count='2'><PARAM id='$item_id$.v'/></COLLECTION>"
                       "<FOREACH id='f' collection_id='c'><PARAM id='$item_id$.w'/></FOREACH>"
                       "</MODEL><W ref='c[].v'/></SKIN>";
    AddElement("W");
    // The message shows the last log line when the load fails. The count is tested first because
    // an empty log has no last line, and the index would drop below zero.
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr))
        << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    // Each element was closed once by the user-interface table: in pass 2
    // only, pass 1 keeping the model's handlers, which replay the content.
    EXPECT_EQ(loader.GetHandler().GetCollectionEndCount(), 2);
    EXPECT_TRUE(HasObject("c"));
    EXPECT_TRUE(HasObject("f"));
}

TEST_F(CSkinLoaderTest, CollectionItemsAreSkinsOfTheirOwnResumingWhereTheElementStood)
{
    // The items' elements see the text style that was current at COLLECTION.
    std::vector<Graphics::CColor> colours;
    // ITEM stands inside the collection's content, so the callback runs once for the prototype and
    // once for each item, recording the text colour in force at that moment.
    AddElement("ITEM").onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        colours.push_back(handler.GetCurrentTextColor());
        return true;
    };
    // The colour is set on SKIN, outside the collection. An item parsed as a separate skin would
    // not see it unless the style at the COLLECTION element were carried over.
    const char* skin = "<SKIN text_color='#112233'><MODEL><COLLECTION id='c' count='2'>"
                       "<PARAM id='$item_id$.v' persistent='true'/><ITEM/></COLLECTION></MODEL></SKIN>";
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr))
        << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    EXPECT_TRUE(HasObject("c[0].v"));
    EXPECT_TRUE(HasObject("c[1].v"));
    // A count of 2 gives three builds: the prototype and the items c[0] and c[1]. The size is
    // asserted first because the loop below would pass on an empty list.
    ASSERT_EQ(colours.size(), 3u) << "the prototype item, then the two items";
    for (const Graphics::CColor& colour : colours)
        EXPECT_EQ(colour, (Graphics::CColor{0x11, 0x22, 0x33}));

    // An item's gesture is a gesture of the whole skin.
    auto* collection =
        Runtime::GetInterfaceAs<ICollection>(host.data.GetSkinModel().GetObjects()->GetObject("c"));
    ASSERT_NE(collection, nullptr);
    // The collection interface hands out a general item; the cast to the concrete class is needed
    // to reach the skin data that belongs to this one item.
    auto* item = dynamic_cast<CSkinUICollectionItem*>(collection->GetItem(0));
    ASSERT_NE(item, nullptr);
    // The capture is made on the item's own skin data but checked on the host's. The release must
    // travel the same way, or the whole skin would remain captured after the gesture ended.
    item->GetSkinData().Capture();
    EXPECT_TRUE(host.data.IsCaptured());
    item->GetSkinData().Release();
    EXPECT_FALSE(host.data.IsCaptured());
}

TEST_F(CSkinLoaderTest, PixelScaleFactorIsWrittenWithEveryDigitInAnyThreadLocale)
{
    struct SCase
    {
        const char* scaling;
        const char* expected;
    };
    // 1.5 and 2.5 are exact in binary and stay short. 1.1 is not, and its nearest double written
    // with 17 significant digits is 1.1000000000000001, so this row fails if the factor is written
    // with fewer digits.
    const SCase cases[] = {{"1.5", "1.5"}, {"1.1", "1.1000000000000001"}, {"2.5", "2.5"}};
    // German writes a decimal comma, so number formatting that follows the locale would give
    // "1,5". newlocale returns null where the locale is not installed.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.utf8", nullptr);
    // The run without German comes first, so those three cases are checked even on a machine that
    // lacks the locale and skips the second run.
    for (const bool inGerman : {false, true})
    {
        // Skipping returns from the test at once. Nothing needs undoing here, since the locale of
        // the thread has not been switched and there is no locale object to free.
        if (inGerman && german == nullptr)
            GTEST_SKIP() << "no de_DE.utf8 locale";
        // uselocale changes the calling thread only and returns what was in force before, which is
        // kept so that it can be put back after the cases.
        const locale_t previous = inGerman ? uselocale(german) : nullptr;
        for (const SCase& row : cases)
        {
            // Each case has its own log, parser, host and loader, so neither the define nor the
            // model of one scaling can reach the next.
            CoreUtilities::CMemMessageLog caseLog;
            Skin::CSkinParser caseParser(&caseLog);
            CTestSkinHost caseHost(&caseLog);
            CSkinUIFactory caseLoader(&caseLog, caseParser, caseHost, nullptr, nullptr);
            auto* element = new CRecordingWidgetParser;
            caseLoader.GetHandler().AddCustomWidgetParser("W", element, true);
            // The scale on SKIN becomes a define, and the attribute of W is where it is expanded.
            // What W records is therefore the exact text that any element would receive.
            const std::string skin =
                std::string("<SKIN scaling='") + row.scaling + "'><W scale='$PIXEL_SCALE_FACTOR$'/></SKIN>";
            ASSERT_TRUE(caseLoader.LoadFromText(skin.c_str(), nullptr));
            ASSERT_EQ(element->built.size(), 1u);
            EXPECT_EQ(element->built[0]["scale"], row.expected) << row.scaling << (inGerman ? " de_DE" : "");
        }
        if (inGerman)
            uselocale(previous);
    }
    // The locale is freed only after the thread has gone back to its previous one, because a
    // locale object must not be freed while a thread uses it.
    if (german != nullptr)
        freelocale(german);
}

TEST_F(CSkinLoaderTest, SkinHeaderReachesTheHost)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN author='A' name='N' refresh_priority='high'/>", nullptr));
    EXPECT_EQ(host.header["author"], "A");
    EXPECT_EQ(host.header["name"], "N");
    // The skin gives no engine version, so this entry is added by the loader and not copied from
    // an attribute.
    EXPECT_EQ(host.header["engine_version"], "2.7.4");
    EXPECT_EQ(host.data.GetRefreshPriority(), 2);
}

// A host that keeps the skin opacity it is given.
class COpacityHost : public CTestSkinHost
{
public:
    using CTestSkinHost::CTestSkinHost;
    // The value is stored as it comes, without limiting it. Any clamping the test sees must
    // therefore have happened before the host was called.
    void SetSkinOpacity(double value) override { opacity = value; }
    double GetSkinOpacity() override { return opacity; }
    double opacity = 1.0;
};

TEST(SkinRoot, WindowOpacityIsClampedAndOnlyATopLevelSkinPublishesWindowObjects)
{
    struct SCase
    {
        const char* opacity;
        double expected;
    };
    // The rows cover both notations and both limits: "50%" is divided to 0.5, "150%" would be 1.5
    // and is cut to 1.0, "-0.2" is raised to 0.0, and "0.3" passes as a plain fraction.
    for (const SCase& c : {SCase{"50%", 0.5}, SCase{"150%", 1.0}, SCase{"-0.2", 0.0}, SCase{"0.3", 0.3}})
    {
        CoreUtilities::CMemMessageLog log;
        Skin::CSkinParser parser{&log};
        COpacityHost host{&log};
        CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
        // P is there for its ref attribute, which names two identifiers separated by a semicolon,
        // so that both window objects are referred to.
        loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        ASSERT_TRUE(loader.LoadFromText((std::string("<SKIN window.opacity='") + c.opacity +
                                         "'><P ref='window.opacity;window.loaded'/></SKIN>")
                                            .c_str(),
                                        nullptr));
        EXPECT_DOUBLE_EQ(host.opacity, c.expected) << c.opacity;
        auto* objects = host.data.GetSkinModel().GetObjects();
        auto* opacity =
            Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(objects->GetObject("window.opacity"));
        ASSERT_NE(opacity, nullptr);
        EXPECT_DOUBLE_EQ(opacity->GetValue(), c.expected);
        // The parameter works in both directions: it showed the opacity the skin set, and a write
        // to it must now reach the host. 0.25 is exact in binary, so a plain comparison will do.
        opacity->SetValue(0.25);
        EXPECT_EQ(host.opacity, 0.25);
        EXPECT_NE(objects->GetObject("window.loaded"), nullptr);
        // The model is emptied while the loader and the parser of this round still exist; they are
        // destroyed at the closing brace.
        host.data.Clear();
    }

    // A sub-skin (a skin with a parent skin UI) leaves the window alone.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    COpacityHost parent{&log};
    COpacityHost host{&log};
    // Passing the parent's data as the last argument is the one thing that turns this into a
    // sub-skin. The parent is declared before the host and the loader and so outlives both.
    CSkinUIFactory loader{&log, parser, host, nullptr, &parent.data};
    loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    loader.LoadFromText("<SKIN><P ref='window.opacity;window.loaded'/></SKIN>", nullptr);
    // The same two identifiers are referred to as in the top-level rounds, so their absence comes
    // from the parent and not from a lack of references.
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("window.opacity"), nullptr);
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("window.loaded"), nullptr);
    host.data.Clear();
}

// Counts its runs.
struct SCountingCommand : Core::ICommand
{
    // The command holds a reference to the counter, so the counter must live at least as long as
    // whatever may still run the command.
    explicit SCountingCommand(int& runs) : runs(runs) {}
    void Execute() override { ++runs; }
    int& runs;
};

// One load of `skin` into `host` by a loader of its own; "W" publishes the
// action "w.act" (counting into `runs`) and the persistent parameter "w.value".
struct SLoggedHost
{
    // The log comes first because the host is given its address. The pair is kept apart from the
    // parser and the loader so that a test can examine the model after those two are gone.
    CoreUtilities::CMemMessageLog log;
    CTestSkinHost host{&log};
};

// The parser and the loader live only for this call, while the host keeps the model they built. A
// null state means that there is nothing to restore.
bool LoadIntoHost(SLoggedHost& logged, const char* skin, int& runs, const CModelState* state = nullptr)
{
    CoreUtilities::CMemMessageLog& log = logged.log;
    CTestSkinHost& host = logged.host;
    Skin::CSkinParser parser{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    auto* element = new CRecordingWidgetParser;
    element->onBuild = [&runs](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        namespace Obj = DataModel::Objects;
        ISkinModel& model = handler.GetSkinUI().GetSkinModel();
        auto* action = new Obj::CAction(new SCountingCommand(runs), true);
        auto* value = new Obj::CCaptureParam();
        value->GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 1.0, 0.0, "Value"));
        // The chain stops at the first step that fails, and its result becomes the result of the
        // build. The persistent registration names the object by identifier, so it follows the
        // step that introduces "w.value".
        return model.AddObject("w.act", static_cast<Obj::IConstAction*>(action), nullptr, 1) &&
               model.AddObject("w.value", static_cast<Obj::ICaptureParam*>(value), nullptr, 1) &&
               model.AddPersistentObject("w.value", nullptr);
    };
    loader.GetHandler().AddCustomWidgetParser("W", element, true);
    loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    // The result is stored instead of returned at once, so that the two resets below run after a
    // failed load as well.
    const bool loaded = loader.LoadFromText(skin, state);
    parser.ResetHandlers();
    loader.Reset();
    return loaded;
}

TEST(SkinRoot, RightClickActionIsClearedSetToNothingOrLinkedAndDisconnectingResetsIt)
{
    // kNone means the host has no command left, kDoNothing that it has one which runs without
    // effect, and kAction that it has one which reaches the action of W.
    enum EExpect { kNone, kDoNothing, kAction };
    struct SCase
    {
        const char* skin;
        bool loads;
        EExpect expect;
    };
    const SCase cases[] = {
        {"<SKIN><W/></SKIN>", true, kNone},
        {"<SKIN right_click_action=''><W/></SKIN>", true, kDoNothing},
        // Linked when objects are linked: the action of a widget declared later.
        {"<SKIN right_click_action='w.act'><W/></SKIN>", true, kAction},
        {"<SKIN right_click_action='missing'><W/></SKIN>", false, kNone},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        SLoggedHost logged;
        CTestSkinHost& host = logged.host;
        int previousRuns = 0;
        SCountingCommand previous(previousRuns);
        // The host starts with a command of its own, as if an earlier skin had set it. The rows
        // that expect kNone therefore show that it was removed, not merely that none was ever set.
        host.SetRightClickCommand(previous);
        int runs = 0;
        EXPECT_EQ(LoadIntoHost(logged, c.skin, runs), c.loads);
        if (c.expect == kNone)
        {
            EXPECT_EQ(host.GetRightClickCommand(), nullptr);
        }
        else
        {
            ASSERT_NE(host.GetRightClickCommand(), nullptr);
            host.GetRightClickCommand()->Execute();
            // Executing the command once gives 1 when it is linked to "w.act" and 0 when the
            // attribute was empty. The earlier command must not run in either case.
            EXPECT_EQ(runs, c.expect == kAction ? 1 : 0);
            EXPECT_EQ(previousRuns, 0) << "the earlier command no longer runs";
        }
        // The loader is already gone at this point, so clearing the command on disconnect has to
        // work from the host's data alone.
        host.data.Disconnect();
        EXPECT_EQ(host.GetRightClickCommand(), nullptr);
        host.data.Clear();
    }
}

TEST(SkinRoot, HeaderTextsAreReplacedAlsoWhenAbsentAndThePriorityOnlyWhenGiven)
{
    struct SCase
    {
        const char* skin;
        const char* name;
        const char* author;
        int priority;
    };
    const SCase cases[] = {
        {"<SKIN name='N'/>", "N", "(none)", 2}, // the host's own priority stays
        {"<SKIN author='A' refresh_priority='normal'/>", "(none)", "A", 1},
        {"<SKIN refresh_priority='other'/>", "(none)", "(none)", 0},
    };
    for (const SCase& c : cases)
    {
        SLoggedHost logged;
        CTestSkinHost& host = logged.host;
        // The old texts are set so that an attribute the skin leaves out can be told apart from
        // one that was reset: a text left alone would still read "previous".
        host.SetSkinName("previous");
        host.SetSkinAuthor("previous");
        // Starting at 2 makes the three outcomes differ: without the attribute it stays 2,
        // "normal" gives 1, and the unknown word "other" gives 0 instead of keeping the old value.
        host.SetRefreshPriority(2);
        int runs = 0;
        ASSERT_TRUE(LoadIntoHost(logged, c.skin, runs)) << c.skin;
        EXPECT_EQ(host.header["name"], c.name) << c.skin;
        EXPECT_EQ(host.header["author"], c.author) << c.skin;
        // None of the rows gives a comment, so the placeholder is expected each time.
        EXPECT_EQ(host.header["comment"], "(none)") << c.skin;
        EXPECT_EQ(host.data.GetRefreshPriority(), c.priority) << c.skin;
        host.data.Clear();
    }
}

TEST(SkinRoot, ModelObjectsAndTheRestoreStateReachASkinWithOrWithoutModel)
{
    namespace Obj = DataModel::Objects;
    for (const char* skin : {"<SKIN><P ref='alive'/><W/></SKIN>", "<SKIN><MODEL/><P ref='alive'/><W/></SKIN>"})
    {
        SCOPED_TRACE(skin);
        CModelState state;
        {
            // The inner scope ends the first host and its model before the second load starts.
            // Only the captured state is left to carry the value across.
            SLoggedHost logged;
            CTestSkinHost& host = logged.host;
            int runs = 0;
            ASSERT_TRUE(LoadIntoHost(logged, skin, runs));
            auto* objects = host.data.GetSkinModel().GetObjects();
            auto* alive = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(objects->GetObject("alive"));
            ASSERT_NE(alive, nullptr) << "made by the SKIN element without a MODEL";
            EXPECT_EQ(alive->GetValue(), 1.0) << "the model is enabled at the end of the skin";
            auto* value = Runtime::GetInterfaceAs<Obj::ICaptureParam>(objects->GetObject("w.value"));
            ASSERT_NE(value, nullptr);
            // 0.75 is written by the test and appears nowhere in the skin, so finding it again
            // after the second load can only be due to the restored state.
            value->SetValue(0.75);
            host.data.GetSkinModel().CaptureState(state, nullptr);
            ASSERT_DOUBLE_EQ(value->GetValue(), 0.75);
            host.data.Clear();
        }
        // A widget's persistent object, published after the last MODEL end,
        // gets the state the load was given.
        SLoggedHost logged;
        CTestSkinHost& host = logged.host;
        int runs = 0;
        // W creates a new parameter for this host. Its value is read straight after the load, with
        // no write in between.
        ASSERT_TRUE(LoadIntoHost(logged, skin, runs, &state));
        auto* value = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(
            host.data.GetSkinModel().GetObjects()->GetObject("w.value"));
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->GetValue(), 0.75);
        host.data.Clear();
    }
}

} // namespace
} // namespace Orvel::AppEngine
