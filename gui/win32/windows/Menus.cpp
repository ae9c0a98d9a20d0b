#include "gui/win32/windows/Menus.h"

#include "core/strings/Utf8Converter.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/application/Application.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/WindowInterfaces.h"

#include <cctype>
#include <unordered_set>

namespace Orvel::GUI
{

using namespace WinUi;
using DataModel::Objects::IConstAction;

// The record behind every item but separators (the item's data).
class CMenuBase::CItemData
{
public:
    CItemData(CMenuBase& owner, IConstAction* action, bool ownsAction, IMenu* subMenu, bool ownsSubMenu)
        : action(action, ownsAction), subMenu(subMenu, ownsSubMenu), owner(&owner)
    {
        LiveRecords().insert(this);
    }

    ~CItemData()
    {
        LiveRecords().erase(this);
        Disconnect();
        if (acceleratorId != -1)
            if (CApplication* application = GetApplication())
                application->RemoveAccelerator(acceleratorId);
        subMenu.Set(nullptr, false);
        action.Set(nullptr, false);
    }

    CItemData(const CItemData&) = delete;
    CItemData& operator=(const CItemData&) = delete;

    static std::unordered_set<const CItemData*>& LiveRecords()
    {
        static auto* records = new std::unordered_set<const CItemData*>();
        return *records;
    }

    void Connect()
    {
        if (IConstAction* held = action.GetObject())
            held->GetEnabledChangedEvent().Connect(&enabledListener);
        if (IMenu* held = subMenu.GetObject())
            held->GetItemChosenEvent().Connect(&owner->m_notifyCommand);
        connected = true;
    }

    void Disconnect()
    {
        if (!connected)
            return;
        if (IConstAction* held = action.GetObject())
            held->GetEnabledChangedEvent().Disconnect(&enabledListener);
        if (IMenu* held = subMenu.GetObject())
            held->GetItemChosenEvent().Disconnect(&owner->m_notifyCommand);
        connected = false;
    }

    void OnActionEnabledChanged()
    {
        if (IConstAction* held = action.GetObject())
            owner->EnableItem(position, held->IsEnabled());
    }

    std::uint32_t tag = kItemTag;
    Core::TOwnership<IConstAction> action;
    Core::TOwnership<IMenu> subMenu;
    Core::TCommand<CItemData> enabledListener{this, &CItemData::OnActionEnabledChanged};
    int position = -1;
    int acceleratorId = -1;
    CMenuBase* owner;
    bool connected = false;
};

namespace
{

// Every "&" doubled, so that it shows instead of marking a mnemonic.
std::string LiteralText(const char* text)
{
    std::string result;
    for (const char* c = text; *c != '\0'; ++c)
    {
        result += *c;
        if (*c == '&')
            result += '&';
    }
    return result;
}

} // namespace

CMenuBase::CMenuBase(const char* title) : m_title(title != nullptr ? title : "") {}

CMenuBase::~CMenuBase()
{
    if (m_handle != nullptr)
    {
        for (int position = GetMenuItemCount(m_handle) - 1; position >= 0; --position)
        {
            delete RecordOf(m_handle, position);
            RemoveMenu(m_handle, UINT(position), MF_BYPOSITION);
        }
        DestroyMenu(m_handle);
    }
}

void CMenuBase::CreateNativeMenu(bool popup)
{
    m_handle = popup ? CreatePopupMenu() : CreateMenu();
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_NOTIFYBYPOS;
    SetMenuInfo(m_handle, &info);
}

CMenuBase::CItemData* CMenuBase::RecordOf(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (position < 0 || !GetMenuItemInfoW(menu, UINT(position), TRUE, &info) || info.dwItemData == 0)
        return nullptr;
    // Foreign item data is never dereferenced: only records of these menus count.
    auto* record = reinterpret_cast<CItemData*>(info.dwItemData);
    if (CItemData::LiveRecords().count(record) == 0 || record->tag != kItemTag)
        return nullptr;
    return record;
}

int CMenuBase::InsertItem(const std::string& text, bool hasText, CItemData* record, HMENU subMenu,
                          bool separator, bool withBitmap)
{
    if (m_handle == nullptr)
    {
        delete record;
        return -1;
    }
    int position = GetMenuItemCount(m_handle);
    System::Utf8Converter converter;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    if (separator)
    {
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType = MFT_SEPARATOR;
    }
    else
    {
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID | (withBitmap ? MIIM_BITMAP : 0u) |
                     (subMenu != nullptr ? MIIM_SUBMENU : 0u);
        info.fType = MFT_STRING;
        info.dwTypeData =
            hasText ? const_cast<char16_t*>(System::Utf8ConverterToWide(&converter, text.c_str())) : nullptr;
        info.wID = UINT(position + 1);
        info.hSubMenu = subMenu;
        info.dwItemData = reinterpret_cast<UINT_PTR>(record);
    }
    if (!InsertMenuItemW(m_handle, UINT(position), TRUE, &info))
    {
        delete record;
        return -1;
    }
    if (record != nullptr)
        record->position = position;
    return position;
}

int CMenuBase::AddTextItem(const char* text, const char* shortcutText)
{
    std::string shown = text != nullptr ? LiteralText(text) : std::string();
    if (shortcutText != nullptr && *shortcutText != '\0')
        shown += std::string("\tCtrl+") + shortcutText;
    auto* record = new CItemData(*this, nullptr, false, nullptr, false);
    return InsertItem(shown, text != nullptr || !shown.empty(), record, nullptr, false, false);
}

int CMenuBase::AddActionItem(IConstAction* action, bool owned, const char* shortcutKey)
{
    if (action == nullptr)
        return -1;
    auto* record = new CItemData(*this, action, owned, nullptr, false);
    std::string shown = LiteralText(action->GetActionInfo().GetName());
    CApplication* application = GetApplication();
    if (application != nullptr && shortcutKey != nullptr && *shortcutKey != '\0')
    {
        char key = shortcutKey[0];
        // A key the application refuses binds nothing, so no shortcut is shown for it.
        if (std::uint16_t id = application->AddAccelerator(key, action); id != 0)
        {
            record->acceleratorId = id;
            bool upper = key >= 'A' && key <= 'Z';
            shown += upper ? "\tCtrl+Shift+" : "\tCtrl+";
            shown += char(std::toupper(static_cast<unsigned char>(key)));
        }
    }
    int position = InsertItem(shown, true, record, nullptr, false, true);
    if (position < 0)
        return -1;
    EnableItem(position, action->IsEnabled());
    record->Connect();
    return position;
}

int CMenuBase::AddSeparator()
{
    return InsertItem(std::string(), false, nullptr, nullptr, true, false);
}

int CMenuBase::AddSubMenu(IMenu* subMenu, bool owned)
{
    if (subMenu == nullptr || subMenu == this)
        return -1;
    auto* record = new CItemData(*this, nullptr, false, subMenu, owned);
    const char* title = subMenu->GetTitle();
    int position = InsertItem(title != nullptr ? title : "", title != nullptr, record, subMenu->GetHandle(),
                              false, true);
    if (position >= 0)
        record->Connect();
    return position;
}

void CMenuBase::RemoveAllItems(bool recursive)
{
    if (m_handle == nullptr)
        return;
    for (int position = GetMenuItemCount(m_handle) - 1; position >= 0; --position)
    {
        if (CItemData* record = RecordOf(m_handle, position))
        {
            if (recursive)
                if (IMenu* subMenu = record->subMenu.GetObject())
                    subMenu->RemoveAllItems(true);
            delete record;
        }
        RemoveMenu(m_handle, UINT(position), MF_BYPOSITION);
    }
}

void CMenuBase::DisconnectItems(bool recursive)
{
    if (m_handle == nullptr)
        return;
    for (int position = GetMenuItemCount(m_handle) - 1; position >= 0; --position)
    {
        CItemData* record = RecordOf(m_handle, position);
        if (record == nullptr)
            continue;
        if (recursive)
            if (IMenu* subMenu = record->subMenu.GetObject())
                subMenu->DisconnectItems(true);
        record->Disconnect();
    }
}

int CMenuBase::GetItemCount()
{
    return GetMenuItemCount(m_handle);
}

namespace
{

bool ChangeItemState(HMENU menu, int position, UINT flag, bool set)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    if (position < 0 || !GetMenuItemInfoW(menu, UINT(position), TRUE, &info))
        return false;
    info.fState = set ? (info.fState | flag) : (info.fState & ~flag);
    return SetMenuItemInfoW(menu, UINT(position), TRUE, &info) != FALSE;
}

} // namespace

