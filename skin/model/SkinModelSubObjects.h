/*
 * Builds the sub-objects that belong to a registered skin model object, such as its limits, text
 * value, capturing state, actions and change event. An SKind holds the functions for one kind of
 * object, and these call the pieces of CSubObjects, which register under the parent's identifier
 * plus a suffix. Small wrappers and commands turn a description field, a string length or a
 * capture state into an object of its own. They read through references to the parent, so the
 * parent has to outlive their use. A piece the filter refuses counts as success, while a value or
 * action that can't be registered is deleted and reported as false.
 */
#pragma once

// The pieces of which the derived sub-objects of a skin model's objects are
// made, shared by the sources that register the kinds of objects. Internal
// to the skin model.

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "core/base/Command.h"
#include "core/timers/RefreshTime.h"
#include "datamodel/capture/links/CaptureParamToStringLink.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamValueToText.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace SubObjectDetail
{

using DataModel::IConstObjectInfo;
using DataModel::IObjectInfo;
using Runtime::CDynamicObject;

using CConstParamFromInfo =
    DataModel::TConstCaptureValueWrapper<Obj::IConstParamInfo, Obj::IConstParamInfo, Obj::CParamInfo, double>;
using CParamFromInfo =
    DataModel::TCaptureValueWrapper<Obj::IParamInfo, Obj::IConstParamInfo, Obj::CParamInfo, double, double>;
using CConstUnitFromInfo = DataModel::TConstCaptureValueWrapper<Obj::IConstParamInfo, Obj::IConstStringInfo,
                                                                Obj::CStringInfo, const char*>;
using CUnitFromInfo = DataModel::TCaptureValueWrapper<Obj::IParamInfo, Obj::IConstStringInfo,
                                                      Obj::CStringInfo, const char*, const char*>;
using CConstNameFromInfo = DataModel::TConstCaptureValueWrapper<IConstObjectInfo, Obj::IConstStringInfo,
                                                                Obj::CStringInfo, const char*>;
using CNameFromInfo = DataModel::TCaptureValueWrapper<IObjectInfo, Obj::IConstStringInfo, Obj::CStringInfo,
                                                      const char*, const char*>;
using CStringDefault = DataModel::TConstCaptureValueWrapper<Obj::IConstStringInfo, Obj::IConstStringInfo,
                                                            Obj::CStringInfo, const char*>;
using CRunningParam =
    DataModel::TConstCaptureValueWrapper<Obj::IConstAction, Obj::IConstParamInfo, Obj::CParamInfo, bool>;
using CCapturingParam =
    DataModel::TConstCaptureValueWrapper<Core::IConstCapture, Obj::IConstParamInfo, Obj::CParamInfo, bool>;

// The byte length of a string's value, as a parameter.
class CStringLength
{
public:
    // Keeps a reference and no copy, so the length follows the string and the string has to
    // outlive this object.
    explicit CStringLength(const Obj::IConstCaptureString& string) : m_string(string) {}
    int GetLength() const
    {
        // A null value counts as length 0. Bytes are counted, not characters, so "é" in UTF-8
        // gives 2. The size is capped at INT_MAX before the cast, because a larger one wouldn't
        // fit in an int.
        const char* text = m_string.GetValue();
        return text != nullptr ? static_cast<int>(std::min<std::size_t>(std::strlen(text), INT_MAX)) : 0;
    }

private:
    const Obj::IConstCaptureString& m_string;
};

} // namespace SubObjectDetail
} // namespace Orvel::AppEngine

// The wrappers named above, compiled once in SkinModelSubObjects.cpp.
namespace Orvel
{
// These declarations stop each including source from instantiating the wrappers again. They stand
// after CStringLength, which one of them names, and before CStringLengthParam, which derives from
// one. A new wrapper alias needs a line here and a matching one in the source file.
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::IObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::SubObjectDetail::CStringLength, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::IObjectInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstStringInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::IParamInfo, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
} // namespace Orvel

