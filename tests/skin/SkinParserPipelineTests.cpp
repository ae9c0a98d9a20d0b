// Event traces of the preprocessing pipeline: templates, definitions, repeats,
// variables, includes and the root element rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Skin::Testing::CLambdaBeginHandler;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::CTracingParser;
using Orvel::Skin::Testing::Messages;
using Trace = std::vector<std::string>;

// One skin text with the exact events its parse must give. Begin events read "+NAME attr=value
// ..." with the attributes in order, end events read "-NAME". ExpectTraces runs an array of these
// rows, so a new case needs no code of its own.
struct STraceCase
{
    const char* what;
    const char* skin;
    // Compared as a whole, so a missing, extra or reordered event fails the case.
    Trace expected;
};

// Runs each row with its own log and parser, so templates, definitions and variables of one case
// cannot reach the next. A failed expectation does not stop the loop, and the remaining rows still
// run.
void ExpectTraces(const STraceCase* cases, std::size_t count)
{
    for (std::size_t index = 0; index < count; ++index)
    {
        CMemMessageLog log;
        CTracingParser parser(&log);
        EXPECT_TRUE(parser.ParseText(cases[index].skin)) << cases[index].what;
        EXPECT_EQ(parser.trace, cases[index].expected) << cases[index].what;
        // Only level 0 messages, the errors, are refused here; a case that logs just warnings
        // still passes. The streamed part is evaluated on failure only, so GetText(0) is not
        // called when the log is empty.
        EXPECT_EQ(log.GetLevelCount(0), 0) << cases[index].what << ": " << log.GetText(0);
    }
}

TEST(SkinParserTemplatesTest, ReplaysTemplatesWithAndWithoutInnerContent)
{
    // In the first case $color$ becomes green, as the instance's attribute beats the default red.
    // The -_TEMPLATE_INSTANCE_ event comes at the placeholder, while ROW is still open: A and B
    // follow it, and TEXT and -ROW wait for the end of the T element. Begin and end events
    // therefore do not nest strictly around an instance. A name with no value stays as written:
    // the T without a size gives red/k/$size$, and the one without an id gives red/$id$/3. Values
    // pass through nested templates step by step, from k='4' to n='$k$' to CELL n=4.
    const STraceCase cases[] = {
        {"children land at the placeholder, the rest of the template follows at the end",
         "<SKIN><TEMPLATE id='T' color='red'><ROW c='$color$' "
         "s='$size$'><TEMPLATE_INNER_CONTENT/><TEXT/></ROW>"
         "</TEMPLATE><T color='green' size='2'><A/><B/></T><AFTER/></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+ROW c=green s=2", "-_TEMPLATE_INSTANCE_", "+A", "-A", "+B", "-B",
          "+TEXT", "-TEXT", "-ROW", "+AFTER", "-AFTER", "-SKIN"}},
        {"without a placeholder the template comes first, then the element's children",
         "<SKIN><TEMPLATE id='T'><X/><Y/></TEMPLATE><T><C/></T></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+X", "-X", "+Y", "-Y", "-_TEMPLATE_INSTANCE_", "+C", "-C",
          "-SKIN"}},
        {"defaults, the instance's id as a parameter, the template's own id never",
         "<SKIN><TEMPLATE id='T' color='red'><P v='$color$/$id$/$size$'/></TEMPLATE><T id='k'/><T "
         "size='3'/></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+P v=red/k/$size$", "-P", "-_TEMPLATE_INSTANCE_",
          "+_TEMPLATE_INSTANCE_", "+P v=red/$id$/3", "-P", "-_TEMPLATE_INSTANCE_", "-SKIN"}},
        {"a template nested in a template is defined at the replay, with substituted id and defaults",
         "<SKIN><TEMPLATE id='Outer' name='In' tint='blue'>"
         "<TEMPLATE id='$name$' tint='$tint$'><Q "
         "t='$tint$'><TEMPLATE_INNER_CONTENT/></Q></TEMPLATE></TEMPLATE>"
         "<Outer/><In><Z/></In></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "-_TEMPLATE_INSTANCE_", "+_TEMPLATE_INSTANCE_", "+Q t=blue",
          "-_TEMPLATE_INSTANCE_", "+Z", "-Z", "-Q", "-SKIN"}},
        {"a template used inside another template's replay",
         "<SKIN><TEMPLATE id='Cell'><CELL n='$n$'/></TEMPLATE><TEMPLATE id='Row'><ROW><Cell "
         "n='$k$'/></ROW></TEMPLATE>"
         "<Row k='4'/></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+ROW", "+_TEMPLATE_INSTANCE_", "+CELL n=4", "-CELL",
          "-_TEMPLATE_INSTANCE_", "-ROW", "-_TEMPLATE_INSTANCE_", "-SKIN"}},
        {"an unloaded template name is an ordinary element again and may be defined anew",
         "<SKIN><TEMPLATE id='T'><OLD/></TEMPLATE><T/><TEMPLATE_UNLOAD template_id='T'/><T/>"
         "<TEMPLATE id='T'><NEW/></TEMPLATE><T/></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+OLD", "-OLD", "-_TEMPLATE_INSTANCE_", "+T", "-T",
          "+_TEMPLATE_INSTANCE_", "+NEW", "-NEW", "-_TEMPLATE_INSTANCE_", "-SKIN"}},
    };
    ExpectTraces(cases, std::size(cases));
}

TEST(SkinParserTemplatesTest, RefusedDefinitionsSwallowTheirContentAndKeepTheFirstTemplate)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    // The second T is a duplicate, so its whole body is dropped, including the definition of U.
    // That is why the later U element shows up as an ordinary +U, and why neither SECOND nor NO_ID
    // appears. The parse goes on to the end of the document but returns false.
    EXPECT_FALSE(parser.ParseText("<SKIN><TEMPLATE id='T'><FIRST/></TEMPLATE>"
                                  "<TEMPLATE id='T'><SECOND/><TEMPLATE id='U'><INNER/></TEMPLATE></TEMPLATE>"
                                  "<TEMPLATE><NO_ID/></TEMPLATE><T/><U/></SKIN>"));
    const Trace expected = {
        "+SKIN", "+_TEMPLATE_INSTANCE_", "+FIRST", "-FIRST", "-_TEMPLATE_INSTANCE_", "+U", "-U", "-SKIN"};
    EXPECT_EQ(parser.trace, expected);
    // Messages gives each entry as level, colon, text. The dropped definition of U adds no line,
    // since nothing inside a refused template is examined on its own account.
    const std::vector<std::string> lines = {"0:'T': template already defined.",
                                            "0:id attribute missing in template definition."};
    EXPECT_EQ(Messages(log), lines);
}

TEST(SkinParserTemplatesTest, TemplateUnloadInsideItsOwnInstanceIsRefused)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    EXPECT_TRUE(parser.ParseText("<SKIN><TEMPLATE id='T'><W><TEMPLATE_INNER_CONTENT/></W></TEMPLATE>\n"
                                 "<T>\n<TEMPLATE_UNLOAD template_id='T'/></T><T/></SKIN>"));
    // Level 1 is a warning, so ParseText still returns true.
    const std::vector<std::string> lines = {
        "1:Line 3:'T: TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself."};
    EXPECT_EQ(Messages(log), lines);
    // T still instantiates afterwards.
    EXPECT_EQ(std::count(parser.trace.begin(), parser.trace.end(), "+W"), 2);
}

TEST(SkinParserTemplatesTest, SelfInstantiationStopsAt128LiveInstances)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    // Each replay of T opens another T before its own instance has ended, so the live instances
    // pile up until the limit refuses the next one.
    EXPECT_FALSE(parser.ParseText("<SKIN><TEMPLATE id='T'><LEVEL/><T/></TEMPLATE><T/><AFTER/></SKIN>"));
    // Instances 1 to 128 each give one LEVEL; the 129th is refused before its body is replayed.
    EXPECT_EQ(std::count(parser.trace.begin(), parser.trace.end(), "+LEVEL"), 128);
    // The trace must end with +AFTER, -AFTER, -SKIN: once the refused instance is skipped, the 128
    // open ones close and the document is read on.
    EXPECT_EQ(parser.trace.end()[-3], "+AFTER");
    const std::vector<std::string> lines = {
        "1:Recursion detected: 'T has been recursively instantiated more than 128 times."};
    EXPECT_EQ(Messages(log), lines);
}

