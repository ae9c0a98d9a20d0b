#include "scripting/AppScriptEngine.h"

#include "core/objects/DynamicObjectsDictionary.h"
#include "scripting/ScriptModelProxies.h"
#include "scripting/ScriptProxies.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <algorithm>
#include <cstring>

using namespace AngelScript;

namespace Orvel::AppEngineAngelScript
{

struct CASAppScriptEngine::SPendingCommands
{
    struct SRecord
    {
        std::string owner;
        std::string code;
        std::string section;
        int lineOffset = 0;
        CPendingCommand* command = nullptr;
    };
    std::vector<SRecord> records;
};

// A command handed out before its snippet is compiled. Its owner may delete it
// at any time: it then leaves the pending list.
class CASAppScriptEngine::CPendingCommand : public AngelScriptEngine::CASCommand
{
public:
    explicit CPendingCommand(std::shared_ptr<SPendingCommands> pending)
        : CASCommand(nullptr, false, nullptr), m_pending(std::move(pending))
    {
    }
    ~CPendingCommand() override
    {
        auto& records = m_pending->records;
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [this](const SPendingCommands::SRecord& r) { return r.command == this; }),
                      records.end());
    }

private:
    std::shared_ptr<SPendingCommands> m_pending;
};

CASAppScriptEngine::CASAppScriptEngine(Core::IMessageLog* defaultLog)
    : m_collectionChangeBegin(this, &CASAppScriptEngine::OnCollectionChangeBegin),
      m_collectionChangeEnd(this, &CASAppScriptEngine::OnCollectionChangeEnd),
      m_pending(std::make_shared<SPendingCommands>())
{
    m_engine.SetMessageLog(defaultLog);
}

CASAppScriptEngine::~CASAppScriptEngine()
{
    Disconnect();
    if (m_rootHolder != nullptr)
        m_rootHolder->Release();
    m_rootHolder = nullptr;
    m_engine.Shutdown();
}

bool CASAppScriptEngine::Init(const SAppScriptEngineOptions* options)
{
    Disconnect();
    if (m_rootHolder != nullptr)
        m_rootHolder->Release();
    m_rootHolder = nullptr;
    m_engine.Shutdown();
    m_moduleBuilt = false;
    const SAppScriptEngineOptions chosen = options != nullptr ? *options : SAppScriptEngineOptions{};
    if (!m_engine.Init(nullptr, chosen.garbageCollection, chosen.jit))
        return false;
    asIScriptEngine* engine = m_engine.GetEngine();
    const char* ns = "Ov";
    bool result = RegisterObjectScriptType(engine, nullptr, ns);
    result = RegisterEventScriptType(engine, nullptr, ns) && result;
    result = RegisterConstParamScriptType(engine, nullptr, ns) && result;
    result = RegisterParamScriptType(engine, nullptr, ns) && result;
    result = RegisterConstCurveScriptType(engine, nullptr, ns) && result;
    result = RegisterCurveScriptType(engine, nullptr, ns) && result;
    result = RegisterConstSurfaceScriptType(engine, nullptr, ns) && result;
    result = RegisterSurfaceScriptType(engine, nullptr, ns) && result;
    result = RegisterConstPropertyScriptType(engine, nullptr, ns) && result;
    result = RegisterPropertyScriptType(engine, nullptr, ns) && result;
    result = RegisterConstGroupScriptType(engine, nullptr, ns) && result;
    result = RegisterGroupScriptType(engine, nullptr, ns) && result;
    result = RegisterConstStringScriptType(engine, nullptr, ns) && result;
    result = RegisterStringScriptType(engine, nullptr, ns) && result;
    result = RegisterActionScriptType(engine, nullptr, ns) && result;
    engine->RegisterGlobalFunction("ref@ getObjectById(const string &in)", asFUNCTION(GetObjectByIdGeneric),
                                   asCALL_GENERIC, this);
    return result;
}

