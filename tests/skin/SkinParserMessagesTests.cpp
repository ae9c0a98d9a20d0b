// Every line the parser, its directives, templates and definitions log: text
// and level, with the parse result.

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Skin::CSkinParser;
using Orvel::Skin::Testing::CLambdaBeginHandler;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::Messages;

// One skin, the result of parsing it and the complete log in order. The result cannot be read off
// the lines: an unknown tag logs a line and still parses, while the recursion row fails with a
// line of level 1.
struct SMessageCase
{
    const char* skin;
    bool result;
    // "<level>:<text>" lines, whole; each is a regular expression when `pattern` is set.
    std::vector<std::string> lines;
    bool pattern = false;
};

TEST(SkinParserMessagesTest, EveryLineWithItsLevel)
{
    CScratchFolder folder;
    // Has the reserved root element inside an included file, which must be refused there.
    folder.Write("inner.xml", "<SKIN/>");
    // Includes itself. Nothing handles S, so it is skipped with a line, but its children are still
    // read; the INCLUDE inside then meets a file that is already open, which gives the second
    // line.
    folder.Write("self.xml", "<S><INCLUDE file='self.xml'/></S>");
    // The expected lines carry full paths, which are known only at run time. This file is
    // deliberately not written.
    const std::string missing = folder.Path("missing.xml");
    const std::string self = folder.Path("self.xml");

    // Silence counts too, since a row lists all its lines: three definitions of v give a single
    // line. A failure does not always stop the work either: the REPEAT row reports the bad count
    // and then the bad start.
    const SMessageCase cases[] = {
        // Parser
        {"<SKIN><UNKNOWN/></SKIN>", true, {"2:Skipping 'UNKNOWN': unknown tag"}},
        {"<SKIN><DEFINE><VARIABLE base_type='X'/></DEFINE></SKIN>",
         false,
         {"0:VARIABLE: you cannot redefine reserved elements. Please choose another name for your "
          "definition"}},
        {"<MODEL/>", false, {"0:Invalid file: root element must be 'SKIN'"}},
        {"<SKIN><INCLUDE file='inner.xml'/></SKIN>",
         false,
         {"0:Invalid file: 'SKIN' is reserved for root element"}},
        {"<SKIN><TEMPLATE id='T'><T/></TEMPLATE><T/></SKIN>",
         false,
         {"1:Recursion detected: 'T has been recursively instantiated more than 128 times."}},
        {"<SKIN><INCLUDE file='missing.xml'/></SKIN>", false, {"0:" + missing + ": file does not exist"}},
        {"<SKIN><INCLUDE file='self.xml'/></SKIN>",
         false,
         {"2:Skipping 'S': unknown tag",
          "0:" + self + ": the file is already being read by an enclosing INCLUDE and is not read again"}},
        {"<!DOCTYPE SKIN [<!ATTLIST SKIN x CDATA #IMPLIED><!ATTLIST SKIN x CDATA #IMPLIED>]><SKIN/>",
         true,
         {"1:1: .*x.* \\(\\)"},
         true},
        {"<SKIN>\n<A></SKIN>", false, {"0:Fatal error line 2: .* \\(\\)"}, true},
        {"<SKIN><INCLUDE content='&lt;A&gt;'/></SKIN>", false, {"0:Fatal error line 1: .* \\(\\)"}, true},
        {"<SKIN><THROW what='std'/></SKIN>", false, {"0:handler failed", "0:Internal error"}},
        {"<SKIN><THROW what='string'/></SKIN>", false, {"0:thrown text", "0:Internal error"}},
        {"<SKIN><THROW what='pointer'/></SKIN>", false, {"0:thrown pointer", "0:Internal error"}},
        {"<SKIN><THROW what='null'/></SKIN>", false, {"0:NULL exception", "0:Internal error"}},
        {"<SKIN><THROW what='other'/></SKIN>", false, {"0:Unknown Internal error"}},
        // Definitions
        {"<SKIN><DEFINE><D/></DEFINE></SKIN>",
         false,
         {"0:D: invalid definition, the mandatory 'base_type' attribute is not defined"}},
        {"<SKIN><DEFINE><D base_type='D'/></DEFINE></SKIN>",
         false,
         {"0:D: base_type cannot be the same as the defined element name."}},
        {"<SKIN><DEFINE><D base_type='E'/><D base_type='F'/></DEFINE></SKIN>",
         true,
         {"1:D: this element has already been defined. The new definition overrides the previous one."}},
        {"<SKIN><DEFINE><D base_type='E'/><E base_type='D'/></DEFINE><E/></SKIN>",
         false,
         {"0:E: the chain of definitions is too long or refers back to itself"}},
        // Templates
        {"<SKIN><TEMPLATE><X/></TEMPLATE></SKIN>", false, {"0:id attribute missing in template definition."}},
        {"<SKIN><TEMPLATE id='T'/><TEMPLATE id='T'/></SKIN>", false, {"0:'T': template already defined."}},
        {"<SKIN><TEMPLATE id='T'><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE></SKIN>",
         true,
         {"1:TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"}},
        {"<SKIN><TEMPLATE id='T'><TEMPLATE_INNER_CONTENT/></TEMPLATE>\n<T>\n\n<TEMPLATE_UNLOAD "
         "template_id='T'/>"
         "</T></SKIN>",
         true,
         {"1:Line 4:'T: TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself."}},
        // Variables
        {"<SKIN><VARIABLE value='1'/></SKIN>",
         false,
         {"0:mandatory id for VARIABLE attribute empty or missing"}},
        {"<SKIN><LOCAL_VARIABLE id=''/></SKIN>",
         false,
         {"0:mandatory id for VARIABLE attribute empty or missing"}},
        {"<SKIN><VARIABLE id='v'/><VARIABLE id='v' override='0'/><VARIABLE id='v' override='1'/></SKIN>",
         true,
         {"1:v variable already in use. New definition will overwrite previous one."}},
        {"<SKIN><VARIABLE id='v' formula='1+'/></SKIN>", false, {"0:v:'1+' is an invalid formula."}},
        {"<SKIN><VARIABLE id='v' script='return \"x\";'/></SKIN>",
         false,
         {"0:v: no build-time script engine is available to run the script"}},
        // Repeats
        {"<SKIN>\n<REPEAT count='oops' start='1+'>\n<X/></REPEAT></SKIN>",
         false,
         {"0:Line 2:'oops' is an invalid formula.", "0:Line 2:'1+' is an invalid formula."}},
        {"<SKIN><REPEAT count='2' index_list='a'/></SKIN>",
         true,
         {"1:REPEAT: index_list attribute overrides count attribute"}},
    };
    for (const SMessageCase& test : cases)
    {
        CMemMessageLog log;
        // A new log and parser for each row. Several rows define a template T or an element D, and
        // leftovers would show up as "already defined" lines. The folder is shared, because the
        // rows just read it.
        CSkinParser parser(&log);
        parser.SetRootElementName("SKIN");
        // Relative names in INCLUDE, such as 'missing.xml', are resolved against this folder.
        parser.SetCurrentDirectory(folder.Directory().c_str());
        // Agrees to everything, so a false result in rows without THROW comes from the parser and
        // not from a handler.
        const auto accept = [](const auto&) { return true; };
        parser.RegisterBeginHandler("SKIN", new CLambdaBeginHandler(accept));
        // X and A are registered so that rows using them log no "unknown tag" line. UNKNOWN and S
        // are left out, which is what produces theirs.
        parser.RegisterBeginHandler("X", new CLambdaBeginHandler(accept));
        parser.RegisterBeginHandler("A", new CLambdaBeginHandler(accept));
        parser.RegisterBeginHandler("_TEMPLATE_INSTANCE_", new CLambdaBeginHandler(accept));
        // Throws a different type for each value of 'what', to show how the parser reports it. A
        // known type gives its text and then "Internal error"; the int at the end matches none of
        // them and gives the single line "Unknown Internal error".
        parser.RegisterBeginHandler("THROW", new CLambdaBeginHandler(
                                                 [](const auto& attributes) -> bool
                                                 {
                                                     const std::string what = attributes.GetValue("what");
                                                     if (what == "std")
                                                         throw std::runtime_error("handler failed");
                                                     if (what == "string")
                                                         throw std::string("thrown text");
                                                     if (what == "pointer")
                                                         throw "thrown pointer";
                                                     // A null pointer of the same type as the thrown
                                                     // literal, so the parser has to check it before
                                                     // using it as text; it logs "NULL exception".
                                                     if (what == "null")
                                                         throw static_cast<const char*>(nullptr);
                                                     throw 42;
                                                 }));

        EXPECT_EQ(parser.ParseText(test.skin), test.result) << test.skin;
        const std::vector<std::string> lines = Messages(log);
        // Fatal, because the loop below uses the same index for both lists and would read past the
        // shorter one. The message looks at the first line only if there is one.
        ASSERT_EQ(lines.size(), test.lines.size()) << test.skin << "\n" << (lines.empty() ? "" : lines[0]);
        for (std::size_t index = 0; index < lines.size(); ++index)
        {
            // The whole line has to match, not a part of it. The patterns end in empty parentheses
            // because a skin parsed from text has no file name to show.
            if (test.pattern)
                EXPECT_TRUE(std::regex_match(lines[index], std::regex(test.lines[index]))) << lines[index];
            else
                EXPECT_EQ(lines[index], test.lines[index]) << test.skin;
        }
    }
}

TEST(SkinParserMessagesTest, ReaderMessagesNameTheFileRelativeToTheSkin)
{
    CScratchFolder folder;
    folder.Write("parts/broken.xml", "<B>\n\n<open></B>");
    const std::string skin =
        folder.Write("skin.xml", "<SKIN><INCLUDE file='parts/broken.xml'/><AFTER/></SKIN>");
    CMemMessageLog log;
    Orvel::Skin::Testing::CTracingParser parser(&log);
    // The parse as a whole fails, although it carries on past the broken file.
    EXPECT_FALSE(parser.ParseFile(skin.c_str()));
    ASSERT_EQ(log.GetCount(), 1);
    // The file is named as the INCLUDE wrote it, below the skin's folder, and not by its full path
    // in the scratch folder. The text is read without its level here.
    EXPECT_TRUE(std::regex_match(log.GetText(0), std::regex("Fatal error line 3: .* \\(parts/broken.xml\\)")))
        << log.GetText(0);
    // The enclosing document goes on after the broken include.
    EXPECT_EQ(parser.trace.end()[-3], "+AFTER");
}

} // namespace
