/*
 * Walks folders, filters what it finds and copies the hits into model collections. Execute fixes
 * the patterns and start folders and runs Scan through m_worker; ScanFolder appends hits to the
 * pending lists, and m_scanDoneCommand leads to OnScanDone and OnDeliver, which fill the
 * collections and call EndRun. The pending lists have no lock: the scan writes them, and the
 * delivery reads them after the scan has reported its end. The atomic m_running is the stop signal
 * that the scan's loops poll, and StopWorker must come before anything the worker reads is
 * changed.
 */
#include "actions/folders/ScanDirectoryAction.h"

#include "core/files/FolderList.h"
#include "core/files/VisitedFolders.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/threads/CancellableThreadInvoker.h"
#include "core/strings/CharString.h"
#include "core/files/DirectoryWalker.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"
#include "core/timers/TimerProvider.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

constexpr int kScanDeliveryPeriodMs = 10;
// A longer line is read in parts; a pattern across the cut may be missed.
constexpr std::size_t kScanMaxLine = std::size_t{1} << 30;

std::string NormalizeScanPath(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

std::string JoinScanPath(const std::string& folder, const std::string& name)
{
    Core::CCharString text(folder.c_str());
    Core::AppendPathComponent(text, name.c_str());
    return text.GetString();
}

// The non-empty items of a ";"-separated list, optionally each normalised as a path.
std::vector<std::string> SplitScanList(const std::string& text, bool normalize)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // Without a further ";" find gives npos, which min turns into the text's end; start then
        // becomes size + 1 and the loop stops. "a;;b" is cut into "a", "" and "b", and the empty
        // item is dropped.
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string item = text.substr(start, end - start);
        if (normalize)
            item = NormalizeScanPath(item);
        if (!item.empty())
            items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

bool IsScanFlagSet(const Core::IConstNamedAttributes& attributes, const char* name)
{
    return Skin::GetBoolAttribute(attributes, name);
}

// The path relative to the first root that holds it ("" for a root itself);
// unchanged when none does.
std::string RelativeToScanRoots(const std::string& path, const std::vector<std::string>& roots)
{
    for (const std::string& root : roots)
    {
        Core::CCharString text(path.c_str());
        if (Core::MakePathRelative(text, root.c_str()) || text.GetString()[0] == '\0')
            return text.GetString();
    }
    return NormalizeScanPath(path);
}

} // namespace

CScanDirectoryAction::CScanDirectoryAction(SScanDirectorySettings settings) : m_settings(std::move(settings)) {}

CScanDirectoryAction::~CScanDirectoryAction()
{
    Disconnect();
}

Core::IEventProvider* CScanDirectoryAction::GetCompletionEvent()
{
    return m_settings.threaded || m_settings.chunkSize != 0 ? &m_completion : nullptr;
}

bool CScanDirectoryAction::Connect(IAppModelConnect& model)
{
    if (m_settings.threaded)
        m_worker.Connect(model.GetThreadInvoker());
    m_timers = model.GetTimerProvider();
    Core::IMessageLog* log = GetMessageLog();
    auto find = [&](auto*& member, const std::string& id, const char* kind) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        if (!id.empty())
            member = GetAppModelObject<T>(model, id.c_str(), log, kind);
    };
    find(m_wildcardsString, m_settings.wildcardsStringId, "string");
    find(m_directory, m_settings.directoryStringId, "string");
    find(m_cancelEvent, m_settings.cancelEventId, "event");
    find(m_searchParam, m_settings.searchInFilesParamId, "param");
    find(m_files, m_settings.filesCollectionId, "collection");
    find(m_dirs, m_settings.dirsCollectionId, "collection");
    if (m_cancelEvent != nullptr)
        m_cancelEvent->Connect(&m_cancelCommand);
    if (m_files == nullptr)
        for (const char* field : {"[].name", "[].path", "[].relative_path", "[].absolute_path", "[].folder_path"})
            model.GetObject((m_settings.filesCollectionId + field).c_str());
    if (m_dirs == nullptr && !m_settings.dirsCollectionId.empty())
        for (const char* field : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
            model.GetObject((m_settings.dirsCollectionId + field).c_str());
    return m_files != nullptr;
}

void CScanDirectoryAction::StopWorker()
{
    // The flag must fall before Join: the worker polls it between entries, patterns and lines, and
    // with the flag still set Join would wait for the whole scan.
    m_running = false;
    m_worker.Join();
    // What an earlier worker posted (its scan-done) must not run during the
    // next scan, where it would take that scan's lists.
    if (System::CCancellableThreadInvoker* invoker = m_worker.GetInvoker())
        invoker->DiscardAll();
}

