#pragma once

// What the state reader tells a plug-in model about the custom property values
// it creates while it reads a list of them: before a read, the value to be
// read into (prepared like every value made for the model) and the row it
// belongs to; after it, the value the row ends up with. The model keeps, per
// row, the facet that its users reach the row's value through, and gives each
// new value to the holder of its index.

#include "core/Command.h"
#include "datamodel/capture/base/Connect.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "plugin/midi/LinkFunctions.h"

#include <vector>

namespace Orvel::Runtime
{
class IDynamicObject;
} // namespace Orvel::Runtime

namespace Orvel::DataModel::Objects
{
class IDynamicPropertyValue;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::Plugin
{

template <typename Value, typename Info>
class IPostCreateCallBack : public virtual Core::TIArgCommand<Value>,
                            public virtual Core::TIConnect<const Info>
{
public:
    // After a read: the value at that index (may be null).
    virtual void OnValueCreated(int index, Value value) = 0;
    // Before a read: the object that row `row` is read into (may be null).
    virtual void OnRowAdded(int row, Runtime::IDynamicObject* object) = 0;
    // The row's object was replaced or dropped.
    virtual void OnRowRemoved(int row) = 0;

    ~IPostCreateCallBack() override = default;
};

// Keeps what it needs of a value created for its index (the value itself stays
// with its property).
class IPropertyValueHolder
{
public:
    virtual void Hold(DataModel::Objects::IDynamicPropertyValue* value) = 0;
    virtual ~IPropertyValueHolder() = default;
};

class CCustomPropertyValuePostCreateCallback
    : public virtual IPostCreateCallBack<DataModel::Objects::IDynamicPropertyValue*,
                                         DataModel::Objects::IConstCustomPropertyInfo>
{
public:
    // The holders and the row table are not owned (each may be null). Row
    // entries keep the facet `rowInterfaceId` of their object.
    CCustomPropertyValuePostCreateCallback(const CProcessingSettings& settings,
                                           std::vector<IPropertyValueHolder*>* holders,
                                           std::vector<void*>* rows, const char* rowInterfaceId);

    void Connect(const DataModel::Objects::IConstCustomPropertyInfo& info) override { m_info = &info; }
    const DataModel::Objects::IConstCustomPropertyInfo* GetConnectedInfo() const { return m_info; }
    // Prepares a non-null value: the connected description's metadata and the
    // processing set-up.
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;
    void OnValueCreated(int index, DataModel::Objects::IDynamicPropertyValue* value) override;
    void OnRowAdded(int row, Runtime::IDynamicObject* object) override;
    void OnRowRemoved(int row) override;

private:
    CProcessingSettings m_settings;
    std::vector<IPropertyValueHolder*>* m_holders;
    std::vector<void*>* m_rows;
    const char* m_rowInterfaceId;
    const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr;
};

} // namespace Orvel::Audio::Plugin
