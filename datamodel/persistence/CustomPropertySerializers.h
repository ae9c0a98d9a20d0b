#pragma once

// Serialisers and file facets of custom properties, whose values may finish
// loading after they were read (a hosted plug-in state restored on a
// background thread): the delay-load handler follows such a value and sets the
// completed value on the property, on the thread that owns the property.

#include "core/threads/EventProvider.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/persistence/ModelValueSerializers.h"
#include "datamodel/persistence/PropertyValueFiles.h"

#include <memory>
#include <mutex>

namespace Orvel::DataModel
{

// Follows one value at a time. When the followed value completes, the
// completed value is set on the property: at once when there is no owner
// invoker or the load ends on the owner thread, otherwise through a command
// posted to the owner invoker. Deleting the handler cancels the registration,
// drops a completed value not yet applied and turns an application already
// posted into nothing, so a load that ends later never reaches the property.
// The handler is deleted on the owner thread, where posted applications run.
class CCustomPropertyDelayLoadHandler : public virtual Core::TIArgCommand<Objects::IDynamicPropertyValue*>
{
public:
    // The property and the invoker (may be null) are not owned and outlive the handler.
    CCustomPropertyDelayLoadHandler(Objects::ICaptureCustomProperty& object, System::IThreadInvoker* invoker);
    CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
    CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;
    ~CCustomPropertyDelayLoadHandler() override;

    // Drops the registration with an earlier value; registers with `value` when
    // it is still loading (it answers IPendingPropertyValueLoad). Null only drops.
    // Called with a new value before it is stored, so that a load that ends while
    // it is being stored is not missed.
    void AttachPluginExtension(Objects::IDynamicPropertyValue* value);
    // The completion: takes over `completed` (may be null) and applies it.
    void Execute(Objects::IDynamicPropertyValue* completed) override;

    // Fires after each application, on the thread that applied it.
    Core::IEventProvider& GetAppliedEvent() { return m_event; }
    // Whether a completed value was set on the property.
    bool HasAppliedValue() const { return m_applied; }

private:
    // What a posted application shares with the handler: the handler itself
    // while it lives, and the completed value waiting to be set.
    struct CShared
    {
        std::recursive_mutex mutex;
        CCustomPropertyDelayLoadHandler* owner = nullptr;
        std::unique_ptr<Objects::IDynamicPropertyValue> completed;
    };
    class CApplyCommand;

    void Apply();

    Objects::ICaptureCustomProperty& m_object;
    System::IThreadInvoker* const m_invoker;
    System::CMTEventProvider m_event;
    std::unique_ptr<Core::IDestroy> m_registration;
    std::shared_ptr<CShared> m_shared;
    bool m_applied = false;
};

// The value serialiser of a writable custom property: reading hands each new
// value to its delay-load handler, so that a value still loading reaches the
// property when it completes.
class CCustomPropertyDeSerializer : public ModelTypedValueDeSerializer<Objects::ICaptureCustomProperty>
{
public:
    // `init` (owned, may be null) prepares newly created values and is bound to
    // the property's description before each read; `invoker` (may be null) is
    // the owner thread's.
    CCustomPropertyDeSerializer(Objects::ICaptureCustomProperty& object, Objects::ICustomPropertyInit* init,
                                System::IThreadInvoker* invoker);

    CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_handler; }

protected:
    void OnValueRead(Objects::IDynamicPropertyValue* value) override;

private:
    CCustomPropertyDelayLoadHandler m_handler;
};

// Loads a property's value from a file through the loader that the property's
// metadata names after the file's extension: "<ext>_file_loader" with the
// extension in lower case, else "ANY_file_loader".
class CCustomPropertyFileLoader : public virtual IFileLoader
{
public:
    // `init` (owned, may be null) prepares each loaded value.
    CCustomPropertyFileLoader(Objects::ICaptureCustomProperty& object, Objects::ICustomPropertyInit* init,
                              System::IThreadInvoker* invoker);
    ~CCustomPropertyFileLoader() override;

    // False, the property unchanged, without metadata, for a path without an
    // extension (no dot, or nothing after it), without a loader, or when the
    // loader gives no value.
    bool LoadFile(const char* path) override;

    CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_handler; }

private:
    Objects::ICaptureCustomProperty& m_object;
    std::unique_ptr<Objects::ICustomPropertyInit> m_init;
    CCustomPropertyDelayLoadHandler m_handler;
};

// Saves a property's value through "<ext>_file_saver", else "ANY_file_saver".
class CCustomPropertyFileSaver : public virtual IFileSaver
{
public:
    explicit CCustomPropertyFileSaver(const Objects::IConstCaptureCustomProperty& object) : m_object(object)
    {
    }

    // False as the loader's, or the saver's own failure.
    bool SaveFile(const char* path) override;

private:
    const Objects::IConstCaptureCustomProperty& m_object;
};

// The metadata object made for a property file: the factory attached to the
// description, asked for `suffix` after the lower-case extension of `path`,
// then for `fallback`, as interface T. Null when any step fails; the caller
// owns the answer.
template <typename T>
T* FindPropertyFileHandler(const IConstObjectInfo& info, const char* path, const char* suffix,
                           const char* fallback);

} // namespace Orvel::DataModel
