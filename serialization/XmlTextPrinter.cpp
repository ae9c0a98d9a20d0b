#include "serialization/XmlTextPrinter.h"

namespace Orvel::Serialization
{

CXmlTextPrinter::CXmlTextPrinter(std::FILE* file, bool compact) : tinyxml2::XMLPrinter(file, compact) {}

bool CXmlTextPrinter::VisitEnter(const tinyxml2::XMLDocument& document)
{
    m_processEntities = document.ProcessEntities();
    return tinyxml2::XMLPrinter::VisitEnter(document);
}

bool CXmlTextPrinter::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute)
{
    const tinyxml2::XMLElement* parent = element.Parent() != nullptr ? element.Parent()->ToElement() : nullptr;
    OpenElement(element.Name(), parent != nullptr ? CompactMode(*parent) : CompactMode(element));
    for (; attribute != nullptr; attribute = attribute->Next())
    {
        Putc(' ');
        Write(attribute->Name());
        Write("=\"");
        if (m_processEntities)
            WriteEscaped(attribute->Value(), true);
        else
            Write(attribute->Value());
        Putc('"');
    }
    return true;
}

bool CXmlTextPrinter::Visit(const tinyxml2::XMLText& text)
{
    const bool besideRoot = text.Parent() != nullptr && text.Parent()->ToDocument() != nullptr;
    if (text.CData() || besideRoot || !m_processEntities)
        return tinyxml2::XMLPrinter::Visit(text);
    // An empty text (a malformed reference leaves one) would still make
    // "<a></a>" of its element, which reads back without it as "<a/>".
    if (*text.Value() == '\0')
        return true;
    // An empty push seals the open element and marks the element as holding
    // text, so that no indentation is added inside it.
    PushText("");
    const char* value = text.Value();
    if (IsWhiteSpace(value))
    {
        // The parser drops a text of white space only: its first character as
        // a reference makes it keep the text.
        Print("&#%d;", static_cast<unsigned char>(*value));
        ++value;
    }
    WriteEscaped(value, false);
    return true;
}

bool CXmlTextPrinter::IsWhiteSpace(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (!tinyxml2::XMLUtil::IsWhiteSpace(*text))
            return false;
    return true;
}

void CXmlTextPrinter::WriteEscaped(const char* text, bool attributeValue)
{
    if (text == nullptr)
        return;
    const char* run = text;
    for (const char* c = text; *c != '\0'; ++c)
    {
        const char* reference = nullptr;
        switch (*c)
        {
        case '&': reference = "&amp;"; break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '\r': reference = "&#13;"; break;
        case '"': reference = attributeValue ? "&quot;" : nullptr; break;
        case '\'': reference = attributeValue ? "&apos;" : nullptr; break;
        case '\n': reference = attributeValue ? "&#10;" : nullptr; break;
        case '\t': reference = attributeValue ? "&#9;" : nullptr; break;
        default: break;
        }
        if (reference == nullptr)
            continue;
        if (c != run)
            Write(run, static_cast<std::size_t>(c - run));
        Write(reference);
        run = c + 1;
    }
    if (*run != '\0')
        Write(run);
}

} // namespace Orvel::Serialization