void CScanDirectoryAction::Disconnect()
{
    StopWorker();
    if (System::CCancellableThreadInvoker* invoker = m_worker.GetInvoker())
        invoker->SetEnabled(false);
    // Reset needs m_timers to remove a running delivery timer, so it comes before the pointers are
    // cleared. EndRun is not used here, so a scan cut off by a disconnect fires no completion.
    Reset();
    m_runActive = false;
    if (m_cancelEvent != nullptr)
        m_cancelEvent->Disconnect(&m_cancelCommand);
    m_directory = nullptr;
    m_wildcardsString = nullptr;
    m_searchParam = nullptr;
    m_cancelEvent = nullptr;
    m_files = nullptr;
    m_dirs = nullptr;
    m_timers = nullptr;
    m_worker.Disconnect();
}

// Drops undelivered results and stops the delivery timer. It clears the pending lists without a
// lock, so callers come here after StopWorker or after the scan has reported back.
void CScanDirectoryAction::Reset()
{
    m_running = false;
    m_pendingFiles.clear();
    m_pendingFolders.clear();
    m_deliveredFiles = 0;
    m_deliveredFolders = 0;
    if (m_timerActive && m_timers != nullptr)
        m_timers->RemoveTimer(&m_deliveryCommand, false);
    m_timerActive = false;
}

// Ends the current scan: once per scan, the completion fires (when the action has one).
void CScanDirectoryAction::EndRun()
{
    Reset();
    // Read before the flag is cleared. Notify comes last, so a listener that starts a scan from
    // the completion finds this run closed, and nothing here undoes the new one afterwards.
    const bool fire = m_runActive && GetCompletionEvent() != nullptr;
    m_runActive = false;
    if (fire)
        m_completion.Notify();
}

void CScanDirectoryAction::Execute()
{
    // The previous run's worker reads the patterns: it ends before they change.
    StopWorker();
    EndRun();

    std::string wildcards = m_settings.wildcards;
    if (m_wildcardsString != nullptr)
    {
        const char* text = m_wildcardsString->GetValue();
        wildcards = NormalizeScanPath(text != nullptr ? text : "");
    }
    m_searching = m_settings.searchInFiles;
    if (m_searchParam != nullptr)
        m_searching = m_searchParam->GetValue() != 0.0;
    m_patterns = SplitScanList(wildcards, false);
    m_contentPatterns.clear();
    if (m_searching)
        for (std::string pattern : m_patterns)
        {
            std::erase(pattern, '*');
            m_contentPatterns.push_back(std::move(pattern));
        }
    if (m_files == nullptr && m_dirs == nullptr)
        return;

    m_scannedFolders.clear();
    const char* directory = m_directory != nullptr ? m_directory->GetValue() : nullptr;
    // A non-empty directory string replaces the roots as the place to scan, and the roots then
    // serve to resolve it. An empty one falls back on the roots, unless there are none.
    if (m_directory != nullptr && ((directory != nullptr && directory[0] != '\0') || m_settings.roots.empty()))
    {
        std::string folder = NormalizeScanPath(directory != nullptr ? directory : "");
        if (!folder.empty())
            Core::ResolvePathInFolderList(m_settings.roots, folder, true);
        m_scannedFolders.push_back(NormalizeScanPath(folder));
    }
    else
    {
        m_scannedFolders = m_settings.roots;
    }

    // The flags are set before Run, because an unthreaded run goes through Scan and the first
    // delivery before Run returns.
    m_running = true;
    m_runActive = true;
    m_scanFinished = false;
    m_worker.Run(m_settings.threaded);
}

void CScanDirectoryAction::Scan()
{
    // One visited set serves all start folders: in a recursive scan of the roots A and A/sub, in
    // that order, sub is listed under A and skipped when its own turn comes.
    Core::CVisitedFolders visited;
    for (const std::string& folder : m_scannedFolders)
        if (m_running)
            ScanFolder(folder, "", visited);
    // The worker always reports back, also when cancelled, so that the run
    // ends (and completes) on the model's thread.
    m_worker.Deliver(m_scanDoneCommand);
}

