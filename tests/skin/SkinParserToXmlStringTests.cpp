/*
 * Checks the parser that writes preprocessed skin content back out as XML text. A loader parses a
 * skin, records what lies inside its svg element and, at the closing tag, replays the recording
 * into a writer that has been given a copy of the outer parser's context. A table of skins is run
 * through that loader and compared with the exact text expected. The last test parses straight
 * into a writer, to show what happens to handled and unknown elements.
 */
#include "skin/SkinParserToXmlString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::CoreUtilities::CMemMessageLog;
using namespace Orvel::Skin;
using Orvel::Skin::Testing::CLambdaBeginHandler;
using Orvel::Skin::Testing::CLambdaEndHandler;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::Messages;

// The inline-SVG path: the content of <svg> is recorded by the outer parse and
// replayed into a writer that inherits the outer context.
class CSvgLoader
{
public:
    // The handlers capture this and use the parser member, so a loader has to stay where it was
    // constructed.
    explicit CSvgLoader(CMemMessageLog& log) : m_log(log), m_parser(&log)
    {
        m_parser.reportUnknownElements = false;
        m_parser.RegisterBeginHandler("svg",
                                      new CLambdaBeginHandler(
                                          [this](const auto& attributes)
                                          {
                                              m_parser.StartRecording(attributes);
                                              return true;
                                          }));
        m_parser.RegisterEndHandler("svg", new CLambdaEndHandler([this] { return ReplaySvg(); }));
    }

    bool Load(const std::string& skin) { return m_parser.ParseText(skin.c_str()); }
    void SetDirectory(const std::string& directory) { m_parser.SetCurrentDirectory(directory.c_str()); }

    std::vector<std::string> texts;

private:
    // Runs as the end handler of svg. It returns false when no recording was open; otherwise it
    // adds one text for the svg element just closed.
    bool ReplaySvg()
    {
        std::unique_ptr<CNamedAttributes> svgAttributes;
        const std::unique_ptr<IParsedTemplate> recorded(m_parser.StopRecording(&svgAttributes));
        if (!recorded)
            return false;
        // The copy carries the file path, variables, definitions and templates, so includes,
        // $names$ and elements defined outside the svg still resolve in the writer.
        const std::unique_ptr<CSkinParserContext> context(
            m_parser.CopyContext(CSkinParser::kCopyFilePath | CSkinParser::kCopyVariables |
                                 CSkinParser::kCopyDefinitions | CSkinParser::kCopyTemplates));
        CSkinParserToXmlString writer(&m_log);
        writer.reportUnknownElements = false;
        writer.Reset();
        writer.SetContext(*context);
        CNamedAttributes svg(*svgAttributes);
        // The outer handler took the svg element itself and the recording holds just its content,
        // so the opening and closing tags are written by hand around the replay.
        writer.BeginElement("svg", svg);
        const std::unique_ptr<IParsedTemplateInstance> instance(
            recorded->CreateInstance(CNamedAttributes(), writer));
        instance->Process();
        writer.EndElement("svg");
        texts.emplace_back(writer.GetOutput().GetString());
        return true;
    }

    CMemMessageLog& m_log;
    CSkinParser m_parser;
};

