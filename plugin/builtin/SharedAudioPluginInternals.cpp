/*
 * Keeps one counted settings object per component in a process-wide table, under a single lock. A
 * holder finds or creates the entry for its key and adds one use; its destructor takes that use
 * back and removes the entry with the last one. The model class inherits from the holder, so a
 * model's lifetime is what keeps the settings alive.
 */
#include "plugin/builtin/SharedAudioPluginInternals.h"

#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "datamodel/description/PackageInfo.h"

#include <memory>
#include <unordered_map>

namespace Orvel::Audio::Plugin
{

namespace
{

using IStaticSettings = CAudioPluginInternalsBase::IStaticSettings;

// One component's settings and how many models use them; listeners hear every
// change of the count.
struct CSharedEntry : public Core::CEventProvider
{
    std::unique_ptr<IStaticSettings> settings;
    int count = 0;
};

struct CConfigTable
{
    System::CCriticalSection lock;
    std::unordered_map<std::string, std::unique_ptr<CSharedEntry>> entries;
};

// Never destroyed: models released during static teardown still find it.
CConfigTable& Table()
{
    static auto* table = new CConfigTable;
    return *table;
}

std::string KeyOf(const IPackageInfo* package)
{
    if (package == nullptr)
        return std::string();
    // Package "Pack" with product "Echo" gives "Pack/Echo"; two instances with these names meet in
    // one entry even if their package objects differ.
    return std::string(package->GetPackageName()) + "/" + package->GetProductName();
}

std::unique_ptr<IStaticSettings> MakeSettings(const IPackageInfo* package, int flags)
{
    // Static, so the reference passed on below stays valid after this function returns.
    static const CPackageInfo noPackage;
    const IPackageInfo& info = package != nullptr ? *package : noPackage;
    // Tested first, so it wins when both flags are set: 6 & 2 is nonzero and the no-folders branch
    // is never reached.
    if ((flags & kSharedConfigExternal) != 0)
        return std::make_unique<TAudioPluginConfig<CSharedExternalAudioPluginFilePaths>>(info, true);
    if ((flags & kSharedConfigNoUserFolders) != 0)
        return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePathsNoCreate>>(info);
    return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePaths>>(info, true);
}

} // namespace

CSharedAudioPluginConfigHolder::CSharedAudioPluginConfigHolder(const IPackageInfo* package, int flags)
    : m_key(KeyOf(package))
{
    CConfigTable& table = Table();
    Core::CLockGuard guard(table.lock);
    auto found = table.entries.find(m_key);
    if (found == table.entries.end())
    {
        // Created while the lock is held, so two models built at once cannot each make settings
        // for one key. The entry is inserted only once its settings exist; an exception before
        // that leaves the table unchanged.
        auto entry = std::make_unique<CSharedEntry>();
        entry->settings = MakeSettings(package, flags);
        found = table.entries.emplace(m_key, std::move(entry)).first;
    }
    CSharedEntry& entry = *found->second;
    ++entry.count;
    entry.Notify();
    // The raw pointer stays valid as the table grows, because the settings live on the heap and
    // this holder's use keeps the entry from being erased.
    m_settings = entry.settings.get();
}

CSharedAudioPluginConfigHolder::~CSharedAudioPluginConfigHolder()
{
    CConfigTable& table = Table();
    Core::CLockGuard guard(table.lock);
    m_settings = nullptr;
    auto found = table.entries.find(m_key);
    if (found == table.entries.end())
        return;
    // Declared after the guard and therefore destroyed before it: the last settings are gone
    // before the lock opens, and a new holder of the same key cannot create its own while the old
    // ones still exist.
    std::unique_ptr<CSharedEntry> last;
    if (found->second->count == 1)
    {
        last = std::move(found->second);
        table.entries.erase(found);
    }
    CSharedEntry& entry = last ? *last : *found->second;
    // From 3 uses the count drops to 2 and the entry stays; from 1 it drops to 0 on an entry
    // already taken out of the table.
    --entry.count;
    entry.Notify();
    // The last use destroys the settings unsaved: whoever changed them saved them then.
}

int CSharedAudioPluginConfigHolder::GetUseCount(const std::string& key)
{
    CConfigTable& table = Table();
    Core::CLockGuard guard(table.lock);
    auto found = table.entries.find(key);
    // The count holds only while the lock is held; another thread may change it before the caller
    // looks at the result.
    return found == table.entries.end() ? 0 : found->second->count;
}

// Bases are constructed in the order the class declares them, so the settings pointer is set
// before GetSharedSettings() is called for the second base. Swapping the bases in the class would
// break this.
CSharedAudioPluginInternals::CSharedAudioPluginInternals(const PluginFromCoreSettings& record,
                                                         const char* hostKind, int flags,
                                                         System::IThreadInvoker* guiInvoker)
    : CSharedAudioPluginConfigHolder(record.packageInfo, flags),
      CAudioPluginInternalsBase(record, GetSharedSettings(), hostKind, guiInvoker)
{
}

CSharedAudioPluginInternals::~CSharedAudioPluginInternals() = default;

} // namespace Orvel::Audio::Plugin
