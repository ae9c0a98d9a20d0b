/*
 * Checks a routing table that holds MIDI connections as a sorted list and lets a source and
 * destination pair have either one all-channels route (channel 0) or routes for single channels.
 * The tests fill tables through AddConnection, fetch the list through RoutesOf and compare it
 * whole, so order counts as much as content. Removal takes patterns in which -1, or channel 0,
 * matches anything. The stream tests feed XML built by RouteElement to the reader, which
 * overwrites entries by position, adjusts the length to cCount and then sorts.
 */
#include "pluginhost/MIDIRoutingTable.h"

#include "core/objects/ObjectsFactory.h"
#include "tests/pluginhost/TableStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::MIDI::CMIDIRoutingTable;
using CRoute = CMIDIRoutingTable::MIDIConnection;

constexpr char kRoutingTableId[] = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";
constexpr char kRoutingValueCategory[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

std::vector<CRoute> RoutesOf(const CMIDIRoutingTable& table)
{
    return table.GetConnections();
}

// The index becomes part of the element name (c0, c1, ...), so callers number elements from 0 in
// list order. All five attributes are written, which a complete, non-partial read needs.
std::string RouteElement(int index, const CRoute& c)
{
    return "<c" + std::to_string(index) + " sourceType=\"" + std::to_string(c.sourceType) + "\" sourceIndex=\"" +
           std::to_string(c.sourceIndex) + "\" destinationType=\"" + std::to_string(c.destinationType) +
           "\" destinationIndex=\"" + std::to_string(c.destinationIndex) + "\" channel=\"" +
           std::to_string(c.channel) + "\"/>";
}

TEST(MIDIRoutingTable, EmptyTableWritesNoConnectionsAndIsRegisteredByItsIdentifiers)
{
    const CMIDIRoutingTable table;
    EXPECT_NE(WrittenXml(table).find("<Root><connections cCount=\"0\"/></Root>"), std::string::npos)
        << WrittenXml(table);
    // The table answers to its type identifier with its own address; the category is only a
    // factory key, so asking for it gives null.
    EXPECT_EQ(table.GetConstInterface(kRoutingTableId), &table);
    EXPECT_EQ(table.GetConstInterface(kRoutingValueCategory), nullptr);

    ASSERT_TRUE(Orvel::Runtime::IsObjectFactoryRegistered(kRoutingTableId, kRoutingValueCategory));
    // The factory hands back an untyped pointer, which is cast to the interface, and the
    // unique_ptr then owns the object.
    std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> created(
        static_cast<Orvel::DataModel::Objects::IDynamicPropertyValue*>(
            Orvel::Runtime::CreateRuntimeObject(kRoutingTableId, kRoutingValueCategory)));
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeId(), kRoutingTableId);
    EXPECT_TRUE(created->Equals(table));
    // Both keys have to match: the right class under a wrong category creates nothing.
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject(kRoutingTableId, kRoutingTableId), nullptr);
}

TEST(MIDIRoutingTable, AddingKeepsConnectionsUniqueSortedAndChannelsExclusive)
{
    CMIDIRoutingTable table;
    // Traces one pair through the channel rule: 0 is stored, a second 0 is a duplicate and returns
    // false, 5 replaces 0, 3 joins 5 and sorts before it, and a new 0 replaces both.
    EXPECT_TRUE(table.AddConnection(CRoute(0, 2, 1, 0, 0)));
    EXPECT_FALSE(table.AddConnection(CRoute(0, 2, 1, 0, 0)));
    EXPECT_TRUE(table.AddConnection(CRoute(0, 2, 1, 0, 5)));
    EXPECT_EQ(RoutesOf(table), std::vector<CRoute>{CRoute(0, 2, 1, 0, 5)});
    EXPECT_TRUE(table.AddConnection(CRoute(0, 2, 1, 0, 3)));
    EXPECT_EQ(RoutesOf(table), (std::vector<CRoute>{CRoute(0, 2, 1, 0, 3), CRoute(0, 2, 1, 0, 5)}));
    EXPECT_TRUE(table.AddConnection(CRoute(0, 2, 1, 0, 0)));
    EXPECT_EQ(RoutesOf(table), std::vector<CRoute>{CRoute(0, 2, 1, 0, 0)});

    // Each entry has -1 in a different field. Since -1 is a wildcard in removal patterns, a stored
    // route may not contain it when added this way; a refusal also leaves the list as it was.
    const CRoute refused[] = {CRoute(-1, 2, 1, 0, 0), CRoute(0, -1, 1, 0, 0), CRoute(0, 2, -1, 0, 0),
                              CRoute(0, 2, 1, -1, 0), CRoute(0, 2, 1, 0, -1)};
    for (const CRoute& r : refused)
    {
        EXPECT_FALSE(table.AddConnection(r));
        EXPECT_EQ(RoutesOf(table), std::vector<CRoute>{CRoute(0, 2, 1, 0, 0)});
    }

    // Four additions leave three routes. They are ordered by source type first and then by source
    // index, whatever the order of insertion.
    CMIDIRoutingTable sorted;
    sorted.AddConnection(CRoute(1, 0, 0, 1, 0));
    sorted.AddConnection(CRoute(0, 1, 1, 0, 0));
    sorted.AddConnection(CRoute(0, 1, 1, 0, 2)); // replaces the all-channels route of that pair
    sorted.AddConnection(CRoute(0, 0, 1, 4, 0));
    EXPECT_EQ(RoutesOf(sorted), (std::vector<CRoute>{CRoute(0, 0, 1, 4, 0), CRoute(0, 1, 1, 0, 2),
                                                     CRoute(1, 0, 0, 1, 0)}));
}

