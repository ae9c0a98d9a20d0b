/*
 * Keeps model values as named entries in lists, one per kind of value, and moves them to and from
 * data streams. Reading goes from CModelState through ReadSection and TStateListReader to each
 * entry, which reads its name and its value; a nested state enters the same path again. A complete
 * stream replaces the content and reports missing items, while a partial one merges into it and
 * reports success. The init factory has to reach new entries before their values are read, because
 * objects are created during that read. Lists are sorted once reading is over.
 */
#include "skin/model/ModelState.h"

#include <algorithm>
#include <cstring>

#include "serialization/StdContainerSerializer.h"
#include "serialization/TypeSerializer.h"

namespace Orvel::AppEngine
{

using DataModel::Objects::ICustomPropertyInitFactory;
using DataModel::Objects::IDynamicPropertyValue;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

void CStateText::Set(const char* value)
{
    if (value == nullptr)
    {
        text.reset();
        return;
    }
    // The terminator is copied too, so "abc" takes four bytes. An empty text still takes one,
    // which gives Get() a non-null answer and keeps it distinct from null.
    const std::size_t length = std::strlen(value);
    text.reset(new char[length + 1]);
    std::memcpy(text.get(), value, length + 1);
}

namespace
{

// Writing and reading the "value" of one entry kind.
template <class T>
struct TEntryValueIO;

template <>
struct TEntryValueIO<double>
{
    static bool Write(IWriteDataStream& out, const double& value) { return out.WriteDouble("value", value); }
    static bool Read(const IReadDataStream& in, double& value) { return in.ReadDouble("value", value); }
};

template <>
struct TEntryValueIO<int>
{
    static bool Write(IWriteDataStream& out, const int& value) { return out.WriteInt("value", value); }
    static bool Read(const IReadDataStream& in, int& value) { return in.ReadInt("value", value); }
};

template <>
struct TEntryValueIO<CStateText>
{
    static bool Write(IWriteDataStream& out, const CStateText& value)
    {
        return out.WriteString("value", value.Get());
    }
    static bool Read(const IReadDataStream& in, CStateText& value)
    {
        char* text = nullptr;
        if (!in.ReadString("value", text))
            return false;
        // The array goes straight into the entry without a copy, and the previous text is freed.
        // When the read fails, the earlier return leaves the old text in place.
        value.text.reset(text);
        return true;
    }
};

template <>
struct TEntryValueIO<std::unique_ptr<CModelState>>
{
    static bool Write(IWriteDataStream& out, const std::unique_ptr<CModelState>& value)
    {
        // An entry without a nested state cannot be written and makes the whole write report
        // failure.
        return value != nullptr && out.WriteObject("value", *value);
    }
    static bool Read(const IReadDataStream& in, std::unique_ptr<CModelState>& value)
    {
        // An existing state is read into rather than replaced, so a partial stream can update
        // single values deep inside it. A state made here has no init factory;
        // CModelStateNameValueInit creates it earlier when there is one to pass on.
        if (value == nullptr)
            value = std::make_unique<CModelState>();
        return in.ReadObject("value", *value);
    }
};

bool ReadName(const IReadDataStream& in, std::string& name)
{
    char* text = nullptr;
    // A failed read leaves the old name alone, which is what a partial stream relies on. A null
    // text that was read becomes an empty name.
    if (!in.ReadString("name", text))
        return false;
    name = text != nullptr ? text : "";
    delete[] text;
    return true;
}

// Reads one list section. Existing entries are re-read in place by position,
// new ones are appended, a surplus is dropped. A complete stream appends no
// entry after the first failed read, so the walk ends there: a forged count
// costs no more than the items actually present. On a partial stream a count
// beyond what the framework ever writes leaves the list alone.
template <class Entry>
class TStateListReader : public virtual Serialization::IDeSerialize
{
public:
    TStateListReader(std::vector<Entry>& list, const char* prefix,
                     Core::TIArgCommand<Entry&>* initializer = nullptr)
        : m_list(list), m_prefix(prefix), m_initializer(initializer)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        // Records that the section exists, so that ReadSection can tell an absent section from one
        // that failed to read.
        m_called = true;
        const bool partial = in.IsPartial();
        int stored = 0;
        bool allRead = in.ReadInt((m_prefix + "Count").c_str(), stored);
        std::size_t count = 0;
        if (allRead)
        {
            // A partial stream appends an entry for every position, read or
            // not, so a count beyond any list the framework writes is refused.
            if (partial && stored > Serialization::kMaxStdContainerCount)
                return true;
            // A negative count is treated as zero, and the trimming at the end then empties the
            // list.
            count = stored > 0 ? static_cast<std::size_t>(stored) : 0;
        }
        else if (partial)
            count = m_list.size();
        else
            return false;

