// Scripts of a skin's model section, end to end: the real parser and model
// factory hand SCRIPT sections, script files, preprocessed files, script
// actions, triggers and value-change scripts to the real engine.

#include "scripting/AppScriptEngine.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;

// Loads one model file through the real parser and factory and gives the tests its parameter
// values and messages. Members are built in declaration order, so the log, the parser and the
// model exist before the factory that is given them, and they outlive it on destruction. Keep that
// order when adding a member.
struct CScriptedModel
{
    CScriptedModel() : factory(&log, parser, model, nullptr)
    {
        // Parser and factory need each other: the factory takes the parser at construction, so the
        // way back can only be set afterwards.
        parser.factory = &factory;
        // Must happen before Load, because scripts are compiled while the model is parsed: a
        // syntax error makes Parse itself fail.
        factory.SetScriptEngineFactory(&engines);
    }

    bool Load(const std::string& body)
    {
        path = folder.Write("model.xml", "<MODEL id='m'>\n" + body + "</MODEL>");
        return factory.Parse(path.c_str(), true);
    }

    double Value(const char* id)
    {
        auto* param = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(model.GetObjects()->GetObject(id));
        EXPECT_NE(param, nullptr) << id;
        // A missing parameter fails the test under its id but still returns a value, so the
        // remaining checks run without dereferencing null.
        return param != nullptr ? param->GetValue() : -1.0;
    }

    // Joins the log into one "level:text" line per message, used both as failure output and for
    // searching.
    std::string Messages() const
    {
        std::string all;
        for (int i = 0; i < log.GetCount(); ++i)
            all += std::to_string(log.GetLevel(i)) + ":" + log.GetText(i) + "\n";
        return all;
    }

    CoreUtilities::CMemMessageLog log;
    AppEngineAngelScript::CASAppScriptEngineFactory engines;
    CModelSectionParser parser{&log};
    CSkinModel model{nullptr, nullptr, nullptr, &log};
    CSkinModelFactory factory;
    Skin::Testing::CScratchFolder folder;
    std::string path;
};

TEST(SkinModelScripts, EveryKindOfScriptChangesTheModelAsWritten)
{
    CScriptedModel loaded;
    // The script files go into the folder of model.xml before Load, since the SCRIPT sections name
    // them by bare file name and are resolved during the parse.
    loaded.folder.Write("lib.as", "void fileSet() { fromfile = 7; }\n");
    loaded.folder.Write("pre.as", "void preSet() { frompre = $amount$; }\n");
    const bool built = loaded.Load(
        "<VARIABLE id='amount' formula='4+7'/>\n"
        "<PARAM id='gain' max='100' on_value_changed_script='echo = this * 2;'/>\n"
        "<PARAM id='echo' max='1000'/><PARAM id='fromfile' max='100'/><PARAM id='frompre' max='100'/>\n"
        "<PARAM id='fromaction' max='100'/><PARAM id='fromtrigger' max='100'/>\n"
        "<SCRIPT requires='gain;echo;fromfile;frompre;fromaction;fromtrigger'\n"
        "        script='void inlineSet() { gain = 5; }'/>\n"
        "<SCRIPT src='lib.as'/>\n"
        "<SCRIPT src='pre.as' preprocess='true'/>\n"
        "<ACTION id='go' type='Script' script='fromaction = 3; inlineSet(); fileSet(); preSet();'/>\n"
        "<ACTION_TRIGGER event_id='gain.value_changed' script='fromtrigger = fromtrigger + 1;'/>\n"
        "<TEST_USES ids='go'/>\n");
    ASSERT_TRUE(built) << loaded.Messages();

    auto* go = Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(loaded.model.GetObjects()->GetObject("go"));
    ASSERT_NE(go, nullptr);
    // One run sets fromaction to 3 and then calls the inline, file and preprocessed functions in
    // turn, so a single action reaches all three script sources.
    go->Execute();
    EXPECT_EQ(loaded.Value("fromaction"), 3.0) << loaded.Messages();
    EXPECT_EQ(loaded.Value("gain"), 5.0);
    // The action never writes echo. Setting gain to 5 runs the parameter's own script, where
    // "this" is the new value: 5 * 2 = 10.
    EXPECT_EQ(loaded.Value("echo"), 10.0);
    EXPECT_EQ(loaded.Value("fromfile"), 7.0);
    // The formula 4+7 gives amount = 11, and preprocessing puts that in place of $amount$ before
    // the script is compiled.
    EXPECT_EQ(loaded.Value("frompre"), 11.0);
    // The trigger adds one per event, so 1 means that gain reported a single change.
    EXPECT_EQ(loaded.Value("fromtrigger"), 1.0);
}

// The binding can be asked for by a SCRIPT section or by the action itself. In the first case the
// action requires nothing and still reaches the binding through glSet.
TEST(SkinModelScripts, RequiringOpenGLLoadsItsBindingForTheScriptsOfTheSkin)
{
    struct SCase
    {
        const char* body;
        bool built;
    };
    const SCase cases[] = {
        {"<SCRIPT requires='gain;OpenGL' script='void glSet() { GLenum m = GL_TRIANGLES; gain = int(m); }'/>"
         "<ACTION id='go' type='Script' script='glSet();'/>",
         true},
        {"<ACTION id='go' type='Script' requires='OpenGL;gain' script='gain = int(GL_TRIANGLES);'/>", true},
        // Without it the names are unknown to the compiler.
        {"<ACTION id='go' type='Script' requires='gain' script='gain = int(GL_TRIANGLES);'/>", false},
    };
    for (const SCase& c : cases)
    {
        CScriptedModel loaded;
        const bool built = loaded.Load(std::string("<PARAM id='gain' max='10'/>") + c.body + "<TEST_USES ids='go'/>\n");
        EXPECT_EQ(built, c.built) << c.body << "\n" << loaded.Messages();
        // A model that failed to build has no action to run, and an unexpected result has already
        // been reported above.
        if (!built || !c.built)
            continue;
        auto* go =
            Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(loaded.model.GetObjects()->GetObject("go"));
        ASSERT_NE(go, nullptr) << c.body;
        go->Execute();
        // GL_TRIANGLES is 4 in OpenGL, which fits under the parameter's max of 10.
        EXPECT_EQ(loaded.Value("gain"), 4.0) << c.body << "\n" << loaded.Messages();
    }
}

TEST(SkinModelScripts, AScriptThatDoesNotCompileIsReportedWithItsPlace)
{
    CScriptedModel loaded;
    EXPECT_FALSE(loaded.Load("<PARAM id='gain' max='10'/>\n"
                             "<SCRIPT requires='gain' script='void f() { gain = 1; }'/>\n"
                             "<ACTION id='bad' type='Script' script='gain = ;'/><TEST_USES ids='bad'/>\n"));
    EXPECT_NE(loaded.Messages().find("Error: "), std::string::npos) << loaded.Messages();
    EXPECT_NE(loaded.Messages().find(loaded.path + "(4:"), std::string::npos) << loaded.Messages();
}

} // namespace
