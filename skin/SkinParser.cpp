// The element pipeline of the skin parser, its handlers, recording and
// nested-parse contexts.

#include "skin/SkinParser.h"

#include <cstring>

#include "core/objects/MessageLog.h"
#include "core/strings/StringFunctions.h"
#include "math/functions/Function.h"
#include "skin/DelimitedNames.h"
#include "skin/SkinParserReader.h"
#include "skin/SkinScriptEngine.h"

namespace Orvel::Skin
{
namespace
{

// The pseudo element that InstantiateTemplate opens and closes around the first processing of a
// template instance. It runs through the pipeline like an element of a document.
constexpr const char* kTemplateInstance = "_TEMPLATE_INSTANCE_";
// StartRecording stores the recording under this id and StopRecording takes it out by the same id.
constexpr const char* kRecordedContent = "RecordedContent";

} // namespace

// CSkinParserContext ----------------------------------------------------------

CSkinParserContext::CSkinParserContext(Core::IMessageLog* log)
    : definitions(log), templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", log)
{
}

// Construction and handlers -----------------------------------------------------

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : m_context(log), m_log(log), m_repeatRecorder("REPEAT", "", log),
      m_reader(std::make_unique<CXercesBridge>(*this))
{
    InitializeXerces();
    RegisterDirectives();
}

CSkinParser::~CSkinParser()
{
    // The open instances are held by raw pointers and were made from the templates in m_context,
    // so they are deleted before the members go.
    UnwindOpenInstances(0);
    if (m_scriptEngine != nullptr && m_scriptEngineStarted)
        m_scriptEngine->Shutdown();
}

bool CSkinParser::RegisterBeginHandler(const char* name, CBeginHandler* handler)
{
    // Owned from the first line on, so a handler refused for its null name is deleted too. A
    // second registration under a name replaces and deletes the earlier handler.
    std::unique_ptr<CBeginHandler> owned(handler);
    if (name == nullptr)
        return false;
    m_beginHandlers[name] = std::move(owned);
    return true;
}

bool CSkinParser::RegisterEndHandler(const char* name, CEndHandler* handler)
{
    std::unique_ptr<CEndHandler> owned(handler);
    if (name == nullptr)
        return false;
    m_endHandlers[name] = std::move(owned);
    return true;
}

void CSkinParser::ResetHandlers()
{
    // This deletes the commands, so it must not be called from within a handler that is executing.
    m_beginHandlers.clear();
    m_endHandlers.clear();
    RegisterDirectives();
}

bool CSkinParser::CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                                   bool& handled)
{
    handled = false;
    const auto found = m_beginHandlers.find(std::string_view(name));
    if (found != m_beginHandlers.end() && found->second)
    {
        handled = true;
        return found->second->Execute(attributes);
    }
    if (reportUnknownElements)
        Log(2, std::string("Skipping '") + name + "': unknown tag");
    // An unknown element does not fail the parse; its children are still processed.
    return true;
}

bool CSkinParser::CallEndHandler(const char* name, bool& handled)
{
    handled = false;
    const auto found = m_endHandlers.find(std::string_view(name));
    if (found == m_endHandlers.end() || !found->second)
        return true;
    handled = true;
    return found->second->Execute();
}

// Settings --------------------------------------------------------------------------

void CSkinParser::SetRootElementName(const char* name)
{
    m_rootElementName = name != nullptr ? name : "";
}

void CSkinParser::SetDefine(const char* name, const char* value)
{
    // Defines share one table with the document's variables. EndParse clears it, so they have to
    // be set again for the next parse.
    m_context.variables.SetValue(name, value);
}

void CSkinParser::SetCurrentDirectory(const char* path)
{
    m_context.currentDirectory = path != nullptr ? path : "";
}

void CSkinParser::SetScriptEngine(ISkinScriptEngine* engine, bool keepBetweenParses)
{
    // The old engine is shut down before the reset below, which may delete it if it was the
    // parser's own default. Passing the current engine again keeps it running.
    if (m_scriptEngine != nullptr && m_scriptEngineStarted && engine != m_scriptEngine)
        m_scriptEngine->Shutdown();
    if (engine != m_scriptEngine)
        m_scriptEngineStarted = false;
    if (engine != m_defaultScriptEngine.get())
        m_defaultScriptEngine.reset();
    m_scriptEngine = engine;
    m_keepScriptEngine = keepBetweenParses;
}

