// The application script engine: generated classes, script objects and their
// layout, collections that change size, the commands, the build and the
// identifier lookup.

#include "datamodel/capture/objects/CaptureObjects.h"
#include "scripting/ScriptModelProxies.h"
#include "tests/scripting/AppScriptTestSupport.h"

#include <cstring>

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;
using namespace Orvel::AppEngineAngelScript;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

// A parameter that takes any value (no clamping to its description's range).
CCaptureParam* FreeParam(double value = 0.0)
{
    auto* param = new CCaptureParam;
    // Clipping is switched off before the value is set, so that a starting value outside the range
    // is not cut.
    param->SetClipValue(false);
    param->SetValue(value);
    return param;
}

// Fills the object model by id and looks at the script engine's result from outside: the type a
// global received and the byte layout of its members. The Add helpers only place entries; the
// script classes come into being with Build, so entries added later reach a collection only
// through its change notifications.
class AppScriptObjectModel : public CAppScriptFixture
{
protected:
    // Returns the parameter itself so that a test can read or set the model's value without going
    // through a script.
    CCaptureParam* AddParam(const char* id, double value = 0.0)
    {
        CCaptureParam* param = FreeParam(value);
        Put(id, builder.CreateParamDynamicObject(param, true));
        return param;
    }
    void AddParams(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            AddParam(id);
    }
    // The returned collection lets a test set the count and fire countChanged and itemsChanged by
    // hand. Elements are not added here but placed under ids such as "coll[0].v".
    CHandFiredCollection* AddCollection(const char* id)
    {
        auto* collection = new CHandFiredCollection;
        Put(id, DataModel::MakeConstCollectionDynamicObject(collection, true));
        return collection;
    }

    // The script type of a global variable: "Ov::_ParamClass1".
    std::string GlobalType(const char* name)
    {
        AngelScript::asIScriptEngine* script = engine->GetEngine();
        const int index = script->GetGlobalPropertyIndexByName(name);
        // A negative index means that the module has no global of that name.
        if (index < 0)
            return "<none>";
        int typeId = 0;
        script->GetGlobalPropertyByIndex(static_cast<AngelScript::asUINT>(index), nullptr, nullptr, &typeId);
        AngelScript::asITypeInfo* type = script->GetTypeInfoById(typeId);
        const std::string ns = type->GetNamespace();
        // A class outside any namespace is returned by its bare name, as in "Knob", without a
        // leading "::".
        return (ns.empty() ? "" : ns + "::") + type->GetName();
    }

    // "name@offset" of every member of the global's type, in order.
    std::vector<std::string> Members(const char* name)
    {
        AngelScript::asIScriptEngine* script = engine->GetEngine();
        // Type id 0 is void, which has no type info, so an unknown global ends in an empty list. A
        // class without members gives the same answer.
        int typeId = 0;
        const int index = script->GetGlobalPropertyIndexByName(name);
        if (index >= 0)
            script->GetGlobalPropertyByIndex(static_cast<AngelScript::asUINT>(index), nullptr, nullptr, &typeId);
        AngelScript::asITypeInfo* type = script->GetTypeInfoById(typeId);
        std::vector<std::string> members;
        if (type == nullptr)
            return members;
        for (AngelScript::asUINT i = 0; i < type->GetPropertyCount(); ++i)
        {
            const char* member = nullptr;
            // Offset in bytes from the start of the script object, which the tests compare with
            // the proxy sizes.
            int offset = 0;
            type->GetProperty(i, &member, nullptr, nullptr, nullptr, &offset);
            members.push_back(std::string(member) + "@" + std::to_string(offset));
        }
        return members;
    }
};

