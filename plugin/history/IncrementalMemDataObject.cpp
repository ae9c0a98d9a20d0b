/*
 * Stores named, typed values in memory so that a snapshot shares equal values with a reference
 * snapshot, and works out the difference between two snapshots. A write drops the old value of the
 * name, compares the new one with the reference's entry, then either takes that entry with its
 * count raised or fills a new one. Object values recurse: each is a nested snapshot written
 * against the matching nested snapshot of the reference. Reads find the entry by name and let its
 * buffer check the type. The reference must stay alive during writes, which can lower the
 * unchanged flag but never raise it.
 */
#include "plugin/history/IncrementalMemDataObject.h"

#include "core/strings/CharString.h"

#include <cstring>
#include <limits>

namespace Orvel::Serialization
{

namespace
{

// The caller owns the array and must free it as a char array with delete[]. Both callers pass a
// non-null block and a size above 0.
char* CopyToNewArray(const unsigned char* bytes, std::size_t size)
{
    char* copy = new char[size];
    std::memcpy(copy, bytes, size);
    return copy;
}

} // namespace

// Buffer ------------------------------------------------------------------------

CIncrementalDataBuffer::CIncrementalDataBuffer(const Core::IConstNamedAttributes* context)
    : m_context(context)
{
}

// Defined here because deleting m_object needs CIncrementalMemDataObject to be a complete type,
// and the header only declares it ahead of this class.
CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

// Leaves m_type as it was, so each caller sets the type itself afterwards.
void CIncrementalDataBuffer::ReleaseContent()
{
    m_object.reset();
    m_bytes.reset();
    m_size = 0;
}

void CIncrementalDataBuffer::StoreBytes(EType type, const void* data, std::size_t size)
{
    // The old block is freed before the copy, so `data` must not point into this buffer's own
    // bytes.
    ReleaseContent();
    // The type is set before the early return: a null string is still a String value of size 0,
    // which differs from a value that was never set.
    m_type = type;
    if (data == nullptr || size == 0)
        return;
    m_bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
    std::memcpy(m_bytes.get(), data, size);
    m_size = size;
}

// There is no conversion between types: a value stored as Int32 is not readable as Int64. The copy
// through memcpy avoids reading a T through a byte pointer.
template <typename T>
bool CIncrementalDataBuffer::GetScalar(EType type, T& value) const
{
    if (m_type != type || m_size != sizeof(T) || !m_bytes)
        return false;
    std::memcpy(&value, m_bytes.get(), sizeof(T));
    return true;
}

// `stored` is compared only after GetScalar has filled it. Because == is used and not a byte
// comparison, writing -0.0 over a reference that holds 0.0 keeps the shared 0.0, and a NaN is
// stored anew each time.
template <typename T>
bool CIncrementalDataBuffer::IsEqualScalar(EType type, T value) const
{
    T stored;
    return GetScalar(type, stored) && stored == value;
}

// The size test refuses an object value that was attached as null, which has the Object type but
// the marker 0.
bool CIncrementalDataBuffer::GetObject(IDeSerialize& object) const
{
    if (m_type != EType::Object || !m_object || m_size == 0)
        return false;
    return object.DeSerialize(*m_object);
}

// An empty block is a success with null and 0, so callers must tell it from a failure by the
// result and not by the pointer.
bool CIncrementalDataBuffer::GetData(void*& data, std::size_t& size) const
{
    if (m_type != EType::Bytes)
        return false;
    data = m_bytes && m_size > 0 ? CopyToNewArray(m_bytes.get(), m_size) : nullptr;
    size = data != nullptr ? m_size : 0;
    return true;
}

bool CIncrementalDataBuffer::GetData32(void*& data, int& size) const
{
    // Checked before anything is allocated, so a refused block leaves both outputs untouched. A
    // size of 2147483647 still passes, one byte more does not.
    if (m_type != EType::Bytes || m_size > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return false;
    std::size_t fullSize = 0;
    // The result can be ignored: GetData fails only on the type, which was tested above.
    GetData(data, fullSize);
    size = static_cast<int>(fullSize);
    return true;
}

bool CIncrementalDataBuffer::GetString(char*& text) const
{
    if (m_type != EType::String)
        return false;
    text = m_bytes && m_size > 0 ? CopyToNewArray(m_bytes.get(), m_size) : nullptr;
    return true;
}

bool CIncrementalDataBuffer::GetDouble(double& value) const
{
    return GetScalar(EType::Float64, value);
}
bool CIncrementalDataBuffer::GetFloat(float& value) const
{
    return GetScalar(EType::Float32, value);
}
bool CIncrementalDataBuffer::GetInt64(std::int64_t& value) const
{
    return GetScalar(EType::Int64, value);
}
bool CIncrementalDataBuffer::GetInt(int& value) const
{
    return GetScalar(EType::Int32, value);
}

// Goes through an unsigned char because SetBool stores exactly one byte, and GetScalar demands
// that the sizes match.
bool CIncrementalDataBuffer::GetBool(bool& value) const
{
    unsigned char stored = 0;
    if (!GetScalar(EType::Bool, stored))
        return false;
    value = stored != 0;
    return true;
}

// `size` is the capacity on entry and the stored size on return. With 10 bytes stored, a null
// buffer gives 10 and true, a capacity of 4 gives 10 and false with nothing copied, and a capacity
// of 16 copies 10 and gives 10.
bool CIncrementalDataBuffer::CopyData(void* buffer, std::size_t& size) const
{
    if (m_type != EType::Bytes)
        return false;
    if (buffer == nullptr || !m_bytes)
    {
        size = buffer == nullptr ? m_size : 0;
        return true;
    }
    if (size < m_size)
    {
        size = m_size;
        return false;
    }
    std::memcpy(buffer, m_bytes.get(), m_size);
    size = m_size;
    return true;
}

// `reference` must be another buffer, since this one's content is released before the reference is
// looked at. Without a nested snapshot to compare with, the new one starts as changed, so
// childUnchanged comes back false.
bool CIncrementalDataBuffer::SetObject(const ISerialize& object, const CIncrementalDataBuffer* reference,
                                       bool& childUnchanged)
{
    ReleaseContent();
    const CIncrementalMemDataObject* nestedReference = nullptr;
    if (reference != nullptr && reference->m_type == EType::Object && reference->m_object &&
        reference->m_size != 0)
        nestedReference = reference->m_object.get();
    // Passing the nested reference on lets the inner values be shared one by one even when the
    // object as a whole has changed.
    m_object = std::make_unique<CIncrementalMemDataObject>(nestedReference, false, m_context);
    m_type = EType::Object;
    m_size = 1;
    const bool result = object.Serialize(*m_object);
    childUnchanged = m_object->IsUnchanged();
    return result;
}

bool CIncrementalDataBuffer::SetData(const void* data, std::size_t size)
{
    StoreBytes(EType::Bytes, data, size);
    return true;
}

bool CIncrementalDataBuffer::SetString(const char* text)
{
    // The terminator is stored and counted, so "abc" takes 4 bytes and "" takes 1. That keeps an
    // empty text apart from a null one, which has size 0.
    StoreBytes(EType::String, text, text != nullptr ? std::strlen(text) + 1 : 0);
    return true;
}

bool CIncrementalDataBuffer::SetDouble(double value)
{
    StoreBytes(EType::Float64, &value, sizeof value);
    return true;
}

bool CIncrementalDataBuffer::SetFloat(float value)
{
    StoreBytes(EType::Float32, &value, sizeof value);
    return true;
}

bool CIncrementalDataBuffer::SetInt64(std::int64_t value)
{
    StoreBytes(EType::Int64, &value, sizeof value);
    return true;
}

bool CIncrementalDataBuffer::SetInt(int value)
{
    StoreBytes(EType::Int32, &value, sizeof value);
    return true;
}

bool CIncrementalDataBuffer::SetBool(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    StoreBytes(EType::Bool, &byte, 1);
    return true;
}

// Takes ownership of the pointer. A null leaves an Object value with size 0, which GetObject
// refuses.
void CIncrementalDataBuffer::AttachObject(CIncrementalMemDataObject* object)
{
    ReleaseContent();
    m_object.reset(object);
    m_type = EType::Object;
    m_size = object != nullptr ? 1 : 0;
}

// Scalars are compared here by their bytes, unlike in IsEqualDouble and IsEqualFloat: two NaNs
// with the same bits are equal, while 0.0 and -0.0 differ.
bool CIncrementalDataBuffer::IsEqual(const CIncrementalDataBuffer& other) const
{
    if (m_type != other.m_type || m_size != other.m_size)
        return false;
    if (m_type == EType::Object)
        return m_object == other.m_object; // only one and the same object (never, for two buffers)
    const bool hasData = m_bytes != nullptr;
    if (hasData != (other.m_bytes != nullptr))
        return false;
    return !hasData || std::memcmp(m_bytes.get(), other.m_bytes.get(), m_size) == 0;
}

bool CIncrementalDataBuffer::IsEqualData(const void* data, std::size_t size) const
{
    if (m_type != EType::Bytes)
        return false;
    // StoreBytes keeps no block for null data, whatever the size, so null matches exactly the
    // values stored without one.
    if (data == nullptr)
        return !m_bytes;
    // An empty block is stored without data.
    if (size == 0)
        return !m_bytes;
    return m_bytes && m_size == size && std::memcmp(m_bytes.get(), data, size) == 0;
}

bool CIncrementalDataBuffer::IsEqualString(const char* text) const
{
    if (m_type != EType::String)
        return false;
    if (text == nullptr)
        return !m_bytes;
    if (m_size == 0 || !m_bytes)
        return false;
    // Comparing the lengths first, terminator included, keeps memcmp inside both texts.
    const std::size_t length = std::strlen(text) + 1;
    return length == m_size && std::memcmp(m_bytes.get(), text, length) == 0;
}

bool CIncrementalDataBuffer::IsEqualDouble(double value) const
{
    return IsEqualScalar(EType::Float64, value);
}
bool CIncrementalDataBuffer::IsEqualFloat(float value) const
{
    return IsEqualScalar(EType::Float32, value);
}
bool CIncrementalDataBuffer::IsEqualInt64(std::int64_t value) const
{
    return IsEqualScalar(EType::Int64, value);
}
bool CIncrementalDataBuffer::IsEqualInt(int value) const
{
    return IsEqualScalar(EType::Int32, value);
}

// Turns the value into 1 or 0 just as SetBool does, so the stored byte and the compared byte
// follow the same rule.
bool CIncrementalDataBuffer::IsEqualBool(bool value) const
{
    return IsEqualScalar(EType::Bool, static_cast<unsigned char>(value ? 1 : 0));
}

// Entry ---------------------------------------------------------------------------

void CIncrementalDataEntry::AddRef()
{
    // A new entry starts at 1 for its creator, so AddRef is only for further holders. Handlers of
    // the event see the new count.
    ++m_count;
    m_events.Notify();
}

// Handlers are notified before the deletion, while the entry and its event object still exist,
// even at count 0. After the call the caller may not use the entry unless it holds another
// reference.
void CIncrementalDataEntry::Release()
{
    --m_count;
    m_events.Notify();
    if (m_count == 0)
        delete this;
}

// Data object ---------------------------------------------------------------------

std::size_t CIncrementalMemDataObject::CNameHash::operator()(const std::string& name) const
{
    // Names with the same hash cost only time, as the table still compares the whole strings.
    return static_cast<std::size_t>(Core::HashStringFnv1a(name.c_str()));
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* reference,
                                                     bool incremental,
                                                     const Core::IConstNamedAttributes* context)
    : m_reference(reference), m_values(8), m_unchanged(reference != nullptr), m_incremental(incremental),
      m_context(context)
{
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const Core::IConstNamedAttributes* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{
}

// Inside a destructor the virtual call runs this class's Clear, not an override in a derived
// class.
CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    Clear();
}

bool CIncrementalMemDataObject::HasValue(const char* name) const
{
    return Find(name) != nullptr;
}

void CIncrementalMemDataObject::Clear()
{
    // Gives back one reference for each name. Entries that other snapshots or differences also
    // hold live on.
    for (auto& [name, entry] : m_values)
        entry->Release();
    // Swapping with a fresh table also gives up the grown bucket array, which clear() need not do.
    CTable empty(8);
    m_values.swap(empty);
    m_unchanged = false;
}

bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return true;
    const auto it = m_values.find(name);
    if (it != m_values.end())
    {
        CIncrementalDataEntry* entry = it->second;
        // Erased before the release, so a handler that runs during Release no longer finds the
        // name in this table.
        m_values.erase(it);
        entry->Release();
    }
    return true;
}

// To fill this snapshot again against a new reference, call Clear, then SetReference, then
// ResetUnchanged, and write after that. Clear and SetReference both lower the flag, and only
// ResetUnchanged raises it again.
void CIncrementalMemDataObject::SetReference(const CIncrementalMemDataObject* reference)
{
    m_reference = reference;
    m_unchanged = false;
}

const CIncrementalDataEntry* CIncrementalMemDataObject::GetEntry(const char* name) const
{
    return Find(name);
}

// Returns a writable entry from a const object because sharing must raise the count of an entry
// found through the const reference.
CIncrementalDataEntry* CIncrementalMemDataObject::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto it = m_values.find(name);
    return it != m_values.end() ? it->second : nullptr;
}