ISkinScriptEngine* CSkinParser::GetScriptEngine()
{
    if (m_scriptEngine == nullptr)
    {
        // The owner gave none: the process's default, made for this parser.
        ISkinScriptEngineFactory* factory = GetSkinScriptEngineFactory();
        if (factory == nullptr)
            return nullptr;
        m_defaultScriptEngine.reset(factory->CreateEngine());
        m_scriptEngine = m_defaultScriptEngine.get();
        m_scriptEngineStarted = false;
        m_keepScriptEngine = false;
        if (m_scriptEngine == nullptr)
            return nullptr;
    }
    // The engine starts at its first use. A failed start leaves the flag false, so the next call
    // tries again and this one answers null.
    if (!m_scriptEngineStarted)
        m_scriptEngineStarted = m_scriptEngine->Start(m_log);
    return m_scriptEngineStarted ? m_scriptEngine : nullptr;
}

// Parsing ---------------------------------------------------------------------------

void CSkinParser::Reset()
{
    // EndParse also clears the current directory, the variables and the definitions, so a caller
    // that needs them has to set them after Reset.
    EndParse();
    BeginParse();
}

void CSkinParser::ResetRepeatSettings()
{
    m_repeatCount = 0;
    m_repeatStart = 0;
    m_repeatIndexList.clear();
    m_repeatIndexName.clear();
    m_repeatRecording = false;
}

void CSkinParser::BeginParse()
{
    m_repeatRecorder.Clear();
    ResetRepeatSettings();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_defineMode = m_undefineMode = m_templateMode = false;
    m_elementDepth = 0;
    m_elementCount = 0;
    m_budgetReported = false;
    // From here on the flag can only fall: BeginElement and EndElement and it with each result,
    // and MayReplay clears it.
    m_success = true;
    SetBuiltInVariables();
}

void CSkinParser::EndParse()
{
    // A document cut short by a fatal error leaves template elements open, and
    // may leave a recording open.
    UnwindOpenInstances(0);
    m_contentRecorder.reset();
    m_recordedAttributes.reset();
    m_contentRecorderDepth = 0;
    m_context.definitions.Clear();
    // The templates are cleared only after UnwindOpenInstances has deleted the instances made from
    // them.
    m_context.templates.Clear();
    m_repeatRecorder.Clear();
    ResetRepeatSettings();
    m_context.variables.Clear();
    m_includedOnce.clear();
    m_expansionChain.clear();
    m_localVariables.clear();
    m_rootSeen = false;
    m_defineMode = m_undefineMode = m_templateMode = false;
    m_context.currentDirectory.clear();
    m_elementDepth = 0;
    if (m_scriptEngine != nullptr && m_scriptEngineStarted)
    {
        // A kept engine drops its module but stays started. Any other is shut down and starts
        // again at the next GetScriptEngine.
        if (m_keepScriptEngine)
            m_scriptEngine->DiscardModule();
        else
        {
            m_scriptEngine->Shutdown();
            m_scriptEngineStarted = false;
        }
    }
}

void CSkinParser::Log(int level, const std::string& text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(level, text.c_str(), 0);
}

// The element pipeline ---------------------------------------------------------------

bool CSkinParser::BeginElement(const char* name, Core::INamedAttributes& attributes)
{
    // Replayed elements come through here as well, so the count that MayReplay checks grows with
    // each expansion and not just with the document's length.
    ++m_elementCount;
    const bool result = RunBegin(name != nullptr ? name : "", attributes);
    // A failed element does not stop the pipeline; the failure is remembered and later elements
    // are processed as usual.
    m_success = m_success && result;
    return result;
}

bool CSkinParser::EndElement(const char* name)
{
    const bool result = RunEnd(name != nullptr ? name : "");
    m_success = m_success && result;
    return result;
}

