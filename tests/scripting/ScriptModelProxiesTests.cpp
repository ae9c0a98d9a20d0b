// Script proxies of model objects: the operators of every kind, the dead
// forms after the model goes, the holder's lifetime, custom properties,
// groups and events.

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "math/functions/ConstantFunction.h"
#include "plugin/values/FunctionPropertyValue.h"
#include "scripting/ScriptModelProxies.h"
#include "tests/scripting/AppScriptTestSupport.h"

#include <angelscript.h>

#include <cstdlib>
#include <limits>
#include <set>

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;
using namespace Orvel::AppEngineAngelScript;
using namespace Orvel::DataModel::Objects;

// Counts its runs in an int that the caller owns. The command keeps a reference, so the counter
// must outlive it; the fixture passes its own actions field, which lets a test see from C++ how
// often a script's a() reached the command.
class CCountingCommand : public Core::ICommand
{
public:
    explicit CCountingCommand(int& count) : m_count(count) {}
    void Execute() override { ++m_count; }

private:
    int& m_count;
};

// The value a property holds, evaluated as a curve at x (NaN without one).
double PropertyCurveAt(const CCaptureCustomProperty& property, double x)
{
    // The interface comes back untyped, so the cast is right only because the type asked for is
    // the same one it is cast to. A property without a curve gives null here and NaN below, and
    // since NaN equals nothing, an EXPECT_EQ on the result then fails instead of passing by
    // chance.
    const auto* function =
        static_cast<const Math::IFunction*>(property.GetValue().GetConstInterface(Runtime::TypeIdOf<Math::IFunction>()));
    return function != nullptr ? function->Evaluate(x) : std::numeric_limits<double>::quiet_NaN();
}

// Puts one or more model objects of each kind under short script ids and keeps raw pointers to
// those the tests inspect. A test acts through the script proxies and then reads the model object
// directly, so a proxy that only agrees with itself does not pass.
class ScriptModelProxies : public CAppScriptFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the builder and the engine used below belong to the base fixture.
        CAppScriptFixture::SetUp();
        // Groups first: they let go of their members before the members go.
        g = new DataModel::CObjectsGroup;
        Put("g", builder.CreateObjectsGroupDynamicObject(g, true));
        Put("g2", builder.CreateObjectsGroupDynamicObject(new DataModel::CObjectsGroup, true));
        p = Param("p");
        q = Param("q");
        auto* constant = new CCaptureParam;
        constant->SetClipValue(false);
        // The table reads this constant as 0.5, so cp + 1 gives 1.5.
        constant->SetValue(0.5);
        Put("cp", builder.CreateConstParamDynamicObject(constant, true));
        s = new CCaptureString("ab");
        Put("s", builder.CreateStringDynamicObject(s, true));
        t = new CCaptureString("");
        Put("t", builder.CreateStringDynamicObject(t, true));
        n = new CCaptureString;
        // A null text, unlike the empty one in t. The table expects both to act as empty text: n +
        // "!" gives "!" and s = n leaves s as "".
        n->SetValue(nullptr);
        Put("n", builder.CreateStringDynamicObject(n, true));
        // The constants 3 and 7 tell the two curves apart at whatever x they are evaluated, so a
        // single call shows which curve c holds.
        c = new CCaptureCurve(new Math::CConstantFunction(3), true);
        Put("c", builder.MakeSerializableCurveDynamicObject(c, true));
        Put("c2", builder.MakeSerializableCurveDynamicObject(new CCaptureCurve(new Math::CConstantFunction(7), true),
                                                             true));
        sf = new CCaptureSurface;
        Put("sf", builder.MakeSerializableSurfaceDynamicObject(sf, true));
        Put("sf2", builder.MakeSerializableSurfaceDynamicObject(new CCaptureSurface, true));
        Put("a", DataModel::MakeActionDynamicObject(new CAction(new CCountingCommand(actions), true), true));
        pr = new CCaptureCustomProperty;
        Put("pr", builder.MakeSerializableCustomPropertyDynamicObject(pr, true));
        pr2 = new CCaptureCustomProperty;
        Put("pr2", builder.MakeSerializableCustomPropertyDynamicObject(pr2, true));
        // ev stands for the fixture's own event, which tests fire by hand with Notify(); pev below
        // stands for p's value-changed event, which fires when p is assigned a new value.
        Put("ev", DataModel::MakeEventDynamicObject(&event, false));
        Put("pev", DataModel::MakeEventDynamicObject(&p->GetValueChangedEvent(), false));
        // cb and other share a signature but only cb counts, and K has two instances, so the event
        // tests can tell callbacks apart by function and by object.
        Build("int count = 0; void cb() { count++; } void other() {}\n"
              "class K { int hits = 0; void m() { hits++; } }\nK k1; K k2;\n");
    }

    CCaptureParam* Param(const char* id)
    {
        auto* param = new CCaptureParam;
        // With clipping off, the tests can store values such as -1, 6 or 10 and read them back
        // unchanged.
        param->SetClipValue(false);
        Put(id, builder.CreateParamDynamicObject(param, true));
        return param;
    }

    // Turns the expression into text in the script and parses it here. Text that does not start
    // with a number parses as 0, so an expected 0 could not be told from a failed run; the tests
    // here compare with counts of 1 or more.
    int Int(const std::string& expression) { return std::atoi(Run("return \"\" + (" + expression + ");").c_str()); }

    CCaptureParam* p = nullptr;
    CCaptureParam* q = nullptr;
    CCaptureString* s = nullptr;
    CCaptureString* t = nullptr;
    CCaptureString* n = nullptr;
    CCaptureCurve* c = nullptr;
    CCaptureSurface* sf = nullptr;
    CCaptureCustomProperty* pr = nullptr;
    CCaptureCustomProperty* pr2 = nullptr;
    DataModel::CObjectsGroup* g = nullptr;
    // Its address is given to the ev object in SetUp, and one test also passes it to a second
    // engine through a global pointer.
    Core::CEventProvider event;
    int actions = 0;
};