TEST(SkinParserToXmlStringTest, WritesPreprocessedContentAsXmlText)
{
    CScratchFolder folder;
    // $shade$ is not defined in this file. It becomes "dark" only if the outer skin's variable
    // reaches the include through the copied context.
    folder.Write("shapes.xml", "<g id='$shade$'><circle r='2'/></g>");
    struct SCase
    {
        const char* what;
        const char* skin;
        const char* text;
    };
    // In the escaping case, &amp;#x41; is read as &#x41; and written unchanged, while &amp;#65; is
    // read as &#65; and has its ampersand escaped again. A tab comes out as &#x09;. In the
    // definition case the element's own cx precedes the attributes added by the definition. In the
    // bracket case the template's closing bracket is written where the caller's content begins, so
    // rect and </g> follow it. After TEMPLATE_UNLOAD, T is an ordinary element.
    const SCase cases[] = {
        {"one element per line, no self-closing tags", "<SKIN><svg width='10'><rect x='1'/></svg></SKIN>",
         "<svg width=\"10\">\n<rect x=\"1\">\n</rect>\n</svg>\n"},
        {"attribute values are escaped, hexadecimal references kept",
         "<SKIN><svg><text v='say &quot;a&quot; &amp; &amp;#x41; &amp;#65;&#9;&lt;&gt;&apos;'/></svg></SKIN>",
         "<svg>\n<text v=\"say &quot;a&quot; &amp; &#x41; "
         "&amp;#65;&#x09;&lt;&gt;&apos;\">\n</text>\n</svg>\n"},
        {"includes run and leave no tag",
         "<SKIN><VARIABLE id='shade' value='dark'/><svg><INCLUDE file='shapes.xml'/></svg></SKIN>",
         "<svg>\n<g id=\"dark\">\n<circle r=\"2\">\n</circle>\n</g>\n</svg>\n"},
        {"templates, repeats and definitions are resolved before writing",
         "<SKIN><DEFINE><DOT base_type='circle' r='1'/></DEFINE><svg><REPEAT count='2'><DOT "
         "cx='$index$'/></REPEAT>"
         "</svg></SKIN>",
         "<svg>\n<circle cx=\"0\" base_type=\"circle\" r=\"1\">\n</circle>\n<circle cx=\"1\" "
         "base_type=\"circle\" "
         "r=\"1\">\n</circle>\n</svg>\n"},
        {"template brackets do not nest with the template's own elements",
         "<SKIN><svg><TEMPLATE "
         "id='Frame'><g><TEMPLATE_INNER_CONTENT/></g></TEMPLATE><Frame><rect/></Frame></svg>"
         "</SKIN>",
         "<svg>\n<_TEMPLATE_INSTANCE_>\n<g>\n</_TEMPLATE_INSTANCE_>\n<rect>\n</rect>\n</g>\n</svg>\n"},
        {"TEMPLATE_UNLOAD writes neither tag",
         "<SKIN><svg><TEMPLATE id='T'><x/></TEMPLATE><TEMPLATE_UNLOAD template_id='T'/><T/></svg></SKIN>",
         "<svg>\n<T>\n</T>\n</svg>\n"},
    };
    for (const SCase& test : cases)
    {
        // A new log and loader for each case keep messages and texts from carrying over. The size
        // is asserted before texts[0] is read.
        CMemMessageLog log;
        CSvgLoader loader(log);
        loader.SetDirectory(folder.Directory());
        EXPECT_TRUE(loader.Load(test.skin)) << test.what << ": " << (log.GetCount() ? log.GetText(0) : "");
        ASSERT_EQ(loader.texts.size(), 1u) << test.what;
        EXPECT_EQ(loader.texts[0], test.text) << test.what;
    }
}

TEST(SkinParserToXmlStringTest, ElementsTakenByHandlersAreNotWrittenAndUnknownOnesAreReported)
{
    CMemMessageLog log;
    CSkinParserToXmlString writer(&log);
    // The handler takes the HANDLED element, so neither of its tags is written, though no end
    // handler is registered. Its child b is still processed and written.
    writer.RegisterBeginHandler("HANDLED", new CLambdaBeginHandler([](const auto&) { return true; }));
    EXPECT_TRUE(writer.ParseText("<a><HANDLED><b/></HANDLED></a>"));
    EXPECT_STREQ(writer.GetOutput().GetString(), "<a>\n<b>\n</b>\n</a>\n");
    // Unknown elements are reported here because the flag is left at its default. The writer
    // outputs a and b all the same, so the message does not mean that they were dropped.
    const std::vector<std::string> lines = {"2:Skipping 'a': unknown tag", "2:Skipping 'b': unknown tag"};
    EXPECT_EQ(Messages(log), lines);
}

} // namespace
