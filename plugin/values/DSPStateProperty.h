#pragma once

// A custom property of the plug-in model that mirrors the internal state of
// its DSP core: the core's state object (the serialisable object that
// IFilter::GetMIDIOutput hands out, or null) is written into the property's
// value when the value is read and read back from a value when one is set.
// The value holds an XML document; every core of the programs has no state
// object, so the property then holds an empty document and never touches the
// core.

#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "serialization/XmlDataObject.h"

namespace Orvel::Audio::DSP
{
class IFilter;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

// Identifiers under which a value hands out the faces of its document.
inline constexpr char kWriteDataStreamInterfaceId[] = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";
inline constexpr char kReadDataStreamInterfaceId[] = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";

class CDSPStatePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // An empty document with the root "Root".
    CDSPStatePropertyValue();
    CDSPStatePropertyValue(const CDSPStatePropertyValue& other);
    CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;
    ~CDSPStatePropertyValue() override = default;

    // kReadDataStreamInterfaceId: the document's read face; null otherwise.
    const void* GetConstInterface(const char* interfaceId) const override;
    // kWriteDataStreamInterfaceId: the document's write face; null otherwise.
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CDSPStatePropertyValue(*this); }
    // Always false: a core state is never taken as unchanged.
    bool Equals(const IDynamicPropertyValue&) const override { return false; }

    // The document as text under "data" ("" when it cannot be converted).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Loads the document from "data"; a complete stream without it empties the
    // document and fails, a partial one keeps it and succeeds.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    const Serialization::CXmlDataObject& GetDocument() const { return m_document; }
    Serialization::CXmlDataObject& GetDocument() { return m_document; }

private:
    Serialization::CXmlDataObject m_document{"Root"};
};

class CDSPStateProperty : public DataModel::Objects::CCaptureCustomProperty
{
public:
    // The core and the lock taken around every access to its state object are
    // not owned; the lock may be null. Starts with an empty value, which a core
    // with a state object reads.
    CDSPStateProperty(DSP::IFilter* core, Core::ILock* lock);

    // Refreshes the held value from the core's state object, then returns it.
    const DataModel::Objects::IDynamicPropertyValue& GetInnerValue() const override;

protected:
    // Pushes the value into the core's state object, then stores a copy.
    void ApplyValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    Serialization::ISerializable* GetCoreState() const;

    DSP::IFilter* const m_core;
    Core::ILock* const m_coreLock;
};

} // namespace Orvel::Audio::Plugin

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::CDSPStatePropertyValue, "CDSPStatePropertyValue",
                        "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}");
