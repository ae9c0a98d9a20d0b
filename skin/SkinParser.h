#pragma once

// The OVML skin parser: reads skin documents with a SAX reader (Xerces-C),
// applies the preprocessor on the way (definitions, templates, repeats,
// includes, variables) and hands every remaining element to the handler that
// its owner registered under the element's name. Elements replayed from
// templates, repeats and recorded content take the same pipeline.
//
// A parser serves one parse at a time on the thread that calls it.

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/Command.h"
#include "core/objects/NamedAttributes.h"
#include "skin/DefineParser.h"
#include "skin/ParserElementHandler.h"
#include "skin/TemplateParser.h"

namespace Orvel::Core
{
class IMessageLog;
}
namespace Orvel::Math
{
class IConstant;
}

namespace Orvel::Skin
{

class ISkinScriptEngine;

// Called with the element's attributes; answers success.
using CBeginHandler = Core::TIArgReturnCommand<bool, const Core::IConstNamedAttributes&>;
// Answers success.
using CEndHandler = Core::TIReturnCommand<bool>;

// What a nested parse may inherit from the parse that made it.
class CSkinParserContext
{
public:
    // The log (not owned, may be null) receives the messages of the definition
    // table and of the template recorder.
    explicit CSkinParserContext(Core::IMessageLog* log = nullptr);
    CSkinParserContext(const CSkinParserContext&) = delete;
    CSkinParserContext& operator=(const CSkinParserContext&) = delete;

    CDefineParser definitions;
    CTemplateParser templates;
    Core::CNamedAttributes variables;
    // Relative paths in attributes are resolved against it; it ends with '/'
    // when it was taken from a file path.
    std::string currentDirectory;
    std::string currentFilePath;
    // The skins that enclose a nested skin: the normalised paths of those read
    // from files, outermost first, and how many skins deep it lies (0 for a
    // skin of its own). A copy always carries both, whatever its flags, so
    // that a skin cannot embed itself or an ancestor without end.
    std::vector<std::string> skinChain;
    int skinDepth = 0;
};

class CSkinParser : public virtual IParserElementHandler
{
public:
    // Flags of CopyContext.
    static constexpr int kCopyFilePath = 1;
    static constexpr int kCopyVariables = 2;
    static constexpr int kCopyTemplates = 4;
    static constexpr int kCopyDefinitions = 8;

    // Live instances of one template beyond which an element of that name is
    // refused (a template that instantiates itself stops there).
    static constexpr int kMaxTemplateInstances = 128;
    // Steps a chain of definitions may take (A based on B based on C ...).
    static constexpr int kMaxDefinitionChain = 64;
    // Levels of recorded elements that replays may nest (templates inside
    // templates, repeats and their content): each level holds stack.
    static constexpr int kMaxReplayDepth = 2048;
    // Documents read inside each other (includes, included texts).
    static constexpr int kMaxReadNesting = 64;
    // Elements one parse may go through by default; past it no further
    // template or repeat is replayed, so that a small skin cannot expand
    // without end.
    static constexpr long long kDefaultElementBudget = 20'000'000;

    // The log is not owned and must outlive the parser. The first parser of the
    // process initialises Xerces-C.
    explicit CSkinParser(Core::IMessageLog* log);
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;
    ~CSkinParser() override;

    // Handlers -------------------------------------------------------------------

    // The parser takes ownership; a handler registered under the same name is
    // deleted and replaced. A null name deletes the handler and gives false.
    bool RegisterBeginHandler(const char* name, CBeginHandler* handler);
    bool RegisterEndHandler(const char* name, CEndHandler* handler);
    // Deletes every handler, then registers the directives again.
    void ResetHandlers();
    // Registers the begin and end handlers of the preprocessor directives.
    void RegisterDirectives();
    // The last step of the pipeline. Without a handler the answer is true (an
    // unknown begin logs "Skipping" at level 2 while reportUnknownElements is
    // set); `handled` tells whether a handler took the element.
    virtual bool CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                                  bool& handled);
    virtual bool CallEndHandler(const char* name, bool& handled);

    // Set by default; cleared by loaders that handle only a few elements.
    bool reportUnknownElements = true;

    // Settings made before a parse ---------------------------------------------------

    // The element that must open the document; empty: no check.
    void SetRootElementName(const char* name);
    // Sets a variable for the next parse (every variable ends with the parse).
    void SetDefine(const char* name, const char* value);
    void SetCurrentDirectory(const char* path);
    // The engine for build-time scripts; not owned. Null: the engine that the
    // process-wide skin script engine factory makes for this parser, if any.
    // Unless it is kept between parses it is shut down at the end of each parse.
    void SetScriptEngine(ISkinScriptEngine* engine, bool keepBetweenParses = false);
    // Elements a parse may go through (counting every begin, replayed ones
    // included) before templates and repeats stop being replayed.
    void SetElementBudget(long long budget) { m_elementBudget = budget; }

    // Parsing ------------------------------------------------------------------------