// Takes over one reference from the caller. emplace does not replace an existing name, so the name
// must be absent: writes call RemoveValue first, and ComputeDifference starts from an empty
// difference.
void CIncrementalMemDataObject::Insert(const char* name, CIncrementalDataEntry* entry)
{
    if (name == nullptr || name[0] == '\0')
    {
        entry->Release();
        return;
    }
    m_values.emplace(name, entry);
}

// If the reference holds "gain" as 0.5 with count 1, writing 0.5 shares that entry and raises its
// count to 2. Writing 0.7 creates an entry with count 1 and lowers the unchanged flag.
template <typename IsEqual, typename Store>
bool CIncrementalMemDataObject::WriteValue(const char* name, IsEqual isEqual, Store store)
{
    // The old value goes first, so the last write of a name wins, and a failed write leaves the
    // name absent.
    RemoveValue(name);
    if (m_reference != nullptr)
    {
        CIncrementalDataEntry* shared = m_reference->Find(name);
        if (shared != nullptr && isEqual(shared->GetBuffer()))
        {
            shared->AddRef();
            Insert(name, shared);
            return true;
        }
    }
    m_unchanged = false;
    auto* entry = new CIncrementalDataEntry(m_context);
    if (!store(entry->GetBuffer()))
    {
        entry->Release();
        return false;
    }
    Insert(name, entry);
    return true;
}

