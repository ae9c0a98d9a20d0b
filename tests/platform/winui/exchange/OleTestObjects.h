#pragma once

// Bases of the COM objects the drag tests keep on their stack: no interface is
// answered beyond the object itself and the count never reaches zero; a data object
// that lists no formats and takes no advise sinks; and the drop source that the user's
// hand drives (Escape cancels, releasing the left button drops).

#include "platform/winui/exchange/ole.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Tests::WinUiTest
{

using namespace Orvel::WinUi;

template <class Interface>
class TStackObject : public Interface
{
public:
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

class CStackDataObject : public TStackObject<IDataObject>
{
public:
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_INVALIDARG; }
    HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IUnknown**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

class CHandDropSource : public TStackObject<IDropSource>
{
public:
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override
    {
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
};

} // namespace Orvel::Tests::WinUiTest
