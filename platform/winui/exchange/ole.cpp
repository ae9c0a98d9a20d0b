// Task memory, storage media and the generic data container of data objects.

#include "platform/winui/exchange/ole.h"

#include <cstdlib>
#include <cstring>

namespace Orvel::WinUi
{

// Backs data objects with malloc-based task memory, storage media copied or released by kind, and
// a count of COM initialisations per thread. CGenericDataObjectContainer keeps an array of format
// and medium pairs: SetData takes over or copies a medium into it, GetData hands out a copy, and
// EmptyEntry frees what a replaced or destroyed entry holds. CopyMedium and ReleaseStgMedium are
// counterparts, so a medium type added to one needs support in the other. The CoInitializeEx group
// stands apart from the container and shares only t_apartment.
void* CoTaskMemAlloc(std::size_t bytes)
{
    // malloc(0) may return null; asking for one byte leaves null to mean out of memory.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* CoTaskMemRealloc(void* block, std::size_t bytes)
{
    // A realloc to zero bytes may free the block, so the smallest request is one byte.
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

// Copies the raw bytes whatever the format is, so it suits memory blocks and not other handle
// types. The caller owns the new block.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT, UINT)
{
    auto block = static_cast<HGLOBAL>(source);
    const void* data = GlobalLock(block);
    if (data == nullptr)
        return nullptr;
    const std::size_t size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (void* target = copy != nullptr ? GlobalLock(copy) : nullptr)
    {
        std::memcpy(target, data, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(block);
    return copy;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (medium == nullptr)
        return;
    // An interface is always released; a block only when nobody else answers for it.
    if ((medium->tymed == TYMED_ISTREAM || medium->tymed == TYMED_ISTORAGE) && medium->pstm != nullptr)
        medium->pstm->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr &&
             medium->pUnkForRelease == nullptr)
        GlobalFree(medium->hGlobal);
    if (medium->pUnkForRelease != nullptr)
        medium->pUnkForRelease->Release();
    // Leaves an empty medium behind, so a second release of the same structure does nothing.
    medium->tymed = TYMED_NULL;
    medium->handle = nullptr;
    medium->pUnkForRelease = nullptr;
}

DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* device)
{
    if (device == nullptr)
        return nullptr;
    const std::size_t size =
        device->tdSize < sizeof(DVTARGETDEVICE) ? sizeof(DVTARGETDEVICE) : device->tdSize;
    auto* copy = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(size));
    if (copy != nullptr)
        std::memcpy(copy, device, device->tdSize < sizeof(DVTARGETDEVICE) ? sizeof(DVTARGETDEVICE) : size);
    return copy;
}

CGenericDataObjectContainer::~CGenericDataObjectContainer()
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        EmptyEntry(m_entries[i]);
    CoTaskMemFree(m_entries);
}

// The pointer leads into the entry array, so a SetData that adds a format can leave it dangling.
const FORMATETC* CGenericDataObjectContainer::GetFormat(std::uint32_t index) const
{
    return index < m_count ? &m_entries[index].format : nullptr;
}

// Medium type and target device are not compared, so one format, aspect and index has a single
// entry, whatever medium it is stored in.
CGenericDataObjectContainer::Entry* CGenericDataObjectContainer::Find(const FORMATETC& format) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        const FORMATETC& held = m_entries[i].format;
        if (held.cfFormat == format.cfFormat && held.dwAspect == format.dwAspect &&
            held.lindex == format.lindex)
            return &m_entries[i];
    }
    return nullptr;
}

void CGenericDataObjectContainer::EmptyEntry(Entry& entry)
{
    CoTaskMemFree(entry.format.ptd);
    entry.format.ptd = nullptr;
    ReleaseStgMedium(&entry.medium);
}

HRESULT CGenericDataObjectContainer::GetData(const FORMATETC* format, STGMEDIUM* medium) const
{
    if (format == nullptr)
        return E_INVALIDARG;
    if (medium == nullptr)
        return E_POINTER;
    // Cleared before the lookup, so a caller that gets an error does not find a stale handle.
    medium->handle = nullptr;
    const Entry* entry = Find(*format);
    if (entry == nullptr)
        return DV_E_FORMATETC;
    if ((format->tymed & entry->format.tymed) == 0)
        return DV_E_TYMED;
    return CopyMedium(medium, &entry->medium, entry->format.cfFormat);
}

