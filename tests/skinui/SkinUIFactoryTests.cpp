// The skin loader: the two passes over one document, their progress and
// failure lines, the replacement rules of the pass tables, the pixel scale
// define, post-open commands and the reset after a failed load.

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

#include "core/DynamicObject.h"
#include "core/MessageLog.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUICollectionItems.h"
#include "skinui/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Loads small skins from strings and checks the log lines, the objects left in the host's skin
// model and what recording elements saw. A load first pre-parses the document to collect ids, then
// parses it again to build; commands queued during the build run afterwards, first seen by a test
// as a changed flag or count. Custom elements must be registered before the load that uses them.
// Parser, host and loader share one log and refer to each other, so they are declared in order of
// dependence. To load again with the same loader, a test clears the host data and then resets the
// loader.
class CSkinLoaderTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    // A recording element under the name, owned by the handler.
    CRecordingWidgetParser& AddElement(const char* name)
    {
        auto* element = new CRecordingWidgetParser;
        loader.GetHandler().AddCustomWidgetParser(name, element, true);
        // Usable while the loader's handler keeps the element; tests set its build callback or
        // read its recordings through it.
        return *element;
    }
    bool HasObject(const char* id) { return host.data.GetSkinModel().GetObjects()->GetObject(id) != nullptr; }
};

TEST_F(CSkinLoaderTest, PreParseThenLoadRunsPassOneOnceAndEveryLoadPreParsesAgain)
{
    const char* skin = "<SKIN><MODEL><PARAM id='gain' persistent='true'/></MODEL></SKIN>";
    // Pre-parsing by hand first means that the load finds pass one done and does not repeat it,
    // hence a single log line.
    ASSERT_TRUE(loader.PreParseText(skin));
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr));
    EXPECT_EQ(CountLines(log, "Pre-Parsing the skin..."), 1);
    EXPECT_EQ(CountLines(log, "Parsing the string..."), 1);
    // The load uses up the pre-parsed state, so the next document cannot be built on the ids of
    // this one.
    EXPECT_FALSE(loader.IsPreParsed());

    host.data.Clear();
    loader.Reset();
    // Cleared once for the two loads below, whose pre-parse lines then add up to 2.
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
    // MODEL is never closed, so the document already fails in pass one and the building pass does
    // not start.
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
    // Set by the queued command, not by the element's callback, so it tells what was found at link
    // time.
    bool linked = false;
    element.onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        struct CFind : Core::TIReturnCommand<bool>
        {
            CFind(ISkinModel& model, bool& found) : model(model), found(found) {}
            // Assigns and returns in one step: a missing object both leaves the flag false and
            // makes the command fail.
            bool Execute() override { return found = model.GetObjects()->GetObject("gain.info") != nullptr; }
            ISkinModel& model;
            bool& found;
        };
        // Queued instead of run at once, because 'gain' is declared after KNOB and does not exist
        // while KNOB is built.
        handler.GetModelFactory().AddLinkCommand(new CFind(handler.GetSkinUI().GetSkinModel(), linked));
        return true;
    };
    ASSERT_TRUE(loader.LoadFromText("<SKIN><KNOB ref='gain.info'/><MODEL><PARAM id='gain'/></MODEL></SKIN>",
                                    nullptr));
    EXPECT_TRUE(linked);
    EXPECT_TRUE(HasObject("gain.info"));
}

TEST_F(CSkinLoaderTest, FailingPostOpenCommandFailsFinishWhileTheOthersRun)
{
    // Counts its run before returning the preset result, so failing commands are counted as well.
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
    int runs = 0;
    AddElement("W").onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        // The failing command sits in the middle: three runs show that the one after it is still
        // executed, while the load as a whole returns false and logs a single fatal line.
        handler.AddPostOpenCommand(new CPostOpen(true, runs));
        handler.AddPostOpenCommand(new CPostOpen(false, runs));
        handler.AddPostOpenCommand(new CPostOpen(true, runs));
        return true;
    };
    EXPECT_FALSE(loader.LoadFromText("<SKIN><W/></SKIN>", nullptr));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(CountLines(log, "Executing Post Open Commands"), 1);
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
    loader.Reset();
    const CSkinUIElementsHandler::SStackDepths depths = loader.GetHandler().GetStackDepths();
    // Depths cannot be negative, so a sum of zero means that every stack listed here is empty.
    EXPECT_EQ(depths.layoutCells + depths.tables + depths.objects3D + depths.widgets + depths.insertions +
                  depths.fonts + depths.escapements + depths.textColors + depths.menus + depths.openLists,
              0u);
    // With no menu on the stack the current menu is null.
    EXPECT_EQ(loader.GetHandler().GetCurrentMenu(), nullptr);
}

