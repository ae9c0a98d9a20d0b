/*
 * Turns an element with a registered name into a widget made by a host's factory, in two passes.
 * PreParse makes a temporary delegate and connects it just to learn which identifiers it asks for;
 * Parse makes the lasting one, wraps it, works out its placement and adds it to the layout. Both
 * get their delegate from CreateWidget, so the factory is asked once per pass, and no delegate is
 * carried from one pass to the other. The real connection is queued as a link command, and
 * disconnection is tied to the model.
 */
#include "skinui/handler/CustomWidgetParser.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/base/NumericCast.h"
#include "gui/widgets/CustomWidgetWrapper.h"
#include "skin/SkinAttributes.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "skinui/connect/CustomWidgetConnect.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

SCustomWidgetPlacement MakeCustomWidgetPlacement(const Core::IConstNamedAttributes& attributes,
                                                 int preferredWidth, int preferredHeight)
{
    const int width = Core::SaturatingCast<int>(Skin::GetAttributeStrictNumber(attributes, "width", -1.0));
    const int height = Core::SaturatingCast<int>(Skin::GetAttributeStrictNumber(attributes, "height", -1.0));
    SCustomWidgetPlacement placement;
    // The attribute is compared with -1 before the clamp, so width="-5" beats the preference and
    // ends as 0. With a preference of 80 by 20, width="120.7" and no height give 120 by 20.
    placement.size.width = std::max(width == -1 ? preferredWidth : width, 0);
    placement.size.height = std::max(height == -1 ? preferredHeight : height, 0);
    placement.attributes.CopyAttributes(attributes);
    // Integers format the same in every locale.
    if (attributes.GetValue("width") == nullptr && preferredWidth != -1)
        placement.attributes.SetValue("width", std::to_string(preferredWidth).c_str());
    // The test is for a missing attribute: an explicit height="-1" stays in the copy although the
    // size comes from the preference.
    if (attributes.GetValue("height") == nullptr && preferredHeight != -1)
        placement.attributes.SetValue("height", std::to_string(preferredHeight).c_str());
    // Any value but -1 fixes the side, 0 included, so a delegate without graphics, which Parse
    // passes on as 0 by 0, has fixed sides.
    placement.fixedWidth = width != -1 || preferredWidth != -1;
    placement.fixedHeight = height != -1 || preferredHeight != -1;
    return placement;
}

CCustomWidgetParser::CCustomWidgetParser(const GUI::ICustomWidgetFactory* factory, bool owned,
                                         const char* elementName)
    : m_factory(factory, owned), m_elementName(elementName != nullptr ? elementName : "")
{
}

// Null means either that there is no factory or that it made nothing; both passes answer false to
// it. A new widget is the caller's to wrap.
GUI::ICustomWidget* CCustomWidgetParser::CreateWidget(const Core::IConstNamedAttributes& attributes) const
{
    const GUI::ICustomWidgetFactory* factory = m_factory.GetObject();
    return factory != nullptr ? factory->Create(attributes) : nullptr;
}

bool CCustomWidgetParser::PreParse(CSkinUIElementsHandler& handler,
                                   const Core::IConstNamedAttributes& attributes)
{
    // Done before the delegate is made, so the identifiers are collected even if the factory
    // returns nothing.
    handler.CollectDragDropIds(attributes);
    GUI::ICustomWidget* widget = CreateWidget(attributes);
    if (widget == nullptr)
        return false;
    // The wrapper owns the delegate and deletes it when this pass is done with it.
    GUI::Widgets::CCustomWidgetWrapper wrapper(widget);
    // Declared after the wrapper, so it is destroyed first and does not outlive the widget it
    // refers to.
    CPreProGuiConnect connect(handler.GetModelFactory(), &wrapper);
    // The log is detached for the trial connection, which keeps its messages out of the log, and
    // is put back before the wrapper goes.
    Core::IMessageLog* previous = widget->SetMessageLog(nullptr);
    // Only the identifiers it asks for count; the answer does not.
    widget->Connect(connect);
    widget->Disconnect();
    widget->SetMessageLog(previous);
    return true;
}

bool CCustomWidgetParser::Parse(CSkinUIElementsHandler& handler,
                                const Core::IConstNamedAttributes& attributes)
{
    // Comes before the factory is asked, so the level has been pushed even when the method returns
    // false.
    handler.PushTextStyle(attributes, false);
    GUI::ICustomWidget* widget = CreateWidget(attributes);
    if (widget == nullptr)
        return false;
    auto* wrapper = new GUI::Widgets::CCustomWidgetWrapper(widget);
    CSkinModelFactory& factory = handler.GetModelFactory();
    factory.AddLinkCommand(new CCustomWidgetConnect(factory, *wrapper));

    int preferredWidth = 0, preferredHeight = 0;
    if (GUI::ICustomWidgetGraphics* graphics = widget->GetGraphics())
    {
        preferredWidth = graphics->GetWidth();
        preferredHeight = graphics->GetHeight();
    }
    const SCustomWidgetPlacement placement =
        MakeCustomWidgetPlacement(attributes, preferredWidth, preferredHeight);
    // Set before the wrapper is added, so the layout receives it with its starting size.
    wrapper->SetSize(placement.size);
    // A sized side keeps its cell at that size; an automatic one is measured from
    // the widget, as the automatic sides of text widgets are.
    handler.AddLightWidget(wrapper, placement.attributes, widget->GetMouseHandler() != nullptr, false,
                           placement.fixedWidth, placement.fixedHeight, true);
    // Disconnecting the model disconnects the delegate; the layout owns the wrapper.
    factory.GetModel().AddConnection(wrapper, 0);
    return true;
}

} // namespace Orvel::AppEngine
