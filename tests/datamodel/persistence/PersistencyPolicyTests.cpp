/*
 * Checks how a persistency policy decides whether a described object is written and read back in a
 * given context. A test builds a description with MakeInfo, whose callback fills the metadata, and
 * a context with MakeContext, then asks the policy and compares the answers with expected values.
 * The decisions draw on three kinds of metadata: a persistent flag, a list of context names, and a
 * lock with a context list of its own. The list matching is also checked directly, as is the
 * shared default policy when several threads ask for it at once.
 */
#include "datamodel/persistence/PersistencyPolicy.h"

#include "core/objects/NamedAttributes.h"
#include "datamodel/description/ObjectInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::DataModel::CDataModelPersistencyPolicy;
using Orvel::DataModel::CObjectInfo;
using Orvel::DataModel::GetDefaultPersistencyPolicy;
using Orvel::DataModel::MatchesContextList;
using Orvel::DataModel::Objects::CMTSharedMetadata;

using MetadataSetup = std::function<void(CMTSharedMetadata&)>;

// A description whose metadata the setup fills (no setup: no metadata at all).
std::unique_ptr<CObjectInfo> MakeInfo(const MetadataSetup& setup)
{
    // With no setup, GetUserData has nothing attached to return, which is a different case from
    // metadata that holds no parameters.
    auto info = std::make_unique<CObjectInfo>("object");
    if (setup)
    {
        // The metadata is filled before it is attached, and this function keeps no handle to it;
        // callers reach it again through the description.
        auto* metadata = new CMTSharedMetadata();
        setup(*metadata);
        info->AttachUserData(metadata, true);
    }
    return info;
}

// "ApplicativeContext" = the name; null gives a set without that attribute.
CNamedAttributes MakeContext(const char* name)
{
    CNamedAttributes context;
    if (name != nullptr)
        context.SetValue("ApplicativeContext", name);
    return context;
}

// One row of the decision table: the label serves only the failure trace, saved is the answer
// expected from ShouldSave and restored the one from ShouldRestore. The two differ only in rows
// where a lock holds.
struct PolicyCase
{
    const char* label;
    MetadataSetup setup;
    const char* context; // null: context attributes without "ApplicativeContext"
    bool saved;
    bool restored;
};

// The lambda keeps the pointer and not the text, so the list must outlive the returned setup.
// String literals, as passed here, do.
MetadataSetup PersistenceContext(const char* list)
{
    return [list](CMTSharedMetadata& m) { m.AddPersistenceContextParam(list); };
}

TEST(PersistencyPolicyTests, DecisionsPerContext)
{
    // In the table this setup refuses both saving and restoring, even in a context set that
    // carries no name.
    const MetadataSetup notPersistent = [](CMTSharedMetadata& m) { m.AddPersistentParam(false); };
    // A lock without a context list holds in Preset but not in Init, in Undo or without a context
    // name, as the "locked" rows show.
    const MetadataSetup locked = [](CMTSharedMetadata& m) { m.AddLockedParam(); };
    // A lock list replaces the built-in choice of contexts: "-Init" means everywhere but Init, so
    // restoring in Undo is now refused, although a plain lock allows it.
    const MetadataSetup lockedButInit = [](CMTSharedMetadata& m)
    {
        m.AddLockedParam();
        m.AddLockContextParam("-Init");
    };
    // An empty list matches no name, so the lock does not hold even in Preset.
    const MetadataSetup lockedNowhere = [](CMTSharedMetadata& m)
    {
        m.AddLockedParam();
        m.AddLockContextParam("");
    };
    // A lock value of 0.5 does not count as locked: the last row expects a restore in Preset.
    const MetadataSetup halfLocked = [](CMTSharedMetadata& m)
    { m.AddLockedParamWithDefault(false)->SetValue(0.5); };

    // Only the first character of a list selects exclusion. "-Undo" accepts Init and refuses Undo,
    // while in "Init;-Undo" the second item is plain text, so the context literally named "-Undo"
    // matches and "Undo" does not. Items are compared whole, with letter case and spaces counting.
    // Without a context name the list is not applied, which is why even the empty list then gives
    // true. Locks affect restoring only; saved stays true in the locked rows.
    const PolicyCase cases[] = {
        {"no metadata", nullptr, "Init", true, true},
        {"no metadata", nullptr, "Preset", true, true},
        {"no metadata", nullptr, "Undo", true, true},
        {"persistent 0", notPersistent, "Init", false, false},
        {"persistent 0", notPersistent, "Preset", false, false},
        {"persistent 0", notPersistent, nullptr, false, false},
        {"Preset;Undo", PersistenceContext("Preset;Undo"), "Init", false, false},
        {"Preset;Undo", PersistenceContext("Preset;Undo"), "Preset", true, true},
        {"Preset;Undo", PersistenceContext("Preset;Undo"), "Undo", true, true},
        {"Preset;Undo", PersistenceContext("Preset;Undo"), nullptr, true, true},
        {"-Undo", PersistenceContext("-Undo"), "Init", true, true},
        {"-Undo", PersistenceContext("-Undo"), "Preset", true, true},
        {"-Undo", PersistenceContext("-Undo"), "Undo", false, false},
        {"+Init", PersistenceContext("+Init"), "Init", true, true},
        {"+Init", PersistenceContext("+Init"), "Preset", false, false},
        {"Init;-Undo", PersistenceContext("Init;-Undo"), "Init", true, true},
        {"Init;-Undo", PersistenceContext("Init;-Undo"), "Undo", false, false},
        {"Init;-Undo", PersistenceContext("Init;-Undo"), "-Undo", true, true},
        {"empty list", PersistenceContext(""), "Init", false, false},
        {"empty list", PersistenceContext(""), "Preset", false, false},
        {"empty list", PersistenceContext(""), nullptr, true, true},
        {"only -", PersistenceContext("-"), "Undo", true, true},
        {"prefix", PersistenceContext("Preset"), "Pre", false, false},
        {"letter case", PersistenceContext("Preset"), "preset", false, false},
        {"leading space", PersistenceContext("Init; Preset"), "Preset", false, false},
        {"context is one item", PersistenceContext("Preset"), "Preset;Undo", false, false},
        {"locked", locked, "Init", true, true},
        {"locked", locked, "Preset", true, false},
        {"locked", locked, "Undo", true, true},
        {"locked", locked, nullptr, true, true},
        {"locked but Init", lockedButInit, "Init", true, true},
        {"locked but Init", lockedButInit, "Preset", true, false},
        {"locked but Init", lockedButInit, "Undo", true, false},
        {"lock context empty", lockedNowhere, "Preset", true, true},
        {"locked 0.5", halfLocked, "Preset", true, true},
    };
    const CDataModelPersistencyPolicy policy;
    for (const PolicyCase& c : cases)
    {
        // Adding a null pointer to a std::string is undefined behaviour, so a row without a
        // context needs the substitute text.
        SCOPED_TRACE(std::string(c.label) + " in " + (c.context != nullptr ? c.context : "(none)"));
        const auto info = MakeInfo(c.setup);
        const CNamedAttributes context = MakeContext(c.context);
        // Starts as true so that the check below proves ShouldSave wrote false, and did not merely
        // leave the variable alone.
        bool skip = true;
        EXPECT_EQ(policy.ShouldSave(&context, info.get(), &skip), c.saved);
        EXPECT_FALSE(skip);
        // The skip output is optional: passing null must give the same decision.
        EXPECT_EQ(policy.ShouldSave(&context, info.get(), nullptr), c.saved);
        EXPECT_EQ(policy.ShouldRestore(&context, info.get()), c.restored);
    }
}

// With no attribute set at all, neither the lock nor the empty context list can refuse, but the
// persistent flag still does. A null description counts as one without restrictions.
TEST(PersistencyPolicyTests, NullContextSetAppliesNoLockAndNoContextList)
{
    const CDataModelPersistencyPolicy policy;
    const auto locked = MakeInfo([](CMTSharedMetadata& m) { m.AddLockedParam(); });
    const auto notPersistent = MakeInfo([](CMTSharedMetadata& m) { m.AddPersistentParam(false); });
    const auto emptyList = MakeInfo(PersistenceContext(""));
    EXPECT_TRUE(policy.ShouldRestore(nullptr, locked.get()));
    EXPECT_FALSE(policy.ShouldRestore(nullptr, notPersistent.get()));
    EXPECT_TRUE(policy.ShouldRestore(nullptr, emptyList.get()));
    EXPECT_TRUE(policy.ShouldSave(nullptr, nullptr, nullptr));
    EXPECT_TRUE(policy.ShouldRestore(nullptr, nullptr));
}

// IsPersistent takes the context name itself instead of an attribute set. A null name bypasses the
// list, so the "Undo" list refuses "Preset" but accepts null; the lock added beside it changes
// none of these answers.
TEST(PersistencyPolicyTests, IsPersistentIgnoresLocksAndUsesTheGivenName)
{
    const CDataModelPersistencyPolicy policy;
    const auto undoOnly = MakeInfo(
        [](CMTSharedMetadata& m)
        {
            m.AddPersistenceContextParam("Undo");
            m.AddLockedParam();
        });
    const auto notPersistent = MakeInfo([](CMTSharedMetadata& m) { m.AddPersistentParam(false); });
    EXPECT_TRUE(policy.IsPersistent(undoOnly.get(), nullptr));
    EXPECT_TRUE(policy.IsPersistent(undoOnly.get(), "Undo"));
    EXPECT_FALSE(policy.IsPersistent(undoOnly.get(), "Preset"));
    EXPECT_FALSE(policy.IsPersistent(notPersistent.get(), nullptr));
    EXPECT_FALSE(policy.IsPersistent(notPersistent.get(), "Init"));
    EXPECT_TRUE(policy.IsPersistent(nullptr, "Init"));
}

