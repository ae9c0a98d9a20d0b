// The script elements of a model section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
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
using CoreUtilities::CMemMessageLog;
using Lines = std::vector<std::string>;

// Writes down the scripts it is handed: "text <section>@<line>:<text>",
// "file <path>", "class <id>=<name>".
class CSourceEngines : public virtual IAppScriptEngineFactory
{
public:
    // LoadScriptFile, LoadScriptText and SetObjectClass come from IScriptSourceLoader, which is
    // added to the plain engine interface to receive what the script elements hand over.
    class CEngine : public virtual IAppScriptEngine, public virtual IScriptSourceLoader
    {
    public:
        explicit CEngine(CSourceEngines& owner) : m_owner(owner) {}
        void Disconnect() override {}
        bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override
        {
            return true;
        }
        bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return true; }
        bool CompileScripts(Core::IMessageLog*) override { return true; }
        bool LoadScriptFile(const char* path, Core::IMessageLog*) override
        {
            m_owner.calls.push_back("file " + std::string(path));
            return true;
        }
        bool LoadScriptText(const char* section, const char* text, Core::IMessageLog*, int firstLine) override
        {
            m_owner.calls.push_back("text " + std::string(section) + "@" + std::to_string(firstLine) + ":" +
                                    text);
            return true;
        }
        bool SetObjectClass(const char* id, const char* name) override
        {
            m_owner.calls.push_back("class " + std::string(id) + "=" + name);
            return true;
        }

    private:
        CSourceEngines& m_owner;
    };

    IAppScriptEngine* CreateScriptEngine(bool, bool) override { return new CEngine(*this); }
    Lines calls;
};

// A factory with everything it works on. Members are built in the order declared, so log, parser
// and model exist when factory is constructed from them; the parser needs the factory in turn and
// gets it in the constructor body. The script engine factory is installed there too, before any
// Load.
struct CScriptModel
{
    explicit CScriptModel(ISkinModel* parent = nullptr) : factory(&log, parser, model, parent)
    {
        parser.factory = &factory;
        factory.SetScriptEngineFactory(&engines);
    }
    bool Load(const std::string& body)
    {
        path = folder.Write("model.xml", "<MODEL id='m'>\n" + body + "</MODEL>");
        return factory.Parse(path.c_str(), true);
    }
    Lines Problems() const { return ProblemLines(log); }

    CMemMessageLog log;
    CSourceEngines engines;
    CModelSectionParser parser{&log};
    CSkinModel model{nullptr, nullptr, nullptr, &log};
    CSkinModelFactory factory;
    Skin::Testing::CScratchFolder folder;
    std::string path;
};

TEST(ScriptElements, InlineAndPreprocessedSectionsAreNumberedPerFile)
{
    CScriptModel loaded;
    loaded.folder.Write("lib.as", "int x = 1;");
    const std::string lib = loaded.folder.Path("lib.as");
    // Inline scripts are named after the model file and preprocessed ones after their own file,
    // and the number behind the hash counts per file, so both start at 1. The number behind the at
    // sign is the first line: 1 and 2 for the inline tags, 0 for lib.as, whose text is taken from
    // its start. script wins when src is given too, so ignored.as, which does not exist, causes no
    // complaint. Without preprocess, just the path is passed on and loading is left to the engine.
    ASSERT_TRUE(loaded.Load("<SCRIPT script='a();'/>\n"
                            "<SCRIPT script='b();' src='ignored.as'/>\n"
                            "<SCRIPT src='lib.as'/>\n"
                            "<SCRIPT src='lib.as' preprocess='true'/><SCRIPT src='lib.as' preprocess='1'/>\n"
                            "<SCRIPT script=''/>\n"
                            "<SCRIPT_OBJECT_CLASS object_id='gain' class_name='Knob'/>\n"));
    EXPECT_EQ(loaded.Problems(), Lines{});
    const std::string& skin = loaded.path;
    EXPECT_EQ(loaded.engines.calls, (Lines{"text " + skin + "#1@1:a();", "text " + skin + "#2@2:b();",
                                           "file " + lib, "text " + lib + "#1@0:int x = 1;",
                                           "text " + lib + "#2@0:int x = 1;", "class gain=Knob"}));
}

TEST(ScriptElements, RefusalsAndAMissingPreprocessedFile)
{
    struct SCase
    {
        const char* body;
        bool built;
        Lines problems;
    };
    // An element with neither script nor src fails the whole parse. A preprocessed file that
    // cannot be opened is logged as an error, but the model is still built.
    const SCase cases[] = {
        {"<SCRIPT/>", false, {"0:SCRIPT: missing mandatory src attribute."}},
        {"<SCRIPT src='gone.as' preprocess='true'/>", true, {}},
    };
    for (const SCase& c : cases)
    {
        CScriptModel loaded;
        EXPECT_EQ(c.built, loaded.Load(c.body)) << c.body;
        Lines expected = c.problems;
        if (c.built)
            expected.push_back("0:Failed to open file '" + loaded.folder.Path("gone.as") + "'");
        else
            expected.push_back("0:Fatal error: model parsing failed");
        EXPECT_EQ(loaded.Problems(), expected) << c.body;
        EXPECT_EQ(loaded.engines.calls, Lines{}) << c.body;
    }

    // A parent makes the model an item of a collection, where SCRIPT is refused and the parse
    // fails. It is declared before item so that it outlives the factory that is given its address.
    CSkinModel parent(nullptr, nullptr, nullptr, nullptr);
    CScriptModel item(&parent);
    EXPECT_FALSE(item.Load("<SCRIPT script='a();'/>"));
    EXPECT_EQ(item.Problems(), (Lines{"0:cannot use SCRIPT tag inside of a collection - tag is ignored.",
                                      "0:Fatal error: model parsing failed"}));
    EXPECT_EQ(item.engines.calls, Lines{});
}

} // namespace
