#pragma once

// The data of a drag between the framework's clipboard interfaces and the windowing layer's
// data objects: a drag source's data offered as a data object that renders each format on
// the first request, and any data object read and written as an IClipboard.

#include "gui/core/events/DragDrop.h"
#include "platform/winui/exchange/ole.h"

#include <cstdint>

namespace Orvel::GUI
{

// "Orvel::Win32::CF_UNICODETEXT" is CF_UNICODETEXT, "Orvel::Win32::CF_HDROP" is CF_HDROP,
// any other name the clipboard format registered under it; 0 for null.
WinUi::UINT GetClipboardFormatId(const char* typeName);
// The type name of a format, cut to the buffer and always terminated; empty for a format
// without a name.
void GetClipboardFormatTypeName(WinUi::UINT format, char* buffer, int size);
// The same name, answering its length for the two framework names and 0 for any other
// format (registered or not).
int GetClipboardFormatNameText(WinUi::UINT format, char* buffer, int size);

// {format, no target device, content, index -1, global memory}: every format of a drag.
WinUi::FORMATETC MakeDragFormat(WinUi::UINT format);

// The query answer of an object with one interface besides IUnknown: itself, with a
// reference added, for either; E_NOINTERFACE (out cleared) for any other.
template <class Interface>
WinUi::HRESULT AnswerQuery(Interface* self, const WinUi::IID& own, const WinUi::IID& iid, void** out)
{
    if (out == nullptr)
        return WinUi::E_POINTER;
    if (iid == WinUi::IID_IUnknown || iid == own)
    {
        *out = self;
        self->AddRef();
        return WinUi::S_OK;
    }
    *out = nullptr;
    return WinUi::E_NOINTERFACE;
}

// The IUnknown part of an object `Self` with one interface besides IUnknown
// (`Interface`, known by `Iid`): queries answered by AnswerQuery, and a reference count
// that starts at one (the creator's) and deletes the object when the last one goes.
template <class Self, class Interface, WinUi::IID Iid>
class TSingleInterfaceObject : public Interface
{
public:
    WinUi::HRESULT QueryInterface(const WinUi::IID& iid, void** out) override
    {
        return AnswerQuery<Interface>(this, Iid, iid, out);
    }
    WinUi::ULONG AddRef() override { return ++m_references; }
    WinUi::ULONG Release() override
    {
        const WinUi::ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Self*>(this);
        return left;
    }

private:
    WinUi::ULONG m_references = 1;
};

// A global memory block taken over from a data object; locked when first read.
class CWin32OwnedGlobalDataBuffer : public IConstBuffer
{
public:
    CWin32OwnedGlobalDataBuffer(WinUi::HGLOBAL handle, WinUi::IUnknown* releaseObject);
    CWin32OwnedGlobalDataBuffer(const CWin32OwnedGlobalDataBuffer&) = delete;
    CWin32OwnedGlobalDataBuffer& operator=(const CWin32OwnedGlobalDataBuffer&) = delete;
    ~CWin32OwnedGlobalDataBuffer() override;

    const void* GetData() const override;
    int GetSize() const override;

private:
    WinUi::HGLOBAL m_handle;
    mutable void* m_locked = nullptr;
    WinUi::IUnknown* m_releaseObject;
};

// The type names of a data object's formats.
class Win32DataObjectFormatsIter : public Core::IConstValueIterator<const char*>
{
public:
    explicit Win32DataObjectFormatsIter(WinUi::IDataObject& dataObject);
    Win32DataObjectFormatsIter(const Win32DataObjectFormatsIter&) = delete;
    Win32DataObjectFormatsIter& operator=(const Win32DataObjectFormatsIter&) = delete;
    ~Win32DataObjectFormatsIter() override;

    bool IsEnd() const override { return m_enumerator == nullptr; }
    void End() override;
    void First() override;
    void Next() override;
    const char* GetCurrent() const override { return m_name; }

private:
    bool EnsureEnumerator();

