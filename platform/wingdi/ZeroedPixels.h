#pragma once

// Pixel memory that starts zeroed without being written first. Large blocks come
// straight from the system's zero pages, so a frame-sized buffer costs no clearing
// pass: its pages are cleared by the system when painting first touches them (a
// zero-initialised array would clear them and then write every byte again). Small
// blocks come from the heap, cleared. A block asked for as shared is a System V
// shared memory segment (also zeroed by the system), so that another process on the
// machine (the X server) can read it in place; it is marked for removal at once, so
// it goes away with its last user even if this process dies.

#include <cstddef>
#include <cstdint>

namespace Orvel::WinGdi
{

class CZeroedBytes
{
public:
    CZeroedBytes() = default;
    explicit CZeroedBytes(std::size_t bytes) { Reset(bytes); }
    ~CZeroedBytes() { Release(); }
    CZeroedBytes(const CZeroedBytes&) = delete;
    CZeroedBytes& operator=(const CZeroedBytes&) = delete;
    CZeroedBytes(CZeroedBytes&& other) noexcept;
    CZeroedBytes& operator=(CZeroedBytes&& other) noexcept;

    // Drops the old block and takes `bytes` zeroed ones (none for 0). False, and
    // empty, when the memory cannot be had. `shared`: a shared segment if the system
    // gives one, else private memory as without it.
    bool Reset(std::size_t bytes, bool shared = false);
    void Release();
    // The segment's id for a shared block, -1 otherwise.
    int SharedId() const { return m_sharedId; }

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    int m_sharedId = -1;
};

// The same, counted in elements of a pixel type.
template <typename T>
class TZeroedPixels
{
public:
    bool Reset(std::size_t count, bool shared = false) { return m_bytes.Reset(count * sizeof(T), shared); }
    void Release() { m_bytes.Release(); }
    int SharedId() const { return m_bytes.SharedId(); }
    T* data() const { return reinterpret_cast<T*>(m_bytes.Data()); }
    std::size_t size() const { return m_bytes.Size() / sizeof(T); }
    bool empty() const { return m_bytes.Empty(); }
    T& operator[](std::size_t i) const { return data()[i]; }

private:
    CZeroedBytes m_bytes;
};

} // namespace Orvel::WinGdi
