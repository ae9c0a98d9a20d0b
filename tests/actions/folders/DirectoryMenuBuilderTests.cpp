// Directory menus over real folders and real menus of the windowing layer
// (memory backend): what is listed and in which order, what a choice writes,
// how the selection survives refreshes and outside changes, the skin's extra
// items, and folder link cycles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/folders/DirectoryMenuBuilder.h"
#include "core/objects/NamedAttributes.h"
#include "core/strings/Utf8Converter.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/win32/windows/Menus.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/MenuText.h"
#include "tests/core/TempFolderTest.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
namespace Obj = DataModel::Objects;
namespace fs = std::filesystem;
namespace W = Orvel::WinUi;

using Lines = std::vector<std::string>;
using Orvel::Tests::SubMenuAt;

// Chooses an item the way the application's loop does when the user picks it.
void ChooseMenuItem(W::HMENU menu, int position)
{
    // WM_MENUCOMMAND carries the item's position in wParam and the handle of its menu in lParam,
    // so an item of a sub-menu needs that sub-menu's handle and the position within it.
    W::MSG message{};
    message.message = W::WM_MENUCOMMAND;
    message.wParam = W::WPARAM(position);
    message.lParam = reinterpret_cast<W::LPARAM>(menu);
    // A failed assertion leaves only this helper; the test that called it goes on.
    ASSERT_EQ(GUI::CMenuBase::HandleMenuCommand(message), position);
}

// Connected for exactly as long as it lives, so it must be destroyed before the object whose event
// it counts. The tests make it a local, which ends before the fixture's members do.
class CountingListener : public virtual Core::ICommand
{
public:
    explicit CountingListener(Core::IEventProvider& event) : m_event(event) { m_event.Connect(this); }
    ~CountingListener() override { m_event.Disconnect(this); }
    void Execute() override { ++count; }
    int count = 0;

private:
    Core::IEventProvider& m_event;
};

class DirectoryMenu : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::TempFolderTest::SetUp();
        W::Testing::UseMemoryBackend();
        // Both ranges start at -1, as that is the value for "none". The upper end of the selection
        // is not set here for good: the builder raises it to the last position when it lists
        // files.
        selection.GetWritableInfo().CopyFrom(Obj::CParamInfo(2, -1.0, -1.0, -1.0, "Selection"));
        rootIndex.GetWritableInfo().CopyFrom(Obj::CParamInfo(2, -1.0, 10.0, -1.0, "Root"));
    }

    void Touch(const fs::path& relative) const
    {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative) << "x";
    }
    // A builder over the menu with these attributes (texts with "$" standing for the fixture's folder).
    std::unique_ptr<CDirectoryMenuBuilder> Make(std::vector<std::pair<std::string, std::string>> attributes)
    {
        Core::CNamedAttributes set;
        for (auto& [name, value] : attributes)
        {
            // The search starts from the beginning after each replacement, so the fixture's own
            // path must not contain a "$".
            for (std::size_t at = value.find('$'); at != std::string::npos; at = value.find('$'))
                value.replace(at, 1, m_root.string());
            set.SetValue(name.c_str(), value.c_str());
        }
        auto builder = std::make_unique<CDirectoryMenuBuilder>(&menu);
        builder->SetAttributes(set);
        return builder;
    }
    // The builder gets pointers to the fixture's members, which outlive it because each test holds
    // its builder in a local. Tests that look only at the listing leave this out.
    void Connect(CDirectoryMenuBuilder& builder)
    {
        builder.SetFilePathString(&path);
        builder.SetFileNameString(&name);
        builder.SetSelectionParam(&selection);
        builder.SetRootPathIndexParam(&rootIndex);
    }
    // The menu as tests/common/MenuText.h reads it.
    Lines Shown() { return Orvel::Tests::MenuLines(menu.GetHandle()); }

    GUI::CMenu menu{"Presets"};
    Obj::CCaptureString path;
    Obj::CCaptureString name;
    Obj::CCaptureParam selection;
    Obj::CCaptureParam rootIndex;
};