    // A complete parse of a file or a text; false when anything failed (the
    // parse still goes on to the end of the document).
    bool ParseFile(const char* path);
    bool ParseText(const char* text);
    // Ends the parse state and begins a new one (before a replay that does not
    // go through the reader).
    void Reset();
    // Read a file or a text into the parse under way.
    bool ParseIncludedFile(const char* path);
    bool ParseIncludedText(const char* text);
    // Frees the Xerces-C readers that the calling thread keeps between reads.
    // An idle reader holds the tables of the last document it read until its
    // next read, so a thread done with skins for a while lets them go (and a
    // fuzz target does after each input, which must free what it allocated).
    static void ReleaseThreadReaders();

    bool BeginElement(const char* name, Core::INamedAttributes& attributes) override;
    bool EndElement(const char* name) override;

    // Queries for handlers during a parse -------------------------------------------------

    const char* GetCurrentDirectory() const { return m_context.currentDirectory.c_str(); }
    const char* GetCurrentFilePath() const { return m_context.currentFilePath.c_str(); }
    // The reader's line; 0 outside a read.
    int GetCurrentLineNumber() const;
    // The name of the last tag the reader delivered, put in front of messages.
    const char* GetMessagePrefix() const { return m_currentElementName.c_str(); }
    // The engine, started on first use in a parse; null when none was given
    // or it cannot start.
    ISkinScriptEngine* GetScriptEngine();
    // Sets the file being read and the variables "_FILE_" and "_DIR_".
    void SetCurrentFile(const char* path);
    // `result` receives a new text (delete[]): `text` after the substitution of
    // the innermost template instance's parameters and of its repeats' indices,
    // then of the variables.
    void ExpandText(const char* text, char*& result) const;
    // True for a path naming an existing regular file; answers are cached for
    // the parser's life.
    bool FileExists(const char* path);

    // Nested parses and recording ----------------------------------------------------------

    // A new context (owned by the caller) with the parts selected by the
    // flags, and always the chain of enclosing skins.
    CSkinParserContext* CopyContext(int flags) const;
    // Copies every part of the context into the parser's (the chain too).
    void SetContext(const CSkinParserContext& context);
    const CSkinParserContext& GetContext() const { return m_context; }
    // Records every element until the end of the element whose begin handler
    // calls it, keeping a copy of the attributes (when given) to hand back with
    // the content. No effect while a recording is open. A recording still open
    // when the parse ends (a document cut short inside the element) is dropped
    // with its attributes, so the next parse starts without it.
    void StartRecording();
    void StartRecording(const Core::IConstNamedAttributes& attributes);
    // The recorded content (owned by the caller), null when nothing was
    // recorded; `attributes`, when not null, receives the kept copy (null when
    // none was kept).
    IParsedTemplate* StopRecording(std::unique_ptr<Core::CNamedAttributes>* attributes);
    // Replays recorded content into the parse under way with the defines as its
    // parameters. A replay counts against the element budget like an
    // iteration of a repeat; false (logged under `name`) when the budget or
    // the nesting limit refuses it.
    bool ReplayRecordedContent(const char* name, IParsedTemplate& content,
                               const Core::IConstNamedAttributes& defines);

    // Attribute values ----------------------------------------------------------------------

    // A number or a formula. An absent or empty attribute leaves the value and
    // answers true; an invalid text logs "Line <n>:'<text>' is an invalid
    // formula." (level 0), leaves the value and answers false.
    bool GetNumberOrFormula(const Core::IConstNamedAttributes& attributes, const char* name, double& value);
    // The same for integers: a decimal integer text, else a formula whose value
    // is truncated toward zero and clamped to the int range. An absent or
    // empty attribute gives 0.
    bool GetIntOrFormula(const Core::IConstNamedAttributes& attributes, const char* name, int& value);
    // The constant built from the formula (owned by the cache), or null; a text
    // is built once, failures included.
    const Math::IConstant* GetFormulaConstant(const char* formula);
    void ClearFormulaCache();
    int GetFormulaCacheCount() const { return static_cast<int>(m_formulaCache.size()); }

    // File attributes resolved against the current directory; each result is a
    // new text (delete[]) or null.
    //
    // The attribute `name` + `suffix`; else, with a derived suffix, the
    // attribute `name` with the derived suffix inserted before its extension.
    char* GetFileAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                           const char* suffix = nullptr, const char* derivedSuffix = nullptr);
    // The attribute named by all the parts joined (null parts are skipped).
    char* GetJoinedFileAttribute(const Core::IConstNamedAttributes& attributes,
                                 const std::vector<const char*>& parts);
    // For j from n down to 1: the attribute named by the first j parts, with
    // the rest inserted before its extension, when that file exists.
    char* FindDerivedFile(const Core::IConstNamedAttributes& attributes,
                          const std::vector<const char*>& parts);
    // The joined attribute, else a derived file of ever shorter part lists.
    char* FindFileAttribute(const Core::IConstNamedAttributes& attributes,
                            const std::vector<const char*>& parts);
    // The attribute named by the parts and the suffixes; else, for each prefix
    // of the parts (longest first) and each tail of the suffixes (longest
    // first), an existing derived file.
    char* FindFileAttributeWithSuffixes(const Core::IConstNamedAttributes& attributes,
                                        const std::vector<const char*>& parts,
                                        const std::vector<const char*>& suffixes);

