/*
 * Turns XML into a tree of reference-counted script nodes and back, with tinyxml2 documents as the
 * short-lived middle step. Reading parses text or a file, then copies the root element recursively
 * into nodes; writing first builds a whole tinyxml2 document from the nodes and prints it only if
 * no part was refused. The engine is not passed in but taken from the active script context, so
 * parsing, writing and the node factory work only while a script is running. The registration at
 * the end ties these functions and the node's fields to their script declarations.
 */
#include "scripting/ScriptXml.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "serialization/XmlTextPrinter.h"

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

// Scripts see these values by name, and a script may also store a number outside them in a node,
// so BuildXmlNode has a default case.
enum EXmlScriptNodeType
{
    kXmlElement = 0,
    kXmlComment = 1,
    kXmlText = 2
};

// One node of a script's XML tree. The layout is what the script properties
// point into: type, name, attributes, childNodes.
struct SXmlScriptNode
{
    // The registered enum property points straight at this field, so it must stay 32 bits wide,
    // the size of a script enum.
    int type = kXmlElement;
    // The tag for an element, the content for a comment or a text.
    std::string name;
    // The node owns one reference to each container and gives it up in Release.
    CScriptDictionary* attributes = nullptr;
    CScriptArray* childNodes = nullptr;
    // Starts at 1: that reference belongs to whoever asked for the node, so a factory or parse
    // result goes to the script without a further AddRef.
    int refCount = 1;

    void AddRef() { ++refCount; }
    void Release()
    {
        if (--refCount > 0)
            return;
        if (attributes != nullptr)
            attributes->Release();
        // Dropping the array releases the child handles in it, so a whole subtree goes when its
        // last outside reference does.
        if (childNodes != nullptr)
            childNodes->Release();
        delete this;
    }
};

// A new empty element node, or null when the engine lacks the add-on types.
SXmlScriptNode* NewXmlScriptNode(asIScriptEngine* engine)
{
    // Looked up before anything is allocated, so the failure path has nothing to free.
    asITypeInfo* arrayType = engine != nullptr ? engine->GetTypeInfoByDecl("array<XmlNode@>") : nullptr;
    if (arrayType == nullptr)
        return nullptr;
    auto* node = new SXmlScriptNode();
    node->attributes = CScriptDictionary::Create(engine);
    node->childNodes = CScriptArray::Create(arrayType);
    return node;
}

// Null when no script is executing on the calling thread.
asIScriptEngine* RunningScriptEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? context->GetEngine() : nullptr;
}

// The script factory takes no arguments, so the engine has to come from the active context.
SXmlScriptNode* CreateXmlScriptNode()
{
    return NewXmlScriptNode(RunningScriptEngine());
}

// Copies one tinyxml2 node and, for an element, its attributes and children by recursion. The
// result carries one reference that the caller owns.
SXmlScriptNode* ConvertXmlNode(asIScriptEngine* engine, int stringTypeId, const tinyxml2::XMLNode& source)
{
    SXmlScriptNode* node = NewXmlScriptNode(engine);
    if (node == nullptr)
        return nullptr;
    if (const tinyxml2::XMLComment* comment = source.ToComment())
    {
        node->type = kXmlComment;
        node->name = comment->Value();
    }
    else if (const tinyxml2::XMLText* text = source.ToText())
    {
        node->type = kXmlText;
        node->name = text->Value();
    }
    else if (const tinyxml2::XMLElement* element = source.ToElement())
    {
        node->name = element->Name();
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next())
        {
            // The dictionary copies a value passed by address with its type id, so this local may
            // end with the iteration.
            std::string value = attribute->Value();
            node->attributes->Set(attribute->Name(), &value, stringTypeId);
        }
        for (const tinyxml2::XMLNode* child = element->FirstChild(); child != nullptr;
             child = child->NextSibling())
        {
            SXmlScriptNode* converted = ConvertXmlNode(engine, stringTypeId, *child);
            if (converted == nullptr)
                continue;
            node->childNodes->InsertLast(&converted); // the array takes its own reference
            // Gives up the creation reference: the child's count went from 1 to 2 on insertion and
            // is now 1, held by the array alone.
            converted->Release();
        }
    }
    else
    {
        // Declarations and unknown constructs land here. They keep the default element type with
        // their raw text as name, so writing them back depends on IsXmlName.
        node->name = source.Value() != nullptr ? source.Value() : "";
    }
    return node;
}