bool CMenuBase::SetItemChecked(int position, bool on)
{
    return ChangeItemState(m_handle, position, MFS_CHECKED, on);
}

bool CMenuBase::EnableItem(int position, bool enabled)
{
    return ChangeItemState(m_handle, position, MFS_GRAYED, !enabled);
}

int CMenuBase::HandleMenuCommand(const MSG& message)
{
    if (message.message != WM_MENUCOMMAND)
        return -1;
    int position = int(message.wParam);
    CItemData* record = RecordOf(reinterpret_cast<HMENU>(message.lParam), position);
    if (record == nullptr)
        return -1;
    CMenuBase* owner = record->owner;
    if (IConstAction* action = record->action.GetObject())
        action->Execute();
    // The action may have emptied the menu; the owner menu itself is still told.
    owner->NotifyItemChosen();
    return position;
}

CMenu::CMenu(const char* title) : CMenuBase(title)
{
    CreateNativeMenu(false);
}

CPopupMenu::CPopupMenu() : CMenuBase(nullptr)
{
    CreateNativeMenu(true);
}

int CPopupMenu::Track(HWND owner, const Core::C2DPoint& screenPosition)
{
    // Logical and physical screen points agree: the layer works at 96 DPI.
    if (!TrackPopupMenu(GetHandle(), TPM_RIGHTBUTTON, screenPosition.x, screenPosition.y, 0, owner, nullptr))
        return -1;
    MSG message;
    if (!PeekMessageW(&message, owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE))
        return -1;
    // A quit comes through any filter: it is the loop's below, not the menu's.
    if (message.message == WM_QUIT)
    {
        PostQuitMessage(int(message.wParam));
        return -1;
    }
    if (message.hwnd == owner)
        if (int position = HandleMenuCommand(message); position != -1)
            return position;
    DispatchMessageW(&message);
    return -1;
}

int CPopupMenu::TrackForOwner(IWidget& owner, const Core::C2DPoint& screenPosition)
{
    return Track(owner.GetNativeHandle(), screenPosition);
}

int CPopupMenu::TrackForOwner(IWindow& owner, const Core::C2DPoint& screenPosition)
{
    return Track(owner.GetHandle(), screenPosition);
}

namespace
{

// Installs the menu classes in the application while they are linked in.
const bool g_hooksInstalled = []
{
    SetMenuClassHooks([](const char* title) -> IMenu* { return new CMenu(title); },
                      [](IMenu&, const MSG& message) { return CMenuBase::HandleMenuCommand(message); });
    return true;
}();

} // namespace

} // namespace Orvel::GUI