void CASAppScriptEngine::Disconnect()
{
    m_built = false;
    for (SPendingCommands::SRecord& record : m_pending->records)
        record.command->Set(nullptr, false);
    m_pending->records.clear();
    if (m_rootHolder != nullptr)
        m_rootHolder->DisconnectAll();
    m_objectCount = 0;
    m_dictionary = nullptr;
    ClearGenerationState();
    m_elementObjectCounts.clear();
}

void CASAppScriptEngine::ClearGenerationState()
{
    m_globalTypes.clear();
    m_declaredClasses.clear();
    m_generatedClasses.clear();
    m_declaredClassBodies.clear();
}

// Scripts and commands ----------------------------------------------------------------------------

bool CASAppScriptEngine::LoadScriptFile(const char* path, Core::IMessageLog* log)
{
    return path != nullptr && m_engine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log,
                                        int firstLine)
{
    return text != nullptr && m_engine.AddScriptSection(sectionName, text, log, firstLine);
}

bool CASAppScriptEngine::SetObjectClass(const char* path, const char* className)
{
    // A name the language cannot take as a class would make every build fail.
    if (path == nullptr || className == nullptr || !Detail::IsScriptIdentifier(m_engine.GetEngine(), className))
        return false;
    return m_declaredClasses.emplace(path, className).second;
}

std::string CASAppScriptEngine::ReplaceThis(const std::string& code, const std::string& owner)
{
    if (owner.empty())
        return code;
    static const char kIdentifierChars[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";
    const auto isIdentifier = [](char c) { return c != '\0' && std::strchr(kIdentifierChars, c) != nullptr; };
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = code.find("this"); at != std::string::npos; at = code.find("this", at + 4))
    {
        const bool before = at > 0 && isIdentifier(code[at - 1]);
        const bool after = at + 4 < code.size() && isIdentifier(code[at + 4]);
        if (before || after)
            continue;
        result.append(code, from, at - from);
        result += owner;
        from = at + 4;
    }
    result.append(code, from, std::string::npos);
    return result;
}

Core::ICommand* CASAppScriptEngine::CompileCommand(const char* source, const char* ownerId, const char* filePath,
                                                   int firstLine)
{
    auto* command = new CPendingCommand(m_pending);
    SPendingCommands::SRecord record;
    record.owner = ownerId != nullptr ? ownerId : "";
    record.code = ReplaceThis(source != nullptr ? source : "", record.owner);
    record.section = filePath != nullptr ? filePath : "";
    record.lineOffset = firstLine;
    record.command = command;
    m_pending->records.push_back(std::move(record));
    return command;
}

bool CASAppScriptEngine::BuildScripts(Core::IMessageLog* log)
{
    if (!m_built)
    {
        m_built = true;
        // Built once per engine: building again would drop the functions that
        // compiled commands still call (even after Disconnect).
        if (!m_moduleBuilt)
        {
            m_moduleBuilt = true;
            if (!m_engine.BuildModule(log))
                return false;
        }
    }
    bool result = true;
    // Taken out first: a command deleted while others compile leaves the list.
    std::vector<SPendingCommands::SRecord> records;
    records.swap(m_pending->records);
    for (SPendingCommands::SRecord& record : records)
    {
        if (record.command->GetObject() != nullptr)
            continue;
        AngelScriptEngine::IASScript* script =
            m_engine.CompileScript(record.code.c_str(), log, record.section.c_str(), record.lineOffset);
        record.command->Set(script, true);
        if (script == nullptr)
            result = false;
        record.owner.clear();
        record.code.clear();
    }
    return result;
}

// Identifier lookup -------------------------------------------------------------------------------