// "/a//b/;c\d" becomes "/a/bc/d": doubled and closing slashes go, a backslash turns into a slash,
// and the entries are joined without a separator. One "*.*" empties the list of types, as it lets
// everything through, while the case of an extension is kept.
TEST(DirectoryMenuKey, NamesTheListedFilesOnly)
{
    struct SCase
    {
        const char* directories;
        const char* fileTypes;
        const char* rootPath;
        const char* key;
    };
    const SCase cases[] = {
        {"/p/presets", "*.fxp", nullptr, "directories=[/p/presets]-filetypes=[.fxp]-root_path=[]"},
        {"/a//b/;c\\d", "*.x;*.*;*.y", "/r/;/s", "directories=[/a/bc/d]-filetypes=[]-root_path=[/r/s]"},
        {nullptr, "*.A;*.b", "", "directories=[]-filetypes=[.A.b]-root_path=[]"},
    };
    for (const SCase& c : cases)
    {
        Core::CNamedAttributes attributes;
        if (c.directories != nullptr)
            attributes.SetValue("directories", c.directories);
        attributes.SetValue("file_types", c.fileTypes);
        if (c.rootPath != nullptr)
            attributes.SetValue("root_path", c.rootPath);
        // Filled beforehand to show that the key is replaced and not appended to.
        std::string key = "stale";
        CDirectoryMenuBuilder::MakeKey(key, attributes);
        EXPECT_EQ(key, c.key);
    }
}

TEST_F(DirectoryMenu, ListsSubFoldersFirstAndFiltersByExactExtension)
{
    // song.fxp and song.FXP are two files, which needs a file system that tells upper from lower
    // case.
    for (const char* file : {"b/song.fxp", "b/song.FXP", "a/deep/z.fxp", "README", ".fxp", "x.tar.fxp",
                             "c.fxp", "m.FXP", "a/n.txt"})
        Touch(file);
    fs::create_directories(m_root / "empty");
    struct SCase
    {
        const char* fileTypes; // null: no attribute
        Lines shown;
    };
    // Folders are listed even when no file in them fits, as "deep" and "empty" show. Names lose
    // only their last extension, so x.tar.fxp reads "x.tar", and the file named just ".fxp"
    // appears in no list. Capitals sort before small letters, which puts README ahead of c.
    const SCase cases[] = {
        {"*.FXP", Lines{"a", "  deep", "b", "  song", "empty", "m"}},
        {"*.fxp", Lines{"a", "  deep", "    z", "b", "  song", "empty", "c", "x.tar"}},
        {"*.txt;*.*",
         Lines{"a", "  deep", "    z", "  n", "b", "  song", "  song", "empty", "README", "c", "m", "x.tar"}},
        {nullptr,
         Lines{"a", "  deep", "    z", "  n", "b", "  song", "  song", "empty", "README", "c", "m", "x.tar"}},
    };
    for (const SCase& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> attributes{{"directories", "$"}};
        if (c.fileTypes != nullptr)
            attributes.emplace_back("file_types", c.fileTypes);
        auto builder = Make(attributes);
        builder->Refresh();
        EXPECT_EQ(Shown(), c.shown) << (c.fileTypes != nullptr ? c.fileTypes : "(none)");
    }
}

// Names outside ASCII come back as they are on disk: two-byte letters and a character
// beyond the 16-bit range, which the menu's UTF-16 holds as a surrogate pair.
TEST_F(DirectoryMenu, ShowsNamesOutsideASCIIAsTheyAreOnDisk)
{
    Touch("Überdrive/Grüße 🎸.fxp");
    auto builder = Make({{"directories", "$"}});
    builder->Refresh();
    EXPECT_EQ(Shown(), (Lines{"Überdrive", "  Grüße 🎸"}));
}

