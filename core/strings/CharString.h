#pragma once

// The framework's growable text buffer: a byte array that always ends with a
// terminating zero. Text is UTF-8; every length, index and count counts bytes.
//
// The count is the number of bytes in use including the terminator: 0 means no
// text at all (no terminator either), 1 an empty text that has storage. A buffer
// with a count below 2 reads as a shared static empty text, so GetString() never
// returns null. At most 2147483646 bytes of text.
//
// `compact` arguments allow storage that has become much larger than needed to be
// given back (below two thirds of the capacity); growth never depends on them.
// A buffer belongs to one thread at a time.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/base/DynamicVector.h"

namespace Orvel::Core
{

template<>
class TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> : public TNCDynamicVector<char, CExpGrowthStrategy>
{
public:
    using Base = TNCDynamicVector<char, CExpGrowthStrategy>;

    // Construction, assignment and ownership ------------------------------------

    // No storage, count 0.
    TDynamicVector() = default;
    // Copies the text with its terminator; null gives count 0 and no storage.
    TDynamicVector(const char* text);
    // With `adopt`, takes ownership of `text` (allocated with new char[]); otherwise copies it.
    TDynamicVector(char* text, bool adopt);
    // Copies other's text up to its first zero byte; an empty other gives count 1.
    TDynamicVector(const Base& other);
    TDynamicVector(const TDynamicVector& other);
    // Leaves `other` with count 0 and no storage.
    TDynamicVector(TDynamicVector&& other) noexcept;

    TDynamicVector& operator=(const TDynamicVector& other) { return AssignBuffer(other); }
    TDynamicVector& operator=(TDynamicVector&& other) noexcept;
    TDynamicVector& operator=(const char* text) { return AssignString(text); }

    // Sets the count by the exponential growth rule; a reallocation keeps the
    // first min(old count, new capacity) bytes. Does not write a terminator.
    void SetCount(int count, bool compact) override;

    // Copies the text with its terminator, compacting; null empties the buffer and
    // releases the storage.
    TDynamicVector& AssignString(const char* text);
    // As SetBuffer(other, true).
    TDynamicVector& AssignBuffer(const Base& other);
    // As AssignString with the given flag; null always empties with compaction.
    void SetString(const char* text, bool compact = false);
    // Copies other's text up to its first zero byte; an other with a count below 2
    // leaves this buffer with count 1 (only the terminator).
    void SetBuffer(const Base& other, bool compact = false);
    // Takes ownership of `text`, allocated with new char[]: frees the current storage
    // (unless it is the same pointer) and adopts `text`. `length` is the size of
    // the allocation minus one when known (>= 0), else strlen(text) is taken. The
    // count ends as strlen(text) + 1. Null frees the storage, leaving count 0.
    void AttachString(char* text, int length = -1);
    // Hands the storage (null when there is none) to the caller, who frees it with
    // delete[]; leaves the buffer with count 0 and no storage.
    char* Detach();
    // New array (delete[] by the caller) holding a copy of the count bytes; a single
    // zero byte when the buffer has no storage.
    char* CloneAsArray() const;
    // Count 0; the storage is released only with `compact`.
    void Clear(bool compact = false);

    // Editing ------------------------------------------------------------------

    // No change for a null or empty `text`.
    void AppendString(const char* text, bool compact = false);
    void AppendBuffer(const Base& other, bool compact = false);
    // Appends `count` bytes of `bytes` (which may hold zeros) and a terminator;
    // ignored when count < 0; count 0 on a buffer without text gives count 1.
    void AppendBytes(const char* bytes, int count, bool compact = false);
    // Inserts `text` before byte `position` (0..length); ignored for a null text or
    // any other position.
    void InsertString(const char* text, int position);
    // Replaces every non-overlapping occurrence of `pattern`, left to right; returns
    // the number of occurrences (0 for a null or empty pattern). A null replacement
    // counts as "". A result of no characters empties the buffer and releases the storage.
    int ReplaceAll(const char* pattern, const char* replacement);
    // Cuts the text to `length` bytes when it is longer; negative counts as 0.
    void Truncate(int length, bool compact = false);
    // ASCII A-Z to a-z; all other bytes (UTF-8 included) unchanged.
    void ToLower();
    // Makes the storage hold at least `length` characters and the terminator without
    // changing the text; a buffer without text ends with count 1.
    void Reserve(int length, bool compact = false);
    // printf-style formatting under the classic "C" locale (decimal point '.', whatever
    // the process or thread locale), replacing the text. The storage grows when the
    // result does not fit. Arguments must not point into this buffer's own storage.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, std::va_list args);

