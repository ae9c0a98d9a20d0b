#include "gui/win32/dragdrop/DragDropData.h"

#include <cstring>
#include <memory>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{
constexpr const char kUnicodeTextName[] = "Orvel::Win32::CF_UNICODETEXT";
constexpr const char kFileDropName[] = "Orvel::Win32::CF_HDROP";

void CopyCut(const char* text, char* buffer, int size)
{
    const std::size_t length = std::strlen(text);
    const std::size_t kept =
        length < static_cast<std::size_t>(size - 1) ? length : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
}

} // namespace

UINT GetClipboardFormatId(const char* typeName)
{
    if (typeName == nullptr)
        return 0;
    if (std::strcmp(typeName, kUnicodeTextName) == 0)
        return CF_UNICODETEXT;
    if (std::strcmp(typeName, kFileDropName) == 0)
        return CF_HDROP;
    return RegisterClipboardFormatA(typeName);
}

void GetClipboardFormatTypeName(UINT format, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    if (format == CF_UNICODETEXT)
        CopyCut(kUnicodeTextName, buffer, size);
    else if (format == CF_HDROP)
        CopyCut(kFileDropName, buffer, size);
    else if (GetClipboardFormatNameA(format, buffer, size) <= 0)
        buffer[0] = '\0';
}

int GetClipboardFormatNameText(UINT format, char* buffer, int size)
{
    GetClipboardFormatTypeName(format, buffer, size);
    if (buffer == nullptr || size <= 0 || (format != CF_UNICODETEXT && format != CF_HDROP))
        return 0;
    return static_cast<int>(std::strlen(buffer));
}

FORMATETC MakeDragFormat(UINT format)
{
    return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Global buffer ---------------------------------------------------------------------------

CWin32OwnedGlobalDataBuffer::CWin32OwnedGlobalDataBuffer(HGLOBAL handle, IUnknown* releaseObject)
    : m_handle(handle), m_releaseObject(releaseObject)
{
}

CWin32OwnedGlobalDataBuffer::~CWin32OwnedGlobalDataBuffer()
{
    if (m_locked != nullptr)
        GlobalUnlock(m_handle);
    if (m_releaseObject == nullptr)
        GlobalFree(m_handle);
    else
        m_releaseObject->Release();
}

const void* CWin32OwnedGlobalDataBuffer::GetData() const
{
    if (m_locked == nullptr)
        m_locked = GlobalLock(m_handle);
    return m_locked;
}

int CWin32OwnedGlobalDataBuffer::GetSize() const
{
    return static_cast<int>(GlobalSize(m_handle));
}

// Format names ----------------------------------------------------------------------------

Win32DataObjectFormatsIter::Win32DataObjectFormatsIter(IDataObject& dataObject) : m_dataObject(&dataObject)
{
    m_dataObject->AddRef();
}

Win32DataObjectFormatsIter::~Win32DataObjectFormatsIter()
{
    End();
    m_dataObject->Release();
}

void Win32DataObjectFormatsIter::End()
{
    if (m_enumerator != nullptr)
        m_enumerator->Release();
    m_enumerator = nullptr;
    m_name[0] = '\0';
}

bool Win32DataObjectFormatsIter::EnsureEnumerator()
{
    if (m_enumerator == nullptr && m_dataObject->EnumFormatEtc(DATADIR_GET, &m_enumerator) != S_OK)
        m_enumerator = nullptr;
    return m_enumerator != nullptr;
}

void Win32DataObjectFormatsIter::First()
{
    if (!EnsureEnumerator())
        return;
    m_enumerator->Reset();
    Next();
}

void Win32DataObjectFormatsIter::Next()
{
    if (!EnsureEnumerator())
        return;
    FORMATETC format{};
    if (m_enumerator->Next(1, &format, nullptr) != S_OK)
    {
        End();
        return;
    }
    CoTaskMemFree(format.ptd);
    GetClipboardFormatTypeName(format.cfFormat, m_name, sizeof(m_name));
}

// Clipboard over a data object ------------------------------------------------------------

Win32DataObjectClipboard::Win32DataObjectClipboard(IDataObject* dataObject) : m_dataObject(dataObject)
{
    if (m_dataObject != nullptr)
        m_dataObject->AddRef();
}

Win32DataObjectClipboard::~Win32DataObjectClipboard()
{
    if (m_dataObject != nullptr)
        m_dataObject->Release();
}

bool Win32DataObjectClipboard::SetData(const void* data, int size, const char* type)
{
    const UINT id = GetClipboardFormatId(type);
    if (m_dataObject == nullptr || id == 0 || size < 0 || (data == nullptr && size > 0))
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(size));
    if (block == nullptr)
        return false;
    if (size > 0)
    {
        std::memcpy(GlobalLock(block), data, static_cast<std::size_t>(size));
        GlobalUnlock(block);
    }
    FORMATETC format = MakeDragFormat(id);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    if (m_dataObject->SetData(&format, &medium, TRUE) == S_OK)
        return true;
    // A refused medium stays the caller's.
    GlobalFree(block);
    return false;
}

bool Win32DataObjectClipboard::HasData(const char* type)
{
    const UINT id = GetClipboardFormatId(type);
    if (m_dataObject == nullptr || id == 0)
        return false;
    FORMATETC format = MakeDragFormat(id);
    return m_dataObject->QueryGetData(&format) == S_OK;
}