TEST_F(DirectoryMenu, AChoiceWritesThePathUnderItsRootTheNameAndThePosition)
{
    Touch("one/a.preset");
    Touch("two/sub/b.preset");
    Touch("three/c.preset");
    // "three" is listed but is not among the roots, which gives the case of a file under no root.
    auto builder = Make({{"directories", "$/one;$/two;$/three"}, {"root_path", "$/one;$/two"}});
    Connect(*builder);
    builder->Refresh();
    EXPECT_EQ(Shown(), (Lines{"a", "sub", "  b", "c"}));
    // Positions count the files through all folders in the order shown, without the sub-menus: a
    // is 0, b is 1 and c is 2.
    EXPECT_EQ(selection.GetInfo().GetMax(), 2.0);

    // Item 0 of the sub-menu at position 1 is b. It lies under the second root, so the path is
    // written relative to "two" and the root index is 1.
    ChooseMenuItem(SubMenuAt(menu.GetHandle(), 1), 0);
    EXPECT_STREQ(path.GetValue(), "sub/b.preset");
    EXPECT_STREQ(name.GetValue(), "b");
    EXPECT_EQ(rootIndex.GetValue(), 1.0);
    EXPECT_EQ(selection.GetValue(), 1.0);
    EXPECT_EQ(Shown(), (Lines{"a", "sub [x]", "  b [x]", "c"})) << "the item and the sub-menu around it";

    // The top level holds a, sub and c, so c is at position 2 there, the same number as its place
    // among the files.
    ChooseMenuItem(menu.GetHandle(), 2);
    EXPECT_EQ(std::string(path.GetValue()), (m_root / "three" / "c.preset").string()) << "under no root";
    EXPECT_EQ(rootIndex.GetValue(), -1.0);
    EXPECT_EQ(selection.GetValue(), 2.0);
    EXPECT_EQ(Shown(), (Lines{"a", "sub", "  b", "c [x]"}));
}

TEST_F(DirectoryMenu, RefreshKeepsTheSelectionAndWritesOnlyAMove)
{
    Touch("b.preset");
    Touch("d.preset");
    auto builder = Make({{"directories", "$"}, {"root_path", "$"}});
    Connect(*builder);
    builder->Refresh();
    builder->Select(1);
    EXPECT_STREQ(path.GetValue(), "d.preset");

    // Connected after Select(), so that only writes made by a refresh are counted.
    CountingListener writes(selection.GetValueChangedEvent());
    builder->Refresh();
    EXPECT_EQ(writes.count, 0) << "unmoved: nothing written";
    EXPECT_EQ(Shown(), (Lines{"b", "d [x]"})) << "the check mark is restored";

    // Sorts before the others and pushes d from 1 to 2. The selection follows the file and not the
    // number, which takes one write.
    Touch("a.preset");
    builder->Refresh();
    EXPECT_EQ(writes.count, 1);
    EXPECT_EQ(selection.GetValue(), 2.0) << "moved: the new position";
    EXPECT_EQ(Shown(), (Lines{"a", "b", "d [x]"}));
}

TEST_F(DirectoryMenu, OutsideChangesSelectThroughTheBuilder)
{
    Touch("a.preset");
    Touch("b.preset");
    auto builder = Make({{"directories", "$"}, {"root_path", "$"}});
    Connect(*builder);
    builder->Refresh();
    // Counts the menu's own event, which tells a change of the selection parameter from a change
    // of the path below.
    CountingListener chosen(menu.GetItemChosenEvent());

    selection.SetValue(1.0);
    EXPECT_STREQ(path.GetValue(), "b.preset");
    EXPECT_EQ(chosen.count, 1) << "as if the user had chosen it";
    EXPECT_EQ(Shown(), (Lines{"a", "b [x]"}));

    // Selects as well and updates the other values, but does not raise the menu's event: the count
    // is still 1 at the end.
    path.SetValue("a.preset");
    EXPECT_EQ(selection.GetValue(), 0.0);
    EXPECT_STREQ(name.GetValue(), "a");
    EXPECT_EQ(Shown(), (Lines{"a [x]", "b"}));

    CountingListener writes(name.GetValueChangedEvent());
    path.SetValue("elsewhere.preset");
    EXPECT_EQ(Shown(), (Lines{"a", "b"})) << "an unknown path clears the check marks";
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(selection.GetValue(), 0.0) << "and writes nothing";
    EXPECT_EQ(chosen.count, 1);

    builder->Disconnect();
    // The parameter stood at 0, so this is a real change that a connected builder would have
    // answered with a check mark on b.
    selection.SetValue(1.0);
    EXPECT_EQ(Shown(), (Lines{"a", "b"})) << "disconnected: no longer followed";
}

