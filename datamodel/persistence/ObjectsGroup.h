#pragma once

// Groups of model objects (parameters, strings, curves, surfaces, custom
// properties and other groups) treated as one object: saved, restored and reset
// together, one user gesture over all of them, one change event for any of
// them. A group does not own its members, which must outlive their membership.
//
// A group never contains itself, directly or through nested groups: resetting,
// testing and storing a group walk its members recursively, so such a member
// is refused when it is added.
//
// No lock: a group is used on the thread that owns its members.

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ObjectInfo.h"

namespace Orvel::DataModel
{

class IConstObjectsGroup
{
public:
    virtual const IConstObjectInfo& GetInfo() const = 0;
    // The same description as GetInfo.
    virtual const IConstObjectInfo& GetConstInfo() const = 0;
    // The members by name, in the order they were added. Members join and
    // leave only through IObjectsGroup, which refuses a group inside itself.
    virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;

    virtual ~IConstObjectsGroup() = default;
};

class IObjectsGroup : public virtual IConstObjectsGroup
{
public:
    // Resets every member to its description's default, nested groups included,
    // in the members' order.
    virtual void ResetToDefault() = 0;
    // Adds a member without taking it over. False when the name is null or
    // taken (the first member stays), the object is null, or the object is
    // this group or a group that holds it.
    virtual bool AddObject(const char* name, Runtime::IDynamicObject* object) = 0;
    virtual void RemoveObject(const char* name) = 0;
};

class CObjectsGroup : public virtual IObjectsGroup,
                      public virtual Core::ICapture,
                      public virtual Core::IValueChangedEventProvider,
                      public virtual Core::IDisconnect
{
public:
    // An empty group without name.
    CObjectsGroup();
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;
    // Lets go of every member (their listeners are removed).
    ~CObjectsGroup() override;

    // For the group's creator, which names it.
    CObjectInfo& GetWritableInfo() { return m_info; }

    const IConstObjectInfo& GetInfo() const override { return m_info; }
    const IConstObjectInfo& GetConstInfo() const override { return m_info; }
    const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return m_members; }

    void ResetToDefault() override;
    bool AddObject(const char* name, Runtime::IDynamicObject* object) override;
    void RemoveObject(const char* name) override;

    // Capture and Release of every member that can be captured; the group's own
    // capture event fires when the first member starts a gesture and its
    // release event when the last one ends it.
    void Capture() override;
    void Release() override;
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captureCount > 0; }

    // Fires when any member's value changes.
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

    // Lets go of every member.
    void Disconnect() override;

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    // Whether `object` is this group or holds it, at any depth.
    bool WouldContainItself(const Runtime::IDynamicObject& object) const;
    void OnMemberAdded(Entry& entry);
    void OnMemberRemoved(Entry& entry);
    void OnMemberChanged();
    void OnMemberCaptured();
    void OnMemberReleased();

    CObjectInfo m_info;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    Core::TArgCommand<CObjectsGroup, Entry&> m_addedCommand{this, &CObjectsGroup::OnMemberAdded};
    Core::TArgCommand<CObjectsGroup, Entry&> m_removedCommand{this, &CObjectsGroup::OnMemberRemoved};
    Core::TCommand<CObjectsGroup> m_changedForwarder{this, &CObjectsGroup::OnMemberChanged};
    Core::TCommand<CObjectsGroup> m_captureForwarder{this, &CObjectsGroup::OnMemberCaptured};
    Core::TCommand<CObjectsGroup> m_releaseForwarder{this, &CObjectsGroup::OnMemberReleased};
    std::int32_t m_captureCount = 0;
    // Last: destroyed first, so that its removals still find the events above.
    Runtime::CDynamicObjectsDictionary m_members;
};

// Resetting any model object to its description's default. First match: a
// group resets all its members; otherwise the first facet found in the order
// parameter, string, custom property, curve, surface. False for an object with
// none of these facets (nothing changes).
bool ResetObjectToDefault(Runtime::IDynamicObject* object);
// Every one of the five value facets the object has, in the order parameter,
// string, curve, surface, custom property; then, for a group, every member
// recursively. True when any facet was reset or the object is a group.
bool ResetObjectTreeToDefault(Runtime::IDynamicObject* object);

// Whether an object holds its default: the first read-only facet found, in the
// order parameter, string, curve, surface, custom property, group, decides; an
// object with none of them is not at its default.
bool IsObjectAtDefault(const Runtime::IDynamicObject* object);
// Every member at its default (stops at the first that is not); an empty group is.
bool IsGroupAtDefault(const IConstObjectsGroup* group);

} // namespace Orvel::DataModel

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IConstObjectsGroup, "IConstObjectsGroup",
                        "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IObjectsGroup, "IObjectsGroup",
                        "{12663D68-42B5-49C5-B0FD-980E2E9CC844}");