// Whether an object has changed is known only after it was serialised, so a new nested snapshot is
// always built first and dropped again if it proves equal.
bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    RemoveValue(name);
    CIncrementalDataEntry* found = m_reference != nullptr ? m_reference->Find(name) : nullptr;
    auto* entry = new CIncrementalDataEntry(m_context);
    bool childUnchanged = false;
    const bool result = entry->GetBuffer().SetObject(object, found != nullptr ? &found->GetBuffer() : nullptr,
                                                     childUnchanged);
    m_unchanged = m_unchanged && childUnchanged;
    if (!result)
    {
        entry->Release();
        return false;
    }
    // Taking over the found entry matters beyond memory: equal object values are recognised in
    // ComputeDifference by being the same entry. The inner values that both snapshots share
    // survive the release through their own counts.
    if (childUnchanged && found != nullptr)
    {
        entry->Release();
        found->AddRef();
        entry = found;
    }
    Insert(name, entry);
    return true;
}

bool CIncrementalMemDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualData(data, size); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetData(data, size); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualString(text); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetString(text); });
}

// The comparison has no tolerance: 0.1 + 0.2 written over a stored 0.3 counts as a change.
bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualDouble(value); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetDouble(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualFloat(value); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetFloat(value); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, const std::int64_t& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualInt64(value); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetInt64(value); });
}