TEST(SkinParserDefinesTest, DefinitionsChainAndMayNameTemplates)
{
    // Completion adds only attributes the element does not have yet, after its own ones. In the
    // chain, A first brings base_type=B and x=a; B then adds y=b, while its x and base_type come
    // too late. The element ends up named C but keeps base_type=B. Stored values are fixed when
    // DEFINE is read, so w stays 1 after the variable is overridden with 2. An undefined name is
    // an ordinary element again, and undefining an unknown one is no error.
    const STraceCase cases[] = {
        {"defaults complete the element; its own attributes win",
         "<SKIN><DEFINE><BIG_KNOB base_type='IMAGE_PARAM_KNOB' image='big'/></DEFINE>"
         "<BIG_KNOB param_id='gain' image='small'/></SKIN>",
         {"+SKIN", "+IMAGE_PARAM_KNOB param_id=gain image=small base_type=IMAGE_PARAM_KNOB",
          "-IMAGE_PARAM_KNOB", "-SKIN"}},
        {"a chain adds the defaults of A, then of B; the nearer definition wins",
         "<SKIN><DEFINE><B base_type='C' x='b' y='b'/><A base_type='B' x='a'/></DEFINE><A/></SKIN>",
         {"+SKIN", "+C base_type=B x=a y=b", "-C", "-SKIN"}},
        {"a definition based on a template instantiates it with the completed attributes",
         "<SKIN><TEMPLATE id='T'><P v='$v$'/></TEMPLATE><DEFINE><D base_type='T' v='1'/></DEFINE><D/></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+P v=1", "-P", "-_TEMPLATE_INSTANCE_", "-SKIN"}},
        {"definitions store the variable values in force when they are read",
         "<SKIN><VARIABLE id='w' value='1'/><DEFINE><D base_type='E' w='$w$'/></DEFINE>"
         "<VARIABLE id='w' value='2' override='true'/><D/></SKIN>",
         {"+SKIN", "+E base_type=E w=1", "-E", "-SKIN"}},
        {"UNDEFINE of a known and an unknown name",
         "<SKIN><DEFINE><D base_type='E'/></DEFINE><UNDEFINE><D/><NEVER/></UNDEFINE><D/></SKIN>",
         {"+SKIN", "+D", "-D", "-SKIN"}},
    };
    ExpectTraces(cases, std::size(cases));
}

TEST(SkinParserDefinesTest, CyclesAndRefusedDefinitionsFailTheParse)
{
    struct SCase
    {
        const char* skin;
        std::vector<std::string> lines;
    };
    // A and B are each acceptable alone, so their cycle is found only when the A element is
    // resolved. The other three skins never use their definition: the error comes while DEFINE
    // itself is being read.
    const SCase cases[] = {
        {"<SKIN><DEFINE><A base_type='B'/><B base_type='A'/></DEFINE><A/></SKIN>",
         {"0:A: the chain of definitions is too long or refers back to itself"}},
        {"<SKIN><DEFINE><A base_type='A'/></DEFINE></SKIN>",
         {"0:A: base_type cannot be the same as the defined element name."}},
        {"<SKIN><DEFINE><A/></DEFINE></SKIN>",
         {"0:A: invalid definition, the mandatory 'base_type' attribute is not defined"}},
        {"<SKIN><DEFINE><REPEAT base_type='X'/></DEFINE></SKIN>",
         {"0:REPEAT: you cannot redefine reserved elements. Please choose another name for your definition"}},
    };
    for (const SCase& test : cases)
    {
        CMemMessageLog log;
        CTracingParser parser(&log);
        EXPECT_FALSE(parser.ParseText(test.skin)) << test.skin;
        // The whole list is compared, so a refusal must be reported once and cause no further
        // messages.
        EXPECT_EQ(Messages(log), test.lines) << test.skin;
    }
}

TEST(SkinParserRepeatTest, IteratesCountsListsAndFormulas)
{
    // $index$ runs from start, while $index_seq_number$ counts from 0: count 3 from 5 gives 5/0,
    // 6/1, 7/2. Both names follow index_name, hence $k$ and $k_seq_number$. The list 'a;b;' has
    // three entries, the last one empty, but a wholly empty list counts as no list. Truncation
    // goes towards zero: 2.9 gives two rounds, and -1.5 becomes -1, which gives none. In the last
    // case $index$ is replaced before D is resolved to T, so each instance gets its own i.
    const STraceCase cases[] = {
        {"count 3 from 5, with the sequence numbers",
         "<SKIN><REPEAT count='3' start='5'><ROW id='$index$' n='$index_seq_number$'/></REPEAT></SKIN>",
         {"+SKIN", "+ROW id=5 n=0", "-ROW", "+ROW id=6 n=1", "-ROW", "+ROW id=7 n=2", "-ROW", "-SKIN"}},
        {"an index list with a trailing separator ends with an empty index",
         "<SKIN><REPEAT index_list='a;b;' index_name='k'><I v='[$k$]' s='$k_seq_number$'/></REPEAT></SKIN>",
         {"+SKIN", "+I v=[a] s=0", "-I", "+I v=[b] s=1", "-I", "+I v=[] s=2", "-I", "-SKIN"}},
        {"an empty index list falls back to the count",
         "<SKIN><REPEAT index_list='' count='2'><I v='$index$'/></REPEAT></SKIN>",
         {"+SKIN", "+I v=0", "-I", "+I v=1", "-I", "-SKIN"}},
        {"a count written as a formula",
         "<SKIN><REPEAT count='2*3'><I/></REPEAT></SKIN>",
         {"+SKIN", "+I", "-I", "+I", "-I", "+I", "-I", "+I", "-I", "+I", "-I", "+I", "-I", "-SKIN"}},
        {"a fractional count is truncated",
         "<SKIN><REPEAT count='2.9'><I/></REPEAT><REPEAT count='-1.5'><NEVER/></REPEAT></SKIN>",
         {"+SKIN", "+I", "-I", "+I", "-I", "-SKIN"}},
        {"nested repeats see both indices",
         "<SKIN><REPEAT count='2' index_name='r'><ROW r='$r$'><REPEAT count='2' index_name='c'>"
         "<CELL v='$r$.$c$'/></REPEAT></ROW></REPEAT></SKIN>",
         {"+SKIN", "+ROW r=0", "+CELL v=0.0", "-CELL", "+CELL v=0.1", "-CELL", "-ROW", "+ROW r=1",
          "+CELL v=1.0", "-CELL", "+CELL v=1.1", "-CELL", "-ROW", "-SKIN"}},
        {"bodies hold templates and definitions, resolved at each iteration",
         "<SKIN><TEMPLATE id='T'><P i='$i$'/></TEMPLATE><DEFINE><D base_type='T'/></DEFINE>"
         "<REPEAT count='2'><D i='$index$'/></REPEAT></SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+P i=0", "-P", "-_TEMPLATE_INSTANCE_", "+_TEMPLATE_INSTANCE_",
          "+P i=1", "-P", "-_TEMPLATE_INSTANCE_", "-SKIN"}},
    };
    ExpectTraces(cases, std::size(cases));
}

TEST(SkinParserVariablesTest, VariablesAndLocalVariablesFollowTheirScope)
{
    // Whole results are written as integers even beyond 32 bits: 2^31 gives 2147483648 and 2^40
    // gives 1099511627776. Other results get 17 significant digits, which shows 1/10 as
    // 0.10000000000000001. Division by zero gives inf, not an error. A variable without a value is
    // defined but empty, so [$f$] becomes [], whereas a name that is out of scope stays in the
    // text as $x$. A template parameter hides a variable only during the replay: Y sees var again.
    const STraceCase cases[] = {
        {"formulas give integers or 17 significant digits",
         "<SKIN><VARIABLE id='a' formula='7/2'/><VARIABLE id='b' formula='6/2'/><VARIABLE id='c' "
         "formula='1/10'/>"
         "<VARIABLE id='d' formula='2^40'/><VARIABLE id='e' formula='-2^31'/><VARIABLE id='f'/>"
         "<VARIABLE id='g' formula='2^31'/><VARIABLE id='h' formula='1/0'/>"
         "<V v='$a$ $b$ $c$ $d$ $e$ [$f$] $g$ $h$'/></SKIN>",
         {"+SKIN", "+V v=3.5 3 0.10000000000000001 1099511627776 -2147483648 [] 2147483648 inf", "-V", "-SKIN"}},
        {"a local variable lives until its parent ends",
         "<SKIN><ROW><LOCAL_VARIABLE id='x' value='1'/><IN v='$x$'/></ROW><OUT v='$x$'/></SKIN>",
         {"+SKIN", "+ROW", "+IN v=1", "-IN", "-ROW", "+OUT v=$x$", "-OUT", "-SKIN"}},
        {"a local variable in a repeat body ends with each iteration",
         "<SKIN><REPEAT count='2'><LOCAL_VARIABLE id='y' value='$index$'/><I v='$y$'/></REPEAT><O "
         "v='$y$'/></SKIN>",
         {"+SKIN", "+I v=0", "-I", "+I v=1", "-I", "+O v=$y$", "-O", "-SKIN"}},
        {"template parameters hide variables of the same name",
         "<SKIN><VARIABLE id='p' value='var'/><TEMPLATE id='T'><X p='$p$'/></TEMPLATE><T p='param'/><Y "
         "p='$p$'/>"
         "</SKIN>",
         {"+SKIN", "+_TEMPLATE_INSTANCE_", "+X p=param", "-X", "-_TEMPLATE_INSTANCE_", "+Y p=var", "-Y",
          "-SKIN"}},
    };
    ExpectTraces(cases, std::size(cases));
}