// Only the root element is converted: a declaration or comment beside it is not part of the
// result. A document without a root gives null.
SXmlScriptNode* ConvertXmlDocument(const tinyxml2::XMLDocument& document)
{
    asIScriptEngine* engine = RunningScriptEngine();
    if (engine == nullptr || document.Error())
        return nullptr;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return nullptr;
    return ConvertXmlNode(engine, engine->GetTypeIdByDecl("string"), *root);
}

SXmlScriptNode* ParseXmlText(const std::string& text)
{
    // Entities are decoded and whitespace inside text is kept. The document may die at the end of
    // this function because the conversion copies every string it keeps.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // The length is passed explicitly. Empty text is a parse error and so gives null.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return ConvertXmlDocument(document);
}

SXmlScriptNode* ParseXmlFile(const std::string& path)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return ConvertXmlDocument(document);
}

// The text of a dictionary entry that holds a string or a handle to one.
const std::string* XmlAttributeText(const CScriptDictValue& value, int stringTypeId)
{
    const int typeId = value.GetTypeId();
    // For a string held by value the entry's address is the string itself.
    if (typeId == stringTypeId)
        return static_cast<const std::string*>(value.GetAddressOfValue());
    // For a handle the address is that of the pointer, hence one more dereference. A null handle
    // yields null and is skipped like an entry of another type.
    if (typeId == (stringTypeId | asTYPEID_OBJHANDLE))
        return *static_cast<const std::string* const*>(value.GetAddressOfValue());
    return nullptr;
}

// Whether tinyxml2 reads the text back as one element or attribute name: the
// parser's own rule, so that nothing is written that it would not read again.
bool IsXmlName(const std::string& name)
{
    // A digit may follow but not lead: "a1" passes, "1a" fails here, and "a b" fails below at the
    // space.
    if (name.empty() || !tinyxml2::XMLUtil::IsNameStartChar(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [](char c) { return tinyxml2::XMLUtil::IsNameChar(static_cast<unsigned char>(c)); });
}

// Builds the tinyxml2 node of a script node. A tree that XML cannot hold (an
// element or attribute name that is no XML name, as an unrecognised construct
// of a parsed document becomes, or a comment that would end early) sets
// `refused`: written, it would not read back as the same tree.
tinyxml2::XMLNode* BuildXmlNode(tinyxml2::XMLDocument& document, const SXmlScriptNode& node, int stringTypeId,
                                bool sortAttributes, int depth, bool& refused)
{
    // A node that is its own descendant would recurse without end.
    constexpr int kMaxXmlWriteDepth = 1000;
    // The root has depth 0, so nodes down to depth 1000 are built. Deeper ones are left out
    // without setting `refused`.
    if (depth > kMaxXmlWriteDepth)
        return nullptr;
    switch (node.type)
    {
    case kXmlComment:
        // "a-->b" would close the comment after the "a" and leave "b" behind as text.
        if (node.name.find("-->") != std::string::npos)
        {
            refused = true;
            return nullptr;
        }
        return document.NewComment(node.name.c_str());
    case kXmlText:
        return document.NewText(node.name.c_str());
    case kXmlElement:
        break;
    default:
        // An unknown type is dropped when it is a child; as the root it makes BuildXmlDocument
        // fail.
        return nullptr;
    }
    if (!IsXmlName(node.name))
    {
        refused = true;
        return nullptr;
    }
    // The document owns each node it creates, linked or not, so the early returns below leak
    // nothing.
    tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
    if (node.attributes != nullptr)
    {
        // Collected first so that they can be sorted; unsorted, they come out in the dictionary's
        // own iteration order.
        std::vector<std::pair<std::string, std::string>> attributes;
        for (auto it = node.attributes->begin(); it != node.attributes->end(); ++it)
        {
            // An entry with an empty key is passed over, whereas a non-empty key that is no XML
            // name refuses the whole tree.
            if (it.GetKey().empty())
                continue;
            // The key comes from the iterator, so the lookup finds an existing entry and adds
            // none.
            const std::string* text =
                XmlAttributeText(*node.attributes->operator[](it.GetKey()), stringTypeId);
            if (text != nullptr)
                attributes.emplace_back(it.GetKey(), *text);
        }
        // Byte order, so "B" sorts before "a".
        if (sortAttributes)
            std::sort(attributes.begin(), attributes.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, value] : attributes)
        {
            if (!IsXmlName(key))
            {
                refused = true;
                return element;
            }
            element->SetAttribute(key.c_str(), value.c_str());
        }
    }
    if (node.childNodes != nullptr)
    {
        for (asUINT i = 0; i < node.childNodes->GetSize(); ++i)
        {
            // At() gives the address of the array's slot, and the slot holds the handle.
            const auto* child = *static_cast<SXmlScriptNode* const*>(node.childNodes->At(i));
            // An empty text prints as nothing, so it would not parse back.
            if (child == nullptr || (child->type == kXmlText && child->name.empty()))
                continue;
            if (tinyxml2::XMLNode* converted =
                    BuildXmlNode(document, *child, stringTypeId, sortAttributes, depth + 1, refused))
                element->InsertEndChild(converted);
            // One refusal anywhere ends the loop on every level above it, since each caller tests
            // the same flag.
            if (refused)
                break;
        }
    }
    return element;
}

