/*
 * Drives CSkinModel through its public calls and compares the names and values of the objects it
 * derives. A typical test registers an object under an identifier, finds its sub-objects through
 * GetObjects(), changes one side and reads the other. Counters attached as listeners show how
 * often an event fired, and small subclasses record the calls the model makes on them. The last
 * argument of AddObject decides ownership: with 1 the model deletes the object, with 0 it stays
 * with the test. Name lists are compared element by element, so the order in which the helpers
 * build them matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/objects/ParamTextEnumValueBuilderString.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "serialization/MemDataObject.h"
#include "skin/model/SkinModel.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/common/WaitFor.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using AppEngine::Testing::Names;
using Runtime::GetInterfaceAs;

// A parameter that records its own deletion.
class CTrackedParam : public CCaptureParam
{
public:
    // Keeps a reference, so the flag has to outlive the object: the destructor still writes
    // through it.
    explicit CTrackedParam(bool& deleted) : m_deleted(deleted) {}
    ~CTrackedParam() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// A pausable connection that records its pause state.
class CPausable : public virtual DataModel::IDisconnectAndPause
{
public:
    // The argument hides the member of the same name. Without this-> the assignment would set the
    // argument to itself and the member would stay false.
    void Pause(bool paused) override { this->paused = paused; }
    void Disconnect() override { disconnected = true; }
    // Starts false although a model that is not enabled pauses what it is given, so a true value
    // proves that Pause was called.
    bool paused = false;
    bool disconnected = false;
};

// Counts how often an event fires. The command calls back through this object's address, so the
// counter has to stay in place while the event can still reach it.
struct CSkinModelCounter
{
    void Count() { ++count; }
    int count = 0;
    Core::TCommand<CSkinModelCounter> command{this, &CSkinModelCounter::Count};
};

// The identifier and its own ".value_changed".
std::vector<std::string> V(const std::string& id)
{
    // V("p.min") gives {"p.min", "p.min.value_changed"}: the change event directly follows its
    // owner.
    return {id, id + ".value_changed"};
}

// Appends the parts in argument order, without sorting or dropping duplicates. An expected list
// therefore fails when the right names are registered in another order or more than once.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Ten names for a parameter's description: default, min, max, unit and name, each followed by its
// change event.
std::vector<std::string> Limits(const std::string& id)
{
    return Join({V(id + ".default"), V(id + ".min"), V(id + ".max"), V(id + ".unit"), V(id + ".name")});
}

// Eight names for the text form of a parameter. The text has sub-objects of its own, such as
// "p.text_value.length", but no gesture actions, like a read-only string. Its change event comes
// second here, while that of a string added directly comes last.
std::vector<std::string> TextValue(const std::string& id)
{
    const std::string text = id + ".text_value";
    return Join({V(text), V(text + ".length"), V(text + ".default"), V(text + ".capturing")});
}

// Three action names without change events, which is why they are listed plainly and not through
// V.
std::vector<std::string> Gesture(const std::string& id)
{
    return {id + ".BeginCapture", id + ".EndCapture", id + ".ResetValue"};
}

// A refused add does not hand the object back. AddObject returns false and registers nothing, but
// an object passed with 1 is from then on the model's to delete, so a caller must not delete it
// after a failure.
TEST(SkinModel, DuplicateIdentifierLogsOnceMakesNoSubObjectsAndStillOwnsTheObject)
{
    // Declared before the model, which is given its address; locals are destroyed in reverse
    // order, so the log goes last.
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CCaptureParam first;
    ASSERT_TRUE(model.AddObject("gain", &first, nullptr, 0));
    // Taken before the refused add. Comparing whole name lists later catches a stray sub-object as
    // well as a second "gain".
    const std::vector<std::string> before = Names(*model.GetObjects());

    bool deleted = false;
    EXPECT_FALSE(model.AddObject("gain", new CTrackedParam(deleted), nullptr, 1));
    // One line for the identifier itself. The sub-objects that a parameter brings along, such as
    // "gain.min", would clash too but add no lines.
    ASSERT_EQ(log.GetCount(), 1);
    EXPECT_EQ(log.GetLevel(0), 0);
    EXPECT_STREQ(log.GetText(0), "'gain' : this object identifier already exists, use another identifier.");
    EXPECT_EQ(Names(*model.GetObjects()), before);
    // The refusal alone must not delete the object; that waits until the model is cleared.
    EXPECT_FALSE(deleted);
    // Cleared explicitly while the flag still exists: the flag is declared after the model and
    // would be gone before the model's destructor ran.
    model.Clear();
    EXPECT_TRUE(deleted);
}

// A PARAM element with enumerated texts hands the model the texts helper
// first, then the parameter whose description the helper drives. When the
// identifiers are taken (a second PARAM under the same id) or refused, the
// model still owns both and deletes the parameter first: the helper must have
// let go of the description before.
TEST(SkinModel, OwnedConnectionsLetGoAtTeardownAlsoUnderTakenOrRefusedIdentifiers)
{
    using CTexts = TWrapper<const char*, IConstStringInfo>;
    // The two ways an add can register nothing. "k" is already in the model, while "r" is new and
    // is stopped by the filter alone.
    struct SCase
    {
        const char* what;
        const char* id;
        bool taken;
    };
    for (const SCase& c : {SCase{"taken", "k", true}, SCase{"refused", "r", false}})
    {
        SCOPED_TRACE(c.what);
        CoreUtilities::CMemMessageLog log;
        // Held by pointer so that the test can destroy the model at a chosen point, after looking
        // at the state that Disconnect leaves.
        auto model = std::make_unique<CSkinModel>(nullptr, nullptr, nullptr, &log);
        auto* first = new CCaptureParam();
        // Texts first, parameter second, both with ownership 1. The cast fixes the static type
        // that picks the AddObject overload.
        ASSERT_TRUE(model->AddObject("k.enum_values",
                                     static_cast<CTexts*>(new CParamTextEnumValueBuilderString(
                                         &first->GetWritableInfo(), nullptr)),
                                     nullptr, 1));
        ASSERT_TRUE(model->AddObject("k", first, nullptr, 1));
        const std::vector<std::string> before = Names(*model->GetObjects());

        // Built with false, the filter lets through just the names added to it. None is added, so
        // it refuses everything.
        CSkinModelExposure refuseAll(false);
        ISkinModelExposure* filter = nullptr;
        // The taken case keeps a null filter, so its adds get as far as the identifier check and
        // fail there.
        if (!c.taken)
            filter = &refuseAll;
        auto* second = new CCaptureParam();
        // Kept as a separate pointer because the test recognises it by address: while the helper
        // is connected, the description returns this very converter.
        auto* plain = new CParamValueToText("%.1f", false, "{value}");
        auto* texts = new CParamTextEnumValueBuilderString(&second->GetWritableInfo(), plain);
        const std::string id = c.id;
        model->AddObject((id + ".enum_values").c_str(), static_cast<CTexts*>(texts), filter, 1);
        model->AddObject(c.id, second, filter, 1);
        EXPECT_EQ(Names(*model->GetObjects()), before) << "nothing of the second parameter registered";
        // The taken case logs one line for each of the two adds, so entry 1 belongs to the
        // parameter "k". A refusal by the filter is silent.
        EXPECT_EQ(log.GetCount(), c.taken ? 2 : 0);
        if (c.taken)
        {
            EXPECT_STREQ(log.GetText(1), "'k' : this object identifier already exists, use another identifier.");
        }
        // Needed before the check after Disconnect: had the helper never driven the description,
        // the later inequality would hold without proving anything.
        ASSERT_EQ(&second->GetInfo().GetValueToText(), plain) << "the helper drives the description";

        // Disconnect only lets go; the parameter is deleted with the model further down, so its
        // description can still be read on the next line.
        model->Disconnect();
        EXPECT_NE(&second->GetInfo().GetValueToText(), plain) << "the helper let go of the description";
        // Deletes the second parameter before its helper (ASan: no use after free).
        model.reset();
    }
}

// The filter is asked about each name by itself, so a derived event can be registered while its
// owner is not.
TEST(SkinModel, FilterListingOnlyTheChangeEventRegistersOnlyThatEvent)
{
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CSkinModelExposure filter(false);
    filter.AddName("x.value_changed");
    CCaptureParam param;
    // True although "x" itself is not registered. The return value reports that nothing clashed,
    // not that the object can be found afterwards.
    EXPECT_TRUE(model.AddObject("x", &param, &filter, 0));
    EXPECT_EQ(Names(*model.GetObjects()), std::vector<std::string>{"x.value_changed"});
    // The event has to be usable on its own, without an owner in the dictionary to reach it
    // through.
    EXPECT_NE(GetInterfaceAs<Core::IEventProvider>(model.GetObjects()->GetObject("x.value_changed")),
              nullptr);
}

// The static type passed to AddObject decides which sub-objects appear, not the object behind it.
// As ICaptureParam, plainParam gives 2 + 10 + 8 + 2 + 3 + 1 = 26 names; as IConstCaptureParam the
// three gesture actions are missing and 23 remain.
TEST(SkinModel, SubObjectsPerKindInOrder)
{
    CCaptureParam param;
    CCaptureParam plainParam;
    CCaptureString string;
    CCaptureCurve curve;
    CCaptureSurface surface;
    CCaptureCustomProperty property;
    CAction action;
    CSkinCollection collection("col");
    DataModel::CObjectsGroup group;
    Core::CEventProvider event;

    struct SCase
    {
        const char* label;
        // A deferred call, so that a row can name its object and cast now and be applied later to
        // a model of its own.
        std::function<bool(CSkinModel&)> add;
        std::vector<std::string> expected;
    };
    const SCase cases[] = {
        {"CCaptureParam", [&](CSkinModel& m) { return m.AddObject("p", &param, nullptr, 0); },
         Join({{"p", "p.info"},
               Limits("p"),
               TextValue("p"),
               V("p.capturing"),
               Gesture("p"),
               {"p.value_changed"}})},
        {"writable parameter",
         [&](CSkinModel& m)
         { return m.AddObject("p", static_cast<ICaptureParam*>(&plainParam), nullptr, 0); },
         Join({{"p", "p.info"},
               Limits("p"),
               TextValue("p"),
               V("p.capturing"),
               Gesture("p"),
               {"p.value_changed"}})},
        {"read-only parameter",
         [&](CSkinModel& m)
         { return m.AddObject("p", static_cast<IConstCaptureParam*>(&plainParam), nullptr, 0); },
         Join({{"p", "p.info"}, Limits("p"), TextValue("p"), V("p.capturing"), {"p.value_changed"}})},
        {"writable string", [&](CSkinModel& m) { return m.AddObject("s", &string, nullptr, 0); },
         Join({{"s"}, V("s.length"), V("s.default"), V("s.capturing"), Gesture("s"), {"s.value_changed"}})},
        {"read-only string",
         [&](CSkinModel& m)
         { return m.AddObject("s", static_cast<IConstCaptureString*>(&string), nullptr, 0); },
         Join({{"s"}, V("s.length"), V("s.default"), V("s.capturing"), {"s.value_changed"}})},
        {"writable curve", [&](CSkinModel& m) { return m.AddObject("c", &curve, nullptr, 0); },
         Join({{"c", "c.x_info", "c.y_info"}, V("c.capturing"), Gesture("c"), {"c.value_changed"}})},
        {"read-only surface",
         [&](CSkinModel& m)
         { return m.AddObject("s", static_cast<IConstCaptureSurface*>(&surface), nullptr, 0); },
         Join({{"s", "s.x_info", "s.y_info", "s.z_info"}, V("s.capturing"), {"s.value_changed"}})},
        {"custom property", [&](CSkinModel& m) { return m.AddObject("cp", &property, nullptr, 0); },
         Join({{"cp"}, V("cp.capturing"), Gesture("cp"), {"cp.value_changed"}})},
        {"action", [&](CSkinModel& m) { return m.AddObject("a", &action, nullptr, 0); },
         Join({{"a"}, V("a.running"), V("a.name")})},
        {"collection",
         [&](CSkinModel& m)
         { return m.AddObject("col", static_cast<ICollection*>(&collection), nullptr, 0); },
         {"col"}},
        {"group", [&](CSkinModel& m) { return m.AddObject("g", &group, nullptr, 0); },
         Join({{"g"}, V("g.capturing"), Gesture("g"), {"g.value_changed"}})},
        {"event", [&](CSkinModel& m) { return m.AddObject("e", &event, nullptr, 0); }, {"e"}},
    };
    for (const SCase& c : cases)
    {
        // A new model for each row. The rows reuse identifiers such as "p" and "s", which would be
        // refused as duplicates in a shared one.
        CSkinModel model(nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(c.add(model)) << c.label;
        EXPECT_EQ(Names(*model.GetObjects()), c.expected) << c.label;
    }
}

// Asks for the const interface, so a hit does not say whether the sub-object can be written. A
// test that cares asks for ICaptureParam itself.
const IConstCaptureParam* ParamAt(CSkinModel& model, const char* id)
{
    return GetInterfaceAs<IConstCaptureParam>(model.GetObjects()->GetObject(id));
}

// The string counterpart of ParamAt. The pointer is borrowed from the model's dictionary, and no
// caller deletes it.
const IConstCaptureString* StringAt(CSkinModel& model, const char* id)
{
    return GetInterfaceAs<IConstCaptureString>(model.GetObjects()->GetObject(id));
}

// Added through the const interface, the parameter yields limits that can be read but not written,
// even though the object behind them is writable.
TEST(SkinModel, LimitsOfAReadOnlyParameterAreFixedValuesNamedAfterTheDescription)
{
    CCaptureParam param;
    // After the first argument come minimum, maximum, default, name and unit, as the checks below
    // read them back.
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 3.0, "Gain", "dB"));
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", static_cast<IConstCaptureParam*>(&param), nullptr, 0));

    // Minimum and maximum have a range closed onto their own value, 10 to 10 for "gain.max", while
    // the default keeps the owner's range of 0 to 10. The names are the description's name plus a
    // suffix.
    struct SLimit
    {
        const char* id;
        const char* name;
        double value, min, max;
    };
    for (const SLimit& limit :
         {SLimit{"gain.min", "Gain Min", 0, 0, 0}, SLimit{"gain.max", "Gain Max", 10, 10, 10},
          SLimit{"gain.default", "Gain Default", 3, 0, 10}})
    {
        const IConstCaptureParam* object = ParamAt(model, limit.id);
        ASSERT_NE(object, nullptr) << limit.id;
        EXPECT_EQ(object->GetValue(), limit.value) << limit.id;
        EXPECT_EQ(object->GetInfo().GetMin(), limit.min) << limit.id;
        EXPECT_EQ(object->GetInfo().GetMax(), limit.max) << limit.id;
        EXPECT_STREQ(object->GetInfo().GetName(), limit.name);
        // A null result is what shows that the limit is read-only: it does not offer the writable
        // interface at all.
        EXPECT_EQ(GetInterfaceAs<ICaptureParam>(model.GetObjects()->GetObject(limit.id)), nullptr)
            << limit.id;
    }
    EXPECT_STREQ(StringAt(model, "gain.unit")->GetValue(), "dB");
    EXPECT_STREQ(StringAt(model, "gain.name")->GetValue(), "Gain");

    // They read the description at every access.
    param.GetWritableInfo().SetMax(12.0);
    EXPECT_EQ(ParamAt(model, "gain.max")->GetValue(), 12.0);
}

// The opposite direction: writing to a sub-object changes the description of the parameter it was
// derived from.
TEST(SkinModel, WritableMaxOfACaptureParamChangesItsRange)
{
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 3.0, "Gain"));
    CSkinModelCounter changes;
    // Attached after CopyFrom, so filling in the description is not counted.
    param.GetInfo().GetChangedEvent().AddListener(&changes.command);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &param, nullptr, 0));

    auto* max = GetInterfaceAs<ICaptureParam>(model.GetObjects()->GetObject("gain.max"));
    ASSERT_NE(max, nullptr);
    // The default of the "gain.max" sub-object is the owner's maximum, 10, so it has a value to go
    // back to.
    EXPECT_EQ(max->GetInfo().GetDefault(), 10.0);
    max->SetValue(20.0);
    EXPECT_EQ(param.GetInfo().GetMax(), 20.0);
    // One write gives one change of the description. Checked before the unit is written, so an
    // event from that write cannot disturb the count.
    EXPECT_EQ(changes.count, 1);
    GetInterfaceAs<ICaptureString>(model.GetObjects()->GetObject("gain.unit"))->SetValue("Hz");
    EXPECT_STREQ(param.GetInfo().GetUnit(), "Hz");
    // The default of a writable parameter may go up to the largest finite double. It is not held
    // to the owner's maximum, now 20, unlike the read-only default, whose range is the owner's.
    EXPECT_EQ(
        GetInterfaceAs<ICaptureParam>(model.GetObjects()->GetObject("gain.default"))->GetInfo().GetMax(),
        1.7976931348623157e308);
}

// The sub-objects the model derives from its objects' descriptions and state,
// as their catalogue entries: a writable parameter's limits, unit and name
// (IParamInfo double and text, IObjectInfo text; writable), a read-only
// parameter's (IConstParamInfo double and text, IConstObjectInfo text;
// read-only), a string's length (int) and default (IConstStringInfo text), a
// gesture's state (IConstCapture bool) and an action's running state
// (IConstAction bool), all read-only. Every one follows its owner's own change
// event; each owner changes directly.
TEST(SkinModel, SubObjectsMatchTheirCatalogueEntries)
{
    using Orvel::DataModel::Testing::EWrapperKind;
    using Orvel::DataModel::Testing::EWrapperProvider;
    using Orvel::DataModel::Testing::SCatalogueEntry;
    // Added writable and supplies the "gain" rows, while the next parameter is added through the
    // const interface and supplies the "level" rows.
    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 3.0, "Gain"));
    CCaptureParam level;
    level.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Level"));
    CCaptureString text;
    CSkinModelCounter counter;
    // Bound to the counter so that the test can tell afterwards how many times the action ran.
    CAction run(&counter.command, false);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &gain, nullptr, 0));
    ASSERT_TRUE(model.AddObject("level", static_cast<IConstCaptureParam*>(&level), nullptr, 0));
    ASSERT_TRUE(model.AddObject("s", &text, nullptr, 0));
    ASSERT_TRUE(model.AddObject("run", static_cast<IConstAction*>(&run), nullptr, 0));
    // An entry's reader returns a number, so texts are compared by length. The new texts differ in
    // length from the old ones, "Gain" with 4 and "Drive" with 5, so that a stale one shows. The
    // argument must not be null, because a std::string is built from it.
    auto length = [](const char* value) { return double(std::string(value).size()); };
    CParamInfo& gainInfo = gain.GetWritableInfo();
    CParamInfo& levelInfo = level.GetWritableInfo();
    // A row holds the identifier, the kind, whether it is writable, who provides the change, the
    // change itself and a reader for the expected value. The changes go to the owner and not
    // through the sub-object. They add up from row to row, because all rows share the same owners
    // and one model.
    const SCatalogueEntry entries[] = {
        {"gain.default", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { gainInfo.SetDefault(4.0); },
         [&] { return gainInfo.GetDefault(); }},
        {"gain.min", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { gainInfo.SetMin(-2.0); },
         [&] { return gainInfo.GetMin(); }},
        {"gain.max", EWrapperKind::Param, true, EWrapperProvider::Owners, [&] { gainInfo.SetMax(12.0); },
         [&] { return gainInfo.GetMax(); }},
        {"gain.unit", EWrapperKind::String, true, EWrapperProvider::Owners, [&] { gainInfo.SetUnit("dB"); },
         [&] { return length(gainInfo.GetUnit()); }},
        {"gain.name", EWrapperKind::String, true, EWrapperProvider::Owners, [&] { gainInfo.SetName("Drive"); },
         [&] { return length(gainInfo.GetName()); }},
        {"gain.capturing", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { gain.Capture(); },
         [&] { return gain.IsCaptured() ? 1.0 : 0.0; }},
        {"level.default", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { levelInfo.SetDefault(0.75); },
         [&] { return levelInfo.GetDefault(); }},
        {"level.min", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { levelInfo.SetMin(-1.0); },
         [&] { return levelInfo.GetMin(); }},
        {"level.max", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { levelInfo.SetMax(2.0); },
         [&] { return levelInfo.GetMax(); }},
        {"level.unit", EWrapperKind::String, false, EWrapperProvider::Owners, [&] { levelInfo.SetUnit("%"); },
         [&] { return length(levelInfo.GetUnit()); }},
        {"level.name", EWrapperKind::String, false, EWrapperProvider::Owners, [&] { levelInfo.SetName("Lvl"); },
         [&] { return length(levelInfo.GetName()); }},
        {"s.length", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { text.SetValue("four"); },
         [] { return 4.0; }},
        {"s.default", EWrapperKind::String, false, EWrapperProvider::Owners,
         [&] { text.GetWritableInfo().SetDefault("abc"); }, [&] { return length(text.GetInfo().GetDefault()); }},
        {"run.running", EWrapperKind::Param, false, EWrapperProvider::Owners, [&] { run.Execute(); },
         [&] { return run.IsRunning() ? 1.0 : 0.0; }},
    };
    for (const SCatalogueEntry& entry : entries)
        Orvel::DataModel::Testing::CheckCatalogueEntry(model.GetObjects()->GetObject(entry.id), entry);
    // The "run.running" row executes the action, and the command behind it ran exactly once in the
    // whole loop.
    EXPECT_EQ(counter.count, 1);
    // Matches the Capture() made by the "gain.capturing" row, so the gesture does not stay open
    // while the model is cleared.
    gain.Release();
    model.Clear();
}

// Length is the number of bytes, not of characters: three characters of two bytes each, C3 A9,
// give 6. A null text counts as 0, like an empty one.
TEST(SkinModel, LengthCountsUtf8Bytes)
{
    CCaptureString string;
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("s", &string, nullptr, 0));
    const IConstCaptureParam* length = ParamAt(model, "s.length");
    ASSERT_NE(length, nullptr);
    CSkinModelCounter changes;
    length->GetValueChangedEvent().AddListener(&changes.command);

    struct SCase
    {
        const char* text;
        double bytes;
    };
    for (const SCase& c :
         {SCase{"abc", 3}, SCase{"", 0}, SCase{nullptr, 0}, SCase{"\xC3\xA9\xC3\xA9\xC3\xA9", 6}})
    {
        string.SetValue(c.text);
        EXPECT_EQ(length->GetValue(), c.bytes) << (c.text != nullptr ? c.text : "(null)");
    }
    // The lengths run 3, 0, 0, 6 from an empty start, which makes three real changes. The step
    // from empty to null leaves the length at 0, so the test does not fix whether it fires.
    EXPECT_GE(changes.count, 3);
}

// A new model is not enabled. Until it is, the text keeps what it held when the parameter was
// added.
TEST(SkinModel, TextValueFollowsOnlyWhileTheModelIsEnabled)
{
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 100.0, 0.0, "Level"));
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("level", &param, nullptr, 0));
    const IConstCaptureString* text = StringAt(model, "level.text_value");
    ASSERT_NE(text, nullptr);
    // Built from the description's name, "Level", and not from the identifier "level".
    EXPECT_STREQ(text->GetInfo().GetName(), "Level Value");

    param.SetValue(42.0);
    EXPECT_STREQ(text->GetValue(), "0");
    // Enabling catches up with changes missed in the meantime: the text goes from "0" to "42"
    // without another change of the parameter.
    model.SetEnabled(true);
    EXPECT_STREQ(text->GetValue(), "42");
    param.SetValue(7.0);
    EXPECT_STREQ(text->GetValue(), "7");
    EXPECT_EQ(ParamAt(model, "level.text_value.length")->GetValue(), 1.0);
    // Disabling freezes the last text instead of clearing it, so "7" stays although the parameter
    // moves on to 8.
    model.SetEnabled(false);
    param.SetValue(8.0);
    EXPECT_STREQ(text->GetValue(), "7");
}

TEST(SkinModel, GestureStateActionsAndReset)
{
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 4.0, "Gain"));
    // Set away from the default of 4, so that the reset further down has a visible effect.
    param.SetValue(9.0);
    CCaptureString string;
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &param, nullptr, 0));
    const IConstCaptureParam* capturing = ParamAt(model, "gain.capturing");
    ASSERT_NE(capturing, nullptr);
    // Named after the identifier, with a small g, although the description says "Gain"; the limits
    // and the text value take the description's name.
    EXPECT_STREQ(capturing->GetInfo().GetName(), "gain Capturing");
    CSkinModelCounter changes;
    capturing->GetValueChangedEvent().AddListener(&changes.command);

    // Looks the action up on each call and uses it unchecked, so the identifier must be
    // registered.
    auto run = [&](const char* id)
    { GetInterfaceAs<IConstAction>(model.GetObjects()->GetObject(id))->Execute(); };
    run("gain.BeginCapture");
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    run("gain.EndCapture");
    EXPECT_EQ(capturing->GetValue(), 0.0);
    // One event for the beginning of the gesture and one for its end.
    EXPECT_EQ(changes.count, 2);
    run("gain.ResetValue");
    EXPECT_EQ(param.GetValue(), 4.0);
    EXPECT_STREQ(GetInterfaceAs<IConstAction>(model.GetObjects()->GetObject("gain.ResetValue"))
                     ->GetActionInfo()
                     .GetDescription(),
                 "Reset To Default Value");

    // Default and value have to differ before the reset, or it would prove nothing for the string.
    string.GetWritableInfo().SetDefault("clean");
    string.SetValue("crunch");
    ASSERT_TRUE(model.AddObject("mode", &string, nullptr, 0));
    run("mode.ResetValue");
    EXPECT_STREQ(string.GetValue(), "clean");
}

TEST(SkinModel, EnablingPausesAndResumesConnectionsAndFiresOnce)
{
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CSkinModelCounter enabled;
    model.GetEnabledChangedEvent().AddListener(&enabled.command);
    CPausable link;
    model.AddPausableConnection(&link, 0);
    // Paused at once on being added, because the model is not enabled yet. A connection does not
    // have to wait for the next switch to get the right state.
    EXPECT_TRUE(link.paused);
    model.SetEnabled(true);
    // Repeating the current state does nothing, so the count stays at 1.
    model.SetEnabled(true);
    EXPECT_FALSE(link.paused);
    EXPECT_EQ(enabled.count, 1);
    model.SetEnabled(false);
    EXPECT_TRUE(link.paused);
    EXPECT_EQ(enabled.count, 2);
    // Disconnect reaches the registered connections as well as the model's own objects.
    model.Disconnect();
    EXPECT_TRUE(link.disconnected);
}

TEST(SkinModel, RemovingAnObjectKeepsItsSubObjectsAndExposedAddsAreIdempotent)
{
    CCaptureParam param;
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &param, nullptr, 0));
    // Exposing a registered object twice succeeds both times. An identifier the model does not
    // know is refused, for the exposed list and the persistent one alike.
    EXPECT_TRUE(model.AddExposedObject("gain", nullptr));
    EXPECT_TRUE(model.AddExposedObject("gain", nullptr));
    EXPECT_FALSE(model.AddExposedObject("unknown", nullptr));
    EXPECT_FALSE(model.AddPersistentObject("unknown", nullptr));
    EXPECT_TRUE(model.AddPersistentObject("gain", nullptr));

    // Takes the object out of all three dictionaries but leaves what was derived from it, such as
    // "gain.min".
    model.RemoveObject("gain");
    EXPECT_EQ(model.GetObjects()->GetObject("gain"), nullptr);
    EXPECT_EQ(model.GetExposedObjects()->GetObject("gain"), nullptr);
    EXPECT_EQ(model.GetPersistentObjects()->GetObject("gain"), nullptr);
    EXPECT_NE(model.GetObjects()->GetObject("gain.min"), nullptr);
    // No listener is left on the object.
    CSkinModelCounter state;
    model.GetStateChangedEvent().AddListener(&state.command);
    // The parameter had been made persistent, so before its removal a change like this one would
    // have raised the state event.
    param.SetValue(0.5);
    EXPECT_EQ(state.count, 0);
}

TEST(SkinModel, StateEventsFollowThePersistenceContexts)
{
    CCaptureParam everywhere;
    CCaptureParam notInUndo;
    everywhere.GetWritableInfo().CopyFrom(CParamInfo(2, -10.0, 10.0, 0.0, "A"));
    notInUndo.GetWritableInfo().CopyFrom(CParamInfo(2, -10.0, 10.0, 0.0, "B"));
    // The minus sign takes the parameter out of the undo context. Its changes still count as
    // state, but not as undo state.
    AppEngine::Testing::Attach(notInUndo.GetWritableInfo())->AddPersistenceContextParam("-Undo");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("a", &everywhere, nullptr, 0));
    ASSERT_TRUE(model.AddObject("b", &notInUndo, nullptr, 0));
    // AddPersistentObject looks the identifier up among the registered objects, so AddObject has
    // to come first.
    ASSERT_TRUE(model.AddPersistentObject("a", nullptr));
    ASSERT_TRUE(model.AddPersistentObject("b", nullptr));
    CSkinModelCounter state;
    CSkinModelCounter undo;
    model.GetStateChangedEvent().AddListener(&state.command);
    model.GetUndoStateChangedEvent().AddListener(&undo.command);

    // Writing the value it already has raises nothing. Of these two calls just the step to -1
    // counts, hence 1.
    notInUndo.SetValue(0.0);
    notInUndo.SetValue(-1.0);
    EXPECT_EQ(state.count, 1);
    EXPECT_EQ(undo.count, 0);
    everywhere.SetValue(-1.0);
    EXPECT_EQ(state.count, 2);
    EXPECT_EQ(undo.count, 1);

    // After Disconnect the model no longer listens, while the parameters stay usable and can still
    // change.
    model.Disconnect();
    everywhere.SetValue(-2.0);
    EXPECT_EQ(state.count, 2);
}

TEST(SkinModel, SerialisesItsPersistentValuesAndResetsWithoutState)
{
    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
    CCaptureString mode;
    mode.GetWritableInfo().SetDefault("clean");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &gain, nullptr, 0));
    ASSERT_TRUE(model.AddObject("mode", &mode, nullptr, 0));
    model.AddPersistentObject("gain", nullptr);
    model.AddPersistentObject("mode", nullptr);
    gain.SetValue(7.5);
    mode.SetValue("crunch");

    // Declared before the data objects, which are given its address.
    const Core::CNamedAttributes preset = AppEngine::Testing::Context("Preset");
    Serialization::CMemDataObject saved(&preset);
    ASSERT_TRUE(model.Serialize(saved));
    // Both values are moved away from the saved ones, so that finding 7.5 and "crunch" again can
    // come only from the saved data.
    gain.SetValue(1.0);
    mode.SetValue("x");
    ASSERT_TRUE(model.DeSerialize(saved));
    EXPECT_EQ(gain.GetValue(), 7.5);
    EXPECT_STREQ(mode.GetValue(), "crunch");

    Serialization::CMemDataObject empty(&preset);
    // Data without a state makes DeSerialize return false, but it does not leave the values alone:
    // they go back to their defaults, 5 and "clean", and 7.5 and "crunch" are lost.
    EXPECT_FALSE(model.DeSerialize(empty));
    EXPECT_EQ(gain.GetValue(), 5.0);
    EXPECT_STREQ(mode.GetValue(), "clean");
}

TEST(SkinModel, MetadataItemsBecomeObjectsWithSubObjects)
{
    CCaptureParam param;
    // Attached before AddObject, which is where the sub-objects are derived.
    auto* metadata = AppEngine::Testing::Attach(param.GetWritableInfo());
    metadata->AddPersistentParam(true);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &param, nullptr, 0));
    const IConstCaptureParam* item = ParamAt(model, "gain.meta.persistent");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), 1.0);
    // A metadata item is treated like a parameter of its own: true reads as 1.0, and the item gets
    // limits below its own identifier.
    EXPECT_NE(model.GetObjects()->GetObject("gain.meta.persistent.max"), nullptr);
}

// A parameter presented as a proxy, counting the proxy calls it receives.
class CCountingProxy : public CCaptureParam, public virtual ICaptureParamProxy
{
public:
    void Update() override { ++updates; }
    void EnableUpdate(bool enabled) override { updatesEnabled = enabled; }
    int updates = 0;
    // Starts true, so a false value later proves that the model switched this proxy.
    bool updatesEnabled = true;
};

TEST(SkinModel, ProxiesRefreshWhenTheModelIsEnabledOnlyWhenRegistered)
{
    CCountingProxy shown;
    CCountingProxy filtered;
    CSkinModelExposure filter(false);
    // Names the proxy but none of its sub-objects, so "shown" ends up alone in the dictionary.
    filter.AddName("shown");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(model.AddObject("shown", static_cast<ICaptureParamProxy*>(&shown), &filter, 0));
    EXPECT_TRUE(model.AddObject("filtered", static_cast<ICaptureParamProxy*>(&filtered), &filter, 0));
    EXPECT_EQ(Names(*model.GetObjects()), std::vector<std::string>{"shown"});

    // Enabling refreshes each registered proxy once. A proxy that the filter turned away must not
    // be kept in the model's proxy list either, or it would be updated here.
    model.SetEnabled(true);
    EXPECT_EQ(shown.updates, 1);
    EXPECT_EQ(filtered.updates, 0);
    model.SetProxyUpdatesEnabled(false);
    EXPECT_FALSE(shown.updatesEnabled);
    EXPECT_TRUE(filtered.updatesEnabled);
}

// A proxy whose updates another thread switches.
class CSwitchedProxy : public CCaptureParam, public virtual ICaptureParamProxy
{
public:
    void Update() override {}
    void EnableUpdate(bool enabled) override
    {
        updatesEnabled.store(enabled);
        ++switches;
    }
    // Atomic because the switching thread writes it while the test's thread is at work; a plain
    // bool would be a data race.
    std::atomic<bool> updatesEnabled{true};
    std::atomic<int> switches{0};
};

// A host may suspend the plug-in, switching the proxies' updates from its own thread,
// while the model's thread reloads the skin: empties the list of proxies, lets go of
// them and registers new ones. Before each reload ends, the switching thread walks the
// list at least once more, unordered with the reload's changes.
TEST(SkinModel, ProxyUpdatesAreSwitchedFromAnotherThreadWhileTheModelReloads)
{
    constexpr int kReloads = 40;
    constexpr int kProxies = 6;
    std::vector<std::unique_ptr<CSwitchedProxy>> proxies; // outlive the model, which holds the last ones
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    std::atomic<bool> reloading{true};
    std::atomic<int> walks{0};
    std::thread host(
        [&]
        {
            // Alternates between off and on, starting with off, until the reloading thread lowers
            // the flag.
            for (bool on = false; reloading.load(); on = !on)
            {
                model.SetProxyUpdatesEnabled(on);
                // Raised after the call returns, so the count stands for finished walks.
                ++walks;
            }
        });
    // Failures are collected in flags while the thread runs. A fatal assertion would return from
    // the test with the thread still joinable, and its destructor would then end the whole
    // program.
    bool added = true;
    bool walked = true;
    for (int reload = 0; reload < kReloads && added && walked; ++reload)
    {
        const int before = walks.load();
        // The model has to let go first. With the order reversed, its list would point at
        // destroyed proxies while the other thread walks it.
        model.Clear();
        proxies.clear(); // the model let go of them in Clear
        for (int i = 0; i < kProxies; ++i)
        {
            proxies.push_back(std::make_unique<CSwitchedProxy>());
            added = added && model.AddObject(("p" + std::to_string(i)).c_str(),
                                             static_cast<ICaptureParamProxy*>(proxies.back().get()), nullptr, 0);
        }
        // Waits for two walks, because one may already have been under way when the count was
        // read. With 5 noted, the sixth may be that one, so the wait ends at 7 and the seventh
        // began after the note.
        walked = Orvel::Tests::WaitFor([&] { return walks.load() > before + 1; });
    }
    // Lowered before the join, which would otherwise wait forever for the loop to end.
    reloading = false;
    host.join();
    EXPECT_TRUE(added);
    EXPECT_TRUE(walked) << "the switching thread stopped walking";

    // The list holds the last load's proxies, and only them.
    for (const bool on : {false, true})
    {
        model.SetProxyUpdatesEnabled(on);
        for (const auto& proxy : proxies)
            EXPECT_EQ(proxy->updatesEnabled.load(), on);
    }
}

// A factory that counts its engines. An engine refers back to it and writes to it even in its
// destructor, so the factory must outlive the engines it makes.
struct CScriptEngines : public IAppScriptEngineFactory
{
    struct CEngine : public IAppScriptEngine
    {
        CEngine(CScriptEngines& owner) : owner(owner) { ++owner.alive; }
        ~CEngine() override { --owner.alive; }
        void Disconnect() override { ++owner.disconnects; }
        // This and the two calls below report success without doing any work: the tests look at
        // the engine's lifetime, not at scripts.
        bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
        bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return true; }
        bool CompileScripts(Core::IMessageLog*) override { return true; }
        CScriptEngines& owner;
    };
    IAppScriptEngine* CreateScriptEngine(bool jit, bool garbageCollection) override
    {
        // Noted even when the request is refused. A bool becomes "0" or "1", so jit off with
        // garbage collection on gives "01".
        options = std::to_string(jit) + std::to_string(garbageCollection);
        return refuse ? nullptr : new CEngine(*this);
    }
    bool refuse = false;
    int alive = 0;
    int disconnects = 0;
    std::string options;
};

TEST(SkinModel, ScriptEngineIsMadeOnceDisconnectedAndDeletedWithTheModel)
{
    CScriptEngines engines;
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    // Without a factory there is nothing to make an engine with, and the answer is null.
    EXPECT_EQ(model.GetScriptEngine(), nullptr);
    model.SetScriptEngineFactory(&engines);
    // A refusal is not remembered: once the factory agrees, the next request asks it again and
    // gets an engine.
    engines.refuse = true;
    EXPECT_EQ(model.GetScriptEngine(), nullptr);
    engines.refuse = false;
    const unsigned char options[2] = {0, 1};
    // Set before the request that succeeds, because the options are handed over when the engine is
    // made.
    model.SetScriptOptions(options);
    IAppScriptEngine* engine = model.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    // A second request returns the same engine instead of making another.
    EXPECT_EQ(model.GetScriptEngine(), engine);
    EXPECT_EQ(model.FindScriptEngine(), engine);
    EXPECT_EQ(engines.options, "01");
    model.Clear();
    // Disconnected once and then deleted, both within Clear, so the engine is gone before the
    // model itself.
    EXPECT_EQ(engines.disconnects, 1);
    EXPECT_EQ(engines.alive, 0);
    // Checked with FindScriptEngine, since a call to GetScriptEngine may make an engine as a side
    // effect.
    EXPECT_EQ(model.FindScriptEngine(), nullptr);
}

} // namespace
