// Bad input ends with logged errors and a clean stop: the parser is usable
// again afterwards, nothing hangs and nothing leaks.

#include <gtest/gtest.h>

#include <string>

#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Skin::CSkinParser;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::CTracingParser;

// Builds elements nested in each other with nothing inside the innermost: Nested("N", 2) gives
// <N><N></N></N>. Zero levels give an empty string.
std::string Nested(const char* name, int levels)
{
    std::string text;
    for (int level = 0; level < levels; ++level)
        text += std::string("<") + name + ">";
    for (int level = 0; level < levels; ++level)
        text += std::string("</") + name + ">";
    return text;
}

// `inner` wrapped in `levels` elements.
std::string Around(const char* name, int levels, const std::string& inner)
{
    // Around("N", 2, "<U/>") gives <N><N><U/></N></N>, so the inner text sits at the deepest
    // level.
    std::string text;
    for (int level = 0; level < levels; ++level)
        text += std::string("<") + name + ">";
    text += inner;
    for (int level = 0; level < levels; ++level)
        text += std::string("</") + name + ">";
    return text;
}

// Gives the same 4096 bytes on every run, starting 7, 158, 53. As 151 is odd, each stretch of 256
// bytes holds every byte value once, zero included.
std::string BinaryBytes()
{
    std::string bytes;
    for (int index = 0; index < 4096; ++index)
        bytes += static_cast<char>((index * 151 + 7) % 256);
    return bytes;
}

TEST(SkinParserRobustnessTest, BadInputIsLoggedAndTheParserStaysUsable)
{
    CScratchFolder folder;
    const std::string huge(10 * 1024 * 1024, 'x');
    struct SCase
    {
        const char* what;
        std::string file;
    };
    // The UTF-16 text needs its explicit length 8, because the string constructor would otherwise
    // stop at the first zero byte. /dev/zero never ends, so a parser that read it would hang. The
    // DTD case ends in a stray < because an ignored DTD alone would not make the parse fail. In
    // the bomb each entity is ten times the one before: a is 10 characters, e is 100,000, and the
    // attribute would reach 1,000,000.
    const SCase cases[] = {
        {"malformed XML", folder.Write("malformed.xml", "<SKIN><A x='1></SKIN>")},
        {"a missing include", folder.Write("missing.xml", "<SKIN><INCLUDE file='nowhere.xml'/></SKIN>")},
        {"a binary file", folder.Write("binary.xml", BinaryBytes())},
        {"a truncated UTF-16 file", folder.Write("utf16.xml", std::string("\xFF\xFE<\0S\0K\0", 8))},
        {"a 10 MB attribute used as a count",
         folder.Write("huge.xml",
                      "<SKIN><REPEAT count='" + huge + "'><X/></REPEAT><Y v='" + huge + "'/></SKIN>")},
        {"an external DTD on a device",
         folder.Write("dtd.xml", "<!DOCTYPE SKIN SYSTEM '/dev/zero'><SKIN><D/></SKIN>"
                                 "<!-- no DTD is read: the document ends badly --><")},
        {"an include of a device", folder.Write("device.xml", "<SKIN><INCLUDE file='/dev/zero'/></SKIN>")},
        {"an entity expansion bomb",
         folder.Write(
             "bomb.xml",
             "<!DOCTYPE SKIN [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
             "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
             "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>]>"
             "<SKIN v='&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'/>")},
        {"an empty file", folder.Write("empty.xml", "")},
    };
    // One parser serves all the cases, so state left over from a failed parse would show up in the
    // parse after it.
    CMemMessageLog log;
    CTracingParser parser(&log);
    for (const SCase& test : cases)
    {
        log.Clear();
        parser.trace.clear();
        EXPECT_FALSE(parser.ParseFile(test.file.c_str())) << test.what;
        EXPECT_GE(log.GetLevelCount(0), 1) << test.what;

        log.Clear();
        parser.trace.clear();
        EXPECT_TRUE(parser.ParseText("<SKIN><OK/></SKIN>")) << test.what << ": the next parse";
        // The four events are +SKIN, +OK, -OK and -SKIN; leftovers of the bad input would change
        // the number.
        EXPECT_EQ(parser.trace.size(), 4u) << test.what;
    }
}

