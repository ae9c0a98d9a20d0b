// The template recorder and the definition table on their own: recording,
// copies, replays and their serialised form through the XML data object.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "skin/DefineParser.h"
#include "skin/ParserElementHandler.h"
#include "skin/TemplateParser.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Serialization::CXmlDataObject;
using namespace Orvel::Skin;
using Orvel::Skin::Testing::DescribeElement;
using Orvel::Skin::Testing::Messages;

// Records what a replay emits.
class CRecordingHandler : public IParserElementHandler
{
public:
    bool BeginElement(const char* name, Orvel::Core::INamedAttributes& attributes) override
    {
        // The attributes are described as they stand at the replay, after substitution, so the
        // trace shows the final values.
        trace.push_back("+" + DescribeElement(name, attributes));
        return true;
    }
    bool EndElement(const char* name) override
    {
        trace.push_back(std::string("-") + name);
        return true;
    }

    std::vector<std::string> trace;
};

// Builds a set from literal pairs, so that tests can write attributes inline. DescribeElement
// prints a set in its own order, which makes that order part of the expected traces.
CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CNamedAttributes set;
    for (const auto& [name, value] : pairs)
        set.SetValue(name, value);
    return set;
}

// Feeds a small tree into a recorder: {name, attributes, children...} written
// as begin/end calls.
void Record(CTemplateParser& recorder, const char* name, const CNamedAttributes& attributes,
            const std::function<void()>& children = {})
{
    recorder.BeginRecordedElement(name, attributes);
    // An empty function marks a leaf. For other elements the children are recorded between the
    // begin and end calls, which is what nests them.
    if (children)
        children();
    recorder.EndRecordedElement(name);
}

// T(color=red): ROW(c=$color$) { TEMPLATE_INNER_CONTENT, TEXT(v=$id$) }, and U without parameters.
void RecordTemplates(CTemplateParser& recorder)
{
    // The id names the template, and color becomes a parameter with the default red. $color$ and
    // $id$ are recorded as written and resolved when an instance is replayed. A failing ASSERT
    // leaves just this helper, not the test that called it.
    ASSERT_TRUE(recorder.BeginTemplate(Attributes({{"id", "T"}, {"color", "red"}})));
    Record(recorder, "ROW", Attributes({{"c", "$color$"}}),
           [&]
           {
               Record(recorder, "TEMPLATE_INNER_CONTENT", {});
               Record(recorder, "TEXT", Attributes({{"v", "$id$"}}));
           });
    recorder.EndTemplate();
    ASSERT_TRUE(recorder.BeginTemplate(Attributes({{"id", "U"}})));
    Record(recorder, "LEAF", {});
    recorder.EndTemplate();
}

// Runs one instance of the named template and returns what it emitted, with a marker after each of
// two Process calls. False means that the replay has stopped at the content placeholder, true that
// it has reached the end.
std::vector<std::string> Replay(IParsedTemplatesMap& map, const char* name, const CNamedAttributes& arguments)
{
    CRecordingHandler handler;
    IParsedTemplate* parsed = map.FindTemplate(name);
    if (parsed == nullptr)
        return {"(no template)"};
    const std::unique_ptr<IParsedTemplateInstance> instance(parsed->CreateInstance(arguments, handler));
    // The instance just created must be the one alive; those of earlier replays have already been
    // released.
    EXPECT_EQ(parsed->GetInstanceCount(), 1);
    handler.trace.push_back(instance->Process() ? "(done)" : "(at content)");
    handler.trace.push_back(instance->Process() ? "(done)" : "(at content)");
    return handler.trace;
}

// ROW is opened before the pause and closed after it, so a caller's content would land inside ROW.
// The arguments used with it replace the default red with green and supply k for $id$.
const std::vector<std::string> kReplayOfT = {"+ROW c=green", "(at content)", "+TEXT v=k",
                                             "-TEXT",        "-ROW",         "(done)"};

