// How a model's objects become script objects: the object tree built from the
// objects dictionary, the classes generated per shape, the script objects in
// the holders' blocks, the global variables, and the following of collections
// whose number of elements changes.

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "scripting/AppScriptEngine.h"
#include "scripting/ScriptModelProxies.h"
#include "scripting/ScriptProxies.h"

#include <angelscript.h>

#include <algorithm>
#include <cstdlib>
#include <new>

using namespace AngelScript;

namespace Orvel::AppEngineAngelScript
{

using namespace DataModel::Objects;
using Runtime::GetInterfaceAs;

// One part of an identifier between the dictionary and the script objects. A tree lives only for
// one pass: declaring, creating and updating each build a new one, so nothing may keep a pointer
// to a node.
struct CASAppScriptEngine::CScriptObjectNode
{
    // The sorted order of the names is the order of the pointer slots in a block. RegisterClass,
    // CreateObjects and UpdateCollections all count slots by it, so another container order would
    // break the layout.
    std::map<std::string, std::unique_ptr<CScriptObjectNode>> named;
    // Keyed by the index text with its brackets, so the order is that of text: "[10]" comes before
    // "[2]".
    std::map<std::string, std::unique_ptr<CScriptObjectNode>> indexed;
    // Not owned. Stays null for a part that no entry names itself, such as gain when only gain.max
    // is listed.
    Runtime::IDynamicObject* object = nullptr;
    // The identifier up to here with each index reduced to "[]": coll[2].x and coll[7].x share the
    // path coll[].x, and with it a declared class and an element count.
    std::string path;
    std::string declaredClass;
    // Set for the node above the globals, which has no proxy, only a block of pointers.
    bool root = false;
};

struct CASAppScriptEngine::SMemberRecord
{
    // The object itself plus its named sub-objects at any depth; elements of collections are not
    // included.
    unsigned count = 0;
    std::string type;
    std::string name;
};

namespace
{

// The element number of an index text "[12]" (as strtol reads it); -1 when it
// has none.
long ObjectModelIndexOf(const std::string& indexText)
{
    // "[12]" gives "12"; "[]" and anything shorter give an empty text and so -1.
    const std::string inner = indexText.size() >= 2 ? indexText.substr(1, indexText.size() - 2) : "";
    if (inner.empty())
        return -1;
    char* end = nullptr;
    const long value = std::strtol(inner.c_str(), &end, 10);
    // strtol leaves `end` at the start when it finds no number. Trailing text is ignored, so
    // "[12abc]" gives 12. On overflow it returns LONG_MAX, which the range test below turns into
    // -1.
    if (end == inner.c_str() || value < 0)
        return -1;
    // Element positions are ints: anything larger cannot be an element.
    return value < 0x7fffffffL ? value : -1;
}

// The offset is in bytes and is not checked: the caller must keep the whole slot inside the block.
void** ObjectModelSlot(void* block, std::size_t offset)
{
    return reinterpret_cast<void**>(static_cast<char*>(block) + offset);
}

} // namespace

// Tree --------------------------------------------------------------------------------------------

void CASAppScriptEngine::AddToTree(CScriptObjectNode& root, const std::string& id,
                                   Runtime::IDynamicObject* object) const
{
    // Walks down from the root, making the nodes that are not there yet: coll[2].x passes through
    // coll, [2] and x. A malformed identifier returns midway; the nodes made until then stay, but
    // its object is stored nowhere.
    CScriptObjectNode* node = &root;
    std::string path;
    std::size_t start = 0;
    // With "<=" a trailing dot yields one more, empty part, which is refused below. With "<", the
    // object of "a." would land on a, and that of an empty identifier on the root.
    while (start <= id.size())
    {
        std::size_t dot = id.find('.', start);
        if (dot == std::string::npos)
            dot = id.size();
        const std::string part = id.substr(start, dot - start);
        const std::size_t bracket = part.find('[');
        // The first piece is the text before any bracket, the others are one index each: m[1][2]
        // gives m, [1] and [2].
        std::vector<std::string> pieces{part.substr(0, bracket)};
        for (std::size_t at = bracket; at != std::string::npos;)
        {
            const std::size_t next = part.find('[', at + 1);
            pieces.push_back(part.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            std::string name = pieces[i];
            const bool index = i > 0;
            if (!index && name.empty())
                return;
            if (index)
            {
                // "[3]" must end at its first "]".
                const std::size_t close = name.find(']');
                // Refuses "[3" as well as "[3]x".
                if (close == std::string::npos || close + 1 != name.size())
                    return;
                path += "[]";
            }
            else
            {
                if (name == "default")
                    name = "defaultValue";
                path += path.empty() ? name : "." + name;
            }
            auto& children = index ? node->indexed : node->named;
            std::unique_ptr<CScriptObjectNode>& child = children[name];
            if (!child)
            {
                child = std::make_unique<CScriptObjectNode>();
                // The lookup uses the path as rewritten here, so a recorded path matches only with
                // "[]" for indexes and "defaultValue" for "default". It happens once, when the
                // node is made.
                const auto declared = m_declaredClasses.find(path);
                if (declared != m_declaredClasses.end())
                    child->declaredClass = declared->second;
            }
            child->path = path;
            node = child.get();
        }
        start = dot + 1;
    }
    // Only the node of the last part receives the object. When two entries lead to the same node,
    // as gain.default and gain.defaultValue do, the later one wins.
    node->object = object;
}

std::unique_ptr<CASAppScriptEngine::CScriptObjectNode>
CASAppScriptEngine::BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects) const
{
    auto root = std::make_unique<CScriptObjectNode>();
    root->root = true;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Core::IIterator<Runtime::IDynamicObject>> values(objects.CreateIterator());
    if (!names || !values)
        return root;
    // Names and objects come from two separate iterators, paired only by position. Both must
    // advance together, even past a null name, or later objects would get the wrong identifiers.
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        const char* id = names->GetCurrent();
        if (id != nullptr)
            AddToTree(*root, id, &values->GetCurrent());
    }
    return root;
}

