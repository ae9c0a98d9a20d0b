#pragma once

// The deferred binding of a widget part to the model object its element names.
// The element may come before the object exists (a later MODEL element, an
// object published by a widget read later), so the binding is queued in the
// model factory's link queue and made at the next linking stage, which reports
// an unknown or unfit identifier and fails the build. The part's disconnection
// is registered with the skin UI context at once, whether or not the element
// names an object: the context undoes each binding once when it disconnects.

#include <string>
#include <type_traits>

#include "core/Command.h"
#include "datamodel/capture/base/Connect.h"
#include "skin/factory/ConnectCommands.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

namespace Detail
{
// The interface that a TIConnect target binds to (declaration only: used to deduce it).
template <class Source>
Source* ConnectSourceOf(Core::TIConnect<Source>*);
} // namespace Detail

template <class Target>
void CSkinUIElementsHandler::ConnectToModelObject(const char* attributeName, Target& target,
                                                  const Core::IConstNamedAttributes& attributes,
                                                  const char* prefix)
{
    using Source = std::remove_pointer_t<decltype(Detail::ConnectSourceOf(static_cast<Target*>(nullptr)))>;
    using Connect = Core::TIConnect<Source>;
    const std::string head = prefix != nullptr ? prefix : "";
    std::string name = head + attributeName;
    if (std::string(attributeName) == "action_id" && attributes.GetValue((head + "action").c_str()) != nullptr)
        name = head + "action";
    Connect& part = target;
    m_modelFactory.AddLinkCommand(new TConnectByRefCommand<Connect, Source>(
        m_modelFactory.GetLookupDictionary(), &part, &Connect::Connect, attributes.GetValue(name.c_str())));
    Core::IDisconnect& disconnect = target;
    m_skinUI.AddConnection(new Core::TCommand<Core::IDisconnect>(&disconnect, &Core::IDisconnect::Disconnect));
}

} // namespace Orvel::AppEngine