TEST_F(AppScriptObjectModel, ShapesGiveGeneratedClassesSharedBySameShapes)
{
    // gain and trim have the same three members and so share a class, while solo has none and
    // stays a plain parameter. stereo and io have no entry of their own and become objects because
    // of the ids below them.
    AddParams({"gain", "gain.min", "gain.max", "gain.default", "trim", "trim.min", "trim.max", "trim.default",
               "solo", "stereo.left", "stereo.right", "io.in", "io.out"});
    Build();

    EXPECT_EQ(GlobalType("gain"), "Ov::_ParamClass1");
    EXPECT_EQ(GlobalType("trim"), "Ov::_ParamClass1");
    EXPECT_EQ(GlobalType("solo"), "Ov::Param");
    const std::string stereo = GlobalType("stereo");
    EXPECT_EQ(stereo.rfind("Ov::_ObjectClass", 0), 0u) << stereo;

    // Member handles lie right behind the proxy, one pointer each, in name order.
    const std::size_t param = GetScriptProxySize(kParamProxy);
    const std::size_t object = GetScriptProxySize(kObjectProxy);
    const auto at = [](const char* name, std::size_t offset) { return std::string(name) + "@" + std::to_string(offset); };
    // The member "default" appears as defaultValue because default is a reserved word. With 8-byte
    // pointers the three handles lie at param, param + 8 and param + 16.
    EXPECT_EQ(Members("gain"), (std::vector<std::string>{at("defaultValue", param),
                                                          at("max", param + sizeof(void*)),
                                                          at("min", param + 2 * sizeof(void*))}));
    EXPECT_EQ(Members("stereo"), (std::vector<std::string>{at("left", object), at("right", object + sizeof(void*))}));
    // Reserved words cannot name members: they are left out, the rest still builds.
    EXPECT_EQ(Members("io"), std::vector<std::string>{});

    // The handles in the blocks are the members' own script objects.
    auto* gain = static_cast<char*>(Address("gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(*reinterpret_cast<void**>(gain + param), Address("gain.defaultValue"));
    EXPECT_EQ(*reinterpret_cast<void**>(gain + param + 2 * sizeof(void*)), Address("gain.min"));
    // The terms are gain 4, trim 4, solo 1, stereo 3 and io 3, which makes 15. io.in and io.out
    // are counted although they could not become members.
    EXPECT_EQ(engine->GetObjectCount(), 4 + 4 + 1 + 3 + 3);
    // Assignment between parameters copies values: gain.max becomes 4 and stereo.right becomes 4 +
    // 1.
    EXPECT_EQ(Run("gain.max = 4; stereo.right = gain.max + 1; return \"\" + stereo.right;"), "5");
}

TEST_F(AppScriptObjectModel, DeclaredClassesNameTheirPathsAndRefuseOtherShapes)
{
    AddParams({"a", "a.min", "b", "b.min", "b.max", "c", "c.min"});
    // A path accepts one class name; a second one for the same path is refused and the first
    // stays.
    ASSERT_TRUE(engine->SetObjectClass("a", "Knob"));
    ASSERT_FALSE(engine->SetObjectClass("a", "Other"));
    // Refused are a reserved word, an empty name, a leading digit and a blank inside. A refusal
    // leaves the path free, as the accepted "Knob" for b shows.
    for (const char* refused : {"in", "", "1x", "K nob"})
        EXPECT_FALSE(engine->SetObjectClass("b", refused)) << refused;
    // This is accepted even though b has a max that a lacks: shapes are compared during the build,
    // not when the class is named.
    ASSERT_TRUE(engine->SetObjectClass("b", "Knob"));
    ASSERT_TRUE(engine->SetObjectClass("c", "Knob"));
    Build();

    EXPECT_EQ(GlobalType("a"), "Knob");
    EXPECT_EQ(GlobalType("c"), "Knob");
    // b loses the declared name and falls back to a generated class, while a and c, both with min
    // only, share Knob.
    EXPECT_EQ(GlobalType("b").rfind("Ov::_ParamClass", 0), 0u);
    // The message gives the refused shape first and the established one after "vs", with members
    // in name order.
    const std::string line = "b is incompatible with previous definition of Knob:\n"
                             "Param{Ov::Param max;Ov::Param min;}\nvs\nParam{Ov::Param min;}";
    bool found = false;
    // The whole log is searched because the build may write other lines too; level and text must
    // match in the same entry.
    for (int i = 0; i < log.GetCount(); ++i)
        found = found || (log.GetLevel(i) == 1 && log.GetText(i) == line);
    EXPECT_TRUE(found) << Messages();
    EXPECT_TRUE(Compiles("Knob@ k = c; k.min = 1;"));
}

TEST_F(AppScriptObjectModel, MalformedIndexesAreNotPlacedAndIndexesSortAsTexts)
{
    AddCollection("list");
    // In "p[1]x" the index is followed by neither a dot nor the end, which makes it malformed.
    AddParams({"p[1]x", "list[10].a"});
    Put("list[2].b", builder.CreateStringDynamicObject(new CCaptureString("t"), true));
    Build();

    // p alone (its entry was not placed) and the list: elements are counted per element.
    EXPECT_EQ(engine->GetObjectCount(), 2);
    // Only the name before the bracket survives, as a plain object without elements.
    EXPECT_EQ(GlobalType("p"), "Ov::Object");
    // The element class comes from "[10]", which sorts before "[2]".
    EXPECT_TRUE(Compiles("double x = list[10].a;"));
    // The elements share one class, made from the entry with member a, so b is unknown to the
    // compiler even though list[2] has it.
    EXPECT_FALSE(Compiles("string x = list[2].b;"));
}

TEST_F(AppScriptObjectModel, CollectionsFollowChangesOfSizeAtTheOutermostEnd)
{
    CHandFiredCollection* coll = AddCollection("coll");
    coll->count = 2;
    AddParams({"coll[0].v", "coll[1].v"});
    Build();
    auto* proxy = static_cast<CASCollectionProxy*>(Address("coll"));
    ASSERT_EQ(proxy->GetElementCount(), 2);
    // The root addresses are kept to prove later that growing leaves the existing elements' script
    // objects in place.
    void* first = proxy->GetElementHolder(0)->GetRoot();
    void* second = proxy->GetElementHolder(1)->GetRoot();
    EXPECT_EQ(Run("coll[1].v = 7; return \"\" + coll[1].v;"), "7");

    // Grows to four inside a nested change: nothing until the outer end.
    coll->countChanged.Notify(4);
    // The outer change is already open here. The new entries must be in the model before it ends,
    // because that is when the proxy picks them up.
    AddParams({"coll[2].v", "coll[3].v"});
    coll->Resize(4);
    // Resize ran inside the open change, so its own end is not the outermost one and the proxy
    // still shows two elements.
    EXPECT_EQ(proxy->GetElementCount(), 2);
    coll->itemsChanged.Notify();
    ASSERT_EQ(proxy->GetElementCount(), 4);
    EXPECT_EQ(proxy->GetElementHolder(0)->GetRoot(), first);
    EXPECT_EQ(proxy->GetElementHolder(1)->GetRoot(), second);
    EXPECT_TRUE(proxy->GetElementHolder(3)->IsValid());
    // The sum is 2 + 7: coll[1] kept the value written before the collection grew.
    EXPECT_EQ(Run("coll[3].v = 2; return \"\" + (coll[3].v + coll[1].v);"), "9");

    // Shrinking: positions 1 to 3 go dead, 0 keeps its object.
    CASObjectsHolder* dropped = proxy->GetElementHolder(1);
    // The extra reference keeps the holder alive after the collection drops it, so that its state
    // can still be examined.
    dropped->AddRef();
    // v is the element's only member, so its handle is the first pointer behind the object proxy.
    auto* droppedValue =
        *reinterpret_cast<CASCaptureParamProxy**>(static_cast<char*>(dropped->GetRoot()) + GetScriptProxySize(kObjectProxy));
    // Shrinking takes effect at the start of the change already, before itemsChanged, unlike
    // growing.
    coll->countChanged.Notify(1);
    EXPECT_EQ(proxy->GetElementCount(), 1);
    EXPECT_EQ(proxy->GetElementHolder(0)->GetRoot(), first);
    // A dropped element's script object may outlive the model object, so it must have let go of it
    // and answer null.
    EXPECT_EQ(droppedValue->GetWritableObject(), nullptr);
    // Released only after the check, since droppedValue was reached through this holder.
    dropped->Release();
    // Closes the change opened by countChanged, so that the notifications stay paired.
    coll->itemsChanged.Notify();
}

TEST_F(AppScriptObjectModel, ObjectsAddedOutsideCollectionsAfterTheBuildAreSkippedSafely)
{
    // The class of coll is fixed by the build with w as its only named member.
    CHandFiredCollection* coll = AddCollection("coll");
    AddParams({"coll[0].v", "coll.w"});
    Build();
    // New names before and inside the collection's own: the blocks have no
    // slots for them, and the refresh must not read past them.
    AddParams({"aaa", "coll.a", "coll[1].v"});
    // The size change triggers the refresh that meets the late names. "coll.a" sorts before
    // "coll.w", so matching names to slots by position alone would go wrong here.
    coll->Resize(2);
    // Reading back 3 shows that w still has its own slot.
    EXPECT_EQ(Run("coll.w = 3; return \"\" + coll.w;"), "3");
}

TEST_F(AppScriptObjectModel, IndexesBeyondTheCollectionMakeNoPositions)
{
    // The count of 2 covers indexes 0 and 1, which leaves the huge index outside the collection.
    AddCollection("big")->count = 2;
    AddParams({"big[0].v", "big[100000000].v", "big[1].v"});
    Build();
    auto* proxy = static_cast<CASCollectionProxy*>(Address("big"));
    ASSERT_NE(proxy, nullptr);
    // Three element entries give three positions; the size does not follow the largest index,
    // which would ask for 100000001.
    EXPECT_EQ(proxy->GetElementCount(), 3);
    // As text "[100000000]" sorts before "[1]", so this checks that the entry in between did not
    // take position 1. The position left over is 2, and using it raises the exception below.
    EXPECT_TRUE(proxy->GetElementHolder(1)->IsValid());
    EXPECT_EQ(Raised("big[2].v = 1"), "Uninitialized element at Index");
}

TEST_F(AppScriptObjectModel, CollectionIndexErrorsAreScriptExceptions)
{
    AddCollection("coll");
    AddParams({"coll[0].v", "coll[1].v", "coll[2].v"});
    Build();
    auto* proxy = static_cast<CASCollectionProxy*>(Address("coll"));
    ASSERT_EQ(proxy->GetElementCount(), 3);

    // Raised answers an empty text when the statement ran without an exception. Index 2 is the
    // last valid one of three.
    EXPECT_EQ(Raised("coll[2].v = 1"), "");
    EXPECT_EQ(Raised("coll[3].v = 1"), "Index out of bounds");
    // This adds a position without an object behind it. Index 3 is now within bounds, and the
    // exception changes from a range error to a missing element.
    proxy->ResizeElements(4);
    EXPECT_EQ(Raised("coll[3].v = 1"), "Uninitialized element at Index");
}

TEST_F(AppScriptObjectModel, ThisStandsForTheOwnerAsAWholeWordOnly)
{
    // Letters, underscores and digits next to "this" make it part of a longer name, so my_this and
    // this2 stay, while a dot, bracket or parenthesis ends the word. An empty owner leaves the
    // code unchanged.
    const struct
    {
        const char* code;
        const char* owner;
        const char* expected;
    } cases[] = {
        {"this.value", "knob1", "knob1.value"},
        {"this[2]", "knob1", "knob1[2]"},
        {"(this)", "knob1", "(knob1)"},
        {"this", "knob1", "knob1"},
        {"thisValue + my_this + this2", "knob1", "thisValue + my_this + this2"},
        {"this.x = this.y;", "k", "k.x = k.y;"},
        {"this.value", "", "this.value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CASAppScriptEngine::ReplaceThis(c.code, c.owner), c.expected) << c.code;
}

TEST_F(AppScriptObjectModel, ModuleBuildsOnceAndLaterCommandsCompileAtTheNextCall)
{
    // The value traces which scripts really ran: 1 at the start, 2 after the early command, 4
    // after the late one, then 3 set by hand and never changed again.
    CCaptureParam* gain = AddParam("gain", 1);
    ASSERT_TRUE(engine->PreCompile(objects, &log));
    ASSERT_TRUE(engine->BuildScriptModel(objects));
    ASSERT_TRUE(engine->LoadScriptText("module", "void twice() { gain *= 2; }", &log, 0));
    // Commands may be handed in before the module exists. They wait until CompileScripts, and
    // "this" stands for the owner given here, so the text acts as "gain += 1;".
    std::unique_ptr<Core::ICommand> early(engine->CompileCommand("this += 1;", "gain", "skin.xml", 3));
    early->Execute(); // pending: runs nothing
    EXPECT_EQ(gain->GetValue(), 1.0);
    ASSERT_TRUE(engine->CompileScripts(&log)) << Messages();
    early->Execute();
    EXPECT_EQ(gain->GetValue(), 2.0);

    // This command calls a function of the module, which works because later commands compile
    // against the module already built.
    std::unique_ptr<Core::ICommand> late(engine->CompileCommand("twice();", nullptr, "skin.xml", 9));
    std::unique_ptr<Core::ICommand> dropped(engine->CompileCommand("gain = 100;", nullptr, "skin.xml", 10));
    dropped.reset(); // deleted before the build: leaves the pending list
    std::unique_ptr<Core::ICommand> broken(engine->CompileCommand("gain = ;", nullptr, "skin.xml", 11));
    // One broken command makes the whole call answer false, but it does not stop the others: late
    // is compiled and doubles 2 to 4, and broken runs nothing.
    EXPECT_FALSE(engine->CompileScripts(&log));
    late->Execute();
    broken->Execute();
    EXPECT_EQ(gain->GetValue(), 4.0);
    // The module was built once: its function is defined once.
    EXPECT_EQ(engine->GetScriptEngine().GetModule()->GetFunctionCount(), 1u);
    EXPECT_NE(Messages().find("skin.xml(12:"), std::string::npos) << Messages();

    // After Disconnect, compiled commands still run and pending ones run nothing.
    std::unique_ptr<Core::ICommand> pending(engine->CompileCommand("twice();", nullptr, "skin.xml", 12));
    engine->Disconnect();
    // Set directly on the model, so any script that still got through would show: twice() would
    // turn 3 into 6.
    gain->SetValue(3);
    pending->Execute();
    EXPECT_EQ(gain->GetValue(), 3.0);
    // There is nothing left to compile after Disconnect, so the call succeeds, yet the pending
    // command stays without a script.
    EXPECT_EQ(engine->CompileScripts(&log), true);
    pending->Execute();
    EXPECT_EQ(gain->GetValue(), 3.0);
    // A compiled command keeps its script; the model object it reaches is dead.
    EXPECT_EQ(engine->GetScriptEngine().GetModule()->GetFunctionCount(), 1u);
    // late was compiled before Disconnect, so it does run, but it raises an exception at gain
    // instead of changing the parameter.
    late->Execute();
    EXPECT_EQ(gain->GetValue(), 3.0);
    EXPECT_NE(Messages().find("Exception: Dead object access"), std::string::npos) << Messages();
}

TEST_F(AppScriptObjectModel, AFailedModuleBuildIsNotRetried)
{
    ASSERT_TRUE(engine->LoadScriptText("module", "int broken( {", &log, 0));
    EXPECT_FALSE(engine->CompileScripts(&log));
    // The count is taken after the failed build, so that a second attempt would show up as further
    // errors.
    const int errors = log.GetLevelCount(0);
    ASSERT_GT(errors, 0);
    // The command uses nothing from the module, so it can compile although the module's own text
    // is broken.
    std::unique_ptr<Core::ICommand> command(engine->CompileCommand("int x = 1;", nullptr, "skin.xml", 0));
    EXPECT_TRUE(engine->CompileScripts(&log)) << Messages();
    EXPECT_EQ(log.GetLevelCount(0), errors);
}

TEST_F(AppScriptObjectModel, GetObjectByIdResolvesMembersAndGivesNullOtherwise)
{
    AddParams({"gain", "gain.default", "gain.max"});
    Build();
    // The lookup uses script names: the model's "gain.default" is found as "gain.defaultValue",
    // and the model's spelling gives null.
    void* member = Address("gain.defaultValue");
    ASSERT_NE(member, nullptr);
    // Besides unknown names, the table covers an empty part before or after a dot, a member that
    // max does not have, and an index on something that is not a collection.
    const struct
    {
        const char* id;
        bool resolves;
    } cases[] = {{"gain", true},        {"gain.max", true},      {"gain.defaultValue", true},
                 {"", false},           {"nope", false},         {"nope.max", false},
                 {"gain.nope", false},  {"gain.default", false}, {"gain.max.min", false},
                 {".gain", false},      {"gain.", false},        {"gain[0]", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Address(c.id) != nullptr, c.resolves) << c.id;
    // The handles are compared by identity, so "same" means that the lookup returned the member's
    // own script object and not a second one.
    EXPECT_EQ(Run("Ov::Param@ p = cast<Ov::Param>(getObjectById(\"gain.defaultValue\")); "
                  "return p is null ? \"null\" : (p is gain.defaultValue ? \"same\" : \"other\");"),
              "same");
    EXPECT_EQ(Run("return getObjectById(\"gain.default\") is null ? \"null\" : \"found\";"), "null");
}

TEST_F(AppScriptObjectModel, GetObjectByIdStopsAtANullMemberHandle)
{
    AddParams({"gain", "gain.max", "gain.max.min"});
    Build();
    // Confirms that the full path resolves first, so the nulls below can only come from the handle
    // cleared in between.
    ASSERT_NE(Address("gain.max.min"), nullptr);
    // A member without a script object: the lookup must not walk through it.
    auto* gain = static_cast<char*>(Address("gain"));
    *reinterpret_cast<void**>(gain + GetScriptProxySize(kParamProxy)) = nullptr;
    // max is the only member of gain, so its handle is the first one behind the proxy. With it
    // cleared, both max and anything below it must answer null.
    EXPECT_EQ(Address("gain.max"), nullptr);
    EXPECT_EQ(Address("gain.max.min"), nullptr);
}

TEST_F(AppScriptObjectModel, FactoryMakesEnginesWithTheGuiNamespace)
{
    CASAppScriptEngineFactory factory;
    std::unique_ptr<AppEngine::IAppScriptEngine> made(factory.CreateScriptEngine(false, false));
    ASSERT_NE(made, nullptr);
    // The factory returns the general interface; the cast gives access to the AngelScript engine
    // beneath it.
    auto* app = dynamic_cast<CASAppScriptEngine*>(made.get());
    ASSERT_NE(app, nullptr);
    // The type is there without any LoadNamespace call by the test, so the factory's engine
    // arrives already initialized.
    EXPECT_NE(app->GetEngine()->GetTypeInfoByDecl("Ov::Param"), nullptr);
    EXPECT_FALSE(app->LoadNamespace("ov::gui"));
    EXPECT_TRUE(app->LoadNamespace("Ov::Graphics"));
}

} // namespace
