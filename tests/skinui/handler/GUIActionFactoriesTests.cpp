// The GUI action kinds that every element handler registers with its model
// factory: their names and order, the classes they create, how a skin sees
// them, and the factories' message logs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "actions/dialogs/ColorDialogAction.h"
#include "actions/dialogs/FileDialogActions.h"
#include "actions/kinds/GUIActionKinds.h"
#include "actions/dialogs/MessageBoxAction.h"
#include "actions/objects/ObjectClipboardActions.h"
#include "actions/objects/ObjectFileActions.h"
#include "actions/folders/OpenDirectoryAction.h"
#include "actions/dialogs/ShellActions.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace GA = GUIActions;
using Testing::CountLines;
using Testing::CTestSkinHost;

// Holds three views of the same action kinds against each other: the static table, the factories
// registered with the handler's model factory, and the actions these factories create. The
// loader's constructor already fills the model factory, so the tests only query it, apart from the
// last one, which tries to register more. Skins are loaded where the message for a bad ACTION
// element matters.
class GUIActionFactories : public ::testing::Test
{
protected:
    // Declared first because the other members are given its address and it has to outlive them.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    // A reference into the loader's handler, valid only as long as loader, which is why it is
    // declared after it.
    CSkinModelFactory& models = loader.GetHandler().GetModelFactory();
};

// Instantiated once per class so that a plain function pointer fits the table below. A null action
// gives false, and a class derived from Action would be accepted too.
template <class Action>
bool IsActionOf(ICustomAction* action)
{
    return dynamic_cast<Action*>(action) != nullptr;
}

TEST_F(GUIActionFactories, FourteenKindsInOrderEachCreatingItsActionFromNoAttributes)
{
    struct SKind
    {
        const char* name;
        std::function<bool(ICustomAction*)> isItsAction;
    };
    // The position counts as well as the name: entry i is compared with entry i of
    // GetGUIActionKinds().
    const std::vector<SKind> expected = {
        {"DisplayColorDialog", &IsActionOf<GA::CLaunchColorDialogAction>},
        {"DisplayFileOpenDialog", &IsActionOf<GA::CLaunchFileOpenDialogAction>},
        {"DisplayFileSaveDialog", &IsActionOf<GA::CLaunchFileSaveDialogAction>},
        {"DisplayFolderSelectDialog", &IsActionOf<GA::CLaunchFolderSelectDialogAction>},
        {"DisplayMessageBox", &IsActionOf<GA::CShowMessageBoxAction>},
        {"OpenUrl", &IsActionOf<GA::COpenURLAction>},
        {"OpenDirectory", &IsActionOf<GA::COpenDirectoryAction>},
        {"RemoveDirectory", &IsActionOf<GA::CRemoveDirectoryAction>},
        {"DisplayObjectLoadDialog", &IsActionOf<GA::CLaunchObjectLoadDialogAction>},
        {"DisplayObjectSaveDialog", &IsActionOf<GA::CLaunchObjectSaveDialogAction>},
        {"CopyObject", &IsActionOf<GA::CCopyObjectAction>},
        {"PasteObject", &IsActionOf<GA::CPasteObjectAction>},
        {"LoadObject", &IsActionOf<GA::CLoadObjectAction>},
        {"SaveObject", &IsActionOf<GA::CSaveObjectAction>},
    };
    const auto kinds = GA::GetGUIActionKinds();
    // Fatal, because the loop indexes kinds with the positions of expected and would run past the
    // end of a shorter table.
    ASSERT_EQ(kinds.size(), expected.size());
    // Each factory has to cope with an empty attribute set, so missing attributes must not make
    // the creation fail.
    const Core::CNamedAttributes none;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const SKind& want = expected[i];
        EXPECT_STREQ(kinds[i].typeName, want.name) << i;
        // The handler's model factory holds a factory of the table's class.
        ICustomActionFactory* registered = models.GetBuiltInActionFactories().Find(want.name);
        ASSERT_NE(registered, nullptr) << want.name;
        // make() gives a new factory that the test owns, while the registered one belongs to the
        // model factory and is not deleted here.
        const std::unique_ptr<ICustomActionFactory> fresh(kinds[i].make());
        // typeid on the dereferenced pointers compares the dynamic classes, so a factory of
        // another class registered under this name would be noticed.
        EXPECT_EQ(typeid(*registered), typeid(*fresh)) << want.name;
        const std::unique_ptr<ICustomAction> action(registered->CreateAction(none));
        ASSERT_NE(action, nullptr) << want.name;
        EXPECT_TRUE(want.isItsAction(action.get())) << want.name;
    }
    // Names match exactly.
    for (const char* other : {"OpenURL", "openurl", "DISPLAYMESSAGEBOX", "Copyobject"})
        EXPECT_EQ(models.FindActionFactory(other), nullptr) << other;
}

