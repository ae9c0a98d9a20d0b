// What the parser offers its owners and handlers: handler registration,
// positions and substitution during a parse, nested-parse contexts, the
// build-time script engine and the built-in variables.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files/ShellFolders.h"
#include "core/strings/StringFunctions.h"
#include "skin/SkinScriptEngine.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::CoreUtilities::CMemMessageLog;
using namespace Orvel::Skin;
using Orvel::Skin::Testing::CLambdaBeginHandler;
using Orvel::Skin::Testing::CLambdaEndHandler;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::CTracingParser;
using Orvel::Skin::Testing::Messages;

// A begin handler that appends its tag to a shared string when it runs and counts its own
// destruction, so a test can tell which of several handlers ran and how many the parser has
// deleted. Both targets are held by reference and must outlive the parser, because the destructor
// writes to the counter.
class CCountedHandler : public CLambdaBeginHandler
{
public:
    CCountedHandler(int& deleted, std::string& calls, const char* tag)
        : CLambdaBeginHandler(
              [&calls, tag](const auto&)
              {
                  calls += tag;
                  return true;
              }),
          m_deleted(deleted)
    {
    }
    ~CCountedHandler() override { ++m_deleted; }

private:
    int& m_deleted;
};

TEST(SkinParserHandlersTest, RegistrationReplacesAndDeletes)
{
    // These are declared outside the inner block so that they are still alive when the parser's
    // destructor deletes its last handler and the handler increments the counter.
    int deleted = 0;
    std::string calls;
    CMemMessageLog log;
    {
        CSkinParser parser(&log);
        EXPECT_TRUE(parser.RegisterBeginHandler("E", new CCountedHandler(deleted, calls, "1")));
        // Registering under a name already in use deletes the earlier handler at once, so the
        // count goes from 0 to 1 before any parse.
        EXPECT_TRUE(parser.RegisterBeginHandler("E", new CCountedHandler(deleted, calls, "2")));
        EXPECT_EQ(deleted, 1);
        // A null name is refused, but the parser still takes ownership of the handler and deletes
        // it (1 to 2). A caller must not delete the handler itself after a false result.
        EXPECT_FALSE(parser.RegisterBeginHandler(nullptr, new CCountedHandler(deleted, calls, "3")));
        EXPECT_EQ(deleted, 2);
        EXPECT_TRUE(parser.ParseText("<E/>"));
        EXPECT_EQ(calls, "2");

        // The reset deletes the one handler still registered, tag "2", which brings the count to
        // 3.
        parser.ResetHandlers();
        EXPECT_EQ(deleted, 3);
        // After the reset E is an unknown tag, while VARIABLE still works as a directive and is
        // not reported. The log holds this one line, so neither the earlier handled parse nor the
        // refused registration wrote a message.
        EXPECT_TRUE(parser.ParseText("<E><VARIABLE id='v' value='1'/></E>"));
        EXPECT_EQ(calls, "2");
        EXPECT_EQ(Messages(log), std::vector<std::string>{"2:Skipping 'E': unknown tag"});
        // Left registered on purpose: the parser's destructor has to delete it at the end of the
        // block, which takes the count from 3 to 4.
        parser.RegisterBeginHandler("E", new CCountedHandler(deleted, calls, "4"));
    }
    EXPECT_EQ(deleted, 4);
}

TEST(SkinParserHandlersTest, HandlersSeePositionsAndSubstitution)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    std::vector<std::string> seen;
    // The handler queries the parser that is running it, so the position and the substitution
    // scope are those of the element being processed at that moment.
    parser.RegisterBeginHandler("PROBE",
                                new CLambdaBeginHandler(
                                    [&](const auto&)
                                    {
                                        char* expanded = nullptr;
                                        // ExpandText allocates the result and the caller frees it
                                        // with delete[]. A name that cannot be resolved stays in
                                        // the text as written, dollar signs included, which is how
                                        // the expected lines show what is out of scope.
                                        parser.ExpandText("$p$/$index$/$outer$/$v$", expanded);
                                        seen.push_back(std::to_string(parser.GetCurrentLineNumber()) + " " +
                                                       parser.GetMessagePrefix() + " " + expanded);
                                        delete[] expanded;
                                        return true;
                                    }));
    EXPECT_TRUE(
        parser.ParseText("<SKIN>\n<VARIABLE id='v' value='var'/>\n"
                         "<TEMPLATE id='Inner' p='inner'><REPEAT count='2'><PROBE/></REPEAT></TEMPLATE>\n"
                         "<TEMPLATE id='Outer' outer='hidden'><Inner/></TEMPLATE>\n"
                         "<Outer/>\n<PROBE/>\n</SKIN>"));
    const std::vector<std::string> expected = {"5 Outer inner/0/$outer$/var", "5 Outer inner/1/$outer$/var",
                                               "6 PROBE $p$/$index$/$outer$/var"};
    EXPECT_EQ(seen, expected);
    // Once the parse is over there is no current element and the line number is back at 0.
    EXPECT_EQ(parser.GetCurrentLineNumber(), 0);
}