// Classes -----------------------------------------------------------------------------------------

bool CASAppScriptEngine::PrepareScriptModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                                            Core::IMessageLog* log)
{
    // The tree is dropped on return. What remains is the registered classes, the object count,
    // m_globalTypes and m_elementObjectCounts, which CreateScriptObjects needs, so this has to run
    // first.
    const std::unique_ptr<CScriptObjectNode> tree = BuildTree(objects);
    m_objectCount = static_cast<int>(GenerateDeclarations(*tree, log).first);
    return true;
}

// Works from the leaves up, so that a class is registered before another class names it in a
// handle member. Returns the object count and the full type name; for the root the name is empty,
// as it is no script object.
std::pair<unsigned, std::string> CASAppScriptEngine::GenerateDeclarations(CScriptObjectNode& node,
                                                                          Core::IMessageLog* log)
{
    std::vector<SMemberRecord> members;
    for (auto& [name, child] : node.named)
    {
        if (name.empty())
            continue;
        auto [count, type] = GenerateDeclarations(*child, log);
        if (count > 0 && !type.empty())
            members.push_back({count, type, name});
    }
    // The first indexed child in text order gives the element type and count for the whole
    // collection; the loop stops after it.
    SMemberRecord element;
    for (auto& [name, child] : node.indexed)
    {
        if (name.empty())
            continue;
        auto [count, type] = GenerateDeclarations(*child, log);
        if (count > 0 && !type.empty())
            element = {count, type, name};
        break;
    }

    unsigned count = 0;
    if (node.root)
    {
        for (const SMemberRecord& member : members)
        {
            count += member.count;
            m_globalTypes[member.name] = member.type;
        }
        return {count, {}};
    }

    const auto kind = GetScriptProxyKind(node.object);
    const std::string kindName = GetScriptProxyTypeName(kind);
    // A node with two leaf members counts 3. Elements are left out because they live in holders of
    // their own, sized by the count noted below.
    count = 1;
    for (const SMemberRecord& member : members)
        count += member.count;
    // With nothing beneath it the object uses the plain type of its kind, and no class is
    // generated.
    if (members.empty() && element.count == 0)
        return {count, "Ov::" + kindName};

    // emplace keeps the first count seen for a path, so collections nested in different elements
    // of one list share one entry.
    if (kind == kCollectionProxy && element.count > 0 && !node.path.empty())
        m_elementObjectCounts.emplace(node.path, static_cast<int>(element.count));
    // The body is the text of the shape and serves as the key for reuse. As members come in sorted
    // order, two objects with the same kind, element type and members give the same text, whatever
    // the order of their entries.
    std::string body = kindName + "{";
    if (element.count > 0)
        body += element.type + "[];";
    for (const SMemberRecord& member : members)
        body += member.type + " " + member.name + ";";
    body += "}";

    std::string nameSpace = "Ov";
    std::string typeName;
    const auto generated = m_generatedClasses.find(body);
    if (generated != m_generatedClasses.end())
    {
        typeName = generated->second;
    }
    else
    {
        typeName = "_" + kindName + "Class" + std::to_string(++m_classCounter);
        m_generatedClasses.emplace(body, typeName);
        RegisterClass(kind, typeName, nameSpace, members, element.type);
    }
    // A declared class has no namespace and takes its shape from the first object that uses it.
    // Later objects get that class only if their body is equal; otherwise they keep the generated
    // one chosen above, with or without a log.
    if (!node.declaredClass.empty())
    {
        const std::string& declared = node.declaredClass;
        const auto known = m_declaredClassBodies.find(declared);
        if (known == m_declaredClassBodies.end())
        {
            typeName = declared;
            nameSpace.clear();
            m_declaredClassBodies.emplace(declared, body);
            RegisterClass(kind, declared, nameSpace, members, element.type);
        }
        else if (known->second == body)
        {
            typeName = declared;
            nameSpace.clear();
        }
        else if (log != nullptr)
        {
            log->LogMessage(1,
                            (node.path + " is incompatible with previous definition of " + declared + ":\n" + body +
                             "\nvs\n" + known->second)
                                .c_str(),
                            0);
        }
    }
    return {count, nameSpace.empty() ? typeName : nameSpace + "::" + typeName};
}