// The type counts too: writing the int 5 over a reference that holds 5 as Int64 is a change.
bool CIncrementalMemDataObject::WriteInt(const char* name, const int& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualInt(value); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetInt(value); });
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& held) { return held.IsEqualBool(value); },
        [&](CIncrementalDataBuffer& buffer) { return buffer.SetBool(value); });
}

// False for an absent name, without touching the object, which is what lets a reader of a partial
// stream keep its current state.
bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetObject(object);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void*& data, std::size_t& size) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetData(data, size);
}

bool CIncrementalMemDataObject::ReadData32(const char* name, void*& data, int& size) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetData32(data, size);
}

// A null text that was written reads back as true with a null pointer; an absent name gives false.
bool CIncrementalMemDataObject::ReadString(const char* name, char*& text) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetString(text);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetDouble(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetFloat(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetInt64(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, int& value) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetInt(value);
}

bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().GetBool(value);
}

// Usually called twice: with a null buffer to learn the size, then with a buffer of at least that
// size.
bool CIncrementalMemDataObject::ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const
{
    const CIncrementalDataEntry* entry = Find(name);
    return entry != nullptr && entry->GetBuffer().CopyData(buffer, size);
}

// From {a=1, b=2, c=3} to {a=1, b=5, d=7} the difference is {b=5, d=7} and partial, because a was
// left out as equal; c is not recorded.
void CIncrementalMemDataObject::ComputeDifference(const CIncrementalMemDataObject& to,
                                                  CIncrementalMemDataObject& difference) const
{
    bool complete = true;
    for (const auto& [name, toEntry] : to.m_values)
    {
        CIncrementalDataEntry* fromEntry = Find(name.c_str());
        if (fromEntry == nullptr)
        {
            // The entry is shared, not copied, and its count keeps it alive in the difference
            // after `to` is gone.
            toEntry->AddRef();
            difference.Insert(name.c_str(), toEntry);
            continue;
        }
        const CIncrementalDataBuffer& fromBuffer = fromEntry->GetBuffer();
        const CIncrementalDataBuffer& toBuffer = toEntry->GetBuffer();
        // The pointer test catches shared entries at once, objects among them. The byte comparison
        // catches equal plain values that were stored separately.
        if (fromEntry == toEntry || fromBuffer.IsEqual(toBuffer))
        {
            complete = false;
            continue;
        }
        if (fromBuffer.GetType() == CIncrementalDataBuffer::EType::Object &&
            toBuffer.GetType() == CIncrementalDataBuffer::EType::Object &&
            fromBuffer.GetNested() != nullptr && toBuffer.GetNested() != nullptr)
        {
            auto nested = std::make_unique<CIncrementalMemDataObject>(difference.m_context);
            fromBuffer.GetNested()->ComputeDifference(*toBuffer.GetNested(), *nested);
            // Two objects stored separately but with no differing values end here and count as
            // equal.
            if (nested->m_values.empty())
            {
                complete = false;
                continue;
            }
            // One value left out at a deeper level makes every level above it partial as well.
            complete = complete && !nested->m_incremental;
            auto* entry = new CIncrementalDataEntry(difference.m_context);
            entry->GetBuffer().AttachObject(nested.release());
            difference.Insert(name.c_str(), entry);
            continue;
        }
        // Reached by changed plain values and by values whose type changed; `to`'s entry goes in
        // whole.
        toEntry->AddRef();
        difference.Insert(name.c_str(), toEntry);
    }
    // Set last, and in nested calls too, so the caller can read the nested flag once the recursion
    // returns.
    difference.m_incremental = !complete;
}

} // namespace Orvel::Serialization
