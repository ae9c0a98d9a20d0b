#pragma once

// The skin model factory: turns the MODEL section of an OVML document into
// the objects of one skin model. A loader makes one next to a CSkinParser and
// a message log, lets the host add defines and action factories, runs a
// pre-parse pass (which only collects the identifiers that the section uses,
// so that the host creates just the objects the skin needs) and a parse pass
// (which creates the objects), and destroys the factory. The MODEL end runs
// the staged build: bindings by identifier, collections, scripts, stored and
// exposed objects, each stage announced on the log.
//
// The objects created stay in the model; the factory owns only what exists
// while building: its handler bindings, the queues of deferred work, the
// defines and the action factory registries. Element handlers of the section
// queue their deferred work through the Add... operations below.
//
// One factory serves one load on one thread. The parser keeps handlers bound
// to the factory after a pass: a parser that outlives the factory must have
// its handlers reset before it parses again.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/base/Command.h"
#include "core/objects/NamedAttributes.h"
#include "math/formula/ParametrizedFunction.h"
#include "skin/factory/ActionFactoryRegistry.h"
#include "skin/model/SkinModelExposure.h"

namespace Orvel::Core
{
template <typename T>
class TIConstValue;
class ICapture;
class IEnable;
class IEventProvider;
class IMessageLog;
} // namespace Orvel::Core
namespace Orvel::System
{
class IRefreshTime;
}
namespace Orvel::DataModel
{
class IObjectInfo;
class IReverse;
namespace Objects
{
class CMTSharedMetadata;
class CParamDataToText;
class CParamValueToText;
class IParamInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IStringInfo;
} // namespace Objects
} // namespace Orvel::DataModel

namespace Orvel::Runtime
{
class IAppObjectsDictionary;
}
namespace Orvel::Skin
{
class CSkinParser;
class CSkinParserContext;
class IParsedTemplate;
} // namespace Orvel::Skin

namespace Orvel::AppEngine
{

class CForEachSkinCollection;
class CModelState;
class CSkinCollection;
class CSkinCollectionBase;
class ISkinCollectionItemFactory;
class IAppScriptEngine;
class IAppScriptEngineFactory;
class IScriptSourceLoader;
class ISkinModel;

// Process-wide hooks through which later subsystems plug their defaults in.

// The script engine factory that every factory without parent model installs
// on its model (not owned; null: none is installed). The scripting subsystem
// sets it at start-up; answers the previous one. Any thread.
IAppScriptEngineFactory* SetApplicationScriptEngineFactory(IAppScriptEngineFactory* factory);
IAppScriptEngineFactory* GetApplicationScriptEngineFactory();

// While an object of this class lives, every new skin model factory registers
// a new instance made by `make` among its built-in action factories, under
// the type name, after the types registered before it. The subsystem that
// provides the model actions keeps one per type for the life of the process.
class CModelActionFactoryType
{
public:
    using Maker = ICustomActionFactory* (*)();
    // The name is not copied: a literal or a text that outlives the object.
    CModelActionFactoryType(const char* typeName, Maker make);
    CModelActionFactoryType(const CModelActionFactoryType&) = delete;
    CModelActionFactoryType& operator=(const CModelActionFactoryType&) = delete;
    ~CModelActionFactoryType();
};

class CSkinModelFactory : public virtual ICustomAppModel
{
public:
    // The progress lines of the passes and of the staged build (level 2).
    static constexpr const char* kPreParsingLine = "Pre-Parsing the model...";
    static constexpr const char* kParsingLine = "Parsing the model...";
    static constexpr const char* kFatalParseError = "Fatal error: model parsing failed";

    // An element handler bound to the factory, for the pass tables.
    using BeginMethod = bool (CSkinModelFactory::*)(const Core::IConstNamedAttributes&);
    using EndMethod = bool (CSkinModelFactory::*)();

    // Neither the log, the parser nor the models are owned; all outlive the
    // factory. With a parent model (collection items, sub-skins) bindings look
    // objects up in the parent and identifiers go to the parent's sets. Takes
    // the parser's current defines, adds the built-in ones ("_PARAM_MAX_",
    // "_PARAM_MAX_INT_", "_OVML_VERSION_"), registers the model action
    // factories and leaves the parser ready for a parse pass.
    CSkinModelFactory(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinModel& model,
                      ISkinModel* parentModel);
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
    // Reset, then deletes the registries' owned factories and every queued command.
    ~CSkinModelFactory() override;