TEST(SkinParserContextTest, RecordedContentReplaysInAParserWithTheCopiedContext)
{
    CMemMessageLog log;
    CSkinParser outer(&log);
    outer.reportUnknownElements = false;
    std::unique_ptr<IParsedTemplate> recorded;
    std::unique_ptr<CSkinParserContext> context;
    std::unique_ptr<CSkinParserContext> bare;
    outer.RegisterBeginHandler("ITEMS", new CLambdaBeginHandler(
                                            [&](const auto&)
                                            {
                                                // Recording starts in the begin handler and stops in
                                                // the end handler, so it holds what lies between the
                                                // ITEMS tags but not the ITEMS element itself.
                                                outer.StartRecording();
                                                return true;
                                            }));
    outer.RegisterEndHandler(
        "ITEMS",
        new CLambdaEndHandler(
            [&]
            {
                // StopRecording and CopyContext both return objects the caller owns. They are kept
                // beyond the handler here because the replay happens after the outer parse has
                // finished.
                recorded.reset(outer.StopRecording(nullptr));
                context.reset(outer.CopyContext(CSkinParser::kCopyFilePath | CSkinParser::kCopyVariables |
                                                CSkinParser::kCopyTemplates | CSkinParser::kCopyDefinitions));
                // The flags choose which tables are copied. This copy asks for variables alone, so
                // template T and definition D must be missing from it although the outer parser
                // knows both.
                bare.reset(outer.CopyContext(CSkinParser::kCopyVariables));
                return true;
            }));
    ASSERT_TRUE(outer.ParseText("<SKIN><VARIABLE id='v' value='1'/><TEMPLATE id='T'><FROM_T/></TEMPLATE>"
                                "<DEFINE><D base_type='T'/></DEFINE>"
                                "<ITEMS><ITEM v='$v$' i='$i$'><DEFINE><L base_type='LATER'/></DEFINE><T/><L/>"
                                "</ITEM></ITEMS></SKIN>"));
    ASSERT_TRUE(recorded);
    ASSERT_TRUE(context);
    EXPECT_STREQ(bare->variables.GetValue("v"), "1");
    EXPECT_EQ(bare->templates.GetTemplatesMap().FindTemplate("T"), nullptr);
    EXPECT_EQ(bare->definitions.GetBaseType("D"), nullptr);

    CTracingParser inner(&log);
    // The inner parser is reset before it receives the context, so the copied tables go into a
    // parser that is ready to run. The replay below depends on them for template T.
    inner.Reset();
    inner.SetContext(*context);
    CNamedAttributes arguments;
    // The outer parser has no variable i, so $i$ was recorded unresolved and is filled from these
    // arguments at the replay. In contrast, v was already fixed to 1 during the recording.
    arguments.SetValue("i", "7");
    const std::unique_ptr<IParsedTemplateInstance> instance(recorded->CreateInstance(arguments, inner));
    EXPECT_TRUE(instance->Process());
    // Variables were substituted while recording, templates replayed; the
    // DEFINE inside the content acts at the replay.
    const std::vector<std::string> expected = {
        "+ITEM v=1 i=7",        "+_TEMPLATE_INSTANCE_",   "+FROM_T", "-FROM_T",
        "-_TEMPLATE_INSTANCE_", "+LATER base_type=LATER", "-LATER",  "-ITEM"};
    // T expands through the copied template between the _TEMPLATE_INSTANCE_ brackets. L becomes
    // LATER because the recorded DEFINE runs just before it, and it carries base_type along as an
    // attribute. The DEFINE itself leaves no entry in the trace.
    EXPECT_EQ(inner.trace, expected);
    // Both parsers write to the same log, so this covers the outer parse as well as the replay.
    EXPECT_EQ(log.GetLevelCount(0), 0);
}