bool CSkinParser::RunBegin(const char* name, Core::INamedAttributes& attributes)
{
    // The repeat recording is tested first, so a DEFINE or TEMPLATE inside a REPEAT body is
    // recorded and takes effect only when the body replays.
    if (m_repeatRecording)
        return Record(m_repeatRecorder, name, attributes);
    if (m_defineMode)
    {
        // Raised before the name is tested, because RunEnd lowers the depth for a refused name
        // too.
        ++m_elementDepth;
        if (m_beginHandlers.find(std::string_view(name)) != m_beginHandlers.end())
        {
            Log(0, std::string(name) + ": you cannot redefine reserved elements. Please choose another name "
                                       "for your definition");
            return false;
        }
        // A definition keeps the variable values of this moment. Elements inside a template are
        // recorded as written, and their references are resolved at the replay.
        ExpandVariables(attributes);
        return m_context.definitions.Define(name, attributes);
    }
    if (m_templateMode)
        return Record(m_context.templates, name, attributes);
    if (m_undefineMode)
    {
        ++m_elementDepth;
        m_context.definitions.Undefine(name);
        return true;
    }

    // Root element rules and definitions, followed along the chain of base types.
    std::string element(name);
    // With A defined on B and B on C, the rounds see A, B and C; each ApplyDefinition works on the
    // same attributes, and C, which has no base, ends the loop. The root rule is tested in each
    // round, so once the root is open an element whose base type is the root's name is refused as
    // well.
    for (int step = 0;; ++step)
    {
        if (!CheckRootElement(element.c_str(), attributes))
            return false;
        const char* baseType = m_context.definitions.ApplyDefinition(element.c_str(), attributes);
        if (baseType == nullptr)
            break;
        // Definitions that refer to each other, such as A on B and B on A, would otherwise loop
        // forever.
        if (step >= kMaxDefinitionChain)
        {
            Log(0, std::string(name) + ": the chain of definitions is too long or refers back to itself");
            return false;
        }
        element = baseType;
    }

    // Done after the definitions, so that references in attributes they supplied are resolved too,
    // and before the template lookup, so that parameters arrive as values.
    ExpandVariables(attributes);

    // Templates are looked up before the content recorder is tested: inside recorded content a
    // template is expanded at once, and the elements it produces are what gets recorded.
    if (IParsedTemplate* parsedTemplate = m_context.templates.GetTemplatesMap().FindTemplate(element.c_str()))
        return InstantiateTemplate(element.c_str(), *parsedTemplate, attributes);

    if (m_contentRecorder)
    {
        // Counts the open recorded elements. RunEnd uses it to tell their ends from the end of the
        // element whose handler started the recording. It is raised even if Record refuses, since
        // the end still comes.
        ++m_contentRecorderDepth;
        return Record(*m_contentRecorder, element.c_str(), attributes);
    }

    // Raised before the handler runs, so that a handler such as OnLocalVariable sees the depth of
    // its own element.
    ++m_elementDepth;
    bool handled = false;
    return CallBeginHandler(element.c_str(), attributes, handled);
}

bool CSkinParser::CheckRootElement(const char* name, const Core::INamedAttributes& attributes)
{
    if (m_rootElementName.empty())
        return true;
    if (m_rootSeen)
    {
        if (m_rootElementName != name)
            return true;
        Log(0, "Invalid file: '" + m_rootElementName + "' is reserved for root element");
        return false;
    }
    // Set before the name is compared, so a wrong root is reported once and not again for the
    // elements after it.
    m_rootSeen = true;
    if (m_rootElementName != name)
    {
        Log(0, "Invalid file: root element must be '" + m_rootElementName + "'");
        return false;
    }
    const std::unique_ptr<char[]> script(GetFileAttribute(attributes, "build_time_script_include"));
    if (!script || script[0] == 0)
        return true;
    ISkinScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr)
    {
        Log(0, std::string(script.get()) + ": no build-time script engine is available to run this file");
        return false;
    }
    // Build runs even if the file could not be added; both must succeed for the root element to
    // pass.
    const bool added = engine->AddScriptFile(script.get(), m_log);
    return engine->Build(m_log) && added;
}

bool CSkinParser::Record(CTemplateParser& recorder, const char* name,
                         const Core::IConstNamedAttributes& attributes)
{
    if (recorder.BeginRecordedElement(name, attributes))
        return true;
    Log(0, std::string(name) + ": elements nested more than " +
               std::to_string(CTemplateParser::kMaxRecordingDepth) +
               " levels deep in a template, a repeat or recorded content are not recorded");
    return false;
}

bool CSkinParser::MayReplay(const char* name, int depth)
{
    if (m_elementCount > m_elementBudget)
    {
        // Later refusals stay silent, so that a skin with many templates does not fill the log
        // with the same message.
        if (!m_budgetReported)
            Log(0, std::string(name) + ": the skin expands to more than " + std::to_string(m_elementBudget) +
                       " elements; its further templates and repeats are not replayed");
        m_budgetReported = true;
        m_success = false;
        return false;
    }
    // The whole depth is tested before the replay starts, not level by level: with 10 levels
    // active, a body 4 deep counts as 15. This bounds the recursion of nested replays.
    if (CParsedTemplateNodeInstance::GetActiveReplayDepth() + depth + 1 > kMaxReplayDepth)
    {
        Log(0, std::string(name) + ": templates and repeats nested more than " +
                   std::to_string(kMaxReplayDepth) + " levels deep are not replayed");
        m_success = false;
        return false;
    }
    return true;
}

bool CSkinParser::InstantiateTemplate(const char* name, IParsedTemplate& parsedTemplate,
                                      Core::INamedAttributes& attributes)
{
    if (parsedTemplate.GetInstanceCount() >= kMaxTemplateInstances)
    {
        Log(1, std::string("Recursion detected: '") + name +
                   " has been recursively instantiated more than 128 times.");
        // The null entry stands for an instance that was not made. RunEnd matches it with the
        // closing tag and does nothing more.
        m_openInstances.emplace_back(name, nullptr);
        return false;
    }
    if (!MayReplay(name, parsedTemplate.GetDepth()))
    {
        m_openInstances.emplace_back(name, nullptr);
        return false;
    }
    Core::CNamedAttributes bracket;
    // The pseudo element raises the depth for the template's body. Local variables made at the top
    // of the body are therefore removed when it ends.
    BeginElement(kTemplateInstance, bracket);
    IParsedTemplateInstance* instance = parsedTemplate.CreateInstance(attributes, *this);
    // The null barrier stops ExpandText: the body sees the parameters of its own instance, and of
    // repeats within it, but not those of an enclosing template.
    m_expansionChain.push_back(nullptr);
    m_expansionChain.push_back(instance);
    // True means that the instance is finished and can go. Otherwise it stays on the chain while
    // the elements between the begin and end tags run, and RunEnd processes it a second time.
    if (instance->Process())
    {
        RemoveFromExpansionChain(instance);
        delete instance;
        instance = nullptr;
    }
    EndElement(kTemplateInstance);
    // Entered only after the body has run, because templates inside the body push and pop entries
    // of their own. The order of the entries thus follows the open tags.
    m_openInstances.emplace_back(name, instance);
    return true;
}

bool CSkinParser::RunEnd(const char* name)
{
    if (m_repeatRecording)
    {
        // For a REPEAT within a REPEAT, the inner end arrives while a recorded element is still
        // open and is recorded. The outer end finds none open and goes on to its handler,
        // OnRepeatEnd.
        const bool closesBody = m_repeatRecorder.GetRecordingStackSize() <= 1 &&
                                std::strcmp(name, "REPEAT") == 0 && m_repeatRecorder.GetNestingDepth() <= 0;
        if (!closesBody)
        {
            m_repeatRecorder.EndRecordedElement(name);
            return true;
        }
    }
    else if (m_templateMode)
    {
        // A refused definition records nothing: its end is found by nesting alone.
        const bool closesTemplate = m_context.templates.GetRecordingStackSize() <= 1 &&
                                    std::strcmp(name, "TEMPLATE") == 0 &&
                                    m_context.templates.GetNestingDepth() <= 0;
        if (!closesTemplate)
        {
            m_context.templates.EndRecordedElement(name);
            return true;
        }
    }

    // While definitions are made or removed, the elements stand for the definitions themselves, so
    // their names are not resolved to base types.
    const bool definitionModes = m_defineMode || m_undefineMode;
    std::string element(name);
    if (!definitionModes)
    {
        // Follows the same chain as RunBegin, because open instances, recorded elements and
        // handlers are matched by the final name.
        for (int step = 0;; ++step)
        {
            const char* baseType = m_context.definitions.GetBaseType(element.c_str());
            if (baseType == nullptr)
                break;
            // The begin of this element was refused and logged already.
            if (step >= kMaxDefinitionChain)
                return false;
            element = baseType;
        }

        if (!m_openInstances.empty() && m_openInstances.back().first == element)
        {
            IParsedTemplateInstance* instance = m_openInstances.back().second;
            // Popped before Process, which sends further elements through the pipeline and uses
            // the same stack.
            m_openInstances.pop_back();
            if (instance != nullptr)
            {
                // Plays what was left after the first call. The instance is deleted whatever the
                // answer, as its element is closed.
                instance->Process();
                RemoveFromExpansionChain(instance);
                delete instance;
            }
            // The depth is left alone, since InstantiateTemplate raised it only for the pseudo
            // element and that has already ended.
            return true;
        }

        // At 0 the end belongs to the element whose handler started the recording. It passes on to
        // its end handler, which can then call StopRecording.
        if (m_contentRecorder && m_contentRecorderDepth > 0)
        {
            --m_contentRecorderDepth;
            m_contentRecorder->EndRecordedElement(element.c_str());
            return true;
        }
    }

    bool result = true;
    // In these modes only the closing directive has a handler to run; the end of a defined name
    // just lowers the depth.
    const bool ownEnd = (m_defineMode && element == "DEFINE") || (m_undefineMode && element == "UNDEFINE");
    if (!definitionModes || ownEnd)
    {
        bool handled = false;
        result = CallEndHandler(element.c_str(), handled);
    }
    // Lowered after the end handler, so that the handler still runs at its element's depth and
    // with its local variables.
    --m_elementDepth;
    RemoveLocalVariablesBelowDepth();
    return result;
}

