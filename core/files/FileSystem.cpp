/*
 * Wraps POSIX calls for testing, creating, finding, deleting, locking and replacing files and
 * folders. Searches and recursive deletion both run on CDirectoryWalker and skip the dot entries,
 * but searches follow linked folders while deletion treats them as links. A lock lives from
 * CreateLockFile to CloseFileHandle, and the handle carries the descriptor and the path needed to
 * undo it. A replacement goes from constructor through GetDescriptor to Commit, with a descriptor
 * of -1 meaning there is nothing left to clean up. IsProtectedFolder only answers a question;
 * DeleteFolderRecursive does not consult it.
 */
#include "core/files/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "core/strings/CharString.h"
#include "core/files/DirectoryWalker.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"

namespace Orvel::System
{

// The open descriptor is what holds the lock; the path is kept so that closing can delete the file
// by name.
class CLockFileHandle
{
public:
    CLockFileHandle(int fd, const char* path) : m_fd(fd), m_path(path) {}

    int m_fd;
    Core::CCharString m_path;
};

namespace
{

using Core::CCharString;

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

CCharString JoinPath(const char* folder, const char* name)
{
    CCharString path(folder);
    Core::AppendPathComponent(path, name);
    return path;
}

using FolderIds = std::set<std::pair<dev_t, ino_t>>;

bool FindIn(const char* folder, const char* fileName, char** outPath, IFileSearchFilter* filter, FolderIds& visited)
{
    struct stat status;
    // A folder is known by device and inode, not by path, so one reached again through a link is
    // refused by the set and a cycle ends here.
    if (stat(folder, &status) != 0 || !visited.emplace(status.st_dev, status.st_ino).second)
        return false;

    CDirectoryWalker walker(folder);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetCurrent();
        if (IsDotEntry(name))
            continue;
        if (walker.IsCurrentDirectory())
        {
            // Sub-folders are searched as they are met, so a match inside one wins over a match
            // listed later in this folder.
            if (FindIn(JoinPath(folder, name).GetString(), fileName, outPath, filter, visited))
                return true;
            continue;
        }
        // A filter replaces the name test altogether. With neither filter nor name, nothing
        // matches.
        const bool match = filter ? filter->AcceptsFile(folder, name) : fileName && std::strcmp(name, fileName) == 0;
        if (match)
        {
            *outPath = JoinPath(folder, name).CloneAsArray();
            return true;
        }
    }
    return false;
}

// Opens and locks the file; null when it is held elsewhere or cannot be opened.
CLockFileHandle* TryLock(const char* path)
{
    // A holder deletes the file while still holding it; whoever opened the old
    // file meanwhile gets its lock only after that, so the lock counts only
    // when the path still names the locked file. Otherwise try the new file.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // There is no O_TRUNC because the file may belong to a holder. O_CLOEXEC keeps the
        // descriptor, and the lock with it, out of programs started by exec.
        const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return nullptr;
        // The lock belongs to this open of the file, so a second open in the same process is
        // refused too.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            close(fd);
            return nullptr;
        }
        struct stat opened;
        struct stat named;
        if (fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
        {
            // Emptied only now: a refused caller must not wipe the holder's file.
            if (ftruncate(fd, 0) != 0)
            {
                close(fd);
                return nullptr;
            }
            return new CLockFileHandle(fd, path);
        }
        close(fd);
    }
    // Reached when the path stopped naming the locked file on all 16 attempts; the caller sees the
    // same null as for a held lock.
    return nullptr;
}

} // namespace

bool PathExists(const char* path)
{
    struct stat status;
    return path && stat(path, &status) == 0;
}

bool IsDirectoryPath(const char* path)
{
    struct stat status;
    return path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool EnsureDirectoryExists(const char* path)
{
    if (!path)
        return false;
    // EEXIST also comes up when a plain file has the name, hence the folder test. errno is read
    // straight after mkdir, before another call can change it.
    return mkdir(path, 0777) == 0 || (errno == EEXIST && IsDirectoryPath(path));
}

bool CreateFolderRecursive(const char* path)
{
    if (!path)
        return false;
    if (PathExists(path))
        return true;

    CCharString folder(path);
    Core::NormalizePath(folder);
    if (folder.IsEmpty())
        return false;
    if (EnsureDirectoryExists(folder.GetString()))
        return true;

    // The recursion ends at an existing ancestor ("/" always exists) or when
    // climbing a relative path normalises to nothing.
    CCharString parent(folder);
    Core::MakeParentPath(parent);
    // With only "/a" present, "/a/b/c" fails at first, the recursion makes "/a/b", and the last
    // line then makes "c".
    if (!CreateFolderRecursive(parent.GetString()))
        return false;
    return EnsureDirectoryExists(folder.GetString());
}

bool DeleteEmptyDirectory(const char* path)
{
    return path && rmdir(path) == 0;
}

bool DeleteFilePath(const char* path)
{
    return path && unlink(path) == 0;
}

bool DeleteFolderRecursive(const char* folder)
{
    struct stat status;
    if (!folder || lstat(folder, &status) != 0)
        return false;
    // IsDirectoryPath follows the link, so only a link that leads to a folder is removed; the
    // target's content stays.
    if (S_ISLNK(status.st_mode))
        return IsDirectoryPath(folder) && DeleteFilePath(folder);
    if (!S_ISDIR(status.st_mode))
        return false;

    bool deletedAll = true;
    CDirectoryWalker walker(folder);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetCurrent();
        if (IsDotEntry(name))
            continue;
        const CCharString path = JoinPath(folder, name);
        // lstat, not the walker's folder flag: a link to a folder is a link here.
        struct stat entry;
        // If lstat fails the entry is handled as a file, and a failed unlink then shows up in the
        // result.
        const bool isFolder = lstat(path.GetString(), &entry) == 0 && S_ISDIR(entry.st_mode);
        if (!(isFolder ? DeleteFolderRecursive(path.GetString()) : DeleteFilePath(path.GetString())))
            deletedAll = false;
    }
    walker.End();
    // The rmdir comes first in the expression so that it is tried even after a failure. It cannot
    // remove a folder that still has entries.
    return DeleteEmptyDirectory(folder) && deletedAll;
}

