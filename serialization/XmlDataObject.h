#pragma once

// The store of named, typed values in an XML document: presets, settings,
// exported metadata and the object clipboard. Values live under one element of
// the document, laid out as EXmlValuesLayout says; nested objects are child
// elements read and written through temporary streams over them.
//
// Texts of values: integers in decimal; floats with 9 and doubles with 17
// significant digits in printf's general notation ("%.9g", "%.17g"); bools "1"
// or "0"; byte blocks in standard Base64 with padding; strings unchanged (UTF-8,
// entities escaped on printing and resolved on parsing; parsing reads the line
// ends of a document's text as LF, and what it would change of a string, such
// as a carriage return, prints as a character reference, see XmlTextPrinter.h).
// Numbers are formatted and parsed in the "C" locale whatever the process
// locale. Attributes and children keep the order in which they were written.
//
// Numbers are parsed leniently: leading white space is skipped, parsing stops at
// the first character that does not fit, and a text that does not start with a
// number reads as 0 (with success). Byte blocks are read strictly: a text that
// is not well-formed Base64 fails the read.
//
// No messages at this level: every failure is a false result. An object is used
// by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "serialization/DataStream.h"

namespace tinyxml2
{
class XMLAttribute;
class XMLDocument;
class XMLElement;
}

namespace Orvel::Serialization
{

// How the values of an element are laid out. Every file and clipboard text of
// the framework uses kValuesAsAttributes.
enum EXmlValuesLayout : std::int32_t
{
    // Value N: attribute N of the element. Object N: child element N.
    kValuesAsAttributes = 0,
    // Value N: child element N holding the text. Object N: child element N.
    kValuesAsElements = 1,
    // Value N: child element named after the kind ("STRING", "INTEGER",
    // "INTEGER64", "FLOAT", "DOUBLE", "BOOL", "DATA") with attribute "name" = N
    // and the text. Object N: child element "OBJECT" with "name" = N.
    kValuesAsTypedElements = 2,
};

// A stream over one element of a document that it does not own. Names in
// layouts 0 and 1 become attribute and element names unchanged, so they must be
// XML names: a write under a name that is not one fails. In layout 2 any
// non-null name can be stored. Reads look a name up among the element's
// attributes (layout 0) or take the first child element for it (its element
// name, or in layout 2 its "name" attribute) in document order; all name
// comparisons are exact byte comparisons. In layout 2 the kind of the element
// plays no part in reading: a DOUBLE element can be read as an integer.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    // A null element makes every read and write fail. The context is not owned.
    CXmlBaseDataObject(tinyxml2::XMLElement* element, EXmlValuesLayout layout,
                       const Core::IConstNamedAttributes* context, bool partial);
    CXmlBaseDataObject(const CXmlBaseDataObject&) = delete;
    CXmlBaseDataObject& operator=(const CXmlBaseDataObject&) = delete;
    ~CXmlBaseDataObject() override;

    // Layout 0: the element has the attribute N or a child element N (an object).
    // Layouts 1 and 2: the child for N exists. False without an element.
    virtual bool HasValue(const char* name) const;
    // Deletes the attribute N (layout 0) and the first child for N with its
    // subtree. False only without an element.
    virtual bool RemoveValue(const char* name);
    // Deletes every child of the element, and in layout 0 every attribute; the
    // element itself stays.
    virtual void Clear();

    // Not owned; handed to every nested object.
    void SetContext(const Core::IConstNamedAttributes* context) { m_context = context; }
    EXmlValuesLayout GetLayout() const { return m_layout; }
    // Null when a load failed.
    tinyxml2::XMLElement* GetElement() const { return m_element; }

    // IReadDataStream --------------------------------------------------------

    bool IsPartial() const override;
    // Only a child element counts (in layout 0 too); the object is not called
    // when there is none.
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    // A value with no text is an empty block (null and 0, true); a text that is
    // not well-formed Base64 fails.
    bool ReadData(const char* name, void*& data, std::size_t& size) const override;
    // As ReadData; fails for a block that does not fit in an int.
    bool ReadData32(const char* name, void*& data, int& size) const override;
    // A present value without text (in layout 0, a name that exists only as a
    // child element) reads as a new empty string.
    bool ReadString(const char* name, char*& text) const override;
    // The numeric reads fail only when the value has no text (see above).
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    // Saturates at the int64 range.
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    // Saturates at the int range.
    bool ReadInt(const char* name, int& value) const override;
    // Parsed as a number: 0 is false, any other number true.
    bool ReadBool(const char* name, bool& value) const override;
    // Decodes the Base64 text of N into the caller's buffer (rules of the
    // interface); a value with no text is an empty block, and malformed Base64
    // fails with `size` untouched.
    bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const override;
    const Core::IConstNamedAttributes* GetContext() const override;

