#pragma once

// "LoadObject", "SaveObject", "DisplayObjectLoadDialog" and
// "DisplayObjectSaveDialog": a skin saves one model object ("object_id") to a
// file of its own and loads it back (datamodel/persistence/ObjectFiles.h).
//
// The path is "file_path", or the value of the string "file_path_string_id" at
// each run; a relative path is looked up under the "root_path" folders (the
// one that "root_path_index_param_id" picks first): a load takes the first
// folder where the file exists, a save the preferred (else the first) folder.
// "applicative_type" is written into saved files and required of loaded ones
// (empty accepts any; "system::filepath" stores the path into a string object
// instead of reading a file); "load_context" / "save_context" is what the
// object's serialisation reads as its "ApplicativeContext".
//
// A load that fails shows "Load File Error"; a save that fails is logged at
// level 0 and shows "Save File Error". The dialog kinds ask for the path with
// the system's open or save dialog and set "result_param_id" to 1 when a file
// was chosen (also when it then failed to load or save) and 0 otherwise.

#include <string>
#include <vector>

#include "actions/ObjectFileLoader.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine::GUIActions
{

// The attributes shared by the four kinds, read once at creation.
struct SObjectFileSettings
{
    std::string objectId;
    std::string filePathStringId;
    std::string applicativeType;
    std::string context; // "load_context" or "save_context"
    std::string rootIndexParamId;
    std::string filePath; // normalised
    std::vector<std::string> roots;

    // `contextName` is "load_context" or "save_context".
    static SObjectFileSettings Read(const Core::IConstNamedAttributes& attributes, const char* contextName);
};

class CLoadObjectAction : public CBaseCustomAction
{
public:
    explicit CLoadObjectAction(SObjectFileSettings settings);

    // False when the object or a named string or parameter is missing.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    // Loads the file; a failure shows the "Load File Error" box.
    void Execute() override;

    // Used by the load dialog: the path of the next runs.
    void SetFilePath(const char* path) { m_settings.filePath = path != nullptr ? path : ""; }

private:
    SObjectFileSettings m_settings;
    CObjectFileLoader m_loader;
    DataModel::Objects::IConstCaptureString* m_filePathString = nullptr;
    DataModel::Objects::IConstCaptureParam* m_rootIndexParam = nullptr;
};

class CSaveObjectAction : public CBaseCustomAction
{
public:
    explicit CSaveObjectAction(SObjectFileSettings settings) : m_settings(std::move(settings)) {}

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override { Save(m_runLog); }

    void SetFilePath(const char* path) { m_settings.filePath = path != nullptr ? path : ""; }
    // Saves the object. Without an object nothing happens and the answer is
    // true; a failed save is logged at level 0 to `log` (may be null), shows
    // the "Save File Error" box and answers false.
    bool Save(Core::IMessageLog* log);

private:
    SObjectFileSettings m_settings;
    Runtime::IDynamicObject* m_object = nullptr;
    DataModel::Objects::IConstCaptureString* m_filePathString = nullptr;
    DataModel::Objects::IConstCaptureParam* m_rootIndexParam = nullptr;
    Core::IMessageLog* m_runLog = nullptr;
};

// The settings of both dialog kinds beyond those of the embedded action.
struct SObjectDialogSettings
{
    bool openBundles = true; // kept; has no effect on this system
    std::string title;
    std::string defaultFolder; // normalised; created when missing
    std::string resultParamId;
    std::string fileTypes = "*";

    static SObjectDialogSettings Read(const Core::IConstNamedAttributes& attributes);
};

class CLaunchObjectLoadDialogAction : public CBaseCustomAction
{
public:
    CLaunchObjectLoadDialogAction(SObjectDialogSettings dialog, SObjectFileSettings file);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    SObjectDialogSettings m_dialog;
    CLoadObjectAction m_load;
    DataModel::Objects::ICaptureParam* m_resultParam = nullptr;
};

class CLaunchObjectSaveDialogAction : public CBaseCustomAction
{
public:
    CLaunchObjectSaveDialogAction(SObjectDialogSettings dialog, SObjectFileSettings file);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

    // The first ';' field of the file types with every "*." removed ("*.preset;*.xml" gives "preset").
    const std::string& GetDefaultExtension() const { return m_defaultExtension; }

private:
    SObjectDialogSettings m_dialog;
    CSaveObjectAction m_save;
    std::string m_defaultExtension;
    DataModel::Objects::ICaptureParam* m_resultParam = nullptr;
    Core::IMessageLog* m_runLog = nullptr;
};

class CLoadObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadObjectActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSaveObjectActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CLaunchObjectLoadDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchObjectLoadDialogActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CLaunchObjectSaveDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchObjectSaveDialogActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine::GUIActions