void CSkinParser::ExpandVariables(Core::INamedAttributes& attributes) const
{
    // Most values hold no reference: look before copying anything.
    std::vector<std::pair<std::string, std::string>> changes;
    {
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
        const std::unique_ptr<Core::IConstValueIterator<const char*>> values(
            attributes.CreateValuesIterator());
        if (!names || !values)
            return;
        names->First();
        values->First();
        for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        {
            const char* value = values->GetCurrent();
            if (value == nullptr || std::strchr(value, '$') == nullptr)
                continue;
            std::string text(value);
            if (ExpandDelimitedNames(m_context.variables, text, '$'))
                changes.emplace_back(names->GetCurrent(), std::move(text));
        }
    }
    // Written only now that the iterators are gone, so that changing the set cannot disturb the
    // walk over it.
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.c_str());
}

void CSkinParser::RemoveLocalVariablesBelowDepth()
{
    // The depths in the list never decrease from front to back, so testing the last entry is
    // enough.
    while (!m_localVariables.empty() && m_localVariables.back().depth > m_elementDepth)
    {
        m_context.variables.RemoveValue(m_localVariables.back().name.c_str());
        m_localVariables.pop_back();
    }
}

void CSkinParser::RemoveFromExpansionChain(IParsedTemplateInstance* instance)
{
    // Searched from the end, where the innermost instance is. The resize also cuts anything pushed
    // after the instance.
    for (std::size_t index = m_expansionChain.size(); index-- > 0;)
    {
        if (m_expansionChain[index] != instance)
            continue;
        // An instance of a template element comes with the barrier before it.
        const bool barrier = index > 0 && m_expansionChain[index - 1] == nullptr;
        m_expansionChain.resize(barrier ? index - 1 : index);
        return;
    }
}

void CSkinParser::UnwindOpenInstances(std::size_t count)
{
    // The newest instances go first. They are deleted without a further Process, so the rest of
    // their bodies is not played.
    while (m_openInstances.size() > count)
    {
        IParsedTemplateInstance* instance = m_openInstances.back().second;
        m_openInstances.pop_back();
        if (instance != nullptr)
        {
            RemoveFromExpansionChain(instance);
            delete instance;
        }
    }
}

void CSkinParser::ExpandText(const char* text, char*& result) const
{
    std::string expanded(text != nullptr ? text : "");
    std::size_t first = 0;
    // Looks for the last barrier: in the chain null, A, null, B, R the expansion starts at B.
    // Without a barrier the whole chain is used.
    for (std::size_t index = m_expansionChain.size(); index-- > 0;)
    {
        if (m_expansionChain[index] == nullptr)
        {
            first = index + 1;
            break;
        }
    }
    // Goes from the outer instance to the inner one, with the variables last, so a parameter's
    // value may itself refer to a variable.
    for (std::size_t index = first; index < m_expansionChain.size(); ++index)
        m_expansionChain[index]->ExpandInPlace(expanded);
    ExpandDelimitedNames(m_context.variables, expanded, '$');
    // The caller receives a new copy of the text and has to release it.
    result = Core::DuplicateString(expanded.c_str());
}