TEST_F(ScriptModelProxies, OperatorsOfEveryKind)
{
    // Taken from the model before any script runs, as the reference for the value the script
    // stores in q at the end of the test.
    const double surface = sf->GetValue().Evaluate(0.25, 0.5);
    const struct
    {
        // Each row runs as "statements; return "" + (expression);". With no statements a lone
        // semicolon remains, which the script accepts as an empty statement.
        const char* statements;
        const char* expression;
        std::string expected;
    } cases[] = {
        {"p = 3.5", "p", "3.5"},
        {"p = true", "p", "1"},
        {"p = false", "p", "0"},
        {"p++", "p", "3"},
        {"p--", "p", "1"},
        {"p += 3", "p", "5"},
        {"p -= 3", "p", "-1"},
        {"p *= 3", "p", "6"},
        {"p /= 4", "p", "0.5"},
        {"", "p + 1", "3"},
        {"", "p - 1", "1"},
        {"", "p * 3", "6"},
        {"", "p / 4", "0.5"},
        {"double d = p; q = d * 2", "q", "4"},
        {"", "cp + 1", "1.5"},
        {"", "s", "ab"},
        {"s = \"x\"", "s", "x"},
        {"s += s", "s", "abab"},
        {"s += \"c\"", "s", "abc"},
        {"t = s", "t", "ab"},
        {"t += s", "t", "ab"},
        {"", "s + t", "ab"},
        {"", "s + \"!\"", "ab!"},
        {"", "n + \"!\"", "!"},
        {"s = n", "s", ""},
        {"", "c(0.5)", "3"},
        {"c = c2", "c(0.5)", "7"},
        {"a(); a()", "2", "2"},
    };
    for (const auto& row : cases)
    {
        // p, s and t are set afresh for each row, so p always starts at 2: p /= 4 gives 0.5 and p
        // -= 3 gives -1. q, c and the action count carry over, which is why the row reading c(0.5)
        // as 3 has to stand before the one that assigns c2.
        p->SetValue(2);
        s->SetValue("ab");
        t->SetValue("");
        EXPECT_EQ(Run(std::string(row.statements) + "; return \"\" + (" + row.expression + ");"), row.expected)
            << row.statements << " / " << row.expression << "\n"
            << Messages();
    }
    // The row with a(); a() returns a literal 2 and proves only that the calls run; this checks
    // that both reached the command.
    EXPECT_EQ(actions, 2);
    // q takes its value before sf is overwritten, so it must match the number computed at the top
    // whatever sf2 holds.
    EXPECT_EQ(Run("q = sf(0.25, 0.5); sf = sf2; return \"\";"), "");
    EXPECT_DOUBLE_EQ(q->GetValue(), surface);
}

