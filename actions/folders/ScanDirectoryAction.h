#pragma once

// "ScanDirectory": lists the files (and optionally the sub-folders) under
// root folders into collections of the model, one item per entry with its
// "name", "relative_path", "absolute_path", "path" and "folder_path" strings.
// Entries are filtered by file type ("*.ext", case-sensitive; "*.*" for all),
// by name patterns (case-insensitive "*"/"?", any or all of them) and, when
// asked, by text that a file contains (lines compared in lower case).
//
// The scan runs inside Execute, or on a thread of its own ("threaded"); the
// results reach the collections on the model's thread, at once or
// "chunk_size" items every 10 ms. With a thread or chunks the action has a
// completion event, which fires once per scan: when every item is delivered,
// when the scan is cancelled, or when a new execution replaces it.
//
// Folder links are followed, each folder at most once per scan, so that a
// link cycle ends.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/threads/DeliveringWorker.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::System
{
class CCancellableThreadInvoker;
class ITimerProvider;
} // namespace Orvel::System

namespace Orvel::Core
{
class CVisitedFolders;
} // namespace Orvel::Core

namespace Orvel::AppEngine
{

struct SScanDirectorySettings
{
    std::string filesCollectionId;
    std::string dirsCollectionId;
    std::vector<std::string> roots;
    std::string directoryStringId;
    std::string wildcards;
    std::string wildcardsStringId;
    std::string fileTypes;
    std::string searchInFilesParamId;
    std::string cancelEventId;
    bool recursive = false;
    bool matchAll = false;
    bool searchInFiles = false;
    bool fileExtensions = false;
    bool threaded = false;
    int chunkSize = 0;
};

class CScanDirectoryAction : public CBaseCustomAction
{
public:
    explicit CScanDirectoryAction(SScanDirectorySettings settings);
    CScanDirectoryAction(const CScanDirectoryAction&) = delete;
    CScanDirectoryAction& operator=(const CScanDirectoryAction&) = delete;
    ~CScanDirectoryAction() override;

    // True when the files collection was found.
    bool Connect(IAppModelConnect& model) override;
    // Stops the scan and waits for its thread; queued results are dropped.
    void Disconnect() override;
    void Execute() override;
    Core::IEventProvider* GetCompletionEvent() override;

private:
    struct SEntry
    {
        std::string folder;   // the scanned folder
        std::string relative; // the folder part below it ("" for its own entries)
        std::string name;
    };
    void Scan();
    void ScanFolder(const std::string& folder, const std::string& relative, Core::CVisitedFolders& visited);
    bool MatchesWildcards(const std::string& text, std::vector<bool>* results) const;
    bool MatchesContent(const std::string& path, const std::vector<bool>& nameResults) const;
    void OnScanDone();
    void OnDeliver();
    void OnCancel();
    bool DeliverInto(ICollection& collection, std::vector<SEntry>& pending, std::size_t& delivered,
                     int& chunkLeft);
    void FillItem(ICollection& collection, int index, const SEntry& entry);
    void Reset();
    void EndRun();
    void StopWorker();

    SScanDirectorySettings m_settings;
    // What this execution scans with (wildcards and the search flag may come from model objects).
    std::vector<std::string> m_patterns;
    std::vector<std::string> m_contentPatterns;
    bool m_searching = false;

    DataModel::Objects::IConstCaptureString* m_directory = nullptr;
    DataModel::Objects::IConstCaptureString* m_wildcardsString = nullptr;
    DataModel::Objects::IConstCaptureParam* m_searchParam = nullptr;
    Core::IEventProvider* m_cancelEvent = nullptr;
    ICollection* m_files = nullptr;
    ICollection* m_dirs = nullptr;
    System::ITimerProvider* m_timers = nullptr;
    bool m_timerActive = false;

    std::atomic<bool> m_running{false};
    bool m_scanFinished = false;
    // A scan started and not yet ended by its completion.
    bool m_runActive = false;
    std::vector<std::string> m_scannedFolders;
    std::vector<SEntry> m_pendingFiles;
    std::vector<SEntry> m_pendingFolders;
    std::size_t m_deliveredFiles = 0;
    std::size_t m_deliveredFolders = 0;

    Core::TCommand<CScanDirectoryAction> m_scanCommand{this, &CScanDirectoryAction::Scan};
    System::CDeliveringWorker m_worker{&m_scanCommand};
    Core::TCommand<CScanDirectoryAction> m_deliveryCommand{this, &CScanDirectoryAction::OnDeliver};
    Core::TCommand<CScanDirectoryAction> m_scanDoneCommand{this, &CScanDirectoryAction::OnScanDone};
    Core::TCommand<CScanDirectoryAction> m_cancelCommand{this, &CScanDirectoryAction::OnCancel};
    Core::CEventProvider m_completion;
};

class CScanDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CScanDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine
