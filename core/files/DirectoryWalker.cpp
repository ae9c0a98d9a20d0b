/*
 * Lists the entries of one folder, either straight from readdir or read in full and sorted. The
 * plain walker keeps an open DIR and the current dirent, and a null DIR is what marks the end, so
 * a failed opendir and a finished walk look alike. The sorted walker drives a plain one inside
 * Rewind, keeps names and folder flags in a vector and then moves an index over it, so it holds no
 * descriptor between calls. Both need First before entries can be read.
 */
#include "core/files/DirectoryWalker.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "core/files/Paths.h"

namespace Orvel::System
{
namespace
{

// Sorts [first, last) of `items` stably. Written out rather than std::stable_sort
// because title order is not a strict weak order when dotted and undotted names
// mix; a merge sort gives a well-defined result for any comparison.
template<class T, class Less>
void MergeSort(std::vector<T>& items, std::vector<T>& scratch, std::size_t first, std::size_t last, Less less)
{
    if (last - first < 2)
        return;
    const std::size_t middle = first + (last - first) / 2;
    MergeSort(items, scratch, first, middle, less);
    MergeSort(items, scratch, middle, last, less);

    std::size_t left = first;
    std::size_t right = middle;
    std::size_t out = first;
    // The right run wins only when strictly less, so equal entries keep their earlier order. Each
    // index moves on only when its entry is taken, and the loop stops as soon as one run is used
    // up.
    while (left < middle && right < last)
        scratch[out++] = std::move(less(items[right], items[left]) ? items[right++] : items[left++]);
    while (left < middle)
        scratch[out++] = std::move(items[left++]);
    while (right < last)
        scratch[out++] = std::move(items[right++]);
    // The sorted range goes back into `items` because the calling level merges from there, not
    // from `scratch`.
    for (std::size_t i = first; i < last; ++i)
        items[i] = std::move(scratch[i]);
}

int CompareBytes(const char* a, const char* b, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Compared as unsigned, so UTF-8 bytes from 0x80 up sort after ASCII even where plain char
        // is signed.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

int LastDotIndex(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? static_cast<int>(dot - name) : -1;
}

} // namespace

// --- CDirectoryWalker ---------------------------------------------------------

CDirectoryWalker::CDirectoryWalker(const char* folder)
    : m_folder(folder && *folder ? folder : ".")
{
}

CDirectoryWalker::~CDirectoryWalker()
{
    End();
}

void CDirectoryWalker::End()
{
    if (m_search)
        closedir(m_search);
    // Both pointers are cleared because closedir frees the storage the entry lies in. A null
    // search also makes a second End, such as the destructor's, do nothing.
    m_search = nullptr;
    m_entry = nullptr;
}

void CDirectoryWalker::First()
{
    End();
    m_search = opendir(m_folder.GetString());
    if (m_search)
        Next();
}

void CDirectoryWalker::Next()
{
    if (!m_search)
        return;
    m_entry = readdir(m_search);
    // A null entry closes the search at once, so IsDone turns true and the descriptor is released
    // without a call to End.
    if (!m_entry)
        End();
}

const char* CDirectoryWalker::GetCurrent() const
{
    return m_entry ? m_entry->d_name : "";
}

bool CDirectoryWalker::IsCurrentDirectory() const
{
    if (!m_entry)
        return false;
    if (m_entry->d_type == DT_DIR)
        return true;
    // Some file systems report no type, and a link says nothing of its target. Both cases are
    // settled by stat, which follows links; a dangling link fails there and counts as no folder.
    if (m_entry->d_type != DT_LNK && m_entry->d_type != DT_UNKNOWN)
        return false;
    Core::CCharString path(m_folder);
    Core::AppendPathComponent(path, m_entry->d_name);
    struct stat status;
    return stat(path.GetString(), &status) == 0 && S_ISDIR(status.st_mode);
}

// --- CSortedDirectoryWalker ---------------------------------------------------

bool CompareNamesByTitle(const char* a, const char* b)
{
    const int dotA = LastDotIndex(a);
    const int dotB = LastDotIndex(b);
    if (dotA < 0 || dotB < 0)
        return std::strcmp(a, b) < 0; // strcmp orders bytes as unsigned characters
    // "a.txt" and "a.wav" both have their dot at 1 and tie on "a", so neither sorts before the
    // other and the stable sort leaves them in the order read.
    const int order = CompareBytes(a, b, dotA < dotB ? dotA : dotB);
    return order < 0 || (order == 0 && dotA < dotB);
}

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* folder, int sortMode)
    : m_folder(folder ? folder : ""), m_sortMode(sortMode)
{
}

bool CSortedDirectoryWalker::IsEnd() const
{
    return m_position >= m_entries.size();
}

void CSortedDirectoryWalker::End()
{
    // Only the position moves; the entries stay, so names handed out earlier remain valid.
    m_position = m_entries.size();
}

void CSortedDirectoryWalker::Rewind()
{
    m_entries.clear();
    CDirectoryWalker walker(m_folder.GetString());
    for (walker.First(); !walker.IsDone(); walker.Next())
        m_entries.push_back(SEntry{Core::CCharString(walker.GetCurrent()), walker.IsCurrentDirectory()});

    // Merging writes to the same indexes it reads, so the scratch vector needs one slot for each
    // entry.
    std::vector<SEntry> scratch(m_entries.size());
    if (m_sortMode == kSortByTitle)
        MergeSort(m_entries, scratch, 0, m_entries.size(), [](const SEntry& a, const SEntry& b) {
            return CompareNamesByTitle(a.name.GetString(), b.name.GetString());
        });
    else
        MergeSort(m_entries, scratch, 0, m_entries.size(), [](const SEntry& a, const SEntry& b) {
            return std::strcmp(a.name.GetString(), b.name.GetString()) < 0;
        });
    m_position = 0;
}

void CSortedDirectoryWalker::Next()
{
    if (m_position < m_entries.size())
        ++m_position;
}

const char* CSortedDirectoryWalker::GetCurrentPath() const
{
    return IsEnd() ? "" : m_entries[m_position].name.GetString();
}

bool CSortedDirectoryWalker::IsCurrentFolder() const
{
    return !IsEnd() && m_entries[m_position].folder;
}

} // namespace Orvel::System
