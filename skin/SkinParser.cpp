#include "skin/SkinParser.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "core/CharString.h"
#include "core/MessageLog.h"
#include "core/Paths.h"
#include "core/ShellFolders.h"
#include "core/StringFunctions.h"
#include "core/Utf8Converter.h"
#include "math/Function.h"
#include "serialization/XMLNamedAttributes.h"
#include "skin/DelimitedNames.h"
#include "skin/SkinScriptEngine.h"

namespace Orvel::Skin
{
namespace
{

constexpr const char* kTemplateInstance = "_TEMPLATE_INSTANCE_";
constexpr const char* kRecordedContent = "RecordedContent";

// Xerces-C is set up once per process, by the first parser, and taken down at exit.
void InitializeXerces()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try
        {
            xercesc::XMLPlatformUtils::Initialize("en_US");
        }
        catch (...)
        {
            // A failed set-up shows as failing reads, each with its own message.
        }
        std::atexit([] { xercesc::XMLPlatformUtils::Terminate(); });
    });
}

// Switches the calling thread to the classic locale for the life of the object
// when it is not in it already, so that nothing read during a parse depends
// on the user's number format.
class CClassicLocaleScope
{
public:
    CClassicLocaleScope()
    {
        const locale_t current = uselocale(static_cast<locale_t>(nullptr));
        if (current == LC_GLOBAL_LOCALE)
        {
            const char* numeric = setlocale(LC_NUMERIC, nullptr);
            if (numeric != nullptr && (std::strcmp(numeric, "C") == 0 || std::strcmp(numeric, "POSIX") == 0))
                return;
        }
        m_classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (m_classic != static_cast<locale_t>(nullptr))
            m_previous = uselocale(m_classic);
    }
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;
    ~CClassicLocaleScope()
    {
        if (m_classic == static_cast<locale_t>(nullptr))
            return;
        uselocale(m_previous);
        freelocale(m_classic);
    }

private:
    locale_t m_classic = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

std::string ToUtf8(const XMLCh* text)
{
    if (text == nullptr)
        return {};
    System::Utf8Converter converter;
    const char* utf8 = System::Utf8ConverterWideToUtf8(&converter, text);
    return utf8 != nullptr ? utf8 : "";
}

// The directory part of a path, up to and including its last '/'.
std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NormalizedPath(const char* path)
{
    Core::CCharString normalized(path != nullptr ? path : "");
    Core::NormalizePath(normalized);
    return normalized.GetString();
}

} // namespace

// The SAX side: the reader's callbacks turned into the parser's pipeline.
struct CSkinParser::CXercesBridge : public xercesc::DefaultHandler
{
    explicit CXercesBridge(CSkinParser& owner) : parser(owner) {}

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override
    {
        std::string name = ToUtf8(qname);
        parser.m_currentElementName = name;
        // One converter for the whole document: every tag's texts go through it.
        Serialization::CXMLNamedAttributes set;
        const XMLSize_t count = attributes.getLength();
        for (XMLSize_t index = 0; index < count; ++index)
        {
            const char* attributeName = System::Utf8ConverterWideToUtf8(&converter, attributes.getQName(index));
            if (attributeName == nullptr || attributeName[0] == 0)
                continue;
            attributeText.assign(attributeName);
            const char* value = System::Utf8ConverterWideToUtf8(&converter, attributes.getValue(index));
            if (value != nullptr)
                set.SetValue(attributeText.c_str(), value);
        }
        parser.BeginElement(name.c_str(), set);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
    {
        std::string name = ToUtf8(qname);
        parser.m_currentElementName = name;
        parser.EndElement(name.c_str());
    }

    void setDocumentLocator(const xercesc::Locator* const documentLocator) override { locator = documentLocator; }

    void warning(const xercesc::SAXParseException& exception) override { Report(exception, 1, "%d: "); }
    void error(const xercesc::SAXParseException& exception) override
    {
        Report(exception, 0, "line %d: ");
        parser.m_success = false;
    }
    void fatalError(const xercesc::SAXParseException& exception) override
    {
        Report(exception, 0, "Fatal error line %d: ");
        parser.m_success = false;
    }

    void Report(const xercesc::SAXParseException& exception, int level, const char* format)
    {
        Core::CCharString line;
        line.Format(format, static_cast<int>(exception.getLineNumber()));
        Core::CCharString file(parser.m_context.currentFilePath.c_str());
        Core::MakePathRelative(file, parser.m_context.currentDirectory.c_str());
        const std::string text =
            std::string(line.GetString()) + ToUtf8(exception.getMessage()) + " (" + file.GetString() + ")";
        parser.Log(level, text);
    }

    CSkinParser& parser;
    xercesc::SAX2XMLReader* reader = nullptr;
    const xercesc::Locator* locator = nullptr;
    System::Utf8Converter converter;
    std::string attributeText;
};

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
    UnwindOpenInstances(0);
    if (m_scriptEngine != nullptr && m_scriptEngineStarted)
        m_scriptEngine->Shutdown();
}

bool CSkinParser::RegisterBeginHandler(const char* name, CBeginHandler* handler)
{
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
    m_beginHandlers.clear();
    m_endHandlers.clear();
    RegisterDirectives();
}

bool CSkinParser::CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes, bool& handled)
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
    m_context.variables.SetValue(name, value);
}

void CSkinParser::SetCurrentDirectory(const char* path)
{
    m_context.currentDirectory = path != nullptr ? path : "";
}

void CSkinParser::SetScriptEngine(ISkinScriptEngine* engine, bool keepBetweenParses)
{
    if (m_scriptEngine != nullptr && m_scriptEngineStarted && engine != m_scriptEngine)
        m_scriptEngine->Shutdown();
    if (engine != m_scriptEngine)
        m_scriptEngineStarted = false;
    m_scriptEngine = engine;
    m_keepScriptEngine = keepBetweenParses;
}

ISkinScriptEngine* CSkinParser::GetScriptEngine()
{
    if (m_scriptEngine == nullptr)
        return nullptr;
    if (!m_scriptEngineStarted)
        m_scriptEngineStarted = m_scriptEngine->Start(m_log);
    return m_scriptEngineStarted ? m_scriptEngine : nullptr;
}

// Parsing ---------------------------------------------------------------------------

bool CSkinParser::ParseFile(const char* path)
{
    const CClassicLocaleScope classic;
    BeginParse();
    Core::CCharString absolute(path != nullptr ? path : "");
    Core::NormalizePath(absolute);
    if (!Core::IsAbsolutePath(absolute))
    {
        if (!m_context.currentDirectory.empty())
            Core::MakePathAbsolute(absolute, m_context.currentDirectory.c_str());
        else if (char* resolved = System::GetAbsolutePathName(absolute.GetString()))
            absolute.AttachString(resolved);
        Core::NormalizePath(absolute);
    }
    m_context.currentDirectory = DirectoryOf(absolute.GetString());
    const bool result = ParseIncludedFile(absolute.GetString());
    EndParse();
    return result;
}

bool CSkinParser::ParseText(const char* text)
{
    const CClassicLocaleScope classic;
    BeginParse();
    const bool result = ParseIncludedText(text);
    EndParse();
    return result;
}

void CSkinParser::Reset()
{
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
    m_success = true;
    SetBuiltInVariables();
}

void CSkinParser::EndParse()
{
    // A document cut short by a fatal error leaves template elements open.
    UnwindOpenInstances(0);
    m_context.definitions.Clear();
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
        if (m_keepScriptEngine)
            m_scriptEngine->DiscardModule();
        else
        {
            m_scriptEngine->Shutdown();
            m_scriptEngineStarted = false;
        }
    }
}