TEST(SkinParserRobustnessTest, DeepNestingAndRunawayExpansionAreBounded)
{
    struct SCase
    {
        const char* what;
        std::string skin;
        bool result;
        // Read only when result is false, so the passing case leaves it out.
        std::string firstError = "";
    };
    // The first case has more than 20000 elements and still passes: the budget does not stop
    // elements read straight from the document. The three templates stay below 1024 levels each,
    // and T with U makes about 2000, so only V crosses the 2048 limit. The nested repeats would
    // give 10^15 elements. The count 2/0 is infinite and its body empty, so rounds must use up the
    // budget even when they yield no element.
    const SCase cases[] = {
        {"deep nesting read from the document", "<SKIN>" + Nested("N", 20000) + "</SKIN>", true},
        {"deep nesting inside a template is cut",
         "<SKIN><TEMPLATE id='T'>" + Nested("N", 3000) + "</TEMPLATE><T/></SKIN>", false,
         "N: elements nested more than 1024 levels deep in a template, a repeat or recorded content are not "
         "recorded"},
        {"templates of many levels nested in each other",
         "<SKIN><TEMPLATE id='T'>" + Around("N", 1000, "<U/>") + "</TEMPLATE><TEMPLATE id='U'>" +
             Around("M", 1000, "<V/>") + "</TEMPLATE><TEMPLATE id='V'>" + Nested("O", 1000) +
             "</TEMPLATE><T/></SKIN>",
         false, "V: templates and repeats nested more than 2048 levels deep are not replayed"},
        {"a template that includes itself through texts",
         "<SKIN><TEMPLATE id='T'><INCLUDE content='&lt;T/&gt;'/></TEMPLATE><T/></SKIN>", false,
         "text: documents included more than 64 levels deep are not read"},
        {"nested repeats that expand without end",
         "<SKIN><REPEAT count='100000'><REPEAT count='100000'><REPEAT count='100000'><X/></REPEAT></REPEAT>"
         "</REPEAT></SKIN>",
         false,
         "REPEAT: the skin expands to more than 20000 elements; its further templates and repeats are not "
         "replayed"},
        {"an empty body repeated an unbounded number of times", "<SKIN><REPEAT count='2/0'/></SKIN>", false,
         "REPEAT: the skin expands to more than 20000 elements; its further templates and repeats are not "
         "replayed"},
    };
    for (const SCase& test : cases)
    {
        CMemMessageLog log;
        CTracingParser parser(&log);
        // Must precede ParseText, and the number appears in the expected messages.
        parser.SetElementBudget(20000);
        EXPECT_EQ(parser.ParseText(test.skin.c_str()), test.result) << test.what;
        if (!test.result)
        {
            // Stops the test if there is no error, since the next line reads the first message.
            ASSERT_GE(log.GetLevelCount(0), 1) << test.what;
            EXPECT_EQ(log.GetText(0), test.firstError) << test.what;
        }
        EXPECT_EQ(parser.trace.front(), "+SKIN") << test.what;
        // The root must be closed even after a limit was hit, so handlers still get its end event.
        EXPECT_EQ(parser.trace.back(), "-SKIN") << test.what;
    }
}

// The readers a thread keeps between reads may be freed at any time, in the
// middle of reads inside each other too: the readers those reads hold stay
// theirs, and later reads make new ones.
TEST(SkinParserRobustnessTest, FreeingTheThreadsReadersLeavesReadsUnderWayAlone)
{
    // Frees the thread's readers from inside a begin handler, at the moment a read is in progress,
    // then traces the element as usual. FREE thus appears in the trace like in the plain parser.
    class CFreeingParser : public CTracingParser
    {
    public:
        using CTracingParser::CTracingParser;

        bool CallBeginHandler(const char* name, const Orvel::Core::IConstNamedAttributes& attributes,
                              bool& handled) override
        {
            if (std::string(name) == "FREE")
                CSkinParser::ReleaseThreadReaders();
            return CTracingParser::CallBeginHandler(name, attributes, handled);
        }
    };
    // The content is escaped once for IN and twice for DEEP, as each INCLUDE removes one layer:
    // &amp;lt; becomes &lt; and then <. FREE occurs before the include, inside it, and after it.
    const std::string skin = "<SKIN><FREE/><INCLUDE content='&lt;IN&gt;&lt;FREE/&gt;&lt;INCLUDE "
                             "content=\"&amp;lt;DEEP/&amp;gt;\"/&gt;&lt;X/&gt;&lt;/IN&gt;'/>"
                             "<FREE/><AFTER/></SKIN>";
    CMemMessageLog plainLog;
    CTracingParser plain(&plainLog);
    ASSERT_TRUE(plain.ParseText(skin.c_str()));
    // Eight elements with two events each: SKIN, FREE, IN, FREE, DEEP, X, FREE, AFTER. This guards
    // the reference trace that the rounds below are compared with.
    ASSERT_EQ(plain.trace.size(), 16U);

    // The second round begins after the first has freed the readers, so it also covers making new
    // ones.
    for (int round = 0; round < 2; ++round)
    {
        CMemMessageLog log;
        CFreeingParser parser(&log);
        EXPECT_TRUE(parser.ParseText(skin.c_str())) << round;
        EXPECT_EQ(parser.trace, plain.trace) << round;
        EXPECT_EQ(log.GetCount(), 0) << round;
    }
}

} // namespace
