// The frame around custom actions: the silent pre-parse that records what an
// action names, the typed lookup and its texts at linking, the kind tables,
// and the running state of a published action whose work outlasts Execute.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EventProvider.h"
#include "core/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActionFrame.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinCollection.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;

// Looks up "string_id" as a writable string and "collection_id" as a
// collection, asking for the item field "<collection>[].path" when the
// collection is not there. With async='true' it has a completion event that
// the test fires through Finish (or, with finish_inside='true', inside Execute).
class CProbeActionFactory : public CBaseCustomActionFactory
{
public:
    // Each action enters itself in the factory's `live` list on construction and leaves it on
    // destruction. The factory must therefore outlive its actions.
    class CProbeAction : public CBaseCustomAction
    {
    public:
        CProbeAction(CProbeActionFactory& owner, const Core::IConstNamedAttributes& attributes)
            : m_owner(owner), m_async(Skin::GetBoolAttribute(attributes, "async")),
              m_finishInside(Skin::GetBoolAttribute(attributes, "finish_inside"))
        {
            // GetValue gives null for an attribute that is absent, and a std::string must not be
            // assigned a null pointer. An absent attribute leaves the member empty.
            if (const char* text = attributes.GetValue("string_id"))
                m_stringId = text;
            if (const char* text = attributes.GetValue("collection_id"))
                m_collectionId = text;
            m_owner.live.push_back(this);
        }
        ~CProbeAction() override { std::erase(m_owner.live, this); }
        // Only the string decides the result; a missing collection is logged but does not fail the
        // link by itself. For collection_id='list' the follow-up asks for "list[].path" and
        // ignores the answer, since the request alone is what the pre-parse has to record.
        bool Connect(IAppModelConnect& model) override
        {
            string = GetAppModelObject<DataModel::Objects::ICaptureString>(model, m_stringId.c_str(),
                                                                          GetMessageLog(), "string");
            if (!m_collectionId.empty() &&
                GetAppModelObject<ICollection>(model, m_collectionId.c_str(), GetMessageLog(), "collection") ==
                    nullptr)
                model.GetObject((m_collectionId + "[].path").c_str());
            return string != nullptr;
        }
        // Clearing the pointer is how a test sees that a disconnect of the model has reached the
        // action.
        void Disconnect() override { string = nullptr; }
        void Execute() override
        {
            ++runs;
            if (m_finishInside)
                m_completion.Notify();
        }
        // A null event marks an action whose work is over when Execute returns. Otherwise the run
        // lasts until the event fires, through Finish or inside Execute.
        Core::IEventProvider* GetCompletionEvent() override { return m_async ? &m_completion : nullptr; }
        void Finish() { m_completion.Notify(); }

        DataModel::Objects::ICaptureString* string = nullptr;
        int runs = 0;

    private:
        CProbeActionFactory& m_owner;
        std::string m_stringId;
        std::string m_collectionId;
        bool m_async;
        bool m_finishInside;
        Core::CEventProvider m_completion;
    };

    // A clone starts with its own zero count and empty list, so actions it makes do not show up in
    // this factory's `made` and `live`.
    ICustomActionFactory* Clone() const override { return new CProbeActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        ++made;
        return new CProbeAction(*this, attributes);
    }
    // Counts the temporary actions of the pre-parse as well, while `live` holds just those that
    // exist at the moment.
    int made = 0;
    std::vector<CProbeAction*> live;
};

// Outlives the model, whose actions it counts.
struct CProbeFactoryHolder
{
    CProbeActionFactory probes;
};

// The order of the bases matters. They are destroyed in reverse, so the host with its model goes
// first, and the actions can still erase themselves from the list in `probes`.
struct CProbeModel : CProbeFactoryHolder, CModelSectionHost
{
    bool Load(const std::string& uses, const std::string& body)
    {
        // Has to come before the load, because the kind is looked up while the section is parsed.
        factory.RegisterActionFactory("Probe", &probes, false);
        return LoadUsing(uses, body);
    }
    CProbeActionFactory::CProbeAction& Only()
    {
        // EXPECT does not stop the test and front() needs a non-empty list, so call this only
        // after a load that left an action alive.
        EXPECT_EQ(probes.live.size(), 1u);
        return *probes.live.front();
    }
};

TEST(CustomActionFrame, PreParseIsSilentAndRecordsDerivedFieldsThenLinkingReports)
{
    CProbeModel loaded;
    // The pre-parse asks for "s", "list" and "list[].path" without a word in
    // the log; the parse then has "s" made, and linking reports what is
    // still missing or of the wrong kind.
    EXPECT_FALSE(loaded.Load("a", "<TEST_PARAM id='p'/>"
                                  "<ACTION type='Probe' id='a' string_id='p' collection_id='list'/>"));
    EXPECT_EQ(loaded.probes.made, 2) << "one temporary action, one lasting one";
    EXPECT_TRUE(loaded.factory.IsRequired("list[].path"));
    EXPECT_TRUE(loaded.factory.IsRequired("p"));
    // The first two lines follow the order of the lookups in Connect: "p" exists but is a
    // parameter, then "list" does not exist at all. The closing line comes from the load as a
    // whole.
    EXPECT_EQ(loaded.Problems(), (Lines{"0:p: Unknown string identifier (wrong object type).",
                                        "0:list: Unknown identifier (object does not exist).",
                                        "0:Fatal error: model parsing failed"}));
    ASSERT_EQ(loaded.probes.live.size(), 1u);
    EXPECT_NE(loaded.Get<DataModel::Objects::IConstAction>("a"), nullptr) << "a failed link still publishes";
}

