/*
 * Implements the objects a plug-in receives from its host. A plug-in asks createInstance for a
 * message or an attribute list, fills it and later releases it; these two are counted and delete
 * themselves. A message creates and holds its own attribute list. The application and its
 * interface-support member have fixed counts instead, so pointers to them stay valid just as long
 * as the application object lives.
 */
#include "platform/vst3/VST3HostApplication.h"

#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3View.h"

namespace Orvel::Platform::VST3
{

namespace
{

// Shared query for objects that implement a single interface I. T is the concrete class, so addRef
// reaches its counter, and the cast to I* yields the pointer the caller expects behind void**.
// Success hands the caller a reference that it must release; an unknown identifier gives null.
template <class I, class T>
tresult HostObjectQuery(T* self, const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, I::iid.bytes))
    {
        self->addRef();
        *obj = static_cast<I*>(self);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

// --- attribute list -------------------------------------------------------------

tresult CVST3HostAttributeList::queryInterface(const TUID iid, void** obj)
{
    return HostObjectQuery<IAttributeList>(this, iid, obj);
}

uint32 CVST3HostAttributeList::release()
{
    // Kept in a local because m_refs is gone once the object is deleted.
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

// A name stored with another kind counts as missing, so a getter never reads a field that its
// setter did not fill. The pointer leads into the map and holds only until that entry is replaced
// or the list is deleted.
const CVST3HostAttributeList::CValue* CVST3HostAttributeList::Find(AttrID id, EKind kind) const
{
    const auto found = m_values.find(id);
    if (found == m_values.end() || found->second.kind != kind)
        return nullptr;
    return &found->second;
}

tresult CVST3HostAttributeList::setInt(AttrID id, int64 value)
{
    if (id == nullptr)
        return kInvalidArgument;
    CValue entry;
    entry.kind = EKind::Int;
    entry.integer = value;
    // Replaces the whole entry, including its kind: after setInt on a name that held a text,
    // getString on it answers kResultFalse.
    m_values[id] = std::move(entry);
    return kResultOk;
}

tresult CVST3HostAttributeList::getInt(AttrID id, int64& value)
{
    if (id == nullptr)
        return kInvalidArgument;
    const CValue* entry = Find(id, EKind::Int);
    // `value` is left as it was, so a caller can preset a default.
    if (entry == nullptr)
        return kResultFalse;
    value = entry->integer;
    return kResultOk;
}

tresult CVST3HostAttributeList::setFloat(AttrID id, double value)
{
    if (id == nullptr)
        return kInvalidArgument;
    CValue entry;
    entry.kind = EKind::Float;
    entry.real = value;
    m_values[id] = std::move(entry);
    return kResultOk;
}

tresult CVST3HostAttributeList::getFloat(AttrID id, double& value)
{
    if (id == nullptr)
        return kInvalidArgument;
    const CValue* entry = Find(id, EKind::Float);
    if (entry == nullptr)
        return kResultFalse;
    value = entry->real;
    return kResultOk;
}

tresult CVST3HostAttributeList::setString(AttrID id, const TChar* string)
{
    if (id == nullptr || string == nullptr)
        return kInvalidArgument;
    CValue entry;
    entry.kind = EKind::String;
    // Copies up to the first zero unit, so the text must be terminated, and the caller's buffer
    // may go away afterwards.
    entry.text = string;
    m_values[id] = std::move(entry);
    return kResultOk;
}

tresult CVST3HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    // There must be room for at least the terminator; otherwise the subtraction below would wrap
    // around to a huge size.
    if (id == nullptr || string == nullptr || sizeInBytes < sizeof(TChar))
        return kInvalidArgument;
    const CValue* entry = Find(id, EKind::String);
    if (entry == nullptr)
        return kResultFalse;
    // The size is in bytes, not characters: 9 bytes give 9 / 2 - 1 = 3 units of text. "gain" is
    // then cut to "gai" with the terminator at index 3, and the result is still kResultOk.
    const size_t room = sizeInBytes / sizeof(TChar) - 1;
    const size_t count = entry->text.size() < room ? entry->text.size() : room;
    std::memcpy(string, entry->text.data(), count * sizeof(TChar));
    string[count] = 0;
    return kResultOk;
}

tresult CVST3HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    // Null data is accepted with size 0, which stores an empty binary; that differs from a missing
    // name, since getBinary then succeeds with size 0.
    if (id == nullptr || (data == nullptr && sizeInBytes > 0))
        return kInvalidArgument;
    CValue entry;
    entry.kind = EKind::Binary;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (sizeInBytes > 0)
        entry.bytes.assign(bytes, bytes + sizeInBytes);
    m_values[id] = std::move(entry);
    return kResultOk;
}

tresult CVST3HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    if (id == nullptr)
        return kInvalidArgument;
    const CValue* entry = Find(id, EKind::Binary);
    if (entry == nullptr)
        return kResultFalse;
    // Hands out the stored bytes without a copy. The pointer ends with the entry, so the caller
    // must not free it, nor use it after the name is set again or the list is released.
    data = entry->bytes.data();
    sizeInBytes = static_cast<uint32>(entry->bytes.size());
    return kResultOk;
}