void CASAppScriptEngine::RegisterClass(int kind, const std::string& name, const std::string& nameSpace,
                                       const std::vector<SMemberRecord>& members, const std::string& elementType)
{
    asIScriptEngine* engine = m_engine.GetEngine();
    if (engine == nullptr)
        return;
    const auto proxyKind = static_cast<EScriptProxyKind>(kind);
    if (proxyKind == kCollectionProxy)
        RegisterCollectionScriptType(engine, name.c_str(), elementType.c_str(), nameSpace.c_str());
    else
        GetScriptTypeRegistration(proxyKind)(engine, name.c_str(), nameSpace.c_str());
    // The property registration below finds the class by its bare name in the engine's current
    // namespace, so this scope must last until the loop is done.
    const Detail::CNamespaceScope scope(engine, nameSpace.c_str());
    const std::size_t proxySize = GetScriptProxySize(proxyKind);
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        // A skipped member still uses up its index, because CreateObjects fills a slot for each
        // named child. Closing the gap would shift all later members onto the wrong pointers.
        if (!Detail::IsScriptIdentifier(engine, members[i].name))
            continue;
        // The member is a handle stored right behind the proxy: with 8-byte pointers the third one
        // sits at the proxy size plus 16.
        const std::string declaration = members[i].type + "@ " + members[i].name;
        engine->RegisterObjectProperty(name.c_str(), declaration.c_str(),
                                       static_cast<int>(proxySize + i * sizeof(void*)));
    }
}

// Objects -----------------------------------------------------------------------------------------

bool CASAppScriptEngine::CreateScriptObjects(const Runtime::IConstDynamicObjectsDictionary& objects,
                                             Core::IMessageLog* log)
{
    // Kept after the call, since OnCollectionChangeEnd reads it again: the dictionary must outlive
    // this use or be forgotten through Disconnect.
    m_dictionary = &objects;
    const std::unique_ptr<CScriptObjectNode> tree = BuildTree(objects);
    if (m_rootHolder != nullptr)
        m_rootHolder->Release();
    m_rootHolder = new CASObjectsHolder(m_objectCount);
    m_rootHolder->SetValid();
    m_rootHolder->SetRoot(CreateObjects(*tree, *m_rootHolder, log));
    // Must come after CreateObjects, which still reads the global types and the element counts.
    ClearGenerationState();
    return true;
}

