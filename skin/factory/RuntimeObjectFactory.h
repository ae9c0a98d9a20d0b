#pragma once

// A named-objects factory that creates, under one name, an object of a class
// known only by its class identifier in the run-time class registry. Skins use
// it to attach file loaders to an object's metadata: the loader class is named
// in the skin ("wav_file_loader" = "{...}") and looked up when a file is loaded.

#include <cstring>

#include "core/strings/CharString.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/objects/ObjectsFactory.h"
#include "core/base/StdIterators.h"

namespace Orvel::AppEngine
{

// Category: the registry category the class is created in; Interface: the
// interface identifier callers ask for (the same type for loaders).
template <class Category, class Interface>
class TRuntimeObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    TRuntimeObjectFactory(const char* name, const char* classId)
    {
        m_name = name != nullptr ? name : "";
        m_classId = classId != nullptr ? classId : "";
    }
    TRuntimeObjectFactory(const TRuntimeObjectFactory& other)
    {
        m_name = other.m_name.GetString();
        m_classId = other.m_classId.GetString();
    }
    TRuntimeObjectFactory& operator=(const TRuntimeObjectFactory&) = delete;

    // A new object of the class for this factory's name and the interface's
    // identifier; null for anything else or a class the registry does not know.
    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker*) const override
    {
        if (name == nullptr || interfaceId == nullptr || !Serves(interfaceId) ||
            std::strcmp(name, m_name.GetString()) != 0)
            return nullptr;
        auto* created = static_cast<Category*>(
            Runtime::CreateRuntimeObject(m_classId.GetString(), Runtime::TypeIdOf<Category>()));
        return static_cast<Interface*>(created);
    }
    bool ServesInterface(void* object, const char* interfaceId) const override
    {
        if (interfaceId == nullptr || !Serves(interfaceId))
            return false;
        delete static_cast<Interface*>(object);
        return true;
    }
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return new Core::TConstValueIteratorCArrayAdapter<>(&m_name, 1);
    }
    Runtime::IClonableNamedObjectsFactory* Clone() const override { return new TRuntimeObjectFactory(*this); }

    const char* GetName() const { return m_name.GetString(); }
    const char* GetClassId() const { return m_classId.GetString(); }

private:
    static bool Serves(const char* interfaceId)
    {
        return std::strcmp(interfaceId, Runtime::TypeIdOf<Interface>()) == 0;
    }

    Core::CCharString m_name;
    Core::CCharString m_classId;
};

} // namespace Orvel::AppEngine
