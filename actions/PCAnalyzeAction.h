#pragma once

// "PCAnalyze": reads a list of XML files (from a collection of paths, or by
// walking root folders), takes from each the values of a fixed list of
// parameters ("param_paths": "element/.../attribute" below the document's
// first element, one per parameter), turns them into parameter positions and
// stores the principal component analysis of these observations in a custom
// property (CPCADataPropertyValue). It can also publish each file's position
// on the map (a text of "name;x;y" lines with 17 decimals and "." whatever
// the locale, and a collection of "name", "x", "y" items), the share of
// variance the map explains, and the analysed files.

#include <string>
#include <vector>

#include "actions/PCADataPropertyValue.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::Core
{
class CVisitedFolders;
} // namespace Orvel::Core

namespace Orvel::AppEngine
{

struct SPCAnalyzeSettings
{
    std::string propertyId;
    std::string paramIds;
    std::string paramPaths;
    std::vector<std::string> roots;
    std::string wildcards;
    std::string wildcardsStringId;
    std::string ioFilesCollectionId;
    std::string resultsCollectionId;
    std::string resultsStringId;
    std::string accuracyParamId;
    std::string currentFileStringId;
};

class CPCAnalyzeAction : public CBaseCustomAction
{
public:
    explicit CPCAnalyzeAction(SPCAnalyzeSettings settings);
    // True when the property was found.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    void WalkRoot(const std::string& root, const std::string& relative, Core::CVisitedFolders& visited);
    void AnalyzeFile(const std::string* root, const std::string& path);
    void PublishResults();

    SPCAnalyzeSettings m_settings;
    std::string m_wildcards;
    DataModel::Objects::ICaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::ICaptureString* m_resultsString = nullptr;
    DataModel::Objects::IConstCaptureString* m_wildcardsString = nullptr;
    DataModel::Objects::ICaptureParam* m_accuracy = nullptr;
    DataModel::Objects::ICaptureString* m_currentFile = nullptr;
    ICollection* m_ioFiles = nullptr;
    ICollection* m_results = nullptr;
    std::vector<DataModel::Objects::IConstCaptureParam*> m_params;
    std::vector<std::string> m_names;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_fullPaths;
    CPCADataPropertyValue m_value;
};

class CPCAnalyzeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCAnalyzeActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine
