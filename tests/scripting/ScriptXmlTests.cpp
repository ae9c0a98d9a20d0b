/*
 * Tests reading and writing XML through the script's node tree. Most cases pass a document or a
 * file path to the scripts through one registered string, and a script function turns the parsed
 * tree into a single line of text for comparison. The cases go from parsing alone, to writing, to
 * a full round trip, then to trees that must be refused and to files on disk. The describing
 * function is built into the module in SetUp, so the snippets can call it.
 */
#include "scripting/ScriptXml.h"

#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using Orvel::Tests::CScriptEngineFixture;

// Describes a node tree as text: name{attributes}[children].
constexpr const char* kXmlDescribe = R"(
    string Describe(XmlNode@ node)
    {
        if (node is null)
            return "null";
        string r = node.type + ":" + node.name;
        array<string>@ keys = node.attributes.getKeys();
        keys.sortAsc();
        for (uint i = 0; i < keys.length(); ++i)
            r += " " + keys[i] + "=" + string(node.attributes[keys[i]]);
        if (node.childNodes.length() > 0)
        {
            r += "[";
            for (uint i = 0; i < node.childNodes.length(); ++i)
                r += (i > 0 ? "," : "") + Describe(node.childNodes[i]);
            r += "]";
        }
        return r;
    })";

// The describing function prints a node's type number before its name: 0 for an element, 1 for a
// comment, 2 for text. It sorts the attribute keys, so the result does not depend on the
// dictionary's order.
class ScriptXmlTest : public CScriptEngineFixture
{
protected:
    void SetUp() override
    {
        CScriptEngineFixture::SetUp();
        // Registered before the module is built, and by address, so each test only assigns path to
        // change what the scripts read.
        ASSERT_GE(engine.GetEngine()->RegisterGlobalProperty("string path", &path), 0);
        Build(kXmlDescribe);
    }

    // Holds the XML text itself in the parsing tests and a file name in the tests that write to
    // disk.
    std::string path;
};

TEST_F(ScriptXmlTest, ParsingKeepsElementsCommentsAndTextInOrder)
{
    // The result is the root element alone: the declaration and the comments around it are
    // dropped, while a comment inside it is kept in place. A document that is malformed, empty or
    // without an element gives a null node.
    struct SCase
    {
        const char* document;
        const char* expected;
    } cases[] = {
        {R"(<a x='1'><!--c--><b/>t</a>)", "0:a x=1[1:c,0:b,2:t]"},
        {R"(<?xml version='1.0'?><!--before--><r/><!--after-->)", "0:r"},
        {"<a>&lt;&amp;</a>", "0:a[2:<&]"},
        {"<a><b></a>", "null"},
        {"", "null"},
        {"<!--only a comment-->", "null"},
    };
    for (const SCase& c : cases)
    {
        // Passing the document through the global spares the test from quoting it inside script
        // source.
        path = c.document;
        EXPECT_EQ(RunText("return Describe(XmlParse(path));"), c.expected) << c.document << "\n"
                                                                           << Messages();
    }
}

TEST_F(ScriptXmlTest, WritingIsCompactWithADeclarationAndSkipsWhatIsNoText)
{
    // What is no text is left out silently: the attribute holding the number 3, the one with an
    // empty key, the null child and the child of type 7. The same type 7 node as the root makes
    // the whole write fail. Values and texts are escaped, so "1 & 2" becomes 1 &amp; 2 and x<y
    // becomes x&lt;y.
    EXPECT_EQ(
        RunText(R"(
        XmlNode root;
        root.name = "r";
        root.attributes["b"] = "2";
        root.attributes["a"] = "1 & 2";
        root.attributes["number"] = 3;
        root.attributes[""] = "empty key";
        XmlNode child;
        child.name = "c";
        XmlNode comment;
        comment.type = kXmlComment;
        comment.name = "note";
        XmlNode text;
        text.type = kXmlText;
        text.name = "x<y";
        XmlNode odd;
        odd.type = XmlNodeType(7);
        root.childNodes.insertLast(child);
        root.childNodes.insertLast(comment);
        root.childNodes.insertLast(null);
        root.childNodes.insertLast(odd);
        root.childNodes.insertLast(text);
        string printed = "untouched";
        bool written = XmlWrite(root, printed, true);
        string refused = "untouched";
        bool oddWritten = XmlWrite(odd, refused);
        return written + "|" + printed + "|" + oddWritten + "|" + refused;)"),
        // An out parameter receives the function's value even on failure: an empty text.
        R"(true|<?xml version="1.0" encoding="UTF-8"?><r a="1 &amp; 2" b="2"><c/><!--note-->x&lt;y</r>|false|)")
        << Messages();
}

