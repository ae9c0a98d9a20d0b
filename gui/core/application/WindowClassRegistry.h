#pragma once

// The process's registry of the window classes the framework registered, so that
// they are unregistered when the process ends.

#include "core/threads/CriticalSection.h"
#include "platform/winui/api/winui.h"

#include <map>
#include <string>

namespace Orvel::GUI
{

class CWin32WindowClassManager
{
public:
    CWin32WindowClassManager() = default;
    // Unregisters every recorded class (classes still in use stay registered).
    ~CWin32WindowClassManager();
    CWin32WindowClassManager(const CWin32WindowClassManager&) = delete;
    CWin32WindowClassManager& operator=(const CWin32WindowClassManager&) = delete;

    // Registers the class; false, recording nothing, when the layer refuses it (for
    // example because it exists already for that module). Any thread.
    bool RegisterClass(const WinUi::WNDCLASSEXA& description);
    // Whether the registry recorded a class of that name.
    bool HasClass(const char* name);

private:
    System::CCriticalSection m_lock;
    std::map<std::string, WinUi::HINSTANCE> m_classes; // guarded by m_lock
};

// The one registry, made on first use.
CWin32WindowClassManager& GetWindowClassRegistry();

// The module base of the framework's code, for class names and window properties.
WinUi::HINSTANCE GetFrameworkModuleHandle();

} // namespace Orvel::GUI