TEST_F(CSkinLoaderTest, CustomImageReplacesTheBuiltInInBothPasses)
{
    // Registered under the name of a built-in element, which it replaces. The two IMAGE elements
    // are recorded once per pass, so each list holds two entries.
    CRecordingWidgetParser& image = AddElement("IMAGE");
    ASSERT_TRUE(loader.LoadFromText("<SKIN><IMAGE tag='a'/><IMAGE tag='b'/></SKIN>", nullptr));
    EXPECT_EQ(image.preParsed.size(), 2u);
    EXPECT_EQ(image.built.size(), 2u);
}

TEST_F(CSkinLoaderTest, UICollectionReplacesTheModelsInPassTwoOnly)
{
    // The skin has one COLLECTION and one FOREACH over it, so the expected number of closed
    // elements is 2. Handling them through the user-interface table in both passes would count
    // each of them twice.
    const char* skin = "<SKIN><MODEL><COLLECTION id='c' count='2'><PARAM id='$item_id$.v'/></COLLECTION>"
                       "<FOREACH id='f' collection_id='c'><PARAM id='$item_id$.w'/></FOREACH>"
                       "</MODEL><W ref='c[].v'/></SKIN>";
    AddElement("W");
    // On failure the last log line is printed as the reason; the count is tested first because the
    // log may be empty.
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
    AddElement("ITEM").onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        // Notes the text colour in force at each build of ITEM, to be compared with the root's
        // colour after the load.
        colours.push_back(handler.GetCurrentTextColor());
        return true;
    };
    // The content of COLLECTION is a template in which '$item_id$' becomes the item's id: with id
    // 'c' and count 2 the parameters are 'c[0].v' and 'c[1].v'. The colour is set on the root,
    // outside the collection, so items see it just when the surrounding text style is carried
    // over.
    const char* skin = "<SKIN text_color='#112233'><MODEL><COLLECTION id='c' count='2'>"
                       "<PARAM id='$item_id$.v' persistent='true'/><ITEM/></COLLECTION></MODEL></SKIN>";
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr))
        << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    EXPECT_TRUE(HasObject("c[0].v"));
    EXPECT_TRUE(HasObject("c[1].v"));
    ASSERT_EQ(colours.size(), 3u) << "the prototype item, then the two items";
    for (const Graphics::CColor& colour : colours)
        EXPECT_EQ(colour, (Graphics::CColor{0x11, 0x22, 0x33}));

    // An item's gesture is a gesture of the whole skin.
    auto* collection =
        Runtime::GetInterfaceAs<ICollection>(host.data.GetSkinModel().GetObjects()->GetObject("c"));
    ASSERT_NE(collection, nullptr);
    // The concrete type is needed to reach the item's own skin data, which is separate from the
    // host's.
    auto* item = dynamic_cast<CSkinUICollectionItem*>(collection->GetItem(0));
    ASSERT_NE(item, nullptr);
    // The gesture starts on the item's context alone, and the host reports it as its own until the
    // item releases it.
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
    // The factor is written so that it reads back as the same double. 1.5 and 2.5 are exact in
    // binary and stay short, while 1.1 is not and needs 17 significant digits.
    const SCase cases[] = {{"1.5", "1.5"}, {"1.1", "1.1000000000000001"}, {"2.5", "2.5"}};
    // Gives null where the locale is not installed. German writes a decimal comma, so formatting
    // that followed the thread's locale would yield '1,5'.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.utf8", nullptr);
    // The unchanged locale comes first, so its cases are checked even on a system where the German
    // round is skipped.
    for (const bool inGerman : {false, true})
    {
        if (inGerman && german == nullptr)
            GTEST_SKIP() << "no de_DE.utf8 locale";
        // Switches this thread only, and returns the locale to put back afterwards.
        const locale_t previous = inGerman ? uselocale(german) : nullptr;
        for (const SCase& row : cases)
        {
            // Each case gets its own log, parser, host and loader, so a scale factor defined by
            // one skin cannot reach the next.
            CoreUtilities::CMemMessageLog caseLog;
            Skin::CSkinParser caseParser(&caseLog);
            CTestSkinHost caseHost(&caseLog);
            CSkinUIFactory caseLoader(&caseLog, caseParser, caseHost, nullptr, nullptr);
            // The handler takes the element over; the plain pointer is kept to read the recorded
            // attributes while the loader lives.
            auto* element = new CRecordingWidgetParser;
            caseLoader.GetHandler().AddCustomWidgetParser("W", element, true);
            // The root's scaling is read before W, whose attribute then receives the factor as
            // text in place of the define.
            const std::string skin =
                std::string("<SKIN scaling='") + row.scaling + "'><W scale='$PIXEL_SCALE_FACTOR$'/></SKIN>";
            ASSERT_TRUE(caseLoader.LoadFromText(skin.c_str(), nullptr));
            ASSERT_EQ(element->built.size(), 1u);
            EXPECT_EQ(element->built[0]["scale"], row.expected) << row.scaling << (inGerman ? " de_DE" : "");
        }
        // The earlier locale is restored before the German one is freed, since freeing a locale in
        // use is undefined.
        if (inGerman)
            uselocale(previous);
    }
    if (german != nullptr)
        freelocale(german);
}