bool CSkinParser::ParseIncludedFile(const char* path)
{
    const std::string previousFile = m_context.currentFilePath;
    const xercesc::Locator* const previousLocator = m_reader->locator;
    m_reader->locator = nullptr;
    SetCurrentFile(path);
    const std::string file = m_context.currentFilePath;

    bool result = false;
    if (!FileExists(file.c_str()))
        Log(0, file + ": file does not exist");
    else if (std::find(m_readingFiles.begin(), m_readingFiles.end(), file) != m_readingFiles.end())
        Log(0, file + ": the file is already being read by an enclosing INCLUDE and is not read again");
    else
    {
        m_readingFiles.push_back(file);
        result = ReadDocument(file.c_str(), nullptr);
        m_readingFiles.pop_back();
    }

    SetCurrentFile(previousFile.c_str());
    m_reader->locator = previousLocator;
    return result;
}

bool CSkinParser::ParseIncludedText(const char* text)
{
    if (text == nullptr)
        return false;
    const xercesc::Locator* const previousLocator = m_reader->locator;
    m_reader->locator = nullptr;
    const bool result = ReadDocument(nullptr, text);
    m_reader->locator = previousLocator;
    return result;
}

// Reads a file (path) or a text into the pipeline with a reader of its own.
bool CSkinParser::ReadDocument(const char* path, const char* text)
{
    if (m_readNesting >= kMaxReadNesting)
    {
        Log(0, std::string(path != nullptr ? path : "text") + ": documents included more than " +
                   std::to_string(kMaxReadNesting) + " levels deep are not read");
        m_success = false;
        return false;
    }
    ++m_readNesting;
    xercesc::SAX2XMLReader* const previousReader = m_reader->reader;
    const std::size_t openInstances = m_openInstances.size();
    const int depth = m_elementDepth;
    bool failed = false;
    std::unique_ptr<xercesc::SAX2XMLReader> reader;
    // Skins never need outside definitions: no external DTD or entity is
    // fetched (a reference to a device or a remote host would hang the read),
    // and entity expansion is bounded.
    xercesc::SecurityManager security;
    try
    {
        reader.reset(xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager));
        reader->setContentHandler(m_reader.get());
        reader->setErrorHandler(m_reader.get());
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        m_reader->reader = reader.get();
        if (path != nullptr)
        {
            System::Utf8Converter converter;
            const char16_t* widePath = System::Utf8ConverterToWide(&converter, path);
            if (widePath == nullptr)
                throw std::runtime_error(std::string(path) + ": the path is not valid UTF-8");
            const xercesc::LocalFileInputSource source(widePath);
            reader->parse(source);
        }
        else
        {
            static const XMLCh kNoSystemId[] = {0};
            const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), std::strlen(text),
                                                    kNoSystemId, false);
            reader->parse(source);
        }
    }
    catch (const xercesc::OutOfMemoryException& exception)
    {
        Log(0, ToUtf8(exception.getMessage()));
        Log(0, "Out of memory");
        failed = true;
    }
    catch (const xercesc::XMLException& exception)
    {
        Log(0, ToUtf8(exception.getMessage()));
        Log(0, "XML Parsing error");
        failed = true;
    }
    catch (const xercesc::SAXException& exception)
    {
        Log(0, ToUtf8(exception.getMessage()));
        Log(0, "XML Parsing error");
        failed = true;
    }
    catch (const std::exception& exception)
    {
        Log(0, exception.what());
        Log(0, "Internal error");
        failed = true;
    }
    catch (const std::string& exception)
    {
        Log(0, exception);
        Log(0, "Internal error");
        failed = true;
    }
    catch (const char* exception)
    {
        Log(0, exception != nullptr ? exception : "NULL exception");
        Log(0, "Internal error");
        failed = true;
    }
    catch (...)
    {
        Log(0, "Unknown Internal error");
        failed = true;
    }
    reader.reset();
    m_reader->reader = previousReader;
    --m_readNesting;

    // A read that stopped early leaves its elements open: close its template
    // instances and its local variables so that the enclosing document goes on
    // in a consistent state.
    UnwindOpenInstances(openInstances);
    if (m_elementDepth > depth)
    {
        m_elementDepth = depth;
        RemoveLocalVariablesBelowDepth();
    }
    if (failed)
        m_success = false;
    return !failed && m_success;
}

int CSkinParser::GetCurrentLineNumber() const
{
    if (m_reader->reader == nullptr || m_reader->locator == nullptr)
        return 0;
    return static_cast<int>(m_reader->locator->getLineNumber());
}

void CSkinParser::SetCurrentFile(const char* path)
{
    m_context.currentFilePath = NormalizedPath(path);
    Core::CCharString forward(m_context.currentFilePath.c_str());
    Core::ToForwardSlashes(forward);
    m_context.variables.SetValue("_FILE_", forward.GetString());
    m_context.variables.SetValue("_DIR_", DirectoryOf(forward.GetString()).c_str());
}

bool CSkinParser::FileExists(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    const auto cached = m_fileExistsCache.find(path);
    if (cached != m_fileExistsCache.end())
        return cached->second;
    // Only regular files count: reading a device or a pipe named by a skin
    // could block the parse for ever.
    std::error_code error;
    const bool exists = std::filesystem::is_regular_file(path, error);
    m_fileExistsCache.emplace(path, exists);
    return exists;
}

void CSkinParser::Log(int level, const std::string& text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(level, text.c_str(), 0);
}

// The element pipeline ---------------------------------------------------------------

bool CSkinParser::BeginElement(const char* name, Core::INamedAttributes& attributes)
{
    ++m_elementCount;
    const bool result = RunBegin(name != nullptr ? name : "", attributes);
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
    if (m_repeatRecording)
        return Record(m_repeatRecorder, name, attributes);
    if (m_defineMode)
    {
        ++m_elementDepth;
        if (m_beginHandlers.find(std::string_view(name)) != m_beginHandlers.end())
        {
            Log(0, std::string(name) +
                       ": you cannot redefine reserved elements. Please choose another name for your definition");
            return false;
        }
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
    for (int step = 0;; ++step)
    {
        if (!CheckRootElement(element.c_str(), attributes))
            return false;
        const char* baseType = m_context.definitions.ApplyDefinition(element.c_str(), attributes);
        if (baseType == nullptr)
            break;
        if (step >= kMaxDefinitionChain)
        {
            Log(0, std::string(name) + ": the chain of definitions is too long or refers back to itself");
            return false;
        }
        element = baseType;
    }

    ExpandVariables(attributes);

    if (IParsedTemplate* parsedTemplate = m_context.templates.GetTemplatesMap().FindTemplate(element.c_str()))
        return InstantiateTemplate(element.c_str(), *parsedTemplate, attributes);

    if (m_contentRecorder)
    {
        ++m_contentRecorderDepth;
        return Record(*m_contentRecorder, element.c_str(), attributes);
    }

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
    const bool added = engine->AddScriptFile(script.get(), m_log);
    return engine->Build(m_log) && added;
}

bool CSkinParser::Record(CTemplateParser& recorder, const char* name, const Core::IConstNamedAttributes& attributes)
{
    if (recorder.BeginRecordedElement(name, attributes))
        return true;
    Log(0, std::string(name) + ": elements nested more than " + std::to_string(CTemplateParser::kMaxRecordingDepth) +
               " levels deep in a template, a repeat or recorded content are not recorded");
    return false;
}

bool CSkinParser::MayReplay(const char* name, int depth)
{
    if (m_elementCount > m_elementBudget)
    {
        if (!m_budgetReported)
            Log(0, std::string(name) + ": the skin expands to more than " + std::to_string(m_elementBudget) +
                       " elements; its further templates and repeats are not replayed");
        m_budgetReported = true;
        m_success = false;
        return false;
    }
    if (CParsedTemplateNodeInstance::GetActiveReplayDepth() + depth + 1 > kMaxReplayDepth)
    {
        Log(0, std::string(name) + ": templates and repeats nested more than " + std::to_string(kMaxReplayDepth) +
                   " levels deep are not replayed");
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
        Log(1, std::string("Recursion detected: '") + name + " has been recursively instantiated more than 128 times.");
        m_openInstances.emplace_back(name, nullptr);
        return false;
    }
    if (!MayReplay(name, parsedTemplate.GetDepth()))
    {
        m_openInstances.emplace_back(name, nullptr);
        return false;
    }
    Core::CNamedAttributes bracket;
    BeginElement(kTemplateInstance, bracket);
    IParsedTemplateInstance* instance = parsedTemplate.CreateInstance(attributes, *this);
    m_expansionChain.push_back(nullptr);
    m_expansionChain.push_back(instance);
    if (instance->Process())
    {
        RemoveFromExpansionChain(instance);
        delete instance;
        instance = nullptr;
    }
    EndElement(kTemplateInstance);
    m_openInstances.emplace_back(name, instance);
    return true;
}

bool CSkinParser::RunEnd(const char* name)
{
    if (m_repeatRecording)
    {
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

    const bool definitionModes = m_defineMode || m_undefineMode;
    std::string element(name);
    if (!definitionModes)
    {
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
            m_openInstances.pop_back();
            if (instance != nullptr)
            {
                instance->Process();
                RemoveFromExpansionChain(instance);
                delete instance;
            }
            return true;
        }

        if (m_contentRecorder && m_contentRecorderDepth > 0)
        {
            --m_contentRecorderDepth;
            m_contentRecorder->EndRecordedElement(element.c_str());
            return true;
        }
    }

    bool result = true;
    const bool ownEnd = (m_defineMode && element == "DEFINE") || (m_undefineMode && element == "UNDEFINE");
    if (!definitionModes || ownEnd)
    {
        bool handled = false;
        result = CallEndHandler(element.c_str(), handled);
    }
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
        const std::unique_ptr<Core::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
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
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.c_str());
}