// Fills the document only once the full tree has been built, with the declaration ahead of the
// root.
bool BuildXmlDocument(tinyxml2::XMLDocument& document, const SXmlScriptNode& root, bool sortAttributes)
{
    asIScriptEngine* engine = RunningScriptEngine();
    if (engine == nullptr)
        return false;
    bool refused = false;
    tinyxml2::XMLNode* converted =
        BuildXmlNode(document, root, engine->GetTypeIdByDecl("string"), sortAttributes, 0, refused);
    // Both tests are needed: a bad attribute name returns a non-null element with `refused` set,
    // while an unknown root type returns null without it.
    if (converted == nullptr || refused)
        return false;
    document.InsertFirstChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    document.InsertEndChild(converted);
    return true;
}

bool WriteXmlText(const SXmlScriptNode& root, std::string& out, bool sortAttributes)
{
    tinyxml2::XMLDocument document;
    // On failure `out` keeps what it held.
    if (!BuildXmlDocument(document, root, sortAttributes))
        return false;
    Serialization::CXmlTextPrinter printer(nullptr, true);
    document.Print(&printer);
    // CStrSize counts the closing NUL: the four characters of "<a/>" report 5, and 4 are assigned.
    // The max keeps a size of 0 from turning into a huge length.
    out.assign(printer.CStr(), static_cast<std::size_t>(std::max(printer.CStrSize() - 1, 0)));
    return true;
}

// Files get LF line ends (the project's rule for every file it writes).
bool WriteXmlFile(const SXmlScriptNode& root, const std::string& path, bool sortAttributes)
{
    // The tree is built before the file is opened, because opening with "wb" truncates: a refused
    // tree leaves an existing file as it was.
    tinyxml2::XMLDocument document;
    if (!BuildXmlDocument(document, root, sortAttributes))
        return false;
    // Binary mode keeps the C library from turning LF into CR LF on Windows.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    Serialization::CXmlTextPrinter printer(file, false);
    document.Print(&printer);
    const bool written = std::ferror(file) == 0;
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also flushes, so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

} // namespace

// The order matters: the enum and the node type must exist before the properties and functions
// whose declarations name them.
int RegisterXmlScriptAPI(asIScriptEngine& engine)
{
    engine.RegisterEnum("XmlNodeType");
    engine.RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement);
    engine.RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment);
    engine.RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText);
    // Size 0 because scripts hold this type only by reference and never lay it out themselves.
    engine.RegisterObjectType("XmlNode", 0, asOBJ_REF);
    engine.RegisterObjectBehaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()",
                                   asFUNCTION(CreateXmlScriptNode), asCALL_CDECL);
    engine.RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()", asMETHOD(SXmlScriptNode, AddRef),
                                   asCALL_THISCALL);
    engine.RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()", asMETHOD(SXmlScriptNode, Release),
                                   asCALL_THISCALL);
    engine.RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(SXmlScriptNode, type));
    engine.RegisterObjectProperty("XmlNode", "string name", asOFFSET(SXmlScriptNode, name));
    // The two containers are pointers in the node: the properties reach through them.
    engine.RegisterObjectProperty("XmlNode", "dictionary attributes", 0, asOFFSET(SXmlScriptNode, attributes),
                                  true);
    engine.RegisterObjectProperty("XmlNode", "array<XmlNode@> childNodes", 0,
                                  asOFFSET(SXmlScriptNode, childNodes), true);
    engine.RegisterGlobalFunction("XmlNode@ XmlParse(const string& str)", asFUNCTION(ParseXmlText),
                                  asCALL_CDECL);
    engine.RegisterGlobalFunction("XmlNode@ XmlParseFile(const string& file)", asFUNCTION(ParseXmlFile),
                                  asCALL_CDECL);
    // The default for sortAttributes exists only in the script declaration; the C++ function
    // always receives a value.
    engine.RegisterGlobalFunction(
        "bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)",
        asFUNCTION(WriteXmlText), asCALL_CDECL);
    return engine.RegisterGlobalFunction(
        "bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
        asFUNCTION(WriteXmlFile), asCALL_CDECL);
}

} // namespace Orvel::AngelScriptEngine