    // IWriteDataStream: every write first removes the name's current value
    // (RemoveValue), then appends the new one after the element's existing
    // attributes or children. False without an element or for an invalid name.

    // Answers the object's own Serialize result; the element stays in the
    // document when the object fails.
    bool WriteObject(const char* name, const ISerialize& object) override;
    // An empty block is written as an empty text.
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    // A null text is written as the empty text.
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

protected:
    void SetElement(tinyxml2::XMLElement* element);

private:
    // The child for `name` (see the class comment); null when none.
    tinyxml2::XMLElement* FindChild(const char* name) const;
    // The text of value `name`: null when it has none or does not exist.
    const char* FindText(const char* name) const;
    // Checks the name, removes its current value and stores `text` under the
    // kind (used by layout 2).
    bool WriteText(const char* name, const char* kind, const char* text);
    // Checks the name, removes its current value and appends an element for a
    // value or object of `kind`; null when the name cannot be stored.
    tinyxml2::XMLElement* AppendValueElement(const char* name, const char* kind);
    bool CanStoreName(const char* name) const;
    // Validates and measures the Base64 text of `name`: false when the value is
    // missing or malformed; otherwise `text` (null when there is none) and its
    // decoded size.
    bool FindBlock(const char* name, const char*& text, std::size_t& decodedSize) const;

    // Children by name, for elements with many of them (see the source).
    struct CChildIndex;
    CChildIndex* GetValidIndex() const;
    void RemoveFromIndex(tinyxml2::XMLElement* child, const char* name);
    void AddToIndex(tinyxml2::XMLElement* child);
    // Attributes by name (layout 0), for elements with many of them.
    struct CAttributeIndex;
    CAttributeIndex* GetValidAttributeIndex() const;
    const tinyxml2::XMLAttribute* FindAttribute(const char* name) const;
    // After this stream changed the element: tells the other streams and keeps
    // this stream's own indexes that were current before the change (and that
    // it updated itself) current.
    void NoteOwnChange(bool childIndexKept, bool attributeIndexKept);

    tinyxml2::XMLElement* m_element = nullptr;
    mutable std::unique_ptr<CChildIndex> m_index;
    mutable std::unique_ptr<CAttributeIndex> m_attributeIndex;
    EXmlValuesLayout m_layout = kValuesAsAttributes;
    const Core::IConstNamedAttributes* m_context = nullptr;
    bool m_partial = false;
};

// Owns the document of a CXmlDataObject (entity processing on, white space
// preserved). A base of its own so that the document exists before the stream
// over its root element is built.
class CXmlDocHolder
{
public:
    CXmlDocHolder();
    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;
    virtual ~CXmlDocHolder();

    tinyxml2::XMLDocument& GetDocument() { return *m_document; }
    const tinyxml2::XMLDocument& GetDocument() const { return *m_document; }

private:
    std::unique_ptr<tinyxml2::XMLDocument> m_document;
};

// An XML document of its own with the stream over its root element. Never
// partial; the context starts null.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    // A new document: the declaration <?xml version="1.0" encoding="UTF-8"?> and
    // an empty root element of the given name (null or "" gives "Root").
    explicit CXmlDataObject(const char* rootName, EXmlValuesLayout layout = kValuesAsAttributes);
    // Same layout, context and partial flag, and a deep copy of other's document.
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;
    ~CXmlDataObject() override;

    // Replaces the whole document by the file's (UTF-8 path; '\\' is read as
    // '/'). The root element becomes the current element whatever its name,
    // which is not compared with the name given at construction (see
    // GetRootName). False for a null path, a file that cannot be read or parsed,
    // a document without root element, or one with text or a second element
    // beside its root (not well-formed: it would not load again once saved); the
    // object then has no current element, and every read and write fails until a
    // later load succeeds.
    // LF and CR LF line ends are both read.
    bool LoadFile(const char* path);
    // The same from text: `length` bytes, or up to the terminating zero when it
    // is negative. False for a null text.
    bool LoadFromText(const char* text, std::ptrdiff_t length = -1);

    // Writes the whole document, indented with one element per line and LF line
    // ends, to a temporary file in the target's folder and renames it into place,
    // so a failed save leaves the previous file as it was. An existing file keeps
    // its permissions; a new one gets 0644. False when any step fails or there is
    // no current element.
    bool SaveFile(const char* path) const;
    // The document printed compactly into a new zero-terminated array (delete[]
    // by the caller). Always true.
    bool SaveToText(char*& text) const;

    // The name of the current (root) element; null when there is none.
    const char* GetRootName() const;
};

} // namespace Orvel::Serialization
