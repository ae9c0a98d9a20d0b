#pragma once

// The common part of every description of a data-model object (parameters,
// strings, curves, surfaces, custom properties, buses, products, actions): a
// name, a free description text, optional metadata and a changed event.
//
// Every write operation, here and in every derived description, follows one
// order: (1) change the stored values, (2) fire the changed event once,
// synchronously on the calling thread, (3) only then delete the metadata object
// that was replaced. Listeners never see a half-copied description, and
// metadata they still hold from the previous state stays alive while they run.
//
// No lock: a description is used on the thread that owns its model object.

#include "core/threads/EventProvider.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/base/Ownership.h"
#include "core/objects/TypeInfo.h"

namespace Orvel::DataModel
{

class IConstObjectInfo
{
public:
    // Never null: "" when unset.
    virtual const char* GetName() const = 0;
    // Never null: "" when unset.
    virtual const char* GetDescription() const = 0;
    // The metadata of the described object; null when it has none. Owned by the description.
    virtual const Runtime::IClonableNamedObjectsFactory* GetUserData() const = 0;
    // Fires after every change of the description; lives as long as the description.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;

    virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    // Copies the text (null clears it); passing the stored pointer keeps it. Always fires.
    virtual void SetName(const char* name) = 0;
    virtual void SetDescription(const char* text) = 0;
    // Stores a clone of `data` (null: no metadata); fires; then deletes the replaced metadata.
    virtual void SetUserData(const Runtime::IClonableNamedObjectsFactory* data) = 0;
    // Name, description and a clone of the other's metadata; fires once; then
    // deletes the replaced metadata.
    virtual void CopyFrom(const IConstObjectInfo& other) = 0;

    ~IObjectInfo() override = default;
};

class CObjectInfo : public virtual IObjectInfo, public virtual IConstObjectInfo
{
public:
    // Null texts stay unset; non-null metadata is cloned.
    explicit CObjectInfo(const char* name = nullptr, const char* description = nullptr,
                         const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    // Copies other's texts as read (an unset text becomes "") and clones its metadata.
    explicit CObjectInfo(const IConstObjectInfo& other);
    // Copies the stored texts (unset stays unset) and clones the metadata.
    CObjectInfo(const CObjectInfo& other);
    // Frees the texts and owned metadata; fires nothing.
    ~CObjectInfo() override;

    // A full copy through CopyFrom (fires once).
    virtual CObjectInfo& operator=(const CObjectInfo& other);
    // Copies name and description, keeps the metadata; fires once.
    virtual void CopyFromKeepingUserData(const IConstObjectInfo& other);
    // Byte comparison of names and of descriptions (unset reads as ""); metadata is not compared.
    virtual bool HasSameNameAndDescription(const IConstObjectInfo& other) const;

    const char* GetName() const override;
    const char* GetDescription() const override;
    const Runtime::IClonableNamedObjectsFactory* GetUserData() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    void SetName(const char* name) override;
    void SetDescription(const char* text) override;
    void SetUserData(const Runtime::IClonableNamedObjectsFactory* data) override;
    void CopyFrom(const IConstObjectInfo& other) override;

    // Stores `data` itself, without cloning; the description deletes it later
    // only when `owned`. Fires; then deletes the replaced metadata unless it is `data`.
    void AttachUserData(Runtime::IClonableNamedObjectsFactory* data, bool owned);

protected:
    // For derived write operations, which notify once themselves.
    void NotifyChanged() const;
    void CopyNameAndDescriptionSilently(const IConstObjectInfo& other);
    // Name, description and a clone of the other's metadata, without firing.
    // Returns the replaced metadata for the caller to delete after its
    // notification (null when none, not owned, or the same object).
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory* CopySilently(const IConstObjectInfo& other);
    // Stores `data` with the flag, without firing; returns as CopySilently.
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory*
    ReplaceUserDataSilently(const Runtime::IClonableNamedObjectsFactory* data, bool owned);

private:
    mutable Core::CEventProvider m_changedEvent;
    char* m_name = nullptr;
    char* m_description = nullptr;
    Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> m_userData{nullptr, false};
};

} // namespace Orvel::DataModel

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IConstObjectInfo, "IConstObjectInfo",
                        "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}");
