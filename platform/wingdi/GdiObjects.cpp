#include "platform/wingdi/GdiObjects.h"

#include <array>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

namespace Orvel::WinGdi
{
namespace
{

// The live handles. Never destroyed: objects may still be released from static
// destructors of other layers after this translation unit's statics are gone.
struct STable
{
    std::mutex mutex;
    std::unordered_set<const CGdiObject*> objects;
    std::size_t stockCount = 0;
};

STable& Table()
{
    static STable* table = new STable;
    return *table;
}

// Every fill, clip and region call looks its handles up, so each thread keeps the handles
// it found recently. An entry stands only while the erase count of its bucket is the one
// seen when the handle was found in the table: erasing any handle of that bucket bumps the
// count, so a deleted (or re-used) address is looked up in the table again, and a forged
// handle never enters the cache at all.
constexpr std::size_t kGdiLookupBuckets = 256;

std::array<std::atomic<std::uint32_t>, kGdiLookupBuckets>& EraseCounts()
{
    static auto* counts = new std::array<std::atomic<std::uint32_t>, kGdiLookupBuckets>{};
    return *counts;
}

std::size_t GdiLookupBucket(const void* handle)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(handle);
    return (bits >> 4 ^ bits >> 12) & (kGdiLookupBuckets - 1);
}

struct SGdiLookupEntry
{
    const void* handle = nullptr;
    CGdiObject* object = nullptr;
    std::uint32_t eraseCount = 0;
};

thread_local std::array<SGdiLookupEntry, kGdiLookupBuckets> t_gdiLookupCache{};

CGdiObject* FindLiveGdiObject(HGDIOBJ handle)
{
    const std::size_t bucket = GdiLookupBucket(handle);
    SGdiLookupEntry& entry = t_gdiLookupCache[bucket];
    std::atomic<std::uint32_t>& erased = EraseCounts()[bucket];
    if (entry.handle == handle && entry.eraseCount == erased.load(std::memory_order_acquire))
        return entry.object;
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(static_cast<const CGdiObject*>(handle));
    if (found == table.objects.end())
        return nullptr;
    entry.handle = handle;
    entry.object = const_cast<CGdiObject*>(*found);
    entry.eraseCount = erased.load(std::memory_order_relaxed); // stable: erases hold the lock
    return entry.object;
}

template <class T>
T* Typed(HGDIOBJ handle)
{
    if (handle == nullptr)
        return nullptr;
    CGdiObject* object = FindLiveGdiObject(handle);
    if (object == nullptr)
        return nullptr;
    if constexpr (std::is_same_v<T, CGdiObject>)
        return object;
    else
    {
        // Every kind is final, so its exact type answers what dynamic_cast would, for
        // a fraction of the cost: each fill and region operation looks its handles up.
        static_assert(std::is_final_v<T>);
        return typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
    }
}

} // namespace

int CGdiObject::Describe(int, void*) const
{
    return 0;
}

HGDIOBJ RegisterGdiObject(CGdiObject* object)
{
    if (object == nullptr)
        return nullptr;
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    table.objects.insert(object);
    // The thread that makes an object is the one that uses it next (a region or DC made
    // for one paint): it finds it in its cache at once, as if it had looked it up.
    const std::size_t bucket = GdiLookupBucket(object);
    t_gdiLookupCache[bucket] = {object, object, EraseCounts()[bucket].load(std::memory_order_relaxed)};
    return object;
}

CGdiObject* LookupGdiObject(HGDIOBJ handle)
{
    return Typed<CGdiObject>(handle);
}

std::size_t GetGdiObjectCount()
{
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.objects.size() - table.stockCount;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // DCs go through DeleteDC; a selected bitmap stays until it is deselected.
    if (Detail::AsDC(object) != nullptr)
        return FALSE;
    if (Detail::CBitmapObject* bitmap = Detail::AsBitmap(object))
    {
        if (bitmap->selectedInto != nullptr && Detail::AsDC(bitmap->selectedInto) != nullptr)
            return FALSE;
    }
    return Detail::DestroyObject(object) ? TRUE : FALSE;
}

int GetObject(HGDIOBJ object, int size, void* out)
{
    CGdiObject* found = LookupGdiObject(object);
    return found != nullptr && out != nullptr ? found->Describe(size, out) : 0;
}

namespace Detail
{

CBitmapObject* AsBitmap(HGDIOBJ handle)
{
    return Typed<CBitmapObject>(handle);
}
CFontObject* AsFont(HGDIOBJ handle)
{
    return Typed<CFontObject>(handle);
}
CRegionObject* AsRegion(HGDIOBJ handle)
{
    return Typed<CRegionObject>(handle);
}
CDCObject* AsDC(HGDIOBJ handle)
{
    return Typed<CDCObject>(handle);
}

bool DestroyObject(HGDIOBJ handle)
{
    if (handle == nullptr)
        return false;
    CGdiObject* object = nullptr;
    {
        STable& table = Table();
        std::lock_guard lock(table.mutex);
        auto found = table.objects.find(static_cast<const CGdiObject*>(handle));
        if (found == table.objects.end())
            return false;
        const CGdiObject* entry = *found;
        auto* bitmap = typeid(*entry) == typeid(CBitmapObject) ? static_cast<const CBitmapObject*>(entry) : nullptr;
        if (bitmap != nullptr && bitmap->stock)
            return false;
        object = const_cast<CGdiObject*>(*found);
        table.objects.erase(found);
        EraseCounts()[GdiLookupBucket(handle)].fetch_add(1, std::memory_order_release);
    }
    delete object; // outside the lock: a DC's destructor deselects its objects
    return true;
}

HBITMAP StockBitmap()
{
    static HBITMAP stock = []
    {
        auto* bitmap = new CBitmapObject(1, 1, 1, false);
        bitmap->stock = true;
        STable& table = Table();
        std::lock_guard lock(table.mutex);
        table.objects.insert(bitmap);
        ++table.stockCount;
        return reinterpret_cast<HBITMAP>(static_cast<CGdiObject*>(bitmap));
    }();
    return stock;
}

void CopyRegion(pixman_region32_t* target, const pixman_region32_t* source)
{
    pixman_region32_copy(target, const_cast<pixman_region32_t*>(source));
}

} // namespace Detail
} // namespace Orvel::WinGdi