TEST_F(CSkinLoaderTest, SkinHeaderReachesTheHost)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN author='A' name='N' refresh_priority='high'/>", nullptr));
    EXPECT_EQ(host.header["author"], "A");
    EXPECT_EQ(host.header["name"], "N");
    // Not among the attributes of the document: the version is added on the way to the host.
    EXPECT_EQ(host.header["engine_version"], "2.7.4");
    // The word 'high' arrives in the skin data as the number 2.
    EXPECT_EQ(host.data.GetRefreshPriority(), 2);
}

// A host that keeps the skin opacity it is given.
class COpacityHost : public CTestSkinHost
{
public:
    using CTestSkinHost::CTestSkinHost;
    // Stores the value unchanged, so any clamping a test sees was done before the call.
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
    // A percent sign divides by 100, and the result is then limited to 0 through 1: '150%' is 1.5
    // and becomes 1, '-0.2' becomes 0, while '0.3' passes as it is.
    for (const SCase& c : {SCase{"50%", 0.5}, SCase{"150%", 1.0}, SCase{"-0.2", 0.0}, SCase{"0.3", 0.3}})
    {
        CoreUtilities::CMemMessageLog log;
        Skin::CSkinParser parser{&log};
        COpacityHost host{&log};
        CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
        loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        // The window objects are named in P's ref, so that the load publishes them.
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
        // Writing the object later goes straight to the host. 0.25 is exact in binary, so a plain
        // comparison is enough.
        opacity->SetValue(0.25);
        EXPECT_EQ(host.opacity, 0.25);
        EXPECT_NE(objects->GetObject("window.loaded"), nullptr);
        // Locals are destroyed in reverse order, so without this the loader would go before the
        // data it built.
        host.data.Clear();
    }

    // A sub-skin (a skin with a parent skin UI) leaves the window alone.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    COpacityHost parent{&log};
    COpacityHost host{&log};
    // The last argument, null for the other loaders, is the parent skin UI and makes this a
    // sub-skin.
    CSkinUIFactory loader{&log, parser, host, nullptr, &parent.data};
    loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    // The ref names the same two objects as above, so their absence comes from the parent and not
    // from a missing reference.
    loader.LoadFromText("<SKIN><P ref='window.opacity;window.loaded'/></SKIN>", nullptr);
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("window.opacity"), nullptr);
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("window.loaded"), nullptr);
    host.data.Clear();
}

} // namespace
} // namespace Orvel::AppEngine