void CSkinParser::RemoveLocalVariablesBelowDepth()
{
    while (!m_localVariables.empty() && m_localVariables.back().depth > m_elementDepth)
    {
        m_context.variables.RemoveValue(m_localVariables.back().name.c_str());
        m_localVariables.pop_back();
    }
}

void CSkinParser::RemoveFromExpansionChain(IParsedTemplateInstance* instance)
{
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
    for (std::size_t index = m_expansionChain.size(); index-- > 0;)
    {
        if (m_expansionChain[index] == nullptr)
        {
            first = index + 1;
            break;
        }
    }
    for (std::size_t index = first; index < m_expansionChain.size(); ++index)
        m_expansionChain[index]->ExpandInPlace(expanded);
    ExpandDelimitedNames(m_context.variables, expanded, '$');
    result = Core::DuplicateString(expanded.c_str());
}

// Nested parses and recording ----------------------------------------------------------

CSkinParserContext* CSkinParser::CopyContext(int flags) const
{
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
    return context;
}

void CSkinParser::SetContext(const CSkinParserContext& context)
{
    m_context.currentFilePath = context.currentFilePath;
    m_context.currentDirectory = context.currentDirectory;
    m_context.variables.CopyFrom(context.variables);
    m_context.definitions.CopyDefinitionsFrom(context.definitions);
    m_context.templates.CopyTemplatesFrom(context.templates);
}

void CSkinParser::StartRecording(Core::CNamedAttributes* attributes)
{
    if (m_contentRecorder)
        return;
    m_contentRecorder = std::make_unique<CTemplateParser>("", "", nullptr);
    Core::CNamedAttributes id;
    id.SetValue("id", kRecordedContent);
    m_contentRecorder->BeginTemplate(id);
    m_recordedAttributes = attributes;
    m_contentRecorderDepth = 0;
}

IParsedTemplate* CSkinParser::StopRecording(Core::CNamedAttributes** attributes)
{
    if (attributes != nullptr)
        *attributes = nullptr;
    if (!m_contentRecorder)
        return nullptr;
    m_contentRecorder->EndTemplate();
    IParsedTemplate* recorded = m_contentRecorder->GetTemplatesMap().RemoveTemplate(kRecordedContent);
    m_contentRecorder.reset();
    m_contentRecorderDepth = 0;
    if (attributes != nullptr)
        *attributes = m_recordedAttributes;
    m_recordedAttributes = nullptr;
    return recorded;
}

} // namespace Orvel::Skin
