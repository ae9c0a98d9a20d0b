#include "scripting/ScriptInput.h"

#include "core/threads/EventProvider.h"
#include "graphics/surface/Cursor.h"
#include "gui/support/ResourcesManager.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui.h"

#include <cstring>
#include <string>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

bool IsScriptKeyDown(int virtualKey)
{
    return (WinUi::GetKeyState(virtualKey) & 0x8000) != 0;
}

bool IsAltKeyDownForScript()
{
    return IsScriptKeyDown(WinUi::VK_MENU);
}

bool IsShiftKeyDownForScript()
{
    return IsScriptKeyDown(WinUi::VK_SHIFT);
}

// There is no command key here.
bool IsCmdKeyDownForScript()
{
    return false;
}

bool IsCtrlKeyDownForScript()
{
    return IsScriptKeyDown(WinUi::VK_CONTROL);
}

bool IsMouseButtonDownForScript(asUINT index)
{
    const bool swapped = WinUi::GetSystemMetrics(WinUi::SM_SWAPBUTTON) != 0;
    int virtualKey = 0;
    switch (index)
    {
    case 0:
        virtualKey = swapped ? WinUi::VK_RBUTTON : WinUi::VK_LBUTTON;
        break;
    case 1:
        virtualKey = swapped ? WinUi::VK_LBUTTON : WinUi::VK_RBUTTON;
        break;
    case 2:
        virtualKey = WinUi::VK_MBUTTON;
        break;
    case 3:
        virtualKey = WinUi::VK_XBUTTON1;
        break;
    case 4:
        virtualKey = WinUi::VK_XBUTTON2;
        break;
    default:
        return false;
    }
    return WinUi::GetAsyncKeyState(virtualKey) < 0;
}

int GetMouseXForScript()
{
    return static_cast<int>(GUI::GetCursorPosUnaware().x);
}

int GetMouseYForScript()
{
    return static_cast<int>(GUI::GetCursorPosUnaware().y);
}

// A counted cursor of a script; tells its listeners of every reference change.
class CScriptCursor : public Core::CEventProvider
{
public:
    explicit CScriptCursor(GUI::ICursor* cursor) : m_cursor(cursor) {}

    void AddRef()
    {
        ++m_refCount;
        Notify();
    }

    void Release()
    {
        --m_refCount;
        Notify();
        if (m_refCount == 0)
            delete this;
    }

    GUI::ICursor* GetCursor() const { return m_cursor; }

private:
    ~CScriptCursor() override { delete m_cursor; }

    GUI::ICursor* m_cursor;
    int m_refCount = 1;
};

struct SScriptCursorName
{
    const char* name;
    int kind;
};

constexpr SScriptCursorName kScriptCursorNames[] = {
    {"system::normal", 0},       {"system::hand", 1},          {"system::cross", 2},  {"system::wait", 3},
    {"system::up", 4},           {"system::size", 5},          {"system::size_h", 6}, {"system::size_v", 7},
    {"system::size_up_left", 8}, {"system::size_up_right", 9}, {"system::no", 10},    {"system::working", 11},
    {"system::Ibeam", 12},       {"system::open_hand", 13},
};

CScriptCursor* LoadCursorForScript(const std::string& name)
{
    static const std::string kSystemPrefix = "system::";
    GUI::ICursor* cursor = nullptr;
    if (name.compare(0, kSystemPrefix.size(), kSystemPrefix) != 0)
    {
        cursor = Graphics::GetResourcesManager()->GetCursor(name.c_str());
    }
    else
    {
        for (const SScriptCursorName& entry : kScriptCursorNames)
        {
            if (name == entry.name)
            {
                cursor = Graphics::CreateSystemCursor(entry.kind);
                break;
            }
        }
    }
    return cursor != nullptr ? new CScriptCursor(cursor) : nullptr;
}

void SetCursorForScript(CScriptCursor* cursor)
{
    WinUi::HCURSOR handle = nullptr;
    if (cursor != nullptr && cursor->GetCursor() != nullptr)
        handle = cursor->GetCursor()->GetHandle();
    if (handle == nullptr || WinUi::GetCursor() != handle)
        WinUi::SetCursor(handle);
    // The handle passed in with the call is the function's to release.
    if (cursor != nullptr)
        cursor->Release();
}

} // namespace

int RegisterInputScriptAPI(asIScriptEngine& engine)
{
    const std::string previousNamespace = engine.GetDefaultNamespace();
    engine.SetDefaultNamespace("Ov::Keyboard");
    engine.RegisterGlobalFunction("bool IsAltKeyDown()", asFUNCTION(IsAltKeyDownForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("bool IsShiftKeyDown()", asFUNCTION(IsShiftKeyDownForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("bool IsCmdKeyDown()", asFUNCTION(IsCmdKeyDownForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("bool IsCtrlKeyDown()", asFUNCTION(IsCtrlKeyDownForScript), asCALL_CDECL);

    engine.SetDefaultNamespace("Ov::Mouse");
    engine.RegisterObjectType("Cursor", 0, asOBJ_REF);
    engine.RegisterObjectBehaviour("Cursor", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptCursor, AddRef),
                                   asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Cursor", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptCursor, Release),
                                   asCALL_THISCALL);
    engine.RegisterGlobalFunction("bool IsButtonDown(uint index)", asFUNCTION(IsMouseButtonDownForScript),
                                  asCALL_CDECL);
    engine.RegisterGlobalFunction("int GetXPosition()", asFUNCTION(GetMouseXForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("int GetYPosition()", asFUNCTION(GetMouseYForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("Cursor@ LoadCursor(string cursor)", asFUNCTION(LoadCursorForScript),
                                  asCALL_CDECL);
    const int result = engine.RegisterGlobalFunction("void SetCursor(Cursor@ cursor)",
                                                     asFUNCTION(SetCursorForScript), asCALL_CDECL);
    engine.SetDefaultNamespace(previousNamespace.c_str());
    return result;
}

} // namespace Orvel::AngelScriptEngine