namespace Orvel::AppEngine
{
namespace SubObjectDetail
{

// Presents the length as a read-only parameter that announces a change whenever the string does.
// The base class is constructed before m_length, so it receives only the address of a member that
// doesn't exist yet; GetLength must not be called through it until the constructor is done.
class CStringLengthParam
    : public DataModel::TConstCaptureValueWrapper<CStringLength, Obj::IConstParamInfo, Obj::CParamInfo, int>
{
public:
    explicit CStringLengthParam(const Obj::IConstCaptureString& string)
        : TConstCaptureValueWrapper(&m_length, &CStringLength::GetLength, &string.GetValueChangedEvent()),
          m_length(string)
    {
    }

private:
    CStringLength m_length;
};

// Sets a value object to its description's default.
template <class Object>
class TResetCommand : public virtual Core::ICommand
{
public:
    // Holds a reference, so the command may be executed only while the value object exists.
    explicit TResetCommand(Object& object) : m_object(object) {}
    void Execute() override
    {
        using Info = std::remove_cv_t<std::remove_reference_t<decltype(m_object.GetInfo())>>;
        // The default is read at each execution, so a default changed after registration is the
        // one that gets restored. Info is the bare description type: if GetInfo returns const X&,
        // then X selects the TCaptureKind that knows how to read the default.
        m_object.SetValue(DataModel::TCaptureKind<Info>::GetDefault(m_object.GetInfo()));
    }

private:
    Object& m_object;
};

// The wrappers and AddTypedInterface take non-const pointers even for interfaces that only read.
// The cast satisfies them; writing through the result to an object defined as const would be
// undefined.
template <class T>
T* Mutable(const T& object)
{
    return const_cast<T*>(&object);
}

} // namespace SubObjectDetail

using namespace SubObjectDetail;

// The pieces of which the sub-object sets of every kind are made. Each is
// offered to the filter under its full identifier; a refused one is not made.
class CSkinModel::CSubObjects
{
public:
    // Holds only a reference to the model and the filter pointer, so AddKind can create one on the
    // stack for each registration. The objects it makes are kept by the model, not here.
    CSubObjects(CSkinModel& model, ISkinModelExposure* filter) : m_model(model), m_filter(filter) {}

    // Without a filter everything is exposed. The pieces that ask here register with a null filter
    // afterwards, so the filter is asked once for each identifier.
    bool Exposed(const std::string& id) const
    {
        return m_filter == nullptr || m_filter->IsExposed(id.c_str());
    }

    // A description object, not owned by its wrapper.
    bool ParamInfo(const std::string& id, const Obj::IConstParamInfo& info, bool* registered = nullptr)
    {
        // Passes the filter to Register instead of calling Exposed first. A non-negative result
        // counts as success, so false means a real failure and not a refusal.
        const int result = m_model.Register(
            id, m_filter,
            [&]
            {
                auto* object = new CDynamicObject();
                object->AddTypedInterface<Obj::IConstParamInfo>(Mutable(info), false);
                // The second interface is the general object description. Naming the template
                // argument converts info to that base before the const is removed, so the pointer
                // has the exact type the interface is registered under.
                object->AddTypedInterface<IConstObjectInfo>(Mutable<IConstObjectInfo>(info), false);
                return object;
            });
        if (registered != nullptr)
            *registered = result >= 0;
        return result >= 0;
    }

    // Description objects in order; one that fails stops the others.
    bool AxisInfos(const std::string& id, std::initializer_list<const Obj::IConstParamInfo*> infos)
    {
        // The suffixes are taken by position, so at most three descriptions may be passed; a
        // fourth would read beyond the table.
        static const char* const kSuffixes[] = {".x_info", ".y_info", ".z_info"};
        int index = 0;
        for (const Obj::IConstParamInfo* info : infos)
        {
            bool registered = true;
            ParamInfo(id + kSuffixes[index++], *info, &registered);
            if (!registered)
                return false;
        }
        return true;
    }