void CScanDirectoryAction::ScanFolder(const std::string& folder, const std::string& relative,
                                      Core::CVisitedFolders& visited)
{
    const std::string here = relative.empty() ? folder : JoinScanPath(folder, relative);
    if (!visited.Enter(here))
        return;

    const bool foldersWanted = m_dirs != nullptr;
    // When both ids name the same collection, folders join the file list, so that one pass with
    // one index fills it; two lists would overwrite each other's items.
    std::vector<SEntry>& folderList = m_dirs == m_files ? m_pendingFiles : m_pendingFolders;
    System::CSortedDirectoryWalker walker(here.c_str(), System::CSortedDirectoryWalker::kSortByTitle);
    for (walker.Rewind(); !walker.IsEnd() && m_running; walker.Next())
    {
        const std::string name = walker.GetCurrentPath();
        if (name == "." || name == "..")
            continue;
        const std::string path = relative.empty() ? name : JoinScanPath(relative, name);
        if (walker.IsCurrentFolder())
        {
            // Patterns are tested on the path below the start folder, not on the bare name. A
            // folder that fails them is still entered in a recursive scan, so its files get their
            // own test.
            if (foldersWanted && (m_patterns.empty() || MatchesWildcards(path, nullptr)))
                folderList.push_back({folder, relative, name});
            if (m_settings.recursive)
                ScanFolder(folder, path, visited);
            continue;
        }
        if (!m_settings.fileTypes.empty())
        {
            const std::size_t dot = name.rfind('.');
            // The type is the text from the last dot: "a.tar.gz" gives "*.gz", and a name without
            // a dot gives "*".
            const std::string type = "*" + (dot == std::string::npos ? std::string() : name.substr(dot));
            if (!Core::StringContainsToken(type.c_str(), m_settings.fileTypes.c_str(), ';'))
                continue;
        }
        if (!m_patterns.empty())
        {
            std::vector<bool> results;
            const std::string normalized = NormalizeScanPath(path);
            // The path is tried first, and the file is opened only if that fails. The results
            // carry the outcome of each pattern over, so that in match-all mode path and content
            // can meet the patterns between them.
            if (!MatchesWildcards(normalized, &results) &&
                !(m_searching && MatchesContent(JoinScanPath(here, name), results)))
                continue;
        }
        m_pendingFiles.push_back({folder, relative, name});
    }
}

// When any pattern may match, the first hit returns at once and the later results stay false; the
// caller then needs no content search. When all must match, a miss ends the loop early only if
// results is null, because MatchesContent wants the outcome of each pattern.
bool CScanDirectoryAction::MatchesWildcards(const std::string& text, std::vector<bool>* results) const
{
    if (results != nullptr)
        results->assign(m_patterns.size(), false);
    bool all = true;
    for (std::size_t index = 0; index < m_patterns.size() && m_running; ++index)
    {
        const bool match = Core::StringMatchesPattern(text.c_str(), m_patterns[index].c_str(), false);
        if (results != nullptr)
            (*results)[index] = match;
        if (match && !m_settings.matchAll)
            return true;
        all = all && match;
        if (!match && m_settings.matchAll && results == nullptr)
            return false;
    }
    return m_settings.matchAll && all && m_running;
}

