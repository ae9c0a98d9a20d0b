// Group listeners that keep an objects group in step with the model's
// identifiers, and event connectors that run a parameter's script.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "skin/factory/ModelListeners.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;

// The names come in the group's own iteration order, so a caller that compares several of them
// either relies on that order or sorts first. CreateNamesIterator hands over a new iterator, which
// the unique_ptr deletes on return.
Lines Members(const DataModel::IObjectsGroup& group)
{
    Lines names;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> it(
        group.GetObjects().CreateNamesIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.push_back(it->GetCurrent());
    return names;
}

void Add(Runtime::IDynamicObjectsDictionary& dictionary, const char* name)
{
    dictionary.AddObject(name, new Runtime::CDynamicObject(), 1);
}

TEST(GroupModelListener, FollowsMatchingIdentifiersUnderTheirAliases)
{
    // Each row gives a pattern, an alias and the sorted names expected in the group. The text
    // matched by the star takes the place of the star in the alias: with knob* and k*, knob12
    // leaves 12 and becomes k12, while osc* with a bare star leaves just 1 and 2. A question mark
    // stands for exactly one character, so knob? takes knob1 and knob2 but not knob12.
    const struct
    {
        const char* pattern;
        const char* alias;
        Lines members;
    } cases[] = {
        {"knob*", "k*", {"k1", "k12", "k2"}},
        {"knob*", "", {"knob1", "knob12", "knob2"}},
        {"osc*", "*", {"1", "2"}},
        {"knob?", "", {"knob1", "knob2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.alias);
        Runtime::CDynamicObjectsDictionary dictionary;
        DataModel::CObjectsGroup group;
        // These exist before the listener starts and knob2 is added afterwards, so the knob rows
        // pass only if Start picks up what is already there and later additions are followed too.
        // slider matches none of the patterns.
        for (const char* name : {"knob1", "knob12", "Osc1", "osc1", "osc2", "slider"})
            Add(dictionary, name);
        CGroupModelListener listener(&dictionary, &group, c.pattern, c.alias);
        EXPECT_EQ(Members(group), Lines{}) << "idle until started";
        ASSERT_TRUE(listener.Start());
        Add(dictionary, "knob2");
        // Sorting takes the group's own order out of the comparison. As text, k12 sorts before k2,
        // which is why the table lists it in the middle.
        Lines members = Members(group);
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, c.members);
        listener.Disconnect();
    }
}

TEST(GroupModelListener, RemovalsLeaveAndDisconnectStopsFollowing)
{
    Runtime::CDynamicObjectsDictionary dictionary;
    DataModel::CObjectsGroup group;
    Add(dictionary, "knob1");
    CGroupModelListener listener(&dictionary, &group, "knob*", "k*");
    ASSERT_TRUE(listener.Start());
    Add(dictionary, "knob2");
    EXPECT_EQ(Members(group), (Lines{"k1", "k2"}));
    // The removal names the source identifier knob1, and the listener has to turn it into the
    // alias k1 to take the right member out.
    dictionary.RemoveObject("knob1");
    EXPECT_EQ(Members(group), (Lines{"k2"}));

    listener.Disconnect();
    Add(dictionary, "knob3");
    EXPECT_EQ(Members(group), (Lines{"k2"})) << "a disconnected listener follows nothing";

    CGroupModelListener inert(nullptr, &group, "k*", "");
    EXPECT_FALSE(inert.Start());
}

TEST(GroupModelListener, PlaceholderEntriesAreIgnored)
{
    Runtime::CDynamicObjectsDictionary dictionary;
    DataModel::CObjectsGroup group;
    CGroupModelListener listener(&dictionary, &group, "*", "");
    ASSERT_TRUE(listener.Start());
    // The star matches this name as well, so it is the null object, not the pattern, that keeps it
    // out of the group.
    dictionary.AddObject("empty", nullptr, 0);
    Add(dictionary, "full");
    EXPECT_EQ(Members(group), (Lines{"full"}));
    listener.Disconnect();
}

// Counts its runs.
class CListenerCounter : public virtual Core::ICommand
{
public:
    explicit CListenerCounter(int& runs) : m_runs(runs) {}
    void Execute() override { ++m_runs; }

private:
    int& m_runs;
};

TEST(EventConnector, RunsTheCommandUntilDisconnected)
{
    Core::CEventProvider event;
    int runs = 0;
    CListenerCounter counter(runs);
    CEventConnector connector(&event, &counter);
    event.Notify();
    event.Notify();
    EXPECT_EQ(runs, 2);
    connector.Disconnect();
    connector.Disconnect();
    event.Notify();
    EXPECT_EQ(runs, 2);
}

// A script engine of the test that "compiles" a script into a command that
// writes the source down each time it runs, and records each compilation.
class CRecordingScripts : public virtual IAppScriptEngineFactory
{
public:
    // CompileCommand belongs to IScriptLoader, not to IAppScriptEngine, so the engine needs both
    // interfaces to receive a parameter's script.
    class CEngine : public virtual IAppScriptEngine, public virtual IScriptLoader
    {
    public:
        explicit CEngine(CRecordingScripts& owner) : m_owner(owner) {}
        void Disconnect() override {}
        bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override
        {
            return true;
        }
        bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return true; }
        bool CompileScripts(Core::IMessageLog*) override { return true; }
        // The call is recorded before the outcome is decided, so a script that fails to compile is
        // listed too. The source text "broken" stands for a compile error and yields null; other
        // text yields a new command that the engine does not keep.
        Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char*,
                                       int firstLine) override
        {
            m_owner.compiled.push_back(std::string(ownerId) + "@" + std::to_string(firstLine) + ": " +
                                       source);
            if (std::string(source) == "broken")
                return nullptr;
            return new CRun(m_owner.runs, source);
        }

    private:
        CRecordingScripts& m_owner;
    };

    class CRun : public virtual Core::ICommand
    {
    public:
        CRun(Lines& runs, std::string source) : m_runs(runs), m_source(std::move(source)) {}
        void Execute() override { m_runs.push_back(m_source); }

    private:
        Lines& m_runs;
        const std::string m_source;
    };

    IAppScriptEngine* CreateScriptEngine(bool, bool) override { return new CEngine(*this); }

    Lines compiled;
    Lines runs;
};

