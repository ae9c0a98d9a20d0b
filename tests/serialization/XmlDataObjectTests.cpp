/*
 * Exercises the XML data store from writing single values to replacing files on disk. The helpers
 * at the top write a fixed set of values, whose saved form is compared byte for byte with a golden
 * text, and record what nested objects see of their stream. The tests then cover the three value
 * layouts, lookup by name while several streams change one element, nested objects and copies, and
 * finally loading and saving, including malformed input and failed saves. File tests work in a
 * temporary folder of their own, which must outlive the paths built from it.
 */
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "core/objects/NamedAttributes.h"
#include "serialization/DataBuffer.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/XmlTestText.h"

namespace
{

using namespace Orvel::Serialization;
namespace fs = std::filesystem;
using EType = CDataBuffer::EType;

using Orvel::Tests::Xml::CompactText;
using Orvel::Tests::Xml::Take;

// Reads in binary mode, so that comparisons see the exact bytes, line ends included. A file that
// cannot be opened gives an empty string.
std::string FileContent(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFileContent(const fs::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
}

// The order of directory iteration is unspecified, so a caller expecting more than one entry has
// to sort the result.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A fresh folder under the system's temporary folder, removed with its content.
class CTempFolder
{
public:
    CTempFolder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // pattern holds the real folder name afterwards. If it fails, the path stays empty.
        std::string pattern = (fs::temp_directory_path() / "orvel-xml-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~CTempFolder()
    {
        // The overload taking an error code reports a failed removal without throwing, which
        // matters inside a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Switches the process's numeric locale to one with a decimal comma for the
// lifetime of the object.
class CDecimalCommaLocale
{
public:
    CDecimalCommaLocale()
    {
        // A null locale only asks for the current setting. The answer is copied into a string at
        // once, because the next setlocale call may overwrite the text it points to.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = current != nullptr ? current : "C";
        // setlocale returns null and changes nothing when the locale is not installed. The test
        // can then skip itself through IsActive().
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CDecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }

    bool IsActive() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

// The nested object of the golden preset.
class CEnvelope : public virtual ISerialize
{
public:
    bool Serialize(IWriteDataStream& out) const override
    {
        // The chain stops at the first failed write. The label holds quotes, an ampersand and
        // angle brackets, all of which must be escaped inside an attribute.
        return out.WriteDouble("attack", 1.5) && out.WriteFloat("release", 250.0f) &&
               out.WriteDouble("curve", -2.5e-7) && out.WriteString("label", "a \"b\" & <c>");
    }
};

// Writes one value of every kind, a nested object last.
void WriteEveryKind(IWriteDataStream& out)
{
    // Five bytes are not a multiple of three, so their base64 text AAEC+vs= in the golden file
    // ends in padding.
    const unsigned char state[] = {0x00, 0x01, 0x02, 0xFA, 0xFB};
    EXPECT_TRUE(out.WriteInt("version", 3));
    EXPECT_TRUE(out.WriteFloat("gain", 0.1f));
    EXPECT_TRUE(out.WriteDouble("ratio", 1.0 / 3.0));
    // Too large for 32 bits, so a value narrowed on its way would not match the golden file.
    EXPECT_TRUE(out.WriteInt64("frames", -9000000000LL));
    EXPECT_TRUE(out.WriteBool("bypass", false));
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the letter e would become part of \x9F.
    EXPECT_TRUE(out.WriteString("name", "Gr\xC3\xBC\xC3\x9F"
                                        "e & <Co>"));
    EXPECT_TRUE(out.WriteData("state", state, sizeof(state)));
    EXPECT_TRUE(out.WriteDouble("big", 1e21));
    EXPECT_TRUE(out.WriteObject("Envelope", CEnvelope()));
}

// Attributes stand in the order of the writes in WriteEveryKind, so changing either means changing
// both. Floats have up to 9 significant digits and doubles up to 17, enough to read back the
// identical value: 0.1f becomes 0.100000001 and 1.0 / 3.0 becomes 0.33333333333333331.
const char kGoldenFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Preset version=\"3\" gain=\"0.100000001\" ratio=\"0.33333333333333331\" frames=\"-9000000000\" "
    "bypass=\"0\" name=\"Gr\xC3\xBC\xC3\x9F"
    "e &amp; &lt;Co&gt;\" state=\"AAEC+vs=\" big=\"1e+21\">\n"
    "    <Envelope attack=\"1.5\" release=\"250\" curve=\"-2.4999999999999999e-07\" "
    "label=\"a &quot;b&quot; &amp; &lt;c&gt;\"/>\n"
    "</Preset>\n";

// A nested object of one int "v" = 2.
class CNested : public ISerialize
{
public:
    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("v", 2); }
};

// Records what a nested read or write saw of its stream.
class CProbe : public virtual ISerializable
{
public:
    // Mutable because Serialize is const but has to record its calls and the context it saw.
    mutable int serializeCalls = 0;
    int deSerializeCalls = 0;
    mutable const Orvel::Core::IConstNamedAttributes* writeContext = nullptr;
    const Orvel::Core::IConstNamedAttributes* readContext = nullptr;
    bool readPartial = false;
    bool answer = true;
    int value = 0;

    // The result is the preset answer and not that of WriteInt, so a test can have an object
    // report failure after it has written its value.
    bool Serialize(IWriteDataStream& out) const override
    {
        ++serializeCalls;
        writeContext = out.GetContext();
        out.WriteInt("value", value);
        return answer;
    }
    // Context and partial flag are recorded before the value is read, so they are known even when
    // the value is missing.
    bool DeSerialize(const IReadDataStream& in) override
    {
        ++deSerializeCalls;
        readContext = in.GetContext();
        readPartial = in.IsPartial();
        return in.ReadInt("value", value);
    }
};

} // namespace

// Document form ----------------------------------------------------------------------

TEST(XmlDataObjectDocument, SavedFileMatchesTheGoldenDocument)
{
    CTempFolder folder;
    const fs::path path = folder.Path() / "preset.xml";
    CXmlDataObject xml("Preset");
    WriteEveryKind(xml);
    ASSERT_TRUE(xml.SaveFile(path.c_str()));
    EXPECT_EQ(FileContent(path), kGoldenFile);
}

TEST(XmlDataObjectDocument, NumbersIgnoreADecimalCommaLocale)
{
    // Stays in scope for both the save and the load. Its destructor restores the earlier locale,
    // also when the test leaves early through a skip or a failed assertion.
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // Makes sure that the locale really uses a comma, without which the rest would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    CTempFolder folder;
    const fs::path path = folder.Path() / "preset.xml";
    CXmlDataObject xml("Preset");
    WriteEveryKind(xml);
    ASSERT_TRUE(xml.SaveFile(path.c_str()));
    EXPECT_EQ(FileContent(path), kGoldenFile);

    // Reading is checked under the same locale. A parser that followed it would stop at the point
    // in "0.100000001" and give 0.
    CXmlDataObject loaded("Preset");
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    float gain = 0;
    double ratio = 0;
    EXPECT_TRUE(loaded.ReadFloat("gain", gain));
    EXPECT_TRUE(loaded.ReadDouble("ratio", ratio));
    EXPECT_EQ(gain, 0.1f);
    EXPECT_EQ(ratio, 1.0 / 3.0);
}

TEST(XmlDataObjectDocument, LayoutsPlaceValuesAsTheySay)
{
    struct Case
    {
        EXmlValuesLayout layout;
        const char* expected;
    };
    // Typed elements are named after the kind of value and carry the name in an attribute, and the
    // nested object follows the layout of its parent. The empty data value shows as e="" in one
    // layout and as an element without content in the others.
    const Case cases[] = {
        {kValuesAsAttributes,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P a=\"1\" s=\"x\" e=\"\"><o v=\"2\"/></P>"},
        {kValuesAsElements,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><a>1</a><s>x</s><e/><o><v>2</v></o></P>"},
        {kValuesAsTypedElements,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><BOOL name=\"a\">1</BOOL><STRING name=\"s\">x</STRING>"
         "<DATA name=\"e\"/><OBJECT name=\"o\"><INTEGER name=\"v\">2</INTEGER></OBJECT></P>"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject xml("P", c.layout);
        xml.WriteBool("a", true);
        xml.WriteString("s", "x");
        // A null pointer is accepted with length 0 and stores an empty value, which is still
        // present in the document.
        xml.WriteData("e", nullptr, 0);
        EXPECT_TRUE(xml.WriteObject("o", CNested()));
        EXPECT_EQ(CompactText(xml), c.expected) << "layout " << c.layout;
    }
}

TEST(XmlDataObjectDocument, RewrittenNameKeepsOneValueAtTheEnd)
{
    struct Case
    {
        EXmlValuesLayout layout;
        const char* expected;
    };
    // Writing a again removes the old value and appends the new one, so b comes first. In the
    // typed layout the element changes from INTEGER to STRING, and the lookup must therefore match
    // the name whatever the kind.
    const Case cases[] = {
        {kValuesAsAttributes, "<P b=\"2\" a=\"x\"/>"},
        {kValuesAsElements, "<P><b>2</b><a>x</a></P>"},
        {kValuesAsTypedElements, "<P><INTEGER name=\"b\">2</INTEGER><STRING name=\"a\">x</STRING></P>"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject xml("P", c.layout);
        xml.WriteInt("a", 1);
        xml.WriteInt("b", 2);
        xml.WriteString("a", "x");
        // Cuts off the XML declaration, so that the comparison starts at the root element.
        const std::string text = CompactText(xml);
        EXPECT_EQ(text.substr(text.find("<P")), c.expected) << "layout " << c.layout;
    }
}

TEST(XmlDataObjectDocument, AttributeLayoutSwapsValueAndObjectOfOneName)
{
    CXmlDataObject xml("P");
    CProbe probe;
    // In this layout a value is an attribute and an object is a child element, so XML itself would
    // allow both under one name. Each write therefore has to remove the other form.
    xml.WriteInt("v", 1);
    xml.WriteObject("v", probe);
    std::string text = CompactText(xml);
    EXPECT_EQ(text.substr(text.find("<P")), "<P><v value=\"0\"/></P>");

    // A name held only by a child element exists, reads as an empty string and
    // is no number.
    EXPECT_TRUE(xml.HasValue("v"));
    char* value = nullptr;
    EXPECT_TRUE(xml.ReadString("v", value));
    EXPECT_EQ(Take(value), "");
    // The 99 shows that a failed read leaves the caller's variable as it was.
    int number = 99;
    EXPECT_FALSE(xml.ReadInt("v", number));
    EXPECT_EQ(number, 99);

    xml.WriteInt("v", 2);
    text = CompactText(xml);
    EXPECT_EQ(text.substr(text.find("<P")), "<P v=\"2\"/>");
    CProbe reader;
    EXPECT_FALSE(xml.ReadObject("v", reader)) << "an attribute is no object";
    EXPECT_EQ(reader.deSerializeCalls, 0);
}

TEST(XmlDataObjectDocument, RemoveAndClearDeleteValuesAndObjects)
{
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        CXmlDataObject xml("P", layout);
        CProbe probe;
        xml.WriteInt("a", 1);
        xml.WriteObject("o", probe);
        xml.WriteInt("b", 2);
        EXPECT_TRUE(xml.RemoveValue("a"));
        // Removing a name that does not exist counts as success.
        EXPECT_TRUE(xml.RemoveValue("missing"));
        EXPECT_FALSE(xml.HasValue("a"));
        EXPECT_TRUE(xml.HasValue("o"));
        EXPECT_TRUE(xml.HasValue("b"));
        xml.Clear();
        EXPECT_FALSE(xml.HasValue("o"));
        EXPECT_FALSE(xml.HasValue("b"));
        // Clear empties the root element but keeps the element itself and its name.
        EXPECT_STREQ(xml.GetRootName(), "P");
        const std::string text = CompactText(xml);
        EXPECT_EQ(text.substr(text.find("<P")), "<P/>") << "layout " << layout;
    }
}

// Elements with many children or attributes are searched through an index;
// every stream over the element must still see what any other stream changed there.
TEST(XmlDataObjectDocument, ManyValuesStayFoundThroughChangesByAnyStream)
{
    const int count = 200;
    const auto name = [](int i) { return "v" + std::to_string(i); };
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        CXmlDataObject xml("P", layout);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(xml.WriteInt(name(i).c_str(), i));
        // A second stream over the same element, which belongs to the document of xml. It has no
        // link to the first stream except that element.
        CXmlBaseDataObject other(xml.GetElement(), layout, nullptr, false);
        // Reading every name through the second stream first gives it the chance to build its
        // lookup before the first stream changes anything, so a stale entry would show below.
        for (int i = 0; i < count; ++i)
        {
            int value = -1;
            ASSERT_TRUE(other.ReadInt(name(i).c_str(), value));
            EXPECT_EQ(value, i);
        }

        // Changes through the first stream: removals alone first...
        for (int i = 0; i < count; i += 3)
            xml.RemoveValue(name(i).c_str());
        // Every third name is gone: v0, v3 and so on up to v198. This is checked before any new
        // write, so that removals alone must be noticed.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(other.HasValue(name(i).c_str()), i % 3 != 0) << name(i) << ", layout " << layout;
        // ...then rewrites and new names.
        for (int i = 1; i < count; i += 3)
            xml.WriteInt(name(i).c_str(), -i);
        xml.WriteInt("late", 7);
        // And one through the second.
        other.WriteInt("v2", 1000);

        // Both streams are held to the same expectations, whichever of them made the change.
        for (CXmlBaseDataObject* stream : {static_cast<CXmlBaseDataObject*>(&xml), &other})
        {
            for (int i = 0; i < count; ++i)
            {
                int value = -1;
                const bool found = stream->ReadInt(name(i).c_str(), value);
                EXPECT_EQ(found, i % 3 != 0) << name(i) << ", layout " << layout;
                if (found)
                {
                    // After the changes, v4 reads -4 because it was rewritten, v2 reads 1000 from
                    // the other stream, and v5 still reads 5. v0 and v3 are not found.
                    EXPECT_EQ(value, i % 3 == 1 ? -i : (i == 2 ? 1000 : i))
                        << name(i) << ", layout " << layout;
                }
            }
            int late = 0;
            EXPECT_TRUE(stream->ReadInt("late", late));
            EXPECT_EQ(late, 7);
        }
        if (layout == kValuesAsAttributes)
        {
            // A rewritten value moves after the others, in the order of the writes.
            std::vector<std::string> expected;
            // Untouched values keep their places, v5, v8 up to v197. Then follow the rewritten v1,
            // v4 up to v199, then late, and last v2, which the second stream wrote at the end.
            for (int i = 2; i < count; i += 3)
                if (i != 2)
                    expected.push_back(name(i));
            for (int i = 1; i < count; i += 3)
                expected.push_back(name(i));
            expected.push_back("late");
            expected.push_back("v2");
            std::vector<std::string> order;
            for (const tinyxml2::XMLAttribute* attribute = xml.GetElement()->FirstAttribute();
                 attribute != nullptr; attribute = attribute->Next())
                order.emplace_back(attribute->Name());
            EXPECT_EQ(order, expected);
        }
        // Clearing through one stream must be visible through the other as well, although no
        // single name was removed.
        xml.Clear();
        EXPECT_FALSE(other.HasValue("late"));
        EXPECT_FALSE(xml.HasValue("v1"));
    }
}

TEST(XmlDataObjectDocument, RemovingTheFirstOfTwoChildrenOfOneNameUncoversTheSecond)
{
    // The fifty other children make the element large enough for a lookup by name to matter. The
    // two d elements can only come from a loaded text, since writing a name twice keeps one value.
    std::string text = "<P>";
    for (int i = 0; i < 50; ++i)
        text += "<f" + std::to_string(i) + ">" + std::to_string(i) + "</f" + std::to_string(i) + ">";
    text += "<d>1</d><d>2</d></P>";
    CXmlDataObject xml("P", kValuesAsElements);
    ASSERT_TRUE(xml.LoadFromText(text.c_str()));
    int value = 0;
    ASSERT_TRUE(xml.ReadInt("d", value));
    EXPECT_EQ(value, 1) << "the first in document order";
    // Removes only the first d. A lookup that keeps one entry per name must find the second one
    // now, instead of reporting the name as gone.
    xml.RemoveValue("d");
    ASSERT_TRUE(xml.ReadInt("d", value));
    EXPECT_EQ(value, 2);
    xml.RemoveValue("d");
    EXPECT_FALSE(xml.HasValue("d"));
    // An unrelated name has to stay reachable after both removals.
    ASSERT_TRUE(xml.ReadInt("f49", value));
    EXPECT_EQ(value, 49);
}

TEST(XmlDataObjectDocument, NamesMustBeXmlNamesUnlessTyped)
{
    // Covers the empty name, a leading digit or hyphen, and a space, '<' or '=' inside the name.
    const char* invalid[] = {"", "1st", "a b", "a<b", "x=y", "-x"};
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements})
    {
        CXmlDataObject xml("P", layout);
        for (const char* name : invalid)
        {
            EXPECT_FALSE(xml.WriteInt(name, 1)) << name;
            EXPECT_FALSE(xml.WriteObject(name, CProbe())) << name;
        }
        EXPECT_FALSE(xml.WriteInt(nullptr, 1));
        // Underscore, point, hyphen, colon and digit are all allowed after a valid first
        // character, and letters outside ASCII are accepted too.
        EXPECT_TRUE(xml.WriteInt("_x.y-z:1", 1));
        EXPECT_TRUE(xml.WriteInt("gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 1));
        // Loading the printed text shows that the refused names left nothing behind. The layout of
        // this object does not matter, because only the result of the load is checked.
        CXmlDataObject reloaded("P");
        EXPECT_TRUE(reloaded.LoadFromText(CompactText(xml).c_str())) << "the document stays well-formed";
    }

    // Here the name is the value of an attribute, where any text can stand once it is escaped.
    // Even the empty name works, and only null is refused.
    CXmlDataObject typed("P", kValuesAsTypedElements);
    for (const char* name : invalid)
        EXPECT_TRUE(typed.WriteInt(name, 5)) << name;
    EXPECT_FALSE(typed.WriteInt(nullptr, 1));
    CXmlDataObject reloaded("P", kValuesAsTypedElements);
    ASSERT_TRUE(reloaded.LoadFromText(CompactText(typed).c_str()));
    int value = 0;
    EXPECT_TRUE(reloaded.ReadInt("a b", value));
    EXPECT_EQ(value, 5);
}

// Nested objects ---------------------------------------------------------------------------

TEST(XmlDataObjectObjects, NestedStreamsShareLayoutContextAndPartialFlag)
{
    Orvel::Core::CNamedAttributes context;
    context.SetValue("ApplicativeContext", "Preset");
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("R");
    // The document owns the element from here on, while the stream below only refers to it. The
    // document must therefore outlive the stream.
    document.InsertEndChild(root);

    // The context and the partial flag are set to values other than the usual null and false, so
    // that the nested streams can only have them from this one.
    CXmlBaseDataObject stream(root, kValuesAsTypedElements, &context, true);
    CProbe written;
    written.value = 17;
    written.answer = false;
    EXPECT_FALSE(stream.WriteObject("child", written)) << "the object's own answer is the result";
    EXPECT_EQ(written.serializeCalls, 1);
    EXPECT_EQ(written.writeContext, &context);
    ASSERT_NE(root->FirstChildElement("OBJECT"), nullptr) << "the element stays when the object fails";
    // The value written before the object reported failure is still in the document, and the read
    // below relies on it.
    EXPECT_STREQ(root->FirstChildElement("OBJECT")->FirstChildElement("INTEGER")->GetText(), "17");

    CProbe read;
    EXPECT_TRUE(stream.ReadObject("child", read));
    EXPECT_EQ(read.value, 17);
    EXPECT_EQ(read.readContext, &context);
    EXPECT_TRUE(read.readPartial);

    CProbe missing;
    EXPECT_FALSE(stream.ReadObject("absent", missing));
    EXPECT_EQ(missing.deSerializeCalls, 0) << "a missing child never calls the object";

    stream.SetContext(nullptr);
    EXPECT_EQ(stream.GetContext(), nullptr);
}

TEST(XmlDataObjectObjects, CopyHasItsOwnDocument)
{
    Orvel::Core::CNamedAttributes context;
    CXmlDataObject original("Preset", kValuesAsElements);
    original.SetContext(&context);
    WriteEveryKind(original);

    // The copy takes over layout and context, and the context is the same object and not a
    // duplicate, as the address comparison shows.
    CXmlDataObject copy(original);
    EXPECT_EQ(CompactText(copy), CompactText(original));
    EXPECT_EQ(copy.GetLayout(), kValuesAsElements);
    EXPECT_EQ(copy.GetContext(), &context);
    EXPECT_FALSE(copy.IsPartial());

    // Changes the copy only. The original must still read 3, which shows that no element is
    // shared.
    copy.WriteInt("version", 4);
    int version = 0;
    EXPECT_TRUE(original.ReadInt("version", version));
    EXPECT_EQ(version, 3);
}

// Loading and saving ---------------------------------------------------------------------

TEST(XmlDataObjectLoad, MalformedDocumentsFailAndLeaveNoElement)
{
    // The texts cover missing content, unclosed or mismatched tags, documents without a root,
    // repeated or unquoted attributes, text outside the root, and a second root.
    const char* texts[] = {
        "",
        "<Preset a=\"1\">",
        "<Preset a=\"1\"><child/>",
        "<Preset a=\"1\"></Other>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<!-- only a comment -->",
        "just text",
        "<Preset a=\"1\" a=\"2\"/>",
        "<Preset a=1/>",
        "<Preset a=\"1\"",
        "text before<Preset a=\"1\"/>",
        "<Preset a=\"1\"/>text after",
        "<Preset a=\"1\"/><Second/>",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
        CXmlDataObject xml("Preset");
        // Written before the load to show that a failed load also discards what the object held
        // earlier.
        xml.WriteInt("kept", 1);
        EXPECT_FALSE(xml.LoadFromText(text));
        EXPECT_EQ(xml.GetElement(), nullptr);
        EXPECT_EQ(xml.GetRootName(), nullptr);
        int value = 5;
        EXPECT_FALSE(xml.ReadInt("a", value));
        EXPECT_FALSE(xml.ReadInt("kept", value));
        EXPECT_FALSE(xml.HasValue("kept"));
        // Without a root element writes fail, and so does RemoveValue, which otherwise succeeds
        // for an unknown name.
        EXPECT_FALSE(xml.WriteInt("b", 2));
        EXPECT_FALSE(xml.RemoveValue("kept"));
        EXPECT_EQ(value, 5);

        // The failure does not stick to the object: the same one takes a new document, and value
        // changes from the untouched 5 to 3.
        EXPECT_TRUE(xml.LoadFromText("<Preset a=\"3\"/>")) << "a later load works again";
        EXPECT_TRUE(xml.ReadInt("a", value));
        EXPECT_EQ(value, 3);
    }
    CXmlDataObject xml("Preset");
    EXPECT_FALSE(xml.LoadFromText(nullptr));
}

TEST(XmlDataObjectLoad, WhatLoadsPrintsToATextThatLoadsAgain)
{
    const char* texts[] = {
        "<?xml version=\"1.0\"?>\n<!-- settings -->\n<Preset a=\"1\"/>\n",
        "  <Preset a=\"1\"><child b=\"x &amp; y\"/>text inside</Preset>  <!-- end -->",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CXmlDataObject xml("Preset");
        ASSERT_TRUE(xml.LoadFromText(text));
        char* printed = nullptr;
        ASSERT_TRUE(xml.SaveToText(printed));
        // The caller owns the printed text. Handing it to a unique_ptr at once frees it even when
        // a later assertion ends the test.
        const std::unique_ptr<char[]> owned(printed);
        CXmlDataObject again("Preset");
        ASSERT_TRUE(again.LoadFromText(printed));
        int value = 0;
        EXPECT_TRUE(again.ReadInt("a", value));
        EXPECT_EQ(value, 1);
    }
}

// Parsing reads CR as LF everywhere and drops a text of white space only, and
// a conforming reader turns LF and tab in an attribute into spaces: strings
// holding them must still come back.
TEST(XmlDataObjectLoad, StringsWithLineBreaksTabsAndOnlyWhiteSpaceComeBackFromTextAndFile)
{
    // The fifth string contains the five characters &amp; literally, so it has to be escaped again
    // and must not come back as a single ampersand.
    const char* strings[] = {"cr\rlf\ntab\tend", "\r\n", "\r", " \t lead and trail \t ", "a &amp; \"q\" <\r>",
                             " ", "\n\t \r"};
    const EXmlValuesLayout layouts[] = {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements};
    CTempFolder folder;
    const std::string path = (folder.Path() / "strings.xml").string();
    for (const EXmlValuesLayout layout : layouts)
    {
        CXmlDataObject xml("P", layout);
        for (std::size_t i = 0; i < std::size(strings); ++i)
            ASSERT_TRUE(xml.WriteString(("s" + std::to_string(i)).c_str(), strings[i]));
        const std::string printed = CompactText(xml);
        // A raw CR would be read back as LF, so it may appear in the output only as a character
        // reference.
        EXPECT_EQ(printed.find('\r'), std::string::npos) << printed;
        ASSERT_TRUE(xml.SaveFile(path.c_str()));

        CXmlDataObject fromText("P", layout);
        ASSERT_TRUE(fromText.LoadFromText(printed.c_str())) << printed;
        // Printing the loaded document gives the same text again, so repeated saving and loading
        // does not alter it.
        EXPECT_EQ(CompactText(fromText), printed);
        CXmlDataObject fromFile("P", layout);
        ASSERT_TRUE(fromFile.LoadFile(path.c_str()));
        for (std::size_t i = 0; i < std::size(strings); ++i)
        {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", string " << i);
            const std::string name = "s" + std::to_string(i);
            // Both ways are checked against the source strings, as the file is written with a
            // different method than the compact text.
            for (const CXmlDataObject* loaded : {&fromText, &fromFile})
            {
                char* text = nullptr;
                EXPECT_TRUE(loaded->ReadString(name.c_str(), text));
                EXPECT_EQ(Take(text), strings[i]);
            }
        }
    }
}

// The parser keeps white space beside the root only where a reference or a
// stray '&' made it (the '&' leaves an earlier byte in its place, here a CR):
// it is dropped on loading, as a reload of its printed form would drop it.
TEST(XmlDataObjectLoad, WhiteSpaceBesideTheRootIsDropped)
{
    struct SCase
    {
        const char* text;
        const char* printed;
    } cases[] = {
        {"<P a=\"1\"/>&#32;<!--c-->", "<P a=\"1\"/><!--c-->"},
        {"&#13;&#9;<!--c--><P a=\"1\"/>", "<!--c--><P a=\"1\"/>"},
        {"<P a=\"1\"/>\r\n\r&<!--c-->", "<P a=\"1\"/><!--c-->"},
    };
    // The comments beside the root must survive while the white space next to them goes, so
    // dropping everything outside the root would fail too.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        CXmlDataObject xml("P");
        ASSERT_TRUE(xml.LoadFromText(c.text));
        EXPECT_EQ(CompactText(xml), c.printed);
        int value = 0;
        EXPECT_TRUE(xml.ReadInt("a", value));
        EXPECT_EQ(value, 1);
    }
}

// A malformed reference leaves an empty text, which the next load does not see.
TEST(XmlDataObjectLoad, EmptyTextsPrintAsNothing)
{
    CXmlDataObject xml("P");
    ASSERT_TRUE(xml.LoadFromText("<P><s>&#;</s><t>&#;2;<u/></t></P>"));
    // The empty text disappears from both elements, while the child u of the second one is kept.
    EXPECT_EQ(CompactText(xml), "<P><s/><t><u/></t></P>");
    char* text = nullptr;
    ASSERT_TRUE(xml.ReadString("s", text));
    EXPECT_EQ(Take(text), "");
}

TEST(XmlDataObjectLoad, AnyRootNameIsAccepted)
{
    // The name given here is used for a new document only. Loading replaces it with the name of
    // the root that was read.
    CXmlDataObject xml("Preset");
    ASSERT_TRUE(xml.LoadFromText("<Settings volume=\"0.5\"><Window x=\"10\"/></Settings>"));
    EXPECT_STREQ(xml.GetRootName(), "Settings");
    double volume = 0;
    EXPECT_TRUE(xml.ReadDouble("volume", volume));
    EXPECT_EQ(volume, 0.5);
    EXPECT_TRUE(xml.HasValue("Window"));
}

TEST(XmlDataObjectLoad, TextLengthLimitsTheParse)
{
    const char text[] = "<P a=\"1\"/><garbage";
    CXmlDataObject xml("P");
    // Ten characters cover exactly <P a="1"/>, so the garbage behind it is never parsed. Five end
    // after <P a= and leave the tag incomplete.
    EXPECT_TRUE(xml.LoadFromText(text, 10));
    EXPECT_FALSE(xml.LoadFromText(text, 5));
}

TEST(XmlDataObjectLoad, FilesWithCrLfLineEndsLoad)
{
    CTempFolder folder;
    const fs::path path = folder.Path() / "windows.xml";
    WriteFileContent(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                           "<Preset gain=\"0.25\">\r\n"
                           "    <text>line one\r\nline two</text>\r\n"
                           "</Preset>\r\n");
    CXmlDataObject xml("Preset");
    ASSERT_TRUE(xml.LoadFile(path.c_str()));
    double gain = 0;
    EXPECT_TRUE(xml.ReadDouble("gain", gain));
    EXPECT_EQ(gain, 0.25);

    // The same file is read again in the element layout, where the child element text is a value.
    // Its CR LF comes back as a single LF.
    CXmlDataObject elements("Preset", kValuesAsElements);
    ASSERT_TRUE(elements.LoadFile(path.c_str()));
    char* text = nullptr;
    EXPECT_TRUE(elements.ReadString("text", text));
    EXPECT_EQ(Take(text), "line one\nline two");
}

TEST(XmlDataObjectLoad, UnreadableFilesFail)
{
    CTempFolder folder;
    const fs::path truncated = folder.Path() / "truncated.xml";
    // The first 120 bytes end inside the start tag of the root, in the middle of the frames value.
    WriteFileContent(truncated, std::string(kGoldenFile).substr(0, 120));
    const fs::path empty = folder.Path() / "empty.xml";
    WriteFileContent(empty, "");

    // The last path is the folder itself, which exists but cannot be read as a file.
    const std::string paths[] = {truncated.string(), empty.string(), (folder.Path() / "absent.xml").string(),
                                 folder.Path().string()};
    for (const std::string& path : paths)
    {
        CXmlDataObject xml("Preset");
        EXPECT_FALSE(xml.LoadFile(path.c_str())) << path;
        EXPECT_EQ(xml.GetElement(), nullptr) << path;
    }
    CXmlDataObject xml("Preset");
    EXPECT_FALSE(xml.LoadFile(nullptr));
}

TEST(XmlDataObjectSave, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    CTempFolder folder;
    const fs::path path = folder.Path() / "preset.xml";
    WriteFileContent(path, "old content");
    ::chmod(path.c_str(), 0600);

    CXmlDataObject xml("Preset");
    WriteEveryKind(xml);
    // '\\' in a path is read as '/'.
    std::string windowsPath = path.string();
    // Only the last separator is changed, which is enough: a backslash taken literally would make
    // it part of a different file name, and preset.xml would keep its old content.
    windowsPath[windowsPath.rfind('/')] = '\\';
    ASSERT_TRUE(xml.SaveFile(windowsPath.c_str()));
    EXPECT_EQ(FileContent(path), kGoldenFile);
    // The listing shows both that no temporary file remains and that no second file was created
    // under another name.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"preset.xml"});
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the bits for the file type. A replacement file created with default
    // permissions would usually be readable by others and fail here.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "an existing file keeps its permissions";

    CXmlDataObject loaded("Preset");
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_EQ(CompactText(loaded), CompactText(xml));
}

TEST(XmlDataObjectSave, FailedSaveKeepsThePreviousFile)
{
    CTempFolder folder;
    const fs::path path = folder.Path() / "preset.xml";
    // Valid content that every failed save below has to leave byte for byte as it is.
    WriteFileContent(path, kGoldenFile);

    // A document whose load failed has nothing to save.
    CXmlDataObject broken("Preset");
    // The broken document aims at the existing file, so a save that opened its target before
    // checking for a root would already have emptied it.
    EXPECT_FALSE(broken.LoadFromText("<Preset"));
    EXPECT_FALSE(broken.SaveFile(path.c_str()));
    EXPECT_EQ(FileContent(path), kGoldenFile);

    // The rename onto a folder fails after the temporary file was written.
    const fs::path blocked = folder.Path() / "blocked";
    fs::create_directory(blocked);
    CXmlDataObject xml("Preset");
    EXPECT_FALSE(xml.SaveFile(blocked.c_str()));
    EXPECT_TRUE(fs::is_directory(blocked));
    // The parent folder does not exist, and saving does not create it, as the final listing
    // confirms.
    EXPECT_FALSE(xml.SaveFile((folder.Path() / "missing" / "preset.xml").c_str()));
    EXPECT_FALSE(xml.SaveFile(nullptr));

    std::vector<std::string> entries = FolderEntries(folder.Path());
    std::sort(entries.begin(), entries.end());
    // One listing after all the failures shows that none of them left a temporary file behind.
    EXPECT_EQ(entries, (std::vector<std::string>{"blocked", "preset.xml"}));
    EXPECT_EQ(FileContent(path), kGoldenFile);
}