// The second definition replaces the value but leaves the scope as the first one set it: x still
// ends with ROW, and neither an old value nor the new one is left behind.
TEST(SkinParserVariablesTest, LocalVariableNamingAnExistingOneWarnsAndIsNotScopedAgain)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    EXPECT_TRUE(
        parser.ParseText("<SKIN><ROW><LOCAL_VARIABLE id='x' value='1'/><LOCAL_VARIABLE id='x' value='2'/>"
                         "<IN v='$x$'/></ROW><OUT v='$x$'/></SKIN>"));
    // LOCAL_VARIABLE gives no events, so +SKIN, +ROW, +IN are entries 0 to 2, and +OUT is entry 5
    // after -IN and -ROW.
    EXPECT_EQ(parser.trace[2], "+IN v=2");
    EXPECT_EQ(parser.trace[5], "+OUT v=$x$");
    const std::vector<std::string> lines = {
        "1:x variable already in use. New definition will overwrite previous one."};
    EXPECT_EQ(Messages(log), lines);
}

TEST(SkinParserVariablesTest, LoaderVariablesLastOneParseAndBuiltInsAreSet)
{
    CMemMessageLog log;
    CTracingParser parser(&log);
    // Values set this way serve the next parse only, so a caller must set them again before each
    // one.
    parser.SetDefine("PIXEL_SCALE_FACTOR", "2");
    ASSERT_TRUE(parser.ParseText("<SKIN s='$PIXEL_SCALE_FACTOR$' t='$_SYSTEM_TYPE_$' a='$_CPU_ARCH_$'/>"));
    // The expected text fixes the built-in values at Linux and x64, so this line holds only where
    // the parser reports that system and architecture.
    EXPECT_EQ(parser.trace[0], "+SKIN s=2 t=Linux a=x64");
    // The trace grows over successive parses; without clearing it, entry 0 would still be the
    // first SKIN.
    parser.trace.clear();
    ASSERT_TRUE(parser.ParseText("<SKIN s='$PIXEL_SCALE_FACTOR$'/>"));
    EXPECT_EQ(parser.trace[0], "+SKIN s=$PIXEL_SCALE_FACTOR$");
}

TEST(SkinParserIncludeTest, IncludesFilesAndTextsOnceOrAgain)
{
    CScratchFolder folder;
    folder.Write("part.xml", "<PART><P/></PART>");
    folder.Write("sub/inner.xml", "<INNER file='$_FILE_$' dir='$_DIR_$'/>");
    // PART is read twice in all: by the first INCLUDE_ONCE and by the plain INCLUDE. The absolute
    // path names the same file as the relative one, so the second INCLUDE_ONCE is skipped. The
    // backslash in sub\inner.xml is taken as a folder separator.
    const std::string skin = folder.Write(
        "skin.xml", "<SKIN f='$_FILE_$'>"
                    "<INCLUDE_ONCE file='part.xml'/><INCLUDE_ONCE file='" +
                        folder.Path("part.xml") +
                        "'/>"
                        "<INCLUDE file='part.xml'/><INCLUDE_ONCE file='PART.xml' ignore_missing='true'/>"
                        "<INCLUDE file='sub\\inner.xml'/><INCLUDE content='&lt;TEXT/&gt;'/>"
                        "<INCLUDE file='missing.xml' ignore_missing='true'/><AFTER f='$_FILE_$'/></SKIN>");
    CMemMessageLog log;
    CTracingParser parser(&log);
    parser.SetRootElementName("SKIN");
    EXPECT_TRUE(parser.ParseFile(skin.c_str()));
    // $_FILE_$ and $_DIR_$ name the included file while it is read, and AFTER shows that the outer
    // values are back afterwards. The included roots PART, INNER and TEXT are accepted although
    // the root name is SKIN.
    const Trace expected = {"+SKIN f=" + skin,
                            "+PART",
                            "+P",
                            "-P",
                            "-PART",
                            "+PART",
                            "+P",
                            "-P",
                            "-PART",
                            "+INNER file=" + folder.Path("sub/inner.xml") + " dir=" + folder.Directory() +
                                "sub/",
                            "-INNER",
                            "+TEXT",
                            "-TEXT",
                            "+AFTER f=" + skin,
                            "-AFTER",
                            "-SKIN"};
    EXPECT_EQ(parser.trace, expected);
    // Counts messages of every level, so the ignored missing files must not even cause a warning.
    EXPECT_EQ(log.GetCount(), 0);
}

