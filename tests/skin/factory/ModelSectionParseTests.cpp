/*
 * Feeds small MODEL documents through the skin model factory and checks the log lines, model-level
 * objects, script options and refresh times that result. Each test builds a log, a parser and a
 * model, then a factory that works on them, and writes its document to a scratch folder for Parse
 * to read. Whatever the build is to use, such as a capture source, a script engine factory or
 * objects already in the model, is put in place before that call. Parse can run a pre-parse pass
 * first, which collects the identifiers the section needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/gestures/Capture.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using CoreUtilities::CMemMessageLog;
using Skin::Testing::CScratchFolder;
using Skin::Testing::Messages;
using Lines = std::vector<std::string>;

// Progress lines of the build that follows a successful parse, each led by its message level, here
// 2. They are compared as one exact list, so a build step that is added, dropped or moved has to
// be matched here.
const Lines kBuildLines = {
    "2:Pre-Linking objects (managing dynamic collections)...",
    "2:Pre-Compiling Collections...",
    "2:Storing objects information...",
    "2:Setting up collections count...",
    "2:Linking objects...",
    "2:Executing Post Build Commands",
    "2:Cleaning...",
};

Lines Concat(Lines first, const Lines& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(ModelSection, PreParseAndParseLogTheExactProgressLines)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    const CScratchFolder folder;
    // Neither element is known to the parse pass, which logs one skipping line for each in
    // document order; the pre-parse logs nothing about either.
    const std::string path = folder.Write(
        "model.xml", "<MODEL id='amp'><REQUIRED_OBJECTS object_ids='gain'/><NO_SUCH_ELEMENT id='t'/></MODEL>");

    ASSERT_TRUE(factory.PreParse(path.c_str()));
    EXPECT_TRUE(factory.IsPreParsed());
    EXPECT_STREQ(model.GetName(), "amp");
    EXPECT_EQ(Messages(log), (Lines{"2:Pre-Parsing the model..."})) << "unknown tags pass silently";

    // The pre-parse has already set the name to amp. Overwriting it here means that the later
    // check on the name proves the parse pass sets it by itself.
    model.SetName("");
    ASSERT_TRUE(factory.Parse(path.c_str(), true)) << "the pre-parse is not run twice";
    EXPECT_EQ(Messages(log),
              Concat({"2:Pre-Parsing the model...", "2:Parsing the model...",
                      "2:Skipping 'REQUIRED_OBJECTS': unknown tag", "2:Skipping 'NO_SUCH_ELEMENT': unknown tag"},
                     kBuildLines));
    EXPECT_STREQ(model.GetName(), "amp");
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_FALSE(factory.IsPreParsed()) << "cleared by the build";
}

TEST(ModelSection, FailedPassesAreReportedOnceAsFatal)
{
    const CScratchFolder folder;
    // The PARAM tag is never closed, so the document is not well-formed XML and either pass fails
    // on it. The SKIN document is well-formed and fails because its root is not MODEL.
    const std::string broken = folder.Write("broken.xml", "<MODEL><PARAM id='a'></MODEL>");
    const std::string wrongRoot = folder.Write("root.xml", "<SKIN/>");
    const struct
    {
        const char* label;
        std::string path;
        bool withPreParse;
    } cases[] = {{"pre-parse of a bad document", broken, true},
                 {"parse of a bad document", broken, false},
                 {"another root element", wrongRoot, false}};
    for (const auto& test : cases)
    {
        CMemMessageLog log;
        Skin::CSkinParser parser(&log);
        CSkinModel model(nullptr, nullptr, nullptr, &log);
        CSkinModelFactory factory(&log, parser, model, nullptr);
        EXPECT_FALSE(factory.Parse(test.path.c_str(), test.withPreParse)) << test.label;
        const Lines lines = Messages(log);
        ASSERT_FALSE(lines.empty()) << test.label;
        EXPECT_EQ(lines.back(), "0:Fatal error: model parsing failed") << test.label;
        int fatal = 0;
        for (const std::string& line : lines)
            fatal += line == "0:Fatal error: model parsing failed";
        EXPECT_EQ(fatal, 1) << test.label;
        // The line is logged by the parse pass. It must be missing exactly when a pre-parse was
        // asked for, since the bad document already fails there.
        const bool parsed = std::find(lines.begin(), lines.end(), "2:Parsing the model...") != lines.end();
        EXPECT_EQ(parsed, !test.withPreParse) << test.label << ": a failed pre-parse stops before parsing";
    }
}

TEST(ModelSection, ModelLevelObjectsExistOnlyWhenRequiredAndNeverInItems)
{
    const char* const ids[] = {"alive", "gui.BeginCapture", "gui.EndCapture", "gui.capturing"};
    // A pre-parse narrows the objects to those the section names, so gui.capturing alone gives
    // just the fourth. With no pre-parse nothing has been collected and all count as required,
    // though the three gui objects also need a capture source. The item row has a source and no
    // pre-parse, which would give all four, but its parent model rules them out.
    const struct
    {
        const char* label;
        const char* uses; // identifiers named by the section
        bool preParse;
        bool item; // built with a parent model
        bool guiSource;
        std::vector<bool> expected;
    } cases[] = {
        {"required by the section",
         "alive;gui.BeginCapture;gui.EndCapture;gui.capturing",
         true,
         false,
         true,
         {true, true, true, true}},
        {"partly required", "gui.capturing", true, false, true, {false, false, false, true}},
        {"nothing required", "", true, false, true, {false, false, false, false}},
        {"no pre-parse requires everything", "", false, false, true, {true, true, true, true}},
        {"without a UI", "", false, false, false, {true, false, false, false}},
        {"an item model", "alive;gui.capturing", false, true, true, {false, false, false, false}},
    };
    for (const auto& test : cases)
    {
        CMemMessageLog log;
        CModelSectionParser parser(&log);
        DataModel::CCapture ui; // outlives the models, which leave its events when they go
        CSkinModel parent(nullptr, nullptr, nullptr, &log);
        CSkinModel model(nullptr, nullptr, nullptr, &log);
        CSkinModelFactory factory(&log, parser, model, test.item ? &parent : nullptr);
        // Without this link the parser passes TEST_USES on to its base class and the identifiers
        // are not collected.
        parser.factory = &factory;
        if (test.guiSource)
            factory.SetGUICaptureSource(&ui);
        const CScratchFolder folder;
        const std::string path =
            folder.Write("model.xml", std::string("<MODEL><TEST_USES ids='") + test.uses + "'/></MODEL>");
        ASSERT_TRUE(factory.Parse(path.c_str(), test.preParse)) << test.label;
        for (std::size_t i = 0; i < std::size(ids); ++i)
        {
            EXPECT_EQ(model.GetObjects()->GetObject(ids[i]) != nullptr, test.expected[i])
                << test.label << ": " << ids[i];
            EXPECT_EQ(parent.GetObjects()->GetObject(ids[i]), nullptr) << test.label << ": " << ids[i];
        }
        EXPECT_EQ(log.GetLevelCount(0), 0) << test.label;
    }
}

TEST(ModelSection, GuiObjectsDriveTheCaptureAndAliveDrivesTheModel)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    DataModel::CCapture ui;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    factory.SetGUICaptureSource(&ui);
    const CScratchFolder folder;
    ASSERT_TRUE(factory.Parse(folder.Write("model.xml", "<MODEL/>").c_str(), false));

    Runtime::IAppObjectsDictionary& objects = *model.GetObjects();
    auto* begin =
        Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(objects.GetObject("gui.BeginCapture"));
    auto* end =
        Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(objects.GetObject("gui.EndCapture"));
    auto* capturing =
        Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureParam>(objects.GetObject("gui.capturing"));
    auto* alive = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(objects.GetObject("alive"));
    ASSERT_TRUE(begin != nullptr && end != nullptr && capturing != nullptr && alive != nullptr);

    EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
    EXPECT_STREQ(capturing->GetInfo().GetDescription(), "Reflects the state of GUI user capture");
    int changes = 0;
    struct CCount : Core::ICommand
    {
        explicit CCount(int& count) : count(count) {}
        void Execute() override { ++count; }
        int& count;
    } counter(changes);
    capturing->GetValueChangedEvent().AddListener(&counter);

    begin->Execute();
    EXPECT_TRUE(ui.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    end->Execute();
    EXPECT_FALSE(ui.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changes, 2) << "capture and release both announce the change";

    EXPECT_STREQ(alive->GetInfo().GetName(), "alive");
    EXPECT_EQ(alive->GetValue(), 1.0);
    // GetValueText returns an array that the caller has to free, which the array form of
    // unique_ptr does with delete[].
    const std::unique_ptr<const char[]> awake(alive->GetValueText());
    EXPECT_STREQ(awake.get(), "alive");
    // The link works both ways: writing 0 to alive disables the model, and enabling the model
    // below brings alive back to 1.
    alive->SetValue(0.0);
    EXPECT_FALSE(model.IsEnabled());
    const std::unique_ptr<const char[]> asleep(alive->GetValueText());
    EXPECT_STREQ(asleep.get(), "asleep");
    model.SetEnabled(true);
    EXPECT_EQ(alive->GetValue(), 1.0);

    // counter is declared after model and so destroyed first; left on the list, it would leave the
    // event with a dangling pointer.
    Core::ICommand* listener = &counter;
    capturing->GetValueChangedEvent().RemoveListener(listener, false);
}

TEST(ModelSection, ModelAttributesSetScriptOptionsAndRefreshTimes)
{
    // An attribute made of an object's identifier and _refresh_time sets that object alone and
    // wins over refresh_time_ms: in the second row fast gets 10 and slow, with no attribute of its
    // own, gets 50. Without either, the periods 100 and 200 given below stay. The text true reads
    // as 1. In the options text each digit is one switch, so 10 means jit on and garbage
    // collection off.
    const struct
    {
        const char* label;
        const char* attributes;
        const char* options; // jit, then garbage collection
        int fast;
        int slow;
    } cases[] = {
        {"defaults", "", "11", 100, 200},
        {"model period and one of its own", "refresh_time_ms='50' fast_refresh_time='10'", "11", 10, 50},
        {"only one of its own", "fast_refresh_time='true'", "11", 1, 200},
        {"scripts switched off", "script_jit_enabled='0' script_gc_enabled='false'", "00", 100, 200},
        {"only false or 0 switch off", "script_jit_enabled='no' script_gc_enabled='0'", "10", 100, 200},
    };
    for (const auto& test : cases)
    {
        CMemMessageLog log;
        Skin::CSkinParser parser(&log);
        CSkinModel model(nullptr, nullptr, nullptr, &log);
        CRefreshed fast(100);
        CRefreshed slow(200);
        AddRefreshedObject(model, "fast", fast);
        AddRefreshedObject(model, "slow", slow);
        CRecordingScriptEngines engines;
        CSkinModelFactory factory(&log, parser, model, nullptr);
        factory.SetScriptEngineFactory(&engines);
        const CScratchFolder folder;
        const std::string path = folder.Write("model.xml", std::string("<MODEL ") + test.attributes + "/>");
        ASSERT_TRUE(factory.Parse(path.c_str(), false)) << test.label;
        // options is filled in when an engine is created. This model has no scripts, so the call
        // makes sure that one exists before the text is read.
        ASSERT_NE(factory.GetOrCreateScriptEngine(), nullptr);
        EXPECT_EQ(engines.options, test.options) << test.label;
        EXPECT_EQ(fast.GetRefreshTime(), test.fast) << test.label;
        EXPECT_EQ(slow.GetRefreshTime(), test.slow) << test.label;
    }
    // Objects are found by this identifier, byte for byte.
    EXPECT_STREQ(Runtime::TypeIdOf<System::IRefreshTime>(), "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}");
}

} // namespace

namespace
{

TEST(ModelSection, AModelThatHoldsGuiCapturingAlreadyKeepsItsOwn)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    DataModel::CCapture ui;
    // Declared before model so that it outlives it: the model is given a pointer to this local
    // object.
    DataModel::Objects::CCaptureParam own;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    ASSERT_TRUE(model.AddObject("gui.capturing", &own, nullptr, 0));
    CSkinModelFactory factory(&log, parser, model, nullptr);
    factory.SetGUICaptureSource(&ui);
    const CScratchFolder folder;
    ASSERT_TRUE(factory.Parse(folder.Write("model.xml", "<MODEL/>").c_str(), false));
    EXPECT_EQ(Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(
                  model.GetObjects()->GetObject("gui.capturing")),
              &own);
    EXPECT_EQ(log.GetLevelCount(0), 0) << "no second registration was tried";
    // The decision is made per object: holding gui.capturing does not stop gui.BeginCapture from
    // being added.
    EXPECT_NE(model.GetObjects()->GetObject("gui.BeginCapture"), nullptr);
}

} // namespace
