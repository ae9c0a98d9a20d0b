/*
 * Carries state between the DSP core and the XML document in the property's value. GetInnerValue
 * lets the core write into the held document before the base class returns it; ApplyValue lets the
 * core read the incoming document before the base class stores the value. The core lock covers
 * just the exchange with the state object and is released before the base class runs.
 */
#include "plugin/values/DSPStateProperty.h"

#include "core/objects/StaticFactory.h"
#include "datamodel/processing/Filter.h"

#include <cstring>
#include <memory>

namespace Orvel::Audio::Plugin
{

namespace
{

bool SameId(const char* a, const char* b)
{
    return a != nullptr && std::strcmp(a, b) == 0;
}

} // namespace

CDSPStatePropertyValue::CDSPStatePropertyValue() = default;

CDSPStatePropertyValue::CDSPStatePropertyValue(const CDSPStatePropertyValue& other)
    : m_document(other.m_document)
{
}

const void* CDSPStatePropertyValue::GetConstInterface(const char* interfaceId) const
{
    // The cast to the stream type comes before the conversion to an untyped pointer, because
    // callers cast straight back to that type and its address may differ from the document's.
    return SameId(interfaceId, kReadDataStreamInterfaceId)
               ? static_cast<const Serialization::IReadDataStream*>(&m_document)
               : nullptr;
}

void* CDSPStatePropertyValue::GetInterface(const char* interfaceId)
{
    return SameId(interfaceId, kWriteDataStreamInterfaceId)
               ? static_cast<Serialization::IWriteDataStream*>(&m_document)
               : nullptr;
}

const char* CDSPStatePropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CDSPStatePropertyValue>();
}

bool CDSPStatePropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    char* text = nullptr;
    if (!m_document.SaveToText(text) || text == nullptr)
    {
        // Covers a failed conversion that still left a buffer; deleting null does nothing.
        delete[] text;
        return out.WriteString("data", "");
    }
    const std::unique_ptr<char[]> owned(text);
    return out.WriteString("data", text);
}

bool CDSPStatePropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    char* text = nullptr;
    if (in.ReadString("data", text))
    {
        const std::unique_ptr<char[]> owned(text);
        // Text that does not parse leaves the document as it was.
        Serialization::CXmlDataObject probe("Root");
        // The probe parses first, so the held document is only given text that has already parsed
        // once. Text that fails counts as success for a partial stream and as failure for a
        // complete one.
        if (text != nullptr && probe.LoadFromText(text) && m_document.LoadFromText(text))
            return true;
        return in.IsPartial();
    }
    if (!in.IsPartial())
        m_document.Clear();
    return in.IsPartial();
}

CDSPStateProperty::CDSPStateProperty(DSP::IFilter* core, Core::ILock* lock) : m_core(core), m_coreLock(lock)
{
    Core::CLockGuard guard(GetLock());
    // During construction this virtual call runs the version in this class, which needs the core
    // and its lock; both are already set by the initialiser list.
    ApplyValue(CDSPStatePropertyValue());
}

// Callers hold the core lock while they fetch and use the result.
Serialization::ISerializable* CDSPStateProperty::GetCoreState() const
{
    // The core hands its state object out as an untyped pointer to a serialisable object.
    return m_core != nullptr ? static_cast<Serialization::ISerializable*>(m_core->GetMIDIOutput()) : nullptr;
}

const DataModel::Objects::IDynamicPropertyValue& CDSPStateProperty::GetInnerValue() const
{
    {
        Core::CLockGuard guard(m_coreLock);
        Serialization::ISerializable* state = GetCoreState();
        if (state != nullptr)
        {
            // The refresh changes the held value in place although the getter is const, and the
            // write face is only available from a non-const value.
            auto& held = const_cast<DataModel::Objects::IDynamicPropertyValue&>(GetValueHolder().GetValue());
            auto* document =
                static_cast<Serialization::IWriteDataStream*>(held.GetInterface(kWriteDataStreamInterfaceId));
            if (document != nullptr)
                state->Serialize(*document);
        }
    }
    return CCaptureCustomProperty::GetInnerValue();
}

void CDSPStateProperty::ApplyValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    {
        Core::CLockGuard guard(m_coreLock);
        Serialization::ISerializable* state = GetCoreState();
        const auto* document = static_cast<const Serialization::IReadDataStream*>(
            value.GetConstInterface(kReadDataStreamInterfaceId));
        // A value that offers no read face leaves the core alone but still goes to the base class
        // below.
        if (state != nullptr && document != nullptr)
            state->DeSerialize(*document);
    }
    CCaptureCustomProperty::ApplyValue(value);
}

} // namespace Orvel::Audio::Plugin

ORVEL_REGISTER_CLASS(Orvel::Audio::Plugin::CDSPStatePropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