// A written tree parses back to itself and writes the same text again: the
// characters parsing changes (a CR, the first of a text of white space only)
// are references, and empty texts (which print as nothing) are left out.
TEST_F(ScriptXmlTest, WrittenTextParsesBackToTheSameTree)
{
    struct SCase
    {
        const char* document;
        // In an attribute CR, LF and tab are all written as references, as a parser would turn the
        // bare characters into spaces. In a text with other characters only CR needs one, as in
        // p&#13;q followed by a plain line feed and tab.
        const char* written; // after the declaration
        const char* reparsed;
    } cases[] = {
        {"<a x='1&#13;2&#10;3&#9;4'>p&#13;q&#10;r&#9;s</a>", "<a x=\"1&#13;2&#10;3&#9;4\">p&#13;q\nr\ts</a>",
         "0:a x=1\r2\n3\t4[2:p\rq\nr\ts]"},
        {"<a>&#32;<b/>&#10;&#9;</a>", "<a>&#32;<b/>&#10;\t</a>", "0:a[2: ,0:b,2:\n\t]"},
        {"<a><![CDATA[]]><b/></a>", "<a><b/></a>", "0:a[0:b]"},
        {"<a><b><![CDATA[]]></b></a>", "<a><b/></a>", "0:a[0:b]"},
    };
    for (const SCase& c : cases)
    {
        path = c.document;
        // Writes, parses and writes again. first is compared with the expected text and second
        // with first, so a difference in the second pass shows up as an extra prefix in the
        // result.
        EXPECT_EQ(RunText(R"(
            string first;
            if (!XmlWrite(XmlParse(path), first, true))
                return "not written";
            XmlNode@ again = XmlParse(first);
            string second;
            XmlWrite(again, second, true);
            return (first == second ? "" : "second write differs: " + second + "|") + first + "|" + Describe(again);)"),
                  std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + c.written + "|" + c.reparsed)
            << c.document << "\n"
            << Messages();
    }
}

// What XML cannot hold is refused, not written as text that reads back as
// something else: the string and the file stay as they were.
TEST_F(ScriptXmlTest, WritingRefusesTreesThatWouldNotReadBack)
{
    struct SCase
    {
        const char* what;
        // Each fragment must declare a variable named tree, because the code appended below refers
        // to it by that name.
        const char* build; // makes the XmlNode@ tree
    } cases[] = {
        {"an unrecognised construct of a parsed document",
         R"(XmlNode@ tree = XmlParse("<a><![ DATA[x]]></a>");)"},
        {"an element name with a space", R"(XmlNode tree; tree.name = "a b";)"},
        {"an empty element name", R"(XmlNode tree;)"},
        {"a child named with a digit first",
         R"(XmlNode tree; tree.name = "a"; XmlNode c; c.name = "1c"; tree.childNodes.insertLast(c);)"},
        {"an attribute name with a quote", R"(XmlNode tree; tree.name = "a"; tree.attributes["x\""] = "1";)"},
        {"a comment that would end early",
         R"(XmlNode tree; tree.name = "a"; XmlNode c; c.type = kXmlComment; c.name = "x-->y";
            tree.childNodes.insertLast(c);)"},
    };
    // One path in the test's temporary folder serves all the rows.
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "script-xml-refused.xml";
    path = file.string();
    for (const SCase& c : cases)
    {
        // Clears a file left by an earlier run or row, so that the existence check after the write
        // speaks of this row alone.
        std::filesystem::remove(file);
        // The null check tells a document that failed to parse from a tree that was refused.
        // Writing to a string and writing to a file must both return false, hence "false|false".
        EXPECT_EQ(RunText(std::string(c.build) + R"(
            if (tree is null)
                return "not parsed";
            string text = "untouched";
            return XmlWrite(tree, text, true) + "|" + XmlWriteFile(tree, path);)"),
                  "false|false")
            << c.what << "\n"
            << Messages();
        // A return value of false is not enough: the refusal must come before the file is created.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
    }
    // The unrecognised construct still parses, as an element that keeps its raw text.
    EXPECT_EQ(RunText(R"(return Describe(XmlParse("<a><!x y></a>"));)"), "0:a[0:x y]") << Messages();
}

TEST_F(ScriptXmlTest, FilesAreIndentedByFourSpacesWithLineFeeds)
{
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "script-xml-test.xml";
    path = file.string();
    // Reading the file back shows that the indentation adds no text nodes: the tree is the three
    // elements and nothing else.
    EXPECT_EQ(RunText(R"(
        XmlNode@ tree = XmlParse("<a><b><c/></b></a>");
        if (!XmlWriteFile(tree, path))
            return "not written";
        return Describe(XmlParseFile(path));)"),
              "0:a[0:b[0:c]]");
    // Binary mode keeps the line ends as they are on disk; in text mode Windows would hide a CR
    // before each line feed.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Unlike the compact output to a string, the file has a line feed after the declaration and
    // after each element line, with four spaces for each level.
    EXPECT_EQ(content.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n    <b>\n        <c/>\n    </b>\n</a>\n");
    std::filesystem::remove(file);
    // In a folder that does not exist, writing returns false and parsing returns a null node;
    // neither raises an exception, or the snippet would not finish.
    path = "/nonexistent-folder/x.xml";
    EXPECT_EQ(
        RunText(
            R"(XmlNode n; n.name = "a"; return "" + XmlWriteFile(n, path) + (XmlParseFile(path) is null);)"),
        "falsetrue");
}

} // namespace