TEST_F(DirectoryMenu, WithoutCheckMarksNothingIsCheckedAndEveryPathChangeSelects)
{
    Touch("a.preset");
    auto builder = Make({{"directories", "$"}, {"root_path", "$"}});
    // Set before the builder is connected and refreshed, so no check mark is ever made.
    builder->checkMarks = false;
    Connect(*builder);
    builder->Refresh();
    builder->Select(0);
    EXPECT_EQ(Shown(), (Lines{"a"}));
    EXPECT_EQ(builder->GetCurrentIndex(), -1);
    // Another spelling of the selected file selects it again, as nothing is current.
    name.SetValue("changed elsewhere");
    // Differs from the stored text, so the string does change, yet names the same file. The name
    // was altered just before, and its return to "a" proves that the file was selected again.
    path.SetValue("./a.preset");
    EXPECT_STREQ(name.GetValue(), "a");
    EXPECT_EQ(Shown(), (Lines{"a"}));
}

TEST_F(DirectoryMenu, ExtraItemsAreReplayedBeforeOrAfterWithTheirStates)
{
    Touch("f.preset");
    for (const bool first : {true, false})
    {
        auto builder = Make({{"directories", "$"}});
        builder->subItemsFirst = first;
        GUI::IMenu& extra = builder->GetExtraItems();
        Obj::CAction save;
        save.GetWritableActionInfo().SetName("Save...");
        extra.AddActionItem(&save, false, nullptr);
        extra.AddSeparator();
        const int more = extra.AddSubMenu(new GUI::CMenu("More"), true);
        const int note = extra.AddTextItem("Note", nullptr);
        // The states are set on the extra items, not on the menu, so they have to be carried over
        // each time the menu is built.
        extra.EnableItem(more, false);
        extra.SetItemChecked(note, true);
        builder->Refresh();
        // The second refresh shows that the extra items are replaced and do not pile up.
        builder->Refresh();
        EXPECT_EQ(Shown(), (first ? Lines{"Save...", "---", "More (off)", "Note [x]", "f"}
                                  : Lines{"f", "Save...", "---", "More (off)", "Note [x]"}));
        // No refresh follows, so the change has to pass straight from the extra item to its copy
        // in the menu.
        extra.SetItemChecked(note, false);
        EXPECT_EQ(Shown(), (first ? Lines{"Save...", "---", "More (off)", "Note", "f"}
                                  : Lines{"f", "Save...", "---", "More (off)", "Note"}))
            << "a change reaches the replayed item";
        // The menu belongs to the fixture and is used again in the second round, which has to
        // start with it empty.
        menu.RemoveAllItems(false);
    }
}

TEST_F(DirectoryMenu, FolderLinkCyclesEnd)
{
    Touch("a/x.preset");
    fs::create_directory_symlink(m_root / "a", m_root / "a" / "again");
    fs::create_directory_symlink(m_root, m_root / "a" / "top");
    // The walk from the fixture's folder enters it and "a", so both links lead back and are left
    // out. The second walk starts in "a": "again" leads back, but the fixture's folder has not
    // been entered, so "top" is shown. It stays empty, as its "a" has been entered already.
    auto builder = Make({{"directories", "$;$/a"}});
    builder->Refresh();
    // Each listed folder is walked once: the links back into what a walk has
    // entered are left out, a link to a folder it has not entered is followed.
    EXPECT_EQ(Shown(), (Lines{"a", "  x", "top", "x"}));
    // There is one file on disk, but each of the two walks lists it.
    EXPECT_EQ(builder->GetFileCount(), 2);
}

} // namespace