    // Substrings -----------------------------------------------------------------

    // The first min(maxLength, source length) characters of `source`; a result of no
    // characters empties the buffer (count 0, storage released). `source` may be this buffer.
    void AssignLeft(const Base& source, int maxLength, bool compact = false);
    // Characters first..last of `source`, both inclusive; last = -1 or beyond the end
    // means the last character. first >= source length empties the buffer (count 0,
    // storage released); an empty range empties it with the given flag. `source` may
    // be this buffer.
    void AssignSubString(const Base& source, int first, int last = -1, bool compact = false);
    // target.AssignSubString(source, first, last, false).
    static void ExtractSubString(const Base& source, int first, int last, TDynamicVector& target);

    // Queries --------------------------------------------------------------------

    // The text, or a static "" when the count is below 2; never null.
    const char* GetString() const;
    // The text from `index` on for 0 <= index <= length (length gives ""); any other
    // index gives a static "".
    const char* GetStringAt(int index) const;
    // Bytes of text, without the terminator.
    int GetLength() const { return m_count > 0 ? m_count - 1 : 0; }
    // Characters that fit without growing (the terminator excluded).
    int GetCapacity() const { return m_capacity >= 2 ? m_capacity - 1 : 0; }
    // Bytes allocated.
    int GetStorageCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0 || m_array[0] == 0; }

    // First index in start..length holding c (c = 0 finds the terminator at length);
    // -1 when none. A negative start counts as 0.
    int FindChar(char c, int start = 0) const;
    // Last index at or below `start` holding c; a start below 0 or beyond the length
    // starts at the length. -1 when none.
    int FindLastChar(char c, int start = -1) const;
    // Index of the first occurrence at or after `start`; -1 when none, when start >=
    // length or for a null pattern. A negative start counts as 0.
    int FindString(const char* pattern, int start = 0) const;
    // Non-overlapping occurrences; 0 for a null or empty pattern.
    int CountOccurrences(const char* pattern) const;

    // Byte comparisons up to the terminator; null and empty buffers compare as "".
    bool EqualsString(const char* text) const;
    bool NotEqualsString(const char* text) const { return !EqualsString(text); }
    bool EqualsBuffer(const Base& other) const;
    bool NotEqualsBuffer(const Base& other) const { return !EqualsBuffer(other); }
    // Byte order as unsigned characters (the order of strcmp).
    bool LessThanBuffer(const Base& other) const;

    // strtod under the classic "C" locale. False (value unchanged) when the buffer has
    // no storage; otherwise stores the result and returns whether a character was consumed.
    bool ParseDouble(double& value) const;
    // strtol in `base`, saturated to the int range; stores the result and returns
    // whether a character was consumed.
    bool ParseInt(int& value, int base = 10) const;

private:
    // Text of a buffer as seen through the storage base (static "" below count 2).
    static const char* TextOf(const Base& buffer);
    // Replaces the text with `length` bytes from `text` plus a terminator, resizing
    // without keeping the old bytes; `text` must not point into this storage.
    void AssignBytes(const char* text, int length, bool compact);
};

// The framework's string type: the text buffer under the name used as map key.
class CCharString : public TDynamicVector<char>
{
public:
    using TDynamicVector<char>::TDynamicVector;

    CCharString() = default;
    CCharString(const CCharString&) = default;
    CCharString(CCharString&&) noexcept = default;
    CCharString& operator=(const CCharString&) = default;
    CCharString& operator=(CCharString&&) noexcept = default;
    CCharString& operator=(const char* text)
    {
        AssignString(text);
        return *this;
    }
};

// Byte order as unsigned characters.
struct CCharStringLess
{
    bool operator()(const CCharString& a, const CCharString& b) const { return a.LessThanBuffer(b); }
};

// 64-bit FNV-1a over the characters up to the terminator.
struct CCharStringHash
{
    std::size_t operator()(const CCharString& text) const;
};

// 64-bit FNV-1a of a zero-terminated text; null hashes as "".
std::uint64_t HashStringFnv1a(const char* text);

inline bool operator==(const CCharString& a, const CCharString& b) { return a.EqualsBuffer(b); }
inline bool operator==(const CCharString& a, const char* b) { return a.EqualsString(b); }
inline bool operator<(const CCharString& a, const CCharString& b) { return a.LessThanBuffer(b); }

} // namespace Orvel::Core
