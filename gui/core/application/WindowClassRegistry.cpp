#include "gui/core/application/WindowClassRegistry.h"

namespace Orvel::GUI
{

CWin32WindowClassManager::~CWin32WindowClassManager()
{
    Core::CLockGuard guard(&m_lock);
    for (const auto& [name, instance] : m_classes)
        WinUi::UnregisterClassA(name.c_str(), instance);
    m_classes.clear();
}

bool CWin32WindowClassManager::RegisterClass(const WinUi::WNDCLASSEXA& description)
{
    if (WinUi::RegisterClassExA(&description) == 0)
        return false;
    Core::CLockGuard guard(&m_lock);
    m_classes[description.lpszClassName] = description.hInstance;
    return true;
}

bool CWin32WindowClassManager::HasClass(const char* name)
{
    Core::CLockGuard guard(&m_lock);
    return name != nullptr && m_classes.count(name) != 0;
}

CWin32WindowClassManager& GetWindowClassRegistry()
{
    static CWin32WindowClassManager registry;
    return registry;
}

WinUi::HINSTANCE GetFrameworkModuleHandle()
{
    static const WinUi::HINSTANCE module =
        WinUi::GetModuleHandleForAddress(reinterpret_cast<const void*>(&GetFrameworkModuleHandle));
    return module;
}

} // namespace Orvel::GUI
