#pragma once

// The seam through which a host adds elements of its own to the skin
// language: an element name with the two begin handlers that the custom
// widget parser gives (pass 1 collects what the element refers to, pass 2
// makes the widget). The handler registers both under the name at each pass,
// after the built-in elements, so a custom name wins over a built-in one.

#include "core/NamedAttributes.h"

namespace Orvel::AppEngine
{

class CSkinUIElementsHandler;

class ICustomWidgetParser
{
public:
    virtual bool PreParseBegin(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes) = 0;
    virtual bool BuildBegin(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomWidgetParser() = default;
};

} // namespace Orvel::AppEngine