    WinUi::IEnumFORMATETC* m_enumerator = nullptr;
    char m_name[256] = {};
    WinUi::IDataObject* m_dataObject;
};

// An IClipboard over a data object (one reference held). It cannot be cleared and has no
// sequence number.
class Win32DataObjectClipboard : public IClipboard
{
public:
    explicit Win32DataObjectClipboard(WinUi::IDataObject* dataObject);
    Win32DataObjectClipboard(const Win32DataObjectClipboard&) = delete;
    Win32DataObjectClipboard& operator=(const Win32DataObjectClipboard&) = delete;
    ~Win32DataObjectClipboard() override;

    bool Clear() override { return false; }
    bool SetData(const void* data, int size, const char* type) override;
    bool HasData(const char* type) override;
    int GetSequenceNumber() override { return -1; }
    IConstBuffer* GetData(const char* type) override;
    Core::IConstValueIterator<const char*>* CreateTypesIterator() override;

private:
    WinUi::IDataObject* m_dataObject;
};

// The data object of a drag started here. The source stays its owner's and must outlive
// the object.
class Win32DragDataObject final
    : public TSingleInterfaceObject<Win32DragDataObject, WinUi::IDataObject, WinUi::IID_IDataObject>
{
public:
    explicit Win32DragDataObject(IDragDropSource& source);
    Win32DragDataObject(const Win32DragDataObject&) = delete;
    Win32DragDataObject& operator=(const Win32DragDataObject&) = delete;

    WinUi::HRESULT GetData(WinUi::FORMATETC* format, WinUi::STGMEDIUM* medium) override;
    WinUi::HRESULT GetDataHere(WinUi::FORMATETC* format, WinUi::STGMEDIUM* medium) override;
    WinUi::HRESULT QueryGetData(WinUi::FORMATETC* format) override;
    WinUi::HRESULT GetCanonicalFormatEtc(WinUi::FORMATETC* in, WinUi::FORMATETC* out) override;
    WinUi::HRESULT SetData(WinUi::FORMATETC* format, WinUi::STGMEDIUM* medium, WinUi::BOOL release) override;
    WinUi::HRESULT EnumFormatEtc(WinUi::DWORD direction, WinUi::IEnumFORMATETC** out) override;
    WinUi::HRESULT DAdvise(WinUi::FORMATETC* format, WinUi::DWORD flags, WinUi::IUnknown* sink,
                           WinUi::DWORD* connection) override;
    WinUi::HRESULT DUnadvise(WinUi::DWORD connection) override;
    WinUi::HRESULT EnumDAdvise(WinUi::IUnknown** out) override;

    // The enumerator: the rendered and set formats in order, then every type of the source.
    // It holds a reference on its data object, whose container it reads.
    class Win32DragDataObjectEnumFormatEtc final
        : public TSingleInterfaceObject<Win32DragDataObjectEnumFormatEtc, WinUi::IEnumFORMATETC,
                                        WinUi::IID_IEnumFORMATETC>
    {
    public:
        explicit Win32DragDataObjectEnumFormatEtc(Win32DragDataObject& owner);
        Win32DragDataObjectEnumFormatEtc(const Win32DragDataObjectEnumFormatEtc&) = delete;
        Win32DragDataObjectEnumFormatEtc& operator=(const Win32DragDataObjectEnumFormatEtc&) = delete;

        WinUi::HRESULT Next(WinUi::ULONG count, WinUi::FORMATETC* out, WinUi::ULONG* fetched) override;
        WinUi::HRESULT Skip(WinUi::ULONG count) override;
        WinUi::HRESULT Reset() override;
        WinUi::HRESULT Clone(WinUi::IEnumFORMATETC** out) override;

    private:
        friend TSingleInterfaceObject;
        ~Win32DragDataObjectEnumFormatEtc();
        // Moves one place on; the format found there, when there is one.
        bool Step(WinUi::FORMATETC* out);

        IDragDropSource& m_source;
        Core::IConstValueIterator<const char*>* m_typeIterator;
        std::int32_t m_index = -1;
        Win32DragDataObject& m_owner;
    };

private:
    friend TSingleInterfaceObject;
    ~Win32DragDataObject();

    IDragDropSource& m_source;
    WinUi::CGenericDataObjectContainer* m_container;
};

} // namespace Orvel::GUI
