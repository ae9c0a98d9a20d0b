/*
 * Lets the base parser dispatch each element first and writes as XML only what it did not take.
 * One flag per open element is pushed at the begin and popped at the end, so the two calls must
 * come nested and in pairs. Both report the element as handled, whatever the base class answered.
 */
#include "skin/SkinParserToXmlString.h"

#include <memory>

#include "core/strings/TextEncoding.h"

namespace Orvel::Skin
{

CSkinParserToXmlString::CSkinParserToXmlString(Core::IMessageLog* log) : CSkinParser(log) {}

bool CSkinParserToXmlString::CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                                              bool& handled)
{
    bool taken = false;
    const bool result = CSkinParser::CallBeginHandler(name, attributes, taken);
    // Pushed for taken elements too, or the pop in CallEndHandler would read the flag of an
    // enclosing element.
    m_startTagWritten.push_back(!taken);
    if (!taken)
    {
        m_output.AppendString("<");
        m_output.AppendString(name);
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
        const std::unique_ptr<Core::IConstValueIterator<const char*>> values(
            attributes.CreateValuesIterator());
        if (names && values)
        {
            names->First();
            values->First();
            for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
            {
                // Values are escaped because they stand between quotes in the output; names are
                // written as they are.
                const std::unique_ptr<char[]> escaped(Core::EscapeXmlText(values->GetCurrent()));
                m_output.AppendString(" ");
                m_output.AppendString(names->GetCurrent());
                m_output.AppendString("=\"");
                m_output.AppendString(escaped.get());
                m_output.AppendString("\"");
            }
        }
        m_output.AppendString(">\n");
    }
    handled = true;
    return result;
}

bool CSkinParserToXmlString::CallEndHandler(const char* name, bool& handled)
{
    bool startTagWritten = true;
    if (!m_startTagWritten.empty())
    {
        startTagWritten = m_startTagWritten.back();
        m_startTagWritten.pop_back();
    }
    bool taken = false;
    const bool result = CSkinParser::CallEndHandler(name, taken);
    handled = true;
    // An element taken at either end gets no end tag, and the base class's result is passed on.
    if (taken || !startTagWritten)
        return result;
    m_output.AppendString("</");
    m_output.AppendString(name);
    m_output.AppendString(">\n");
    return true;
}

} // namespace Orvel::Skin
