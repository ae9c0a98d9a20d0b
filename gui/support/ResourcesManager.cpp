/*
 * Hands out cursors and images through one shared manager and a proxy for each skin. A cursor
 * request goes from the proxy to the shared manager, which answers with a clone from its table or
 * loads the file and remembers it. Purging a proxy clears its own image cache and then lets the
 * shared manager drop what nobody holds. The cursor table is guarded by a lock, and file cursors
 * share one system handle by reference count.
 */
#include "gui/support/ResourcesManager.h"

#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui.h"

#include <memory>

namespace Orvel::Graphics
{
namespace
{

// A cursor made from a file: the windowing layer's cursor is destroyed with the
// last clone, however many holders (the table, widgets) shared it.
class CFileCursor final : public GUI::ICursor
{
public:
    // The deleter runs once, when the last copy of the shared pointer goes.
    explicit CFileCursor(WinGdi::HCURSOR cursor)
        : m_cursor(std::shared_ptr<void>(cursor, [](void* handle)
                                         { WinUi::DestroyCursor(static_cast<WinUi::HCURSOR>(handle)); }))
    {
    }

    WinGdi::HCURSOR GetHandle() const override { return static_cast<WinGdi::HCURSOR>(m_cursor.get()); }
    WinGdi::HCURSOR GetHandle() override { return static_cast<WinGdi::HCURSOR>(m_cursor.get()); }
    // A clone copies only the shared pointer, so it has the same handle and keeps it alive.
    ICursor* Clone() const override { return new CFileCursor(m_cursor); }
    ICursor* Clone() override { return new CFileCursor(m_cursor); }

private:
    explicit CFileCursor(std::shared_ptr<void> cursor) : m_cursor(std::move(cursor)) {}

    std::shared_ptr<void> m_cursor;
};

} // namespace

// Global manager ----------------------------------------------------------------

CResourcesManager::~CResourcesManager()
{
    Purge(true);
}

GUI::ICursor* CResourcesManager::GetCursor(const char* path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    // Held through the loading as well, so two threads asking for the same path cannot both load
    // and insert it.
    Core::CLockGuard guard(m_lock);
    const auto found = m_cursors.find(path);
    if (found != m_cursors.end())
        return found->second->Clone();
    WinUi::HCURSOR handle = GUI::LoadCursorFile(path);
    if (handle == nullptr)
        return nullptr;
    auto* cursor = new CFileCursor(static_cast<WinGdi::HCURSOR>(handle));
    // The table owns its clone and the caller owns the original, so either can be deleted first
    // without ending the other's handle.
    m_cursors.emplace(path, cursor->Clone());
    return cursor;
}

void CResourcesManager::EmptyCursorTable()
{
    // The table holds raw owning pointers, so they are deleted before the map is cleared. The
    // caller must hold m_lock.
    for (auto& entry : m_cursors)
        delete entry.second;
    m_cursors.clear();
}

void CResourcesManager::Purge(bool all)
{
    Core::CLockGuard guard(m_lock);
    m_graphics.Purge(all);
    EmptyCursorTable();
}

void CResourcesManager::PurgeIfOverLimit()
{
    Core::CLockGuard guard(m_lock);
    m_graphics.PurgeIfOverLimit();
    // The cursor table is emptied whether or not the images were over their limit.
    EmptyCursorTable();
}

int CResourcesManager::GetCachedCursorCount()
{
    Core::CLockGuard guard(m_lock);
    return int(m_cursors.size());
}

// Proxy of one skin -------------------------------------------------------------

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager* underlying)
    : m_underlying(underlying), m_graphics(underlying->GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
    // The proxy's own cache is emptied first, so that images it alone was holding can be dropped
    // by the shared manager's purge of unheld ones.
    m_graphics.Purge(true);
    m_underlying->Purge(false);
}

void CResourcesManagerProxy::Purge(bool all)
{
    m_graphics.Purge(all);
    // Passes false even when all is true, because other proxies may use the same manager.
    m_underlying->Purge(false);
}

void CResourcesManagerProxy::PurgeIfOverLimit()
{
    m_graphics.PurgeIfOverLimit();
    m_underlying->Purge(false);
}

// Free functions ----------------------------------------------------------------

IResourcesManager* GetResourcesManager()
{
    // Never destroyed: widgets torn down during static destruction may still
    // release their images into it.
    static auto* manager = new CResourcesManager;
    return manager;
}

GUI::ICursor* CreateSystemCursor(int kind)
{
    WinUi::HCURSOR handle = GUI::GetStandardCursor(kind);
    if (handle == nullptr)
        return nullptr;
    return new GUI::CCursor(static_cast<WinGdi::HCURSOR>(handle), false);
}

} // namespace Orvel::Graphics
