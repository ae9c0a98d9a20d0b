#pragma once

// Serialisers of standard lists (std::vector, std::list, std::deque ...): the
// item count under prefix + "Count", then each item under prefix + its index
// in decimal ("id0", "id1", ...). The list and the prefix are referenced, not
// owned; both must outlive the serialiser.
//
// Items are written and read through TStdContainerItemIO<Item>: texts (written
// from `const char*`, read into `char*`), ints, and objects that are themselves
// serialisable (written and read as child objects). Other item kinds specialise
// TStdContainerItemIO with Write, Read and Discard.

#include <charconv>
#include <climits>
#include <cstddef>
#include <utility>
#include <string>
#include <type_traits>

#include "core/base/Command.h"
#include "serialization/DataStream.h"

namespace Orvel::Serialization
{

// Counts above this are taken as malformed: a list of that size never comes
// from this framework, and a forged count must not make the reader loop or
// allocate without bound.
constexpr int kMaxStdContainerCount = 1 << 20;

// Serialisable items: child objects under the item's name.
template<class Item>
struct TStdContainerItemIO
{
    static bool Write(IWriteDataStream& out, const char* name, const Item& item)
    {
        static_assert(std::is_base_of_v<ISerialize, Item>, "no TStdContainerItemIO for this item type");
        return out.WriteObject(name, item);
    }
    static bool Read(const IReadDataStream& in, const char* name, Item& item)
    {
        static_assert(std::is_base_of_v<IDeSerialize, Item>, "no TStdContainerItemIO for this item type");
        return in.ReadObject(name, item);
    }
    // Releases what an item owns before it leaves the list.
    static void Discard(Item&) {}
};

template<>
struct TStdContainerItemIO<int>
{
    static bool Write(IWriteDataStream& out, const char* name, const int& item) { return out.WriteInt(name, item); }
    static bool Read(const IReadDataStream& in, const char* name, int& item) { return in.ReadInt(name, item); }
    static void Discard(int&) {}
};

template<>
struct TStdContainerItemIO<const char*>
{
    static bool Write(IWriteDataStream& out, const char* name, const char* item) { return out.WriteString(name, item); }
};

// Read texts belong to the list: each item is a char array (delete[]) or null.
// Reading into an existing item frees its old text once the new one is read.
template<>
struct TStdContainerItemIO<char*>
{
    static bool Write(IWriteDataStream& out, const char* name, const char* item) { return out.WriteString(name, item); }
    static bool Read(const IReadDataStream& in, const char* name, char*& item)
    {
        char* text = nullptr;
        if (!in.ReadString(name, text))
            return false;
        delete[] item;
        item = text;
        return true;
    }
    static void Discard(char*& item)
    {
        delete[] item;
        item = nullptr;
    }
};

// prefix + decimal index, no sign or leading zeros.
inline std::string MakeStdContainerItemName(const char* prefix, std::size_t index)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string name(prefix != nullptr ? prefix : "");
    name.append(digits, end);
    return name;
}

template<class List>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const List& list, const char* prefix) : m_list(list), m_prefix(prefix != nullptr ? prefix : "") {}

    // The "Count" write and-ed with every item write (all items are tried).
    bool Serialize(IWriteDataStream& out) const override
    {
        using Item = typename List::value_type;
        const std::size_t size = m_list.size();
        const int count = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
        bool result = out.WriteInt((m_prefix + "Count").c_str(), count);
        std::size_t index = 0;
        for (auto it = m_list.begin(); it != m_list.end() && index < static_cast<std::size_t>(count); ++it, ++index)
        {
            const std::string name = MakeStdContainerItemName(m_prefix.c_str(), index);
            result = TStdContainerItemIO<Item>::Write(out, name.c_str(), *it) && result;
        }
        return result;
    }

private:
    const List& m_list;
    const std::string m_prefix;
};

// Reads a list written by TStdContainerSerializer into `list`:
// - "Count" missing: a complete stream fails with the list untouched; a partial
//   stream takes the list's current size. A negative count or one above
//   kMaxStdContainerCount fails with the list untouched.
// - existing items are read in place; items beyond the list's size are made
//   (default value, then the initialiser when given) and appended when read, or
//   always on a partial stream; a surplus of existing items is erased.
// - true when every item read succeeded, else the stream's IsPartial.
// The initialiser is not owned.
template<class Item, class List>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(List& list, const char* prefix, Core::TIArgCommand<Item&>* initializer = nullptr)
        : m_list(list), m_prefix(prefix != nullptr ? prefix : ""), m_initializer(initializer)
    {
    }

    bool DeSerialize(const IReadDataStream& in) override
    {
        using IO = TStdContainerItemIO<Item>;
        const bool partial = in.IsPartial();
        int storedCount = 0;
        std::size_t count = 0;
        if (in.ReadInt((m_prefix + "Count").c_str(), storedCount))
        {
            if (storedCount < 0 || storedCount > kMaxStdContainerCount)
                return false;
            count = static_cast<std::size_t>(storedCount);
        }
        else if (partial)
            count = m_list.size();
        else
            return false;

        bool allRead = true;
        std::size_t index = 0;
        auto it = m_list.begin();
        for (; it != m_list.end() && index < count; ++it, ++index)
            allRead = IO::Read(in, MakeStdContainerItemName(m_prefix.c_str(), index).c_str(), *it) && allRead;

        if (it != m_list.end())
        {
            for (auto surplus = it; surplus != m_list.end(); ++surplus)
                IO::Discard(*surplus);
            m_list.erase(it, m_list.end());
        }

        for (; index < count; ++index)
        {
            Item item{};
            if (m_initializer != nullptr)
                m_initializer->Execute(item);
            const bool read = IO::Read(in, MakeStdContainerItemName(m_prefix.c_str(), index).c_str(), item);
            allRead = read && allRead;
            if (read || partial)
                m_list.push_back(std::move(item));
            else
                IO::Discard(item);
        }
        return allRead || partial;
    }

private:
    List& m_list;
    const std::string m_prefix;
    Core::TIArgCommand<Item&>* const m_initializer;
};

} // namespace Orvel::Serialization