void* CASAppScriptEngine::CreateObjects(CScriptObjectNode& node, CASObjectsHolder& holder, Core::IMessageLog* log)
{
    if (node.root)
    {
        if (node.named.empty())
            return nullptr;
        void* block = holder.AllocateBlock(node.named.size() * sizeof(void*));
        std::size_t i = 0;
        for (auto& [name, child] : node.named)
        {
            // The slot is filled even when no global variable can be registered, so the object
            // stays part of the block that UpdateCollections walks.
            void* objects = CreateObjects(*child, holder, log);
            *ObjectModelSlot(block, i++ * sizeof(void*)) = objects;
            const auto type = m_globalTypes.find(name);
            if (objects == nullptr || type == m_globalTypes.end())
                continue;
            // The type is written without "@", so the engine takes the address of the object
            // itself, not that of a pointer to it. The block must therefore stay in place while
            // the global is in use.
            const std::string declaration = type->second + " " + name;
            if ((!Detail::IsScriptIdentifier(m_engine.GetEngine(), name) ||
                 m_engine.GetEngine()->RegisterGlobalProperty(declaration.c_str(), objects) < 0) &&
                log != nullptr)
                log->LogMessage(0, (declaration + ": cannot create script object;").c_str(), 0);
        }
        return block;
    }

    const auto kind = GetScriptProxyKind(node.object);
    const std::size_t proxySize = GetScriptProxySize(kind);
    // The proxy comes first, then one pointer for each named child: two sub-objects add 16 bytes
    // with 8-byte pointers. This has to agree with the offsets given in RegisterClass.
    void* block = holder.AllocateBlock(proxySize + sizeof(void*) * node.named.size());
    Runtime::IDynamicObject* object = node.object;
    // The proxies are constructed inside the holder's block, so they must not be deleted on their
    // own. The kind is worked out from the object just as in GenerateDeclarations, which keeps
    // proxy and registered class in step.
    switch (kind)
    {
    case kParamProxy: new (block) CASCaptureParamProxy(holder, GetInterfaceAs<ICaptureParam>(object)); break;
    case kConstParamProxy:
        new (block) CASConstCaptureParamProxy(holder, GetInterfaceAs<IConstCaptureParam>(object));
        break;
    case kStringProxy: new (block) CASCaptureStringProxy(holder, GetInterfaceAs<ICaptureString>(object)); break;
    case kConstStringProxy:
        new (block) CASConstCaptureStringProxy(holder, GetInterfaceAs<IConstCaptureString>(object));
        break;
    case kCurveProxy: new (block) CASCaptureCurveProxy(holder, GetInterfaceAs<ICaptureCurve>(object)); break;
    case kConstCurveProxy:
        new (block) CASConstCaptureCurveProxy(holder, GetInterfaceAs<IConstCaptureCurve>(object));
        break;
    case kSurfaceProxy: new (block) CASCaptureSurfaceProxy(holder, GetInterfaceAs<ICaptureSurface>(object)); break;
    case kConstSurfaceProxy:
        new (block) CASConstCaptureSurfaceProxy(holder, GetInterfaceAs<IConstCaptureSurface>(object));
        break;
    case kPropertyProxy: new (block) CASCaptureCustomPropertyProxy(holder, object); break;
    case kConstPropertyProxy: new (block) CASConstCaptureCustomPropertyProxy(holder, object); break;
    case kGroupProxy: new (block) CASObjectsGroupProxy(holder, object, this); break;
    case kConstGroupProxy: new (block) CASConstObjectsGroupProxy(holder, object, this); break;
    case kActionProxy: new (block) CASConstActionProxy(holder, GetInterfaceAs<IConstAction>(object)); break;
    case kEventProxy:
        new (block) CASEventProviderProxy(holder, m_engine.GetEngine(), GetInterfaceAs<Core::IEventProvider>(object));
        break;
    case kCollectionProxy:
    {
        const auto count = m_elementObjectCounts.find(node.path);
        auto* collection = new (block)
            CASCollectionProxy(holder, GetInterfaceAs<AppEngine::IConstCollection>(object),
                               count != m_elementObjectCounts.end() ? count->second : 0, &m_collectionChangeBegin,
                               &m_collectionChangeEnd);
        // The proxy is new, so its positions are made here; CreateElementObjects does this itself
        // only when updating.
        collection->ResizeElements(static_cast<int>(node.indexed.size()));
        CreateElementObjects(node, block, false, log);
        break;
    }
    default: new (block) CASProxyBase(holder); break;
    }
    std::size_t i = 0;
    for (auto& [name, child] : node.named)
        *ObjectModelSlot(block, proxySize + i++ * sizeof(void*)) = CreateObjects(*child, holder, log);
    return block;
}