TEST_F(ScriptModelProxies, WritableHandlesConvertToTheirConstFormsOnly)
{
    // A writable handle turns into its read-only form or into the common Object without a cast.
    // The refusals below are the other direction: a constant parameter gives no Param handle, and
    // a string viewed as ConstString does not become writable again.
    EXPECT_TRUE(Compiles("Ov::ConstParam@ h = p; Ov::Object@ o = p; Ov::ConstString@ cs = s; Ov::ConstCurve@ cc = c;"));
    EXPECT_TRUE(Compiles("Ov::ConstProperty@ h = pr; Ov::ConstGroup@ cg = g; Ov::Object@ e = ev; Ov::Object@ ac = a;"));
    EXPECT_FALSE(Compiles("Ov::Param@ w = cp;"));
    EXPECT_FALSE(Compiles("Ov::String@ w = cast<Ov::ConstString>(s);"));
    // Without an engine the registration reports false and does not crash.
    EXPECT_FALSE(RegisterParamScriptType(nullptr, "X", "Ov"));
}

TEST_F(ScriptModelProxies, AGeneratedParamTypeHasTheMethodsAndCastsOfItsBases)
{
    AngelScript::asIScriptEngine* script = engine->GetEngine();
    // Registers a type name of the test's own, so the check covers what the registration call
    // generates.
    ASSERT_TRUE(RegisterParamScriptType(script, "_TestParam", "Ov"));
    AngelScript::asITypeInfo* type = script->GetTypeInfoByDecl("Ov::_TestParam");
    ASSERT_NE(type, nullptr);
    std::set<std::string> methods;
    // The flags leave out the object name, keep namespaces and drop parameter names, which fixes
    // the exact spelling of the declarations expected below.
    for (AngelScript::asUINT i = 0; i < type->GetMethodCount(); ++i)
        methods.insert(type->GetMethodByIndex(i)->GetDeclaration(false, true, false));
    // The assigning operators return Ov::Param&, not the generated type, and there are implicit
    // casts to Object, ConstParam and Param. The methods are in a set, so each count is 0 or 1.
    for (const char* expected :
         {"double opImplConv() const", "double opAdd(double) const", "Ov::Param& opAssign(double)",
          "Ov::Param& opPostInc()", "Ov::Param& opDivAssign(double)", "Ov::Object@ opImplCast()",
          "Ov::ConstParam@ opImplCast()", "Ov::Param@ opImplCast()"})
        EXPECT_EQ(methods.count(expected), 1u) << expected;
}

TEST_F(ScriptModelProxies, DeadProxiesRaiseACatchableExceptionAndChangeNothing)
{
    p->SetValue(2);
    // Cuts the proxies from the model while the script globals still refer to them. The model
    // objects themselves stay alive, so p and s can still be read directly afterwards.
    engine->Disconnect();
    const char* const statements[] = {
        "double d = p",   "p = 1",           "p = true",   "p++",        "p += 1",     "double d = p + 1",
        "string x = s",   "s = \"z\"",       "s += s",     "t = s",      "double y = c(1)", "c = c2",
        "sf(0, 0)",       "sf = sf2",        "a()",        "dictionary d; pr.SaveTo(d)",
        "dictionary d; pr.LoadFrom(d)",      "pr = pr2",   "pr = c",     "dictionary d; g.SaveTo(d)",
        "g.getKeys()",    "ref@ r = g[\"x\"]", "g.add(\"p\", \"\")", "g.remove(\"x\")", "g = g2",
        "ev += cb",       "ev -= cb",        "double d = cp",
    };
    // Reads, writes, calls, dictionary transfers and event operators must all raise the same text,
    // so a script can catch them in one way.
    for (const char* statement : statements)
        EXPECT_EQ(Raised(statement), "Dead object access") << statement;
    // Several statements above assign to p and s or call a; the old values show that the exception
    // came before any change.
    EXPECT_EQ(p->GetValue(), 2.0);
    EXPECT_STREQ(s->GetValue(), "ab");
    EXPECT_EQ(actions, 0);

    // Outside a script nothing is raised: reads give 0 and "", writes are skipped.
    auto* param = static_cast<CASCaptureParamProxy*>(Address("p"));
    // The proxies can still be reached by address after the disconnect, because they live as long
    // as their holder and not as long as the model.
    auto* text = static_cast<CASCaptureStringProxy*>(Address("s"));
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Read(), 0.0);
    param->Write(5);
    EXPECT_EQ(text->Read(), "");
    EXPECT_EQ(p->GetValue(), 2.0);
}