TEST_F(GUIActionFactories, DialogKindsWithoutFileTypesUseTheSinglePattern)
{
    const Core::CNamedAttributes none;
    for (const char* name : {"DisplayFileOpenDialog", "DisplayFileSaveDialog"})
    {
        const std::unique_ptr<ICustomAction> action(models.FindActionFactory(name)->CreateAction(none));
        // The open and the save dialog share this base class, which is where the file types are
        // read.
        auto* dialog = dynamic_cast<GA::CLaunchFileDialogAction*>(action.get());
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_EQ(dialog->GetFileTypes(), "*") << name;
    }
    const std::unique_ptr<ICustomAction> save(
        models.FindActionFactory("DisplayObjectSaveDialog")->CreateAction(none));
    auto* objectSave = dynamic_cast<GA::CLaunchObjectSaveDialogAction*>(save.get());
    ASSERT_NE(objectSave, nullptr);
    // The first field of "*" without "*.".
    EXPECT_EQ(objectSave->GetDefaultExtension(), "*");
}

TEST_F(GUIActionFactories, SkinSeesUnknownKindsAndActionsWithoutId)
{
    struct SCase
    {
        const char* model;
        const char* line;
    };
    const SCase cases[] = {
        {"<ACTION type='OpenURL' id='a'/>", "OpenURL: unkown action type"},
        {"<ACTION type='DisplayMessageBox'/>",
         "Cannot create action of type DisplayMessageBox: id field is empty."},
    };
    for (const SCase& c : cases)
    {
        // Each case has its own log and loader, so a line reported for one case cannot satisfy the
        // next, and the fixture's loader is still unused for the valid skin at the end.
        CoreUtilities::CMemMessageLog caseLog;
        Skin::CSkinParser caseParser{&caseLog};
        CTestSkinHost caseHost{&caseLog};
        CSkinUIFactory caseLoader{&caseLog, caseParser, caseHost, nullptr, nullptr};
        EXPECT_FALSE(caseLoader.LoadFromText(
            ("<SKIN><MODEL>" + std::string(c.model) + "</MODEL></SKIN>").c_str(), nullptr))
            << c.model;
        // At least one line is asked for; how often the message is repeated is left open.
        EXPECT_GE(CountLines(caseLog, c.line), 1) << c.model;
    }
    // The accepted spelling, which differs from the refused "OpenURL" only in the case of two
    // letters.
    EXPECT_TRUE(loader.LoadFromText("<SKIN><MODEL><ACTION type='OpenUrl' id='a'/></MODEL></SKIN>", nullptr));
}

TEST_F(GUIActionFactories, RegistrationHandsOverTheLogAndKeepsTheFirstFactory)
{
    ICustomActionFactory* first = models.FindActionFactory("OpenUrl");
    ASSERT_NE(first, nullptr);
    // Registered: it holds the handler's log.
    EXPECT_EQ(first->SetMessageLog(&log), &log);

    // A second registration under a taken name keeps the first factory.
    ICustomActionFactory* clash = first->Clone();
    EXPECT_EQ(typeid(*clash), typeid(*first));
    // The name decides, not the class. clash was passed on with true, so the test neither deletes
    // it nor uses it again.
    EXPECT_FALSE(models.RegisterBuiltInActionFactory("OpenUrl", clash, true));
    EXPECT_EQ(models.FindActionFactory("OpenUrl"), first);
    // So does a host's registration after the handler's: every GUI kind stays.
    for (const auto& kind : GUIActions::GetGUIActionKinds())
    {
        ICustomActionFactory* registered = models.FindActionFactory(kind.typeName);
        // A clone of the OpenUrl factory is offered under every kind's name; that is enough, since
        // a taken name is refused whatever the factory makes.
        EXPECT_FALSE(models.RegisterActionFactory(kind.typeName, first->Clone(), true)) << kind.typeName;
        EXPECT_EQ(models.FindActionFactory(kind.typeName), registered) << kind.typeName;
    }

    // A clone has no log until it is registered.
    ICustomActionFactory* clone = first->Clone();
    CoreUtilities::CMemMessageLog other;
    // Null is the log held before the call; from here on the clone holds other.
    EXPECT_EQ(clone->SetMessageLog(&other), nullptr);
    ASSERT_TRUE(models.RegisterActionFactory("HostUrl", clone, true));
    // Registration has replaced other with the handler's log. That also means the clone, which
    // lives on in the model factory, does not keep a pointer to a local of this test.
    EXPECT_EQ(clone->SetMessageLog(&log), &log);
}

} // namespace
} // namespace Orvel::AppEngine