TEST(ParamScript, RunsOnEveryValueChangeThroughTheEventConnector)
{
    CoreUtilities::CMemMessageLog log;
    CModelSectionParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, parser, model, nullptr);
    parser.factory = &factory;
    CRecordingScripts scripts;
    factory.SetScriptEngineFactory(&scripts);
    const Skin::Testing::CScratchFolder folder;
    const std::string path = folder.Write("model.xml", "<MODEL>\n"
                                                       "<PARAM id='gain' max='10'\n"
                                                       "       on_value_changed_script='update()'/>\n"
                                                       "<PARAM id='bad' on_value_changed_script='broken'/>\n"
                                                       "<PARAM id='quiet'/>\n"
                                                       "</MODEL>");
    ASSERT_TRUE(factory.Parse(path.c_str(), false));
    ASSERT_EQ(scripts.compiled.size(), 2u);
    EXPECT_EQ(scripts.compiled[1], "bad@3: broken");
    EXPECT_EQ(scripts.compiled[0], "gain@2: update()") << "the line where the start tag ends, from 0";

    auto* gain =
        Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(model.GetObjects()->GetObject("gain"));
    auto* bad =
        Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(model.GetObjects()->GetObject("bad"));
    ASSERT_TRUE(gain != nullptr && bad != nullptr) << "a script that does not compile keeps its parameter";
    // The step to 2 is a change and runs the script, repeating 2 is not, and the step to 3 runs it
    // again: two runs from three calls. bad has no command, so its change adds nothing.
    gain->SetValue(2.0);
    gain->SetValue(2.0);
    gain->SetValue(3.0);
    bad->SetValue(1.0);
    EXPECT_EQ(scripts.runs, (Lines{"update()", "update()"})) << "one run per change of value";

    // The parameter is still usable after the teardown. The value 4 differs from 3 and would cause
    // a third run if the script were still attached.
    model.Disconnect();
    gain->SetValue(4.0);
    EXPECT_EQ(scripts.runs.size(), 2u) << "the model's teardown disconnects the script";
}

} // namespace