    // Installs the factory on the parent model when one is set, else on the
    // model; answers the previous one.
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);

    // Face for the host ----------------------------------------------------------------

    // Into the custom registry (ICustomAppModel).
    bool RegisterActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned) override;
    void SetDefine(const char* name, const char* value) override;
    // Into the built-in registry, with the same rules: the UI's own actions. A
    // factory that keeps its name (the GUI kinds) is the first registration of
    // that name: a later host registration of it is refused, where other
    // built-in kinds give way to a host's factory of the same name.
    bool RegisterBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned,
                                      bool keepsName = false);
    // The factory of an ACTION type: a custom one first, else a built-in one; null.
    ICustomActionFactory* FindActionFactory(const char* typeName) const;
    CActionFactoryRegistry& GetCustomActionFactories() { return m_customActionFactories; }
    CActionFactoryRegistry& GetBuiltInActionFactories() { return m_builtInActionFactories; }

    // Set-up by the loaders -----------------------------------------------------------

    // Takes the lookup dictionary and the required and exposed sets from the
    // parent when it is not null, else from the model.
    void SetParentModel(ISkinModel* parentModel);
    // The capture of the UI that owns the skin (not owned; null: none), source
    // of "gui.BeginCapture", "gui.EndCapture" and "gui.capturing".
    void SetGUICaptureSource(Core::ICapture* source) { m_guiCaptureSource = source; }
    // The state applied once a top-level build is done (not owned; null: none).
    void SetRestoreState(const CModelState* state) { m_restoreState = state; }
    // Cleared: the build leaves the model disabled (a worker model starts later).
    void SetEnableModelWhenBuilt(bool enable) { m_enableModelWhenBuilt = enable; }

    // Defines -------------------------------------------------------------------------

    // Copies every define the parser holds now into the factory's defines.
    void ImportParserDefines();
    // Hands every define to the parser, in order; each pass calls it.
    void ApplyDefinesToParser();
    const Core::CNamedAttributes& GetDefines() const { return m_defines; }

    // Identifiers -----------------------------------------------------------------------

    // Adds each ';'-separated piece (not trimmed) to the set, or to the
    // required-objects set when none is given. Null adds nothing.
    void AddIdentifiers(const char* identifiers, ISkinModelExposure* set = nullptr);
    // When the attribute is present, its text joins the required-objects set
    // and is answered; else null.
    const char* RegisterReferencedId(const Core::IConstNamedAttributes& attributes, const char* name);
    void AddPersistentIdentifier(const char* identifier);
    // Whether the model is to create the object of that identifier.
    bool IsRequired(const char* identifier) const;
    ISkinModelExposure& GetRequiredObjects() const { return *m_requiredObjects; }
    ISkinModelExposure& GetExposedObjects() const { return *m_exposedObjects; }
    const CSkinModelExposure& GetPersistentIdentifiers() const { return m_persistentIdentifiers; }

    // Deferred work, run by the staged build ----------------------------------------------

    // Each command is owned from now on and deleted once run (or by Reset).
    void AddPreLinkCommand(Core::TIReturnCommand<bool>* command);
    void AddCountSetter(Core::ICommand* command);
    void AddLinkCommand(Core::TIReturnCommand<bool>* command);
    void AddPostBuildCommand(Core::TIReturnCommand<bool>* command);
    // A collection of the model (not owned) to compile during the build.
    void AddCollectionToCompile(CSkinCollectionBase* collection);

    // State of the section's elements --------------------------------------------------

    int GetImportFlags() const { return m_importFlags; }
    void SetImportFlags(int flags) { m_importFlags = flags; }
    CForEachSkinCollection* GetPendingForEach() const { return m_pendingForEach; }
    void SetPendingForEach(CForEachSkinCollection* collection) { m_pendingForEach = collection; }
    CSkinCollection* GetPendingCollection() const { return m_pendingCollection; }
    void SetPendingCollection(CSkinCollection* collection) { m_pendingCollection = collection; }
    // Numbers the inline scripts of one skin file: 1 for the first call with
    // the path, then 2...
    int NextInlineScriptNumber(const char* filePath);

    // Models ---------------------------------------------------------------------------

    ISkinModel& GetModel() const { return m_model; }
    ISkinModel* GetParentModel() const { return m_parentModel; }
    // The parent when one is set, else the model.
    ISkinModel& GetHostModel() const { return m_parentModel != nullptr ? *m_parentModel : m_model; }
    Runtime::IAppObjectsDictionary& GetLookupDictionary() const { return *m_lookupDictionary; }
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    Skin::CSkinParser& GetParser() const { return m_parser; }
    // The host model's script engine, made on first use (null without factory).
    IAppScriptEngine* GetOrCreateScriptEngine();
    // Loads the script bindings ("OpenGL", "Ov::Graphics") that a ';'-separated
    // "requires" list names into the model's script engine.
    void LoadRequiredNamespaces(const char* requires_);
    // The host model's script engine when it has one.
    IAppScriptEngine* GetScriptEngine() const;
    bool IsPreParsed() const { return m_preParsed; }
    bool IsBuildingItemModel() const { return m_buildingItemModel; }

    // Forgets the persistent identifiers, the pre-parse and the inline script
    // numbers, and deletes the queued pre-link, count and link commands.
    void Reset();

    // The two passes ---------------------------------------------------------------------

    // Switch the parser's unknown-tag reports off (pre-parse) or on (parse)
    // and register the pass's element handlers.
    void RegisterPreParseHandlers();
    void RegisterParseHandlers();
    // The pre-parse pass of a model file: the identifiers it uses join the
    // required-objects set. Remembered until the build ends.
    bool PreParse(const char* path);
    // The parse pass of a model file, after a pre-parse when asked for and
    // not yet done; without one every optional object is made ("*"). Ends
    // with the staged build. False (logged) when either pass failed; objects
    // made so far stay in the model.
    bool Parse(const char* path, bool withPreParse);
    // The MODEL begin of the parse pass: disables the model, reads the model
    // options and creates the model-level objects. `itemModel`: the model of
    // a collection item built during its parent's build.
    bool BeginModel(const Core::IConstNamedAttributes& attributes, bool itemModel);
    // The MODEL end: runs the deferred work in stages; false when any part
    // failed, though every stage still runs.
    bool BuildModel();
    // The end of a whole skin after its MODEL sections: settles the
    // collections of the widget section (sources, prototypes, counts), links
    // what was queued since the last MODEL end (bindings of widgets to model
    // objects), runs the post-build commands and ends as BuildModel does
    // (cleaning, the restore state, enabling the model), each stage announced
    // as in BuildModel.
    bool EndSkinModel();
    // The COLLECTION and FOREACH handlers of the parse pass, for loaders that
    // register their own element handlers around them.
    bool ParseCollectionBegin(const Core::IConstNamedAttributes& attributes, bool forEach)
    {
        return forEach ? BeginForEach(attributes) : BeginCollection(attributes);
    }
    // `make` (may be empty: the model's own items) makes the item factory from
    // the recorded content and a parser context, both taken over.
    using ItemFactoryMaker =
        std::function<ISkinCollectionItemFactory*(Skin::IParsedTemplate*, Skin::CSkinParserContext*)>;
    bool ParseCollectionEnd(bool forEach, const ItemFactoryMaker& make = {})
    {
        return EndCollectionElement(forEach, make);
    }
    // Set: the skin is built without widgets (nothing is opened, registered
    // or laid out); only the model exists.
    void SetModelOnly(bool modelOnly) { m_modelOnly = modelOnly; }
    bool IsModelOnly() const { return m_modelOnly; }

    // Attributes shared by the model elements ---------------------------------------------
    //
    // Each reads the element's attributes behind a prefix (may be empty or
    // null: "x_" reads "x_min" where a parameter reads "min"), reports on the
    // message log (0 error, 1 warning) and answers false when it logged an error.

    // "name", "comment", the lock and persistence metadata and the file loaders
    // ("load_file_types" with one "<ext>_file_loader" or "ANY_file_loader" each).
    bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Core::IConstNamedAttributes& attributes,
                                  const char* prefix);
    // The same below "<prefix>.": "reverse.name" describes the "reverse" switch.
    bool ReadObjectInfoAttributesBelow(DataModel::IObjectInfo& info,
                                       const Core::IConstNamedAttributes& attributes, const char* prefix);
    // The description below the prefix, then "<prefix>.max", ".min", ".default".
    bool ReadRangeAttributes(DataModel::Objects::IParamInfo& info,
                             const Core::IConstNamedAttributes& attributes, const char* prefix);
    // Type, range, unit, description, enumeration and number formatting; the
    // element's "id" names the derived text objects (<id>.enum_values,
    // <id>.value_format), made only when required.
    bool ReadParamInfoAttributes(DataModel::Objects::IParamInfo& info,
                                 const Core::IConstNamedAttributes& attributes, const char* prefix);
    // "value_format" (flags, width and precision of two digits at most; any
    // other text is refused with a warning), "value_suffix",
    // "drop_trailing_zeros", "significant_digits", "add_space_after_value".
    bool ReadValueToTextAttributes(DataModel::Objects::CParamValueToText& converter,
                                   const Core::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadParamDataToTextAttributes(DataModel::Objects::CParamDataToText& converter,
                                       const Core::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadStringInfoAttributes(DataModel::Objects::IStringInfo& info,
                                  const Core::IConstNamedAttributes& attributes);
    // Set a switch of an object from its attribute and, when "<id>.<attribute>"
    // is required, expose it as a parameter of its own.
    bool ExposeEnabled(Core::IEnable& object, const Core::IConstNamedAttributes& attributes,
                       const char* prefix);
    bool ExposeReverse(DataModel::IReverse& object, const Core::IConstNamedAttributes& attributes,
                       const char* prefix);
    // `attributeName` null: "refresh_time_ms".
    bool ExposeRefreshTime(System::IRefreshTime& object, const Core::IConstNamedAttributes& attributes,
                           const char* attributeName);

    // Pre-parse: a "persistent" or "exposed" object is required (and exposed).
    bool RequireDeclaredObject(const Core::IConstNamedAttributes& attributes);
    // Pre-parse: every identifier the formula reads is required; false (logged)
    // for a formula that did not compile (null).
    template <class T>
    bool RequireFormulaVariables(const char* identifier, Math::TIParametrizedFunction<T>* formula)
    {
        if (formula == nullptr)
            return ReportInvalidFormula(identifier);
        const std::unique_ptr<Core::IConstValueIterator<const char*>> lists[] = {
            std::unique_ptr<Core::IConstValueIterator<const char*>>(
                formula->CreateConstantParametersIterator()),
            std::unique_ptr<Core::IConstValueIterator<const char*>>(
                formula->CreateFunctionParametersIterator()),
            std::unique_ptr<Core::IConstValueIterator<const char*>>(
                formula->CreateBinaryFunctionParametersIterator())};
        for (const auto& names : lists)
            RequireNames(names.get());
        return true;
    }
    // After registering a declared object: "persistent" and "exposed".
    void ApplyDeclarationAttributes(const Core::IConstNamedAttributes& attributes);

    // Whether a "value_format" text is a safe number format spec: flags from
    // "-+ #0", a width of at most 2 digits, then "." and a precision of at
    // most 2 digits. The empty text is accepted (the default format).
    static bool IsSafeValueFormat(const char* spec);

private:
    bool ReportInvalidFormula(const char* identifier);
    void RequireNames(Core::IConstValueIterator<const char*>* names);
    // The sub-object identifier "<id>.<name>" when the element has an id and
    // that identifier is required; else empty.
    std::string RequiredSubId(const Core::IConstNamedAttributes& attributes, const std::string& name) const;
    bool ReadFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, const char* types,
                         const Core::IConstNamedAttributes& attributes, const std::string& prefix,
                         bool& used);

    // Value elements: PARAM, PARAM_ANIMATOR, STRING, PROPERTY.
    bool BeginParam(const Core::IConstNamedAttributes& attributes);
    bool BeginParamAnimator(const Core::IConstNamedAttributes& attributes);
    bool PreParseParamAnimator(const Core::IConstNamedAttributes& attributes);
    bool BeginString(const Core::IConstNamedAttributes& attributes);
    bool BeginProperty(const Core::IConstNamedAttributes& attributes);
    // Runs the element's "on_value_changed_script" on every firing of the event.
    void AttachValueChangedScript(const Core::IConstNamedAttributes& attributes, const char* id,
                                  Core::IEventProvider& event);

    // Computed elements: FORMULA_PARAM, curves and surfaces.
    bool BeginFormulaParam(const Core::IConstNamedAttributes& attributes);
    bool PreParseFormulaParam(const Core::IConstNamedAttributes& attributes);
    bool BeginCurve(const Core::IConstNamedAttributes& attributes);
    bool BeginSurface(const Core::IConstNamedAttributes& attributes);
    bool BeginFormulaCurve(const Core::IConstNamedAttributes& attributes);
    bool PreParseFormulaCurve(const Core::IConstNamedAttributes& attributes);
    bool BeginFormulaSurface(const Core::IConstNamedAttributes& attributes);
    bool PreParseFormulaSurface(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveFromParamOverTime(const Core::IConstNamedAttributes& attributes);
    bool PreParseCurveFromParamOverTime(const Core::IConstNamedAttributes& attributes);
    bool BeginSurfaceFromCurveOverTime(const Core::IConstNamedAttributes& attributes);
    bool PreParseSurfaceFromCurveOverTime(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveValueParam(const Core::IConstNamedAttributes& attributes);
    bool PreParseCurveValueParam(const Core::IConstNamedAttributes& attributes);
    bool BeginSurfaceValueParam(const Core::IConstNamedAttributes& attributes);
    bool PreParseSurfaceValueParam(const Core::IConstNamedAttributes& attributes);
    bool ReadCurveAxes(const DataModel::Objects::IConstCurveInfo& info,
                       const Core::IConstNamedAttributes& attributes);
    bool ReadSurfaceAxes(const DataModel::Objects::IConstSurfaceInfo& info,
                         const Core::IConstNamedAttributes& attributes);
    // One binding per variable of the formula: parameters, curves, surfaces.
    template <class FormulaObject>
    void QueueFormulaBindings(FormulaObject* object);
    template <class Recorder, class Source, class Face>
    bool BeginRecorder(Recorder* recorder, const char* id, const char* sourceAttribute,
                       const Core::IConstNamedAttributes& attributes);
    // A mandatory source binding; logs `missingMessage` when the id is absent.
    template <class Target, class Source>
    bool QueueRequiredSource(Target* target, void (Target::*bind)(Source*), const char* id,
                             const char* missingMessage);

    // Link and connection elements (LinkElements.cpp).
    bool PreParseLink(const Core::IConstNamedAttributes& attributes);
    bool PreParseMultiLink(const Core::IConstNamedAttributes& attributes);
    bool PreParseConnection(const Core::IConstNamedAttributes& attributes);
    bool BeginParamLink(const Core::IConstNamedAttributes& attributes);
    bool BeginParamToStringLink(const Core::IConstNamedAttributes& attributes);
    bool BeginParamAnimatedLink(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveLink(const Core::IConstNamedAttributes& attributes);
    bool BeginSurfaceLink(const Core::IConstNamedAttributes& attributes);
    bool BeginStringLink(const Core::IConstNamedAttributes& attributes);
    bool BeginPropertyLink(const Core::IConstNamedAttributes& attributes);
    bool BeginParamConnection(const Core::IConstNamedAttributes& attributes);
    bool BeginParamMultiLink(const Core::IConstNamedAttributes& attributes);
    bool BeginCurveMultiLink(const Core::IConstNamedAttributes& attributes);
    bool BeginStringMultiLink(const Core::IConstNamedAttributes& attributes);

    // Selector elements (SelectorElements.cpp). The pre-parse handlers require
    // every entry of "object_ids" and "param_ids", or of "string_ids" and "param_ids".
    bool RequireListedObjects(const Core::IConstNamedAttributes& attributes);
    bool RequireListedStrings(const Core::IConstNamedAttributes& attributes);
    bool BeginConstParamSelector(const Core::IConstNamedAttributes& attributes);
    bool BeginParamSelector(const Core::IConstNamedAttributes& attributes);
    bool BeginConstStringSelector(const Core::IConstNamedAttributes& attributes);
    bool BeginStringSelector(const Core::IConstNamedAttributes& attributes);
    bool BeginConstPropertySelector(const Core::IConstNamedAttributes& attributes);
    bool BeginPropertySelector(const Core::IConstNamedAttributes& attributes);

    // Action, trigger and timer elements (ActionElements.cpp).
    bool PreParseAction(const Core::IConstNamedAttributes& attributes);
    bool BeginAction(const Core::IConstNamedAttributes& attributes);
    bool BeginScriptAction(const Core::IConstNamedAttributes& attributes);
    bool PreParseFunctionAction(const Core::IConstNamedAttributes& attributes);
    bool BeginFunctionAction(const Core::IConstNamedAttributes& attributes);
    bool PreParseActionTrigger(const Core::IConstNamedAttributes& attributes);
    bool BeginActionTrigger(const Core::IConstNamedAttributes& attributes);
    bool BeginTimer(const Core::IConstNamedAttributes& attributes);
    // A command that runs the script (owned by the caller), or null: no
    // engine that compiles commands, a script that does not compile, or the
    // model of a collection item (whose scripts the parent's engine runs).
    Core::ICommand* CompileScript(const char* source, const char* ownerId);
    // The value of the formula (taken over) as an object that the model owns,
    // its variables bound at "Linking objects...".
    const Core::TIConstValue<double>*
    CreateConditionObject(Math::TIParametrizedFunction<Math::IConstant>* formula);

    // Group and list elements (GroupElements.cpp).
    bool PreParseGroup(const Core::IConstNamedAttributes& attributes);
    bool PreParseExposedObjects(const Core::IConstNamedAttributes& attributes);
    bool BeginGroup(const Core::IConstNamedAttributes& attributes);
    bool BeginPersistentObjects(const Core::IConstNamedAttributes& attributes);
    bool BeginExposedObjects(const Core::IConstNamedAttributes& attributes);

    // Script elements (ScriptElements.cpp).
    IScriptSourceLoader* GetScriptSourceLoader();
    bool PreParseScript(const Core::IConstNamedAttributes& attributes);
    bool BeginScript(const Core::IConstNamedAttributes& attributes);
    bool BeginScriptObjectClass(const Core::IConstNamedAttributes& attributes);

    // COLLECTION and FOREACH (CollectionElements.cpp). The pre-parse begin
    // serves both elements.
    bool PreBeginCollection(const Core::IConstNamedAttributes& attributes);
    bool PreEndCollection();
    bool PreEndForEach();
    bool BeginCollection(const Core::IConstNamedAttributes& attributes);
    bool EndCollection();
    bool BeginForEach(const Core::IConstNamedAttributes& attributes);
    bool EndForEach();
    // Gives the pending collection of that kind an item factory over the
    // recorded content (none without content or pending collection).
    bool EndCollectionElement(bool forEach, const ItemFactoryMaker& make = {});

    // WORKER_MODEL (WorkerModelElements.cpp): builds the "src" model file into
    // a worker model on its own thread and imports its exposed objects; the
    // element fails only without "src", the nested passes log their own errors.
    bool StartWorkerModel(const Core::IConstNamedAttributes& attributes);

    // Element handlers of the MODEL element.
    bool PreParseModel(const Core::IConstNamedAttributes& attributes);
    bool BeginModelElement(const Core::IConstNamedAttributes& attributes);
    // "Cleaning...": drops what the build no longer needs, applies the
    // restore state and enables the model when asked.
    void RunEndStage();
    void SetRefreshTimes(const Core::IConstNamedAttributes& attributes);
    void CreateAliveParameter();
    void CreateGUICaptureObjects();

    // Stages of the build.
    bool RegisterInParent();
    // `scripts`: the script model is pre-compiled too (once per MODEL end).
    bool CompileCollections(bool scripts);
    void StoreObjects();
    bool RunScriptStages();
    void Log(int level, const char* text) const;

    void AddBuiltInDefines();
    void RegisterModelActionFactories();

    const CModelState* m_restoreState = nullptr;
    std::list<Core::TIReturnCommand<bool>*> m_preLinkCommands;
    std::list<CSkinCollectionBase*> m_collectionsToCompile;
    std::list<Core::ICommand*> m_countSetters;
    std::list<Core::TIReturnCommand<bool>*> m_linkCommands;
    std::list<Core::TIReturnCommand<bool>*> m_postBuildCommands;
    CSkinModelExposure m_persistentIdentifiers{false};
    Core::IMessageLog* const m_log;
    Skin::CSkinParser& m_parser;
    ISkinModel& m_model;
    ISkinModel* m_parentModel = nullptr;
    Runtime::IAppObjectsDictionary* m_lookupDictionary = nullptr;
    ISkinModelExposure* m_requiredObjects = nullptr;
    ISkinModelExposure* m_exposedObjects = nullptr;
    bool m_preParsed = false;
    CForEachSkinCollection* m_pendingForEach = nullptr;
    CSkinCollection* m_pendingCollection = nullptr;
    int m_importFlags = 0;
    Core::CNamedAttributes m_defines;
    std::map<std::string, int> m_inlineScriptCounters;
    CActionFactoryRegistry m_customActionFactories;
    CActionFactoryRegistry m_builtInActionFactories;
    // Built-in kinds whose names no host registration may take.
    std::set<std::string, std::less<>> m_keptActionTypes;
    bool m_enableModelWhenBuilt = true;
    Core::ICapture* m_guiCaptureSource = nullptr;
    bool m_buildingItemModel = false;
    bool m_modelOnly = false;
};

} // namespace Orvel::AppEngine
