/*
 * Turns a set of XML files into a principal component analysis: a file that passes the wildcards
 * and yields a full row of parameter positions becomes one observation. Execute takes the files
 * from the connected collection or, without one, from a walk through the root folders; both ways
 * end in AnalyzeFile. It then rebuilds the value, hands it to the property and lets PublishResults
 * write the optional outputs. The names and paths grow in step with the model's rows, so one index
 * means the same file in all of them.
 */
#include "actions/model/PCAnalyzeAction.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <utility>

#include "actions/model/PCMapActions.h"
#include "core/files/FolderList.h"
#include "core/files/VisitedFolders.h"
#include "core/strings/CharString.h"
#include "core/files/DirectoryWalker.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

std::string NormalizeAnalyzePath(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

std::string JoinAnalyzePath(const std::string& folder, const std::string& name)
{
    Core::CCharString text(folder.c_str());
    Core::AppendPathComponent(text, name.c_str());
    return text.GetString();
}

// Every ";"-separated item, empty ones included.
std::vector<std::string> SplitAnalyzeTokens(const std::string& text)
{
    // Positions matter to the callers, so empty items are kept: "a;;b" gives three items, and an
    // empty text gives one empty item.
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(';', start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return tokens;
        start = end + 1;
    }
}

// The leading number of the text, independent of the locale; 0 when it does not start with one.
double ReadAnalyzeNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    // std::from_chars accepts neither leading blanks nor a plus sign; without these skips "+2.5"
    // would read as 0.
    if (*text == '+')
        ++text;
    double value = 0.0;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    return result.ec == std::errc() ? value : 0.0;
}

std::string FormatAnalyzeNumber(double value)
{
    // The longest double in fixed notation has a sign, 309 digits, a point and 17 decimals, 328
    // characters in all, so to_chars cannot run out of room.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 17);
    return std::string(buffer, result.ptr);
}

void SetAnalyzeString(Obj::ICaptureString& string, const char* text)
{
    string.Capture();
    string.SetValue(text);
    string.Release();
}

void SetAnalyzeParam(Obj::ICaptureParam& param, double value)
{
    param.Capture();
    param.SetValue(value);
    param.Release();
}

} // namespace

CPCAnalyzeAction::CPCAnalyzeAction(SPCAnalyzeSettings settings) : m_settings(std::move(settings)) {}

bool CPCAnalyzeAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    // Looks up an optional object. An empty id leaves the member untouched and asks the model for
    // nothing; the other methods test these members for null before use.
    auto find = [&](auto*& member, const std::string& id, const char* kind) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        if (!id.empty())
            member = GetAppModelObject<T>(model, id.c_str(), log, kind);
    };
    m_property =
        GetAppModelObject<Obj::ICaptureCustomProperty>(model, m_settings.propertyId.c_str(), log, "property");
    find(m_resultsString, m_settings.resultsStringId, "string");
    find(m_wildcardsString, m_settings.wildcardsStringId, "string");
    find(m_accuracy, m_settings.accuracyParamId, "param");
    find(m_currentFile, m_settings.currentFileStringId, "string");
    m_params = FindPCAParams<Obj::IConstCaptureParam>(model, m_settings.paramIds, log);
    if (!m_settings.ioFilesCollectionId.empty())
    {
        find(m_ioFiles, m_settings.ioFilesCollectionId, "collection");
        // With the collection not found, m_ioFiles stays null and Execute walks the root folders
        // instead. The object returned here is not used.
        if (m_ioFiles == nullptr)
            model.GetObject((m_settings.ioFilesCollectionId + "[].path").c_str());
    }
    if (!m_settings.resultsCollectionId.empty())
    {
        find(m_results, m_settings.resultsCollectionId, "collection");
        if (m_results == nullptr)
            for (const char* field : {"[].name", "[].x", "[].y"})
                model.GetObject((m_settings.resultsCollectionId + field).c_str());
    }
    // Only the property is required; any other object may be absent and its output or input is
    // then skipped.
    return m_property != nullptr;
}

void CPCAnalyzeAction::Disconnect()
{
    m_property = nullptr;
    m_resultsString = nullptr;
    m_wildcardsString = nullptr;
    m_accuracy = nullptr;
    m_currentFile = nullptr;
    m_ioFiles = nullptr;
    m_results = nullptr;
    m_params.clear();
}