TEST(PersistencyPolicyTests, LockedItemIsNeitherWrittenNorReadWhereTheLockHolds)
{
    const CDataModelPersistencyPolicy policy;
    // The value of "locked" is not consulted: an unlocked item is still held back.
    const auto info = MakeInfo([](CMTSharedMetadata& m) { m.AddLockedParamWithDefault(false); });
    // The pointer belongs to the description, so info has to stay alive while the item checks use
    // it.
    const auto* metadata = info->GetUserData();
    const CNamedAttributes preset = MakeContext("Preset");
    const CNamedAttributes undo = MakeContext("Undo");
    // A lock without a list holds in Preset, so the "locked" item itself is held back there in
    // both directions. In Undo, or with no context set, it is written; other items such as
    // "persistent" are not affected.
    EXPECT_FALSE(policy.ShouldSaveMetadataItem(&preset, metadata, "locked"));
    EXPECT_FALSE(policy.ShouldRestoreMetadataItem(&preset, metadata, "locked"));
    EXPECT_TRUE(policy.ShouldSaveMetadataItem(&undo, metadata, "locked"));
    EXPECT_TRUE(policy.ShouldSaveMetadataItem(&preset, metadata, "persistent"));
    EXPECT_TRUE(policy.ShouldSaveMetadataItem(nullptr, metadata, "locked"));
}

// ShouldSave still answers true for such an object; the wish to leave out a default value is
// reported only through skip. An incremental save, marked by "true" or "1", turns it off, while
// "TRUE" is not recognised and is handled as a full save.
TEST(PersistencyPolicyTests, SkipIfDefaultOnlyInFullSaves)
{
    const CDataModelPersistencyPolicy policy;
    const auto skipping = MakeInfo([](CMTSharedMetadata& m) { m.AddPersistentWhenDefaultParam(false); });
    const auto keeping = MakeInfo([](CMTSharedMetadata& m) { m.AddPersistentWhenDefaultParam(true); });
    const struct
    {
        const char* incremental; // null: no attribute
        const CObjectInfo* info;
        bool skip;
    } cases[] = {
        {nullptr, skipping.get(), true}, {"false", skipping.get(), true}, {"true", skipping.get(), false},
        {"1", skipping.get(), false},    {"TRUE", skipping.get(), true},  {nullptr, keeping.get(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.incremental != nullptr ? c.incremental : "(none)");
        CNamedAttributes context = MakeContext("Preset");
        if (c.incremental != nullptr)
            context.SetValue("Incremental", c.incremental);
        // Starts at the opposite of the expected value, so a call that never writes skip fails the
        // check.
        bool skip = !c.skip;
        EXPECT_TRUE(policy.ShouldSave(&context, c.info, &skip));
        EXPECT_EQ(skip, c.skip);
    }
    // A missing context set counts as a full save, because nothing marks it as incremental.
    bool skip = false;
    EXPECT_TRUE(policy.ShouldSave(nullptr, skipping.get(), &skip));
    EXPECT_TRUE(skip);
}

TEST(PersistencyPolicyTests, ContextListGrammar)
{
    // Shows the edges of the matching: "-" alone excludes nothing and so accepts even an empty
    // name, whereas "+" alone accepts nothing. The empty item after "Init;" does not match an
    // empty name, and a null name or null list gives false.
    const struct
    {
        const char* name;
        const char* list;
        bool matches;
    } cases[] = {
        {"Init", "Init", true},   {"Init", "+Init", true},
        {"Init", "-Init", false}, {"Undo", "-Init", true},
        {"Init", "", false},      {"Init", "-", true},
        {"Init", "+", false},     {"", "-", true},
        {"", "Init;", false},     {nullptr, "Init", false},
        {"B", "A;B;C", true},     {"-B", "A;-B", true},
        {"Init", "Init;;", true}, {"Init", "Initial", false},
        {"Init", nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " in " +
                     (c.list != nullptr ? c.list : "(null)"));
        EXPECT_EQ(MatchesContextList(c.name, c.list), c.matches);
    }
}

TEST(PersistencyPolicyTests, SharedPolicyIsOneInstanceEvenWhenFirstCallsRace)
{
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<Orvel::DataModel::IDataModelPersistencyPolicy*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetDefaultPersistencyPolicy(); });
    // Joining first makes the writes of the threads visible to the comparisons below.
    for (std::thread& thread : threads)
        thread.join();
    for (auto* policy : seen)
        EXPECT_EQ(policy, seen[0]);
    // Needed besides the equality checks, which would also pass if each thread had received null.
    EXPECT_NE(seen[0], nullptr);
}

} // namespace