// A proxy that tells when it ends.
class CWatchedProxy : public CASProxyBase
{
public:
    // Only a reference to the flag is kept, so the flag must outlive the holder that destroys this
    // proxy.
    CWatchedProxy(CASObjectsHolder& holder, bool& ended) : CASProxyBase(holder), m_ended(ended) {}
    ~CWatchedProxy() override { m_ended = true; }

private:
    bool& m_ended;
};

// Traces the holder's count: it starts at 1, two script handles make it 3, one release leaves 2,
// and the engine's release leaves 1. DisconnectAll() does not destroy the proxies; they end when
// the count reaches 0.
TEST(ScriptObjectsHolder, ProxiesEndWithTheLastReference)
{
    bool ended = false;
    auto* holder = new CASObjectsHolder(2);
    // The proxy is built inside memory the holder allocated, so nothing here deletes it; the
    // holder runs its destructor when it ends itself.
    new (holder->AllocateBlock(sizeof(CWatchedProxy) + sizeof(void*))) CWatchedProxy(*holder, ended);
    holder->AddRef(); // a script handle
    holder->AddRef(); // another
    holder->Release();
    holder->DisconnectAll();
    holder->Release(); // the engine lets go
    EXPECT_FALSE(ended);
    EXPECT_EQ(holder->GetRefCount(), 1);
    // This last release destroys the holder, so from here on only the flag may be read.
    holder->Release();
    EXPECT_TRUE(ended);
}

TEST_F(ScriptModelProxies, PropertiesTakeCurvesAsClonesAndRoundTripThroughDictionaries)
{
    ASSERT_EQ(Run("pr = c; return \"\";"), "") << Messages();
    EXPECT_EQ(PropertyCurveAt(*pr, 0), 3.0);
    // c now evaluates to 7 while the property still gives 3 below, which shows that pr = c stored
    // a copy and not a link to c.
    ASSERT_EQ(Run("c = c2; return \"\" + c(0);"), "7");
    EXPECT_EQ(PropertyCurveAt(*pr, 0), 3.0);

    EXPECT_EQ(Run("dictionary d; bool saved = pr.SaveTo(d); bool loaded = pr2.LoadFrom(d);"
                  "return (saved ? \"saved \" : \"\") + (loaded ? \"loaded \" : \"\") + d.exists(\"type\");"),
              "saved loaded true")
        << Messages();
    EXPECT_EQ(PropertyCurveAt(*pr2, 0), 3.0);
    // A value read back is a function of its own, not the same instance.
    EXPECT_FALSE(pr2->GetValue().Equals(pr->GetValue()));

    // pr2 takes the present c, which is 7, and pr then takes it from pr2, so the 7 seen below has
    // passed through both assignments.
    ASSERT_EQ(Run("pr2 = c; pr = pr2; return \"\";"), "");
    EXPECT_EQ(PropertyCurveAt(*pr, 0), 7.0);
}