    // A value sub-object owned by the model, with its own ".value_changed".
    template <class Face>
    bool Owned(const std::string& id, Face* object,
               CDynamicObject* (DataModel::CDynamicObjectBuilder::*make)(Face*, bool, unsigned) const)
    {
        // Callers ask the filter before they create the object, hence the null filter here. On
        // failure the object is deleted, so a caller may pass a fresh object and forget it. On
        // success the model's list takes it, and the change event follows under the longer
        // identifier, such as "gain.min.value_changed".
        const int result =
            m_model.Register(id, nullptr, [&] { return (m_model.m_builder.get()->*make)(object, false, 0); });
        if (result < 0)
        {
            delete object;
            return false;
        }
        m_model.m_ownedObjects.emplace_back(new CoreUtilities::TDestroyAdapter<Face>(object));
        return ValueChanged(id, *object);
    }
    // This and the next three functions choose the builder function that matches the interface;
    // ownership passes to Owned in each of them.
    bool OwnedConstParam(const std::string& id, Obj::IConstCaptureParam* object)
    {
        return Owned(id, object, &DataModel::CDynamicObjectBuilder::CreateConstParamDynamicObject);
    }
    bool OwnedParam(const std::string& id, Obj::ICaptureParam* object)
    {
        return Owned(id, object, &DataModel::CDynamicObjectBuilder::CreateParamDynamicObject);
    }
    bool OwnedConstString(const std::string& id, Obj::IConstCaptureString* object)
    {
        return Owned(id, object, &DataModel::CDynamicObjectBuilder::CreateConstStringDynamicObject);
    }
    bool OwnedString(const std::string& id, Obj::ICaptureString* object)
    {
        return Owned(id, object, &DataModel::CDynamicObjectBuilder::CreateStringDynamicObject);
    }

    // Read-only default, minimum, maximum, unit and name of a description.
    bool ConstLimits(const std::string& id, const Obj::IConstParamInfo& info)
    {
        // The name is copied once and serves all labels, such as "Gain Min" for a parameter called
        // "Gain". Labels are composed at registration.
        bool result = true;
        const std::string name = info.GetName();
        struct SLimit
        {
            const char* suffix;
            const char* label;
            double (Obj::IConstParamInfo::*getter)() const;
        };
        static const SLimit kLimits[] = {{".default", " Default", &Obj::IConstParamInfo::GetDefault},
                                         {".min", " Min", &Obj::IConstParamInfo::GetMin},
                                         {".max", " Max", &Obj::IConstParamInfo::GetMax}};
        for (const SLimit& limit : kLimits)
        {
            if (!Exposed(id + limit.suffix))
                continue;
            // The wrapper reads the limit from the parent's description through the getter and
            // follows its change event. Its own description starts as a copy of the parent's, so
            // that unit and similar properties match, and is then adapted.
            auto* wrapper = new CConstParamFromInfo(Mutable(info), limit.getter, &info.GetChangedEvent());
            Obj::CParamInfo& own = wrapper->GetWritableInfo();
            own.CopyFrom(info);
            own.SetName((name + limit.label).c_str());
            const double value = (info.*limit.getter)();
            if (limit.getter == &Obj::IConstParamInfo::GetMin)
            {
                // The minimum as a value has a single point as its range. With a parent range of
                // -60 to 12 and default 0, ".min" gets minimum, maximum and default -60, and
                // ".max" gets 12 for all three, while ".default" keeps the range -60 to 12.
                own.SetMax(value);
                own.SetDefault(value);
            }
            else if (limit.getter == &Obj::IConstParamInfo::GetMax)
            {
                own.SetMin(value);
                own.SetDefault(value);
            }
            result = OwnedConstParam(id + limit.suffix, wrapper) && result;
        }
        if (Exposed(id + ".unit"))
        {
            auto* unit = new CConstUnitFromInfo(Mutable(info), &Obj::IConstParamInfo::GetUnit,
                                                &info.GetChangedEvent());
            unit->GetWritableInfo().SetName((name + " Unit").c_str());
            unit->GetWritableInfo().SetDefault(info.GetUnit());
            result = OwnedConstString(id + ".unit", unit) && result;
        }
        // ConstName stands on the left so that the name is added even if a limit or the unit
        // failed.
        return ConstName(id, info) && result;
    }

