#pragma once

// Helpers of the skin model tests: a partial view of any read stream that
// stays partial in nested objects, contexts, metadata and the identifiers of
// a dictionary in order.

#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObjectsDictionary.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/ObjectInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "serialization/DataStream.h"
#include "skin/model/SkinCollection.h"

namespace Orvel::AppEngine::Testing
{

class CPartialView : public virtual Serialization::IReadDataStream
{
public:
    explicit CPartialView(const Serialization::IReadDataStream& values) : m_values(values) {}

    bool IsPartial() const override { return true; }
    bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override
    {
        CNested nested(object);
        return m_values.ReadObject(name, nested);
    }
    bool ReadData(const char* name, void*& data, std::size_t& size) const override
    {
        return m_values.ReadData(name, data, size);
    }
    bool ReadData32(const char* name, void*& data, int& size) const override
    {
        return m_values.ReadData32(name, data, size);
    }
    bool ReadString(const char* name, char*& text) const override { return m_values.ReadString(name, text); }
    bool ReadDouble(const char* name, double& value) const override
    {
        return m_values.ReadDouble(name, value);
    }
    bool ReadFloat(const char* name, float& value) const override { return m_values.ReadFloat(name, value); }
    bool ReadInt64(const char* name, std::int64_t& value) const override
    {
        return m_values.ReadInt64(name, value);
    }
    bool ReadInt(const char* name, int& value) const override { return m_values.ReadInt(name, value); }
    bool ReadBool(const char* name, bool& value) const override { return m_values.ReadBool(name, value); }
    bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const override
    {
        return m_values.ReadStringToBuffer(name, buffer, size);
    }
    const Core::IConstNamedAttributes* GetContext() const override { return m_values.GetContext(); }

private:
    class CNested : public virtual Serialization::IDeSerialize
    {
    public:
        explicit CNested(Serialization::IDeSerialize& object) : m_object(object) {}
        bool DeSerialize(const Serialization::IReadDataStream& in) override
        {
            const CPartialView view(in);
            return m_object.DeSerialize(view);
        }

    private:
        Serialization::IDeSerialize& m_object;
    };

    const Serialization::IReadDataStream& m_values;
};

inline Core::CNamedAttributes Context(const char* name, const char* incremental = nullptr)
{
    Core::CNamedAttributes context;
    if (name != nullptr)
        context.SetValue("ApplicativeContext", name);
    if (incremental != nullptr)
        context.SetValue("Incremental", incremental);
    return context;
}

inline DataModel::Objects::CMTSharedMetadata* Attach(DataModel::CObjectInfo& info)
{
    auto* metadata = new DataModel::Objects::CMTSharedMetadata();
    info.AttachUserData(metadata, true);
    return metadata;
}

inline std::vector<std::string> Names(const Runtime::IConstDynamicObjectsDictionary& objects)
{
    std::vector<std::string> names;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> iterator(objects.CreateNamesIterator());
    for (iterator->First(); !iterator->IsEnd(); iterator->Next())
        names.emplace_back(iterator->GetCurrent());
    return names;
}

// Items of a collection that only write down what happens to them.
class CTestItem : public virtual ICollectionItem
{
public:
    CTestItem(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~CTestItem() override { m_log.push_back("delete " + m_name); }
    void Disconnect() override { m_log.push_back("disconnect " + m_name); }
    Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }
    const std::string& GetName() const { return m_name; }

private:
    std::vector<std::string>& m_log;
    const std::string m_name;
};

// An item factory over plain slots, recording creations with their parameters
// ("create voices[2] item_id=voices[2] item_index=2").
class CTestItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    explicit CTestItemFactory(std::vector<std::string>& log) : m_log(log) {}

    int GetCount() const override { return static_cast<int>(m_slots.size()); }
    void BeginChanges() override { ++changes; }
    void Grow(int delta) override
    {
        for (int i = 0; i < delta; ++i)
            m_slots.emplace_back();
    }
    bool CreateItem(int index, const char* name, const Core::IConstNamedAttributes& parameters) override
    {
        return Create("create ", index, name, parameters);
    }
    bool CreatePrototype(int index, const char* name, const Core::IConstNamedAttributes& parameters) override
    {
        return Create("prototype ", index, name, parameters);
    }
    ICollectionItem* DetachItem(int index) override
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return m_slots[static_cast<std::size_t>(index)].release();
    }
    ICollectionItem* GetItem(int index) const override
    {
        return m_slots[static_cast<std::size_t>(index)].get();
    }
    void Shrink(int delta) override
    {
        for (int i = 0; i < -delta && !m_slots.empty(); ++i)
            m_slots.pop_back();
    }
    void EndChanges(bool) override { --changes; }
    ISkinModel* GetModel() const override { return nullptr; }

    int changes = 0;

private:
    bool Create(const char* what, int index, const char* name, const Core::IConstNamedAttributes& parameters)
    {
        std::string line = std::string(what) + name;
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(parameters.CreateNamesIterator());
        for (names->First(); !names->IsEnd(); names->Next())
            line += std::string(" ") + names->GetCurrent() + "=" + parameters.GetValue(names->GetCurrent());
        m_log.push_back(line);
        m_slots[static_cast<std::size_t>(index)] = std::make_unique<CTestItem>(m_log, name);
        return true;
    }

    std::vector<std::string>& m_log;
    std::vector<std::unique_ptr<CTestItem>> m_slots;
};

} // namespace Orvel::AppEngine::Testing

namespace SkinModelTests
{

// A registered custom property value, stored as the int "level".
class CTestLevel : public virtual Orvel::DataModel::Objects::IDynamicPropertyValue
{
public:
    explicit CTestLevel(int level = 0) : level(level) {}
    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        return out.WriteInt("level", level);
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        return in.ReadInt("level", level);
    }
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CTestLevel(level); }
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        const auto* value = dynamic_cast<const CTestLevel*>(&other);
        return value != nullptr && value->level == level;
    }
    int level;
};

// Counts the initialisers it makes and the values they prepare.
class CCountingInitFactory : public Orvel::DataModel::Objects::ICustomPropertyInitFactory
{
public:
    class CInit : public Orvel::DataModel::Objects::ICustomPropertyInit
    {
    public:
        explicit CInit(CCountingInitFactory& factory) : m_factory(factory) {}
        void Connect(const Orvel::DataModel::Objects::IConstCustomPropertyInfo& info) override
        {
            connected = &info;
        }
        void Execute(Orvel::DataModel::Objects::IDynamicPropertyValue* value) override
        {
            if (value != nullptr)
                ++m_factory.prepared;
        }
        const Orvel::DataModel::Objects::IConstCustomPropertyInfo* connected = nullptr;

    private:
        CCountingInitFactory& m_factory;
    };

    Orvel::DataModel::Objects::ICustomPropertyInit* CreateInit() override
    {
        ++made;
        return new CInit(*this);
    }
    int made = 0;
    int prepared = 0;
};

} // namespace SkinModelTests

ORVEL_DECLARE_TYPE_INFO(SkinModelTests::CTestLevel, "SkinModelTests::CTestLevel",
                        "{1EA984DA-499D-4494-B972-F6F55297809F}");