TEST_F(ScriptModelProxies, GroupsAddRemoveIndexAndListTheirMembers)
{
    // Joins the keys with a semicolon after each, so one comparison covers their names, number and
    // order.
    const auto keys = [this] { return Run("string r; array<string>@ k = g.getKeys(); "
                                          "for (uint i = 0; i < k.length(); i++) r += k[i] + \";\"; return r;"); };
    EXPECT_EQ(keys(), "");
    // An empty alias falls back to the object's id, so p is listed as "p" and q as "alias". An
    // unknown id and an empty id are refused with false and leave no key behind.
    EXPECT_EQ(Run("return \"\" + g.add(\"p\", \"\") + g.add(\"q\", \"alias\") + g.add(\"nope\", \"x\") + "
                  "g.add(\"\", \"y\");"),
              "truetruefalsefalse");
    EXPECT_EQ(keys(), "p;alias;");
    // The is operator compares handles, so indexing must give the very proxy that the global q
    // names and not an equal copy.
    EXPECT_EQ(Run("ref@ r = g[\"alias\"]; Ov::Param@ m = cast<Ov::Param>(r); return \"\" + (m is q);"), "true")
        << Messages();
    // An empty or unknown key gives a null handle and raises nothing.
    EXPECT_EQ(Run("return \"\" + (g[\"\"] is null) + (g[\"zzz\"] is null);"), "truetrue");
    EXPECT_EQ(Run("g.remove(\"\"); return \"\";"), "");
    EXPECT_EQ(keys(), "p;alias;");
    EXPECT_EQ(Run("g.remove(\"p\"); return \"\";"), "");
    EXPECT_EQ(keys(), "alias;");

    // Assigning a group copies its value (the members' values) into the other.
    EXPECT_EQ(Run("g2.add(\"q\", \"alias\"); q = 4; g2 = g; return \"\" + q;"), "4");
}

TEST_F(ScriptModelProxies, EventCallbacksAddRemoveAndReconnect)
{
    // Fires the event and reads the script's counter, which is never reset, so the expected
    // numbers are running totals.
    const auto fired = [this]
    {
        event.Notify();
        return Int("count");
    };
    // Adding the same function twice keeps two entries and each removal takes one: 2 - 1 leaves
    // one call, so the count becomes 1. Removing a function that was never added changes nothing.
    ASSERT_EQ(Run("ev += cb; ev += cb; ev -= cb; ev -= other; return \"\";"), "");
    EXPECT_EQ(fired(), 1);
    EXPECT_EQ(Run("ev -= cb; return \"\";"), "");
    EXPECT_EQ(fired(), 1);
    // The list was emptied just before, so this shows that an event without callbacks can be
    // connected again.
    EXPECT_EQ(Run("ev += cb; return \"\";"), "");
    EXPECT_EQ(fired(), 2);
    EXPECT_EQ(Run("ev -= cb; return \"\";"), "");

    // A delegate goes only with a delegate of the same object and method.
    ASSERT_EQ(Run("ev += Ov::CallbackFunc(k1.m); ev -= Ov::CallbackFunc(k2.m); ev -= cb; return \"\";"), "");
    event.Notify();
    EXPECT_EQ(Int("k1.hits"), 1);
    EXPECT_EQ(Run("ev -= Ov::CallbackFunc(k1.m); return \"\";"), "");
    event.Notify();
    EXPECT_EQ(Int("k1.hits"), 1);
}

TEST_F(ScriptModelProxies, CallbacksRunNestedInTheScriptThatFiresThem)
{
    // The callback runs inside the assignment that changes p. seen is therefore already 1 after p
    // = 9, before the next statement, and count is 2 after p = 10.
    EXPECT_EQ(Run("pev += cb; p = 9; int seen = count; p = 10; return \"\" + seen + \" \" + count;"), "1 2") << Messages();
}

// The function registered with the other engine is a plain function without arguments, so it finds
// its event through this pointer, which must be set before fire() runs.
Core::CEventProvider* g_firedFromOtherEngine = nullptr;
void FireFromOtherEngine()
{
    g_firedFromOtherEngine->Notify();
}

TEST_F(ScriptModelProxies, CallbacksFiredFromAnotherEnginesScriptRunOnTheirOwnEngine)
{
    ASSERT_EQ(Run("ev += cb; return \"\";"), "");
    // A second engine with its own script. The callback cb is compiled in the fixture's engine, so
    // firing from here crosses from one engine to the other.
    AngelScriptEngine::CASEngine other;
    ASSERT_TRUE(other.Init(&log, true, false));
    g_firedFromOtherEngine = &event;
    ASSERT_GE(other.GetEngine()->RegisterGlobalFunction("void fire()", AngelScript::asFUNCTION(FireFromOtherEngine),
                                                        AngelScript::asCALL_CDECL),
              0);
    EXPECT_EQ(other.ExecuteString("fire(); fire();", nullptr, 0, nullptr, nullptr), 0);
    g_firedFromOtherEngine = nullptr;
    // Read through the fixture's engine: both fire() calls ran cb there and changed that module's
    // own count.
    EXPECT_EQ(Int("count"), 2);
}

} // namespace