    // A refusal returns true, since it is a choice and not an error. The name of the name object
    // is built from the current name, "Gain" giving "Gain Name".
    bool ConstName(const std::string& id, const IConstObjectInfo& info)
    {
        if (!Exposed(id + ".name"))
            return true;
        auto* object =
            new CConstNameFromInfo(Mutable(info), &IConstObjectInfo::GetName, &info.GetChangedEvent());
        object->GetWritableInfo().SetName((std::string(info.GetName()) + " Name").c_str());
        object->GetWritableInfo().SetDefault(info.GetName());
        return OwnedConstString(id + ".name", object);
    }

    // Writable default, minimum, maximum, unit and name over the parameter's own description.
    bool WritableLimits(const std::string& id, Obj::CParamInfo& info)
    {
        bool result = true;
        const std::string name = info.GetName();
        struct SLimit
        {
            const char* suffix;
            const char* label;
            double (Obj::IConstParamInfo::*getter)() const;
            void (Obj::IParamInfo::*setter)(double);
        };
        static const SLimit kLimits[] = {
            {".default", " Default", &Obj::IConstParamInfo::GetDefault, &Obj::IParamInfo::SetDefault},
            {".min", " Min", &Obj::IConstParamInfo::GetMin, &Obj::IParamInfo::SetMin},
            {".max", " Max", &Obj::IConstParamInfo::GetMax, &Obj::IParamInfo::SetMax}};
        // The setters belong to the IParamInfo interface, so the description is used through that
        // type. Changes made by a sub-object therefore reach the parameter itself.
        Obj::IParamInfo* writable = &info;
        for (const SLimit& limit : kLimits)
        {
            if (!Exposed(id + limit.suffix))
                continue;
            auto* wrapper = new CParamFromInfo(writable, limit.getter, limit.setter, &info.GetChangedEvent());
            Obj::CParamInfo& own = wrapper->GetWritableInfo();
            own.CopyFrom(info);
            own.SetName((name + limit.label).c_str());
            // The copied range would keep a skin from moving a limit past its present value, so
            // the range is opened to all finite doubles. With a parent range of 0 to 1 and default
            // 0.5, ".min" has default 0, ".max" has default 1, and ".default" keeps the copied
            // 0.5.
            own.SetMin(-DBL_MAX);
            own.SetMax(DBL_MAX);
            if (limit.setter != &Obj::IParamInfo::SetDefault)
                own.SetDefault((info.*limit.getter)());
            result = OwnedParam(id + limit.suffix, wrapper) && result;
        }
        if (Exposed(id + ".unit"))
        {
            auto* unit = new CUnitFromInfo(writable, &Obj::IConstParamInfo::GetUnit,
                                           &Obj::IParamInfo::SetUnit, &info.GetChangedEvent());
            unit->GetWritableInfo().SetName((name + " Unit").c_str());
            unit->GetWritableInfo().SetDefault(info.GetUnit());
            result = OwnedString(id + ".unit", unit) && result;
        }
        if (Exposed(id + ".name"))
        {
            // The getter comes from the constant interface and the setter from IObjectInfo, so the
            // name can be both read and changed through one pointer.
            IObjectInfo* named = &info;
            auto* object = new CNameFromInfo(named, &IConstObjectInfo::GetName, &IObjectInfo::SetName,
                                             &info.GetChangedEvent());
            object->GetWritableInfo().SetName((name + " Name").c_str());
            object->GetWritableInfo().SetDefault(info.GetName());
            result = OwnedString(id + ".name", object) && result;
        }
        return result;
    }

