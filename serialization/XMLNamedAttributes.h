#pragma once

#include "core/objects/NamedAttributes.h"

namespace Orvel::Serialization
{

// The attributes of one XML start tag, filled by the skin parser from the
// parser's UTF-16 texts and handed to the element handler.
class CXMLNamedAttributes : public Core::CNamedAttributes
{
public:
    CXMLNamedAttributes() = default;

    // Sets the attribute `name` to `value`, both converted to UTF-8, as SetValue
    // does: a new name is appended, an existing one keeps its place and takes the
    // new value. Ignored for a null or empty name, and for a name or a value that
    // is not valid UTF-16 (an unpaired surrogate). A null value is stored as null.
    virtual void SetXmlValue(const char16_t* name, const char16_t* value);
};

} // namespace Orvel::Serialization