bool FindFileRecursive(const char* folder, const char* fileName, char** outPath, IFileSearchFilter* filter)
{
    if (!outPath)
        return false;
    *outPath = nullptr;
    if (!folder)
        return false;
    FolderIds visited;
    return FindIn(folder, fileName, outPath, filter, visited);
}

CLockFileHandle* CreateLockFile(const char* path, bool createFolders)
{
    if (!path || !*path)
        return nullptr;
    CCharString file(path);
    Core::NormalizePath(file);
    if (file.IsEmpty())
        return nullptr;
    if (createFolders)
    {
        CCharString folder(file);
        Core::MakeParentPath(folder);
        // The result is not needed: if the folder is still missing, the open in TryLock fails and
        // gives null.
        CreateFolderRecursive(folder.GetString());
    }
    return TryLock(file.GetString());
}

void CloseFileHandle(CLockFileHandle* handle)
{
    if (!handle)
        return;
    // Unlinked before the lock goes, so no other caller locks a deleted file.
    unlink(handle->m_path.GetString());
    close(handle->m_fd);
    delete handle;
}

namespace
{

// Writes the whole of `data` to `fd`, resuming after interruptions.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        // write may take fewer bytes than asked, so the pointer and the remaining size move on by
        // what was written.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

CFileReplacement::CFileReplacement(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    m_path = path;
    m_temporary = m_path + ".XXXXXX";
    // mkstemp overwrites the X's in place, so m_temporary holds the real name afterwards. Being in
    // the same folder lets the later rename work within one file system.
    m_descriptor = ::mkstemp(m_temporary.data());
    if (m_descriptor < 0)
        return;
    struct stat existing = {};
    // mkstemp makes the file readable by its owner only, so the mode has to be set explicitly. The
    // mask drops the file type bits from st_mode.
    const mode_t mode = ::stat(path, &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    if (::fchmod(m_descriptor, mode) != 0)
        Discard();
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::Discard()
{
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    ::unlink(m_temporary.c_str());
    // The -1 keeps the destructor from closing or unlinking a second time.
    m_descriptor = -1;
}

bool CFileReplacement::Commit()
{
    if (m_descriptor < 0)
        return false;
    // Synced before the rename, so that after a crash the path does not name content that never
    // reached the disk.
    bool ok = ::fsync(m_descriptor) == 0;
    // close stands before `ok` so that it runs even when the sync failed; its own failure can
    // report a lost write.
    ok = ::close(m_descriptor) == 0 && ok;
    m_descriptor = -1;
    ok = ok && ::rename(m_temporary.c_str(), m_path.c_str()) == 0;
    if (!ok)
        ::unlink(m_temporary.c_str());
    return ok;
}

bool ReplaceFileContent(const char* path, const char* data, std::size_t size)
{
    CFileReplacement replacement(path);
    // If writing fails, Commit is not called and the destructor removes the temporary file.
    return replacement.GetDescriptor() >= 0 && WriteAll(replacement.GetDescriptor(), data, size) &&
           replacement.Commit();
}

namespace
{

// The path with links, "." and ".." resolved as far as it exists; "" when it
// cannot be worked out.
std::string ResolvedProtectionPath(const std::string& path)
{
    std::error_code error;
    // Made absolute first because weakly_canonical can leave a relative path relative when its
    // first part does not exist.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return "";
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return "";
    std::string text = resolved.lexically_normal().string();
    // "/home/u/" must compare equal to "/home/u"; the size test leaves the root as "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string HomeFolderForProtection()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr)
        return account->pw_dir;
    return "";
}

} // namespace

bool IsProtectedFolder(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    const std::string target = ResolvedProtectionPath(path);
    // A path that cannot be resolved cannot be proven harmless.
    if (target.empty() || target == "/")
        return true;
    const std::string homeText = HomeFolderForProtection();
    if (homeText.empty())
        return false;
    const std::string home = ResolvedProtectionPath(homeText);
    // The added slash limits the match to whole components: "/home" is a parent of "/home/ann",
    // but "/home/an" is not.
    return home == target || home.starts_with(target + "/");
}

} // namespace Orvel::System
