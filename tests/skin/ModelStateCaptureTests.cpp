/*
 * Checks what a skin model puts into a CModelState under a given context and what applying that
 * state does to the live objects. The tests register objects with a model under an id, mark that
 * id persistent, then capture or hand-build a state, change the live values, apply the state and
 * compare. ApplyState takes no context of its own, so the choice of what to restore rests on what
 * the state carries. The model is given plain pointers to the objects, so every test declares the
 * objects before the model and the model is destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "math/Function.h"
#include "serialization/MemDataObject.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using AppEngine::Testing::Attach;
using AppEngine::Testing::Context;

// Names come back in the order the state stores them, so a comparison with an expected list checks
// the order as well as the content. The fixture registers plain, sparse, locked, notUndo, while
// the expected lists are alphabetical.
std::vector<std::string> ParamNames(const CModelState& state)
{
    std::vector<std::string> names;
    for (const CParamEntry& entry : state.Params())
        names.push_back(entry.name);
    return names;
}

// A persistent model: "plain" (0..10, default 5), "sparse" (left out of full
// saves at its default), "locked" (locked where the lock holds: presets) and
// "notUndo" (not part of undo steps).
struct CFixture
{
    CFixture()
    {
        // All four parameters start exactly on their default of 5. The first capture test depends
        // on this, because "sparse" is left out only while it sits on its default.
        for (CCaptureParam* param : {&plain, &sparse, &locked, &notUndo})
        {
            param->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "P"));
            param->SetValue(5.0);
        }
        Attach(sparse.GetWritableInfo())->AddPersistentWhenDefaultParam(false);
        Attach(locked.GetWritableInfo())->AddLockedParamWithDefault(true);
        Attach(notUndo.GetWritableInfo())->AddPersistenceContextParam("-Undo");
        Add("plain", plain);
        Add("sparse", sparse);
        Add("locked", locked);
        Add("notUndo", notUndo);
    }
    void Add(const char* id, CCaptureParam& param)
    {
        // The same id must go to both calls: the first ties it to the object, the second refers to
        // that object by id alone.
        model.AddObject(id, &param, nullptr, 0);
        model.AddPersistentObject(id, nullptr);
    }
    void SetAll(double value)
    {
        for (CCaptureParam* param : {&plain, &sparse, &locked, &notUndo})
            param->SetValue(value);
    }

    // Declared ahead of the model, so that the model, which works through pointers to them, is
    // destroyed before they are.
    CCaptureParam plain, sparse, locked, notUndo;
    CSkinModel model{nullptr, nullptr, nullptr, nullptr};
};

TEST(ModelStateCapture, CaptureFollowsTheContext)
{
    CFixture f;
    struct SCase
    {
        const char* label;
        Core::CNamedAttributes context;
        std::vector<std::string> captured;
    };
    // Every value is on its default here. A preset drops only "sparse"; an undo step drops
    // "notUndo" as well; an incremental undo step takes "sparse" in spite of its default, but
    // still not "notUndo".
    const SCase cases[] = {
        {"preset", Context("Preset"), {"locked", "notUndo", "plain"}},
        {"undo", Context("Undo"), {"locked", "plain"}},
        {"incremental undo", Context("Undo", "true"), {"locked", "plain", "sparse"}},
    };
    for (const SCase& c : cases)
    {
        CModelState state;
        f.model.CaptureState(state, &c.context);
        EXPECT_EQ(ParamNames(state), c.captured) << c.label;
        // The state has to remember the context it was captured with, since ApplyState gets no
        // other source for it.
        EXPECT_STREQ(state.Context().GetValue("ApplicativeContext"),
                     c.context.GetValue("ApplicativeContext"));
    }
    // Off its default, the sparse parameter is saved in full saves too.
    f.sparse.SetValue(1.0);
    CModelState state;
    const Core::CNamedAttributes preset = Context("Preset");
    f.model.CaptureState(state, &preset);
    EXPECT_EQ(ParamNames(state), (std::vector<std::string>{"locked", "notUndo", "plain", "sparse"}));
}

TEST(ModelStateCapture, ApplyRestoresWhatTheContextAllowsAndResetsTheAbsent)
{
    CFixture f;
    f.SetAll(2.0);
    // Back on its default of 5, "sparse" stays out of the preset state, which gives the test an
    // absent object to look at. The other three are captured or skipped with the value 2.
    f.sparse.SetValue(5.0);
    CModelState state;
    const Core::CNamedAttributes preset = Context("Preset");
    f.model.CaptureState(state, &preset);

    // 9 is neither the captured 2 nor the default 5, so the result tells the three outcomes apart:
    // restored (2), reset (5) or left alone (9).
    f.SetAll(9.0);
    f.model.ApplyState(state);
    EXPECT_EQ(f.plain.GetValue(), 2.0);
    EXPECT_EQ(f.notUndo.GetValue(), 2.0);
    EXPECT_EQ(f.locked.GetValue(), 9.0) << "a preset leaves a locked value alone";
    EXPECT_EQ(f.sparse.GetValue(), 5.0) << "absent from the state: back to its default";

    // Read from a partial stream, the same state leaves absent objects alone.
    Serialization::CMemDataObject stream(&preset);
    ASSERT_TRUE(state.Serialize(stream));
    CModelState partial;
    // The view offers the same data as a partial stream. Absence then no longer means "at its
    // default", so "sparse" keeps 9 below instead of going back to 5.
    ASSERT_TRUE(partial.DeSerialize(Testing::CPartialView(stream)));
    f.SetAll(9.0);
    f.model.ApplyState(partial);
    EXPECT_EQ(f.plain.GetValue(), 2.0);
    EXPECT_EQ(f.sparse.GetValue(), 9.0);

    // An undo step restores locked values.
    const Core::CNamedAttributes undo = Context("Undo");
    // "locked" still holds 9 here, since neither preset apply touched it. The undo state therefore
    // stores 9, and applying it brings the value back from 1.
    CModelState undoState;
    f.model.CaptureState(undoState, &undo);
    f.SetAll(1.0);
    f.model.ApplyState(undoState);
    EXPECT_EQ(f.locked.GetValue(), 9.0);
}

TEST(ModelStateCapture, ObjectOfAnotherKindIsNeitherWrittenNorReset)
{
    CCaptureString string;
    string.GetWritableInfo().SetDefault("clean");
    string.SetValue("crunch");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    model.AddObject("x", &string, nullptr, 0);
    model.AddPersistentObject("x", nullptr);
    CModelState state;
    // The entry is put in by hand: a numeric parameter under the id of a string object. The number
    // must not reach the string, and the missing string entry must not send it back to "clean",
    // because the id is present in the state, only as another kind.
    CParamEntry& entry = state.Params().emplace_back();
    entry.name = "x";
    entry.value = 3.0;
    model.ApplyState(state);
    EXPECT_STREQ(string.GetValue(), "crunch");
}

TEST(ModelStateCapture, CurveEqualToItsDefaultIsStillSaved)
{
    CCaptureCurve curve;
    Attach(curve.GetWritableInfo())->AddPersistentWhenDefaultParam(false);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    model.AddObject("curve", &curve, nullptr, 0);
    model.AddPersistentObject("curve", nullptr);
    const Core::CNamedAttributes preset = Context("Preset");

    curve.SetValue(curve.GetInfo().GetDefaultCurve());
    // Compares addresses, not contents: it tells whether the object refers to the default curve
    // itself or to a copy. Only in the first case may the capture leave the curve out.
    const bool heldDefault = &curve.GetValue() == &curve.GetInfo().GetDefaultCurve();
    CModelState state;
    model.CaptureState(state, &preset);
    EXPECT_EQ(state.Curves().empty(), heldDefault);

    // A clone has the same contents at another address, so it counts as off its default and is
    // saved.
    std::unique_ptr<Math::IFunction> copy(curve.GetInfo().GetDefaultCurve().Clone());
    curve.SetValue(*copy);
    // The same state is captured into again. One curve is expected whichever way the first capture
    // went, so a capture replaces earlier entries and does not add to them.
    model.CaptureState(state, &preset);
    EXPECT_EQ(state.Curves().size(), 1u);
}

TEST(ModelStateCapture, CountsAreAppliedFirstAndEachAtMostOnce)
{
    std::vector<std::string> log;
    CSkinCollection voices("voices");
    voices.SetCountRange(0, 8);
    voices.SetItemFactory(new Testing::CTestItemFactory(log));
    voices.SetCount(3);
    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    model.AddObject("voices", static_cast<ICollection*>(&voices), nullptr, 0);
    model.AddObject("gain", &gain, nullptr, 0);
    model.AddPersistentObject("voices", nullptr);
    model.AddPersistentObject("gain", nullptr);
    gain.SetValue(7.0);

    const Core::CNamedAttributes preset = Context("Preset");
    CModelState state;
    model.CaptureState(state, &preset);
    ASSERT_EQ(state.CollectionCounts().size(), 1u);
    // A collection's count is stored under the object's id followed by ".count".
    EXPECT_EQ(state.CollectionCounts().front().name, "voices.count");

    // Both live values are moved away from the captured 3 and 7, so that the apply has a change to
    // announce for each.
    voices.SetCount(1);
    gain.SetValue(0.0);
    // Collects the change events in the order they arrive. The count is read inside the handler,
    // so "count 3" also shows that the collection had its full size before the gain changed.
    std::vector<std::string> order;
    struct CRecorder
    {
        std::vector<std::string>& order;
        CSkinCollection& voices;
        void Count() { order.push_back("count " + std::to_string(voices.GetCount())); }
        void Gain() { order.push_back("gain"); }
    } recorder{order, voices};
    Core::TCommand<CRecorder> countCommand(&recorder, &CRecorder::Count);
    Core::TCommand<CRecorder> gainCommand(&recorder, &CRecorder::Gain);
    voices.GetItemsChangedEvent().AddListener(&countCommand);
    gain.GetValueChangedEvent().AddListener(&gainCommand);
    model.ApplyState(state);
    EXPECT_EQ(order, (std::vector<std::string>{"count 3", "gain"}));

    // A stored count the collection cannot take is set once and the walk ends.
    state.CollectionCounts().front().value = 20;
    // 20 lies outside the range 0..8, so the collection stops at 8 and never equals the stored
    // count. The apply must return all the same and not keep trying to reach 20.
    model.ApplyState(state);
    EXPECT_EQ(voices.GetCount(), 8);
    // The commands are locals declared after the collection and the parameter, so they are
    // destroyed first. They are taken off the events here, which would otherwise keep pointers to
    // dead listeners.
    Core::ICommand* countListener = &countCommand;
    Core::ICommand* gainListener = &gainCommand;
    voices.GetItemsChangedEvent().RemoveListener(countListener, false);
    gain.GetValueChangedEvent().RemoveListener(gainListener, false);
}

TEST(ModelStateCapture, GroupsAndMetadataNestTheirStates)
{
    CCaptureParam member;
    member.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Member"));
    DataModel::CObjectsGroup group;
    DataModel::CDynamicObjectBuilder builder(DataModel::GetDefaultPersistencyPolicy());
    // The group receives only a plain pointer to this wrapper; the unique_ptr remains the owner.
    std::unique_ptr<Runtime::CDynamicObject> memberObject(builder.CreateParamDynamicObject(&member, false));
    group.AddObject("member", memberObject.get());

    CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
    // Points to the lock parameter attached to gain's info. It is created with the default false,
    // and the test sets it to 1 so that the undo state has metadata to carry.
    CMTCaptureParam* lockedItem = Attach(gain.GetWritableInfo())->AddLockedParamWithDefault(false);

    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    model.AddObject("group", &group, nullptr, 0);
    model.AddObject("gain", &gain, nullptr, 0);
    model.AddPersistentObject("group", nullptr);
    model.AddPersistentObject("gain", nullptr);
    member.SetValue(3.0);
    lockedItem->SetValue(1.0);

    const Core::CNamedAttributes undo = Context("Undo");
    CModelState state;
    model.CaptureState(state, &undo);
    ASSERT_EQ(state.Groups().size(), 1u);
    EXPECT_EQ(state.Groups().front().name, "group");
    // Group members go into a state of their own, nested in the entry for the group, and so do not
    // show up among the outer parameters.
    EXPECT_EQ(ParamNames(*state.Groups().front().value), std::vector<std::string>{"member"});
    ASSERT_EQ(state.Metadata().size(), 1u);
    // Metadata is a nested state too, named after the object's id with ".meta" added.
    EXPECT_EQ(state.Metadata().front().name, "gain.meta");
    EXPECT_EQ(ParamNames(*state.Metadata().front().value), std::vector<std::string>{"locked"});

    member.SetValue(8.0);
    lockedItem->SetValue(0.0);
    model.ApplyState(state);
    EXPECT_EQ(member.GetValue(), 3.0);
    EXPECT_EQ(lockedItem->GetValue(), 1.0);
    // The member's wrapper was declared after the group and is destroyed before it, so the group
    // has to let go of it while it still exists.
    group.Disconnect();
}

TEST(ModelStateCapture, CustomPropertiesCarryInitialisersOfTheFactory)
{
    SkinModelTests::CCountingInitFactory factory;
    CCaptureCustomProperty tone;
    tone.SetValue(SkinModelTests::CTestLevel(3));
    CSkinModel model(nullptr, nullptr, &factory, nullptr);
    model.AddObject("tone", &tone, nullptr, 0);
    model.AddPersistentObject("tone", nullptr);

    const Core::CNamedAttributes preset = Context("Preset");
    CModelState captured(&factory);
    EXPECT_TRUE(model.CaptureState(captured, &preset));
    ASSERT_EQ(captured.Properties().size(), 1u);
    // The pointer form of dynamic_cast yields null for a command of another type, which the next
    // check reports.
    auto* init = dynamic_cast<SkinModelTests::CCountingInitFactory::CInit*>(
        captured.Properties().front().GetPostCreateCommand());
    ASSERT_NE(init, nullptr);
    // The capture has to tie the initialiser to the info of the very object the value came from.
    EXPECT_EQ(init->connected, &tone.GetInfo());

    // A state made without the factory gets initialisers on its first apply
    // with one, which prepare the stored value; later applies make no more.
    CModelState bare;
    CPropertyEntry& entry = bare.Properties().emplace_back();
    entry.name = "tone";
    entry.value = std::make_shared<SkinModelTests::CTestLevel>(8);
    bare.SetCustomPropertyInitFactory(nullptr);
    CModelState applied(&factory);
    Serialization::CMemDataObject stream(&preset);
    ASSERT_TRUE(bare.Serialize(stream));
    ASSERT_TRUE(applied.DeSerialize(stream));
    // The counts are taken after reading, so initialisers made or values prepared by DeSerialize
    // do not enter the comparison. The first apply must add exactly one of each and the second
    // none.
    const int made = factory.made;
    const int prepared = factory.prepared;
    model.ApplyState(applied);
    EXPECT_EQ(factory.made, made + 1);
    EXPECT_EQ(factory.prepared, prepared + 1);
    EXPECT_TRUE(applied.ArePropertiesInitialised());
    model.ApplyState(applied);
    EXPECT_EQ(factory.made, made + 1);
    EXPECT_EQ(factory.prepared, prepared + 1);
    EXPECT_EQ(dynamic_cast<const SkinModelTests::CTestLevel&>(tone.GetValue()).level, 8);
}

} // namespace