    // The parameter's value as text, kept by a link that pauses with the model.
    bool TextValue(const std::string& id, Obj::IConstCaptureParam& param)
    {
        const std::string textId = id + ".text_value";
        if (!Exposed(textId))
            return true;
        // The text is a separate string owned by the model, not a view of the parameter. Register
        // fails on a negative result, in which case nothing else refers to the text yet and it can
        // be deleted at once.
        auto* text = new Obj::CCaptureString();
        text->GetWritableInfo().SetName((std::string(param.GetInfo().GetName()) + " Value").c_str());
        const int result = m_model.Register(
            textId, nullptr,
            [&] { return m_model.m_builder->CreateConstStringDynamicObject(text, false, 0); });
        if (result < 0)
        {
            delete text;
            return false;
        }
        m_model.m_ownedObjects.emplace_back(
            new CoreUtilities::TDestroyAdapter<Obj::IConstCaptureString>(text));
        // The change event is added here and ConstString is told to leave it out, so
        // ".text_value.value_changed" isn't registered twice. If the event fails, the remaining
        // string pieces are skipped, but the link below is still made and the text keeps following
        // the parameter.
        const bool subObjects = ValueChanged(textId, *text) && ConstString(textId, *text, false);
        auto* link = new Obj::CCaptureParamToStringLink(&param, text, m_model.m_invoker);
        // The template is set before the link is enabled, so that the link has its format when it
        // starts.
        link->GetText().SetTemplate("{text_value}");
        link->SetEnabled(true);
        m_model.AddPausableConnection(link, 1);
        return subObjects;
    }

    // ".length", ".default", ".capturing", metadata, and with `changeEvent` ".value_changed".
    bool ConstString(const std::string& id, const Obj::IConstCaptureString& string, bool changeEvent)
    {
        bool result = true;
        if (Exposed(id + ".length"))
        {
            // The range starts at 0, the length of an empty or null string. The label uses the
            // string's name, so "Title" gives "Title Length".
            auto* length = new CStringLengthParam(string);
            Obj::CParamInfo& info = length->GetWritableInfo();
            info.SetName((std::string(string.GetInfo().GetName()) + " Length").c_str());
            info.SetType(2);
            info.SetMin(0);
            info.SetDefault(0);
            info.SetMax(1e16);
            result = OwnedConstParam(id + ".length", length) && result;
        }
        // These pieces ask the filter themselves, so they are called whether or not the length was
        // exposed. The change event comes last and only on request, for callers that add it on
        // their own.
        result = StringDefault(id, string.GetInfo()) && result;
        result = Capturing(id, string) && result;
        result = Metadata(id, string.GetInfo()) && result;
        if (changeEvent)
            result = ValueChanged(id, string) && result;
        return result;
    }

    // Reads the default from the description on demand and follows the description's change event.
    // The wrapper's own default is set to the default found at registration.
    bool StringDefault(const std::string& id, const Obj::IConstStringInfo& info)
    {
        if (!Exposed(id + ".default"))
            return true;
        auto* object =
            new CStringDefault(Mutable(info), &Obj::IConstStringInfo::GetDefault, &info.GetChangedEvent());
        object->GetWritableInfo().SetName((std::string(info.GetName()) + " Default").c_str());
        object->GetWritableInfo().SetDefault(info.GetDefault());
        return OwnedConstString(id + ".default", object);
    }

    // 1 while a user gesture on the parent is in progress.
    bool Capturing(const std::string& id, const Core::IConstCapture& capture)
    {
        if (!Exposed(id + ".capturing"))
            return true;
        // A parameter takes a single change event, but the state changes at both the start and the
        // end of a gesture, so the two events are merged. The model receives the mux first and
        // keeps it even if the parameter can't be registered and is deleted.
        auto* mux = new CEventProviderMux(capture.GetCaptureEvent(), capture.GetReleaseEvent());
        m_model.AddConnection(mux, 1);
        auto* object = new CCapturingParam(Mutable(capture), &Core::IConstCapture::IsCaptured, mux);
        Obj::CParamInfo& info = object->GetWritableInfo();
        info.SetName((id + " Capturing").c_str());
        info.SetType(0);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(0);
        return OwnedConstParam(id + ".capturing", object);
    }

