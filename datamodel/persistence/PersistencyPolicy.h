#pragma once

// The save and restore decisions of model objects. Every save or restore runs
// in a context named by the attribute "ApplicativeContext" of the stream's
// context ("Init", "Preset", "Undo"); an object's metadata may restrict it:
//
//   "persistent"              number  0: never saved nor restored
//   "persistence_context"     text    context list where it is saved and restored (none: all)
//   "locked"                  number  exactly 1: locked
//   "lock_context"            text    context list where a lock holds (none: "Preset")
//   "persistent_when_default" number  0: left out of full saves while at its default
//
// A context list is items separated by ';', compared byte for byte (no case
// folding, no trimming). A '-' as the very first character selects every
// context but the listed ones, a '+' or no sign exactly the listed ones; the
// empty list selects nothing and "-" everything. A context attribute
// "Incremental" of "true" or "1" marks an incremental save, which writes
// objects at their default too.
//
// The decisions depend only on their arguments; any thread may ask.

namespace Orvel::Core
{
class IConstNamedAttributes;
}

namespace Orvel::Runtime
{
class INamedObjectsFactory;
}

namespace Orvel::DataModel
{

class IConstObjectInfo;

class IDataModelPersistencyPolicy
{
public:
    // Whether the object takes part in persistence for a context given by name;
    // without a name only "persistent" counts. Locks play no part.
    virtual bool IsPersistent(const IConstObjectInfo* info, const char* contextName) const = 0;
    // Whether one metadata item of an object is written with it: every item but
    // "locked" is; "locked" is not written where the lock holds.
    virtual bool ShouldSaveMetadataItem(const Core::IConstNamedAttributes* context,
                                        const Runtime::INamedObjectsFactory* metadata,
                                        const char* itemName) const = 0;
    // Whether one metadata item is read back; the same rule as saving.
    virtual bool ShouldRestoreMetadataItem(const Core::IConstNamedAttributes* context,
                                           const Runtime::INamedObjectsFactory* metadata,
                                           const char* itemName) const = 0;
    // Whether the object is written. `skipIfDefault`, when given, receives true
    // when the writer must leave the object out while it holds its default.
    virtual bool ShouldSave(const Core::IConstNamedAttributes* context, const IConstObjectInfo* info,
                            bool* skipIfDefault) const = 0;
    // Whether the object is read back; a lock that holds in the context keeps
    // the object's value.
    virtual bool ShouldRestore(const Core::IConstNamedAttributes* context,
                               const IConstObjectInfo* info) const = 0;

    virtual ~IDataModelPersistencyPolicy() = default;
};

class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy
{
public:
    bool IsPersistent(const IConstObjectInfo* info, const char* contextName) const override;
    bool ShouldSaveMetadataItem(const Core::IConstNamedAttributes* context,
                                const Runtime::INamedObjectsFactory* metadata,
                                const char* itemName) const override;
    bool ShouldRestoreMetadataItem(const Core::IConstNamedAttributes* context,
                                   const Runtime::INamedObjectsFactory* metadata,
                                   const char* itemName) const override;
    bool ShouldSave(const Core::IConstNamedAttributes* context, const IConstObjectInfo* info,
                    bool* skipIfDefault) const override;
    bool ShouldRestore(const Core::IConstNamedAttributes* context,
                       const IConstObjectInfo* info) const override;
};

// The process-wide policy, made on first use (once, even when threads race) and
// kept to process exit. Never null.
IDataModelPersistencyPolicy* GetDefaultPersistencyPolicy();

// Whether `contextName` is selected by the context list (see above). A null or
// empty name is an item of no list; a null list is the empty list.
bool MatchesContextList(const char* contextName, const char* list);

} // namespace Orvel::DataModel