// Creates (or, with `update`, brings up to date) the elements of a collection
// node whose proxy sits at the start of `storage`.
void CASAppScriptEngine::CreateElementObjects(CScriptObjectNode& node, void* storage, bool update,
                                              Core::IMessageLog* log)
{
    auto* collection = static_cast<CASCollectionProxy*>(storage);
    // Taken before any resize, to tell positions that existed already from those added now.
    const int before = collection->GetElementCount();
    if (update)
        collection->ResizeElements(static_cast<int>(node.indexed.size()));
    // An identifier such as "list[99999999].x" must not make millions of
    // empty positions: indexes reach as far as the collection's items or the
    // number of indexed entries, whichever is more.
    const long limit = std::max<long>(static_cast<long>(node.indexed.size()),
                                      collection->GetCollection() != nullptr ? collection->GetCollection()->GetCount()
                                                                             : 0);
    for (auto& [text, child] : node.indexed)
    {
        const long n = ObjectModelIndexOf(text);
        if (n < 0 || n >= limit)
            continue;
        // Indexes may have gaps: with entries [0] and [5] in a collection of six items, two
        // positions are there at first and [5] extends them to six.
        if (n >= collection->GetElementCount())
            collection->ResizeElements(static_cast<int>(n) + 1);
        CASObjectsHolder* element = collection->GetElementHolder(static_cast<int>(n));
        // An old position may be a gap that never received objects, so its number alone is not
        // enough. Growing from two elements to three walks into [0] and [1], whose objects stay,
        // and creates [2].
        if (update && n < before && element->IsValid())
        {
            UpdateCollections(*child, *element, element->GetRoot(), log);
            continue;
        }
        element->SetValid();
        element->SetRoot(CreateObjects(*child, *element, log));
    }
}

// Collections -------------------------------------------------------------------------------------

void CASAppScriptEngine::OnCollectionChangeBegin()
{
    // Changes can nest, so each begin needs its own end.
    ++m_collectionChangeDepth;
}

void CASAppScriptEngine::OnCollectionChangeEnd()
{
    // Only the outermost end goes on: after two begins the first end leaves 1 and returns. The
    // count is lowered before the dictionary is tested, so it stays balanced when there is none.
    if (--m_collectionChangeDepth != 0 || m_dictionary == nullptr)
        return;
    const std::unique_ptr<CScriptObjectNode> tree = BuildTree(*m_dictionary);
    if (m_rootHolder != nullptr)
        UpdateCollections(*tree, *m_rootHolder, m_rootHolder->GetRoot(), nullptr);
}

// Walks the new tree and the existing blocks side by side. Classes and blocks keep their layout;
// only the elements of collections are added, dropped or followed further down.
void CASAppScriptEngine::UpdateCollections(CScriptObjectNode& node, CASObjectsHolder& holder, void* storage,
                                           Core::IMessageLog* log)
{
    if (storage == nullptr)
        return;
    // Objects added outside collections since the objects were made have no
    // slots: the walk never reads past a block.
    const std::size_t blockSize = holder.GetBlockSize(storage);
    std::size_t first = 0;
    if (!node.root)
    {
        auto* proxy = static_cast<CASProxyBase*>(storage);
        // The proxy tells what was created, the node what the dictionary holds now. Both must be a
        // collection, as the node's object can be null or of another kind by this time.
        if (proxy->GetKind() == kCollectionProxy &&
            GetInterfaceAs<AppEngine::IConstCollection>(node.object) != nullptr)
            CreateElementObjects(node, storage, true, log);
        // Taken from the proxy's own kind, because the block was laid out for that and not for the
        // object now in the tree.
        first = GetScriptProxySize(proxy->GetKind());
    }
    std::size_t offset = first;
    for (auto& [name, child] : node.named)
    {
        if (offset + sizeof(void*) > blockSize)
            break;
        // Named children share this holder, so their block sizes are looked up in it; elements are
        // walked with their own holder in CreateElementObjects.
        UpdateCollections(*child, holder, *ObjectModelSlot(storage, offset), log);
        offset += sizeof(void*);
    }
}

} // namespace Orvel::AppEngineAngelScript