void CPCAnalyzeAction::Execute()
{
    m_names.clear();
    m_paths.clear();
    m_fullPaths.clear();
    // Without the property nothing is analysed, and the outputs keep what the previous run wrote.
    if (m_property == nullptr)
        return;
    m_value.GetModel().Clear();
    // One variable per connected parameter. AnalyzeFile compares each row with this count, so it
    // has to be set before the first file.
    m_value.GetModel().SetVariablesCount(static_cast<int>(m_params.size()));
    m_wildcards = m_settings.wildcards;
    // A connected string replaces the wildcards of the settings even when it is empty, and empty
    // wildcards let every file through.
    if (m_wildcardsString != nullptr)
    {
        const char* text = m_wildcardsString->GetValue();
        m_wildcards = NormalizeAnalyzePath(text != nullptr ? text : "");
    }
    if (m_ioFiles != nullptr)
    {
        for (int index = 0; index < m_ioFiles->GetCount(); ++index)
        {
            ICollectionItem* item = m_ioFiles->GetItem(index);
            auto* path = item != nullptr ? Runtime::GetInterfaceAs<Obj::IConstCaptureString>(item->GetObject("path"))
                                         : nullptr;
            if (path != nullptr)
                AnalyzeFile(nullptr, NormalizeAnalyzePath(path->GetValue() != nullptr ? path->GetValue() : ""));
        }
    }
    else
    {
        // Shared by all roots, so a folder reachable from two of them is analysed once.
        Core::CVisitedFolders visited;
        for (const std::string& root : m_settings.roots)
            WalkRoot(root, "", visited);
    }
    // Has to come before both calls below: the property receives the finished model and map, and
    // PublishResults projects with the decomposition.
    m_value.Rebuild();
    m_property->SetValue(m_value);
    PublishResults();
    m_names.clear();
    m_paths.clear();
    m_fullPaths.clear();
}

void CPCAnalyzeAction::PublishResults()
{
    const Math::CPCAModel& model = m_value.GetModel();
    // The explained variance of two components is taken as a position from 0 to 1 and converted to
    // the parameter's own range.
    if (m_accuracy != nullptr)
        SetAnalyzeParam(*m_accuracy,
                        m_accuracy->GetInfo().GetPositionMapper().PositionToValue(model.GetExplainedVariance(2)));
    const Math::SDenseMatrix projected = model.ProjectAll();
    // A point needs two components. With fewer, the results string becomes empty and the results
    // collection gets no items.
    const bool mapped = projected.columns >= 2;
    if (m_resultsString != nullptr)
    {
        // One line per file as "name;x;y", with x from the last column of the projection and y
        // from the one before it. The results collection below uses the same two columns.
        std::string text;
        if (mapped)
            for (int row = 0; row < projected.rows; ++row)
                text += m_names[static_cast<std::size_t>(row)] + ";" +
                        FormatAnalyzeNumber(projected.At(row, projected.columns - 1)) + ";" +
                        FormatAnalyzeNumber(projected.At(row, projected.columns - 2)) + "\n";
        SetAnalyzeString(*m_resultsString, text.c_str());
    }
    if (m_results != nullptr)
    {
        m_results->SetCount(mapped ? projected.rows : 0);
        for (int row = 0; mapped && row < projected.rows; ++row)
        {
            ICollectionItem* item = m_results->GetItem(row);
            if (item == nullptr)
                continue;
            if (auto* name = Runtime::GetInterfaceAs<Obj::ICaptureString>(item->GetObject("name")))
                SetAnalyzeString(*name, m_names[static_cast<std::size_t>(row)].c_str());
            if (auto* x = Runtime::GetInterfaceAs<Obj::ICaptureParam>(item->GetObject("x")))
                SetAnalyzeParam(*x, projected.At(row, projected.columns - 1));
            if (auto* y = Runtime::GetInterfaceAs<Obj::ICaptureParam>(item->GetObject("y")))
                SetAnalyzeParam(*y, projected.At(row, projected.columns - 2));
        }
    }
    if (m_currentFile != nullptr)
    {
        // All paths are set within a single gesture, so the string passes through each analysed
        // file and ends on the last one.
        m_currentFile->Capture();
        for (const std::string& path : m_fullPaths)
            m_currentFile->SetValue(path.c_str());
        m_currentFile->Release();
    }
    // A differing count means some items gave no observation, so the collection is cut down to the
    // analysed files. Equal counts mean every item was accepted, in the same order, and nothing
    // needs rewriting. With 5 items of which 2 fail to load, 3 paths remain.
    if (m_ioFiles != nullptr && m_ioFiles->GetCount() != static_cast<int>(m_paths.size()))
    {
        m_ioFiles->SetCount(static_cast<int>(m_paths.size()));
        for (std::size_t index = 0; index < m_paths.size(); ++index)
        {
            ICollectionItem* item = m_ioFiles->GetItem(static_cast<int>(index));
            if (auto* path = item != nullptr ? Runtime::GetInterfaceAs<Obj::ICaptureString>(item->GetObject("path"))
                                             : nullptr)
                SetAnalyzeString(*path, m_paths[index].c_str());
        }
    }
}

// Walks depth first and carries the path relative to the root, since that is what the wildcards
// are matched against. Enter refuses a folder already seen, which ends the recursion when a link
// leads back to a parent.
void CPCAnalyzeAction::WalkRoot(const std::string& root, const std::string& relative,
                                Core::CVisitedFolders& visited)
{
    const std::string folder = relative.empty() ? root : JoinAnalyzePath(root, relative);
    if (!visited.Enter(folder))
        return;
    System::CDirectoryWalker walker(folder.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetCurrent();
        // Following these two entries would lead back into this folder or out of the root.
        if (name == "." || name == "..")
            continue;
        const std::string path = relative.empty() ? name : JoinAnalyzePath(relative, name);
        if (walker.IsCurrentDirectory())
            WalkRoot(root, path, visited);
        else
            AnalyzeFile(&root, NormalizeAnalyzePath(path));
    }
}

void CPCAnalyzeAction::AnalyzeFile(const std::string* root, const std::string& path)
{
    // Tested before the file is opened, so files that do not match cost no parsing. One matching
    // pattern is enough; empty items between semicolons match nothing.
    if (!m_wildcards.empty())
    {
        bool matched = false;
        for (const std::string& pattern : SplitAnalyzeTokens(m_wildcards))
            if (!pattern.empty() && Core::StringMatchesPattern(path.c_str(), pattern.c_str(), false))
            {
                matched = true;
                break;
            }
        if (!matched)
            return;
    }
    if (m_settings.paramPaths.empty())
        return;
    // A walked file lies under its root. A path from the collection is looked up in the root
    // folders instead, which changes only file; path keeps the form that is written back.
    std::string file = root != nullptr ? JoinAnalyzePath(*root, path) : path;
    if (root == nullptr && !file.empty())
        Core::ResolvePathInFolderList(m_settings.roots, file, true);
    tinyxml2::XMLDocument document;
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return;

    const std::vector<std::string> tokens = SplitAnalyzeTokens(m_settings.paramPaths);
    std::vector<double> values;
    for (std::size_t index = 0; index < tokens.size(); ++index)
    {
        if (tokens[index].empty())
            continue;
        const std::vector<std::string> components = [&] {
            std::vector<std::string> parts;
            std::size_t start = 0;
            while (true)
            {
                const std::size_t end = tokens[index].find('/', start);
                parts.push_back(tokens[index].substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos)
                    return parts;
                start = end + 1;
            }
        }();
        // Starts at the document's root element, whose name is not part of the path.
        // "Filter/Cutoff/value" goes to the child Filter, then to its child Cutoff, and reads the
        // attribute value; a lone "value" is read from the root element itself.
        const tinyxml2::XMLElement* element = document.FirstChildElement();
        for (std::size_t part = 0; element != nullptr && part + 1 < components.size(); ++part)
            element = element->FirstChildElement(components[part].c_str());
        const char* attribute = element != nullptr ? element->Attribute(components.back().c_str()) : nullptr;
        const Obj::IConstCaptureParam* param = index < m_params.size() ? m_params[index] : nullptr;
        // A missing element or attribute falls back to the parameter's default, or to 0 without a
        // parameter. An attribute that is present but not a number counts as 0, not as the
        // default.
        double value = 0.0;
        if (attribute != nullptr)
            value = ReadAnalyzeNumber(attribute);
        else if (param != nullptr)
            value = param->GetInfo().GetDefault();
        // Positions put parameters of different ranges on a common scale, so one in thousands does
        // not outweigh one between 0 and 1.
        if (param != nullptr)
            value = param->GetInfo().GetPositionMapper().ValueToPosition(value);
        values.resize(index + 1, value);
    }
    const std::size_t variables = static_cast<std::size_t>(m_value.GetModel().GetVariablesCount());
    // The row must have exactly one value per path and per parameter, because AddObservation
    // cannot check the length. Three paths with two parameters drop every file, as does a trailing
    // semicolon that adds an empty item.
    if (tokens.size() != values.size() || values.size() != variables)
        return;
    m_value.GetModel().AddObservation(values.data());
    // The title is the file name without its last extension: "Bass/Deep.v2.xml" gives "Deep.v2".
    // The search for "/" relies on the path having been normalized by the caller.
    std::string title = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const std::size_t dot = title.rfind('.'); dot != std::string::npos)
        title.resize(dot);
    m_names.push_back(title);
    if (m_currentFile != nullptr)
        m_fullPaths.push_back(file);
    // Reached only after the observation was added; an earlier return leaves the model, m_names
    // and m_paths alike unchanged, which PublishResults needs to index names by row.
    m_paths.push_back(path);
}

ICustomAction* CPCAnalyzeActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // A missing attribute becomes an empty string, which Connect takes as an optional object that
    // is not wanted.
    auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    SPCAnalyzeSettings settings;
    settings.propertyId = text("property_id");
    settings.paramIds = text("param_ids");
    settings.paramPaths = text("param_paths");
    Core::SplitFolderList(settings.roots, attributes.GetValue("root_path"));
    settings.wildcards = NormalizeAnalyzePath(text("wildcards"));
    settings.wildcardsStringId = text("wildcards_string_id");
    settings.ioFilesCollectionId = text("io_files_collection_id");
    settings.resultsCollectionId = text("results_collection_id");
    settings.resultsStringId = text("results_string_id");
    settings.accuracyParamId = text("accuracy_param_id");
    settings.currentFileStringId = text("current_file_path_string_id");
    return new CPCAnalyzeAction(std::move(settings));
}

} // namespace Orvel::AppEngine