namespace
{

// The names of an identifier as the object tree splits it: "a.b[2].c" gives
// a, b, [2], c. False when a part is malformed.
bool SplitScriptIdentifier(const std::string& id, std::vector<std::string>& names)
{
    std::size_t start = 0;
    while (start <= id.size())
    {
        std::size_t dot = id.find('.', start);
        if (dot == std::string::npos)
            dot = id.size();
        const std::string part = id.substr(start, dot - start);
        const std::size_t bracket = part.find('[');
        names.push_back(part.substr(0, bracket));
        std::size_t at = bracket;
        while (at != std::string::npos)
        {
            const std::size_t next = part.find('[', at + 1);
            names.push_back(part.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        start = dot + 1;
    }
    return !names.empty();
}

} // namespace

CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id) const
{
    asIScriptEngine* engine = m_engine.GetEngine();
    if (engine == nullptr || m_engine.GetModule() == nullptr || id.empty())
        return {};
    std::vector<std::string> names;
    SplitScriptIdentifier(id, names);
    if (names.empty() || names.front().empty())
        return {};

    const int index = engine->GetGlobalPropertyIndexByName(names.front().c_str());
    int typeId = 0;
    void* address = nullptr;
    if (index < 0 || engine->GetGlobalPropertyByIndex(static_cast<asUINT>(index), nullptr, nullptr, &typeId, nullptr,
                                                      nullptr, &address) < 0)
        return {};
    for (std::size_t n = 1; n < names.size(); ++n)
    {
        // Any null address or handle on the way gives a null handle: an object
        // without a script object has no members to walk.
        if (address == nullptr)
            return {};
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if (type == nullptr)
            return {};
        int found = -1;
        int foundTypeId = 0;
        int foundOffset = 0;
        for (asUINT p = 0; p < type->GetPropertyCount(); ++p)
        {
            const char* name = nullptr;
            int propertyTypeId = 0;
            int offset = 0;
            if (type->GetProperty(p, &name, &propertyTypeId, nullptr, nullptr, &offset) >= 0 && name != nullptr &&
                names[n] == name)
            {
                found = static_cast<int>(p);
                foundTypeId = propertyTypeId;
                foundOffset = offset;
            }
        }
        if (found < 0)
            return {};
        address = *reinterpret_cast<void**>(static_cast<char*>(address) + foundOffset);
        typeId = foundTypeId;
    }
    if (address == nullptr || (typeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE)) == 0)
        return {};
    asITypeInfo* type = engine->GetTypeInfoById(typeId & ~asTYPEID_OBJHANDLE);
    if (type == nullptr)
        return {};
    return CScriptHandle(address, type);
}

CScriptHandle CASAppScriptEngine::GetObjectByModelObject(const Runtime::IDynamicObject* object) const
{
    if (m_dictionary == nullptr || object == nullptr)
        return {};
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(m_dictionary->CreateNamesIterator());
    const std::unique_ptr<Core::IConstIterator<Runtime::IDynamicObject>> values(m_dictionary->CreateConstIterator());
    if (!names || !values)
        return {};
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        if (&values->GetCurrent() == object)
            return GetObjectById(names->GetCurrent());
    }
    return {};
}

void CASAppScriptEngine::GetObjectByIdGeneric(asIScriptGeneric* generic)
{
    const auto* self = static_cast<const CASAppScriptEngine*>(generic->GetAuxiliary());
    const auto* id = static_cast<const std::string*>(generic->GetArgObject(0));
    CScriptHandle result = id != nullptr ? self->GetObjectById(*id) : CScriptHandle();
    generic->SetReturnObject(&result);
}

// Factory -----------------------------------------------------------------------------------------

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateScriptEngine(bool jit, bool garbageCollection)
{
    auto engine = std::make_unique<CASAppScriptEngine>();
    const SAppScriptEngineOptions options{jit, garbageCollection};
    if (!engine->Init(&options))
        return nullptr;
    engine->LoadNamespace("Ov::GUI");
    return engine.release();
}

AppEngine::IAppScriptEngineFactory& GetApplicationScriptEngineFactoryInstance()
{
    static CASAppScriptEngineFactory factory;
    return factory;
}

} // namespace Orvel::AppEngineAngelScript
