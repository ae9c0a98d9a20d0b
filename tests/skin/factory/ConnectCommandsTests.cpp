/*
 * Checks commands that find a model object by identifier and hand it to a target's method, with
 * the lookup happening at execution rather than at construction. The tests queue commands in the
 * fixture's list, run them through RunAll and then compare what the targets received and which
 * lines the log holds. Declaring objects may write to the same log, so tests that declare objects
 * first clear it before the run. Links, recorders and groups are locals that the commands point
 * to, so they have to live until the run is over.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "datamodel/capture/links/CaptureObjectLink.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using Orvel::Skin::Testing::Messages;

// Runs every command whatever the results before it, as the build does, and
// answers the combined result.
bool RunAll(std::list<Core::TIReturnCommand<bool>*>& commands)
{
    bool result = true;
    // Execute stands to the left of && so that an earlier false cannot short-circuit it. With
    // results true, false, true the value goes true, false, false, and all three commands have
    // run.
    for (Core::TIReturnCommand<bool>* command : commands)
        result = command->Execute() && result;
    // The list holds raw pointers made with new, and this leaves it empty, so a caller can fill it
    // again at once. A pointer to a queued command must not be used after this call.
    ClearOwnedCommandList(commands);
    return result;
}

// A target whose operation takes the source by reference and records it.
class CRecorder
{
public:
    // Keeps the address instead of a copy, so a test can check that the very object it declared
    // arrived. The entries are valid only as long as those objects live.
    void Take(const IConstCaptureParam& param) { taken.push_back(&param); }
    std::vector<const IConstCaptureParam*> taken;
};

class ConnectCommands : public ::testing::Test
{
protected:
    CCaptureParam m_gain;
    CCaptureParam m_level;
    CCaptureString m_name;
    CSkinCollection m_voices{"voices"};
    // The model detaches from its objects on destruction: they outlive it.
    CoreUtilities::CMemMessageLog m_log;
    CSkinModel m_model{nullptr, nullptr, nullptr, &m_log};
    // Bound to the dictionary inside m_model, so it has to stay declared after the model: members
    // are initialised in declaration order.
    const Runtime::IConstAppObjectsDictionary& m_objects = *m_model.GetObjects();
    std::list<Core::TIReturnCommand<bool>*> m_commands;

    // Matters when an ASSERT leaves a test before RunAll. The destructor body runs before any
    // member is destroyed, so the commands go while the dictionary they refer to still exists.
    ~ConnectCommands() override { ClearOwnedCommandList(m_commands); }
};

TEST_F(ConnectCommands, BindObjectsDeclaredAfterTheCommandsWereQueued)
{
    using CLink = DataModel::Objects::CCaptureParamLink;
    using CBase = DataModel::TBaseCaptureObjectLink<IConstCaptureParam, ICaptureParam>;
    CLink link;
    CRecorder recorder;
    // Neither name is declared yet. Queuing has to succeed regardless, because a missing
    // identifier may only count as an error once the command executes.
    m_commands.push_back(
        new TConnectCommand<CLink, IConstCaptureParam>(m_objects, &link, &CBase::SetSource, "gain"));
    m_commands.push_back(
        new TConnectCommand<CLink, ICaptureParam>(m_objects, &link, &CBase::SetTarget, "level"));
    m_commands.push_back(new TConnectByRefCommand<CRecorder, IConstCaptureParam>(m_objects, &recorder,
                                                                                 &CRecorder::Take, "gain"));

    // Declared after the bindings, as a later element or file would.
    ASSERT_TRUE(m_model.AddObject("gain", &m_gain, nullptr, 0));
    ASSERT_TRUE(m_model.AddObject("level", &m_level, nullptr, 0));
    m_log.Clear();

    EXPECT_TRUE(RunAll(m_commands));
    EXPECT_TRUE(m_commands.empty());
    // The casts give both sides the same interface type, so the comparison is about the identity
    // of the object, not its value.
    EXPECT_EQ(link.GetSource(), static_cast<IConstCaptureParam*>(&m_gain));
    EXPECT_EQ(link.GetTarget(), static_cast<ICaptureParam*>(&m_level));
    EXPECT_EQ(recorder.taken, std::vector<const IConstCaptureParam*>{&m_gain});
    EXPECT_TRUE(Messages(m_log).empty());
}

TEST_F(ConnectCommands, FailedBindingsLogOnceFailTheRunAndLeaveTheOthersBound)
{
    ASSERT_TRUE(m_model.AddObject("gain", &m_gain, nullptr, 0));
    ASSERT_TRUE(m_model.AddObject("name", &m_name, nullptr, 0));
    m_log.Clear();
    using CLink = DataModel::Objects::CCaptureParamLink;
    using CBase = DataModel::TBaseCaptureObjectLink<IConstCaptureParam, ICaptureParam>;

    // One row per binding outcome. `from` goes to the link's source, `to` to its target, and
    // `required` applies to the source command alone; `lines` is the complete log expected, so an
    // extra message fails the row too.
    struct SCase
    {
        const char* label;
        const char* from;
        const char* to;
        bool required;
        bool result;
        std::vector<std::string> lines;
    };
    // In the "misspelt source" row, "gian" is not in the dictionary: the first command logs its
    // line and fails, the other two still bind, and the run ends false with exactly one line. In
    // the last row "name" exists but is a string; since the source is optional there, the run
    // stays true and silent, and the source stays null.
    const SCase cases[] = {
        {"both found", "gain", "gain", true, true, {}},
        {"misspelt source",
         "gian",
         "gain",
         true,
         false,
         {"0:gian: Unknown identifier (object does not exist)."}},
        {"string as parameter",
         "gain",
         "name",
         true,
         false,
         {"0:name: Unknown parameter identifier (wrong object type)."}},
        {"optional and missing", "gian", "gain", false, true, {}},
        {"optional but the wrong kind", "name", "gain", false, true, {}},
    };
    for (const SCase& test : cases)
    {
        // The log, link and recorder start fresh for each row, so no binding or message carries
        // over from the row before.
        m_log.Clear();
        CLink link;
        CRecorder recorder;
        auto* from =
            new TConnectCommand<CLink, IConstCaptureParam>(m_objects, &link, &CBase::SetSource, test.from);
        // The other two commands keep their default. The "string as parameter" row relies on that,
        // since its failure comes from the target command.
        from->SetRequired(test.required);
        m_commands.push_back(from);
        m_commands.push_back(
            new TConnectCommand<CLink, ICaptureParam>(m_objects, &link, &CBase::SetTarget, test.to));
        // A later, valid binding still runs after a failed one.
        m_commands.push_back(new TConnectByRefCommand<CRecorder, IConstCaptureParam>(
            m_objects, &recorder, &CRecorder::Take, "gain"));

        EXPECT_EQ(RunAll(m_commands), test.result) << test.label;
        EXPECT_EQ(Messages(m_log), test.lines) << test.label;
        // Holds for each row, failed or not, because the recorder's command is queued last and
        // always asks for "gain".
        EXPECT_EQ(recorder.taken.size(), 1u) << test.label;
        // False for "gian" and also for "name": an object of the wrong kind must leave the source
        // as unset as a missing one does.
        const bool sourceFound = std::string(test.from) == "gain";
        EXPECT_EQ(link.GetSource(), sourceFound ? static_cast<IConstCaptureParam*>(&m_gain) : nullptr)
            << test.label;
        EXPECT_EQ(link.GetTarget() != nullptr, std::string(test.to) == "gain") << test.label;
    }
}

TEST_F(ConnectCommands, ByReferenceBindingsAreMandatory)
{
    CRecorder recorder;
    m_commands.push_back(new TConnectByRefCommand<CRecorder, IConstCaptureParam>(m_objects, &recorder,
                                                                                 &CRecorder::Take, "gain"));
    // A null identifier is reported like an unknown one, with nothing between the two colons of
    // its message. As "gain" is not declared here either, both commands fail and log in queue
    // order.
    m_commands.push_back(new TConnectByRefCommand<CRecorder, IConstCaptureParam>(m_objects, &recorder,
                                                                                 &CRecorder::Take, nullptr));
    EXPECT_FALSE(RunAll(m_commands));
    EXPECT_EQ(Messages(m_log),
              (std::vector<std::string>{"0:gain: Unknown identifier (object does not exist).",
                                        "0:: Unknown identifier (object does not exist)."}));
    EXPECT_TRUE(recorder.taken.empty());
}

TEST_F(ConnectCommands, NamedBindingsUseTheAliasElseTheIdentifier)
{
    ASSERT_TRUE(m_model.AddObject("gain", &m_gain, nullptr, 0));
    ASSERT_TRUE(m_model.AddObject("level", &m_level, nullptr, 0));
    m_log.Clear();
    DataModel::CObjectsGroup group;
    using CCommand = TConnectByRefWithIdCommand<DataModel::CObjectsGroup, Runtime::IDynamicObject>;
    auto* aliased = new CCommand(m_objects, &group, &DataModel::CObjectsGroup::AddObject, "gain");
    // The alias changes only the name handed to AddObject, not the one looked up: "gain" is found
    // in the model and stored in the group as "input".
    aliased->SetAlias("input");
    m_commands.push_back(aliased);
    m_commands.push_back(new CCommand(m_objects, &group, &DataModel::CObjectsGroup::AddObject, "level"));
    m_commands.push_back(new CCommand(m_objects, &group, &DataModel::CObjectsGroup::AddObject, "none"));

    EXPECT_FALSE(RunAll(m_commands));
    EXPECT_EQ(Messages(m_log),
              std::vector<std::string>{"0:none: Unknown identifier (object does not exist)."});
    EXPECT_EQ(group.GetObjects().GetObject("input"), m_objects.GetObject("gain"));
    // The alias replaces the identifier instead of adding a second entry, so the group knows
    // nothing under "gain".
    EXPECT_EQ(group.GetObjects().GetObject("gain"), nullptr);
    EXPECT_EQ(group.GetObjects().GetObject("level"), m_objects.GetObject("level"));
}

TEST_F(ConnectCommands, ForEachCollectionsFindTheirSourcesByName)
{
    m_voices.SetCount(3);
    CForEachSkinCollection each("each");
    m_commands.push_back(new TConnectByRefWithIdCommand<CForEachSkinCollection, IConstCollection>(
        m_objects, &each, &CForEachSkinCollection::AddSource, "voices"));
    // Registered as ICollection while the command asks for IConstCollection, so the lookup has to
    // offer the read-only interface of a writable collection.
    ASSERT_TRUE(m_model.AddObject("voices", static_cast<ICollection*>(&m_voices), nullptr, 0));

    EXPECT_TRUE(RunAll(m_commands));
    EXPECT_EQ(each.GetCount(), 3);
    // m_voices belongs to the fixture and outlives this local, so `each` lets go of its source
    // before it is destroyed.
    each.Disconnect();
}

} // namespace
