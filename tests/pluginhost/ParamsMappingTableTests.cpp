/*
 * Checks a table of plug-in parameter mappings: building it, writing it as XML, reading it back,
 * comparing and cloning it, and shaping values with response curves. A table holds mappings, and a
 * mapping holds records plus refIndex, the position of one record or -1 for none. The stream tests
 * fill a table through GetMap(), pass it through WrittenXml or ReadXml and compare with Equals, so
 * they lean on Equals, which has a test of its own. ReadXml reads a complete stream unless its
 * third argument is true, which makes it a partial one.
 */
#include "pluginhost/ParamsMappingTable.h"

#include "core/objects/ObjectsFactory.h"
#include "tests/pluginhost/TableStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::PluginHost::ApplyMappingCurve;
using Orvel::Audio::PluginHost::CParamsMappingTable;
using CMapping = CParamsMappingTable::PluginParamIndexes;
using CRecord = CParamsMappingTable::PluginParamIndex;

constexpr char kMappingTableId[] = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
// Objects are created by a pair of identifiers, type and category. Under this category the
// factory's result is cast to IDynamicPropertyValue without a check, so category and cast must
// stay matched.
constexpr char kPropertyValueCategory[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

// The defaults equal what AddParam gives a new record and what the reader fills in for absent
// attributes: range 0.0 to 1.0, curve 0. Changing them here changes what several tests expect.
CRecord MappingRecord(int plugin, int param, double min = 0.0, double max = 1.0, int curve = 0)
{
    CRecord r(plugin, param);
    r.min = min;
    r.max = max;
    r.curve = curve;
    return r;
}

// Mapping 0 holds A (0, 1), B (0, 2), C (1, 7) with refIndex 2.
CParamsMappingTable ThreeRecordTable()
{
    CParamsMappingTable table(1);
    CMapping& m = table.GetMap()[0];
    m.AddParam(0, 1);
    m.AddParam(0, 2);
    m.AddParam(1, 7);
    // Points at the last record, so that removing an earlier one has to move the reference too.
    m.refIndex = 2;
    return table;
}

std::string MappingDocument(const std::string& mappings, int count)
{
    // The fragment goes in as it stands, so it must be well-formed, with elements named m0, m1 and
    // so on. The count is not compared with them here.
    return "<Root><map mCount=\"" + std::to_string(count) + "\">" + mappings + "</map></Root>";
}

TEST(ParamsMappingTable, NewTableWritesAnEmptyMapAndIsRegisteredByItsIdentifiers)
{
    const CParamsMappingTable table;
    // Searched for rather than compared whole, so text around the root element does not matter.
    EXPECT_NE(WrittenXml(table).find("<Root><map mCount=\"0\"/></Root>"), std::string::npos) << WrittenXml(table);
    EXPECT_STREQ(table.GetTypeId(), kMappingTableId);
    EXPECT_EQ(table.GetConstInterface(kMappingTableId), &table);
    EXPECT_EQ(table.GetConstInterface(kPropertyValueCategory), nullptr);

    ASSERT_TRUE(Orvel::Runtime::IsObjectFactoryRegistered(kMappingTableId, kPropertyValueCategory));
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> created(
        static_cast<Orvel::DataModel::Objects::IDynamicPropertyValue*>(
            Orvel::Runtime::CreateRuntimeObject(kMappingTableId, kPropertyValueCategory)));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->Equals(table));
    // The same type identifier under another category creates nothing: the lookup needs both
    // halves of the pair.
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject(kMappingTableId, kMappingTableId), nullptr);
}