IConstBuffer* Win32DataObjectClipboard::GetData(const char* type)
{
    const UINT id = GetClipboardFormatId(type);
    if (m_dataObject == nullptr || id == 0)
        return nullptr;
    FORMATETC format = MakeDragFormat(id);
    STGMEDIUM medium{};
    if (m_dataObject->GetData(&format, &medium) != S_OK)
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL)
    {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    return new CWin32OwnedGlobalDataBuffer(medium.hGlobal, medium.pUnkForRelease);
}

Core::IConstValueIterator<const char*>* Win32DataObjectClipboard::CreateTypesIterator()
{
    return m_dataObject != nullptr ? new Win32DataObjectFormatsIter(*m_dataObject) : nullptr;
}

// Data object of a drag -------------------------------------------------------------------

Win32DragDataObject::Win32DragDataObject(IDragDropSource& source)
    : m_source(source), m_container(new CGenericDataObjectContainer)
{
}

Win32DragDataObject::~Win32DragDataObject()
{
    delete m_container;
}

HRESULT Win32DragDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (format == nullptr || medium == nullptr)
        return DV_E_FORMATETC;
    if (m_container->GetData(format, medium) == S_OK)
        return S_OK;
    if ((format->tymed & TYMED_HGLOBAL) == 0)
        return DV_E_TYMED;
    char name[256];
    GetClipboardFormatTypeName(format->cfFormat, name, sizeof(name));
    {
        // The source writes the data back through SetData, into the container.
        Win32DataObjectClipboard clipboard(this);
        if (!m_source.SaveDataForType(clipboard, name))
            return DV_E_CLIPFORMAT;
    }
    return m_container->GetData(format, medium);
}

HRESULT Win32DragDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return STG_E_MEDIUMFULL;
}

HRESULT Win32DragDataObject::QueryGetData(FORMATETC* format)
{
    if (m_container->QueryGetData(format) == S_OK)
        return S_OK;
    if (format == nullptr)
        return DV_E_FORMATETC;
    if ((format->tymed & TYMED_HGLOBAL) == 0)
        return DV_E_TYMED;
    char name[256];
    GetClipboardFormatTypeName(format->cfFormat, name, sizeof(name));
    return m_source.HasDataForType(name) ? S_OK : DV_E_CLIPFORMAT;
}

HRESULT Win32DragDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (in != nullptr && out != nullptr)
    {
        *out = *in;
        out->ptd = nullptr;
    }
    return DATA_S_SAMEFORMATETC;
}

HRESULT Win32DragDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    return m_container->SetData(format, medium, release);
}

HRESULT Win32DragDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out)
{
    if (out != nullptr)
        *out = new Win32DragDataObjectEnumFormatEtc(*this);
    return S_OK;
}

HRESULT Win32DragDataObject::DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT Win32DragDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT Win32DragDataObject::EnumDAdvise(IUnknown**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

// Format enumerator -----------------------------------------------------------------------

using CEnumFormats = Win32DragDataObject::Win32DragDataObjectEnumFormatEtc;

CEnumFormats::Win32DragDataObjectEnumFormatEtc(Win32DragDataObject& owner)
    : m_source(owner.m_source), m_typeIterator(owner.m_source.BuildSupportedTypesIterator()), m_owner(owner)
{
    m_owner.AddRef();
}

CEnumFormats::~Win32DragDataObjectEnumFormatEtc()
{
    delete m_typeIterator;
    m_owner.Release();
}

bool CEnumFormats::Step(FORMATETC* out)
{
    ++m_index;
    const CGenericDataObjectContainer& container = *m_owner.m_container;
    const auto held = static_cast<std::int32_t>(container.GetCount());
    if (m_index < held)
    {
        if (out != nullptr)
        {
            *out = *container.GetFormat(static_cast<std::uint32_t>(m_index));
            out->ptd = CopyTargetDevice(out->ptd);
        }
        return true;
    }
    if (m_index == held)
        m_typeIterator->First();
    else
        m_typeIterator->Next();
    if (m_typeIterator->IsEnd())
        return false;
    const UINT id = GetClipboardFormatId(m_typeIterator->GetCurrent());
    if (id == 0)
        return false;
    if (out != nullptr)
        *out = MakeDragFormat(id);
    return true;
}

HRESULT CEnumFormats::Next(ULONG count, FORMATETC* out, ULONG* fetched)
{
    if (fetched != nullptr)
        *fetched = 0;
    if (m_typeIterator == nullptr)
        return S_FALSE;
    ULONG written = 0;
    for (ULONG step = 0; step < count; ++step)
    {
        if (Step(out != nullptr ? out + written : nullptr))
            ++written;
    }
    if (fetched != nullptr)
        *fetched = written;
    return written > 0 ? S_OK : S_FALSE;
}

HRESULT CEnumFormats::Skip(ULONG count)
{
    if (m_typeIterator == nullptr)
        return S_OK;
    for (ULONG step = 0; step < count; ++step)
        Step(nullptr);
    return S_OK;
}

HRESULT CEnumFormats::Reset()
{
    m_index = -1;
    return S_OK;
}

HRESULT CEnumFormats::Clone(IEnumFORMATETC** out)
{
    if (out == nullptr)
        return E_POINTER;
    auto* clone = new Win32DragDataObjectEnumFormatEtc(m_owner);
    clone->Skip(static_cast<ULONG>(m_index + 1));
    *out = clone;
    return S_OK;
}

} // namespace Orvel::GUI
