// Object identifiers come from skins: every model object's identifier becomes
// a path of script objects (names, members, element indexes), and scripts look
// identifiers up by text with getObjectById. Neither the script model's build
// nor a lookup may crash, read out of bounds or leave the engine unusable,
// whatever the identifiers hold.
//
// Input: lines. "?text" looks text up; "!path class" declares a class for a
// path; any other line is the identifier of a new parameter. At most 64 lines.
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "scripting/AppScriptEngine.h"
#include "serialization/AppObjectsDictionary.h"

#include <angelscript/scripthandle.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lookups;
    auto engine = std::make_unique<AppEngineAngelScript::CASAppScriptEngine>();
    if (!engine->Init(nullptr))
        std::abort();
    const DataModel::CDynamicObjectBuilder builder;
    Runtime::CAppObjectsDictionary objects;

    std::size_t start = 0;
    for (int line = 0; line < 64 && start <= input.size(); ++line)
    {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string text = input.substr(start, end - start);
        start = end + 1;
        if (!text.empty() && text[0] == '?')
        {
            lookups.push_back(text.substr(1));
        }
        else if (!text.empty() && text[0] == '!')
        {
            const std::size_t blank = text.find(' ');
            if (blank != std::string::npos)
                engine->SetObjectClass(text.substr(1, blank - 1).c_str(), text.substr(blank + 1).c_str());
        }
        else
        {
            objects.AddObject(text.c_str(), builder.CreateParamDynamicObject(new DataModel::Objects::CCaptureParam, true),
                              1);
        }
    }

    engine->PreCompile(objects, nullptr);
    engine->BuildScriptModel(objects);
    engine->CompileScripts(nullptr);
    for (const std::string& id : lookups)
    {
        AngelScript::CScriptHandle handle = engine->GetObjectById(id);
        // Whatever resolves is a script object of the model.
        if (handle.GetRef() != nullptr && handle.GetType() == nullptr)
            std::abort();
    }
    // Every parameter's own identifier resolves, unless the language cannot
    // name one of its parts; looking them all up must never crash.
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    for (names->First(); !names->IsEnd(); names->Next())
        engine->GetObjectById(names->GetCurrent());
    engine.reset();
    return 0;
}
