#pragma once

// Thread-safe capture objects: the capture objects of the model for values that
// several threads touch (the items of a shared metadata store). Every event
// provider is a System::CMTEventProvider, and every change (SetValue,
// SetInnerValue, Capture, Release) runs with the store's lock held, its
// listeners included. Listeners may therefore call back into any object of the
// same store on the same thread (the lock is re-entrant); a listener that waits
// for another thread needing that lock deadlocks.
//
// Reads (GetValue, IsCaptured, GetInfo, GetValueText) take no lock. A
// parameter's value and every object's captured flag sit in atomic storage:
// reading them on any thread (an audio thread included) is wait-free and gives
// a value that was stored. A text pointer or a reference to a held curve,
// surface or property value stays valid only until the next change: a reader
// on another thread holds the store's lock while it uses one, or goes through
// a cross-thread proxy.
//
// The lock is not owned and must outlive the object.

#include "datamodel/capture/objects/CaptureObject.h"

namespace Orvel::DataModel::Objects
{

using CMTCaptureParamBase = TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>;
using CMTCaptureStringBase = TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>;
using CMTCaptureCurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>;
using CMTCaptureSurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>;
using CMTCaptureCustomPropertyBase =
    TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>;

// A parameter that always clamps to its description's range, as the range is
// at the time of the call (there is no switch to turn clamping off).
class CMTCaptureParam : public CMTCaptureParamBase
{
public:
    // The value starts at 0 (the default of the fresh description).
    explicit CMTCaptureParam(Core::ILock* lock);
    ~CMTCaptureParam() override;

protected:
    void ApplyValue(double value) override;

private:
    void OnInfoChanged();

    Core::TCommand<CMTCaptureParam> m_infoCommand{this, &CMTCaptureParam::OnInfoChanged};
};

// A text; starts as a copy of its description's default ("" for a fresh one).
class CMTCaptureString : public virtual CMTCaptureStringBase
{
public:
    explicit CMTCaptureString(Core::ILock* lock);

protected:
    // Stores a text that differs from the current one and notifies.
    virtual void StoreText(const char* text);
    void ApplyValue(const char* text) override;
};

// A curve; starts with a copy of the identity function of its own.
class CMTCaptureCurve : public virtual CMTCaptureCurveBase
{
public:
    explicit CMTCaptureCurve(Core::ILock* lock);
};

// A surface; starts with a copy of its description's default surface.
class CMTCaptureSurface : public virtual CMTCaptureSurfaceBase
{
public:
    explicit CMTCaptureSurface(Core::ILock* lock);
};

// A custom property; starts with a copy of its description's default value.
// Assigning stores a clone of a value that differs by the held value's own
// comparison (no initialiser: nothing of the store prepares its values).
class CMTCaptureCustomProperty : public virtual CMTCaptureCustomPropertyBase
{
public:
    explicit CMTCaptureCustomProperty(Core::ILock* lock);
};

} // namespace Orvel::DataModel::Objects
