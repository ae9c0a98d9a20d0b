#include "platform/wingdi/ZeroedPixels.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <utility>

namespace Orvel::WinGdi
{
namespace
{

// Below this, the heap's own clearing is cheaper than a mapping of its own.
constexpr std::size_t kMappedFrom = 64 * 1024;

// Pixel blocks are written whole by the first paint: the system clears and maps all
// their pages in one call, which costs far less than one page fault per 4 KB (a
// frame-sized buffer is some 700 pages). A system without the call leaves them to the
// faults.
void PopulateZeroedBytes(void* block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    madvise(block, bytes, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

CZeroedBytes::CZeroedBytes(CZeroedBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false)), m_sharedId(std::exchange(other.m_sharedId, -1))
{
}

CZeroedBytes& CZeroedBytes::operator=(CZeroedBytes&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
        m_sharedId = std::exchange(other.m_sharedId, -1);
    }
    return *this;
}

bool CZeroedBytes::Reset(std::size_t bytes, bool shared)
{
    Release();
    if (bytes == 0)
        return true;
    if (shared)
    {
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id >= 0)
        {
            void* block = shmat(id, nullptr, 0);
            // Removed once the last process detaches: Linux still lets the X server
            // attach a segment so marked, and none is left behind by a crash.
            shmctl(id, IPC_RMID, nullptr);
            if (block != reinterpret_cast<void*>(-1))
            {
                PopulateZeroedBytes(block, bytes);
                m_data = static_cast<std::uint8_t*>(block);
                m_sharedId = id;
                m_size = bytes;
                return true;
            }
        }
    }
    if (bytes >= kMappedFrom)
    {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return false;
        PopulateZeroedBytes(block, bytes);
        m_data = static_cast<std::uint8_t*>(block);
        m_mapped = true;
    }
    else
    {
        m_data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        if (m_data == nullptr)
            return false;
    }
    m_size = bytes;
    return true;
}

void CZeroedBytes::Release()
{
    if (m_data == nullptr)
        return;
    if (m_sharedId >= 0)
        shmdt(m_data);
    else if (m_mapped)
        munmap(m_data, m_size);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
    m_sharedId = -1;
}

} // namespace Orvel::WinGdi