TEST(CustomActionFrame, WantedIdsOnlyAndTheEmptyIdMessage)
{
    {
        CProbeModel loaded;
        // Only "s" is wanted, so the action element is skipped without a message, and no action
        // stays alive even though its kind is registered.
        ASSERT_TRUE(loaded.Load("s", "<TEST_STRING id='s'/><ACTION type='Probe' id='unused' string_id='s'/>"));
        EXPECT_EQ(loaded.Problems(), Lines{});
        EXPECT_EQ(loaded.model.GetObjects()->GetObject("unused"), nullptr);
        EXPECT_TRUE(loaded.probes.live.empty());
    }
    CProbeModel loaded;
    EXPECT_FALSE(loaded.Load("s", "<TEST_STRING id='s'/><ACTION type='Probe' string_id='s'/>"));
    const Lines problems = loaded.Problems();
    // Searched for instead of compared with the whole log, so further lines about the failed load
    // do not matter.
    EXPECT_NE(std::find(problems.begin(), problems.end(), "0:Cannot create action of type Probe: id field is empty."),
              problems.end());
}

TEST(CustomActionFrame, AnApplicationKindReplacesTheBuiltInOne)
{
    // Static so that the lambda below can count without a capture. Only a captureless lambda
    // converts to a plain function pointer, which the unary plus forces.
    static int builtInMade = 0;
    const CModelActionFactoryType builtIn("Probe", +[]() -> ICustomActionFactory* {
        ++builtInMade;
        return new CProbeActionFactory();
    });
    CProbeModel loaded;
    ASSERT_TRUE(loaded.Load("a", "<TEST_STRING id='s'/><ACTION type='Probe' id='a' string_id='s'/>"));
    EXPECT_EQ(loaded.probes.made, 2);
    // The instance in the built-in table must exist and have made nothing. Together with the count
    // of 2 on `probes`, this proves that the registered factory served both the pre-parse and the
    // parse.
    auto* inTable = dynamic_cast<CProbeActionFactory*>(loaded.factory.GetBuiltInActionFactories().Find("Probe"));
    ASSERT_NE(inTable, nullptr);
    EXPECT_EQ(inTable->made, 0);
    EXPECT_EQ(loaded.Only().string, loaded.Get<DataModel::Objects::ICaptureString>("s"));
}

TEST(CustomActionFrame, RunningHoldsUntilEachRunCompletes)
{
    CProbeModel loaded;
    ASSERT_TRUE(loaded.Load("a;b;c", "<TEST_STRING id='s'/>"
                                     "<ACTION type='Probe' id='a' string_id='s' async='true'/>"
                                     "<ACTION type='Probe' id='b' string_id='s' async='true' finish_inside='true'/>"
                                     "<ACTION type='Probe' id='c' string_id='s'/>"));
    EXPECT_EQ(loaded.Problems(), Lines{});
    // The model publishes a wrapper, not the custom action itself. This goes through the wrapper
    // to the probe, so a test can fire its completion or read its counters.
    auto probeOf = [&](const char* id) {
        auto* wrapper = dynamic_cast<CCustomActionWrapper*>(loaded.Get<DataModel::Objects::IConstAction>(id));
        EXPECT_NE(wrapper, nullptr) << id;
        return dynamic_cast<CProbeActionFactory::CProbeAction*>(wrapper->GetCustomAction());
    };
    auto* a = loaded.Get<DataModel::Objects::IConstAction>("a");
    auto* b = loaded.Get<DataModel::Objects::IConstAction>("b");
    auto* c = loaded.Get<DataModel::Objects::IConstAction>("c");
    CEventCounter changes(a->GetRunningChangedEvent());

    // Two overlapping runs need two completions: the open runs go 1, 2, 1, 0, and the changed
    // event fires only on leaving and on reaching 0, hence a count of 2.
    a->Execute();
    EXPECT_TRUE(a->IsRunning());
    a->Execute();
    probeOf("a")->Finish();
    EXPECT_TRUE(a->IsRunning()) << "the second run is still going";
    probeOf("a")->Finish();
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(changes.count, 2) << "one start, one end";
    probeOf("a")->Finish();
    EXPECT_FALSE(a->IsRunning()) << "a stray completion does not go below idle";
    EXPECT_EQ(changes.count, 2);

    // Here the completion arrives before Execute returns. If a run were counted only afterwards,
    // its completion would be dropped as a stray one and the action would seem to run forever.
    b->Execute();
    b->Execute();
    EXPECT_FALSE(b->IsRunning()) << "completion inside Execute";
    EXPECT_EQ(probeOf("b")->runs, 2);
    c->Execute();
    EXPECT_FALSE(c->IsRunning());

    // Disconnects in the middle of a run. The action object lives on inside the model, so a late
    // completion can still arrive and must be harmless.
    a->Execute();
    loaded.model.Disconnect();
    probeOf("a")->Finish();
    EXPECT_EQ(probeOf("a")->string, nullptr) << "disconnected";
}

} // namespace
