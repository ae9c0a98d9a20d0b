// The reading side of the skin parser: Xerces-C readers over files and texts,
// their callbacks, the current file and the file existence cache.

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "core/strings/CharString.h"
#include "core/objects/MessageLog.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "serialization/XMLNamedAttributes.h"
#include "skin/SkinParserReader.h"

namespace Orvel::Skin
{
namespace
{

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

// Making a Xerces-C reader costs more than reading a small document: its
// scanner, validators and tables are allocated and cleared each time. So each
// thread keeps the readers it made between reads, one for each level of
// documents read inside each other; a read that ended in an exception gives
// its reader up.
struct CPooledReader
{
    CPooledReader()
        : reader(xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager))
    {
        // Skins never need outside definitions: no external DTD or entity is
        // fetched (a reference to a device or a remote host would hang the
        // read), and entity expansion is bounded.
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    }

    // The reader keeps a pointer to the security manager.
    xercesc::SecurityManager security;
    std::unique_ptr<xercesc::SAX2XMLReader> reader;
};

// Destroyed at the thread's end, before Xerces-C is taken down at exit.
thread_local std::vector<std::unique_ptr<CPooledReader>> t_idleReaders;

std::unique_ptr<CPooledReader> BorrowReader(xercesc::DefaultHandler& handler)
{
    std::unique_ptr<CPooledReader> pooled;
    if (t_idleReaders.empty())
    {
        pooled = std::make_unique<CPooledReader>();
    }
    else
    {
        pooled = std::move(t_idleReaders.back());
        t_idleReaders.pop_back();
    }
    pooled->reader->setContentHandler(&handler);
    pooled->reader->setErrorHandler(&handler);
    return pooled;
}

void ReturnReader(std::unique_ptr<CPooledReader> pooled)
{
    pooled->reader->setContentHandler(nullptr);
    pooled->reader->setErrorHandler(nullptr);
    t_idleReaders.push_back(std::move(pooled));
}

} // namespace

void CSkinParser::ReleaseThreadReaders()
{
    t_idleReaders.clear();
}

void InitializeXerces()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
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

// The SAX side ------------------------------------------------------------------

void CSkinParser::CXercesBridge::startElement(const XMLCh* const, const XMLCh* const,
                                              const XMLCh* const qname, const xercesc::Attributes& attributes)
{
    std::string name = ToUtf8(qname);
    parser.m_currentElementName = name;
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

void CSkinParser::CXercesBridge::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname)
{
    std::string name = ToUtf8(qname);
    parser.m_currentElementName = name;
    parser.EndElement(name.c_str());
}

void CSkinParser::CXercesBridge::warning(const xercesc::SAXParseException& exception)
{
    Report(exception, 1, "%d: ");
}

void CSkinParser::CXercesBridge::error(const xercesc::SAXParseException& exception)
{
    Report(exception, 0, "line %d: ");
    parser.m_success = false;
}

void CSkinParser::CXercesBridge::fatalError(const xercesc::SAXParseException& exception)
{
    Report(exception, 0, "Fatal error line %d: ");
    parser.m_success = false;
}

void CSkinParser::CXercesBridge::Report(const xercesc::SAXParseException& exception, int level,
                                        const char* format)
{
    Core::CCharString line;
    line.Format(format, static_cast<int>(exception.getLineNumber()));
    Core::CCharString file(parser.m_context.currentFilePath.c_str());
    Core::MakePathRelative(file, parser.m_context.currentDirectory.c_str());
    const std::string text =
        std::string(line.GetString()) + ToUtf8(exception.getMessage()) + " (" + file.GetString() + ")";
    parser.Log(level, text);
}

// Reading -------------------------------------------------------------------------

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
    std::unique_ptr<CPooledReader> pooled;
    try
    {
        pooled = BorrowReader(*m_reader);
        xercesc::SAX2XMLReader* const reader = pooled->reader.get();
        m_reader->reader = reader;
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
    if (pooled != nullptr && !failed)
        ReturnReader(std::move(pooled));
    pooled.reset();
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

} // namespace Orvel::Skin