TEST(ParamsMappingTable, AddAndRemoveKeepOneRecordPerPairAndTheReferenceOnItsRecord)
{
    CMapping m;
    m.AddParam(0, 3);
    // Adding a pair that is already there changes nothing, so one RemoveParam is enough to empty
    // the mapping and the next one finds nothing and returns false.
    m.AddParam(0, 3);
    ASSERT_EQ(m.params.size(), 1u);
    EXPECT_EQ(m.params[0], MappingRecord(0, 3));
    EXPECT_TRUE(m.RemoveParam(0, 3));
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_FALSE(m.RemoveParam(0, 3));

    struct SRemoval
    {
        int plugin, param; // param -1: RemovePlugin
        std::vector<int> left;
        int refIndex;
    };
    // The reference starts at 2, on C. Removing A or B shifts C down to 1, and removing both
    // leaves it at 0. Removing C itself leaves no reference, -1. Slot 5 has no records, so nothing
    // moves.
    const SRemoval cases[] = {
        {0, 1, {2, 7}, 1},  // A, before the reference
        {1, 7, {1, 2}, -1}, // C, the reference itself
        {0, 2, {1, 7}, 1},  // B
        {0, -1, {7}, 0},    // every record of slot 0
        {5, -1, {1, 2, 7}, 2},
    };
    for (const SRemoval& c : cases)
    {
        CParamsMappingTable table = ThreeRecordTable();
        CMapping& mapping = table.GetMap()[0];
        const bool removed = c.param >= 0 ? mapping.RemoveParam(c.plugin, c.param) : mapping.RemovePlugin(c.plugin);
        // Each table starts with three records, so fewer than three left means the call must have
        // returned true.
        EXPECT_EQ(removed, c.left.size() < 3) << c.plugin << "," << c.param;
        std::vector<int> left;
        for (const CRecord& r : mapping.params)
            left.push_back(r.paramIndex);
        EXPECT_EQ(left, c.left) << c.plugin << "," << c.param;
        EXPECT_EQ(mapping.refIndex, c.refIndex) << c.plugin << "," << c.param;
    }
}

TEST(ParamsMappingTable, WritesAndReadsBackEveryField)
{
    CParamsMappingTable table(3);
    // The second record has min 0.5 above max 0.125: such a range must come back as it is, neither
    // swapped nor clamped. These fractions are exact in binary, so the trip through text cannot
    // upset Equals by rounding.
    table.GetMap()[0].params = {MappingRecord(1, 4, 0.25, 0.75, 3), MappingRecord(2, 0, 0.5, 0.125, 7)};
    table.GetMap()[0].refIndex = 1;
    table.GetMap()[2].params = {MappingRecord(0, 9)};
    table.GetMap()[2].refIndex = 0;

    const std::string text = WrittenXml(table);
    EXPECT_NE(text.find("<m0 pCount=\"2\" refIndex=\"1\"><p0 pluginPropIndex=\"1\" paramIndex=\"4\" min=\"0.25\" "
                        "max=\"0.75\" curve=\"3\"/>"),
              std::string::npos)
        << text;
    // Starts without mappings, so all three have to come from the stream, including mapping 1,
    // which has no records and reads back with refIndex -1.
    CParamsMappingTable read;
    ASSERT_TRUE(ReadXml(read, text));
    EXPECT_TRUE(read.Equals(table));
    EXPECT_EQ(read.GetMap()[1].refIndex, -1);
}

TEST(ParamsMappingTable, ReadsOlderSingleRecordMappingsAndListDefaults)
{
    // The older form replaces whatever the mapping held.
    CParamsMappingTable table(1);
    table.GetMap()[0].params = {MappingRecord(0, 1), MappingRecord(0, 2)};
    table.GetMap()[0].refIndex = 1;
    // The older form has no pCount and keeps the one record's attributes on m0 itself. Two records
    // become one and refIndex goes from 1 to -1: no reference is assumed here, unlike for a list
    // of one below.
    ASSERT_TRUE(ReadXml(table, MappingDocument("<m0 pluginPropIndex=\"1\" paramIndex=\"4\"/>", 1)));
    ASSERT_EQ(table.GetMap()[0].params.size(), 1u);
    EXPECT_EQ(table.GetMap()[0].params[0], MappingRecord(1, 4));
    EXPECT_EQ(table.GetMap()[0].refIndex, -1);
    // ... and an older mapping of "no parameter" is empty.
    ASSERT_TRUE(ReadXml(table, MappingDocument("<m0 pluginPropIndex=\"-1\" paramIndex=\"4\"/>", 1)));
    EXPECT_TRUE(table.GetMap()[0].IsEmpty());

    struct SListCase
    {
        const char* mapping;
        std::size_t records;
        int refIndex;
    };
    // Without a refIndex, a list of one takes its only record as the reference, 0, while a list of
    // two gets -1.
    const SListCase cases[] = {
        {"<m0 pCount=\"1\"><p0 pluginPropIndex=\"0\" paramIndex=\"2\"/></m0>", 1, 0},
        {"<m0 pCount=\"2\"><p0 pluginPropIndex=\"0\" paramIndex=\"2\"/><p1 pluginPropIndex=\"1\" paramIndex=\"2\"/>"
         "</m0>",
         2, -1},
        // A single record naming no parameter is dropped.
        {"<m0 pCount=\"1\" refIndex=\"0\"><p0 pluginPropIndex=\"0\" paramIndex=\"-1\"/></m0>", 0, -1},
        // A stored reference that names no record is none.
        {"<m0 pCount=\"1\" refIndex=\"3\"><p0 pluginPropIndex=\"0\" paramIndex=\"2\"/></m0>", 1, -1},
    };
    for (const SListCase& c : cases)
    {
        CParamsMappingTable read;
        EXPECT_TRUE(ReadXml(read, MappingDocument(c.mapping, 1))) << c.mapping;
        ASSERT_EQ(read.GetMap().size(), 1u);
        EXPECT_EQ(read.GetMap()[0].params.size(), c.records) << c.mapping;
        EXPECT_EQ(read.GetMap()[0].refIndex, c.refIndex) << c.mapping;
    }
}