    // Exposed isn't called here. The model gets the filter itself, because the identifiers of the
    // metadata entries are known only there.
    bool Metadata(const std::string& id, const IConstObjectInfo& info)
    {
        return m_model.AddMetadataObjects(id.c_str(), info.GetUserData(), m_filter);
    }

    bool Action(const std::string& id, const char* name, const char* description, Core::ICommand* command)
    {
        if (!Exposed(id))
        {
            // Action takes over the command on every path, so callers can pass a new one directly.
            // Without this delete a refused action would leak it.
            delete command;
            return true;
        }
        // From here the command goes with the action, which is created with true, and the failure
        // path below deletes only the action. Deleting the command there as well would free it
        // twice.
        auto* action = new Obj::CAction(command, true);
        action->GetWritableActionInfo().SetName(name);
        if (description != nullptr)
            action->GetWritableActionInfo().SetDescription(description);
        const int result =
            m_model.Register(id, nullptr, [&] { return DataModel::MakeActionDynamicObject(action, false); });
        if (result < 0)
        {
            delete action;
            return false;
        }
        m_model.m_ownedObjects.emplace_back(new CoreUtilities::TDestroyAdapter<Obj::IConstAction>(action));
        return true;
    }

    // Both actions are attempted before the results are combined, so a failure of the first
    // doesn't leave out the second. Each command calls Capture or Release on the parent, which has
    // to outlive it.
    bool Gesture(const std::string& id, Core::ICapture& capture)
    {
        const bool begin = Action(id + ".BeginCapture", "Begin Capture", nullptr,
                                  new Core::TCommand<Core::ICapture>(&capture, &Core::ICapture::Capture));
        const bool end = Action(id + ".EndCapture", "End Capture", nullptr,
                                new Core::TCommand<Core::ICapture>(&capture, &Core::ICapture::Release));
        return begin && end;
    }

    bool Reset(const std::string& id, Core::ICommand* command)
    {
        return Action(id + ".ResetValue", "Reset", "Reset To Default Value", command);
    }

    // Adds the parent's event as an object of its own. Ownership 0 leaves it with the provider,
    // and the null filter avoids a second question for an identifier already accepted.
    bool ValueChanged(const std::string& id, const Core::IValueChangedEventProvider& provider)
    {
        if (!Exposed(id + ".value_changed"))
            return true;
        return m_model.AddObject((id + ".value_changed").c_str(), &provider.GetValueChangedEvent(), nullptr,
                                 0);
    }

    // Offers the running state of an action as a parameter with the values 0 and 1 and follows the
    // action's own running event. No mux is needed, because one event reports both the start and
    // the stop.
    bool Running(const std::string& id, const Obj::IConstAction& action)
    {
        if (!Exposed(id + ".running"))
            return true;
        auto* object = new CRunningParam(Mutable(action), &Obj::IConstAction::IsRunning,
                                         &action.GetRunningChangedEvent());
        Obj::CParamInfo& info = object->GetWritableInfo();
        info.SetName((std::string(action.GetActionInfo().GetName()) + " Running").c_str());
        info.SetType(0);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(0);
        // Gives the state a readable text: the names are listed in the order of false and true.
        // The true flag goes with a new object that isn't deleted here.
        info.SetValueToText(new Obj::CEnumToText("stopped;running", 0, false), true);
        return OwnedConstParam(id + ".running", object);
    }

private:
    CSkinModel& m_model;
    ISkinModelExposure* const m_filter;
};

// The recipe AddKind works through. make is required, while the other three may be empty and are
// tested before use. The functions may refer to locals of the AddObject that filled them, so an
// SKind must not be stored beyond that call.
struct CSkinModel::SKind
{
    std::function<CDynamicObject*()> make;
    // Runs right after the registration; false counts as a failed registration and keeps the
    // sub-objects from being made.
    std::function<bool(CSubObjects&, const std::string&)> descriptions;
    std::function<bool(CSubObjects&, const std::string&)> subObjects;
    // Runs on the fresh dynamic object inside the registration, before Register receives it.
    std::function<void(CDynamicObject&)> extraFacets;
};

} // namespace Orvel::AppEngine
