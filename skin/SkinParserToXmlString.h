#pragma once

// A skin parser that writes the elements reaching the end of its pipeline
// back as XML text instead of handing them to handlers: inline SVG content is
// recorded, replayed into one of these after all preprocessing, and the text
// is read as an SVG document.
//
// Each element without a registered handler becomes a start tag on a line of
// its own and an end tag on a line of its own (no self-closing tags, no
// declaration, no indentation, no character data).

#include <vector>

#include "core/strings/CharString.h"
#include "skin/SkinParser.h"

namespace Orvel::Skin
{

class CSkinParserToXmlString : public CSkinParser
{
public:
    explicit CSkinParserToXmlString(Core::IMessageLog* log);

    bool CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                          bool& handled) override;
    bool CallEndHandler(const char* name, bool& handled) override;

    // The text written so far.
    const Core::CCharString& GetOutput() const { return m_output; }

private:
    Core::CCharString m_output;
    // For each element begun and not yet ended: whether a start tag was
    // written, so that an element taken by a begin handler alone (one without
    // an end handler) never leaves a lone end tag.
    std::vector<bool> m_startTagWritten;
};

} // namespace Orvel::Skin
