#pragma once

// Registered custom property values for the persistence tests: the registry
// re-creates them from stored records, and one of them can still be loading.

#include "core/base/Command.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace PersistenceTests
{

// A sample level, stored as the int "level".
class CLevelValue : public virtual Orvel::DataModel::Objects::IDynamicPropertyValue
{
public:
    explicit CLevelValue(int level = 0) : m_level(level) {}
    CLevelValue(const CLevelValue& other) : m_level(other.m_level) {}

    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        return out.WriteInt("level", m_level);
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        return in.ReadInt("level", m_level);
    }
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CLevelValue(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        const auto* value = dynamic_cast<const CLevelValue*>(&other);
        return value != nullptr && value->m_level == m_level && value->GetTypeId() == GetTypeId();
    }

    int GetLevel() const { return m_level; }
    void SetLevel(int level) { m_level = level; }

private:
    int m_level;
};

// Another registered class with the same content, so that a record can name
// a type other than the current value's.
class COtherLevelValue : public CLevelValue
{
public:
    explicit COtherLevelValue(int level = 0) : CLevelValue(level) {}
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new COtherLevelValue(*this); }
};

// The loading state shared by a pending value, its clones and registrations:
// Complete runs the registered command, from any thread, once.
class CLoadState
{
public:
    void Register(Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* command)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_command = command;
    }
    void Cancel(Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* command)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (m_command == command)
            m_command = nullptr;
    }
    // Hands a new value of `level` to the registered command, if any.
    void Complete(int level)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_pending = false;
        if (m_command != nullptr)
            m_command->Execute(new CLevelValue(level));
    }
    bool IsPending() const { return m_pending; }
    bool HasRegistration()
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_command != nullptr;
    }

private:
    std::recursive_mutex m_mutex; // a command may cancel its registration while it runs
    Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* m_command = nullptr;
    std::atomic<bool> m_pending{true};
};

class CPendingLevelValue : public CLevelValue, public virtual Orvel::DataModel::IPendingPropertyValueLoad
{
public:
    explicit CPendingLevelValue(std::shared_ptr<CLoadState> state) : m_state(std::move(state)) {}
    CPendingLevelValue(const CPendingLevelValue& other) : CLevelValue(other), m_state(other.m_state) {}

    void* GetInterface(const char* interfaceId) override;
    IDynamicPropertyValue* Clone() const override { return new CPendingLevelValue(*this); }
    Orvel::Core::IDestroy* RegisterCompletion(
        Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* command) override;
    bool IsLoadPending() const override { return m_state->IsPending(); }

private:
    std::shared_ptr<CLoadState> m_state;
};

} // namespace PersistenceTests

ORVEL_DECLARE_TYPE_INFO(PersistenceTests::CLevelValue, "CLevelValue",
                        "{5B1E0A61-3C2D-4E7F-8A90-B1C2D3E4F501}");
ORVEL_DECLARE_TYPE_INFO(PersistenceTests::COtherLevelValue, "COtherLevelValue",
                        "{5B1E0A61-3C2D-4E7F-8A90-B1C2D3E4F502}");
