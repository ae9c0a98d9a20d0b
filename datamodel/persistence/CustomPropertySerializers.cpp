#include "datamodel/persistence/CustomPropertySerializers.h"

#include "core/files/Paths.h"

#include <string>

namespace Orvel::DataModel
{

using Objects::IDynamicPropertyValue;

// Posted to the owner thread; does nothing once the handler is gone.
class CCustomPropertyDelayLoadHandler::CApplyCommand : public Core::ICommand
{
public:
    explicit CApplyCommand(std::shared_ptr<CShared> shared) : m_shared(std::move(shared)) {}

    // The lock is not held while the value is applied: applying cancels the
    // registration, which takes the loading value's own lock, and the loading
    // thread holds that one while it hands a completed value over.
    void Execute() override
    {
        CCustomPropertyDelayLoadHandler* owner = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(m_shared->mutex);
            owner = m_shared->owner;
        }
        if (owner != nullptr)
            owner->Apply();
    }

private:
    std::shared_ptr<CShared> m_shared;
};

CCustomPropertyDelayLoadHandler::CCustomPropertyDelayLoadHandler(Objects::ICaptureCustomProperty& object,
                                                                 System::IThreadInvoker* invoker)
    : m_object(object), m_invoker(invoker), m_shared(std::make_shared<CShared>())
{
    m_shared->owner = this;
}

CCustomPropertyDelayLoadHandler::~CCustomPropertyDelayLoadHandler()
{
    // First the registration, so that no completion runs any more; then what a
    // posted application would still find.
    m_registration.reset();
    std::lock_guard<std::recursive_mutex> guard(m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->completed.reset();
}

void CCustomPropertyDelayLoadHandler::AttachPluginExtension(IDynamicPropertyValue* value)
{
    m_registration.reset();
    if (value == nullptr)
        return;
    auto* pending = static_cast<IPendingPropertyValueLoad*>(
        value->GetInterface(Runtime::TypeIdOf<IPendingPropertyValueLoad>()));
    if (pending != nullptr)
        m_registration.reset(pending->RegisterCompletion(this));
}

void CCustomPropertyDelayLoadHandler::Execute(IDynamicPropertyValue* completed)
{
    // A listener of the property may delete this handler while the value is
    // applied: the shared state must outlive the lock taken on it here.
    const std::shared_ptr<CShared> shared = m_shared;
    {
        std::lock_guard<std::recursive_mutex> guard(shared->mutex);
        shared->completed.reset(completed);
    }
    if (m_invoker == nullptr || m_invoker->IsTargetThread())
    {
        CApplyCommand(shared).Execute();
        return;
    }
    m_invoker->Post(new CApplyCommand(shared), true);
}

void CCustomPropertyDelayLoadHandler::Apply()
{
    m_registration.reset();
    const std::shared_ptr<CShared> shared = m_shared;
    std::unique_ptr<IDynamicPropertyValue> value;
    {
        std::lock_guard<std::recursive_mutex> guard(shared->mutex);
        value = std::move(shared->completed);
    }
    if (value)
    {
        m_object.SetValue(*value);
        // The property's listeners may have deleted this handler (on this thread).
        std::lock_guard<std::recursive_mutex> guard(shared->mutex);
        if (shared->owner != this)
            return;
        m_applied = true;
    }
    m_event.Notify();
}

CCustomPropertyDeSerializer::CCustomPropertyDeSerializer(Objects::ICaptureCustomProperty& object,
                                                         Objects::ICustomPropertyInit* init,
                                                         System::IThreadInvoker* invoker)
    : ModelTypedValueDeSerializer<Objects::ICaptureCustomProperty>(object, init, init),
      m_handler(object, invoker)
{
}

void CCustomPropertyDeSerializer::OnValueRead(IDynamicPropertyValue* value)
{
    m_handler.AttachPluginExtension(value);
}

template <typename T>
T* FindPropertyFileHandler(const IConstObjectInfo& info, const char* path, const char* suffix,
                           const char* fallback)
{
    const Runtime::INamedObjectsFactory* factory = info.GetUserData();
    if (factory == nullptr || path == nullptr)
        return nullptr;
    const std::unique_ptr<char[]> extension(Core::GetPathExtension(path));
    if (!extension || std::char_traits<char>::length(extension.get()) < 2)
        return nullptr;
    std::string name(extension.get() + 1);
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    name += suffix;
    if (T* handler = Runtime::GetNamedObject<T>(*factory, name.c_str()))
        return handler;
    return Runtime::GetNamedObject<T>(*factory, fallback);
}

template IDynamicPropertyValueLoader*
FindPropertyFileHandler<IDynamicPropertyValueLoader>(const IConstObjectInfo&, const char*, const char*,
                                                     const char*);
template IDynamicPropertyValueSaver*
FindPropertyFileHandler<IDynamicPropertyValueSaver>(const IConstObjectInfo&, const char*, const char*,
                                                    const char*);

CCustomPropertyFileLoader::CCustomPropertyFileLoader(Objects::ICaptureCustomProperty& object,
                                                     Objects::ICustomPropertyInit* init,
                                                     System::IThreadInvoker* invoker)
    : m_object(object), m_init(init), m_handler(object, invoker)
{
}

CCustomPropertyFileLoader::~CCustomPropertyFileLoader() = default;

bool CCustomPropertyFileLoader::LoadFile(const char* path)
{
    const std::unique_ptr<IDynamicPropertyValueLoader> loader(
        FindPropertyFileHandler<IDynamicPropertyValueLoader>(m_object.GetInfo(), path, "_file_loader",
                                                             "ANY_file_loader"));
    if (!loader)
        return false;
    const std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path));
    if (value && m_init)
    {
        m_init->Connect(m_object.GetInfo());
        m_init->Execute(value.get());
    }
    m_handler.AttachPluginExtension(value.get());
    if (!value)
        return false;
    m_object.SetValue(*value);
    return true;
}

bool CCustomPropertyFileSaver::SaveFile(const char* path)
{
    const std::unique_ptr<IDynamicPropertyValueSaver> saver(
        FindPropertyFileHandler<IDynamicPropertyValueSaver>(m_object.GetInfo(), path, "_file_saver",
                                                            "ANY_file_saver"));
    return saver && saver->Save(m_object.GetValue(), path);
}

} // namespace Orvel::DataModel