// --- message ----------------------------------------------------------------------

CVST3HostMessage::CVST3HostMessage() : m_attributes(TVST3Ptr<CVST3HostAttributeList>::Adopt(new CVST3HostAttributeList))
{
}

tresult CVST3HostMessage::queryInterface(const TUID iid, void** obj)
{
    return HostObjectQuery<IMessage>(this, iid, obj);
}

uint32 CVST3HostMessage::release()
{
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

FIDString CVST3HostMessage::getMessageID()
{
    // m_hasId tells an ID set to an empty text from one that was never set. The pointer belongs to
    // m_id and may become invalid at the next setMessageID.
    return m_hasId ? m_id.c_str() : nullptr;
}

void CVST3HostMessage::setMessageID(FIDString id)
{
    m_hasId = id != nullptr;
    // A null ID clears the message's ID; the string needs this substitute because it cannot be
    // assigned from null.
    m_id = id != nullptr ? id : "";
}

// --- interface support ------------------------------------------------------------

CVST3PlugInterfaceSupport::CVST3PlugInterfaceSupport()
    : m_supported{IComponent::iid,      IAudioProcessor::iid, IEditController::iid,
                  IEditController2::iid, IConnectionPoint::iid, IUnitInfo::iid,
                  IMidiMapping::iid,    IPlugView::iid,      IProcessContextRequirements::iid}
{
}

tresult CVST3PlugInterfaceSupport::queryInterface(const TUID iid, void** obj)
{
    return HostObjectQuery<IPlugInterfaceSupport>(this, iid, obj);
}

tresult CVST3PlugInterfaceSupport::isPlugInterfaceSupported(const TUID iid)
{
    // A linear search is enough for a list this short. The answer concerns what the host uses, not
    // what the asking plug-in implements.
    for (const CVST3IID& supported : m_supported)
        if (SameIID(iid, supported.bytes))
            return kResultTrue;
    return kResultFalse;
}

void CVST3PlugInterfaceSupport::AddSupported(const CVST3IID& iid)
{
    // Keeps the list free of duplicates. push_back may move the elements, so it must not run while
    // another thread searches them.
    if (isPlugInterfaceSupported(iid.bytes) != kResultTrue)
        m_supported.push_back(iid);
}

// --- host application -------------------------------------------------------------

tresult CVST3BasicHostApplication::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // No addRef here, unlike in HostObjectQuery: the count is fixed, and the owner alone decides
    // how long the object lives.
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IHostApplication::iid.bytes))
    {
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    // Answered with the member object, a different address from the application's; it stays valid
    // as long as the application does.
    if (SameIID(iid, IPlugInterfaceSupport::iid.bytes))
    {
        *obj = static_cast<IPlugInterfaceSupport*>(&m_support);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult CVST3BasicHostApplication::getName(String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    // The fixed text is far shorter than the 127 units that CopyHostName allows.
    CopyHostName("Orvel VST3 Host", name);
    return kResultOk;
}

void CVST3BasicHostApplication::CopyHostName(const char* text, String128 name)
{
    // Host names are ASCII; other bytes become '?' rather than half a character.
    size_t i = 0;
    // Stops at 127 so that index 127 remains for the terminator. The unsigned cast matters where
    // char is signed, as a byte such as 0xC3 would otherwise be negative and pass as ASCII. A
    // two-byte UTF-8 character turns into two '?'.
    for (; text[i] != '\0' && i < 127; ++i)
        name[i] = static_cast<unsigned char>(text[i]) < 0x80 ? static_cast<TChar>(text[i]) : u'?';
    name[i] = 0;
}

tresult CVST3BasicHostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // Both identifiers must match, since the class made here offers just that interface. The new
    // object already carries one reference, which passes to the caller, so there is no addRef; the
    // caller's release deletes it.
    if (SameIID(cid, IMessage::iid.bytes) && SameIID(iid, IMessage::iid.bytes))
    {
        *obj = static_cast<IMessage*>(new CVST3HostMessage);
        return kResultOk;
    }
    if (SameIID(cid, IAttributeList::iid.bytes) && SameIID(iid, IAttributeList::iid.bytes))
    {
        *obj = static_cast<IAttributeList*>(new CVST3HostAttributeList);
        return kResultOk;
    }
    // `*obj` was set to null before the comparisons, so a caller that checks only the pointer also
    // sees the refusal.
    return kResultFalse;
}

} // namespace Orvel::Platform::VST3
