// The registration of value objects (parameters, strings, curves, surfaces,
// custom properties) in a skin model with their derived sub-objects.

#include "skin/model/SkinModelSubObjects.h"

namespace Orvel::AppEngine
{

using DataModel::IConstObjectInfo;
using Runtime::CDynamicObject;

// Shared path of the AddObject overloads. It registers the object that kind.make builds, then its
// descriptions, passes an owned object to the model, and makes the derived sub-objects last. A
// parameter "gain" thus yields "gain", then "gain.info", then pieces such as "gain.min" and
// "gain.value_changed". The result is false when the registration, a description or a sub-object
// fails; whatever was added before the failure stays in the model.
bool CSkinModel::AddKind(const char* id, const SKind& kind, ISkinModelExposure* filter, Core::IDestroy* owned,
                         bool* registered)
{
    // Constructing a std::string from a null pointer is undefined, so a null identifier goes on as
    // an empty name and Register decides what becomes of it.
    const std::string name = id != nullptr ? id : "";
    // A negative result is a failure and 1 means registered. Another non-negative result is no
    // failure, but it isn't reported as registered either. The lambda uses kind by reference, so
    // it has to run before this call ends.
    const int registration = Register(name, filter,
                                      [&]
                                      {
                                          CDynamicObject* object = kind.make();
                                          // extraFacets may be empty. AddTimerProxy sets it so
                                          // that one more interface is on the dynamic object
                                          // before Register receives it.
                                          if (kind.extraFacets)
                                              kind.extraFacets(*object);
                                          return object;
                                      });
    CSubObjects pieces(*this, filter);
    bool described = true;
    // Descriptions are offered after any non-negative registration, so also when the object itself
    // was not registered. After a failed one they are skipped and described stays true; the
    // negative registration alone then makes the result false.
    if (registration >= 0 && kind.descriptions)
        described = kind.descriptions(pieces, name);
    // An owned object is the model's even when its identifier was taken.
    if (owned != nullptr)
        m_ownedObjects.emplace_back(owned);
    // Set before the early return and before the sub-objects, so the caller can tell that the
    // object itself is in the model even when a later sub-object makes the function return false.
    if (registered != nullptr)
        *registered = registration == 1 && described;
    if (registration < 0 || !described)
        return false;
    // The sub-objects come last because they refer to the object: by now an owned one is already
    // in m_ownedObjects, so a failing piece doesn't leak it. A kind without subObjects is complete
    // here.
    return !kind.subObjects || kind.subObjects(pieces, name);
}

// AddKind can return true without having registered the object, so a true result isn't enough to
// start updates. The filter is asked again, and the updater is added only for an exposed object
// whose descriptions and sub-objects all succeeded. The result passes through unchanged.
bool CSkinModel::AddExposedUpdater(bool result, const char* id, ISkinModelExposure* filter,
                                   DataModel::IProxyValueUpdate* updater)
{
    if (result && (filter == nullptr || filter->IsExposed(id)))
        AddProxyUpdater(updater);
    return result;
}

// Parameters --------------------------------------------------------------------------

namespace
{

// Each piece is called on the left of &&, so it is made even when an earlier one failed, and r
// only remembers the failure. With the operands swapped, the first failure would drop all later
// pieces. The limits are read-only here because GetInfo gives a constant description.
template <class Pieces, class Param>
bool WritableParamPieces(Pieces& p, const std::string& id, Param& param)
{
    bool r = p.ConstLimits(id, param.GetInfo());
    r = p.TextValue(id, param) && r;
    r = p.Capturing(id, param) && r;
    r = p.Metadata(id, param.GetInfo()) && r;
    r = p.Gesture(id, param) && r;
    // Reset takes over the new command and deletes it if the filter refuses the action. The
    // interface is named explicitly, so wrappers and proxies share one command class instead of
    // getting one for each concrete type.
    r = p.Reset(id, new TResetCommand<Obj::ICaptureParam>(param)) && r;
    return p.ValueChanged(id, param) && r;
}

// The read-only set lacks Gesture and Reset, since those need an object that can be captured and
// set. The order and the failure handling match WritableParamPieces.
template <class Pieces, class Param>
bool ConstParamPieces(Pieces& p, const std::string& id, Param& param)
{
    bool r = p.ConstLimits(id, param.GetInfo());
    r = p.TextValue(id, param) && r;
    r = p.Capturing(id, param) && r;
    r = p.Metadata(id, param.GetInfo()) && r;
    return p.ValueChanged(id, param) && r;
}

} // namespace

// This overload doesn't use the macro below because a CCaptureParam gives access to its writable
// description. Its limits, unit and name therefore become editable sub-objects instead of
// read-only ones.
bool CSkinModel::AddObject(const char* id, Obj::CCaptureParam* object, ISkinModelExposure* filter,
                           int ownership)
{
    SKind kind;
    kind.make = [&] { return m_builder->CreateParamDynamicObject(object, false, 0); };
    // The lambdas hold the local object pointer by reference, so kind is valid only during this
    // call. AddKind runs the descriptions and sub-objects before it returns.
    kind.descriptions = [&](CSubObjects& p, const std::string& name)
    { return p.ParamInfo(name + ".info", object->GetInfo()); };
    kind.subObjects = [&](CSubObjects& p, const std::string& name)
    {
        // A value written to the ".min" sub-object, for example, goes through SetMin into this
        // parameter's own description, so it changes the real range of the parameter and not a
        // copy.
        bool r = p.WritableLimits(name, object->GetWritableInfo());
        r = p.TextValue(name, *object) && r;
        r = p.Capturing(name, *object) && r;
        r = p.Gesture(name, *object) && r;
        r = p.Reset(name, new TResetCommand<Obj::ICaptureParam>(*object)) && r;
        r = p.Metadata(name, object->GetInfo()) && r;
        return p.ValueChanged(name, *object) && r;
    };
    // Owned turns the ownership argument into the IDestroy that AddKind stores; a null one leaves
    // the object with the caller. The template argument is explicit because the object is handled
    // through its ICaptureParam interface here.
    return AddKind(id, kind, filter, Owned<Obj::ICaptureParam>(object, ownership));
}

// Declares a local named kind and fills it from the enclosing function's object, so it needs a
// parameter of that name and can be used once per scope. PiecesFn is called with the static type
// of object, which lets one template serve interfaces, wrappers and proxies. The ".info"
// description is separate from the pieces because its failure counts as a failed registration.
#define ORVEL_PARAM_KIND(Face, MakeFn, PiecesFn)                                                             \
    SKind kind;                                                                                              \
    kind.make = [&] { return m_builder->MakeFn(object, false, 0); };                                         \
    kind.descriptions = [&](CSubObjects& p, const std::string& name)                                         \
    { return p.ParamInfo(name + ".info", object->GetInfo()); };                                              \
    kind.subObjects = [&](CSubObjects& p, const std::string& name) { return PiecesFn(p, name, *object); };

bool CSkinModel::AddObject(const char* id, Obj::ICaptureParam* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_PARAM_KIND(Obj::ICaptureParam, CreateParamDynamicObject, WritableParamPieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

// A wrapper is also a connection to the thing it wraps. Besides the usual registration it goes on
// the model's list of connections, so that it can be disconnected before objects are deleted.
bool CSkinModel::AddObject(const char* id, TWrapper<double, Obj::IConstParamInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_PARAM_KIND(Obj::ICaptureParam, CreateParamDynamicObject, WritableParamPieces)
    const bool result = AddKind(id, kind, filter, Owned(object, ownership));
    // The object can still be used after a failed AddKind, since an owned one is kept by the model
    // whatever the result. Only ownership 1 counts as owned here.
    return AddExposedConnection(result, id, filter, object, ownership == 1);
}

// The proxy is registered as an ordinary parameter and then passed a second time as its own
// updater. AddKind is an argument of the outer call, so the registration is finished before the
// updater is considered.
bool CSkinModel::AddObject(const char* id, Obj::ICaptureParamProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_PARAM_KIND(Obj::ICaptureParam, CreateParamDynamicObject, WritableParamPieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureParamTimerProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    // The same object is passed twice, once as the value updater and once as the source of the
    // refresh time. AddTimerProxy extends kind before it registers, so kind must not be used again
    // with other facets.
    ORVEL_PARAM_KIND(Obj::ICaptureParam, CreateParamDynamicObject, WritableParamPieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureParam* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_PARAM_KIND(Obj::IConstCaptureParam, CreateConstParamDynamicObject, ConstParamPieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

// Read-only counterpart of the wrapper overload above: the parameter gets no gesture or reset
// actions, but its connection is recorded under the same ownership and exposure rules.
bool CSkinModel::AddObject(const char* id, TConstWrapper<double, Obj::IConstParamInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_PARAM_KIND(Obj::IConstCaptureParam, CreateConstParamDynamicObject, ConstParamPieces)
    return AddExposedConnection(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object,
                                ownership == 1);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureParamProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_PARAM_KIND(Obj::IConstCaptureParam, CreateConstParamDynamicObject, ConstParamPieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

// Read-only timer proxies still need the updater and the refresh time, because their value changes
// at the source even though the skin can't set it.
bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureParamTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_PARAM_KIND(Obj::IConstCaptureParam, CreateConstParamDynamicObject, ConstParamPieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

#undef ORVEL_PARAM_KIND

// The connection is recorded either because the model owns it, whatever the result, or because the
// registration succeeded and the filter exposes the object. A connection that isn't owned and was
// refused is left to the caller. The result is returned as it came in.
bool CSkinModel::AddExposedConnection(bool result, const char* id, ISkinModelExposure* filter,
                                      Core::IDisconnect* connection, bool owned)
{
    // A connection the model deletes is disconnected at teardown before anything
    // is deleted, also when its identifier was taken or refused: it may point at
    // an object that the model owns and deletes before it (a second object under
    // a taken identifier, whose text helper was made first, for instance).
    if (owned || (result && (filter == nullptr || filter->IsExposed(id))))
        m_connections.push_back(connection);
    return result;
}

// Registers a proxy that carries its own refresh time. It relies on registered instead of the
// return value: if the proxy is in the model but one sub-object failed, the updater is still added
// and the function returns false. AddExposedUpdater would add none in that case.
bool CSkinModel::AddTimerProxy(const char* id, SKind& kind, ISkinModelExposure* filter, Core::IDestroy* owned,
                               DataModel::IProxyValueUpdate* updater, System::IRefreshTime* refreshTime)
{
    // refreshTime is captured by value because the function is stored in the caller's kind, which
    // outlives this parameter. The false flag leaves the interface unowned by the dynamic object,
    // since owned already covers its lifetime.
    kind.extraFacets = [refreshTime](CDynamicObject& object)
    { object.AddTypedInterface<System::IRefreshTime>(refreshTime, false); };
    bool registered = false;
    const bool result = AddKind(id, kind, filter, owned, &registered);
    if (registered)
        AddProxyUpdater(updater);
    return result;
}

// Strings -------------------------------------------------------------------------------

#define ORVEL_VALUE_KIND(MakeFn, PiecesFn)                                                                   \
    SKind kind;                                                                                              \
    kind.make = [&] { return m_builder->MakeFn(object, false, 0); };                                         \
    kind.subObjects = [&](CSubObjects& p, const std::string& name) { return PiecesFn(p, name, *object); };

namespace
{

// The string pieces come from ConstString, which already includes the length, default, capturing
// state and metadata. It is told to leave out the change event, which is added once at the end,
// after the gesture and reset actions.
template <class Pieces, class String>
bool WritableStringPieces(Pieces& p, const std::string& id, String& string)
{
    bool r = p.ConstString(id, string, false);
    r = p.Gesture(id, string) && r;
    r = p.Reset(id, new TResetCommand<Obj::ICaptureString>(string)) && r;
    return p.ValueChanged(id, string) && r;
}

template <class Pieces, class String>
bool ConstStringPieces(Pieces& p, const std::string& id, String& string)
{
    // With true, ConstString adds ".value_changed" itself, so nothing remains to be added for a
    // read-only string.
    return p.ConstString(id, string, true);
}

// Curves, surfaces, custom properties and groups: the gesture state, the
// metadata, for writable ones the gesture and reset actions, the change event.
template <class Reset, class Pieces, class Object>
bool WritableValuePieces(Pieces& p, const std::string& id, Object& object)
{
    // Reset has to be named by the caller, while the other template arguments follow from the
    // call. As with parameters, each piece runs before its result is combined, so one failure
    // doesn't stop the rest.
    bool r = p.Capturing(id, object);
    r = p.Metadata(id, object.GetInfo()) && r;
    r = p.Gesture(id, object) && r;
    r = p.Reset(id, new TResetCommand<Reset>(object)) && r;
    return p.ValueChanged(id, object) && r;
}

template <class Pieces, class Object>
bool ConstValuePieces(Pieces& p, const std::string& id, Object& object)
{
    bool r = p.Capturing(id, object);
    r = p.Metadata(id, object.GetInfo()) && r;
    return p.ValueChanged(id, object) && r;
}

// This and the next two helpers fix the reset interface, which leaves a function that
// ORVEL_VALUE_KIND can call with deduced arguments only.
template <class Pieces, class Object>
bool WritableCurvePieces(Pieces& p, const std::string& id, Object& object)
{
    return WritableValuePieces<Obj::ICaptureCurve>(p, id, object);
}
template <class Pieces, class Object>
bool WritableSurfacePieces(Pieces& p, const std::string& id, Object& object)
{
    return WritableValuePieces<Obj::ICaptureSurface>(p, id, object);
}
template <class Pieces, class Object>
bool WritablePropertyPieces(Pieces& p, const std::string& id, Object& object)
{
    return WritableValuePieces<Obj::ICaptureCustomProperty>(p, id, object);
}

} // namespace

bool CSkinModel::AddObject(const char* id, Obj::ICaptureString* object, ISkinModelExposure* filter,
                           int ownership)
{
    // ORVEL_VALUE_KIND leaves kind.descriptions empty, so AddKind skips that step and a string has
    // no ".info" object. Like the parameter macro it uses the local object by reference and
    // declares kind.
    ORVEL_VALUE_KIND(CreateStringDynamicObject, WritableStringPieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

// The wrapped string follows the rules of the wrapped parameter: an owned wrapper is recorded as a
// connection even if its identifier was taken.
bool CSkinModel::AddObject(const char* id, TWrapper<const char*, Obj::IConstStringInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(CreateStringDynamicObject, WritableStringPieces)
    return AddExposedConnection(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object,
                                ownership == 1);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureStringProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(CreateStringDynamicObject, WritableStringPieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureStringTimerProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(CreateStringDynamicObject, WritableStringPieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureString* object, ISkinModelExposure* filter,
                           int ownership)
{
    // The builder function and the set of pieces have to match: a constant string gets the
    // constant dynamic object together with the pieces that need no write access.
    ORVEL_VALUE_KIND(CreateConstStringDynamicObject, ConstStringPieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, TConstWrapper<const char*, Obj::IConstStringInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(CreateConstStringDynamicObject, ConstStringPieces)
    return AddExposedConnection(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object,
                                ownership == 1);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureStringProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(CreateConstStringDynamicObject, ConstStringPieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureStringTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(CreateConstStringDynamicObject, ConstStringPieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

// Curves and surfaces ----------------------------------------------------------------------

#define ORVEL_CURVE_INFOS                                                                                    \
    kind.descriptions = [&](CSubObjects& p, const std::string& name) {                                       \
        return p.AxisInfos(name, {&object->GetInfo().GetXInfo(), &object->GetInfo().GetYInfo()});            \
    };
// The axis order matters, because AxisInfos assigns ".x_info", ".y_info" and ".z_info" by
// position. A surface passes three descriptions and a curve two, so "map" gets "map.z_info" only
// as a surface.
#define ORVEL_SURFACE_INFOS                                                                                  \
    kind.descriptions = [&](CSubObjects& p, const std::string& name)                                         \
    {                                                                                                        \
        const Obj::IConstSurfaceInfo& info = object->GetInfo();                                              \
        return p.AxisInfos(name, {&info.GetXInfo(), &info.GetYInfo(), &info.GetZInfo()});                    \
    };

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCurve* object, ISkinModelExposure* filter,
                           int ownership)
{
    // Writable curves use the serializable dynamic object, constant ones the plain one. The second
    // macro adds to the kind declared by the first and so must follow it.
    ORVEL_VALUE_KIND(MakeSerializableCurveDynamicObject, WritableCurvePieces)
    ORVEL_CURVE_INFOS
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCurveProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableCurveDynamicObject, WritableCurvePieces)
    ORVEL_CURVE_INFOS
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCurveTimerProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableCurveDynamicObject, WritableCurvePieces)
    ORVEL_CURVE_INFOS
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCurve* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeCurveDynamicObject, ConstValuePieces)
    ORVEL_CURVE_INFOS
    return AddKind(id, kind, filter, Owned(object, ownership));
}

// A wrapped function is read-only, so it gets the constant curve pieces, and its connection is
// recorded as for wrapped parameters and strings.
bool CSkinModel::AddObject(const char* id,
                           TConstWrapper<const Math::IFunction&, Obj::IConstCurveInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeCurveDynamicObject, ConstValuePieces)
    ORVEL_CURVE_INFOS
    return AddExposedConnection(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object,
                                ownership == 1);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCurveProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeCurveDynamicObject, ConstValuePieces)
    ORVEL_CURVE_INFOS
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCurveTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeCurveDynamicObject, ConstValuePieces)
    ORVEL_CURVE_INFOS
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureSurface* object, ISkinModelExposure* filter,
                           int ownership)
{
    // Surfaces repeat the curve pattern with a third axis. If one axis description can't be
    // registered, AddKind returns false and the capturing, metadata and action pieces aren't made.
    ORVEL_VALUE_KIND(MakeSerializableSurfaceDynamicObject, WritableSurfacePieces)
    ORVEL_SURFACE_INFOS
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureSurfaceProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableSurfaceDynamicObject, WritableSurfacePieces)
    ORVEL_SURFACE_INFOS
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureSurfaceTimerProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableSurfaceDynamicObject, WritableSurfacePieces)
    ORVEL_SURFACE_INFOS
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureSurface* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSurfaceDynamicObject, ConstValuePieces)
    ORVEL_SURFACE_INFOS
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id,
                           TConstWrapper<const Math::IBinaryFunction&, Obj::IConstSurfaceInfo>* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeSurfaceDynamicObject, ConstValuePieces)
    ORVEL_SURFACE_INFOS
    return AddExposedConnection(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object,
                                ownership == 1);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureSurfaceProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    ORVEL_VALUE_KIND(MakeSurfaceDynamicObject, ConstValuePieces)
    ORVEL_SURFACE_INFOS
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureSurfaceTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    // The axis descriptions are added before the sub-objects here too, and the updater is added
    // only if both the surface and all three axes were registered.
    ORVEL_VALUE_KIND(MakeSurfaceDynamicObject, ConstValuePieces)
    ORVEL_SURFACE_INFOS
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

#undef ORVEL_CURVE_INFOS
#undef ORVEL_SURFACE_INFOS

// Custom properties ----------------------------------------------------------------------------

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCustomProperty* object, ISkinModelExposure* filter,
                           int ownership)
{
    // Custom properties have no axes or limits, so no descriptions are set. Their pieces are the
    // capturing state, metadata, gesture and reset actions and the change event.
    ORVEL_VALUE_KIND(MakeSerializableCustomPropertyDynamicObject, WritablePropertyPieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCustomPropertyProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableCustomPropertyDynamicObject, WritablePropertyPieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::ICaptureCustomPropertyTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeSerializableCustomPropertyDynamicObject, WritablePropertyPieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCustomProperty* object,
                           ISkinModelExposure* filter, int ownership)
{
    // Without write access only the capturing state, metadata and change event remain, and the
    // plain dynamic object replaces the serializable one.
    ORVEL_VALUE_KIND(MakeCustomPropertyDynamicObject, ConstValuePieces)
    return AddKind(id, kind, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCustomPropertyProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    ORVEL_VALUE_KIND(MakeCustomPropertyDynamicObject, ConstValuePieces)
    return AddExposedUpdater(AddKind(id, kind, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstCaptureCustomPropertyTimerProxy* object,
                           ISkinModelExposure* filter, int ownership)
{
    // The last kind uses the same timer path as the others: the refresh time joins the dynamic
    // object first, and the updater follows only after a registration.
    ORVEL_VALUE_KIND(MakeCustomPropertyDynamicObject, ConstValuePieces)
    return AddTimerProxy(id, kind, filter, Owned(object, ownership), object, object);
}

#undef ORVEL_VALUE_KIND

} // namespace Orvel::AppEngine
