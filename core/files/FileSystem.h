#pragma once

// File-system operations on UTF-8 paths. Paths go to the system as given,
// except where a function says it normalises them ('\\' read as '/').
// Existence and folder tests follow symbolic links. Null paths give false.
#include <cstddef>
#include <string>

namespace Orvel::System
{

bool PathExists(const char* path);
bool IsDirectoryPath(const char* path);

// Creates one folder (its parent must exist). True when it was created or a
// folder of that path already exists; false when a file is in the way.
bool EnsureDirectoryExists(const char* path);
// Creates the folder and every missing parent, from the normalised path. True
// at once when anything (file or folder) exists at the path.
bool CreateFolderRecursive(const char* path);
// Removes a folder, which must be empty.
bool DeleteEmptyDirectory(const char* path);
// Deletes one file (a symbolic link itself, never its target); false for a folder.
bool DeleteFilePath(const char* path);
// Deletes the folder and everything under it. Symbolic links inside are removed
// as links: the walk never leaves the tree. A link given as `folder` that points
// to a folder is removed itself. A failed deletion does not stop the walk; the
// result is true only when everything, the folder included, was removed. False
// when `folder` is not a folder.
bool DeleteFolderRecursive(const char* folder);

// True for a folder whose deletion would take the system or the user's files
// with it: the root and the home folder ($HOME, else the account's) and every
// folder above it, however spelled ("//", "/./home/u/../u/", links to them).
// A null or empty path gives false.
bool IsProtectedFolder(const char* path);

// Chooses which file FindFileRecursive stops at.
class IFileSearchFilter
{
public:
    virtual ~IFileSearchFilter() = default;

    // `folder` is the path of the folder holding the file named `name`.
    virtual bool AcceptsFile(const char* folder, const char* name) = 0;
};

// Searches the tree under `folder` depth first, in the file system's order, for
// a file named exactly `fileName` (case-sensitive) or, with a filter, the first
// file the filter accepts. On success *outPath receives the folder joined with
// the name as a new array (delete[] by the caller); otherwise it is null.
// Linked folders are searched, but no folder twice, so link cycles end.
bool FindFileRecursive(const char* folder, const char* fileName, char** outPath,
                       IFileSearchFilter* filter = nullptr);

// An exclusively locked file, deleted when closed.
class CLockFileHandle;

// Creates (or opens) the file at the normalised `path` and takes an exclusive
// lock on it; only once locked is the file emptied. With `createFolders`, the
// missing folders of the path are created first. Null when the file cannot be
// opened (a symbolic link at the path is refused) or another holder has the
// lock (in this process or another; the call never waits). The lock is
// advisory: it binds only callers of this function. A holder that dies
// releases its lock, leaving the file for the next caller to take over.
CLockFileHandle* CreateLockFile(const char* path, bool createFolders);
// Deletes the lock file, then releases the lock and frees the handle. Null is ignored.
void CloseFileHandle(CLockFileHandle* handle);

// Replacing a file whole, so that a failed save never touches the previous
// file: the new content goes to a temporary file beside `path` (same folder,
// with the replaced file's permissions, 0644 for a new file), which Commit
// syncs, closes and renames over `path`. A replacement that is not committed
// deletes its temporary file.
class CFileReplacement
{
public:
    explicit CFileReplacement(const char* path);
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    ~CFileReplacement();

    // The temporary file to write; -1 when it could not be made.
    int GetDescriptor() const { return m_descriptor; }
    // False (and the previous file kept) when anything fails.
    bool Commit();

private:
    void Discard();

    std::string m_path;
    std::string m_temporary;
    int m_descriptor = -1;
};

// Replaces the file's content by `size` bytes of `data` through a
// CFileReplacement.
bool ReplaceFileContent(const char* path, const char* data, std::size_t size);

} // namespace Orvel::System
