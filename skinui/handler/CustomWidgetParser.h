#pragma once

// The seam through which a host adds elements of its own to the skin
// language: an element name with the two begin handlers that the custom
// widget parser gives (pass 1 collects what the element refers to, pass 2
// makes the widget). The handler registers both under the name at each pass,
// after the built-in elements, so a custom name wins over a built-in one.
//
// CCustomWidgetParser is the record behind a registered custom widget factory
// (CSkinUIElementsHandler::AddCustomWidgetFactory): each element of its name
// becomes a CCustomWidgetWrapper around a delegate that the factory makes,
// placed like a built-in light widget and connected at the linking stage.

#include <string>

#include "core/base/Geometry.h"
#include "core/objects/NamedAttributes.h"
#include "core/base/Ownership.h"
#include "gui/widgets/CustomWidget.h"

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

// Where a custom widget goes: its size before layout, the attributes handed to
// the placement, and which sides of its layout cell keep the size the widget is
// placed with. A side that neither the element nor the delegate sizes is
// automatic: it starts at 0 and its cell follows the widget's later sizes.
struct SCustomWidgetPlacement
{
    Core::C2DSize size;
    Core::CNamedAttributes attributes;
    bool fixedWidth = false;
    bool fixedHeight = false;
};

// The placement of an element with a delegate of that preferred size (0 by 0
// for a delegate without graphics; -1: no preference). A "width" or "height"
// attribute other than -1 (strict numbers, truncated toward zero) wins over
// the preference; a preference the element does not state is added to the
// attributes in decimal; negative sizes become 0.
SCustomWidgetPlacement MakeCustomWidgetPlacement(const Core::IConstNamedAttributes& attributes,
                                                 int preferredWidth, int preferredHeight);

class CCustomWidgetParser : public virtual ICustomWidgetParser
{
public:
    // The factory is deleted with the record when owned.
    CCustomWidgetParser(const GUI::ICustomWidgetFactory* factory, bool owned, const char* elementName);
    CCustomWidgetParser(const CCustomWidgetParser&) = delete;
    CCustomWidgetParser& operator=(const CCustomWidgetParser&) = delete;

    const char* GetElementName() const { return m_elementName.c_str(); }

    // Pass 1: the drag and drop identifiers, then every identifier that a
    // throw-away delegate asks for while it connects becomes required. False
    // when the factory makes no delegate.
    bool PreParse(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes);
    // Pass 2: a wrapper around a new delegate, sized and placed in the current
    // container, queued for connection at the linking stage and disconnected
    // with the skin model. False when the factory makes no delegate (nothing is
    // built); the placement's own result is not part of the answer.
    bool Parse(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes);

    bool PreParseBegin(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes) override
    {
        return PreParse(handler, attributes);
    }
    bool BuildBegin(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes) override
    {
        return Parse(handler, attributes);
    }

private:
    GUI::ICustomWidget* CreateWidget(const Core::IConstNamedAttributes& attributes) const;

    Core::TOwnership<const GUI::ICustomWidgetFactory> m_factory;
    std::string m_elementName;
};

} // namespace Orvel::AppEngine