bool CScanDirectoryAction::MatchesContent(const std::string& path, const std::vector<bool>& nameResults) const
{
    if (m_contentPatterns.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<bool> found(m_contentPatterns.size(), false);
    for (std::size_t index = 0; index < found.size(); ++index)
        found[index] = m_settings.matchAll && index < nameResults.size() && nameResults[index];
    bool accepted = false;
    std::string line;
    int c = 0;
    bool more = true;
    while (more && !accepted && m_running)
    {
        line.clear();
        // The cast matters: tolower takes an unsigned char value or EOF, and a negative char would
        // be undefined behaviour.
        while ((c = std::fgetc(file)) != EOF && c != '\n' && line.size() < kScanMaxLine)
            line.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        more = c != EOF;
        bool allFound = true;
        for (std::size_t index = 0; index < m_contentPatterns.size(); ++index)
        {
            if (!found[index] && !m_contentPatterns[index].empty() &&
                line.find(m_contentPatterns[index]) != std::string::npos)
            {
                found[index] = true;
                if (!m_settings.matchAll)
                {
                    accepted = true;
                    break;
                }
            }
            allFound = allFound && (found[index] || m_contentPatterns[index].empty());
        }
        if (m_settings.matchAll && allFound)
            accepted = true;
    }
    std::fclose(file);
    return accepted && m_running;
}

void CScanDirectoryAction::OnScanDone()
{
    m_scanFinished = true;
    // The timer brings the later chunks; the first goes out with the direct OnDeliver call below.
    // A cancelled run starts no timer, and OnDeliver goes straight to EndRun.
    if (m_running && m_settings.chunkSize != 0 && !m_timerActive && m_timers != nullptr)
    {
        m_timers->AddTimer(kScanDeliveryPeriodMs, &m_deliveryCommand);
        m_timerActive = true;
    }
    OnDeliver();
}

void CScanDirectoryAction::FillItem(ICollection& collection, int index, const SEntry& entry)
{
    if (index >= collection.GetCount())
        collection.SetCount(index + 1);
    ICollectionItem* item = collection.GetItem(index);
    if (item == nullptr)
        return;
    std::string name = entry.name;
    if (!m_settings.fileExtensions)
    {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    const std::string relativePath = entry.relative.empty() ? entry.name : JoinScanPath(entry.relative, entry.name);
    const std::string folder = entry.relative.empty() ? entry.folder : JoinScanPath(entry.folder, entry.relative);
    const std::string absolute = NormalizeScanPath(JoinScanPath(folder, entry.name));
    const std::pair<const char*, std::string> fields[] = {
        {"name", name},
        {"relative_path", relativePath},
        {"absolute_path", absolute},
        {"path", RelativeToScanRoots(absolute, m_settings.roots)},
        {"folder_path", RelativeToScanRoots(folder, m_settings.roots)},
    };
    for (const auto& [field, text] : fields)
    {
        auto* string = Runtime::GetInterfaceAs<Obj::ICaptureString>(item->GetObject(field));
        if (string == nullptr)
            continue;
        string->Capture();
        string->SetValue(text.c_str());
        string->Release();
    }
}

// The chunk limits how far the collection grows, not how many existing items are rewritten. With a
// chunk of 100, 250 old items and 400 pending, the first call sets the count to 350 and fills all
// 350, leaving chunkLeft at -250; the next sets 400 and fills 50. A chunk size of 0 sets no limit.
// The result is true when nothing is left to deliver.
bool CScanDirectoryAction::DeliverInto(ICollection& collection, std::vector<SEntry>& pending,
                                       std::size_t& delivered, int& chunkLeft)
{
    int count = static_cast<int>(pending.size());
    if (m_settings.chunkSize > 0)
        count = std::min(count, collection.GetCount() + std::max(chunkLeft, 0));
    collection.SetCount(count);
    int added = 0;
    for (; static_cast<int>(delivered) < count; ++delivered, ++added)
        FillItem(collection, static_cast<int>(delivered), pending[delivered]);
    chunkLeft -= added;
    return count == static_cast<int>(pending.size());
}

void CScanDirectoryAction::OnDeliver()
{
    if (m_running)
    {
        // Folders and files share one chunk, folders first; once it is used up, the files
        // collection grows no further in this round. The second DeliverInto stands left of && so
        // that it runs even when folders remain.
        int chunkLeft = m_settings.chunkSize;
        bool complete = true;
        if (m_dirs != nullptr && m_dirs != m_files)
            complete = DeliverInto(*m_dirs, m_pendingFolders, m_deliveredFolders, chunkLeft);
        if (m_files != nullptr)
            complete = DeliverInto(*m_files, m_pendingFiles, m_deliveredFiles, chunkLeft) && complete;
        if (!complete)
            return;
    }
    EndRun();
}

// Ends nothing itself: the flag stops the scan, and EndRun follows from the scan's report or,
// between chunks, from the next timer call, which then skips the delivery.
void CScanDirectoryAction::OnCancel()
{
    if (m_cancelEvent != nullptr)
        m_running = false;
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    SScanDirectorySettings settings;
    settings.filesCollectionId = text("files_collection_id");
    settings.dirsCollectionId = text("dirs_collection_id");
    Core::SplitFolderList(settings.roots, attributes.GetValue("root_path"));
    settings.directoryStringId = text("directory_string_id");
    settings.wildcards = NormalizeScanPath(text("wildcards"));
    settings.wildcardsStringId = text("wildcards_string_id");
    // ScanFolder skips the type test when the list is empty, so "*.*" is stored as an empty list.
    settings.fileTypes = text("file_types") == "*.*" ? "" : text("file_types");
    settings.searchInFilesParamId = text("search_in_files_param_id");
    settings.cancelEventId = text("cancel_event_id");
    settings.recursive = IsScanFlagSet(attributes, "recursive");
    settings.matchAll = text("match") == "all";
    settings.searchInFiles = IsScanFlagSet(attributes, "search_in_files");
    settings.fileExtensions = IsScanFlagSet(attributes, "file_extensions");
    settings.threaded = IsScanFlagSet(attributes, "threaded");
    settings.chunkSize = std::max(0, Skin::GetIntAttribute(attributes, "chunk_size", 0));
    return new CScanDirectoryAction(std::move(settings));
}

} // namespace Orvel::AppEngine
