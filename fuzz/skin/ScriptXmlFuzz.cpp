// Scripts parse XML that skins and files carry (XmlParse) and write trees back
// (XmlWrite). Parsing must never crash or leak whatever the text holds; a tree
// XML cannot hold (an unrecognised construct kept as an element whose name is
// no XML name) is refused by the write, and what a write produces must parse
// again to a tree that writes the same text.
//
// Input: the document text.
#include "scripting/ASEngine.h"

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

std::string g_scriptXmlInput;

// 0: not a document; 1: written and stable; 2: the written text does not
// parse or writes differently; 3: the tree is refused by the write.
constexpr const char* kRoundTrip = R"(
    XmlNode@ tree = XmlParse(input);
    if (tree is null)
        return 0;
    string first;
    if (!XmlWrite(tree, first, true))
        return 3;
    XmlNode@ again = XmlParse(first);
    string second;
    if (again is null || !XmlWrite(again, second, true))
        return 2;
    return first == second ? 1 : 2;)";

Orvel::AngelScriptEngine::CASEngine& ScriptXmlEngine()
{
    static Orvel::AngelScriptEngine::CASEngine* engine = []
    {
        auto* created = new Orvel::AngelScriptEngine::CASEngine();
        if (!created->Init(nullptr, true, false) ||
            created->GetEngine()->RegisterGlobalProperty("string input", &g_scriptXmlInput) < 0)
            std::abort();
        return created;
    }();
    return *engine;
}

// Compiled once: compiling the snippet took most of each input's time.
Orvel::AngelScriptEngine::IASScript& RoundTripScript()
{
    static Orvel::AngelScriptEngine::IASScript* script = []
    {
        Orvel::AngelScriptEngine::IASScript* compiled =
            ScriptXmlEngine().CompileScriptWithResult(kRoundTrip, AngelScript::asTYPEID_INT32, nullptr);
        if (compiled == nullptr)
            std::abort();
        return compiled;
    }();
    return *script;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvel::AngelScriptEngine::CASEngine& engine = ScriptXmlEngine();
    g_scriptXmlInput.assign(reinterpret_cast<const char*>(data), size);
    int outcome = -1;
    if (!RoundTripScript().ExecuteWithResult(&outcome, AngelScript::asTYPEID_INT32, nullptr) || outcome == 2)
        std::abort();
    engine.CollectGarbage();
    return 0;
}
