#pragma once

// Gritbox's preset bar as its process tests drive it, with the user presets folder below
// the test's own: where the bar's buttons lie on the face, its presets menu with its
// entries and "Load...", and the file dialogs' list and OK button.

#include "tests/programs/GritboxFaceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Orvel::Tests
{

// The preset bar's presets menu and save ("Save As...") buttons, in the face's pixels.
constexpr int kPresetMenuX = 898;
constexpr int kPresetSaveX = 930;
constexpr int kPresetBarY = 40;
// A popup menu's separator's height (its edge and entries are the process fixture's).
constexpr int kMenuSeparatorHeight = 7;
// The file dialog: the entry list's first row and a row's height, its OK button.
constexpr int kFileListFirstRowY = 33;
constexpr int kFileListRowHeight = 18;
constexpr int kFileOkX = 465;
constexpr int kFileOkY = 324;
// A file in the user presets folder that no preset reader takes.
constexpr const char* kBadPreset = "bad.preset";

class CGritboxPresetBarTest : public CProgramProcessTest
{
protected:
    // The user folders (presets) go below the test's folder, not the user's.
    void SetUp() override
    {
        CProgramProcessTest::SetUp();
        if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"))
            m_previousDocuments = documents;
        setenv("XDG_DOCUMENTS_DIR", (m_configHome / "Documents").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previousDocuments)
            setenv("XDG_DOCUMENTS_DIR", m_previousDocuments->c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        CProgramProcessTest::TearDown();
    }
    void PointIn(Window window, int x, int y) { Tests::PointIn(m_display, window, x, y); }
    void ClickIn(Window window, int x, int y, unsigned button) { Tests::ClickIn(m_display, window, x, y, button); }
    bool Gone(const char* title)
    {
        return WaitFor([&] { return FindWindowByTitle(m_display, title) == 0 || !Running(); }, kWindowWait);
    }
    // A start as the first one: without settings, so that the question is asked.
    void StartAfresh()
    {
        std::error_code error;
        std::filesystem::remove_all(m_configHome / "Zentrik", error);
        Start("Gritbox");
    }
    // The editor with the first-run question closed by its close box.
    Window StartWithoutQuestion()
    {
        StartAfresh();
        const Window editor = WaitForWindow("Gritbox");
        const Window question = WaitForWindow(kQuestion);
        if (editor == 0 || question == 0)
            return 0;
        RequestClose(question);
        return Gone(kQuestion) ? editor : 0;
    }
    // A left click on the face's point, below whatever menu bar the window shows.
    void ClickOnFace(Window editor, int x, int y)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, editor, &attributes);
        ClickIn(editor, x, std::max(0, attributes.height - kFaceHeight) + y, 1);
    }
    // Gritbox's user presets folder (made at its start) holding a file that no preset
    // reader takes, listed by the file dialogs below ".." and by the presets menu below
    // "Factory Presets"; false without one.
    bool PlaceBadPreset()
    {
        const std::filesystem::path presets = m_configHome / "Documents/Zentrik/Gritbox/Presets";
        std::error_code error;
        if (!std::filesystem::is_directory(presets, error))
            return false;
        std::ofstream(presets / kBadPreset) << "not a preset\n";
        return std::filesystem::is_regular_file(presets / kBadPreset, error);
    }
    // The preset bar's presets menu; 0 when it does not open.
    Window OpenPresetsMenu(Window editor)
    {
        ClickOnFace(editor, kPresetMenuX, kPresetBarY);
        return WaitForWindow(kMainMenu);
    }
    // A click on the presets menu's entry `index` from its top.
    void PickMenuEntry(Window menu, int index)
    {
        const int y = kMenuEdge + index * kMenuItemHeight + kMenuItemHeight / 2;
        PointIn(menu, 24, y);
        ClickIn(menu, 24, y, 1);
    }
    // The preset bar's presets menu > "Load...", the 10th entry from the menu's end.
    Window OpenLoadDialog(Window editor)
    {
        const Window menu = OpenPresetsMenu(editor);
        XWindowAttributes attributes{};
        if (menu == 0 || XGetWindowAttributes(m_display, menu, &attributes) == 0)
            return 0;
        const int load =
            attributes.height - kMenuEdge - 8 * kMenuItemHeight - 2 * kMenuSeparatorHeight + kMenuItemHeight / 2;
        PointIn(menu, 24, load);
        ClickIn(menu, 24, load, 1);
        return WaitForWindow("Load Preset");
    }
    // The bad preset picked in a file dialog (the row below "..") and OK clicked.
    void ChooseBadPresetIn(Window dialog)
    {
        ClickIn(dialog, 100, kFileListFirstRowY + kFileListRowHeight + kFileListRowHeight / 2, 1);
        ClickIn(dialog, kFileOkX, kFileOkY, 1);
    }

    std::optional<std::string> m_previousDocuments;
};

} // namespace Orvel::Tests
