/*
 * Loads an object from the first file of a file drop. CanLoadData only compares the extension with
 * the accepted types, while LoadData opens the file, first through a matching root folder and then
 * by its full path. After a successful load it writes the path and title to the two optional
 * strings. SetRootPaths has to come before LoadData for a root to match, and after Disconnect the
 * strings are no longer written.
 */
#include "skinui/connect/DroppedFileReceiver.h"

#include <algorithm>
#include <memory>

#include "core/strings/CharString.h"
#include "core/system/ClipboardExchange.h"
#include "core/files/FolderList.h"
#include "core/files/Paths.h"
#include "core/base/StdIterators.h"
#include "datamodel/persistence/ObjectFiles.h"

namespace Orvel::AppEngine
{

namespace
{

// The first dropped file, "" when the clipboard holds none.
std::string DroppedFileReceiverPath(GUI::IClipboard& clipboard)
{
    char* read = nullptr;
    if (!System::GetDroppedFile(clipboard, read))
        return {};
    // Takes over the array from GetDroppedFile, so it is freed on return; a null array gives an
    // empty path.
    const std::unique_ptr<char[]> owned(read);
    return owned ? std::string(owned.get()) : std::string();
}

// "*" and the extension of the file's name with its dot ("*" without one).
std::string DroppedFileReceiverPattern(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return "*" + (dot == std::string::npos ? std::string() : name.substr(dot));
}

} // namespace

// The loader reads the member because the parameter has been moved from; this needs
// m_applicativeType declared before m_loader.
CObjectFileDataReceiver::CObjectFileDataReceiver(std::string applicativeType)
    : m_applicativeType(std::move(applicativeType)), m_loader(m_applicativeType, "")
{
}

void CObjectFileDataReceiver::SetRootPaths(const char* roots)
{
    m_roots.clear();
    Core::SplitFolderList(m_roots, roots, ',');
}

Core::IConstValueIterator<const char*>* CObjectFileDataReceiver::BuildSupportedTypesIterator() const
{
    // Static because the adapter is given this string's address and is used after the call
    // returns.
    static const std::string type(System::GetFileDropDataType());
    return new Core::TConstValueIteratorCArrayAdapter<const char*, std::string>(&type, 1);
}

bool CObjectFileDataReceiver::CanLoadData(GUI::IClipboard& clipboard) const
{
    if (!System::HasFileDrop(clipboard))
        return false;
    if (m_fileTypes.empty() || m_fileTypes == "*.*")
        return true;
    const std::string path = DroppedFileReceiverPath(clipboard);
    if (path.empty())
        return false;
    const std::string pattern = DroppedFileReceiverPattern(path);
    std::size_t start = 0;
    // Compares whole entries exactly, case included. With "*.jpg,*.png" and "/art/logo.png" the
    // pattern is "*.png": the entry from 0 to 5 differs, the one from 6 to 11 matches.
    while (start <= m_fileTypes.size())
    {
        const std::size_t end = std::min(m_fileTypes.find(',', start), m_fileTypes.size());
        if (m_fileTypes.compare(start, end - start, pattern) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool CObjectFileDataReceiver::LoadData(GUI::IClipboard& clipboard)
{
    const std::string full = DroppedFileReceiverPath(clipboard);
    if (full.empty())
        return false;
    std::string relative = full;
    const int root = Core::FindContainingFolderIndex(m_roots, relative);
    bool loaded = false;
    if (root >= 0)
    {
        if (m_applicativeType == DataModel::kFilePathApplicativeType)
            loaded = m_loader.LoadFile(relative.c_str());
        else
        {
            // Other types load by absolute path, so the part below the root is joined to the root
            // again.
            Core::CCharString joined(relative.c_str());
            Core::MakePathAbsolute(joined, m_roots[static_cast<std::size_t>(root)].c_str());
            loaded = m_loader.LoadFile(joined.GetString());
        }
    }
    // Reached without a matching root or after a failed load from one; only this second failure
    // fails the drop.
    if (!loaded && !m_loader.LoadFile(full.c_str()))
        return false;
    if (m_filePathString != nullptr)
        m_filePathString->SetValue(root >= 0 ? relative.c_str() : full.c_str());
    if (m_fileNameString != nullptr)
    {
        const std::unique_ptr<char[]> title(Core::GetPathFileTitle(full.c_str()));
        m_fileNameString->SetValue(title ? title.get() : "");
    }
    return true;
}

void CObjectFileDataReceiver::Disconnect()
{
    m_loader.Disconnect();
    m_filePathString = nullptr;
    m_fileNameString = nullptr;
}

} // namespace Orvel::AppEngine
