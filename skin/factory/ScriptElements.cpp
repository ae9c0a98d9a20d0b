// The script elements of a MODEL section: SCRIPT hands a script file, a
// preprocessed script file or inline code to the model's script engine, and
// SCRIPT_OBJECT_CLASS names the script class that presents a model object.
// Both need an engine that offers IScriptSourceLoader.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "core/strings/FieldTokenizer.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/AppScriptEngine.h"

namespace Orvel::AppEngine
{

namespace
{

// Null and empty count the same here, and the null test comes first so that text[0] is not read
// through a null pointer.
bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

enum class EReadResult
{
    kRead,
    kCannotOpen,
    kCannotRead
};

// Opened in binary mode, so the bytes arrive with their line ends unchanged. A file that cannot be
// opened leaves `text` as it was; an empty file answers kRead with empty text.
EReadResult ReadWholeFile(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return EReadResult::kCannotOpen;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.bad() ? EReadResult::kCannotRead : EReadResult::kRead;
}

} // namespace

IScriptSourceLoader* CSkinModelFactory::GetScriptSourceLoader()
{
    // A dynamic_cast of null gives null, so callers need one test for both cases: no engine at
    // all, or an engine that does not load script sources.
    return dynamic_cast<IScriptSourceLoader*>(GetOrCreateScriptEngine());
}

void CSkinModelFactory::LoadRequiredNamespaces(const char* requires_)
{
    // Tested before the engine is asked for, since asking makes the host model create it.
    if (requires_ == nullptr)
        return;
    auto* namespaces = dynamic_cast<IScriptNamespaceLoader*>(GetOrCreateScriptEngine());
    if (namespaces == nullptr)
        return;
    // The bindings that scripts name in "requires" beside the objects they use.
    const Core::TDynamicVector<char> text(requires_);
    Core::CStringTokenizer fields;
    Core::StringTokenizerInit(fields, text, ';');
    for (Core::StringTokenizerStart(fields); !fields.done; Core::StringTokenizerNext(fields))
    {
        // Object identifiers share this list and are skipped by an exact, case-sensitive match:
        // "OpenGL;gain" loads OpenGL and passes over gain.
        const std::string item = fields.current.GetString();
        if (item == "OpenGL" || item == "Ov::Graphics")
            namespaces->LoadNamespace(item.c_str());
    }
}

bool CSkinModelFactory::PreParseScript(const Core::IConstNamedAttributes& attributes)
{
    const char* required = attributes.GetValue("requires");
    if (required != nullptr)
    {
        // The same list goes into two sets: the first call has no set argument and so fills the
        // required objects, the second fills the exposed names.
        AddIdentifiers(required);
        AddIdentifiers(required, m_exposedObjects);
    }
    return true;
}

bool CSkinModelFactory::BeginScript(const Core::IConstNamedAttributes& attributes)
{
    const char* source = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    // Only absent attributes fail here. An element with src="" and no script passes this test and
    // ends further down as a success that loads nothing.
    if (source == nullptr && script == nullptr)
    {
        Log(0, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IScriptSourceLoader* loader = GetScriptSourceLoader();
    if (loader == nullptr)
    {
        Log(1, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    if (m_parentModel != nullptr)
    {
        Log(0, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    // PreParseScript has already exposed these names when a pre-parse ran; without one this is the
    // only place that does.
    if (!m_preParsed)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedObjects);
    LoadRequiredNamespaces(attributes.GetValue("requires"));

    // Inline code wins: when both attributes have text, "src" is not read. The section name joins
    // the skin path and a running number, so the second inline script of a skin gets a name ending
    // in "#2".
    if (!IsEmpty(script))
    {
        const std::string filePath = m_parser.GetCurrentFilePath();
        const std::string section = filePath + "#" + std::to_string(NextInlineScriptNumber(filePath.c_str()));
        return loader->LoadScriptText(section.c_str(), script, m_log, m_parser.GetCurrentLineNumber() - 1);
    }
    if (IsEmpty(source))
        return true;
    // The array that the parser returns is owned from here on; when it returns null, the "src"
    // text is used as written.
    const std::unique_ptr<char[]> resolved(m_parser.GetFileAttribute(attributes, "src"));
    const std::string path = resolved ? resolved.get() : source;
    if (!Skin::GetBoolAttribute(attributes, "preprocess"))
        return loader->LoadScriptFile(path.c_str(), m_log);

    std::string text;
    // Both read failures are logged but answer true, so an unreadable preprocessed script does not
    // fail the element. The direct route above answers whatever the loader does.
    switch (ReadWholeFile(path.c_str(), text))
    {
    case EReadResult::kCannotOpen:
        Log(0, ("Failed to open file '" + path + "'").c_str());
        return true;
    case EReadResult::kCannotRead:
        Log(0, ("Failed to load file '" + path + "'").c_str());
        return true;
    case EReadResult::kRead:
        break;
    }
    // Expanded as if the parser were reading the script file itself.
    const std::string skinPath = m_parser.GetCurrentFilePath();
    // The skin path was copied to a string before this switch and must be put back after the
    // expansion, because the parser goes on with the skin file and later relative work depends on
    // its current file.
    m_parser.SetCurrentFile(path.c_str());
    char* expanded = nullptr;
    m_parser.ExpandText(text.c_str(), expanded);
    const std::unique_ptr<char[]> owned(expanded);
    m_parser.SetCurrentFile(skinPath.c_str());
    // Counted under the script's own path, not the skin's, so loading one file twice gives
    // sections "#1" and "#2" of that path.
    const std::string section = path + "#" + std::to_string(NextInlineScriptNumber(path.c_str()));
    return loader->LoadScriptText(section.c_str(), owned ? owned.get() : text.c_str(), m_log, 0);
}

bool CSkinModelFactory::BeginScriptObjectClass(const Core::IConstNamedAttributes& attributes)
{
    IScriptSourceLoader* loader = GetScriptSourceLoader();
    if (loader == nullptr)
    {
        Log(1, "SCRIPT_OBJECT_CLASS: current engine does not supports scripts.");
        return false;
    }
    // Both values are handed over unchecked, so an absent attribute reaches the loader as null.
    return loader->SetObjectClass(attributes.GetValue("object_id"), attributes.GetValue("class_name"));
}

} // namespace Orvel::AppEngine