        std::size_t index = 0;
        // Entries already present are read in place so that values a partial stream omits survive.
        // The read comes before `&& allRead`, so one failure does not keep the remaining entries
        // from being read.
        for (; index < m_list.size() && index < count; ++index)
        {
            const std::string key = Serialization::MakeStdContainerItemName(m_prefix.c_str(), index);
            allRead = in.ReadObject(key.c_str(), m_list[index]) && allRead;
        }
        for (; index < count; ++index)
        {
            // Take a list of 3 and a stored count of 5 on a complete stream. Positions 0 to 2 are
            // read in place; if position 3 fails, it is not appended, the walk stops here at
            // position 4, and the list keeps 3 entries while the answer is false.
            if (!allRead && !partial)
                break;
            Entry entry;
            // The initialiser must run before the read, since the entry's value may be created
            // during it.
            if (m_initializer != nullptr)
                m_initializer->Execute(entry);
            const std::string key = Serialization::MakeStdContainerItemName(m_prefix.c_str(), index);
            allRead = in.ReadObject(key.c_str(), entry) && allRead;
            if (allRead || partial)
                m_list.push_back(std::move(entry));
        }
        // With 5 entries and a count of 2, the last 3 are dropped. This holds for partial streams
        // as well when they do give a count; without one, count equals the list size and nothing
        // goes.
        if (m_list.size() > count)
            m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(count), m_list.end());
        return allRead || partial;
    }

    bool WasCalled() const { return m_called; }

private:
    std::vector<Entry>& m_list;
    const std::string m_prefix;
    Core::TIArgCommand<Entry&>* const m_initializer;
    bool m_called = false;
};

// Gives each custom property entry read from a stream the initialiser of the
// state's factory, so that values made while reading are prepared for use.
class CPropNameValueInit : public virtual Core::TIArgCommand<CPropertyEntry&>
{
public:
    explicit CPropNameValueInit(ICustomPropertyInitFactory* factory) : m_factory(factory) {}
    void Execute(CPropertyEntry& entry) override
    {
        // Each entry takes ownership of its command, so the factory is asked for a new one every
        // time.
        if (m_factory != nullptr)
            entry.SetPostCreateCommand(m_factory->CreateInit());
    }

private:
    ICustomPropertyInitFactory* const m_factory;
};

// Prepares a nested state before it is read. The state is created here so that it already knows
// the factory when its own DeSerialize builds the initialisers for the entries below it; the
// factory thus travels down through every level of nesting.
class CModelStateNameValueInit : public virtual Core::TIArgCommand<CNestedStateEntry&>
{
public:
    explicit CModelStateNameValueInit(ICustomPropertyInitFactory* factory) : m_factory(factory) {}
    void Execute(CNestedStateEntry& entry) override
    {
        if (m_factory == nullptr)
            return;
        if (entry.value == nullptr)
            entry.value = std::make_unique<CModelState>();
        entry.value->SetCustomPropertyInitFactory(m_factory);
    }

private:
    ICustomPropertyInitFactory* const m_factory;
};

// Orders entries by the bytes of their names, so "Gain10" comes before "Gain2". Entries with equal
// names keep their relative order.
template <class Entry>
void SortByName(std::vector<Entry>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b)
                     { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
}

template <class Entry>
bool WriteSection(IWriteDataStream& out, const char* key, const std::vector<Entry>& list, const char* prefix)
{
    // An empty list leaves no trace in the stream. Reading depends on this: ReadSection takes the
    // missing section on a complete stream as an empty list.
    if (list.empty())
        return true;
    const Serialization::TStdContainerSerializer<std::vector<Entry>> serializer(list, prefix);
    return out.WriteObject(key, serializer);
}

