#include "gui/win32/system/ComHelpers.h"

#include "platform/winui/exchange/ole.h"

namespace Orvel::GUI
{

namespace
{

// Destroyed at the thread's end, after everything the thread made later.
struct SThreadApartment
{
    bool tried = false;
    WinUi::HRESULT result = WinUi::E_FAIL;
    ~SThreadApartment()
    {
        if (tried && result >= 0)
            WinUi::CoUninitialize();
    }
};

} // namespace

bool EnsureThreadCoInitialized()
{
    thread_local SThreadApartment apartment;
    if (!apartment.tried)
    {
        apartment.tried = true;
        apartment.result = WinUi::CoInitialize(nullptr);
    }
    return apartment.result >= 0;
}

} // namespace Orvel::GUI
