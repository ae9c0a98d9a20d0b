#include "serialization/XmlDataObject.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "core/strings/Base64Decode.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"
#include "core/strings/TextEncoding.h"
#include "serialization/XmlTextPrinter.h"

namespace Orvel::Serialization
{

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace
{

const char kNameAttribute[] = "name";
const char kKindObject[] = "OBJECT";
const char kKindData[] = "DATA";
const char kKindString[] = "STRING";
const char kKindDouble[] = "DOUBLE";
const char kKindFloat[] = "FLOAT";
const char kKindInt64[] = "INTEGER64";
const char kKindInt[] = "INTEGER";
const char kKindBool[] = "BOOL";

// Large enough for "%.17g" of any double and every integer.
constexpr std::size_t kNumberTextSize = 64;

// Formats in the "C" locale; false when the text does not fit or formatting fails.
bool FormatNumber(char (&text)[kNumberTextSize], const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = Core::FormatClassicV(text, sizeof(text), format, args);
    va_end(args);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof(text);
}

// The characters that tinyxml2 accepts in element and attribute names; bytes
// of 0x80 and above are parts of UTF-8 sequences.
bool IsNameStartChar(unsigned char c)
{
    return c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(unsigned char c)
{
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsXmlName(const char* name)
{
    if (!IsNameStartChar(static_cast<unsigned char>(name[0])))
        return false;
    for (const char* p = name + 1; *p != '\0'; ++p)
    {
        if (!IsNameChar(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

double ParseDoubleText(const char* text)
{
    double value = 0.0;
    if (Core::ParseDouble(text, value) == 0)
        return 0.0;
    return value;
}

// Rounds to the nearest float like a direct decimal-to-float conversion would;
// doubles beyond the float range become infinities instead of undefined casts.
float NarrowToFloat(double value)
{
    // Halfway between FLT_MAX and the next power of two: the overflow threshold.
    const double overflow = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (value >= overflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -overflow)
        return -std::numeric_limits<float>::infinity();
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

bool IsClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal integer after optional white space and sign; 0 when there is none,
// the range's end on overflow.
std::int64_t ParseInt64Text(const char* text)
{
    while (IsClassicSpace(*text))
        ++text;
    if (*text == '+' && *(text + 1) >= '0' && *(text + 1) <= '9')
        ++text;
    const char* end = text + std::strlen(text);
    std::int64_t value = 0;
    const auto [rest, error] = std::from_chars(text, end, value);
    (void)rest;
    if (error == std::errc::result_out_of_range)
        return *text == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    if (error != std::errc())
        return 0;
    return value;
}

int ParseIntText(const char* text)
{
    int value = 0;
    if (Core::ParseInt(text, value, 10) == 0)
        return 0;
    return value;
}

// A well-formed document has one root element and nothing but white space,
// comments, the declaration and a document type beside it. The parser lets text
// and further elements through at the top level; such a document would print to
// a text that no longer loads, so it is refused on loading.
// Whether the parsed document has one element and no text beside it but white
// space; that white space is removed. The parser keeps no plainly written
// white space there, only what a reference (or a stray '&', which it leaves
// as some earlier byte of the text) made of it: kept, it would print as white
// space that the next parse drops, or as a carriage return that it reads as a
// line feed.
bool HasSingleRoot(XMLDocument& document)
{
    int elements = 0;
    for (XMLNode* node = document.FirstChild(); node != nullptr;)
    {
        XMLNode* next = node->NextSibling();
        if (node->ToElement() != nullptr)
            ++elements;
        else if (const tinyxml2::XMLText* text = node->ToText())
        {
            for (const char* c = text->Value(); c != nullptr && *c != '\0'; ++c)
            {
                if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
                    return false;
            }
            document.DeleteChild(node);
        }
        node = next;
    }
    return elements == 1;
}

char* CopyText(const char* text, std::size_t length)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A new char array holding the decoded block; null for an empty one.
char* DecodeBlock(const char* text, std::size_t decodedSize)
{
    if (decodedSize == 0)
        return nullptr;
    char* bytes = new char[decodedSize];
    Core::Base64DecodeInto(reinterpret_cast<unsigned char*>(bytes), text);
    return bytes;
}

XMLElement* CreateRoot(XMLDocument& document, const char* rootName)
{
    document.InsertEndChild(document.NewDeclaration());
    XMLElement* root = document.NewElement(Core::IsNullOrEmptyString(rootName) ? "Root" : rootName);
    document.InsertEndChild(root);
    return root;
}

} // namespace

// CXmlBaseDataObject ---------------------------------------------------------------

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, EXmlValuesLayout layout,
                                       const Core::IConstNamedAttributes* context, bool partial)
    : m_element(element), m_layout(layout), m_context(context), m_partial(partial)
{
}

// Finding a child by name walks the children, so writing or reading N values
// under one element would cost N^2 comparisons. Past a few children a stream
// keeps an index of them by name. The index is only trusted while the
// element's children are unchanged: every stream that adds or deletes a child
// bumps a count kept in the element's user data (nothing else uses it), and a
// stream keeps its own index current through its own changes. Children are
// only ever added or deleted through these streams.
struct CXmlBaseDataObject::CChildIndex
{
    std::uintptr_t version = 0;
    // The first child for each name, in document order.
    std::unordered_map<std::string_view, XMLElement*> first;
    // Some name is held by two children: removing the first must find the next.
    bool duplicates = false;
};

// Attributes (layout 0) likewise: a name is looked up, and removed before a
// write, by walking the attributes. The same count guards this index, so any
// stream's change of the element's attributes or children makes it stale.
// The last attribute is kept so that an appended one is found without a walk
// (tinyxml2 appends a new attribute after it); a deletion drops the index.
struct CXmlBaseDataObject::CAttributeIndex
{
    std::uintptr_t version = 0;
    std::unordered_map<std::string_view, const XMLAttribute*> byName;
    const XMLAttribute* last = nullptr;
};

namespace
{

// Children seen by one plain walk before a stream builds its index.
constexpr int kIndexThreshold = 32;

std::uintptr_t ChildrenVersion(const XMLElement* element)
{
    return reinterpret_cast<std::uintptr_t>(element->GetUserData());
}

void ChildrenChanged(XMLElement* element)
{
    element->SetUserData(reinterpret_cast<void*>(ChildrenVersion(element) + 1));
}

// The name a child stands for in the layout; null when it stands for none.
const char* ChildName(const XMLElement* child, EXmlValuesLayout layout)
{
    return layout == kValuesAsTypedElements ? child->Attribute(kNameAttribute) : child->Name();
}

} // namespace

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

void CXmlBaseDataObject::SetElement(XMLElement* element)
{
    m_element = element;
    m_index.reset();
    m_attributeIndex.reset();
}

CXmlBaseDataObject::CAttributeIndex* CXmlBaseDataObject::GetValidAttributeIndex() const
{
    if (m_attributeIndex != nullptr && m_element != nullptr &&
        m_attributeIndex->version == ChildrenVersion(m_element))
        return m_attributeIndex.get();
    return nullptr;
}

const XMLAttribute* CXmlBaseDataObject::FindAttribute(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (const CAttributeIndex* index = GetValidAttributeIndex())
    {
        const auto found = index->byName.find(name);
        return found != index->byName.end() ? found->second : nullptr;
    }
    int walked = 0;
    for (const XMLAttribute* attribute = m_element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
        if (std::strcmp(attribute->Name(), name) == 0)
            return attribute;
        if (++walked == kIndexThreshold)
            break;
    }
    if (walked < kIndexThreshold)
        return nullptr;

    m_attributeIndex = std::make_unique<CAttributeIndex>();
    m_attributeIndex->version = ChildrenVersion(m_element);
    for (const XMLAttribute* attribute = m_element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
        m_attributeIndex->byName.emplace(attribute->Name(), attribute);
        m_attributeIndex->last = attribute;
    }
    const auto found = m_attributeIndex->byName.find(name);
    return found != m_attributeIndex->byName.end() ? found->second : nullptr;
}

void CXmlBaseDataObject::NoteOwnChange(bool childIndexKept, bool attributeIndexKept)
{
    ChildrenChanged(m_element);
    const std::uintptr_t version = ChildrenVersion(m_element);
    if (childIndexKept && m_index != nullptr)
        m_index->version = version;
    if (attributeIndexKept && m_attributeIndex != nullptr)
        m_attributeIndex->version = version;
}

CXmlBaseDataObject::CChildIndex* CXmlBaseDataObject::GetValidIndex() const
{
    if (m_index != nullptr && m_element != nullptr && m_index->version == ChildrenVersion(m_element))
        return m_index.get();
    return nullptr;
}

XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (const CChildIndex* index = GetValidIndex())
    {
        const auto found = index->first.find(name);
        return found != index->first.end() ? found->second : nullptr;
    }
    int walked = 0;
    for (XMLElement* child = m_element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        const char* childName = ChildName(child, m_layout);
        if (childName != nullptr && std::strcmp(childName, name) == 0)
            return child;
        if (++walked == kIndexThreshold)
            break;
    }
    if (walked < kIndexThreshold)
        return nullptr;

    // Many children: index them all, then answer from the index.
    m_index = std::make_unique<CChildIndex>();
    m_index->version = ChildrenVersion(m_element);
    for (XMLElement* child = m_element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        if (const char* childName = ChildName(child, m_layout))
            m_index->duplicates |= !m_index->first.emplace(childName, child).second;
    }
    const auto found = m_index->first.find(name);
    return found != m_index->first.end() ? found->second : nullptr;
}

void CXmlBaseDataObject::RemoveFromIndex(XMLElement* child, const char* name)
{
    CChildIndex* index = GetValidIndex();
    if (index == nullptr)
        return;
    index->first.erase(name);
    if (index->duplicates)
    {
        // The next child of that name, if any, becomes the first.
        for (XMLElement* next = child->NextSiblingElement(); next != nullptr; next = next->NextSiblingElement())
        {
            const char* nextName = ChildName(next, m_layout);
            if (nextName != nullptr && std::strcmp(nextName, name) == 0)
            {
                index->first.emplace(nextName, next);
                break;
            }
        }
    }
}

void CXmlBaseDataObject::AddToIndex(XMLElement* child)
{
    // Keys point into the children's own names, which live as long as they do.
    if (CChildIndex* index = GetValidIndex())
        index->duplicates |= !index->first.emplace(ChildName(child, m_layout), child).second;
}

const char* CXmlBaseDataObject::FindText(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (m_layout == kValuesAsAttributes)
    {
        const XMLAttribute* attribute = FindAttribute(name);
        return attribute != nullptr ? attribute->Value() : nullptr;
    }
    const XMLElement* child = FindChild(name);
    if (child == nullptr)
        return nullptr;
    const XMLNode* first = child->FirstChild();
    if (first == nullptr || first->ToText() == nullptr)
        return nullptr;
    return first->Value();
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return false;
    if (m_layout == kValuesAsAttributes && FindAttribute(name) != nullptr)
        return true;
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    if (m_element == nullptr)
        return false;
    if (name == nullptr)
        return true;
    if (m_layout == kValuesAsAttributes && FindAttribute(name) != nullptr)
    {
        const bool childrenIndexed = GetValidIndex() != nullptr;
        m_attributeIndex.reset(); // the new last attribute is not known without a walk
        m_element->DeleteAttribute(name);
        NoteOwnChange(childrenIndexed, false);
    }
    if (XMLElement* child = FindChild(name))
    {
        const bool indexed = GetValidIndex() != nullptr;
        const bool attributesIndexed = GetValidAttributeIndex() != nullptr;
        RemoveFromIndex(child, name);
        m_element->DeleteChild(child);
        NoteOwnChange(indexed, attributesIndexed);
    }
    return true;
}

void CXmlBaseDataObject::Clear()
{
    if (m_element == nullptr)
        return;
    if (m_layout == kValuesAsAttributes)
    {
        while (const XMLAttribute* attribute = m_element->FirstAttribute())
            m_element->DeleteAttribute(attribute->Name());
    }
    m_element->DeleteChildren();
    ChildrenChanged(m_element);
    m_index.reset();
    m_attributeIndex.reset();
}

bool CXmlBaseDataObject::CanStoreName(const char* name) const
{
    if (name == nullptr)
        return false;
    return m_layout == kValuesAsTypedElements || IsXmlName(name);
}

XMLElement* CXmlBaseDataObject::AppendValueElement(const char* name, const char* kind)
{
    if (m_element == nullptr || !CanStoreName(name))
        return nullptr;
    RemoveValue(name);
    XMLDocument* document = m_element->GetDocument();
    XMLElement* child = nullptr;
    if (m_layout == kValuesAsTypedElements)
    {
        child = document->NewElement(kind);
        child->SetAttribute(kNameAttribute, name);
    }
    else
    {
        child = document->NewElement(name);
    }
    const bool indexed = GetValidIndex() != nullptr;
    const bool attributesIndexed = GetValidAttributeIndex() != nullptr;
    m_element->InsertEndChild(child);
    NoteOwnChange(indexed, attributesIndexed);
    if (indexed)
        AddToIndex(child);
    return child;
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* kind, const char* text)
{
    if (m_element == nullptr || !CanStoreName(name))
        return false;
    if (m_layout == kValuesAsAttributes)
    {
        RemoveValue(name);
        const bool childrenIndexed = GetValidIndex() != nullptr;
        CAttributeIndex* index = GetValidAttributeIndex();
        m_element->SetAttribute(name, text);
        if (index != nullptr)
        {
            // Appended after the last one, as the name was just removed.
            const XMLAttribute* added =
                index->last != nullptr ? index->last->Next() : m_element->FirstAttribute();
            index->byName.emplace(added->Name(), added);
            index->last = added;
        }
        NoteOwnChange(childrenIndexed, index != nullptr);
        return true;
    }
    XMLElement* child = AppendValueElement(name, kind);
    // An empty text adds no node, so the element reads the same before and
    // after a round trip through a file.
    if (*text != '\0')
        child->SetText(text);
    return true;
}

bool CXmlBaseDataObject::FindBlock(const char* name, const char*& text, std::size_t& decodedSize) const
{
    if (!HasValue(name))
        return false;
    const char* found = FindText(name);
    const std::size_t length = found != nullptr ? std::strlen(found) : 0;
    if (found != nullptr && !Core::Base64IsValid(found, length))
        return false;
    text = found;
    decodedSize = Core::Base64DecodedSize(found, length);
    return true;
}

bool CXmlBaseDataObject::IsPartial() const
{
    return m_partial;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    CXmlBaseDataObject nested(child, m_layout, m_context, m_partial);
    return object.DeSerialize(nested);
}

bool CXmlBaseDataObject::ReadData(const char* name, void*& data, std::size_t& size) const
{
    const char* text = nullptr;
    std::size_t decodedSize = 0;
    if (!FindBlock(name, text, decodedSize))
        return false;
    data = DecodeBlock(text, decodedSize);
    size = decodedSize;
    return true;
}

bool CXmlBaseDataObject::ReadData32(const char* name, void*& data, int& size) const
{
    const char* text = nullptr;
    std::size_t decodedSize = 0;
    if (!FindBlock(name, text, decodedSize) || decodedSize > static_cast<std::size_t>(INT_MAX))
        return false;
    data = DecodeBlock(text, decodedSize);
    size = static_cast<int>(decodedSize);
    return true;
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& text) const
{
    if (!HasValue(name))
        return false;
    const char* found = FindText(name);
    text = found != nullptr ? CopyText(found, std::strlen(found)) : CopyText("", 0);
    return true;
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
    const char* text = FindText(name);
    if (text == nullptr)
        return false;
    value = ParseDoubleText(text);
    return true;
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
    const char* text = FindText(name);
    if (text == nullptr)
        return false;
    value = NarrowToFloat(ParseDoubleText(text));
    return true;
}

bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const char* text = FindText(name);
    if (text == nullptr)
        return false;
    value = ParseInt64Text(text);
    return true;
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
    const char* text = FindText(name);
    if (text == nullptr)
        return false;
    value = ParseIntText(text);
    return true;
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
    const char* text = FindText(name);
    if (text == nullptr)
        return false;
    value = ParseDoubleText(text) != 0.0;
    return true;
}

bool CXmlBaseDataObject::ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const
{
    const char* text = nullptr;
    std::size_t decodedSize = 0;
    if (!FindBlock(name, text, decodedSize))
        return false;
    if (buffer == nullptr)
    {
        size = decodedSize;
        return true;
    }
    if (size < decodedSize)
    {
        size = decodedSize;
        return false;
    }
    if (decodedSize > 0)
        Core::Base64DecodeInto(static_cast<unsigned char*>(buffer), text);
    size = decodedSize;
    return true;
}

const Core::IConstNamedAttributes* CXmlBaseDataObject::GetContext() const
{
    return m_context;
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    XMLElement* child = AppendValueElement(name, kKindObject);
    if (child == nullptr)
        return false;
    CXmlBaseDataObject nested(child, m_layout, m_context, m_partial);
    return object.Serialize(nested);
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    if (data == nullptr && size > 0)
        return false;
    const std::unique_ptr<char[]> text(Core::Base64EncodeStandard(static_cast<const unsigned char*>(data), size));
    return WriteText(name, kKindData, text.get());
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
{
    return WriteText(name, kKindString, text != nullptr ? text : "");
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%.17g", value) && WriteText(name, kKindDouble, text);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%.9g", static_cast<double>(value)) && WriteText(name, kKindFloat, text);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, const std::int64_t& value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%" PRId64, value) && WriteText(name, kKindInt64, text);
}

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%d", value) && WriteText(name, kKindInt, text);
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteText(name, kKindBool, value ? "1" : "0");
}

// CXmlDocHolder -----------------------------------------------------------------------

CXmlDocHolder::CXmlDocHolder() : m_document(std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE))
{
}

CXmlDocHolder::~CXmlDocHolder() = default;

// CXmlDataObject ----------------------------------------------------------------------

CXmlDataObject::CXmlDataObject(const char* rootName, EXmlValuesLayout layout)
    : CXmlDocHolder(), CXmlBaseDataObject(CreateRoot(GetDocument(), rootName), layout, nullptr, false)
{
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, other.GetLayout(), other.GetContext(), other.IsPartial())
{
    other.GetDocument().DeepCopy(&GetDocument());
    SetElement(GetDocument().RootElement());
}

CXmlDataObject::~CXmlDataObject() = default;

bool CXmlDataObject::LoadFile(const char* path)
{
    XMLDocument& document = GetDocument();
    document.Clear();
    SetElement(nullptr);
    if (path == nullptr)
        return false;
    Core::TDynamicVector<char> target(path);
    Core::ToForwardSlashes(target);
    std::FILE* file = std::fopen(target.GetString(), "rb");
    if (file == nullptr)
        return false;
    const tinyxml2::XMLError result = document.LoadFile(file);
    std::fclose(file);
    if (result != tinyxml2::XML_SUCCESS || !HasSingleRoot(document))
    {
        document.Clear();
        return false;
    }
    SetElement(document.RootElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::LoadFromText(const char* text, std::ptrdiff_t length)
{
    XMLDocument& document = GetDocument();
    document.Clear();
    SetElement(nullptr);
    if (text == nullptr)
        return false;
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    if (document.Parse(text, size) != tinyxml2::XML_SUCCESS || !HasSingleRoot(document))
    {
        document.Clear();
        return false;
    }
    SetElement(document.RootElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    if (path == nullptr || GetElement() == nullptr)
        return false;
    Core::TDynamicVector<char> target(path);
    Core::ToForwardSlashes(target);
    CXmlTextPrinter printer(nullptr, false);
    GetDocument().Print(&printer);
    // CStrSize counts the terminating zero, which does not belong in the file.
    const std::size_t size = static_cast<std::size_t>(printer.CStrSize()) - 1;
    return System::ReplaceFileContent(target.GetString(), printer.CStr(), size);
}

bool CXmlDataObject::SaveToText(char*& text) const
{
    CXmlTextPrinter printer(nullptr, true);
    GetDocument().Print(&printer);
    text = CopyText(printer.CStr(), static_cast<std::size_t>(printer.CStrSize()) - 1);
    return true;
}

const char* CXmlDataObject::GetRootName() const
{
    return GetElement() != nullptr ? GetElement()->Name() : nullptr;
}

} // namespace Orvel::Serialization