TEST(TemplateRecorderTest, ReplaysInTwoStepsAroundTheContentPlaceholder)
{
    CTemplateParser recorder("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    RecordTemplates(recorder);
    EXPECT_EQ(Replay(recorder.GetTemplatesMap(), "T", Attributes({{"color", "green"}, {"id", "k"}})),
              kReplayOfT);

    char* expanded = nullptr;
    CRecordingHandler handler;
    const std::unique_ptr<IParsedTemplateInstance> instance(
        recorder.GetTemplatesMap().FindTemplate("T")->CreateInstance(Attributes({{"size", "2"}}), handler));
    // color falls back to the recorded default and size comes from the arguments, although the
    // template does not declare it. $id$ stays unresolved: the template's own id, T, is not
    // offered as a parameter.
    instance->ExpandText("$color$/$size$/$id$", expanded);
    EXPECT_STREQ(expanded, "red/2/$id$");
    delete[] expanded;
}

TEST(TemplateRecorderTest, CopiesAreIndependent)
{
    CTemplateParser original("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    RecordTemplates(original);
    CTemplateParser copy("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    copy.CopyTemplatesFrom(original);
    // RemoveTemplate takes the template out of the map and passes ownership to the caller, hence
    // the delete.
    delete copy.GetTemplatesMap().RemoveTemplate("T");
    EXPECT_EQ(copy.GetTemplatesMap().FindTemplate("T"), nullptr);
    // The original must still replay T in full after the copy's T has been destroyed, which shows
    // that the two maps do not share recorded elements.
    EXPECT_EQ(Replay(original.GetTemplatesMap(), "T", Attributes({{"color", "green"}, {"id", "k"}})),
              kReplayOfT);
    EXPECT_NE(copy.GetTemplatesMap().FindTemplate("U"), nullptr);
}

TEST(TemplateRecorderTest, SecondPlaceholderIsAnOrdinaryElementWithAWarning)
{
    CMemMessageLog log;
    CTemplateParser recorder("TEMPLATE", "TEMPLATE_INNER_CONTENT", &log);
    ASSERT_TRUE(recorder.BeginTemplate(Attributes({{"id", "T"}})));
    Record(recorder, "TEMPLATE_INNER_CONTENT", {});
    // The recorder accepts the second placeholder and logs a level 1 message, so the template
    // stays usable.
    Record(recorder, "TEMPLATE_INNER_CONTENT", {});
    recorder.EndTemplate();
    const std::vector<std::string> lines = {
        "1:TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"};
    EXPECT_EQ(Messages(log), lines);
    // The replay pauses at the first placeholder. The second step then emits the other one like
    // any element and finishes, without pausing again.
    const std::vector<std::string> expected = {"(at content)", "+TEMPLATE_INNER_CONTENT",
                                               "-TEMPLATE_INNER_CONTENT", "(done)"};
    EXPECT_EQ(Replay(recorder.GetTemplatesMap(), "T", {}), expected);
}

TEST(TemplateRecorderTest, TemplateTablesRoundTripThroughTheXmlDataObject)
{
    CTemplateParser original("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    RecordTemplates(original);
    CXmlDataObject written("Templates");
    ASSERT_TRUE(original.GetTemplatesMap().Serialize(written));
    char* text = nullptr;
    // SaveToText allocates the text. It is freed as soon as the second object has loaded it, so
    // the rest of the test works from the loaded object alone.
    written.SaveToText(text);
    CXmlDataObject read("Templates");
    ASSERT_TRUE(read.LoadFromText(text));
    delete[] text;

    // The restored recorder is built with the same element names as the original. The replay of T
    // shows that the position of its placeholder and its parameters survive the trip.
    CTemplateParser restored("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    ASSERT_TRUE(restored.GetTemplatesMap().DeSerialize(read));
    EXPECT_EQ(Replay(restored.GetTemplatesMap(), "T", Attributes({{"color", "green"}, {"id", "k"}})),
              kReplayOfT);
    // U has no placeholder, so the first Process call already completes it. The second emits
    // nothing and reports completion again.
    const std::vector<std::string> leaf = {"+LEAF", "-LEAF", "(done)", "(done)"};
    EXPECT_EQ(Replay(restored.GetTemplatesMap(), "U", {}), leaf);
}

TEST(TemplateRecorderTest, ReadingStopsAtTheFirstBadItemAndKeepsEarlierTemplates)
{
    CXmlDataObject document("Templates");
    // item1 repeats the name A and is the first bad item. Reading ends there and B is not added.
    ASSERT_TRUE(document.LoadFromText("<Templates itemsCount='3'>"
                                      "<item0 name='A'><value name='A' contentNode='0' "
                                      "childrenCount='0'><attributes><namedValues itemCount='0'/>"
                                      "</attributes></value></item0>"
                                      "<item1 name='A'><value name='A' contentNode='0' "
                                      "childrenCount='0'><attributes><namedValues itemCount='0'/>"
                                      "</attributes></value></item1>"
                                      "<item2 name='B'/></Templates>"));
    CTemplateParser restored("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    EXPECT_FALSE(restored.GetTemplatesMap().DeSerialize(document));
    // False does not mean an empty map: templates read before the bad item stay in it, so a caller
    // that wants all or nothing has to discard the map itself.
    EXPECT_NE(restored.GetTemplatesMap().FindTemplate("A"), nullptr);
    EXPECT_EQ(restored.GetTemplatesMap().FindTemplate("B"), nullptr);
}

TEST(DefineTableTest, RedefinitionWithoutBaseTypeRemovesTheDefinition)
{
    CMemMessageLog log;
    CDefineParser table(&log);
    EXPECT_TRUE(table.Define("BIG_KNOB", Attributes({{"base_type", "IMAGE_PARAM_KNOB"}, {"image", "big"}})));
    // A failed redefinition does not leave the old definition in force. BIG_KNOB loses
    // IMAGE_PARAM_KNOB as well, and the log gets the level 0 error first, then the notice about
    // the override.
    EXPECT_FALSE(table.Define("BIG_KNOB", Attributes({{"image", "other"}})));
    EXPECT_EQ(table.GetBaseType("BIG_KNOB"), nullptr);
    const std::vector<std::string> lines = {
        "0:BIG_KNOB: invalid definition, the mandatory 'base_type' attribute is not defined",
        "1:BIG_KNOB: this element has already been defined. The new definition overrides the previous one."};
    EXPECT_EQ(Messages(log), lines);
    // An empty base_type differs from a missing one: the call succeeds, but no definition is
    // stored and the count stays 0.
    EXPECT_TRUE(table.Define("EMPTY", Attributes({{"base_type", ""}})));
    EXPECT_EQ(table.GetCount(), 0);
    // Removing a name that was not defined returns false.
    EXPECT_FALSE(table.Undefine("NEVER"));
}

TEST(DefineTableTest, CopiesAreIndependentAndTablesRoundTrip)
{
    CDefineParser table(nullptr);
    // The two definitions form a chain, A to B to C. The value with an ampersand and quotes in A
    // has to come through the XML text unharmed.
    table.Define("B", Attributes({{"base_type", "C"}, {"x", "b"}}));
    table.Define("A", Attributes({{"base_type", "B"}, {"y", "a & \"q\""}}));
    CDefineParser copy(nullptr);
    copy.CopyDefinitionsFrom(table);
    // Redefining A in the copy must not show in the source table, where its base type is still B.
    copy.Define("A", Attributes({{"base_type", "Z"}}));
    EXPECT_STREQ(table.GetBaseType("A"), "B");

    CXmlDataObject written("Defines");
    ASSERT_TRUE(table.Serialize(written));
    char* text = nullptr;
    written.SaveToText(text);
    CXmlDataObject read("Defines");
    ASSERT_TRUE(read.LoadFromText(text));
    delete[] text;
    CDefineParser restored(nullptr);
    ASSERT_TRUE(restored.DeSerialize(read));

    CNamedAttributes element = Attributes({{"x", "own"}});
    // One call resolves one step of the chain, so reaching C takes a second call with the name
    // that the first returned. The same attribute set is passed to both and collects what the
    // definitions add.
    EXPECT_STREQ(restored.ApplyDefinition("A", element), "B");
    EXPECT_STREQ(restored.ApplyDefinition("B", element), "C");
    // Attributes already present win. x keeps "own" over the "b" from definition B, and base_type
    // keeps the B added by the first call although the second definition has C. y was missing and
    // is filled in from A.
    EXPECT_EQ(Orvel::Skin::Testing::DescribeElement("C", element), "C x=own base_type=B y=a & \"q\"");
}

} // namespace