// A document that ends inside a recorded element (a truncated skin, or the
// reproducer "<MODEL><COLLECTION id='a'>") leaves the recording open: the parse
// drops it with its attributes, and the next parse of the same parser runs its
// elements instead of recording them.
TEST(SkinParserContextTest, ARecordingLeftOpenEndsWithItsParse)
{
    CMemMessageLog log;
    CSkinParser parser(&log);
    parser.reportUnknownElements = false;
    std::vector<std::string> kept;
    int items = 0;
    parser.RegisterBeginHandler("ITEMS", new CLambdaBeginHandler(
                                             [&](const auto& attributes)
                                             {
                                                 // Passing the attributes makes the parser keep a
                                                 // copy with the recording. StopRecording hands that
                                                 // copy back, which spares the end handler from
                                                 // storing them itself.
                                                 parser.StartRecording(attributes);
                                                 return true;
                                             }));
    parser.RegisterEndHandler("ITEMS", new CLambdaEndHandler(
                                           [&]
                                           {
                                               std::unique_ptr<CNamedAttributes> attributes;
                                               const std::unique_ptr<IParsedTemplate> recorded(
                                                   parser.StopRecording(&attributes));
                                               // The dash would show up in the list if the end
                                               // handler ran without any attributes having been
                                               // kept.
                                               kept.push_back(attributes ? attributes->GetValue("id") : "-");
                                               return recorded != nullptr;
                                           }));
    parser.RegisterBeginHandler("ITEM", new CLambdaBeginHandler(
                                            [&](const auto&)
                                            {
                                                ++items;
                                                return true;
                                            }));

    // The parse fails because the document ends with ITEMS still open. ITEM went into the
    // recording, so its handler did not run, and the end handler of ITEMS was not called either:
    // the list checked at the end holds no entry for "cut".
    EXPECT_FALSE(parser.ParseText("<SKIN><ITEMS id='cut'><ITEM/>"));
    EXPECT_EQ(items, 0) << "recorded, not run";
    // With no recording open, StopRecording returns null. Wrapping the result in a unique_ptr
    // frees it should the expectation fail.
    EXPECT_EQ(std::unique_ptr<IParsedTemplate>(parser.StopRecording(nullptr)), nullptr)
        << "the recording ended with the parse";

    // The first ITEM stands outside ITEMS and runs, giving 1. The second is recorded and not
    // replayed, so the count stays there. Had the earlier recording survived, the first ITEM would
    // have been swallowed and the count would be 0.
    EXPECT_TRUE(parser.ParseText("<SKIN><ITEM/><ITEMS id='whole'><ITEM/></ITEMS></SKIN>"));
    EXPECT_EQ(items, 1) << "the next parse runs its own elements";
    EXPECT_EQ(kept, std::vector<std::string>{"whole"}) << "a copy of the attributes comes back with the content";
}

// Records the calls the parser makes to the script engine.
class CRecordingScriptEngine : public ISkinScriptEngine
{
public:
    bool Start(Orvel::Core::IMessageLog*) override { return Note("Start"); }
    bool AddScriptFile(const char* path, Orvel::Core::IMessageLog*) override
    {
        return Note(std::string("AddScriptFile ") + path);
    }
    bool Build(Orvel::Core::IMessageLog*) override { return Note("Build"); }
    bool EvaluateToString(const char* text, char** result, Orvel::Core::IMessageLog* log) override
    {
        // The text "fail" logs a level 0 message and returns false without touching the result.
        // Other text comes back in angle brackets, "ok" as "<ok>", in a newly allocated string
        // handed to the parser, so a test can tell a script's result from a plain value.
        Note(std::string("Evaluate ") + text);
        if (std::string(text) == "fail")
        {
            log->LogMessage(0, "script failed", 0);
            return false;
        }
        *result = Orvel::Core::DuplicateString((std::string("<") + text + ">").c_str());
        return true;
    }
    void DiscardModule() override { Note("DiscardModule"); }
    void Shutdown() override { Note("Shutdown"); }

