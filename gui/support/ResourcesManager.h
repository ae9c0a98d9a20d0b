#pragma once

// The one place where the user interface gets shared images and cursors. The
// process-wide manager owns the global image cache and a cache of cursors loaded
// from files; every skin works through a proxy of its own, whose image cache sits
// in front of the global one, so that closing a skin releases exactly what it used.
// Cursors are cached only globally; a purge empties the cursor table while cursors
// that callers hold keep working.

#include "core/threads/CriticalSection.h"
#include "graphics/surface/Cursor.h"
#include "graphics/resources/GraphicResourcesManager.h"

#include <string>
#include <unordered_map>

namespace Orvel::Graphics
{

class IResourcesManager
{
public:
    virtual ~IResourcesManager() = default;
    // Owned by the resources manager; never null.
    virtual IGraphicResourcesManager* GetGraphicResourcesManager() = 0;
    // A new cursor from a cursor file, owned by the caller; null for an empty path or
    // a file that is no cursor (nothing is remembered for a failure).
    virtual GUI::ICursor* GetCursor(const char* path) = 0;
    // Releases cached images (all, or those nobody holds) and empties the cursor table.
    virtual void Purge(bool all) = 0;
    virtual void PurgeIfOverLimit() = 0;
};

class CResourcesManager final : public IResourcesManager
{
public:
    CResourcesManager() = default;
    ~CResourcesManager() override;
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;

    IGraphicResourcesManager* GetGraphicResourcesManager() override { return &m_graphics; }
    GUI::ICursor* GetCursor(const char* path) override;
    void Purge(bool all) override;
    void PurgeIfOverLimit() override;

    // How many cursors the table holds.
    int GetCachedCursorCount();

private:
    void EmptyCursorTable();

    System::CCriticalSection m_lock;
    std::unordered_map<std::string, GUI::ICursor*> m_cursors;
    CGraphicResourcesManager m_graphics;
};

class CResourcesManagerProxy final : public IResourcesManager
{
public:
    // The underlying manager is not owned and must outlive the proxy.
    explicit CResourcesManagerProxy(IResourcesManager* underlying);
    ~CResourcesManagerProxy() override;
    CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
    CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;

    IGraphicResourcesManager* GetGraphicResourcesManager() override { return &m_graphics; }
    GUI::ICursor* GetCursor(const char* path) override { return m_underlying->GetCursor(path); }
    void Purge(bool all) override;
    void PurgeIfOverLimit() override;

private:
    IResourcesManager* m_underlying;
    CGraphicResourcesManagerProxy m_graphics;
};

// The process-wide manager, made on first use (safe when first calls race); it
// lives until the process ends.
IResourcesManager* GetResourcesManager();

// A new cursor object on the system's standard cursor of that kind (0 arrow, 1 hand,
// 2 cross, 3 wait, 4 up arrow, 5 size all, 6 size west-east, 7 size north-south,
// 8 size north-west to south-east, 9 size north-east to south-west, 10 no, 11 working
// in background, 12 text beam, 13 open hand); null for other kinds. Destroying it
// never destroys the system's cursor.
GUI::ICursor* CreateSystemCursor(int kind);

} // namespace Orvel::Graphics