// An absent section empties its list on a complete stream and keeps it on a
// partial one.
template <class Entry>
bool ReadSection(const IReadDataStream& in, const char* key, std::vector<Entry>& list, const char* prefix,
                 Core::TIArgCommand<Entry&>* initializer = nullptr)
{
    TStateListReader<Entry> reader(list, prefix, initializer);
    const bool read = in.ReadObject(key, reader);
    // The result of ReadObject alone does not say whether the section was there. Only if the
    // reader was entered does a false answer mean failure; an absent section counts as success.
    if (reader.WasCalled())
        return read;
    if (!in.IsPartial())
        list.clear();
    return true;
}

} // namespace

// These members are defined here rather than in the header because one instantiation holds a
// unique_ptr to CModelState, which is just a forward declaration where the template is defined.
// Destroying such a pointer needs the complete type.
template <class T>
TSerializableNamedValue<T>::TSerializableNamedValue() = default;
template <class T>
TSerializableNamedValue<T>::TSerializableNamedValue(TSerializableNamedValue&&) noexcept = default;
template <class T>
TSerializableNamedValue<T>&
TSerializableNamedValue<T>::operator=(TSerializableNamedValue&&) noexcept = default;
template <class T>
TSerializableNamedValue<T>::~TSerializableNamedValue() = default;

template <class T>
bool TSerializableNamedValue<T>::Serialize(IWriteDataStream& out) const
{
    // Both parts are attempted before the results are combined, so a failed name does not suppress
    // the value.
    const bool nameWritten = out.WriteString("name", name.c_str());
    const bool valueWritten = TEntryValueIO<T>::Write(out, value);
    return nameWritten && valueWritten;
}

template <class T>
bool TSerializableNamedValue<T>::DeSerialize(const IReadDataStream& in)
{
    const bool nameRead = ReadName(in, name);
    const bool valueRead = TEntryValueIO<T>::Read(in, value);
    return (nameRead && valueRead) || in.IsPartial();
}

// The member definitions live in this source file, so a value type needs an instantiation here
// before other code can link against it.
template class TSerializableNamedValue<double>;
template class TSerializableNamedValue<int>;
template class TSerializableNamedValue<CStateText>;
template class TSerializableNamedValue<std::unique_ptr<CModelState>>;

template <class T>
bool TSerializableNamedTypedPointer<T>::Serialize(IWriteDataStream& out) const
{
    const bool nameWritten = out.WriteString("name", name.c_str());
    const Serialization::CTypeSerializer serializer(value.get());
    const bool valueWritten = out.WriteObject("value", serializer);
    return nameWritten && valueWritten;
}

template <class T>
bool TSerializableNamedTypedPointer<T>::DeSerialize(const IReadDataStream& in)
{
    const bool nameRead = ReadName(in, name);
    T* target = value.get();
    // The reader works on the raw pointer and may put a newly created object in its place. The
    // post-create command goes along so that it can run on such an object.
    Serialization::TRuntimeDeSerializer<T> reader(target, postCreate.get());
    const bool valueRead = in.ReadObject("value", reader);
    // Ownership changes only if the pointer did. Resetting a shared_ptr to the object it already
    // holds would delete that object and leave the entry pointing at freed memory.
    if (target != value.get())
        value.reset(target);
    // A value that was only partly read is not kept on a complete stream; the entry stays in being
    // with a null value.
    if (!valueRead && !in.IsPartial())
        value.reset();
    return (nameRead && valueRead) || in.IsPartial();
}

template <class T>
void TSerializableNamedTypedPointer<T>::SetPostCreateCommand(Core::TIArgCommand<T*>* command)
{
    // Resetting to the command already held would destroy it and keep a dangling pointer.
    if (command != nullptr && command == postCreate.get())
        return;
    postCreate.reset(command);
}

template class TSerializableNamedTypedPointer<Math::IFunction>;
template class TSerializableNamedTypedPointer<Math::IBinaryFunction>;
template class TSerializableNamedTypedPointer<IDynamicPropertyValue>;

// Only remembers the factory. m_propertiesInitialised stays false, since no entry has received an
// initialiser yet.
CModelState::CModelState(ICustomPropertyInitFactory* factory) : m_factory(factory) {}

CModelState::~CModelState()
{
    Clear();
}

