#pragma once

// COM-shaped interfaces for in-process drag and drop and data objects: reference-counted
// objects, format descriptions and storage media, with the result codes that their callers
// test. Only global memory blocks and interface-backed media (streams, storages) exist here;
// file names, GDI handles and metafiles have no handle type of their own in this layer.

#include "platform/winui/api/winui.h"

#include <cstddef>
#include <cstdint>

namespace Orvel::WinUi
{

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using CLIPFORMAT = WORD;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_CLIPFORMAT = static_cast<HRESULT>(0x8004006Au);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

inline bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}

// Interface identifiers: only equality matters inside the process.
struct IID
{
    std::uint32_t value;
    bool operator==(const IID& other) const { return value == other.value; }
};
constexpr IID IID_IUnknown{0x0000};
constexpr IID IID_IDataObject{0x010E};
constexpr IID IID_IEnumFORMATETC{0x0103};
constexpr IID IID_IDropSource{0x0121};
constexpr IID IID_IDropTarget{0x0122};

class IUnknown
{
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Storage kinds (bits, so a request may accept several).
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

// A target-device record: a block of tdSize bytes whose first field is its size.
struct DVTARGETDEVICE
{
    DWORD tdSize;
};

struct FORMATETC
{
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM
{
    DWORD tymed;
    union
    {
        HGLOBAL hGlobal;
        IUnknown* pstm; // TYMED_ISTREAM
        IUnknown* pstg; // TYMED_ISTORAGE
        void* handle;   // the kinds without a handle type of their own
    };
    IUnknown* pUnkForRelease;
};

// Task memory: heap blocks, freed with CoTaskMemFree.
void* CoTaskMemAlloc(std::size_t bytes);
void* CoTaskMemRealloc(void* block, std::size_t bytes);

// A global memory block is copied; other handle kinds give null.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
// Frees the medium's content (or releases its release object instead) and empties it.
void ReleaseStgMedium(STGMEDIUM* medium);

class IEnumFORMATETC : public IUnknown
{
public:
    virtual HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

class IDataObject : public IUnknown
{
public:
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IUnknown* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** out) = 0;

protected:
    ~IDataObject() = default;
};

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

class IDropSource : public IUnknown
{
public:
    // DRAGDROP_S_CANCEL, DRAGDROP_S_DROP or S_OK to go on.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    // S_OK when the source set the cursor, DRAGDROP_S_USEDEFAULTCURSORS otherwise.
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

// Points are screen pixels; key states are MK_ bits.
class IDropTarget : public IUnknown
{
public:
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// The window's target gets the drags that pass over it (or over a child without one of
// its own); the registration holds a reference until it is revoked.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// A modal drag on the calling thread under a mouse grab, from the pointer's place:
// mouse moves locate the target, releasing the left button drops, Escape cancels.
// Answers DRAGDROP_S_DROP or DRAGDROP_S_CANCEL with the performed effect. The data
// object's drag image follows the pointer; when the source's GiveFeedback answers
// DRAGDROP_S_USEDEFAULTCURSORS the loop shows GetDragEffectCursor of the effect, and the
// cursor from before the drag comes back at its end.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);

// The drag image ---------------------------------------------------------------------
//
// A drag's image travels with its data object, as a global block in the registered
// format "DragImageBits": four 32-bit words (width, height, and the pointer's place
// inside the image, x then y) followed by width x height premultiplied ARGB words, rows
// top-down. DoDragDrop shows it in a click-through top-level that follows the pointer,
// above every window of the process, so drop targets need no image helper of their own.

constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

// Class identifiers: only equality matters inside the process.
struct CLSID
{
    std::uint32_t value;
    bool operator==(const CLSID& other) const { return value == other.value; }
};
constexpr CLSID CLSID_DragDropHelper{0x4657278A};
constexpr IID IID_IDragSourceHelper{0xDE5BF786};
constexpr IID IID_IDragSourceHelper2{0x83E07D0D};
constexpr IID IID_IDropTargetHelper{0x4657278B};
constexpr DWORD CLSCTX_INPROC_SERVER = 1;
// Drop descriptions are accepted and kept, but this layer draws no description text.
constexpr DWORD DSH_ALLOWDROPDESCRIPTIONTEXT = 1;

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct SHDRAGIMAGE
{
    SIZE sizeDragImage;   // pixels
    POINT ptOffset;       // the pointer's place inside the image
    HBITMAP hbmpDragImage; // a 32-bit DIB section; the caller keeps it
    COLORREF crColorKey;  // transparent colour of an image without alpha
};

class IDragSourceHelper : public IUnknown
{
public:
    // Copies the bitmap's pixels into the data object (its SetData answer is the result);
    // E_INVALIDARG for a missing argument, a size that is not positive or larger than the
    // bitmap, or a bitmap that is not a 32-bit DIB section. Where every alpha is 0, the
    // key colour is transparent and every other pixel opaque.
    virtual HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject* data) = 0;
    // Asks the window for an image with the registered message "ShellGetDragImage"
    // (lParam: an SHDRAGIMAGE to fill, a non-zero answer when filled); E_FAIL when it
    // gives none. The point (client pixels) is the default place of the pointer.
    virtual HRESULT InitializeFromWindow(HWND window, POINT* point, IDataObject* data) = 0;

protected:
    ~IDragSourceHelper() = default;
};

class IDragSourceHelper2 : public IDragSourceHelper
{
public:
    virtual HRESULT SetFlags(DWORD flags) = 0;

protected:
    ~IDragSourceHelper2() = default;
};

// The target side of the drag image: a drop target passes its calls on, and the image
// follows them. While the layer's drag loop runs, the image is the loop's (the target
// moves it, hides it with Show(FALSE) while it draws feedback of its own, and takes it
// away at the drop); outside the loop DragEnter shows the data object's own image and
// DragLeave or Drop removes it. Points are screen pixels. GUI thread.
class IDropTargetHelper : public IUnknown
{
public:
    virtual HRESULT DragEnter(HWND target, IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* point, DWORD effect) = 0;
    virtual HRESULT Drop(IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT Show(BOOL show) = 0;

protected:
    ~IDropTargetHelper() = default;
};

// Makes the in-process objects of this layer: CLSID_DragDropHelper answers
// IID_IDragSourceHelper, IID_IDragSourceHelper2, IID_IDropTargetHelper and IID_IUnknown
// (the source helper). REGDB_E_CLASSNOTREG
// for other classes, CLASS_E_NOAGGREGATION with an outer object, E_NOINTERFACE (out
// null) for other interfaces, E_POINTER without out.
HRESULT CoCreateInstance(const CLSID& classId, IUnknown* outer, DWORD context, const IID& iid, void** out);

// The cursor a drag shows for an effect when its source leaves the cursor to the loop:
// the "no" cursor for none; of several bits, move before copy before link: the arrow
// for move, the arrow with a plus box for copy, the arrow with a bent-arrow box for
// link. Made once; they live until the process ends.
HCURSOR GetDragEffectCursor(DWORD effect);

// Data set on a data object and served back: one {format, medium} entry per format,
// aspect and index, in the order they were first set.
class CGenericDataObjectContainer
{
public:
    CGenericDataObjectContainer() = default;
    CGenericDataObjectContainer(const CGenericDataObjectContainer&) = delete;
    CGenericDataObjectContainer& operator=(const CGenericDataObjectContainer&) = delete;
    virtual ~CGenericDataObjectContainer();

    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) const;
    virtual HRESULT QueryGetData(const FORMATETC* format) const;
    // With release TRUE the container takes the medium over; otherwise it keeps a copy.
    virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release);

