/*
 * Implements the text buffer on one heap array with a used count and a capacity. Replacing the
 * text mostly goes through AssignBytes, which drops the old bytes, while edits that must keep them
 * resize through SetCount. SetCount writes no terminator, so the editing methods place the zero
 * themselves. Several methods accept text that lies in the buffer's own storage, which is why the
 * order of copying and freeing matters throughout.
 */
#include "core/strings/CharString.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "core/strings/StringFunctions.h"

namespace Orvel::Core
{
namespace
{

const char kEmptyText[] = "";

// Text lengths beyond what a signed 32-bit count can hold are not representable.
int TextLength(const char* text)
{
    const std::size_t length = std::strlen(text);
    // The terminator takes one more count, so the longest accepted text, 2147483646 bytes, has a
    // count of exactly INT_MAX.
    if (length > static_cast<std::size_t>(INT_MAX - 1))
        throw std::bad_alloc();
    return static_cast<int>(length);
}

// Turns a text length into a count. The parameter is wider than int so that callers can add
// lengths first: 2147483640 + 10 arrives as 2147483650 and throws instead of wrapping to a
// negative count.
int CheckedCount(long long length)
{
    if (length > INT_MAX - 1)
        throw std::bad_alloc();
    return static_cast<int>(length) + 1;
}

} // namespace

using CTextBuffer = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>;

// Construction, assignment and ownership -----------------------------------------

CTextBuffer::TDynamicVector(const char* text)
{
    if (text)
        AssignBytes(text, TextLength(text), true);
}

CTextBuffer::TDynamicVector(char* text, bool adopt)
{
    if (adopt)
        AttachString(text, -1);
    else
        SetString(text, true);
}

CTextBuffer::TDynamicVector(const Base& other) { SetBuffer(other, true); }

CTextBuffer::TDynamicVector(const TDynamicVector& other) : Base() { SetBuffer(other, true); }

CTextBuffer::TDynamicVector(TDynamicVector&& other) noexcept : Base() { StealStorage(other); }

CTextBuffer& CTextBuffer::operator=(TDynamicVector&& other) noexcept
{
    if (&other != this)
        StealStorage(other);
    return *this;
}

void CTextBuffer::SetCount(int count, bool compact)
{
    if (count < 0)
        count = 0;
    const int oldCount = m_count;
    m_count = count;
    const int target = m_growth.GetTargetCapacity(count, m_capacity);
    // Without `compact` a smaller target changes only the count; the array and its bytes stay.
    // Reserve depends on this when it sets the count back.
    if (target == m_capacity || (target < m_capacity && !compact))
        return;
    char* fresh = AllocateArray(target);
    // There may be no old array to copy from. The copied size is limited by the bytes that were in
    // use and by the room in the new array.
    if (fresh && m_array)
        TMemoryCopier::Copy(fresh, m_array, oldCount < target ? oldCount : target);
    delete[] m_array;
    m_array = fresh;
    m_capacity = target;
}

void CTextBuffer::AssignBytes(const char* text, int length, bool compact)
{
    // The storage base's rule, without copying the bytes about to be overwritten.
    // The source is read before the old storage is freed, so it may lie inside it.
    const int count = CheckedCount(length);
    const int target = m_growth.GetTargetCapacity(count, m_capacity);
    // Storage that is kept is overwritten in place with memmove, because AssignSubString may pass
    // a part of this same buffer: taking bytes 2..4 of "abcdef" moves "cde" onto the overlapping
    // start.
    if (target > m_capacity || (target < m_capacity && compact))
    {
        char* fresh = AllocateArray(target);
        std::memcpy(fresh, text, static_cast<std::size_t>(length));
        delete[] m_array;
        m_array = fresh;
        m_capacity = target;
    }
    else
        std::memmove(m_array, text, static_cast<std::size_t>(length));
    m_array[length] = 0;
    m_count = count;
}

CTextBuffer& CTextBuffer::AssignString(const char* text)
{
    SetString(text, true);
    return *this;
}

CTextBuffer& CTextBuffer::AssignBuffer(const Base& other)
{
    SetBuffer(other, true);
    return *this;
}

void CTextBuffer::SetString(const char* text, bool compact)
{
    // The qualified call bypasses this class's override; Clear goes through the override instead.
    if (!text)
        Base::SetCount(0, true);
    else
        AssignBytes(text, TextLength(text), compact);
}

void CTextBuffer::SetBuffer(const Base& other, bool compact)
{
    const char* text = TextOf(other);
    AssignBytes(text, TextLength(text), compact);
}

void CTextBuffer::AttachString(char* text, int length)
{
    if (!text)
    {
        delete[] m_array;
        m_array = nullptr;
        m_count = 0;
        m_capacity = 0;
        return;
    }
    // Attaching the array the buffer already owns must not free the text being adopted.
    if (text != m_array)
        delete[] m_array;
    m_array = text;
    const int textLength = TextLength(text);
    // The count first covers the whole allocation and is then cut to the text. "abc" attached with
    // length 9 has capacity 10 and ends with count 4. Without a length, any room behind the
    // terminator stays unknown and unused.
    m_count = m_capacity = length >= 0 ? CheckedCount(length) : textLength + 1;
    SetCount(textLength + 1, false);
    m_array[textLength] = 0;
}

char* CTextBuffer::Detach()
{
    char* storage = m_array;
    m_array = nullptr;
    m_count = 0;
    m_capacity = 0;
    return storage;
}

char* CTextBuffer::CloneAsArray() const
{
    // At least one byte is allocated, so the result can hold a terminator even for count 0.
    // Copying by count keeps zero bytes inside the text.
    char* copy = new char[m_count > 1 ? m_count : 1];
    if (m_count > 0)
        std::memcpy(copy, m_array, static_cast<std::size_t>(m_count));
    else
        copy[0] = 0;
    return copy;
}

void CTextBuffer::Clear(bool compact) { SetCount(0, compact); }

// Editing ---------------------------------------------------------------------------

void CTextBuffer::AppendBytes(const char* bytes, int count, bool compact)
{
    if (count < 0 || (!bytes && count > 0))
        return;
    const int length = GetLength();
    // A source inside this storage keeps its offset: the growing SetCount copies the text.
    const auto address = reinterpret_cast<std::uintptr_t>(bytes);
    // The addresses are compared as integers because the order of pointers into unrelated arrays
    // is not defined by the language.
    const auto storage = reinterpret_cast<std::uintptr_t>(m_array);
    const bool inside = m_array && address >= storage && address < storage + static_cast<std::uintptr_t>(m_capacity);
    const std::uintptr_t offset = inside ? address - storage : 0;
    SetCount(CheckedCount(static_cast<long long>(length) + count), compact);
    const char* source = inside ? m_array + offset : bytes;
    // Count 0 may come with null `bytes`, which must not reach memmove. Appending "abc" to itself
    // resizes to count 7, copies 3 bytes to index 3 and ends with a zero at index 6.
    if (count > 0)
        std::memmove(m_array + length, source, static_cast<std::size_t>(count));
    m_array[length + count] = 0;
}

void CTextBuffer::AppendString(const char* text, bool compact)
{
    // An empty text stops here, so a buffer with count 0 keeps it, whereas AppendBytes with count
    // 0 would raise it to 1.
    if (text && *text)
        AppendBytes(text, TextLength(text), compact);
}

void CTextBuffer::AppendBuffer(const Base& other, bool compact)
{
    // The length comes from the count, so zero bytes inside `other` are appended too.
    AppendBytes(TextOf(other), other.GetCount() > 0 ? other.GetCount() - 1 : 0, compact);
}

void CTextBuffer::InsertString(const char* text, int position)
{
    const int length = GetLength();
    if (!text || position < 0 || position > length)
        return;
    // Both the tail and the inserted text may live in the storage the resize replaces.
    const std::string inserted(text);
    // Taken by length, so zero bytes in the tail survive. Inserting "llo wor" at 2 in "held" saves
    // "ld", resizes to count 12 and gives "hello world"; the last copy brings the terminator
    // along.
    const std::string tail(GetString() + position, static_cast<std::size_t>(length - position));
    SetCount(CheckedCount(static_cast<long long>(length) + static_cast<long long>(inserted.size())), false);
    std::memcpy(m_array + position, inserted.data(), inserted.size());
    std::memcpy(m_array + position + inserted.size(), tail.c_str(), tail.size() + 1);
}

int CTextBuffer::ReplaceAll(const char* pattern, const char* replacement)
{
    const int occurrences = CountOccurrences(pattern);
    // Past this point the pattern is neither null nor empty and the buffer has storage, which the
    // code below relies on.
    if (occurrences == 0)
        return 0;
    if (!replacement)
        replacement = "";
    const int length = GetLength();
    const std::size_t patternLength = std::strlen(pattern);
    const std::size_t replacementLength = std::strlen(replacement);
    // Replacing "-" by "--" in "a-b-c" gives 5 + 2 * (2 - 1) = 7. The difference is signed, as a
    // replacement may be shorter than the pattern.
    const long long newLength = length + static_cast<long long>(occurrences) *
        (static_cast<long long>(replacementLength) - static_cast<long long>(patternLength));
    if (newLength == 0)
    {
        Base::SetCount(0, true);
        return occurrences;
    }
    const int newCount = CheckedCount(newLength);
    char* fresh = new char[newCount];
    char* out = fresh;
    const char* from = m_array;
    for (int i = 0; i < occurrences; ++i)
    {
        const char* match = std::strstr(from, pattern);
        std::memcpy(out, from, static_cast<std::size_t>(match - from));
        out += match - from;
        std::memcpy(out, replacement, replacementLength);
        out += replacementLength;
        from = match + patternLength;
    }
    // The rest, with the terminator, by count: the text may hold zero bytes.
    std::memcpy(out, from, static_cast<std::size_t>(m_array + length - from) + 1);
    // Freed only after the last copy, so pattern and replacement may point into the old text. The
    // new storage is an exact fit, without spare room for growth.
    delete[] m_array;
    m_array = fresh;
    m_count = m_capacity = newCount;
    return occurrences;
}

void CTextBuffer::Truncate(int length, bool compact)
{
    if (length < 0)
        length = 0;
    // A buffer without text has length 0 and never gets in here, so m_array is not null. The zero
    // is written before SetCount so that a compacting reallocation copies it along.
    if (length < GetLength())
    {
        m_array[length] = 0;
        SetCount(length + 1, compact);
    }
}

void CTextBuffer::ToLower()
{
    for (int i = 0, length = GetLength(); i < length; ++i)
        if (m_array[i] >= 'A' && m_array[i] <= 'Z')
            m_array[i] = static_cast<char>(m_array[i] - 'A' + 'a');
}

void CTextBuffer::Reserve(int length, bool compact)
{
    const int oldLength = GetLength();
    // Never below the current text: a shrink would lose characters.
    if (length < oldLength)
        length = oldLength;
    // The first call makes the room, the second restores the count without giving the room back.
    // Reserving 100 for "abc" sets count 101, then 4. The zero written last matters for a buffer
    // that had no text, whose new storage has no terminator yet.
    SetCount(CheckedCount(length), compact);
    SetCount(oldLength + 1, false);
    m_array[oldLength] = 0;
}

void CTextBuffer::Format(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CTextBuffer::FormatV(const char* format, std::va_list args)
{
    std::va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves `args` for the real
    // formatting.
    va_copy(measure, args);
    const int length = FormatClassicV(nullptr, 0, format, measure);
    va_end(measure);
    // A failed measurement leaves an empty text with count 1, not the previous text.
    if (length < 0)
    {
        AssignBytes("", 0, false);
        return;
    }
    const int needed = CheckedCount(length);
    if (needed > m_capacity)
    {
        // Written into the new storage before the old one is freed.
        const int target = m_growth.GetTargetCapacity(needed, m_capacity);
        char* fresh = AllocateArray(target);
        FormatClassicV(fresh, static_cast<std::size_t>(target), format, args);
        delete[] m_array;
        m_array = fresh;
        m_capacity = target;
    }
    else
        FormatClassicV(m_array, static_cast<std::size_t>(m_capacity), format, args);
    // Counted from the written text rather than taken from `length`, so a zero byte in the output
    // ends the text there.
    SetCount(TextLength(m_array) + 1, false);
}

// Substrings -----------------------------------------------------------------------

void CTextBuffer::AssignLeft(const Base& source, int maxLength, bool compact)
{
    const int sourceLength = source.GetCount() > 0 ? source.GetCount() - 1 : 0;
    const int length = maxLength < sourceLength ? maxLength : sourceLength;
    // Also catches a negative maxLength. Beyond it the source has at least one character, so its
    // array can be read directly.
    if (length <= 0)
        Base::SetCount(0, true);
    else
        AssignBytes(source.GetArray(), length, compact);
}

void CTextBuffer::AssignSubString(const Base& source, int first, int last, bool compact)
{
    const int sourceLength = source.GetCount() > 0 ? source.GetCount() - 1 : 0;
    // Tested before the clamping, so an empty source leaves here and `sourceLength - 1` below is
    // never negative.
    if (first >= sourceLength)
    {
        Base::SetCount(0, true);
        return;
    }
    if (first < 0)
        first = 0;
    if (last == -1 || last >= sourceLength)
        last = sourceLength - 1;
    // Both ends are inclusive: 1..3 of "hello" is 3 characters, "ell". A `last` below `first`,
    // such as 3..1, gives -1 and empties the buffer.
    const int length = last - first + 1;
    if (length <= 0)
        Base::SetCount(0, compact);
    else
        AssignBytes(source.GetArray() + first, length, compact);
}

void CTextBuffer::ExtractSubString(const Base& source, int first, int last, TDynamicVector& target)
{
    target.AssignSubString(source, first, last, false);
}

// Queries ----------------------------------------------------------------------------

const char* CTextBuffer::TextOf(const Base& buffer) { return buffer.GetCount() < 2 ? kEmptyText : buffer.GetArray(); }

const char* CTextBuffer::GetString() const { return TextOf(*this); }

const char* CTextBuffer::GetStringAt(int index) const
{
    if (m_count < 2 || index < 0 || index > m_count - 1)
        return kEmptyText;
    return m_array + index;
}

int CTextBuffer::FindChar(char c, int start) const
{
    if (start < 0)
        start = 0;
    const int length = GetLength();
    if (start > length)
        return -1;
    const char* text = GetString();
    // The extra byte lets the search reach the terminator. It exists for an empty buffer too,
    // since GetString then gives the static text.
    const void* found = std::memchr(text + start, c, static_cast<std::size_t>(length - start) + 1);
    return found ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
}

int CTextBuffer::FindLastChar(char c, int start) const
{
    const int length = GetLength();
    if (start < 0 || start > length)
        start = length;
    const char* text = GetString();
    for (int i = start; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int CTextBuffer::FindString(const char* pattern, int start) const
{
    if (start < 0)
        start = 0;
    // A start at the end gives -1 even for an empty pattern, which strstr would otherwise find
    // there.
    if (!pattern || start >= GetLength())
        return -1;
    const char* text = GetString();
    const char* found = std::strstr(text + start, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

int CTextBuffer::CountOccurrences(const char* pattern) const { return CountSubStrings(GetString(), pattern); }

bool CTextBuffer::EqualsString(const char* text) const { return std::strcmp(GetString(), text ? text : kEmptyText) == 0; }

bool CTextBuffer::EqualsBuffer(const Base& other) const { return std::strcmp(GetString(), TextOf(other)) == 0; }

bool CTextBuffer::LessThanBuffer(const Base& other) const { return std::strcmp(GetString(), TextOf(other)) < 0; }

bool CTextBuffer::ParseDouble(double& value) const
{
    // Only missing storage is refused here; ParseInt has no such test and hands "" to the parser.
    // The `Core::` is needed because the member function hides the free one of the same name.
    if (!m_array)
        return false;
    return Core::ParseDouble(GetString(), value) > 0;
}

bool CTextBuffer::ParseInt(int& value, int base) const { return Core::ParseInt(GetString(), value, base) > 0; }

// String keys --------------------------------------------------------------------------

std::uint64_t HashStringFnv1a(const char* text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    if (text)
        for (; *text; ++text)
        {
            // Without the cast a byte of 128 or more could be negative where char is signed, and
            // widening it would flip the upper 56 bits as well.
            hash ^= static_cast<unsigned char>(*text);
            hash *= 1099511628211ULL;
        }
    return hash;
}

std::size_t CCharStringHash::operator()(const CCharString& text) const
{
    // Stops at the first zero byte, as EqualsBuffer does, so strings that compare equal hash
    // equal, which hashed containers require. Where size_t has 32 bits, only the low half of the
    // hash is kept.
    return static_cast<std::size_t>(HashStringFnv1a(text.GetString()));
}

} // namespace Orvel::Core
