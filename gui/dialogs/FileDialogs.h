#pragma once

// The system's open, save and folder pickers, shown modally, handing the chosen path
// back as UTF-8 (a new[] copy the caller deletes). Paths of any length come back
// whole or not at all, and "/" stays the root. Cancelling returns false silently; a
// dialog failure shows "System File Dialog Error" with its codes and returns false.
// Options persist between shows. GUI thread only.

#include "platform/winui/api/winui.h"

#include <string>
#include <utility>
#include <vector>

namespace Orvel::GUI
{
class IWindow;
class IWidget;
} // namespace Orvel::GUI

namespace Orvel::GUI::Dialogs
{

class CFileDialog
{
public:
    virtual ~CFileDialog() = default;

    // Null clears; otherwise normalised (separators collapsed, trailing ones dropped,
    // the root kept).
    void SetInitialFolder(const char* path);
    void SetInitialFile(const char* path);
    // Null shows the system's title.
    void SetTitle(const char* title);
    // True at first, for open and save dialogs alike.
    void SetFileMustExist(bool mustExist) { m_fileMustExist = mustExist; }
    // Without the dot ("preset"); added to a typed name without extension on save.
    void SetDefaultExtension(const char* extension)
    {
        m_defaultExtension = extension != nullptr ? extension : "";
    }
    // Patterns separated by ';' ("*.preset"); the dialog opens on the first filter.
    void AddFilter(const char* description, const char* pattern);

    // *outPath is null unless the user chose a file. The owner may be null.
    bool Show(IWindow* owner, char** outPath);
    bool Show(IWidget* owner, char** outPath);

    // The native filter text: each description and pattern followed by a zero, then
    // one more zero.
    std::u16string BuildFilterText() const;

protected:
    CFileDialog() = default;
    virtual WinUi::BOOL RunNative(WinUi::OPENFILENAMEW& record) = 0;

private:
    bool ShowWithOwner(WinUi::HWND owner, char** outPath);

    bool m_initialFolderAsFileName = true;
    std::string m_initialFolder;
    std::string m_initialFile;
    std::string m_title;
    std::string m_defaultExtension;
    bool m_titleSet = false;
    bool m_addToRecent = true;
    bool m_showReadOnly = false;
    bool m_fileMustExist = true;
    std::vector<std::pair<std::string, std::string>> m_filters;
};

class CFileOpenDialog : public CFileDialog
{
protected:
    WinUi::BOOL RunNative(WinUi::OPENFILENAMEW& record) override;
};

class CFileSaveDialog : public CFileDialog
{
protected:
    // Asks before replacing an existing file.
    WinUi::BOOL RunNative(WinUi::OPENFILENAMEW& record) override;
};

class CFolderSelectDialog
{
public:
    // Null clears; otherwise normalised.
    void SetInitialFolder(const char* path);
    bool Show(IWindow* owner, char** outPath);
    bool Show(IWidget* owner, char** outPath);

private:
    bool ShowWithOwner(WinUi::HWND owner, char** outPath);
    static int BrowseCallback(WinUi::HWND dialog, WinUi::UINT message, WinUi::LPARAM lParam,
                              WinUi::LPARAM data);

    std::string m_initialFolder;
};

} // namespace Orvel::GUI::Dialogs