void CModelState::Clear()
{
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
    m_strings.clear();
    m_properties.clear();
    m_counts.clear();
    m_groups.clear();
    m_meta.clear();
    m_context.Clear();
    m_propertiesInitialised = false;
    m_partialRead = false;
}

ICustomPropertyInitFactory* CModelState::SetCustomPropertyInitFactory(ICustomPropertyInitFactory* factory)
{
    ICustomPropertyInitFactory* previous = m_factory;
    // The early return leaves the entries and m_propertiesInitialised as they were, so passing the
    // current factory again does not mark the entries as initialised.
    if (factory == previous)
        return previous;
    m_factory = factory;
    // A null factory takes the commands away from the entries, and the flag set at the end becomes
    // false to match.
    for (CPropertyEntry& entry : m_properties)
        entry.SetPostCreateCommand(factory != nullptr ? factory->CreateInit() : nullptr);
    // Nested states do the same for their own entries and groups, so the change reaches every
    // depth. Entries without a state are passed over.
    for (auto* list : {&m_groups, &m_meta})
    {
        for (CNestedStateEntry& entry : *list)
        {
            if (entry.value != nullptr)
                entry.value->SetCustomPropertyInitFactory(factory);
        }
    }
    m_propertiesInitialised = factory != nullptr;
    return previous;
}

bool CModelState::Serialize(IWriteDataStream& out) const
{
    // Each section is written before its result is combined with the earlier ones, so a failure
    // does not cut the later sections off. Prefixes such as "p" can be used twice because every
    // section is an object of its own.
    bool result = out.WriteInt("version", kVersion);
    result = WriteSection(out, "params", m_params, "p") && result;
    result = WriteSection(out, "curves", m_curves, "c") && result;
    result = WriteSection(out, "surfaces", m_surfaces, "s") && result;
    result = WriteSection(out, "strings", m_strings, "s") && result;
    result = WriteSection(out, "collectionCounts", m_counts, "c") && result;
    result = WriteSection(out, "properties", m_properties, "p") && result;
    result = WriteSection(out, "groups", m_groups, "g") && result;
    result = WriteSection(out, "meta", m_meta, "m") && result;
    return result;
}

bool CModelState::DeSerialize(const IReadDataStream& in)
{
    // The context always reflects the latest stream: one that brings none clears what an earlier
    // read left behind.
    if (const Core::IConstNamedAttributes* context = in.GetContext())
        m_context = *context;
    else
        m_context.Clear();
    m_partialRead = in.IsPartial();
    int version = 0;
    // A complete stream without a version counts as version 0 and is read for the first four
    // sections only. Version 3, for example, adds the counts and the properties but not the groups
    // or the metadata.
    if (!in.ReadInt("version", version))
        version = 0;
    // A partial stream may omit its version like anything else, so all sections are tried, and
    // those it lacks leave their lists unchanged.
    if (m_partialRead)
        version = kVersion;

    bool result = ReadSection(in, "params", m_params, "p");
    result = ReadSection(in, "curves", m_curves, "c") && result;
    result = ReadSection(in, "surfaces", m_surfaces, "s") && result;
    result = ReadSection(in, "strings", m_strings, "s") && result;
    if (version >= 2)
        result = ReadSection(in, "collectionCounts", m_counts, "c") && result;
    if (version >= 3)
    {
        CPropNameValueInit init(m_factory);
        result = ReadSection<CPropertyEntry>(in, "properties", m_properties, "p", &init) && result;
    }
    // One initialiser serves both nested sections, as it holds nothing but the factory.
    CModelStateNameValueInit nestedInit(m_factory);
    if (version >= 4)
        result = ReadSection<CNestedStateEntry>(in, "groups", m_groups, "g", &nestedInit) && result;
    if (version >= 5)
        result = ReadSection<CNestedStateEntry>(in, "meta", m_meta, "m", &nestedInit) && result;
    // Sorting has to wait until all sections are read, because stored items are matched to
    // existing entries by position. It also runs after a failed read, so the lists are in order
    // whatever the result.
    SortEntries();
    return result || m_partialRead;
}

void CModelState::SortEntries()
{
    SortByName(m_params);
    SortByName(m_curves);
    SortByName(m_surfaces);
    SortByName(m_strings);
    SortByName(m_properties);
    SortByName(m_counts);
    SortByName(m_groups);
    SortByName(m_meta);
}

} // namespace Orvel::AppEngine