protected:
    Core::IMessageLog* GetLog() const { return m_log; }

private:
    struct CXercesBridge;
    struct CLocalVariable
    {
        int depth = 0;
        std::string name;
    };
    struct CHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class T>
    using TNameMap = std::unordered_map<std::string, T, CHash, std::equal_to<>>;

    void BeginParse();
    void EndParse();
    bool RunBegin(const char* name, Core::INamedAttributes& attributes);
    bool RunEnd(const char* name);
    bool CheckRootElement(const char* name, const Core::INamedAttributes& attributes);
    bool InstantiateTemplate(const char* name, IParsedTemplate& parsedTemplate,
                             Core::INamedAttributes& attributes);
    void ExpandVariables(Core::INamedAttributes& attributes) const;
    void RemoveLocalVariablesBelowDepth();
    // Closes what an interrupted read left open, down to the given depths.
    void UnwindOpenInstances(std::size_t count);
    void RemoveFromExpansionChain(IParsedTemplateInstance* instance);
    bool ReadDocument(const char* path, const char* text);
    void Log(int level, const std::string& text) const;
    void LogInvalidFormula(const char* text);
    void ResetRepeatSettings();
    // Whether a replay of `depth` more levels may start; logs why not.
    bool MayReplay(const char* name, int depth);
    bool Record(CTemplateParser& recorder, const char* name, const Core::IConstNamedAttributes& attributes);

    // Directives (SkinDirectives.cpp).
    bool OnInclude(const Core::IConstNamedAttributes& attributes);
    bool OnIncludeOnce(const Core::IConstNamedAttributes& attributes);
    bool IncludeFile(const Core::IConstNamedAttributes& attributes, const char* path);
    bool OnDefineBegin(const Core::IConstNamedAttributes& attributes);
    bool OnDefineEnd();
    bool OnUndefineBegin(const Core::IConstNamedAttributes& attributes);
    bool OnUndefineEnd();
    bool OnTemplateBegin(const Core::IConstNamedAttributes& attributes);
    bool OnTemplateEnd();
    bool OnTemplateUnload(const Core::IConstNamedAttributes& attributes);
    bool OnVariable(const Core::IConstNamedAttributes& attributes);
    bool OnLocalVariable(const Core::IConstNamedAttributes& attributes);
    bool OnRepeatBegin(const Core::IConstNamedAttributes& attributes);
    bool OnRepeatEnd();
    bool OnNothing();
    void RunRepeatIteration(IParsedTemplate& body, const std::string& indexName,
                            const std::string& indexValue, const std::string& sequenceName, int sequence);
    void SetBuiltInVariables();

    CSkinParserContext m_context;
    std::unordered_map<std::string, bool> m_fileExistsCache;
    TNameMap<std::unique_ptr<Math::IConstant>> m_formulaCache;
    TNameMap<std::unique_ptr<CBeginHandler>> m_beginHandlers;
    TNameMap<std::unique_ptr<CEndHandler>> m_endHandlers;
    Core::IMessageLog* const m_log;
    bool m_success = true;
    std::string m_currentElementName;
    bool m_rootSeen = false;

    CTemplateParser m_repeatRecorder;
    int m_repeatCount = 0;
    int m_repeatStart = 0;
    std::string m_repeatIndexList;
    std::string m_repeatIndexName;
    bool m_repeatRecording = false;

    std::unique_ptr<CTemplateParser> m_contentRecorder;
    std::unique_ptr<Core::CNamedAttributes> m_recordedAttributes;
    int m_contentRecorderDepth = 0;

    bool m_defineMode = false;
    bool m_undefineMode = false;
    bool m_templateMode = false;
    std::string m_rootElementName;

    std::unique_ptr<CXercesBridge> m_reader;
    std::set<std::string> m_includedOnce;
    // Files being read now, outermost first: a file that one of them is still
    // reading cannot be included again.
    std::vector<std::string> m_readingFiles;
    // One entry per template element begun and not yet ended; null when the
    // instance finished at once or was refused.
    std::deque<std::pair<std::string, IParsedTemplateInstance*>> m_openInstances;
    // Null barriers and live instances whose parameters substitution sees.
    std::vector<IParsedTemplateInstance*> m_expansionChain;
    std::deque<CLocalVariable> m_localVariables;
    int m_elementDepth = 0;

    long long m_elementBudget = kDefaultElementBudget;
    long long m_elementCount = 0;
    bool m_budgetReported = false;
    int m_readNesting = 0;

    ISkinScriptEngine* m_scriptEngine = nullptr;
    // The factory's engine while the parser uses it.
    std::unique_ptr<ISkinScriptEngine> m_defaultScriptEngine;
    bool m_scriptEngineStarted = false;
    bool m_keepScriptEngine = false;
};

} // namespace Orvel::Skin
