#pragma once

// The capture object of a custom property: its value is an
// IDynamicPropertyValue, which the owner of the property may want prepared
// before it is stored (a plug-in initialising a state, for instance). Given an
// initialiser factory, the property asks it for an initialiser on the first
// assignment, binds it to the description once, and from then on stores an
// initialised copy of every assigned value. Single-thread: no lock.

#include "core/base/Command.h"
#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel::Objects
{

// Prepares newly made property values in place; bound to the property's
// description before the first value it prepares.
class ICustomPropertyInit : public virtual Core::TIConnect<const IConstCustomPropertyInfo>,
                            public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{
};

class ICustomPropertyInitFactory
{
public:
    // A new initialiser owned by the caller, or null when there is none to give.
    virtual ICustomPropertyInit* CreateInit() = 0;
    virtual ~ICustomPropertyInitFactory() = default;
};

using CCaptureCustomPropertyBase = TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider>;

class CCaptureCustomProperty : public virtual CCaptureCustomPropertyBase
{
public:
    // The factory (may be null) is not owned and must outlive the property.
    explicit CCaptureCustomProperty(ICustomPropertyInitFactory* initFactory = nullptr);
    CCaptureCustomProperty(const CCaptureCustomProperty&) = delete;
    CCaptureCustomProperty& operator=(const CCaptureCustomProperty&) = delete;
    // Deletes the initialiser.
    ~CCaptureCustomProperty() override;

    // A custom property has no text form: does nothing.
    void SetValueFromText(const char* text) override;

    bool HasInitializer() const { return m_init != nullptr; }

protected:
    // Without an initialiser (no factory, or the factory gave none: it is asked
    // again next time), stores a clone of a differing value. With one, runs it
    // on a new copy and stores that copy; the value-changed event fires only
    // when the copy differs from the current value. SetInnerValue never runs
    // the initialiser.
    void ApplyValue(const IDynamicPropertyValue& value) override;

private:
    ICustomPropertyInitFactory* const m_initFactory;
    ICustomPropertyInit* m_init = nullptr;
};

} // namespace Orvel::DataModel::Objects