// Nested parses and recording ----------------------------------------------------------

CSkinParserContext* CSkinParser::CopyContext(int flags) const
{
    // The caller owns the new context. It is built without a log, so its definitions and templates
    // report nothing there.
    auto* context = new CSkinParserContext(nullptr);
    if ((flags & kCopyFilePath) != 0)
    {
        context->currentFilePath = m_context.currentFilePath;
        context->currentDirectory = m_context.currentDirectory;
    }
    if ((flags & kCopyVariables) != 0)
        context->variables.CopyFrom(m_context.variables);
    if ((flags & kCopyDefinitions) != 0)
        context->definitions.CopyDefinitionsFrom(m_context.definitions);
    if ((flags & kCopyTemplates) != 0)
        context->templates.CopyTemplatesFrom(m_context.templates);
    // Copied whatever the flags say.
    context->skinChain = m_context.skinChain;
    context->skinDepth = m_context.skinDepth;
    return context;
}

// Takes over all parts, without flags. Reset and EndParse would clear most of them again, so this
// has to come after either; BeginParse keeps them but sets the built-in variables anew.
void CSkinParser::SetContext(const CSkinParserContext& context)
{
    m_context.currentFilePath = context.currentFilePath;
    m_context.currentDirectory = context.currentDirectory;
    m_context.variables.CopyFrom(context.variables);
    m_context.definitions.CopyDefinitionsFrom(context.definitions);
    m_context.templates.CopyTemplatesFrom(context.templates);
    m_context.skinChain = context.skinChain;
    m_context.skinDepth = context.skinDepth;
}

void CSkinParser::StartRecording()
{
    // Recordings do not nest: a second start is ignored and the running one goes on.
    if (m_contentRecorder)
        return;
    m_contentRecorder = std::make_unique<CTemplateParser>("", "", nullptr);
    Core::CNamedAttributes id;
    id.SetValue("id", kRecordedContent);
    m_contentRecorder->BeginTemplate(id);
    m_recordedAttributes.reset();
    m_contentRecorderDepth = 0;
}

void CSkinParser::StartRecording(const Core::IConstNamedAttributes& attributes)
{
    // Tested here as well, since the attributes of a running recording would otherwise be replaced
    // below.
    if (m_contentRecorder)
        return;
    StartRecording();
    // Set after StartRecording, which resets the stored attributes.
    m_recordedAttributes = std::make_unique<Core::CNamedAttributes>(attributes);
}

IParsedTemplate* CSkinParser::StopRecording(std::unique_ptr<Core::CNamedAttributes>* attributes)
{
    // Cleared first, so that the caller does not keep an old set when no recording was running.
    if (attributes != nullptr)
        attributes->reset();
    if (!m_contentRecorder)
        return nullptr;
    m_contentRecorder->EndTemplate();
    // Taken out of the map before the recorder is destroyed; the caller owns the result.
    IParsedTemplate* recorded = m_contentRecorder->GetTemplatesMap().RemoveTemplate(kRecordedContent);
    m_contentRecorder.reset();
    m_contentRecorderDepth = 0;
    if (attributes != nullptr)
        *attributes = std::move(m_recordedAttributes);
    m_recordedAttributes.reset();
    return recorded;
}

bool CSkinParser::ReplayRecordedContent(const char* name, IParsedTemplate& content,
                                        const Core::IConstNamedAttributes& defines)
{
    // False means only that the replay was refused. Failures of the replayed elements show in
    // m_success.
    if (!MayReplay(name, content.GetDepth()))
        return false;
    ++m_elementCount;
    ++m_elementDepth;
    std::unique_ptr<IParsedTemplateInstance> instance(content.CreateInstance(defines, *this));
    // As in a repeat iteration there is no barrier, so the content also sees the parameters of the
    // instances around the place where it is replayed.
    m_expansionChain.push_back(instance.get());
    instance->Process();
    RemoveFromExpansionChain(instance.get());
    instance.reset();
    --m_elementDepth;
    RemoveLocalVariablesBelowDepth();
    return true;
}

} // namespace Orvel::Skin
