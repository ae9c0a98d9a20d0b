/*
 * Shows the system's open, save and folder dialogs and returns the chosen path as UTF-8. Settings
 * are stored as UTF-8 and converted to UTF-16 when a dialog is shown. The Show overloads reduce
 * their owner to a window handle and meet in ShowWithOwner, which for files fills one record and
 * lets RunNative of the open or save class make the system call. A given outPath is set to null
 * first and receives a path on success alone.
 */
#include "gui/dialogs/FileDialogs.h"

#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowInterfaces.h"

#include "core/files/Paths.h"
#include "core/strings/Utf8Converter.h"

#include <algorithm>
#include <cstring>

namespace Orvel::GUI::Dialogs
{

using namespace WinUi;

namespace
{

std::string Normalised(const char* path)
{
    Core::TDynamicVector<char> text(path);
    Core::NormalizePath(text);
    return text.GetString();
}

std::u16string ToWide(const std::string& text)
{
    // The pointer comes from the converter, so the text is copied out while the converter still
    // exists. A failed conversion gives an empty string.
    System::Utf8Converter converter;
    const char16_t* wide = System::Utf8ConverterToWide(&converter, text.c_str());
    return wide != nullptr ? std::u16string(wide) : std::u16string();
}

std::string ToUtf8(const char16_t* text)
{
    // Reads up to the first zero unit, so a large zero-padded path buffer can be passed as it is.
    System::Utf8Converter converter;
    const char* narrow = System::Utf8ConverterWideToUtf8(&converter, text);
    return narrow != nullptr ? std::string(narrow) : std::string();
}

char* NewCopy(const std::string& text)
{
    // The copy, terminator included, is made with new[], so whoever receives the path must release
    // it with delete[].
    auto* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Room for any path the system can name, and for longer initial texts.
constexpr std::size_t kFileBufferUnits = 32768;

} // namespace

void CFileDialog::SetInitialFolder(const char* path)
{
    m_initialFolder = path != nullptr ? Normalised(path) : "";
}

void CFileDialog::SetInitialFile(const char* path)
{
    m_initialFile = path != nullptr ? Normalised(path) : "";
}

void CFileDialog::SetTitle(const char* title)
{
    // Null and an empty title differ: null leaves the system's own caption in place, while an
    // empty text is passed on as the title.
    m_titleSet = title != nullptr;
    m_title = title != nullptr ? title : "";
}

void CFileDialog::AddFilter(const char* description, const char* pattern)
{
    m_filters.emplace_back(description != nullptr ? description : "", pattern != nullptr ? pattern : "");
}

std::u16string CFileDialog::BuildFilterText() const
{
    // The system expects pairs of zero-terminated strings with one more zero after the last:
    // "Text" with "*.txt" becomes Text, 0, *.txt, 0, 0. The zeros are pushed singly because
    // appending a literal would stop at them.
    std::u16string text;
    for (const auto& [description, pattern] : m_filters)
    {
        text += ToWide(description);
        text.push_back(0);
        text += ToWide(pattern);
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

bool CFileDialog::Show(IWindow* owner, char** outPath)
{
    return ShowWithOwner(owner != nullptr ? owner->GetHandle() : nullptr, outPath);
}

bool CFileDialog::Show(IWidget* owner, char** outPath)
{
    return ShowWithOwner(owner != nullptr ? owner->GetNativeHandle() : nullptr, outPath);
}

bool CFileDialog::ShowWithOwner(HWND owner, char** outPath)
{
    if (outPath != nullptr)
        *outPath = nullptr;
    OPENFILENAMEW record;
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    record.hwndOwner = owner;
    std::u16string initialText;
    std::u16string initialDir;
    bool folderInFileName = false;
    // The initial folder goes into the file name box ("<folder>/."), so the dialog
    // opens there whatever folder it remembers.
    if (!m_initialFolder.empty())
    {
        if (m_initialFolderAsFileName)
        {
            // "C:/data" becomes "C:/data/.", while the root is handled apart because adding "/."
            // to "/" would give "//.".
            initialText = ToWide(m_initialFolder == "/" ? "/." : m_initialFolder + "/.");
            folderInFileName = true;
        }
        else
            initialDir = ToWide(m_initialFolder);
    }
    if (!m_initialFile.empty())
    {
        // A path that ends in a separator names a folder, so it gets the same closing dot:
        // "C:/data/" becomes "C:/data/.".
        std::string file = m_initialFile;
        if (file.back() == '/' || file.back() == '\\')
            file += ".";
        initialText = ToWide(file);
        std::size_t separator = m_initialFile.find_first_of("\\/");
        if (separator != std::string::npos && separator > 0 && !folderInFileName)
        {
            Core::TDynamicVector<char> directory(Core::GetPathDirectory(m_initialFile.c_str()), true);
            initialDir = ToWide(directory.GetString());
        }
    }
    // The extra unit keeps a terminator after a long initial text: 40000 units get a buffer of
    // 40001. Sizes in the record count UTF-16 units, not bytes.
    std::vector<char16_t> file(std::max(kFileBufferUnits, initialText.size() + 1), 0);
    std::copy(initialText.begin(), initialText.end(), file.begin());
    std::vector<char16_t> fileTitle(kFileBufferUnits, 0);
    record.lpstrFile = file.data();
    record.nMaxFile = DWORD(file.size());
    record.lpstrFileTitle = fileTitle.data();
    record.nMaxFileTitle = DWORD(fileTitle.size());
    // The record holds bare pointers, so each converted string needs a named local that lives
    // until RunNative returns; a temporary would leave the pointer dangling.
    std::u16string defaultExtension = ToWide(m_defaultExtension);
    if (!defaultExtension.empty())
        record.lpstrDefExt = defaultExtension.c_str();
    // The first two system flags switch a feature off, so they are set when the matching member is
    // false.
    record.Flags = (m_showReadOnly ? 0 : OFN_HIDEREADONLY) | (m_addToRecent ? 0 : OFN_DONTADDTORECENT) |
                   (m_fileMustExist ? OFN_FILEMUSTEXIST : 0);
    if (!initialDir.empty())
        record.lpstrInitialDir = initialDir.c_str();
    std::u16string title = ToWide(m_title);
    if (m_titleSet)
        record.lpstrTitle = title.c_str();
    // Filter indexes start at 1, so this preselects the first pair added.
    record.nFilterIndex = 1;
    std::u16string filters = BuildFilterText();
    if (!m_filters.empty())
        record.lpstrFilter = filters.c_str();
    // Taken before the call because the dialog writes its result into the same buffer, and the
    // error text should show the initial name.
    std::string initialFileText = ToUtf8(file.data());
    // DPI is fixed at 96 here, so no thread DPI context is switched around the call.
    if (RunNative(record))
    {
        if (outPath != nullptr)
            *outPath = NewCopy(ToUtf8(file.data()));
        return true;
    }
    DWORD lastError = 0; // the layer keeps no per-thread system error
    DWORD extended = CommDlgExtendedError();
    // Zero means that the user cancelled, which is no error and shows no message.
    if (extended == 0)
        return false;
    std::string text =
        "Failed to Open File Dialog. Error code:" + std::to_string(extended) + " / " +
        std::to_string(lastError) + ")\n" + "File:" + initialFileText + "\nDirectory:" +
        (record.lpstrInitialDir != nullptr ? ToUtf8(record.lpstrInitialDir) : std::string("NULL"));
    ShowErrorMessageBox(owner, text.c_str(), "System File Dialog Error");
    return false;
}

BOOL CFileOpenDialog::RunNative(OPENFILENAMEW& record)
{
    return GetOpenFileNameW(&record);
}

BOOL CFileSaveDialog::RunNative(OPENFILENAMEW& record)
{
    // Added to the flags already chosen by ShowWithOwner, so the system asks before an existing
    // file is picked for saving.
    record.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameW(&record);
}

void CFolderSelectDialog::SetInitialFolder(const char* path)
{
    m_initialFolder = path != nullptr ? Normalised(path) : "";
}

bool CFolderSelectDialog::Show(IWindow* owner, char** outPath)
{
    return ShowWithOwner(owner != nullptr ? owner->GetHandle() : nullptr, outPath);
}

bool CFolderSelectDialog::Show(IWidget* owner, char** outPath)
{
    return ShowWithOwner(owner != nullptr ? owner->GetNativeHandle() : nullptr, outPath);
}

int CFolderSelectDialog::BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // The starting folder can be selected only once the dialog exists, hence at this message. data
    // is the lParam set in ShowWithOwner, 0 for no folder, and TRUE says that it points to a path
    // text rather than an item list.
    if (message == BFFM_INITIALIZED && data != 0)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

bool CFolderSelectDialog::ShowWithOwner(HWND owner, char** outPath)
{
    if (outPath != nullptr)
        *outPath = nullptr;
    std::u16string initial = ToWide(m_initialFolder);
    char16_t displayName[MAX_PATH] = {};
    BROWSEINFOW info;
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &CFolderSelectDialog::BrowseCallback;
    info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
    ITEMIDLIST* list = SHBrowseForFolderW(&info);
    if (list == nullptr)
        return false;
    // The path comes whole, however long: the buffer grows until it fits.
    std::vector<char16_t> path(1024);
    bool obtained = false;
    // Tries 1024, 4096, 16384 and so on up to 1048576 units, six sizes in all, then gives up, so a
    // list that yields no path cannot loop forever.
    while (!obtained && path.size() <= (std::size_t(1) << 20))
    {
        obtained = SHGetPathFromIDListEx(list, path.data(), DWORD(path.size()), 0) != FALSE;
        if (!obtained)
            path.resize(path.size() * 4);
    }
    // The list belongs to the caller of SHBrowseForFolderW and is freed here, ahead of both
    // returns below.
    CoTaskMemFree(list);
    if (!obtained)
        return false;
    if (outPath != nullptr)
        *outPath = NewCopy(ToUtf8(path.data()));
    return true;
}

} // namespace Orvel::GUI::Dialogs
