#pragma once

// tinyxml2's printer with the characters that parsing would change written as
// character references, so that every printed document parses back to the same
// values: a carriage return in a text (parsing reads CR and CR LF as LF), the
// first character of a text of white space only (which parsing drops), and a
// carriage return, line feed or tab in an attribute value (XML readers turn
// those into spaces there). Other characters print as tinyxml2 prints them.
// An empty text prints as nothing at all, as it reads back.
//
// Texts beside the root element print as tinyxml2 prints them: references
// are not allowed there.

#include <tinyxml2.h>

#include <cstdio>

namespace Orvel::Serialization
{

class CXmlTextPrinter : public tinyxml2::XMLPrinter
{
public:
    // As tinyxml2::XMLPrinter: to `file` when not null, else to memory (CStr()).
    explicit CXmlTextPrinter(std::FILE* file = nullptr, bool compact = false);

    bool VisitEnter(const tinyxml2::XMLDocument& document) override;
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override;
    bool Visit(const tinyxml2::XMLText& text) override;

private:
    // Writes `text` with the entities tinyxml2 writes, and CR (and in an
    // attribute value LF and tab) as character references.
    void WriteEscaped(const char* text, bool attributeValue);
    // Not empty, and nothing but what the parser skips as white space.
    static bool IsWhiteSpace(const char* text);

    bool m_processEntities = true;
};

} // namespace Orvel::Serialization
