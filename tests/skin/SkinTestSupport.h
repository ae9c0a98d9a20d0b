#pragma once

// Helpers of the skin tests: a parser that traces the elements reaching the
// end of its pipeline, and scratch folders for skin files.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "skin/SkinParser.h"
#include "tests/common/WaitFor.h"

namespace Orvel::Skin::Testing
{

// "name a=1 b=2" in the set's order.
inline std::string DescribeElement(const char* name, const Core::IConstNamedAttributes& attributes)
{
    std::string text(name);
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    names->First();
    values->First();
    for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        text += ' ';
        text += names->GetCurrent();
        text += '=';
        text += values->GetCurrent() != nullptr ? values->GetCurrent() : "(null)";
    }
    return text;
}

// Records "+<element>" for each begin and "-<name>" for each end that no
// registered handler takes; directives run as usual.
class CTracingParser : public CSkinParser
{
public:
    explicit CTracingParser(Core::IMessageLog* log) : CSkinParser(log) { reportUnknownElements = false; }

    bool CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                          bool& handled) override
    {
        const bool result = CSkinParser::CallBeginHandler(name, attributes, handled);
        if (!handled)
            trace.push_back("+" + DescribeElement(name, attributes));
        return result;
    }

    bool CallEndHandler(const char* name, bool& handled) override
    {
        const bool result = CSkinParser::CallEndHandler(name, handled);
        if (!handled && !IsDirective(name))
            trace.push_back(std::string("-") + name);
        return result;
    }

    std::vector<std::string> trace;

private:
    static bool IsDirective(const std::string& name) { return name == "TEMPLATE_UNLOAD"; }
};

// The messages of a log as "<level>:<text>".
inline std::vector<std::string> Messages(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (int index = 0; index < log.GetCount(); ++index)
        lines.push_back(std::to_string(log.GetLevel(index)) + ":" + log.GetText(index));
    return lines;
}

// What another program wrote to `path`, once the file is there (it is then
// removed, ready for the next one); empty when it has not come within `wait`.
inline std::string TakeWrittenFile(const std::filesystem::path& path, std::chrono::milliseconds wait)
{
    if (!Orvel::Tests::WaitFor([&] { return std::filesystem::exists(path); }, wait))
        return "";
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);
    return text.str();
}

// A fresh folder under the system's temporary folder, removed with the object.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("orvel-skin-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    ~CScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

    // Writes the file (folders made as needed) and returns its path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string Path(const std::string& name = "") const { return (m_path / name).string(); }
    // The folder with a trailing '/', as a skin's directory.
    std::string Directory() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

} // namespace Orvel::Skin::Testing

namespace Orvel::Skin::Testing
{

// Handlers made from lambdas, for tests that look at the parser from inside a
// handler.
class CLambdaBeginHandler : public CBeginHandler
{
public:
    explicit CLambdaBeginHandler(std::function<bool(const Core::IConstNamedAttributes&)> body)
        : m_body(std::move(body))
    {
    }
    bool Execute(const Core::IConstNamedAttributes& attributes) override { return m_body(attributes); }

private:
    std::function<bool(const Core::IConstNamedAttributes&)> m_body;
};

class CLambdaEndHandler : public CEndHandler
{
public:
    explicit CLambdaEndHandler(std::function<bool()> body) : m_body(std::move(body)) {}
    bool Execute() override { return m_body(); }

private:
    std::function<bool()> m_body;
};

} // namespace Orvel::Skin::Testing
