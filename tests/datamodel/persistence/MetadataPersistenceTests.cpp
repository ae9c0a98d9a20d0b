/*
 * Saves and restores dictionaries of published objects together with the metadata items attached
 * to them, and checks the stored layout and the rules that decide what is written, read, reset or
 * skipped. Most tests build a model, write it to a memory or XML stream under a named context,
 * change some values, read the stream back and compare. Streams come in two kinds: in a complete
 * one a missing entry may reset a value to its default, while in a partial one it leaves the value
 * alone. The last test loads saved states on one thread while another reads the values.
 */
#include "datamodel/persistence/MetadataPersistence.h"

#include "PersistenceTestValues.h"
#include "core/base/Command.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/MetadataItems.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "math/functions/Function.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "tests/datamodel/ThreadTestHelpers.h"
#include "tests/serialization/PartialStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Core::CNamedAttributes;
using Orvel::Runtime::CDynamicObject;
using Orvel::Runtime::CDynamicObjectsDictionary;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::Testing::CPartialReadStream;
using PersistenceTests::CLevelValue;

// Gives the info new metadata and returns a borrowed pointer to it, for adding items. The true
// flag hands the metadata over, so callers must not delete it and may use the pointer only while
// the info keeps it.
CMTSharedMetadata* Attach(CObjectInfo& info)
{
    auto* metadata = new CMTSharedMetadata();
    info.AttachUserData(metadata, true);
    return metadata;
}

// "Incremental" is set only when a value is given, so that an absent attribute can be tested as
// well as a present one.
CNamedAttributes Context(const char* name, const char* incremental = nullptr)
{
    CNamedAttributes context;
    context.SetValue("ApplicativeContext", name);
    if (incremental != nullptr)
        context.SetValue("Incremental", incremental);
    return context;
}

// A small model: "gain" (0 to 10, default 5) with an editable "locked" and a
// read-only "persistent"; "mode" (default "clean") left out of full saves at
// its default; "tone", a custom property with an editable "locked" of its own.
// `Publish` puts them into a dictionary in that order.
struct CModel
{
    CModel()
    {
        // The current value 7 set below differs from the default 5, so a test can tell an
        // untouched value from one that was reset. "mode" is set up the same way, with "crunch"
        // against "clean".
        gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
        CMTSharedMetadata* gainMetadata = Attach(gain.GetWritableInfo());
        gainLocked = gainMetadata->AddLockedParamWithDefault(false);
        gainMetadata->AddPersistentParam(true);
        gain.SetValue(7.0);

        mode.GetWritableInfo().CopyFrom(CStringInfo("Mode", "", "clean"));
        Attach(mode.GetWritableInfo())->AddPersistentWhenDefaultParam(false);
        mode.SetValue("crunch");

        // This lock defaults to true and that of "gain" to false, so a stored document shows both
        // states.
        toneLocked = Attach(tone.GetWritableInfo())->AddLockedParamWithDefault(true);
        tone.SetValue(CLevelValue(3));

        const CDynamicObjectBuilder builder(GetDefaultPersistencyPolicy());
        // Published with false, as the parameters are members of this struct and the dictionary
        // must not delete them.
        objects.AddObject("gain", builder.CreateParamDynamicObject(&gain, false), 1);
        objects.AddObject("mode", builder.CreateStringDynamicObject(&mode, false), 1);
        objects.AddObject("tone", builder.MakeSerializableCustomPropertyDynamicObject(&tone, false), 1);
    }
    // Releases the published objects while the members they refer to still exist.
    ~CModel() { objects.Clear(); }

    // The cast is to a reference, so a value of another type throws std::bad_cast instead of
    // returning a wrong level.
    int ToneLevel() const { return dynamic_cast<const CLevelValue&>(tone.GetValue()).GetLevel(); }

    CCaptureParam gain;
    CCaptureString mode;
    CCaptureCustomProperty tone;
    // Borrowed pointers to items inside the metadata attached to the two infos. They are valid as
    // long as gain and tone are.
    CMTCaptureParam* gainLocked = nullptr;
    CMTCaptureParam* toneLocked = nullptr;
    CDynamicObjectsDictionary objects;
};

