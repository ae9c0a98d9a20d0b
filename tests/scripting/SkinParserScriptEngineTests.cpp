// The skin parser's build-time scripts on the real engine, installed as the
// default of parsers whose owner gives none.

#include "scripting/ScriptEngineSetup.h"

#include "tests/skin/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::CTracingParser;

TEST(SkinParserRealScriptTest, BuildTimeScriptsRunOnTheInstalledEngine)
{
    // The default is shared by all parsers without an engine of their own, so the previous one is
    // kept and put back at the end of the test.
    Orvel::Skin::ISkinScriptEngineFactory* before = Orvel::AngelScriptEngine::InstallSkinScriptEngine();
    CScratchFolder folder;
    folder.Write("scripts/build.as", "string Greeting(int n) { return \"hi\" + n; }\n");
    CMemMessageLog log;
    {
        // The inner scope destroys the parser before the default engine is exchanged again.
        CTracingParser parser(&log);
        parser.SetRootElementName("SKIN");
        parser.SetCurrentDirectory(folder.Directory().c_str());
        // The script of b has a syntax error, so the parse reports failure, yet it goes on to the
        // V element. The include path uses a backslash although the file was written with a
        // forward slash.
        EXPECT_FALSE(parser.ParseText("<SKIN build_time_script_include='scripts\\build.as'>"
                                      "<VARIABLE id='a' script='return Greeting(2);' value='ignored'/>"
                                      "<VARIABLE id='b' script='return Greeting(;'/>"
                                      "<V a='$a$' b='$b$'/></SKIN>"));
        ASSERT_GE(parser.trace.size(), 2u);
        // The script wins over the value attribute: "hi" + 2 gives hi2. With no result for b, its
        // reference stays in the text as written.
        EXPECT_EQ(parser.trace[1], "+V a=hi2 b=$b$");
        const std::vector<std::string> messages = Orvel::Skin::Testing::Messages(log);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].rfind("0:Error: ", 0), 0u) << messages[0];

        // Each parse starts a fresh engine: the included file's functions are gone.
        log.Clear();
        EXPECT_FALSE(parser.ParseText("<SKIN><VARIABLE id='a' script='return Greeting(3);'/></SKIN>"));
        EXPECT_TRUE(
            parser.ParseText("<SKIN><VARIABLE id='a' script='return \"x\" + 3;'/><V a='$a$'/></SKIN>"));
        // Searching the trace instead of indexing it keeps the check independent of entries left
        // by earlier parses.
        EXPECT_NE(std::find(parser.trace.begin(), parser.trace.end(), "+V a=x3"), parser.trace.end());
    }
    // Setting a factory returns the one it replaces, which here is the installed engine, so the
    // result cannot be null.
    EXPECT_NE(Orvel::Skin::SetSkinScriptEngineFactory(before), nullptr);
}

} // namespace