TEST(SkinParserIncludeTest, MissingAndSelfIncludedFilesAreErrors)
{
    CScratchFolder folder;
    folder.Write("loop.xml", "<LOOP><INCLUDE file='loop2.xml'/></LOOP>");
    folder.Write("loop2.xml", "<LOOP2><INCLUDE file='loop.xml'/></LOOP2>");
    // Here ignore_missing='1' does not silence the error, unlike the value 'true' used in the test
    // above.
    const std::string skin = folder.Write(
        "skin.xml",
        "<SKIN><INCLUDE file='missing.xml' ignore_missing='1'/><INCLUDE file='loop.xml'/><END/></SKIN>");
    CMemMessageLog log;
    CTracingParser parser(&log);
    EXPECT_FALSE(parser.ParseFile(skin.c_str()));
    // Messages name the full path although the skin gives relative names. The loop is caught when
    // loop2.xml asks for loop.xml, which is still open.
    const std::vector<std::string> lines = {
        "0:" + folder.Path("missing.xml") + ": file does not exist",
        "0:" + folder.Path("loop.xml") +
            ": the file is already being read by an enclosing INCLUDE and is not read again"};
    EXPECT_EQ(Messages(log), lines);
    const Trace expected = {"+SKIN", "+LOOP", "+LOOP2", "-LOOP2", "-LOOP", "+END", "-END", "-SKIN"};
    EXPECT_EQ(parser.trace, expected);
}

TEST(SkinParserRootTest, RootElementRules)
{
    CScratchFolder folder;
    folder.Write("root.xml", "<SKIN/>");
    folder.Write("other.xml", "<OTHER/>");
    struct SCase
    {
        const char* skin;
        bool result;
        std::vector<std::string> lines;
    };
    // A MODEL root gives two errors, one for the wrong root and one for the SKIN below it. SKIN is
    // refused below the root however it gets there: written directly, as the root of an included
    // file, or as the base_type that D resolves to. An unknown tag is logged at level 2 and leaves
    // the result true.
    const SCase cases[] = {
        {"<SKIN><A/></SKIN>", true, {}},
        {"<MODEL><SKIN/></MODEL>",
         false,
         {"0:Invalid file: root element must be 'SKIN'",
          "0:Invalid file: 'SKIN' is reserved for root element"}},
        {"<SKIN><INCLUDE file='root.xml'/></SKIN>",
         false,
         {"0:Invalid file: 'SKIN' is reserved for root element"}},
        {"<SKIN><INCLUDE file='other.xml'/></SKIN>", true, {"2:Skipping 'OTHER': unknown tag"}},
        {"<SKIN><DEFINE><D base_type='SKIN'/></DEFINE><D/></SKIN>",
         false,
         {"0:Invalid file: 'SKIN' is reserved for root element"}},
    };
    for (const SCase& test : cases)
    {
        CMemMessageLog log;
        // The plain parser is needed here: in the tracing tests names without a handler pass
        // silently, while this one reports OTHER as unknown.
        Orvel::Skin::CSkinParser parser(&log);
        parser.SetRootElementName("SKIN");
        parser.RegisterBeginHandler("SKIN", new CLambdaBeginHandler([](const auto&) { return true; }));
        parser.RegisterBeginHandler("A", new CLambdaBeginHandler([](const auto&) { return true; }));
        // ParseText has no file whose folder could serve as the base, so relative INCLUDE names
        // need this directory.
        parser.SetCurrentDirectory(folder.Directory().c_str());
        EXPECT_EQ(parser.ParseText(test.skin), test.result) << test.skin;
        EXPECT_EQ(Messages(log), test.lines) << test.skin;
    }
}

} // namespace