std::string Print(const CXmlDataObject& xml)
{
    char* text = nullptr;
    xml.SaveToText(text);
    // SaveToText hands back an array that the caller frees. The returned string is built from it
    // before this owner is destroyed.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

// Simple values become attributes of the root, while metadata and custom properties become child
// elements. "mode" has no ".meta" element because its only item is not restorable, and "gain.meta"
// lists "locked" but not the read-only "persistent".
const char kGolden[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Preset gain=\"7\" mode=\"crunch\">"
                       "<gain.meta locked=\"0\"/>"
                       "<tone.meta locked=\"1\"/>"
                       "<tone isNull=\"0\" type=\"{5B1E0A61-3C2D-4E7F-8A90-B1C2D3E4F501}\">"
                       "<Y29udGVudHs1QjFFMEE2MS0zQzJELTRFN0YtOEE5MC1CMUMyRDNFNEY1MDF9 level=\"3\"/>"
                       "</tone></Preset>";

TEST(MetadataPersistenceTests, GoldenDocumentThroughTheXmlDataObject)
{
    CModel model;
    // The context decides about the metadata: under "Undo" the locks are stored, while under
    // "Preset" they are held back, as a later test shows.
    const CNamedAttributes undo = Context("Undo");
    CXmlDataObject xml("Preset");
    xml.SetContext(&undo);
    EXPECT_TRUE(WriteObjectsWithMetadata(xml, model.objects, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(Print(xml), kGolden);

    // A new model starts with the same values as the saved one, so each value is moved away from
    // the document first. Otherwise a read that did nothing would pass.
    CModel restored;
    restored.gain.SetValue(1.0);
    restored.mode.SetValue("clean");
    restored.tone.SetValue(CLevelValue(0));
    restored.gainLocked->SetValue(1.0);
    restored.toneLocked->SetValue(0.0);
    CXmlDataObject loaded("Preset");
    ASSERT_TRUE(loaded.LoadFromText(kGolden));
    loaded.SetContext(&undo);
    // Reads each object by name and then the whole dictionary from the same document. Both ways
    // must succeed, and the values are compared after the second.
    for (const char* name : {"gain", "mode", "tone"})
        EXPECT_TRUE(ReadObjectWithMetadata(loaded, name, *restored.objects.GetObject(name),
                                           GetDefaultPersistencyPolicy()))
            << name;
    EXPECT_TRUE(ReadObjectsWithMetadata(loaded, restored.objects, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(restored.gain.GetValue(), 7.0);
    EXPECT_STREQ(restored.mode.GetValue(), "crunch");
    EXPECT_EQ(restored.ToneLevel(), 3);
    EXPECT_EQ(restored.gainLocked->GetValue(), 0.0);
    EXPECT_EQ(restored.toneLocked->GetValue(), 1.0);
}

// The offset of an entry name in a flat form (the name and its terminator).
std::size_t EntryOffset(const std::vector<unsigned char>& flat, const std::string& name)
{
    // The terminator is part of the key, so "gain" does not match the start of "gain.meta". A name
    // that is not found gives flat.size(), which callers use to test for absence.
    const std::string key = name + '\0';
    const auto found = std::search(flat.begin(), flat.end(), key.begin(), key.end());
    return static_cast<std::size_t>(found - flat.begin());
}

TEST(MetadataPersistenceTests, SameLayoutThroughTheFlatForm)
{
    CModel model;
    const CNamedAttributes undo = Context("Undo");
    CMemDataObject memory(&undo);
    EXPECT_TRUE(WriteObjectsWithMetadata(memory, model.objects, GetDefaultPersistencyPolicy()));
    std::vector<unsigned char> flat(memory.GetFlatSize());
    std::size_t written = 0;
    ASSERT_TRUE(memory.WriteFlat(flat.data(), written));
    // Metadata has to come before the value it belongs to. An absent name would give the buffer's
    // size, so the left side of each comparison must really be found for it to be smaller.
    EXPECT_LT(EntryOffset(flat, "gain.meta"), EntryOffset(flat, "gain"));
    EXPECT_LT(EntryOffset(flat, "tone.meta"), EntryOffset(flat, "tone"));
    EXPECT_EQ(EntryOffset(flat, "mode.meta"), flat.size()) << "only restorable items are stored";

    CMemDataObject received(&undo);
    std::size_t size = flat.size();
    ASSERT_TRUE(received.ReadFlat(flat.data(), size));
    CModel restored;
    // "mode" is not changed here and not checked below. The three values that are changed differ
    // from the stored 7, 0 and 3.
    restored.gain.SetValue(2.0);
    restored.gainLocked->SetValue(1.0);
    restored.tone.SetValue(CLevelValue(9));
    EXPECT_TRUE(ReadObjectsWithMetadata(received, restored.objects, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(restored.gain.GetValue(), 7.0);
    EXPECT_EQ(restored.gainLocked->GetValue(), 0.0);
    EXPECT_EQ(restored.ToneLevel(), 3);
}

TEST(MetadataPersistenceTests, LockedItemsStayOutOfPresetsAndLockedObjectsKeepTheirValue)
{
    CModel model;
    model.gainLocked->SetValue(1.0);
    const CNamedAttributes preset = Context("Preset");
    CMemDataObject saved(&preset);
    EXPECT_TRUE(WriteObjectsWithMetadata(saved, model.objects, GetDefaultPersistencyPolicy()));
    // Every item of gain and tone is held back in presets: no ".meta" at all.
    EXPECT_FALSE(saved.Contains("gain.meta"));
    EXPECT_FALSE(saved.Contains("tone.meta"));
    EXPECT_TRUE(saved.Contains("gain"));

    // Replaces the stored 7 with 9. Without this the model would hold 7 whether or not the lock
    // kept the value from being read.
    saved.WriteDouble("gain", 9.0);
    EXPECT_TRUE(ReadObjectsWithMetadata(saved, model.objects, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(model.gain.GetValue(), 7.0) << "a locked object keeps its value when a preset loads";
    // The stream is complete and lacks "gain.meta", yet the lock is not reset to its default 0.
    // Under "Undo" the same absence does reset it, as
    // MissingMetaResetsRestorableItemsOnCompleteStreamsOnly shows.
    EXPECT_EQ(model.gainLocked->GetValue(), 1.0) << "and its lock is not read from the preset";
}

TEST(MetadataPersistenceTests, DefaultValuesAreLeftOutOfFullSavesOnly)
{
    // "clean" is the default of "mode". A full save drops it and keeps "crunch", while an
    // incremental save keeps even "clean", because there an absent entry could not be told from an
    // unchanged one.
    const struct
    {
        const char* mode;
        const char* incremental;
        bool written;
    } cases[] = {
        {"clean", nullptr, false},
        {"crunch", nullptr, true},
        {"clean", "true", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " incremental " << (c.incremental ? c.incremental : "-"));
        // Each case gets its own model, as the changed mode would otherwise carry over into the
        // next one.
        CModel model;
        model.mode.SetValue(c.mode);
        const CNamedAttributes context = Context("Preset", c.incremental);
        CMemDataObject saved(&context);
        EXPECT_TRUE(WriteObjectsWithMetadata(saved, model.objects, GetDefaultPersistencyPolicy()));
        EXPECT_EQ(saved.Contains("mode"), c.written);
    }
}

TEST(MetadataPersistenceTests, MissingMetaResetsRestorableItemsOnCompleteStreamsOnly)
{
    for (const bool partial : {false, true})
    {
        SCOPED_TRACE(partial ? "partial" : "complete");
        CModel model;
        model.gainLocked->SetValue(1.0);
        const CNamedAttributes undo = Context("Undo");
        CMemDataObject stream(&undo);
        // Only the value is stored and no "gain.meta", which is the situation under test.
        stream.WriteDouble("gain", 4.0);
        const CPartialReadStream partialStream(stream);
        // The cast gives both branches one common type. The result is a reference to one of the
        // two streams, not a copy, so both must outlive it.
        const Orvel::Serialization::IReadDataStream& in =
            partial ? static_cast<const Orvel::Serialization::IReadDataStream&>(partialStream) : stream;
        ReadObjectWithMetadata(in, "gain", *model.objects.GetObject("gain"), GetDefaultPersistencyPolicy());
        // The lock was set to 1 and its default is 0. A complete stream without metadata puts it
        // back to 0, and a partial one leaves it at 1. The value itself is read as 4 in both
        // cases.
        EXPECT_EQ(model.gainLocked->GetValue(), partial ? 1.0 : 0.0);
        EXPECT_EQ(model.gain.GetValue(), 4.0);
    }
}

// Records the order in which parameters change.
class COrderRecorder : public Orvel::Core::ICommand
{
public:
    COrderRecorder(std::vector<std::string>& order, std::string name)
        : m_order(order), m_name(std::move(name))
    {
    }
    void Execute() override { m_order.push_back(m_name); }

private:
    // Shared by the recorders of one test, so that the names form a single sequence. The vector
    // must outlive them.
    std::vector<std::string>& m_order;
    std::string m_name;
};

TEST(MetadataPersistenceTests, PrioritisedObjectsAreReadFirst)
{
    CCaptureParam plain;
    CCaptureParam first;
    plain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 0.0, "plain"));
    first.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 0.0, "first"));
    // "plain" has no such item, so the item with value 1 is what sets the two objects apart.
    Attach(first.GetWritableInfo())
        ->AddParam("persistence_priority", CParamInfo(2, 0.0, 1.0, 1.0, "Priority"));
    std::vector<std::string> order;
    COrderRecorder plainChanged(order, "plain");
    COrderRecorder firstChanged(order, "first");
    plain.GetValueChangedEvent().AddListener(&plainChanged);
    first.GetValueChangedEvent().AddListener(&firstChanged);

    CDynamicObjectsDictionary objects;
    const CDynamicObjectBuilder builder;
    // Registered in the opposite order to the expected one, so reading in dictionary order would
    // give "plain", "first" and fail.
    objects.AddObject("plain", builder.CreateParamDynamicObject(&plain, false), 1);
    objects.AddObject("first", builder.CreateParamDynamicObject(&first, false), 1);
    CMemDataObject stream;
    stream.WriteDouble("plain", 1.0);
    stream.WriteDouble("first", 2.0);
    // No policy is passed, so the priority must take effect without one.
    EXPECT_TRUE(ReadObjectsWithMetadata(stream, objects, nullptr));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "plain"}));
    objects.Clear();
}

TEST(MetadataPersistenceTests, ObjectsWithoutSerialiserOrMetadataOrPermission)
{
    CCaptureParam bare;
    CCaptureParam hidden;
    hidden.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 0.0, "hidden"));
    // The three objects cover separate cases: "bare" has no metadata, "event" publishes no
    // serialiser, and "hidden" has both but is marked as not persistent.
    CMTSharedMetadata* hiddenMetadata = Attach(hidden.GetWritableInfo());
    hiddenMetadata->AddPersistentParam(false);
    hiddenMetadata->AddLockContextParam("Init");
    bare.SetValue(3.0);
    hidden.SetValue(6.0);
    Orvel::Core::CEventProvider event;

    CDynamicObjectsDictionary objects;
    const CDynamicObjectBuilder builder;
    objects.AddObject("bare", builder.CreateParamDynamicObject(&bare, false), 1);
    objects.AddObject("event", MakeEventDynamicObject(&event, false), 1);
    objects.AddObject("hidden", builder.CreateParamDynamicObject(&hidden, false), 1);
    CMemDataObject stream;
    // The result is false for the pass as a whole, yet the pass does not stop early: "bare" is
    // written, and so is the metadata of "hidden", which was registered last.
    EXPECT_FALSE(WriteObjectsWithMetadata(stream, objects, GetDefaultPersistencyPolicy()));
    EXPECT_TRUE(stream.Contains("bare"));
    EXPECT_FALSE(stream.Contains("bare.meta"));
    EXPECT_FALSE(stream.Contains("hidden")) << "refused by the policy";
    EXPECT_TRUE(stream.Contains("hidden.meta")) << "its metadata is still written";

    // The policy kept the value out of the stream, so it is put there by hand to check that
    // reading refuses it too. "hidden" must stay at 6 and not become 9.
    stream.WriteDouble("hidden", 9.0);
    EXPECT_FALSE(ReadObjectsWithMetadata(stream, objects, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(hidden.GetValue(), 6.0);
    objects.Clear();
}

TEST(MetadataPersistenceTests, GroupMissingFromACompleteHolderResetsItsMembers)
{
    CModel model;
    CObjectsGroup group;
    // The group gets the objects already published in the model's dictionary. The model is
    // declared first and so outlives the group.
    group.AddObject("gain", model.objects.GetObject("gain"));
    group.AddObject("mode", model.objects.GetObject("mode"));
    CObjectsGroupContentValueDeSerializer deserializer(group, GetDefaultPersistencyPolicy());

    CMemDataObject empty;
    CMemDataObject holderStream;
    CPartialReadStream partial(empty);
    // The partial read has to come first: the complete read below resets the members, after which
    // an untouched value could not be recognised.
    deserializer.DeSerialize(Orvel::Serialization::CReadDataStreamAttribute(partial, "group"));
    EXPECT_EQ(model.gain.GetValue(), 7.0) << "a partial holder leaves the members alone";
    // Neither holder contains "group". The complete one reports failure and resets each member to
    // its own default, 7 to 5 for "gain" and "crunch" to "clean" for "mode".
    EXPECT_FALSE(deserializer.DeSerialize(Orvel::Serialization::CReadDataStreamAttribute(empty, "group")));
    EXPECT_EQ(model.gain.GetValue(), 5.0);
    EXPECT_STREQ(model.mode.GetValue(), "clean");

    // A member that fails to read does not fail the group.
    CMemDataObject content;
    // Text stored where a number is expected, so reading the member "gain" cannot succeed while
    // the group's own entry is present and readable.
    content.WriteString("gain", "not a number");
    holderStream.WriteObject("group", Orvel::Serialization::CMemDataObjectWriter(content));
    CObjectsGroupContentDeSerializer contentReader(group, nullptr);
    EXPECT_TRUE(holderStream.ReadObject("group", contentReader));
    EXPECT_TRUE(contentReader.WasRead());
}

TEST(MetadataPersistenceTests, TypeNameIsTheFirstReadOnlyKind)
{
    CModel model;
    CObjectsGroup group;
    const CDynamicObjectBuilder builder;
    std::unique_ptr<CDynamicObject> publishedGroup(builder.CreateObjectsGroupDynamicObject(&group, false));
    CDynamicObject nothing;
    // The identifiers are spelled out instead of taken from TypeIdOf, so a change to one of them
    // shows up here.
    EXPECT_STREQ(CMetadataItemPersistentProxy::GetTypeName(*model.objects.GetObject("gain")),
                 "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
    EXPECT_STREQ(CMetadataItemPersistentProxy::GetTypeName(*model.objects.GetObject("tone")),
                 "{3DBC9638-F75F-40c4-866D-74377031ECC8}");
    EXPECT_STREQ(CMetadataItemPersistentProxy::GetTypeName(*publishedGroup),
                 "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}");
    // An object that publishes nothing has no type name. Callers get a null pointer and not an
    // empty string.
    EXPECT_EQ(CMetadataItemPersistentProxy::GetTypeName(nothing), nullptr);
    // A metadata item seen through the proxy answers as a parameter too.
    const CMetadataItemPersistentProxy locked(*model.gain.GetInfo().GetUserData(), "locked");
    EXPECT_STREQ(CMetadataItemPersistentProxy::GetTypeName(locked), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
}

TEST(MetadataPersistenceTests, WellKnownItemReaders)
{
    CParamInfo knob(1, -2.0, 4.0, 1.0, "Knob", "dB");
    CMTSharedMetadata* metadata = Attach(knob);
    metadata->AddReadOnlyParam();
    metadata->AddWritableString("display_name", CStringInfo("Display Name", "", "Drive"));
    metadata->AddWritableString("unit", CStringInfo("Unit", "", "%"));
    const CParamInfo plain(1, -2.0, 4.0, 1.0, "Plain", "dB");

    EXPECT_TRUE(IsReadOnlyObject(&knob));
    EXPECT_FALSE(IsReferenceObject(&knob));
    // The knob has metadata but no persistence item, and counts as persistent. Only an item with
    // the value false, as on "stored" below, turns that off.
    EXPECT_TRUE(IsPersistentByMetadata(&knob));
    EXPECT_FALSE(IsReadOnlyObject(&plain));

    CDisplayNameLookup name;
    InitDisplayNameLookup(name, &knob);
    EXPECT_STREQ(GetDisplayNameOrName(name), "Drive");
    // The same lookup is initialised again for another info. "plain" has no metadata, so its name
    // comes from the info itself, while the knob's "display_name" item wins over "Knob".
    InitDisplayNameLookup(name, &plain);
    EXPECT_STREQ(GetDisplayNameOrName(name), "Plain");
    DeleteHeldObject(name);
    CParamUnitAccessor unit;
    InitParamUnitAccessor(unit, &knob);
    EXPECT_STREQ(GetParamUnit(unit), "%");
    InitParamUnitAccessor(unit, &plain);
    EXPECT_STREQ(GetParamUnit(unit), "dB");

    // The function returns an object the caller owns, or null when there is no "locked" item. The
    // knob has metadata without that item.
    std::unique_ptr<ICaptureParam> locked(GetLockedMetadataItem(knob.GetUserData()));
    EXPECT_EQ(locked, nullptr);
    CParamInfo stored(2, 0.0, 10.0, 5.0, "Stored");
    CMTSharedMetadata* storedMetadata = Attach(stored);
    storedMetadata->AddPersistentParam(false);
    storedMetadata->AddLockedParamWithDefault(true);
    storedMetadata->AddParam("default_value", CParamInfo(2, 0.0, 10.0, 2.5, "Default"));
    EXPECT_FALSE(IsPersistentByMetadata(&stored));
    locked.reset(GetLockedMetadataItem(stored.GetUserData()));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0);
    locked.reset(); // a proxy goes before the metadata it serves

    // Positions through the linear mapper of 0 to 10.
    CDefaultPositionLookup position;
    // The "default_value" item wins over the default in the info: 2.5 on 0 to 10 gives 0.25, where
    // the info's own 5 would give 0.5. The knob has no such item, so its default 1 on -2 to 4
    // gives (1 + 2) / 6 = 0.5.
    InitDefaultPositionLookup(position, &stored);
    EXPECT_DOUBLE_EQ(GetDefaultPosition(position), 0.25);
    InitDefaultPositionLookup(position, &knob);
    EXPECT_DOUBLE_EQ(GetDefaultPosition(position), 0.5);
    DeleteHeldObject(position);

    // An item is rounded to the nearest whole number with halves away from zero, so 2.5 gives 3
    // and -2.5 gives -3. Without an item the result depends on the steps argument: 1 gives 7 for
    // the range -2 to 4.5, which matches the whole values -2 to 4, while 0 and 3 give 2 and 2
    // gives -1.
    const struct
    {
        int steps;
        double positions; // NaN: no "positions_count" item
        int expected;
    } counts[] = {
        {2, 2.5, 3},          {2, -2.5, -3},        {2, 4.0, 4},           {1, std::nan(""), 7},
        {0, std::nan(""), 2}, {3, std::nan(""), 2}, {2, std::nan(""), -1},
    };
    for (const auto& c : counts)
    {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " item " << c.positions);
        CParamInfo info(c.steps, -2.0, 4.5, 1.0, "Steps");
        // NaN does not compare equal even to itself, so the marker has to be tested with isnan.
        if (!std::isnan(c.positions))
            Attach(info)->AddParam("positions_count", CParamInfo(2, -10.0, 10.0, c.positions, "Positions"));
        CPositionsCountLookup lookup;
        InitPositionsCountLookup(lookup, &info);
        EXPECT_EQ(GetPositionsCount(lookup), c.expected);
        DeleteHeldObject(lookup);
    }
}

// A thread-safe model (parameters of a shared store, each with a "locked" item)
// restored from saved states on one thread while another reads it without the
// store's lock, as the audio thread does. Every value read must belong to a
// saved state (a racy or torn read is reported by the thread sanitizer, or shows
// as a value no state holds), and the last state loaded must be the one seen.
TEST(MetadataPersistenceTests, ReadersWithoutTheLockSeeOnlySavedValuesWhileStatesLoad)
{
    // The body runs under a time limit, so a deadlock between loader and reader ends as a failure
    // and not as a hanging test run.
    Orvel::Tests::RunWithTimeout([] {
        CMTSharedMetadata store;
        // Both parameters are given the lock of the store, which is declared first so that the
        // lock outlives them.
        CMTCaptureParam gain(&store.GetLock());
        CMTCaptureParam mix(&store.GetLock());
        gain.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "Gain"));
        mix.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 100.0, 0.0, "Mix"));
        CMTCaptureParam* gainLocked = Attach(gain.GetWritableInfo())->AddLockedParamWithDefault(false);
        CDynamicObjectsDictionary objects;
        const CDynamicObjectBuilder builder(GetDefaultPersistencyPolicy());
        objects.AddObject("gain", builder.CreateParamDynamicObject(&gain, false), 1);
        objects.AddObject("mix", builder.CreateParamDynamicObject(&mix, false), 1);

        // Two saved states: gain 10 / mix 20 unlocked, gain 30 / mix 40 locked.
        const CNamedAttributes undo = Context("Undo");
        std::vector<std::unique_ptr<CMemDataObject>> states;
        for (const double base : {10.0, 30.0})
        {
            gain.SetValue(base);
            mix.SetValue(base + 10.0);
            gainLocked->SetValue(base > 20.0 ? 1.0 : 0.0);
            states.push_back(std::make_unique<CMemDataObject>(&undo));
            // ASSERT leaves the lambda at once. That is harmless here because the loader thread
            // has not started yet.
            ASSERT_TRUE(WriteObjectsWithMetadata(*states.back(), objects, GetDefaultPersistencyPolicy()));
        }

        // The count must stay even. The last index is then 399, 399 % 2 is 1, and the second
        // state, with 30, 40 and locked, is the one checked at the end.
        constexpr int kLoads = 400;
        std::atomic<bool> done{false};
        std::thread loader([&] {
            for (int i = 0; i < kLoads; ++i)
                ReadObjectsWithMetadata(*states[static_cast<std::size_t>(i % 2)], objects,
                                        GetDefaultPersistencyPolicy());
            done = true;
        });
        int reads = 0;
        // The second condition guarantees at least one read even when the loader finishes before
        // this thread gets here.
        while (!done || reads == 0)
        {
            const double g = gain.GetValue();
            const double m = mix.GetValue();
            const double locked = gainLocked->GetValue();
            // The result is dropped; the call is here to run this read alongside the loads as
            // well.
            static_cast<void>(gain.IsCaptured());
            // Each value is checked on its own. Gain 10 together with mix 40 is accepted, as the
            // reader takes no lock and may look while a state is half loaded.
            if ((g != 10.0 && g != 30.0) || (m != 20.0 && m != 40.0) || (locked != 0.0 && locked != 1.0))
            {
                ADD_FAILURE() << "read gain " << g << " mix " << m << " locked " << locked;
                // Breaks out instead of returning, so that join is still reached. Destroying a
                // std::thread that has not been joined ends the program.
                break;
            }
            ++reads;
        }
        // The joined loader has made its last write, so the checks below see the final state and
        // the locals it captured can go.
        loader.join();

        EXPECT_EQ(gain.GetValue(), 30.0);
        EXPECT_EQ(mix.GetValue(), 40.0);
        EXPECT_EQ(gainLocked->GetValue(), 1.0);
        objects.Clear();
    });
}

} // namespace
