/*
 * Builds the interfaces of model proxies by combining a model object's own interface with update
 * control and, for the timer forms, a refresh period. Every combination uses virtual inheritance,
 * so a proxy reached along several paths still has one model interface and one update interface.
 * The aliases then instantiate the four templates for params, strings, curves, surfaces and custom
 * properties, each with a read-only and a writable form. The type information at the end gives the
 * plain forms, not the timer forms, a name and an identifier.
 */
#pragma once

// The faces of proxies that keep a local copy of a model object owned by
// another thread, and the identifiers under which the cross-thread proxy
// factory hands proxies out.

#include "core/RefreshTime.h"
#include "core/TypeInfo.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel
{

// Does not depend on the model type, so code that only drives updates can hold proxies of
// different objects through this one interface.
class IProxyValueUpdate
{
public:
    // Delivers the pending value and description changes to the proxy's
    // listeners, on the calling thread (nothing while updates are disabled).
    virtual void Update() = 0;
    // While disabled, reads return the last copy and Update delivers nothing;
    // pending changes wait for the next Update after enabling again.
    virtual void EnableUpdate(bool enabled) = 0;

    // Virtual because a proxy may be deleted through this interface; without it such a delete
    // would be undefined behaviour.
    virtual ~IProxyValueUpdate() = default;
};

// Adds no members: an implementer supplies the model's reading methods plus Update and
// EnableUpdate. Both bases are virtual because the writable and the timer forms each build on this
// template and meet again in one class.
template <typename ConstObject>
class TIConstCaptureObjectProxy : public virtual ConstObject, public virtual IProxyValueUpdate
{
};

// Being derived from the read-only proxy, a writable proxy converts implicitly to it: an
// ICaptureParamProxy can be passed where an IConstCaptureParamProxy is expected, but not the other
// way round.
template <typename ConstObject, typename Object>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<ConstObject>, public virtual Object
{
};

// Proxies that refresh their copy on a timer of the thread that reads them.
template <typename ConstObject>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<ConstObject>,
                                       public virtual System::IRefreshTime
{
};

// Closes a diamond: both bases contain TIConstCaptureObjectProxy<ConstObject>. Virtual inheritance
// merges the two into one, so a single override of Update serves both paths and the conversion to
// IProxyValueUpdate stays unambiguous. This works only while both bases are given the same
// ConstObject.
template <typename ConstObject, typename Object>
class TICaptureObjectTimerProxy : public virtual TICaptureObjectProxy<ConstObject, Object>,
                                  public virtual TIConstCaptureObjectTimerProxy<ConstObject>
{
};

namespace Objects
{
using IConstCaptureParamProxy = TIConstCaptureObjectProxy<IConstCaptureParam>;
using ICaptureParamProxy = TICaptureObjectProxy<IConstCaptureParam, ICaptureParam>;
using IConstCaptureStringProxy = TIConstCaptureObjectProxy<IConstCaptureString>;
using ICaptureStringProxy = TICaptureObjectProxy<IConstCaptureString, ICaptureString>;
using IConstCaptureCurveProxy = TIConstCaptureObjectProxy<IConstCaptureCurve>;
using ICaptureCurveProxy = TICaptureObjectProxy<IConstCaptureCurve, ICaptureCurve>;
using IConstCaptureSurfaceProxy = TIConstCaptureObjectProxy<IConstCaptureSurface>;
using ICaptureSurfaceProxy = TICaptureObjectProxy<IConstCaptureSurface, ICaptureSurface>;
using IConstCaptureCustomPropertyProxy = TIConstCaptureObjectProxy<IConstCaptureCustomProperty>;
using ICaptureCustomPropertyProxy = TICaptureObjectProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>;

using IConstCaptureParamTimerProxy = TIConstCaptureObjectTimerProxy<IConstCaptureParam>;
using ICaptureParamTimerProxy = TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam>;
using IConstCaptureStringTimerProxy = TIConstCaptureObjectTimerProxy<IConstCaptureString>;
using ICaptureStringTimerProxy = TICaptureObjectTimerProxy<IConstCaptureString, ICaptureString>;
using IConstCaptureCurveTimerProxy = TIConstCaptureObjectTimerProxy<IConstCaptureCurve>;
using ICaptureCurveTimerProxy = TICaptureObjectTimerProxy<IConstCaptureCurve, ICaptureCurve>;
using IConstCaptureSurfaceTimerProxy = TIConstCaptureObjectTimerProxy<IConstCaptureSurface>;
using ICaptureSurfaceTimerProxy = TICaptureObjectTimerProxy<IConstCaptureSurface, ICaptureSurface>;
using IConstCaptureCustomPropertyTimerProxy = TIConstCaptureObjectTimerProxy<IConstCaptureCustomProperty>;
using ICaptureCustomPropertyTimerProxy =
    TICaptureObjectTimerProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>;
} // namespace Objects

} // namespace Orvel::DataModel

// These stand at global scope, hence the fully qualified names. An alias is not a type of its own,
// so the information belongs to the template instantiation behind it. The writable and read-only
// forms carry different identifiers, and a new entry needs a fresh one.
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureParamProxy, "ICaptureParamProxy",
                        "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureParamProxy, "IConstCaptureParamProxy",
                        "{BAC12AE3-7DDA-424B-A108-5576161281A6}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureStringProxy, "ICaptureStringProxy",
                        "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureStringProxy, "IConstCaptureStringProxy",
                        "{38FB6757-9CDB-44F1-AAF0-873477AE0819}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureCurveProxy, "ICaptureCurveProxy",
                        "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureCurveProxy, "IConstCaptureCurveProxy",
                        "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureSurfaceProxy, "ICaptureSurfaceProxy",
                        "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureSurfaceProxy, "IConstCaptureSurfaceProxy",
                        "{91338A77-B291-40CF-8C1F-05E09722D0B5}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::ICaptureCustomPropertyProxy, "ICaptureCustomPropertyProxy",
                        "{2224A92F-9E26-465A-910E-FEF1186B5FF1}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstCaptureCustomPropertyProxy,
                        "IConstCaptureCustomPropertyProxy", "{EF6F657A-84DA-4B14-B207-16850C0956A4}");

