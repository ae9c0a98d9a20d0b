#pragma once

// The faces of the model's value objects: a value with a change event, the
// state of a user's edit gesture ("capture": it begins when a control grabs the
// value, on mouse down for instance, and ends with the release), and a
// description. Controls, links, timers and proxies see only these interfaces.
//
// Kinds and their value type T: parameters (double), strings (const char*,
// null allowed), curves (const Math::IFunction&), surfaces
// (const Math::IBinaryFunction&) and custom properties
// (const IDynamicPropertyValue&). Values handed out stay valid until the next
// change of the object.

#include "core/threads/EventProvider.h"
#include "core/objects/TypeInfo.h"

namespace Orvel::Core
{

template <typename T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
};

template <typename T>
class TIValue : public virtual TIConstValue<T>
{
public:
    // Listeners of the value-changed event run before this returns, on the
    // calling thread; they fire only when the value really changed.
    virtual void SetValue(T value) = 0;
};

class IConstCapture
{
public:
    virtual IEventProvider& GetCaptureEvent() const = 0;
    virtual IEventProvider& GetReleaseEvent() const = 0;
    virtual bool IsCaptured() const = 0;

    virtual ~IConstCapture() = default;
};

// The gesture is a two-state flag: a second Capture while captured and a
// Release while idle do nothing and fire nothing (there is no nesting count).
class ICapture : public virtual IConstCapture
{
public:
    virtual void Capture() = 0;
    virtual void Release() = 0;
};

} // namespace Orvel::Core

namespace Orvel::DataModel
{

template <typename T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

template <typename T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
};

template <typename T, typename Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    // The description owned by the object.
    virtual const Info& GetInfo() const = 0;
    // The same description object as GetInfo.
    virtual const Info& GetObjectInfo() const = 0;
    // A new zero-terminated text (delete[] by the caller): for parameters the
    // converter's text plus " " and the unit when there is one, for strings a
    // copy of the text, for the other kinds the description's name.
    virtual const char* GetValueText() const = 0;
};

template <typename T, typename Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>, public virtual TICaptureValue<T>
{
public:
    // Parameters parse and clamp, strings take the text, the other kinds ignore it.
    virtual void SetValueFromText(const char* text) = 0;
};

} // namespace Orvel::DataModel

namespace Orvel::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Orvel::Math

namespace Orvel::DataModel::Objects
{

class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

using ICaptureParam = TICaptureObject<double, IConstParamInfo>;
using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureString = TICaptureObject<const char*, IConstStringInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, IConstStringInfo>;
using ICaptureCurve = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using ICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using ICaptureCustomProperty = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using IConstCaptureCustomProperty = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

} // namespace Orvel::DataModel::Objects

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureParam, "ICaptureParam",
                        "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureParam, "IConstCaptureParam",
                        "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureString, "ICaptureString",
                        "{1D41C51D-D802-4836-BFC9-14D33EDE6974}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureString, "IConstCaptureString",
                        "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureCurve, "ICaptureCurve",
                        "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureCurve, "IConstCaptureCurve",
                        "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureSurface, "ICaptureSurface",
                        "{98B642F9-935C-4f63-94FD-66A23E6E11B2}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureSurface, "IConstCaptureSurface",
                        "{72BCFC64-1048-4321-BA13-3A56808BD2F3}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureCustomProperty, "ICaptureCustomProperty",
                        "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureCustomProperty, "IConstCaptureCustomProperty",
                        "{3DBC9638-F75F-40c4-866D-74377031ECC8}");

#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel
{

// Capture objects that stand in front of other objects and can be cut off them.
template <typename T, typename Info>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, Info>, public virtual Core::IDisconnect
{
};

template <typename T, typename Info>
class TICaptureObjectWrapper : public virtual TICaptureObject<T, Info>, public virtual Core::IDisconnect
{
};

} // namespace Orvel::DataModel
ORVEL_DECLARE_TYPE_INFO(Orvel::Core::IConstCapture, "IConstCapture", "{40047891-EDD1-426A-877A-93CEEF991585}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Core::ICapture, "ICapture", "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}");
