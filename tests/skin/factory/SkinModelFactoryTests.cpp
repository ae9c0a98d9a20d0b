/*
 * Checks how the model factory sets up its surroundings: the defines handed to the parser, the two
 * action factory registries, the script engines and the identifier sets. Each test builds a log, a
 * parser and a model first, because the factory's constructor takes them, and passes a parent
 * model where a nested factory is wanted. Ownership is followed through a counter that the counted
 * action factories keep of their living instances. The built-in action types and the application's
 * script engine factory are shared beyond one factory, so the tests that change them also undo the
 * change.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using CoreUtilities::CMemMessageLog;
using Skin::Testing::CScratchFolder;

TEST(SkinModelFactory, DefinesReachTheParserInEachPass)
{
    CMemMessageLog log;
    CModelSectionParser parser(&log);
    // Both defines are set before the factory exists. The clash on _PARAM_MAX_ goes to the
    // built-in value, while host, which clashes with nothing, must survive.
    parser.SetDefine("_PARAM_MAX_", "1"); // replaced by the built-in value
    parser.SetDefine("host", "x");
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    // The factory needs the parser in its constructor, so the link back to it can be set just
    // afterwards, and must be set before Parse.
    parser.factory = &factory;
    static_cast<ICustomAppModel&>(factory).SetDefine("late", "y");

    const CScratchFolder folder;
    const std::string path = folder.Write(
        "model.xml",
        "<MODEL><TEST_ECHO max='$_PARAM_MAX_$' int='$_PARAM_MAX_INT_$' version='$_OVML_VERSION_$' "
        "host='$host$' late='$late$'/></MODEL>");
    ASSERT_TRUE(factory.Parse(path.c_str(), true));

    ASSERT_EQ(parser.echoes.size(), 2u) << "one echo per pass";
    // Equal echoes mean that the first pass saw the defines already, the late one included.
    EXPECT_EQ(parser.echoes[0], parser.echoes[1]);
    const std::string max = factory.GetDefines().GetValue("_PARAM_MAX_");
    // The largest double written without an exponent has 309 digits before the point; the point
    // and six decimals add 7 more.
    ASSERT_EQ(max.size(), 309u + 7u);
    // Seventeen significant digits are enough to identify a double. The digits after them are left
    // to the strtod comparison below.
    EXPECT_EQ(max.substr(0, 17), "17976931348623157");
    EXPECT_EQ(max.substr(309), ".000000");
    EXPECT_EQ(std::strtod(max.c_str(), nullptr), DBL_MAX);
    EXPECT_EQ(parser.echoes[0], "TEST_ECHO max=" + max + " int=9007199254740992 version=2.7.4 host=x late=y");
}

TEST(SkinModelFactory, ActionFactoryRegistriesLookUpCustomBeforeBuiltIn)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    // The count goes to 1 with builtIn, 2 with override and 3 with kept. It is declared outside
    // the inner block so that it can still be read once the factory is gone.
    int alive = 0;
    {
        CSkinModelFactory factory(&log, parser, model, nullptr);
        ICustomAppModel& custom = factory;

        auto* builtIn = new CCountedActionFactory(alive);
        EXPECT_TRUE(factory.RegisterBuiltInActionFactory("LoadURL", builtIn, true));
        EXPECT_EQ(builtIn->GetLog(), &log);
        EXPECT_EQ(factory.FindActionFactory("LoadURL"), builtIn);

        auto* override = new CCountedActionFactory(alive);
        EXPECT_TRUE(custom.RegisterActionFactory("LoadURL", override, true)) << "the registries are separate";
        EXPECT_EQ(override->GetLog(), &log);
        // The custom entry hides the built-in one of the same name without removing it, as the
        // next line shows.
        EXPECT_EQ(factory.FindActionFactory("LoadURL"), override);
        EXPECT_EQ(factory.GetBuiltInActionFactories().Find("LoadURL"), builtIn);

        struct SRefused
        {
            const char* label;
            const char* name;
        } const refused[] = {{"same name twice", "LoadURL"}, {"empty name", ""}, {"null name", nullptr}};
        for (const SRefused& test : refused)
        {
            // Passing true hands the object over even when the call returns false. The count rises
            // to 3 for the new object and must be back at 2, so a caller must not delete it again.
            EXPECT_FALSE(custom.RegisterActionFactory(test.name, new CCountedActionFactory(alive), true))
                << test.label;
            EXPECT_EQ(alive, 2) << test.label << ": a refused owned factory is deleted";
        }
        EXPECT_EQ(factory.FindActionFactory("Unknown"), nullptr);
        EXPECT_EQ(factory.FindActionFactory(nullptr), nullptr);

        // A factory that is not owned stays with its owner.
        CCountedActionFactory kept(alive);
        EXPECT_TRUE(factory.RegisterBuiltInActionFactory("Kept", &kept, false));
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0) << "the registries delete the owned factories";
}

TEST(SkinModelFactory, NestedFactoriesReferToOrCloneTheStoredFactories)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel parent(nullptr, nullptr, nullptr, &log);
    CSkinModel item(nullptr, nullptr, nullptr, &log);
    int alive = 0;
    CActionFactoryRegistry stored;
    auto* original = new CCountedActionFactory(alive);
    // The registry named stored owns the original. The last argument is the registrar, here none.
    ASSERT_TRUE(stored.Insert("Probe", original, true, nullptr));
    {
        CSkinModelFactory nested(&log, parser, item, &parent);
        // The registry enters its factories into the nested one by reference. The nested factory
        // becomes their registrar, which FindRegistrar tells below.
        stored.RegisterActionFactoriesWith(nested);
        EXPECT_EQ(nested.FindActionFactory("Probe"), original) << "referred to, not copied";
        EXPECT_EQ(nested.GetCustomActionFactories().FindRegistrar("Probe"), &nested);
    }
    EXPECT_EQ(alive, 1) << "the nested factory did not own it";

    CActionFactoryRegistry copies;
    // Unlike the registration above, this clones each factory, so the two registries can be
    // cleared independently.
    copies.CopyRegistryEntries(stored);
    ICustomActionFactory* clone = copies.Find("Probe");
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original);
    EXPECT_EQ(copies.FindRegistrar("Probe"), nullptr);
    EXPECT_EQ(alive, 2);
    copies.Clear();
    // Clear deleted the clone alone; the original still belongs to stored.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(copies.GetCount(), 0);
}

ICustomActionFactory* MakeProbeFactory()
{
    // The counter is static because a plain function pointer cannot carry a reference to a local
    // one, and it has to outlive the objects made here.
    static int alive = 0;
    return new CCountedActionFactory(alive);
}

TEST(SkinModelFactory, ModelActionTypesAreRegisteredWhileTheirTypeObjectLives)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    {
        // The type object makes its name known while it lives. It has to exist before the factory
        // is constructed, since that is when the built-in registry is filled.
        const CModelActionFactoryType sequence("ProbeSequence", &MakeProbeFactory);
        CSkinModelFactory factory(&log, parser, model, nullptr);
        auto* made =
            dynamic_cast<CCountedActionFactory*>(factory.GetBuiltInActionFactories().Find("ProbeSequence"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetLog(), &log);
        EXPECT_EQ(factory.GetCustomActionFactories().Find("ProbeSequence"), nullptr);
    }
    // The type object went with the block above, so a factory built now no longer finds the name.
    CSkinModelFactory later(&log, parser, model, nullptr);
    EXPECT_EQ(later.FindActionFactory("ProbeSequence"), nullptr);
}

TEST(SkinModelFactory, OnlyATopLevelFactoryInstallsTheApplicationScriptEngines)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CRecordingScriptEngines application;
    CRecordingScriptEngines own;
    // The setter returns the factory it replaces. It is kept here to be put back at the end,
    // because application is a local object and must not stay installed.
    IAppScriptEngineFactory* const before = SetApplicationScriptEngineFactory(&application);

    CSkinModel parent(nullptr, nullptr, nullptr, &log);
    CSkinModel item(nullptr, nullptr, nullptr, &log);
    parent.SetScriptEngineFactory(&own);
    {
        CSkinModelFactory nested(&log, parser, item, &parent);
        // Setting null and looking at the returned value reads what was installed before: null
        // means that the nested factory had installed nothing.
        EXPECT_EQ(item.SetScriptEngineFactory(nullptr), nullptr) << "the item model is left alone";
        // The parent had own already, so getting it back shows that the call reached the parent
        // and not the item.
        EXPECT_EQ(nested.SetScriptEngineFactory(&own), &own) << "the factory speaks to the parent";
    }
    CSkinModel top(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, top, nullptr);
    EXPECT_EQ(top.SetScriptEngineFactory(nullptr), &application);
    // This restores the global setting for later tests and confirms that application was still in
    // place.
    EXPECT_EQ(SetApplicationScriptEngineFactory(before), &application);
}

TEST(SkinModelFactory, IdentifierListsGoToTheRequiredSetOrTheGivenOne)
{
    CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);

    // The list is split at semicolons and empty pieces are dropped, so this adds gain and mix. The
    // last two cases below check that neither the whole list nor an empty id was added.
    factory.AddIdentifiers("gain;;mix;");
    factory.AddIdentifiers(nullptr);
    // A second argument redirects the ids to that set, so meter ends up exposed but not required.
    factory.AddIdentifiers("meter", &factory.GetExposedObjects());
    Core::CNamedAttributes attributes;
    attributes.SetValue("param_id", "drive");
    // The id is read from the named attribute, added to the required set and returned. An absent
    // attribute gives null.
    EXPECT_STREQ(factory.RegisterReferencedId(attributes, "param_id"), "drive");
    EXPECT_EQ(factory.RegisterReferencedId(attributes, "absent"), nullptr);

    const struct
    {
        const char* id;
        bool required;
        bool exposed;
    } cases[] = {{"gain", true, false},  {"mix", true, false},       {"drive", true, false},
                 {"meter", false, true}, {"gain;mix", false, false}, {"", false, false}};
    for (const auto& test : cases)
    {
        EXPECT_EQ(factory.IsRequired(test.id), test.required) << test.id;
        EXPECT_EQ(factory.GetExposedObjects().IsExposed(test.id), test.exposed) << test.id;
    }
}

} // namespace
