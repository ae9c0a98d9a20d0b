// The "Sequence" model action inside a loaded model section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/capture/links/Action.h"
#include "skin/factory/CustomActions.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;

// Actions that write their "name" attribute to a shared trace when run.
class CTraceActionFactory : public CBaseCustomActionFactory
{
public:
    class CTraceAction : public CBaseCustomAction
    {
    public:
        CTraceAction(Lines& trace, std::string name) : m_trace(trace), m_name(std::move(name)) {}
        void Execute() override { m_trace.push_back(m_name); }
        bool Connect(IAppModelConnect&) override { return true; }
        void Disconnect() override {}

    private:
        // Refers to the trace inside the factory that created the action, so that factory must
        // outlive it.
        Lines& m_trace;
        std::string m_name;
    };
    // A clone begins with an empty trace of its own; actions created through it do not record into
    // this object's trace.
    ICustomActionFactory* Clone() const override { return new CTraceActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        // An action without a "name" attribute records an empty string, because std::string cannot
        // be built from null.
        const char* name = attributes.GetValue("name");
        return new CTraceAction(trace, name != nullptr ? name : "");
    }
    Lines trace;
};

// Being the first base, this is constructed before the model host and destroyed after it, so the
// factory and its trace outlast any trace actions the host still holds.
struct CTraceHolder
{
    CTraceActionFactory traces;
};

struct CSequenceModel : CTraceHolder, CModelSectionHost
{
    // The "Trace" type has to be registered before the body is loaded, or its actions could not be
    // created.
    bool Load(const std::string& uses, const std::string& body)
    {
        factory.RegisterActionFactory("Trace", &traces, false);
        return LoadUsing(uses, body);
    }
    void Run(const char* id) { Get<DataModel::Objects::IConstAction>(id)->Execute(); }
};

TEST(SequenceAction, RunsItsListInOrderSkippingWhatIsMissingOrDisabled)
{
    CSequenceModel loaded;
    // The list holds each kind of entry: "p" is a parameter and not an action, "off" is disabled
    // further down, "a" comes twice, and the final semicolon adds an empty identifier, which is
    // reported as "0::".
    EXPECT_FALSE(loaded.Load("seq", "<TEST_PARAM id='p'/>"
                                    "<ACTION type='Trace' id='a' name='a'/><ACTION type='Trace' id='b' name='b'/>"
                                    "<ACTION type='Trace' id='off' name='off'/>"
                                    "<ACTION type='Sequence' id='seq' action_ids='a;p;off;b;a;'/>"))
        << "a list with a missing item does not link";
    EXPECT_EQ(loaded.Problems(), (Lines{"0:p: Unknown action identifier (wrong object type).",
                                        "0:: Unknown identifier (object does not exist).",
                                        "0:Fatal error: model parsing failed"}));
    // Disabled after loading, so the skip is decided when the sequence runs and not when its list
    // is linked.
    dynamic_cast<DataModel::Objects::IAction&>(*loaded.Get<DataModel::Objects::IConstAction>("off")).SetEnabled(false);
    loaded.Run("seq");
    EXPECT_EQ(loaded.traces.trace, (Lines{"a", "b", "a"}));
}

TEST(SequenceAction, ASequenceThatReachesItselfRunsOnceAndSaysSoOnce)
{
    CSequenceModel loaded;
    ASSERT_TRUE(loaded.Load("outer", "<ACTION type='Trace' id='a' name='a'/>"
                                     "<ACTION type='Sequence' id='outer' action_ids='a;inner'/>"
                                     "<ACTION type='Sequence' id='inner' action_ids='outer;a'/>"));
    // One run records "a" twice: outer runs "a", then inner, whose call back to outer is skipped
    // before it runs "a" itself. Two runs give four entries but one message.
    loaded.Run("outer");
    loaded.Run("outer");
    EXPECT_EQ(loaded.traces.trace, (Lines{"a", "a", "a", "a"}));
    EXPECT_EQ(loaded.Problems(), (Lines{"0:Sequence: an action of the sequence runs the sequence again; "
                                        "the nested run is skipped."}));
}

TEST(SequenceAction, AnEmptyListCreatesNothing)
{
    // A missing attribute and an empty one must fail with the same first message.
    for (const char* attribute : {"", " action_ids=''"})
    {
        CSequenceModel loaded;
        EXPECT_FALSE(loaded.Load("s", std::string("<ACTION type='Sequence' id='s'") + attribute + "/>"));
        EXPECT_EQ(loaded.Problems()[0],
                  "0:cannot create action: action_ids attribute should be a valid list of actions identifiers")
            << attribute;
        EXPECT_EQ(loaded.model.GetObjects()->GetObject("s"), nullptr);
    }
}

} // namespace