TEST(MIDIRoutingTable, RemovesEveryConnectionThePatternMatches)
{
    CMIDIRoutingTable table;
    for (const CRoute& r : {CRoute(0, 0, 1, 3, 0), CRoute(0, 1, 1, 3, 4), CRoute(0, 1, 1, 2, 0),
                            CRoute(1, 3, 0, 0, 0), CRoute(0, 2, 1, 3, 7)})
        table.AddConnection(r);

    struct SPattern
    {
        CRoute pattern;
        std::vector<CRoute> left;
    };
    // The first pattern ignores source index and channel, so it removes the routes on channels 0,
    // 4 and 7 that end at (1, 3). The second names channel 4 and removes that route alone: an
    // all-channels route does not match a pattern for one channel.
    const SPattern cases[] = {
        {CRoute(0, -1, 1, 3, 0), {CRoute(0, 1, 1, 2, 0), CRoute(1, 3, 0, 0, 0)}},
        {CRoute(0, -1, 1, 3, 4), {CRoute(0, 0, 1, 3, 0), CRoute(0, 1, 1, 2, 0), CRoute(0, 2, 1, 3, 7),
                                  CRoute(1, 3, 0, 0, 0)}},
        {CRoute(-1, -1, -1, -1, 0), {}},
        {CRoute(1, 3, 0, -1, 0), {CRoute(0, 0, 1, 3, 0), CRoute(0, 1, 1, 2, 0), CRoute(0, 1, 1, 3, 4),
                                  CRoute(0, 2, 1, 3, 7)}},
    };
    for (const SPattern& c : cases)
    {
        CMIDIRoutingTable copy(table);
        EXPECT_TRUE(copy.RemoveConnections(c.pattern));
        EXPECT_EQ(RoutesOf(copy), c.left);
        // A repeated removal finds nothing left to match, and false reports that the list did not
        // change.
        EXPECT_FALSE(copy.RemoveConnections(c.pattern));
    }
    // Each case worked on its own copy, so the source table still has its five routes.
    EXPECT_EQ(RoutesOf(table).size(), 5u);
}