TEST(ParamsMappingTable, RecordsReadDefaultsAndKeepTheirCurveOutsideTheRange)
{
    // The starting range and curve differ from the defaults, so kept and defaulted values can be
    // told apart. Absent min and max become 0.0 and 1.0. Curves 9 and -1 are out of range and
    // leave the 6 in place, whereas an absent curve becomes 0.
    CRecord record = MappingRecord(3, 3, 0.5, 0.5, 6);
    EXPECT_TRUE(ReadXml(record, "<Root pluginPropIndex=\"1\" paramIndex=\"2\" curve=\"9\"/>"));
    EXPECT_EQ(record, MappingRecord(1, 2, 0.0, 1.0, 6));
    EXPECT_TRUE(ReadXml(record, "<Root pluginPropIndex=\"1\" paramIndex=\"2\" curve=\"-1\" min=\"0.2\"/>"));
    EXPECT_EQ(record, MappingRecord(1, 2, 0.2, 1.0, 6));
    EXPECT_TRUE(ReadXml(record, "<Root pluginPropIndex=\"1\" paramIndex=\"2\"/>"));
    EXPECT_EQ(record.curve, 0);
    // paramIndex is absent, and a record read from a complete stream cannot do without it.
    EXPECT_FALSE(ReadXml(record, "<Root pluginPropIndex=\"1\" max=\"0.5\"/>"));
}

TEST(ParamsMappingTable, PartialStreamsKeepWhatTheyDoNotMention)
{
    CParamsMappingTable table(2);
    table.GetMap()[0].params = {MappingRecord(1, 4, 0.25, 0.75, 3), MappingRecord(2, 5)};
    table.GetMap()[0].refIndex = 1;
    table.GetMap()[1].params = {MappingRecord(0, 9)};

    CParamsMappingTable expected(table);
    // The copy is taken before the read and shares nothing with the table, so it holds the old
    // values plus the one expected change.
    expected.GetMap()[0].params[0].max = 0.5;
    // No "mCount", no "pCount", no "refIndex", no "min": only "max" of record 0 changes.
    EXPECT_TRUE(ReadXml(table, "<Root><map><m0><p0 max=\"0.5\"/></m0></map></Root>", true));
    EXPECT_TRUE(table.Equals(expected));
    // A partial stream without the map at all changes nothing and succeeds.
    EXPECT_TRUE(ReadXml(table, "<Root/>", true));
    EXPECT_TRUE(table.Equals(expected));
    // A complete one fails.
    EXPECT_FALSE(ReadXml(table, "<Root/>"));
    EXPECT_TRUE(table.Equals(expected));
}

TEST(ParamsMappingTable, RefusedCountsFailAndLeaveTheTableUnchanged)
{
    const CParamsMappingTable original = ThreeRecordTable();
    const char* documents[] = {
        "<Root><map mCount=\"-1\"/></Root>",
        "<Root><map mCount=\"4097\"/></Root>",
        "<Root><map mCount=\"2000000000\"/></Root>",
        // The first mapping reads, the second's record count is refused: nothing changes.
        "<Root><map mCount=\"2\"><m0 pCount=\"0\"/><m1 pCount=\"-5\"/></map></Root>",
        "<Root><map mCount=\"1\"><m0 pCount=\"100000\"/></map></Root>",
    };
    for (const char* document : documents)
    {
        // The limits hold for partial streams as well. Each pass starts from a fresh copy, so one
        // document cannot affect the next.
        for (const bool partial : {false, true})
        {
            CParamsMappingTable table = original;
            EXPECT_FALSE(ReadXml(table, document, partial)) << document;
            EXPECT_TRUE(table.Equals(original)) << document;
        }
    }
    // A mapping read by itself keeps the same rule: 5000 records are refused, and its three
    // records and refIndex 2 stay.
    CMapping mapping = original.GetMap()[0];
    EXPECT_FALSE(ReadXml(mapping, "<Root pCount=\"5000\"/>"));
    EXPECT_EQ(mapping, original.GetMap()[0]);
    // The largest accepted count reads.
    CParamsMappingTable big;
    // 4096 is accepted and 4097 above is refused, so the limit is inclusive. The document has no
    // mapping elements; in a partial stream the count alone sizes the table.
    EXPECT_TRUE(ReadXml(big, "<Root><map mCount=\"4096\"/></Root>", true));
    EXPECT_EQ(big.GetMap().size(), 4096u);
}

