/*
 * Gives slot tests a property value whose answers they can shape. GetConstInterface is the centre:
 * it offers the plug-in, and it offers the I/O map or the options once a test has filled the
 * matching public member. MakePluginItem wraps a new value in a counted item and can also hand
 * back the bare value, which is how a test reaches those members afterwards.
 */
#pragma once

// A hosted plug-in's property value for slot tests: answers the plug-in, an
// optional I/O map and optional processing options by identifier, and lives
// in a reference-counted item like the values a chain receives.

#include "core/base/RefCount.h"
#include "pluginhost/PluginChainSlot.h"
#include "pluginhost/ProcessorIOMap.h"
#include "tests/pluginhost/TestProcessor.h"

#include <cstring>
#include <memory>

namespace Orvel::Tests
{

using namespace Orvel::Audio::PluginHost;

struct CTestOptions : public IAudioProcessingOptions
{
    bool endless = false;
    int latency = -1;
    bool IsTailEndless() const override { return endless; }
    int GetLatencyOverride() const override { return latency; }
};

class CTestPluginValue : public virtual Orvel::DataModel::Objects::IDynamicPropertyValue
{
public:
    explicit CTestPluginValue(std::shared_ptr<CTestPlugin> plugin) : m_plugin(std::move(plugin)) {}

    const void* GetConstInterface(const char* id) const override
    {
        if (id == nullptr)
            return nullptr;
        // Each pointer is converted to the exact interface before it decays to void, because the
        // caller casts it straight back to that type and a base at another offset would otherwise
        // be misread.
        if (std::strcmp(id, kAudioPluginInterfaceId) == 0)
            return static_cast<const Orvel::Audio::Plugin::IAudioPlugin*>(m_plugin.get());
        if (ioMap && std::strcmp(id, Orvel::Runtime::TypeIdOf<CProcessorIOMap>()) == 0)
            return ioMap.get();
        if (options && std::strcmp(id, Orvel::Runtime::TypeIdOf<IAudioProcessingOptions>()) == 0)
            return static_cast<const IAudioProcessingOptions*>(options.get());
        return nullptr;
    }
    void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{7D1E5B8A-0000-4000-8000-00000000C0DE}"; }
    IDynamicPropertyValue* Clone() const override { return new CTestPluginValue(*this); }
    // Equality is identity, so a clone differs from its source even though both share one plug-in.
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }

    std::unique_ptr<CProcessorIOMap> ioMap;
    std::unique_ptr<CTestOptions> options;

    // The unique_ptr members rule out an implicit copy. A copy shares the plug-in but starts with
    // neither I/O map nor options, and as the most derived class it has to construct the virtual
    // bases itself.
    CTestPluginValue(const CTestPluginValue& other)
        : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
          IDynamicPropertyValue(), m_plugin(other.m_plugin)
    {
    }

private:
    std::shared_ptr<CTestPlugin> m_plugin;
};

using CTestValueItem = Orvel::Core::RefCountItem<const Orvel::DataModel::Objects::IDynamicPropertyValue&,
                                                 Orvel::Core::OwnedPtr<const Orvel::DataModel::Objects::IDynamicPropertyValue>>;

// A new item (count 1) holding a value around `plugin`.
inline CTestValueItem* MakePluginItem(std::shared_ptr<CTestPlugin> plugin, CTestPluginValue** value = nullptr)
{
    auto* created = new CTestPluginValue(std::move(plugin));
    if (value != nullptr)
        *value = created;
    // The item owns the value from here on, so the pointer given out through `value` lasts no
    // longer than the item does.
    return new CTestValueItem(created);
}

} // namespace Orvel::Tests