TEST(MIDIRoutingTable, ReadsOverTheCurrentConnectionsAndSortsThem)
{
    CMIDIRoutingTable table;
    table.AddConnection(CRoute(0, 0, 1, 0, 0));
    table.AddConnection(CRoute(0, 5, 1, 0, 0));
    table.AddConnection(CRoute(1, 0, 0, 0, 0));

    // The written form reads back equal.
    CMIDIRoutingTable reread;
    // The target starts empty, so all three routes are appended here, while the cases below read
    // over existing ones.
    ASSERT_TRUE(ReadXml(reread, WrittenXml(table)));
    EXPECT_TRUE(reread.Equals(table));

    // Fewer elements: the rest goes; the read ones are sorted (duplicates are not the reader's business).
    CMIDIRoutingTable fewer(table);
    EXPECT_TRUE(ReadXml(fewer, "<Root><connections cCount=\"2\">" + RouteElement(0, CRoute(1, 1, 0, 0, 0)) +
                                   RouteElement(1, CRoute(0, 3, 1, 0, 0)) + "</connections></Root>"));
    EXPECT_EQ(RoutesOf(fewer), (std::vector<CRoute>{CRoute(0, 3, 1, 0, 0), CRoute(1, 1, 0, 0, 0)}));

    // More elements: appended only while every read succeeds.
    struct SMoreCase
    {
        std::string elements;
        // The first flag is handed to ReadXml and allows missing attributes; the second is the
        // return value expected from it.
        bool partial, result;
        std::vector<CRoute> routes;
    };
    const std::string four = RouteElement(0, CRoute(0, 0, 1, 0, 0)) + RouteElement(1, CRoute(0, 5, 1, 0, 0)) +
                             RouteElement(2, CRoute(1, 0, 0, 0, 0)) + RouteElement(3, CRoute(0, 9, 1, 1, 2));
    // The table has three routes and the count asks for six. In complete mode c3 is appended, c4
    // fails for its missing attributes and c5 is never reached, yet the four routes read so far
    // stay, sorted. In partial mode c4 keeps the defaults of a new route, -1 for the missing
    // fields and 0 for the channel.
    const SMoreCase cases[] = {
        {four + "<c4 sourceType=\"1\"/>" + RouteElement(5, CRoute(0, 1, 1, 1, 0)), false, false,
         {CRoute(0, 0, 1, 0, 0), CRoute(0, 5, 1, 0, 0), CRoute(0, 9, 1, 1, 2), CRoute(1, 0, 0, 0, 0)}},
        {four + "<c4 sourceType=\"1\"/>" + RouteElement(5, CRoute(0, 1, 1, 1, 0)), true, true,
         {CRoute(0, 0, 1, 0, 0), CRoute(0, 1, 1, 1, 0), CRoute(0, 5, 1, 0, 0), CRoute(0, 9, 1, 1, 2),
          CRoute(1, -1, -1, -1, 0), CRoute(1, 0, 0, 0, 0)}},
    };
    for (const SMoreCase& c : cases)
    {
        CMIDIRoutingTable more(table);
        EXPECT_EQ(ReadXml(more, "<Root><connections cCount=\"6\">" + c.elements + "</connections></Root>", c.partial),
                  c.result);
        EXPECT_EQ(RoutesOf(more), c.routes) << c.partial;
    }

    // Without a count: a complete stream fails unchanged, a partial one reads over the current length.
    CMIDIRoutingTable noCount(table);
    EXPECT_FALSE(ReadXml(noCount, "<Root><connections>" + RouteElement(0, CRoute(1, 7, 0, 0, 0)) +
                                      "</connections></Root>"));
    EXPECT_TRUE(noCount.Equals(table));
    EXPECT_TRUE(ReadXml(noCount, "<Root><connections><c0 sourceIndex=\"7\"/></connections></Root>", true));
    // Only the source index of the first route was given, so (0, 0, 1, 0, 0) became (0, 7, 1, 0,
    // 0) and kept its other fields. It then moved behind (0, 5, 1, 0, 0), because sorting follows
    // a partial read too.
    EXPECT_EQ(RoutesOf(noCount), (std::vector<CRoute>{CRoute(0, 5, 1, 0, 0), CRoute(0, 7, 1, 0, 0),
                                                       CRoute(1, 0, 0, 0, 0)}));
}

TEST(MIDIRoutingTable, RefusedCountsFailAndLeaveTheTableUnchanged)
{
    CMIDIRoutingTable table;
    table.AddConnection(CRoute(0, 0, 1, 0, 0));
    table.AddConnection(CRoute(1, 0, 0, 0, 0));
    // The count is checked before any route is touched: the valid c0 element would otherwise
    // overwrite the first entry. Partial mode does not relax this check.
    for (const char* count : {"-1", "4097", "2147483647"})
    {
        for (const bool partial : {false, true})
        {
            CMIDIRoutingTable read(table);
            EXPECT_FALSE(ReadXml(read, std::string("<Root><connections cCount=\"") + count + "\">" +
                                           RouteElement(0, CRoute(0, 3, 1, 3, 0)) + "</connections></Root>",
                                 partial))
                << count;
            EXPECT_TRUE(read.Equals(table)) << count;
        }
    }
}

TEST(MIDIRoutingTable, EqualsComparesListsAndRefusesOtherTypes)
{
    CMIDIRoutingTable a;
    a.AddConnection(CRoute(0, 0, 1, 0, 0));
    const std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> clone(a.Clone());
    EXPECT_TRUE(clone->Equals(a));
    a.AddConnection(CRoute(0, 0, 1, 0, 3));
    EXPECT_FALSE(clone->Equals(a)); // deep: the clone kept its own list
    CMIDIRoutingTable b;
    b.AddConnection(CRoute(0, 0, 1, 0, 3));
    // Equality looks at the resulting list and not at how it came about: a reached channel 3 by
    // replacing channel 0, b added it directly.
    EXPECT_TRUE(b.Equals(a));
    EXPECT_FALSE(a.Equals(Orvel::DataModel::Objects::CEmptyDynamicPropertyValue()));
}

} // namespace