TEST(ParamsMappingTable, EqualsComparesEveryFieldInOrderAndClonesDeeply)
{
    const CParamsMappingTable base = ThreeRecordTable();
    const std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> clone(base.Clone());
    EXPECT_TRUE(clone->Equals(base));
    EXPECT_TRUE(base.Equals(*clone));

    using CEdit = void (*)(CParamsMappingTable&);
    // Each edit changes one thing that Equals has to notice. The swap leaves refIndex at 2, so
    // only the order of the records differs, and emplace_back only takes the number of mappings
    // from 1 to 2.
    const CEdit edits[] = {
        [](CParamsMappingTable& t) { t.GetMap()[0].params[1].pluginPropIndex = 5; },
        [](CParamsMappingTable& t) { t.GetMap()[0].params[1].paramIndex = 5; },
        [](CParamsMappingTable& t) { t.GetMap()[0].params[1].min = 0.5; },
        [](CParamsMappingTable& t) { t.GetMap()[0].params[1].max = 0.5; },
        [](CParamsMappingTable& t) { t.GetMap()[0].params[1].curve = 5; },
        [](CParamsMappingTable& t) { t.GetMap()[0].refIndex = 0; },
        [](CParamsMappingTable& t) { std::swap(t.GetMap()[0].params[0], t.GetMap()[0].params[1]); },
        [](CParamsMappingTable& t) { t.GetMap().emplace_back(); },
    };
    for (const CEdit edit : edits)
    {
        // A fresh clone for each edit keeps the edits from adding up. The unique_ptr owns it; the
        // pointer from GetInterface is the same object under its concrete type and must not be
        // deleted.
        const std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> owned(clone->Clone());
        auto* changed = static_cast<CParamsMappingTable*>(owned->GetInterface(kMappingTableId));
        ASSERT_NE(changed, nullptr);
        edit(*changed);
        EXPECT_FALSE(changed->Equals(base));
        EXPECT_TRUE(clone->Equals(base)); // the edit reached no other copy
    }
    EXPECT_FALSE(base.Equals(Orvel::DataModel::Objects::CEmptyDynamicPropertyValue()));
}

TEST(ParamsMappingTable, ResponseCurves)
{
    // About 0.7071, which puts the two expected values of curve 4 at about 0.1464 and 0.8536,
    // mirrored around 0.5.
    const double h = std::sqrt(0.5);
    struct SCurve
    {
        int curve;
        double x, current, expected;
    };
    // Curves 5 to 7 also depend on the current value. Curve 5 at 0.5 gives 0.75 when the current
    // value is 0.5 but 0.25 at 0.49, so 0.5 itself belongs to the upper side. Curve 7 at 0.25
    // gives 0.75 or 0.25 in the same way. The unknown curves 8 and -1 return x unchanged.
    const SCurve cases[] = {
        {0, 0.3, 0.0, 0.3},
        {1, 0.25, 0.0, 0.5},
        {2, 0.75, 0.0, 0.5},
        {3, 0.5, 0.0, 0.5},
        {3, 0.875, 0.0, 0.75},
        {3, 0.125, 0.0, 0.25},
        {4, 0.25, 0.0, (1.0 - h) * 0.5},
        {4, 0.75, 0.0, (h + 1.0) * 0.5},
        {5, 0.5, 0.5, 0.75},
        {5, 0.5, 0.49, 0.25},
        {6, 0.75, 0.9, 0.75},
        {6, 0.75, 0.1, 0.25},
        {7, 0.25, 0.5, 0.75},
        {7, 0.25, 0.0, 0.25},
        {8, 0.3, 0.9, 0.3},
        {-1, 0.6, 0.1, 0.6},
    };
    for (const SCurve& c : cases)
        EXPECT_NEAR(ApplyMappingCurve(c.curve, c.x, c.current), c.expected, 1e-12)
            << "curve " << c.curve << " at " << c.x << ", current " << c.current;
}

} // namespace