HRESULT CGenericDataObjectContainer::QueryGetData(const FORMATETC* format) const
{
    if (format == nullptr)
        return E_INVALIDARG;
    if ((format->dwAspect & DVASPECT_CONTENT) == 0)
        return DV_E_DVASPECT;
    // The last entry that fails to match picks the error. With one HGLOBAL entry, asking for
    // another format as HGLOBAL gives DV_E_CLIPFORMAT, and asking for a stream gives DV_E_TYMED.
    HRESULT answer = DV_E_TYMED;
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        const FORMATETC& held = m_entries[i].format;
        if ((format->tymed & held.tymed) == 0)
            answer = DV_E_TYMED;
        else if (held.cfFormat == format->cfFormat)
            return S_OK;
        else
            answer = DV_E_CLIPFORMAT;
    }
    return answer;
}

HRESULT CGenericDataObjectContainer::SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (format == nullptr || medium == nullptr)
        return E_INVALIDARG;
    // The medium is secured before the container changes, so a failed copy leaves an existing
    // entry as it was.
    STGMEDIUM kept{};
    if (release != FALSE)
        kept = *medium;
    else if (HRESULT copied = CopyMedium(&kept, medium, format->cfFormat); copied != S_OK)
        return copied;

    Entry* entry = Find(*format);
    if (entry != nullptr)
    {
        EmptyEntry(*entry);
    }
    else
    {
        // Entries are moved as raw bytes, so Entry must stay trivially copyable. On failure the
        // old array is still valid and m_entries is untouched.
        auto* grown = static_cast<Entry*>(CoTaskMemRealloc(m_entries, sizeof(Entry) * (m_count + 1)));
        if (grown == nullptr)
        {
            // Only a copy made here is released; with release set, the medium stays the caller's
            // after an error.
            if (release == FALSE)
                ReleaseStgMedium(&kept);
            return E_OUTOFMEMORY;
        }
        m_entries = grown;
        entry = &m_entries[m_count++];
    }
    entry->format = *format;
    entry->format.ptd = CopyTargetDevice(format->ptd);
    entry->medium = kept;
    return S_OK;
}

HRESULT CGenericDataObjectContainer::CopyMedium(STGMEDIUM* to, const STGMEDIUM* from, CLIPFORMAT format)
{
    switch (from->tymed)
    {
    case TYMED_HGLOBAL:
        to->hGlobal = static_cast<HGLOBAL>(OleDuplicateData(from->hGlobal, format, 0));
        if (to->hGlobal == nullptr && from->hGlobal != nullptr)
            return E_OUTOFMEMORY;
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        to->pstm = from->pstm;
        if (to->pstm != nullptr)
            to->pstm->AddRef();
        break;
    case TYMED_NULL:
        to->handle = nullptr;
        break;
    default:
        // Returned before the type or the release interface is written, so an unsupported medium
        // takes no reference.
        return DV_E_TYMED;
    }
    to->tymed = from->tymed;
    to->pUnkForRelease = from->pUnkForRelease;
    if (to->pUnkForRelease != nullptr)
        to->pUnkForRelease->AddRef();
    return S_OK;
}

namespace
{

// Nested initialisations on one thread are counted; the model means something only while the count
// is above zero.
struct Apartment
{
    int count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;

} // namespace

HRESULT CoInitializeEx(void*, DWORD model)
{
    // Reduces the flags to the threading bit, so calls that differ only in other flags agree on
    // the model.
    model &= COINIT_APARTMENTTHREADED;
    if (t_apartment.count == 0)
    {
        t_apartment = {1, model};
        return S_OK;
    }
    if (t_apartment.model != model)
        return RPC_E_CHANGED_MODE;
    // S_FALSE is a success that also needs its own CoUninitialize; RPC_E_CHANGED_MODE is not
    // counted and needs none.
    ++t_apartment.count;
    return S_FALSE;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // A surplus call is ignored, so the count cannot go negative and the next CoInitializeEx
    // starts afresh.
    if (t_apartment.count > 0)
        --t_apartment.count;
}

HRESULT CoGetApartmentType(APTTYPE* type)
{
    if (type == nullptr)
        return E_INVALIDARG;
    if (t_apartment.count == 0)
        return CO_E_NOTINITIALIZED;
    *type = t_apartment.model == COINIT_APARTMENTTHREADED ? APTTYPE_STA : APTTYPE_MTA;
    return S_OK;
}

} // namespace Orvel::WinUi
