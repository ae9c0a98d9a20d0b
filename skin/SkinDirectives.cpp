// The preprocessor directives of OVML and the built-in variables.

#include <cstring>
#include <memory>

#include "core/strings/CharString.h"
#include "core/objects/MessageLog.h"
#include "core/base/NumericCast.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "core/strings/StringFunctions.h"
#include "math/functions/Function.h"
#include "skin/SkinParser.h"
#include "skin/SkinScriptEngine.h"

namespace Orvel::Skin
{
namespace
{

using CDirectiveBegin = Core::TArgReturnCommand<CSkinParser, bool, const Core::IConstNamedAttributes&>;
using CDirectiveEnd = Core::TReturnCommand<CSkinParser, bool>;

bool IsTrueText(const char* text)
{
    return text != nullptr && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

// A folder path without its trailing separator; "" when unknown.
std::string TakeFolder(char* path)
{
    // Takes over the array: the text is copied before the array is freed, and delete[] accepts
    // null.
    std::string folder(path != nullptr ? path : "");
    delete[] path;
    // Stops at one character so that the root "/" survives; "/home/x//" becomes "/home/x".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folder that holds the program and its "<program> data" folder.
std::string ProgramFolder()
{
    System::ModuleInfo record;
    if (!System::GetProgramModuleInfo(&record))
        return {};
    // The path is copied out of the record before DeleteOwnedBuffer releases what the record
    // holds.
    std::string folder(record.path);
    System::DeleteOwnedBuffer(&record);
    const std::size_t slash = folder.find_last_of('/');
    // "/opt/app/prog" has its last slash at position 8 and gives "/opt/app". For "/prog" the slash
    // is at 0 and one character is kept, so the folder is "/". Without a slash the result is
    // empty.
    folder.resize(slash == std::string::npos ? 0 : (slash == 0 ? 1 : slash));
    return folder;
}

struct CBuiltInVariables
{
    std::string documents;
    std::string programFiles;

    CBuiltInVariables() : programFiles(ProgramFolder())
    {
        char* path = nullptr;
        // The pointer starts as null, so a lookup that sets nothing ends as the empty text in
        // TakeFolder.
        System::GetDocumentsFolderPathNoCreate(&path);
        documents = TakeFolder(path);
    }
};

// A formula's value as the text of a variable: an integer in the int range
// in decimal, anything else with 17 significant digits.
std::string FormatVariableValue(double value)
{
    Core::CCharString text;
    // Out of range (or NaN) the saturated integer differs from the value.
    const int integer = Core::SaturatingCast<int>(value);
    // 3.0 equals its integer and becomes "3". 2.5 differs from any integer and becomes "2.5", and
    // 1e10 differs from the saturated int and becomes "10000000000". NaN compares unequal to
    // everything and so takes the second branch too. Seventeen digits are enough to read the same
    // double back.
    if (value == static_cast<double>(integer))
        text.Format("%d", integer);
    else
        text.Format("%.17g", value);
    return text.GetString();
}

} // namespace

// Runs in the constructor and again from ResetHandlers once the tables are empty. The commands
// hold a pointer to this parser, and the handler tables own them.
void CSkinParser::RegisterDirectives()
{
    const auto begin =
        [this](const char* name, bool (CSkinParser::*method)(const Core::IConstNamedAttributes&))
    { RegisterBeginHandler(name, new CDirectiveBegin(this, method)); };
    const auto end = [this](const char* name, bool (CSkinParser::*method)())
    { RegisterEndHandler(name, new CDirectiveEnd(this, method)); };
    begin("INCLUDE", &CSkinParser::OnInclude);
    end("INCLUDE", &CSkinParser::OnNothing);
    begin("INCLUDE_ONCE", &CSkinParser::OnIncludeOnce);
    end("INCLUDE_ONCE", &CSkinParser::OnNothing);
    begin("DEFINE", &CSkinParser::OnDefineBegin);
    end("DEFINE", &CSkinParser::OnDefineEnd);
    begin("UNDEFINE", &CSkinParser::OnUndefineBegin);
    end("UNDEFINE", &CSkinParser::OnUndefineEnd);
    begin("TEMPLATE", &CSkinParser::OnTemplateBegin);
    end("TEMPLATE", &CSkinParser::OnTemplateEnd);
    // This directive has no end handler. CallEndHandler answers true for a name it does not find,
    // so the closing tag is no error.
    begin("TEMPLATE_UNLOAD", &CSkinParser::OnTemplateUnload);
    begin("VARIABLE", &CSkinParser::OnVariable);
    end("VARIABLE", &CSkinParser::OnNothing);
    begin("LOCAL_VARIABLE", &CSkinParser::OnLocalVariable);
    end("LOCAL_VARIABLE", &CSkinParser::OnNothing);
    begin("REPEAT", &CSkinParser::OnRepeatBegin);
    end("REPEAT", &CSkinParser::OnRepeatEnd);
}

// BeginParse calls this because EndParse empties the variables. It overwrites any variable of the
// same name that was set before the parse began.
void CSkinParser::SetBuiltInVariables()
{
    // The folders are looked up once per process, at the first call, and shared by all parsers; a
    // later change of the folders is not seen.
    static const CBuiltInVariables folders;
    Core::CNamedAttributes& variables = m_context.variables;
    variables.SetValue("_SYSTEM_TYPE_", "Linux");
    variables.SetValue("_PROGRAM_FILES_PATH_", folders.programFiles.c_str());
    variables.SetValue("_PROGRAM_FILES_PATH_X86_", folders.programFiles.c_str());
    variables.SetValue("_PROGRAM_FILES_PATH_X64_", folders.programFiles.c_str());
    variables.SetValue("_USER_DOCUMENTS_PATH_", folders.documents.c_str());
    variables.SetValue("_PROCESSOR_ARCHITECTURE_", "x64");
    variables.SetValue("_CPU_ARCH_", "x64");
}

bool CSkinParser::OnNothing()
{
    return true;
}

// Includes ----------------------------------------------------------------------------

bool CSkinParser::OnInclude(const Core::IConstNamedAttributes& attributes)
{
    // Inline content wins: when it is present, "file" is not looked at.
    if (const char* content = attributes.GetValue("content"))
        return ParseIncludedText(content);
    const std::unique_ptr<char[]> path(GetFileAttribute(attributes, "file"));
    return IncludeFile(attributes, path.get());
}

bool CSkinParser::OnIncludeOnce(const Core::IConstNamedAttributes& attributes)
{
    const std::unique_ptr<char[]> path(GetFileAttribute(attributes, "file"));
    // The key is the path's text, and an absent path counts as the key "". It is entered before
    // the file is read, so a file that includes itself through this directive stops at the second
    // round. A file whose include failed is not tried again in the same parse either.
    const std::string key(path ? path.get() : "");
    if (!m_includedOnce.insert(key).second)
        return true;
    return IncludeFile(attributes, path.get());
}

bool CSkinParser::IncludeFile(const Core::IConstNamedAttributes& attributes, const char* path)
{
    // Only the exact text "true" counts here, unlike "override" of VARIABLE, which also takes "1".
    const char* ignoreMissing = attributes.GetValue("ignore_missing");
    if (ignoreMissing != nullptr && std::strcmp(ignoreMissing, "true") == 0 && !FileExists(path))
        return true;
    return ParseIncludedFile(path != nullptr ? path : "");
}

// Definitions and templates ----------------------------------------------------------------

bool CSkinParser::OnDefineBegin(const Core::IConstNamedAttributes&)
{
    // From the next element on, RunBegin stores elements as definitions instead of calling their
    // handlers, until OnDefineEnd clears the flag.
    m_defineMode = true;
    return true;
}

bool CSkinParser::OnDefineEnd()
{
    m_defineMode = false;
    return true;
}

bool CSkinParser::OnUndefineBegin(const Core::IConstNamedAttributes&)
{
    // Until the flag is cleared, RunBegin takes the name of an element as the definition to
    // remove.
    m_undefineMode = true;
    return true;
}

bool CSkinParser::OnUndefineEnd()
{
    m_undefineMode = false;
    return true;
}

bool CSkinParser::OnTemplateBegin(const Core::IConstNamedAttributes& attributes)
{
    // Set even when BeginTemplate refuses the template. The body is then still routed to the
    // recorder and does not run as ordinary elements, and RunEnd finds the closing tag by nesting.
    m_templateMode = true;
    return m_context.templates.BeginTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
    m_context.templates.EndTemplate();
    m_templateMode = false;
    return true;
}

bool CSkinParser::OnTemplateUnload(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("template_id");
    if (id == nullptr || id[0] == 0)
        return true;
    IParsedTemplatesMap& map = m_context.templates.GetTemplatesMap();
    IParsedTemplate* parsedTemplate = map.FindTemplate(id);
    if (parsedTemplate == nullptr)
        return true;
    // The chain holds null barriers between template instances, hence the null test. The walk
    // passes over them, so an enclosing template counts at whatever distance; deleting it would
    // pull its recorded nodes away from under the running replay.
    for (IParsedTemplateInstance* instance : m_expansionChain)
    {
        if (instance != nullptr && instance->GetTemplate() == parsedTemplate)
        {
            Log(1, "Line " + std::to_string(GetCurrentLineNumber()) + ":'" + id +
                       ": TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself.");
            return true;
        }
    }
    // RemoveTemplate hands the template over, so it has to be deleted here.
    delete map.RemoveTemplate(id);
    return true;
}

// Variables ------------------------------------------------------------------------------

bool CSkinParser::OnVariable(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == 0)
    {
        Log(0, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    // This is a warning only; the new value replaces the old one with or without "override".
    if (m_context.variables.GetValue(id) != nullptr && !IsTrueText(attributes.GetValue("override")))
        Log(1, std::string(id) + " variable already in use. New definition will overwrite previous one.");

    // The sources are tried in the order script, formula, value, and the first one present
    // decides, even when it fails.
    if (const char* script = attributes.GetValue("script"))
    {
        ISkinScriptEngine* engine = GetScriptEngine();
        if (engine == nullptr)
        {
            Log(0, std::string(id) + ": no build-time script engine is available to run the script");
            return false;
        }
        char* result = nullptr;
        // The result array is freed on success and failure alike. A failed script leaves the
        // variable as it was.
        const bool evaluated = engine->EvaluateToString(script, &result, m_log);
        if (evaluated)
            m_context.variables.SetValue(id, result != nullptr ? result : "");
        delete[] result;
        return evaluated;
    }
    if (const char* formula = attributes.GetValue("formula"))
    {
        const Math::IConstant* constant = GetFormulaConstant(formula);
        if (constant == nullptr)
        {
            Log(0, std::string(id) + ":'" + formula + "' is an invalid formula.");
            return false;
        }
        // The value is computed once and stored as text, so the variable does not follow later
        // changes to anything the formula used.
        m_context.variables.SetValue(id, FormatVariableValue(constant->GetValue()).c_str());
        return true;
    }
    const char* value = attributes.GetValue("value");
    m_context.variables.SetValue(id, value != nullptr ? value : "");
    return true;
}

bool CSkinParser::OnLocalVariable(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Has to be looked up before OnVariable, which creates the variable.
    const bool existed = id != nullptr && m_context.variables.GetValue(id) != nullptr;
    const bool result = OnVariable(attributes);
    // A variable that already existed is overwritten but not listed, so it outlives the enclosing
    // element. The depth already counts this directive, so one less is its parent's: a directive
    // at depth 3 under a parent at depth 2 stores 2, and the variable goes when the parent's end
    // lowers the depth to 1.
    if (!existed && id != nullptr && id[0] != 0)
        m_localVariables.push_back({m_elementDepth - 1, id});
    return result;
}

// Repeats ------------------------------------------------------------------------------

bool CSkinParser::OnRepeatBegin(const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    // An unreadable count does not stop the directive: it continues with 0 and records the body,
    // which would otherwise run once as ordinary elements.
    if (!GetIntOrFormula(attributes, "count", m_repeatCount))
    {
        m_repeatCount = 0;
        result = false;
    }
    if (!GetIntOrFormula(attributes, "start", m_repeatStart))
    {
        m_repeatStart = 0;
        result = false;
    }
    const char* indexList = attributes.GetValue("index_list");
    m_repeatIndexList = indexList != nullptr ? indexList : "";
    if (indexList != nullptr && attributes.GetValue("count") != nullptr)
        Log(1, "REPEAT: index_list attribute overrides count attribute");

    // From here RunBegin sends every element to the recorder, nested REPEATs and other directives
    // included; they take effect only at the replay.
    m_repeatRecording = true;
    Core::CNamedAttributes id;
    id.SetValue("id", "RepeatTemplate");
    m_repeatRecorder.BeginTemplate(id);
    const char* indexName = attributes.GetValue("index_name");
    m_repeatIndexName = indexName != nullptr ? indexName : "index";
    return result;
}

bool CSkinParser::OnRepeatEnd()
{
    m_repeatRecorder.EndTemplate();
    m_repeatRecording = false;
    // The body is taken out of the recorder's map and owned here, so that it survives the Clear
    // below.
    const std::unique_ptr<IParsedTemplate> body(
        m_repeatRecorder.GetTemplatesMap().RemoveTemplate("RepeatTemplate"));

    // Copied to locals because a REPEAT inside the body writes the same members while this one
    // replays.
    const int count = m_repeatCount;
    const int start = m_repeatStart;
    const std::string indexList = m_repeatIndexList;
    const std::string indexName = m_repeatIndexName;
    // A REPEAT inside the body starts from a clear state while this one replays.
    m_repeatRecorder.Clear();
    ResetRepeatSettings();
    if (!body)
        return true;
    // Tested once before the loops so that a refusal at the start makes the directive fail. A
    // refusal later just ends the loop, and MayReplay has marked the parse as failed by itself.
    if (!MayReplay("REPEAT", body->GetDepth()))
        return false;

    const std::string sequenceName = indexName + "_seq_number";
    if (!indexList.empty())
    {
        int sequence = 0;
        for (std::size_t begin = 0; MayReplay("REPEAT", body->GetDepth()); ++sequence)
        {
            // "a;b" gives two rounds with the sequence numbers 0 and 1. Empty entries count, so
            // "a;" gives "a" and then "". For the last entry end is npos, and substr cuts the
            // length at the end of the text.
            const std::size_t end = indexList.find(';', begin);
            RunRepeatIteration(*body, indexName, indexList.substr(begin, end - begin), sequenceName,
                               sequence);
            if (end == std::string::npos)
                break;
            begin = end + 1;
        }
    }
    else
    {
        // Start 5 and count 3 give the index values 5, 6 and 7 with the sequence numbers 0, 1 and
        // 2. A count of zero or less gives no round.
        for (int index = 0; index < count && MayReplay("REPEAT", body->GetDepth()); ++index)
        {
            // start + index in 64 bits: a start near the int limit must not overflow.
            const long long value = static_cast<long long>(start) + index;
            RunRepeatIteration(*body, indexName, std::to_string(value), sequenceName, index);
        }
    }
    return true;
}

void CSkinParser::RunRepeatIteration(IParsedTemplate& body, const std::string& indexName,
                                     const std::string& indexValue, const std::string& sequenceName,
                                     int sequence)
{
    // An iteration counts against the parse's budget like an element, so that
    // a huge count over an empty body ends too.
    ++m_elementCount;
    // The extra level belongs to the iteration: local variables made at the top of the body are
    // stored with it and removed below, before the next round starts.
    ++m_elementDepth;
    Core::CNamedAttributes parameters;
    parameters.SetValue(indexName.c_str(), indexValue.c_str());
    parameters.SetValue(sequenceName.c_str(), std::to_string(sequence).c_str());
    std::unique_ptr<IParsedTemplateInstance> instance(body.CreateInstance(parameters, *this));
    // Pushed without a null barrier, so the body of a REPEAT inside a template still sees that
    // template's parameters in ExpandText.
    m_expansionChain.push_back(instance.get());
    instance->Process();
    // Taken off the chain before it is destroyed, so that the chain does not keep a dangling
    // pointer.
    RemoveFromExpansionChain(instance.get());
    instance.reset();
    --m_elementDepth;
    RemoveLocalVariablesBelowDepth();
}

} // namespace Orvel::Skin
