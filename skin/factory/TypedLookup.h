#pragma once

// Small services shared by the element handlers of the skin model factory:
// - the typed lookup of a model object by identifier, with the two fixed
//   error texts that skin authors see when a binding names a missing object or
//   an object of the wrong kind;
// - handing auxiliary objects to the skin model so that it deletes them with
//   itself;
// - deleting the commands of an owned command list;
// - binding a member function of a handler object to the skin parser as the
//   begin or end handler of an element name.
// Optional typed objects are written with Serialization::CTypeSerializer
// (serialization/TypeSerializer.h).

#include <list>
#include <type_traits>

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/NamedAttributes.h"
#include "core/Ownership.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

// The kind word of each interface that the model section binds to; it is part
// of the wrong-type message ("<id>: Unknown <kind> identifier (wrong object
// type)."). Only these interfaces can be looked up.
template <class T>
struct TLookupKind;

#define ORVEL_LOOKUP_KIND(Type, Word)                                                                        \
    template <>                                                                                              \
    struct TLookupKind<Type>                                                                                 \
    {                                                                                                        \
        static constexpr const char* kWord = Word;                                                           \
    }

ORVEL_LOOKUP_KIND(DataModel::Objects::ICaptureParam, "parameter");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstCaptureParam, "read only parameter");
ORVEL_LOOKUP_KIND(DataModel::Objects::ICaptureString, "string");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstCaptureString, "read only string");
ORVEL_LOOKUP_KIND(DataModel::Objects::ICaptureCurve, "curve");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstCaptureCurve, "read only curve");
ORVEL_LOOKUP_KIND(DataModel::Objects::ICaptureSurface, "surface");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstCaptureSurface, "read only surface");
ORVEL_LOOKUP_KIND(DataModel::Objects::ICaptureCustomProperty, "custom property");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstCaptureCustomProperty, "read only custom property");
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstAction, "action");
// The description of a parameter, published as "<parameter>.info".
ORVEL_LOOKUP_KIND(DataModel::Objects::IConstParamInfo, "parameter info");
ORVEL_LOOKUP_KIND(IConstCollection, "read only collection");
ORVEL_LOOKUP_KIND(Core::IEventProvider, "event");
ORVEL_LOOKUP_KIND(ISkinModel, "model");
ORVEL_LOOKUP_KIND(Runtime::IDynamicObject, "object");

#undef ORVEL_LOOKUP_KIND

// The object named `identifier` in the dictionary as T, or null. With `report`
// set, a failure is logged as an error (level 0) to the dictionary's log, when
// it has one. T = IDynamicObject answers the object itself, of any kind.
template <class T>
T* GetTypedObject(const Runtime::IConstAppObjectsDictionary& dictionary, const char* identifier, bool report)
{
    Core::IMessageLog* log = report ? dictionary.GetMessageLog() : nullptr;
    if constexpr (std::is_same_v<T, Runtime::IDynamicObject>)
    {
        Runtime::IDynamicObject* object = dictionary.GetObject(identifier);
        if (object == nullptr && log != nullptr)
        {
            Core::CCharString text(identifier != nullptr ? identifier : "");
            text.AppendString(": Unknown identifier (object does not exist).");
            log->LogMessage(0, text.GetString(), 0);
        }
        return object;
    }
    else
    {
        return Runtime::GetTypedDictionaryObject<T>(dictionary, identifier, log, TLookupKind<T>::kWord);
    }
}

// The model deletes `object` (may be null) when the model itself is destroyed.
template <class T>
void AdoptOwned(ISkinModel& model, T* object)
{
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
}

// Deletes every command of the list, then empties it.
template <class Command>
void ClearOwnedCommandList(std::list<Command*>& commands)
{
    for (Command*& command : commands)
    {
        delete command;
        command = nullptr;
    }
    commands.clear();
}

// Registers `handler->*method` as the begin handler of `elementName`. The
// parser owns the registration: it replaces an earlier one of the same name
// and deletes the command when it refuses it (null name).
template <class Handler>
bool BindBeginHandler(Skin::CSkinParser& parser, const char* elementName, Handler& handler,
                      bool (Handler::*method)(const Core::IConstNamedAttributes&))
{
    return parser.RegisterBeginHandler(
        elementName,
        new Core::TArgReturnCommand<Handler, bool, const Core::IConstNamedAttributes&>(&handler, method));
}

// As BindBeginHandler, for the end of the element.
template <class Handler>
bool BindEndHandler(Skin::CSkinParser& parser, const char* elementName, Handler& handler,
                    bool (Handler::*method)())
{
    return parser.RegisterEndHandler(elementName, new Core::TReturnCommand<Handler, bool>(&handler, method));
}

} // namespace Orvel::AppEngine