    std::uint32_t GetCount() const { return m_count; }
    // Null past the end. The record stays the container's.
    const FORMATETC* GetFormat(std::uint32_t index) const;

    // Copies a medium of any kind this layer holds; DV_E_TYMED for the others.
    static HRESULT CopyMedium(STGMEDIUM* to, const STGMEDIUM* from, CLIPFORMAT format);

private:
    struct Entry
    {
        FORMATETC format;
        STGMEDIUM medium;
    };

    Entry* Find(const FORMATETC& format) const;
    static void EmptyEntry(Entry& entry);

    Entry* m_entries = nullptr;
    std::uint32_t m_count = 0;
};

// A copy of a target-device record in task memory; null for null.
DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* device);

// The calling thread's COM apartment. The layer's objects work on any thread without
// one; the apartment is kept so that code written for COM balances its calls as it
// would there: the first initialisation answers S_OK, each further one of the same
// model S_FALSE (and needs its own CoUninitialize), one of the other model
// RPC_E_CHANGED_MODE (nothing counted).
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
enum APTTYPE : int
{
    APTTYPE_STA = 0,
    APTTYPE_MTA = 1
};
HRESULT CoInitializeEx(void* reserved, DWORD model);
// Apartment-threaded.
HRESULT CoInitialize(void* reserved);
// Undoes one successful initialisation; nothing when none is left.
void CoUninitialize();
// CO_E_NOTINITIALIZED while the thread has no apartment.
HRESULT CoGetApartmentType(APTTYPE* type);

} // namespace Orvel::WinUi