    std::vector<std::string> calls;

private:
    // Returns true so that the overrides can pass its result on as their own success.
    bool Note(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
};

TEST(SkinParserScriptTest, BuildTimeScriptsGoThroughTheEngine)
{
    CScratchFolder folder;
    CMemMessageLog log;
    CTracingParser parser(&log);
    CRecordingScriptEngine engine;
    // Without the second argument the engine lives for one parse: the parser starts it and shuts
    // it down again at the end, even when a script has failed.
    parser.SetScriptEngine(&engine);
    parser.SetRootElementName("SKIN");
    parser.SetCurrentDirectory(folder.Directory().c_str());
    // The parse returns false because of the failing script, yet it carries on to the end: V is
    // still processed after it.
    EXPECT_FALSE(
        parser.ParseText("<SKIN build_time_script_include='scripts\\build.as'>"
                         "<VARIABLE id='a' script='ok' value='ignored'/><VARIABLE id='b' script='fail'/>"
                         "<V a='$a$' b='$b$'/></SKIN>"));
    // The included file is added and built before the first expression is evaluated. Its backslash
    // path is turned into forward slashes and resolved against the directory set above.
    const std::vector<std::string> calls = {
        "Start",         "AddScriptFile " + folder.Path("scripts/build.as"),
        "Build",         "Evaluate ok",
        "Evaluate fail", "Shutdown"};
    EXPECT_EQ(engine.calls, calls);
    // Entry 0 is the root element. The script's result wins over value='ignored', and b stays
    // undefined after its script failed, so $b$ is left as written.
    EXPECT_EQ(parser.trace[1], "+V a=<ok> b=$b$");
    EXPECT_EQ(Messages(log), std::vector<std::string>{"0:script failed"});

    engine.calls.clear();
    // With true as second argument the engine stays started between parses: one Start serves both,
    // and DiscardModule takes the place of Shutdown after each of them. There is no Build because
    // neither document includes a script file.
    parser.SetScriptEngine(&engine, true);
    EXPECT_TRUE(parser.ParseText("<SKIN><VARIABLE id='a' script='x'/></SKIN>"));
    EXPECT_TRUE(parser.ParseText("<SKIN><VARIABLE id='a' script='y'/></SKIN>"));
    const std::vector<std::string> kept = {"Start", "Evaluate x", "DiscardModule", "Evaluate y",
                                           "DiscardModule"};
    EXPECT_EQ(engine.calls, kept);
    // Detaching a kept engine shuts it down. The engine is declared after the parser and is
    // therefore destroyed first, so the parser must let go of it before the test ends.
    parser.SetScriptEngine(nullptr);
    EXPECT_EQ(engine.calls.back(), "Shutdown");
}

TEST(SkinParserBuiltInsTest, FoldersAreTheProgramsAndTheUsersDocuments)
{
    char* documents = nullptr;
    // The lookup allocates the path, which is copied into a string and then freed with delete[].
    Orvel::System::GetDocumentsFolderPathNoCreate(&documents);
    const std::string expectedDocuments = documents;
    delete[] documents;
    // On Linux this link leads to the running executable, so the expected program folder is the
    // one holding the test binary.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();

    CMemMessageLog log;
    CTracingParser parser(&log);
    ASSERT_TRUE(parser.ParseText("<SKIN d='$_USER_DOCUMENTS_PATH_$' p='$_PROGRAM_FILES_PATH_$' "
                                 "x='$_PROGRAM_FILES_PATH_X86_$' y='$_PROGRAM_FILES_PATH_X64_$' "
                                 "a='$_PROCESSOR_ARCHITECTURE_$'/>"));
    // All three program folder variables give the same folder, whatever architecture their names
    // mention.
    EXPECT_EQ(parser.trace[0], "+SKIN d=" + expectedDocuments + " p=" + program + " x=" + program +
                                   " y=" + program + " a=x64");
}

TEST(SkinParserBuiltInsTest, AParseNeverCreatesTheDocumentsFolder)
{
    // In this style the child process runs the test binary again instead of continuing from a
    // fork, so it does not inherit folders that an earlier test has already looked up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CScratchFolder folder;
    // Neither level of this path exists. The child points the documents folder at it, and exits
    // with 0 just when the parse succeeded, the variable named the path and the path is still
    // absent.
    const std::string documents = folder.Path("not/there");
    // A fresh process: the built-in folders are looked up once per process.
    EXPECT_EXIT(
        {
            setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
            CMemMessageLog log;
            CTracingParser parser(&log);
            const bool parsed = parser.ParseText("<SKIN d='$_USER_DOCUMENTS_PATH_$'/>");
            const bool named = parser.trace.size() == 2 && parser.trace[0] == "+SKIN d=" + documents;
            std::exit(parsed && named && !std::filesystem::exists(documents) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SkinParserFilesTest, FileAnswersAreCachedForTheParsersLife)
{
    CScratchFolder folder;
    CMemMessageLog log;
    CSkinParser parser(&log);
    const std::string later = folder.Path("later.xml");
    // This first answer, false, is what the parser remembers. Creating the file afterwards does
    // not change it, while a new parser looks for itself and finds the file.
    EXPECT_FALSE(parser.FileExists(later.c_str()));
    folder.Write("later.xml", "<LATER/>");
    EXPECT_FALSE(parser.FileExists(later.c_str()));
    // A folder does not count as a file, and neither does an empty path.
    EXPECT_FALSE(parser.FileExists(folder.Path().c_str()));
    EXPECT_FALSE(parser.FileExists(""));
    CSkinParser fresh(&log);
    EXPECT_TRUE(fresh.FileExists(later.c_str()));

    EXPECT_FALSE(fresh.ParseFile(folder.Path("absent.xml").c_str()));
    // The failed ParseFile accounts for the whole log, so the FileExists calls that answered false
    // wrote nothing.
    EXPECT_EQ(Messages(log),
              std::vector<std::string>{"0:" + folder.Path("absent.xml") + ": file does not exist"});
}

} // namespace
