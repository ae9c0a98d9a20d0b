/*
 * Records the elements of a template definition as a tree and later replays that tree into an
 * element handler, with the '$' names in attribute values replaced by parameters. While recording,
 * m_stack holds the path of open nodes from the template's root down, and a new element is added
 * under its last entry. A replay walks the tree with one instance per node and stops at a content
 * node; the unfinished instances stay in m_pending, so the next Process call goes on from there.
 * Instances refer to the nodes they replay, so a template must outlive its instances.
 */
#include "skin/TemplateParser.h"

#include <algorithm>
#include <cstring>

#include "core/objects/MessageLog.h"
#include "core/strings/StringFunctions.h"
#include "serialization/StdContainerSerializer.h"
#include "skin/DelimitedNames.h"
#include "skin/NamedAttributesSerializer.h"
#include "skin/ParserElementHandler.h"
#include "skin/SerializableNamedPointer.h"

namespace Orvel::Skin
{
namespace
{

constexpr const char* kIdAttribute = "id";

// How many Process calls are running inside each other on this thread, over all templates: a
// handler called during a replay may start another one.
thread_local int t_activeReplayDepth = 0;

class CReplayDepthScope
{
public:
    CReplayDepthScope() { ++t_activeReplayDepth; }
    CReplayDepthScope(const CReplayDepthScope&) = delete;
    CReplayDepthScope& operator=(const CReplayDepthScope&) = delete;
    // Runs also when a handler throws, so the depth cannot stay raised.
    ~CReplayDepthScope() { --t_activeReplayDepth; }
};

// Copies every attribute of `source`, each value after the '$' substitution
// with the parameters.
void ExpandAttributes(const Core::CNamedAttributes& source, const Core::IConstNamedAttributes& parameters,
                      Core::CNamedAttributes& target)
{
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(source.CreateValuesIterator());
    if (!names || !values)
        return;
    std::string text;
    names->First();
    values->First();
    // The two iterators are advanced together, so that each value is stored under its own name.
    for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        const char* value = values->GetCurrent();
        // Values without '$', and null ones, skip the copy into `text` and the expansion.
        if (value == nullptr || std::strchr(value, '$') == nullptr)
        {
            target.SetValue(names->GetCurrent(), value);
            continue;
        }
        text = value;
        ExpandDelimitedNames(parameters, text, '$');
        target.SetValue(names->GetCurrent(), text.c_str());
    }
}

} // namespace

// CTemplateNode ---------------------------------------------------------------

CTemplateNode::CTemplateNode(const char* name, const Core::IConstNamedAttributes& attributes,
                             bool contentNode)
    : m_name(name != nullptr ? name : ""), m_attributes(attributes), m_contentNode(contentNode)
{
}

// Copies the whole subtree, so the two trees share no node. It recurses once per level; recording
// keeps that depth within kMaxRecordingDepth.
CTemplateNode::CTemplateNode(const CTemplateNode& other)
    : Serialization::IDeSerialize(), Serialization::ISerialize(), Serialization::ISerializable(),
      m_name(other.m_name), m_attributes(other.m_attributes), m_contentNode(other.m_contentNode)
{
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children)
        m_children.push_back(std::make_unique<CTemplateNode>(*child));
}

CTemplateNode::~CTemplateNode()
{
    // Recorded trees may be deep: take them apart without recursion so that a
    // deeply nested skin cannot exhaust the stack.
    std::vector<std::unique_ptr<CTemplateNode>> pending;
    pending.swap(m_children);
    while (!pending.empty())
    {
        std::unique_ptr<CTemplateNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        // The node dies at the end of this pass. Its children are already in `pending`, so its own
        // destructor finds nothing to take apart.
        node->m_children.clear();
    }
}

// The returned pointer stays valid when more children are added: a growing vector moves the owning
// pointers, not the nodes. m_stack relies on this.
CTemplateNode* CTemplateNode::AppendChild(std::unique_ptr<CTemplateNode> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

// Null means that the subtree was replayed to its end right here. Otherwise the caller owns an
// instance that still has to be processed. A content node is handed back without being processed,
// and that is what halts the replay of the nodes above it.
CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Core::IConstNamedAttributes& parameters,
                                                           IParserElementHandler& handler) const
{
    if (m_contentNode)
        return new CParsedTemplateContentNodeInstance(handler, *this);
    auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
    if (instance->Process(parameters))
        return nullptr;
    return instance.release();
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = out.WriteString("name", m_name.c_str());
    // The write stands before `&& written` so that it is still made after an earlier one failed.
    written = out.WriteBool("contentNode", m_contentNode) && written;
    written =
        out.WriteObject("attributes", Serialization::CNamedAttributesSerializer(m_attributes)) && written;
    const int count = static_cast<int>(m_children.size());
    written = out.WriteInt("childrenCount", count) && written;
    for (int index = 0; index < count; ++index)
        out.WriteObject(Serialization::MakeStdContainerItemName("child", index).c_str(), *m_children[index]);
    return written;
}

bool CTemplateNode::DeSerialize(const Serialization::IReadDataStream& in)
{
    // A partial stream may leave out the name, the flag, the attributes or the count without
    // failing the read. A child that cannot be read is a failure in either case.
    const bool partial = in.IsPartial();
    bool result = true;

    char* text = nullptr;
    if (in.ReadString("name", text))
    {
        m_name = text != nullptr ? text : "";
        delete[] text;
    }
    else
        result = partial;
    if (!in.ReadBool("contentNode", m_contentNode))
        result = result && partial;
    Serialization::CNamedAttributesDeSerializer attributes(m_attributes);
    if (!in.ReadObject("attributes", attributes))
        result = result && partial;
    int count = 0;
    if (!in.ReadInt("childrenCount", count))
        result = result && partial;
    // Tested before the children are cleared, so a count out of range leaves the old children in
    // place, though the name and attributes may already be replaced.
    if (count < 0 || count > Serialization::kMaxStdContainerCount)
        return false;

    m_children.clear();
    for (int index = 0; index < count; ++index)
    {
        auto child = std::make_unique<CTemplateNode>();
        if (in.ReadObject(Serialization::MakeStdContainerItemName("child", index).c_str(), *child))
            m_children.push_back(std::move(child));
        else
            result = false;
    }
    return result;
}

// CTemplateRootNode -----------------------------------------------------------

CTemplateRootNode::CTemplateRootNode(const char* name, const Core::IConstNamedAttributes& attributes)
    : CTemplateNode(name, attributes, false)
{
    // The root's attributes become the starting parameters of each instance. Left in, the
    // definition's own id would be substituted for '$' references to "id" in the recorded
    // elements.
    m_attributes.RemoveValue(kIdAttribute);
}

CTemplateRootNode::CTemplateRootNode(const CTemplateRootNode& other)
    : Serialization::IDeSerialize(), Serialization::ISerialize(), Serialization::ISerializable(),
      IParsedTemplate(), CTemplateNode(other)
{
    m_attributes.RemoveValue(kIdAttribute);
}

// Nothing is sent to the handler yet; the replay starts with the first Process call on the
// returned instance, which the caller owns.
IParsedTemplateInstance* CTemplateRootNode::CreateInstance(const Core::IConstNamedAttributes& arguments,
                                                           IParserElementHandler& handler)
{
    return new CParsedTemplateRootNodeInstance(handler, *this, arguments);
}

// Counts the levels below the root: 0 without children, 2 for a child that has a child of its own.
// Uses an explicit list instead of recursion, so deep trees need no deep stack. The result is kept
// in m_depth, where a negative value means not yet computed; AppendChild does not reset it, so ask
// only once recording has ended.
int CTemplateRootNode::GetDepth() const
{
    if (m_depth >= 0)
        return m_depth;
    int deepest = 0;
    std::vector<std::pair<const CTemplateNode*, int>> pending;
    for (const auto& child : m_children)
        pending.emplace_back(child.get(), 1);
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& child : node->GetChildren())
            pending.emplace_back(child.get(), depth + 1);
    }
    m_depth = deepest;
    return m_depth;
}

bool CTemplateRootNode::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool result = CTemplateNode::DeSerialize(in);
    // The data read may bring an id back and has replaced the children, so the id is removed again
    // and the kept depth dropped.
    m_attributes.RemoveValue(kIdAttribute);
    m_depth = -1;
    return result;
}

// Instances -------------------------------------------------------------------

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler& handler,
                                                         const CTemplateNode& node)
    : m_handler(handler), m_node(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

int CParsedTemplateNodeInstance::GetActiveReplayDepth()
{
    return t_activeReplayDepth;
}

// Returns true once the element's end has been sent, false when a content node below halted the
// replay. An empty m_pending means that the element has not begun: after a false result it is
// still set, so the next call resumes and does not begin the element twice. After a true result
// the instance must not be processed again.
bool CParsedTemplateNodeInstance::Process(const Core::IConstNamedAttributes& parameters)
{
    const CReplayDepthScope scope;
    if (!m_pending)
    {
        Core::CNamedAttributes attributes;
        ExpandAttributes(m_node.GetAttributes(), parameters, attributes);
        m_handler.BeginElement(m_node.GetName().c_str(), attributes);
    }
    else if (m_pending->Process(parameters))
        m_pending.reset();

    if (!ProcessChildren(parameters))
        return false;
    m_handler.EndElement(m_node.GetName().c_str());
    return true;
}

// Starts the children in order until one remains unfinished. For children A, content, B: A
// completes, the content instance stays in m_pending with the cursor at 2, and the result is
// false. Once that instance is done, the next call starts B and returns true.
bool CParsedTemplateNodeInstance::ProcessChildren(const Core::IConstNamedAttributes& parameters)
{
    const auto& children = m_node.GetChildren();
    while (m_cursor < children.size())
    {
        if (m_pending)
            return false;
        m_pending.reset(children[m_cursor++]->CreateInstance(parameters, m_handler));
    }
    // The last child may be the one that halted; the loop then ends without having met the test
    // inside it.
    return !m_pending;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler& handler,
                                                                 CTemplateRootNode& root,
                                                                 const Core::IConstNamedAttributes& arguments)
    : CParsedTemplateNodeInstance(handler, root), m_root(root), m_parameters(root.GetAttributes())
{
    // The arguments go on top of the template's own attributes, which so serve as defaults: with
    // size="10" on the template, a use that gives size="20" gets 20 and one that gives none gets
    // 10.
    m_parameters.CopyAttributes(arguments);
    ++m_root.m_instanceCount;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    // Released here because the base class would do it only after this body: the pending instances
    // refer to nodes of the root, which must count as in use until they are gone.
    m_pending.reset();
    --m_root.m_instanceCount;
}

// The template element itself is not sent to the handler, only its children are. False means that
// the replay stands at a content node and has to be called again to go on.
bool CParsedTemplateRootNodeInstance::Process()
{
    const CReplayDepthScope scope;
    if (m_pending && m_pending->Process(m_parameters))
        m_pending.reset();
    return ProcessChildren(m_parameters);
}

// Null text is expanded as an empty string. The text in `result` is a fresh duplicate, independent
// of this instance.
void CParsedTemplateRootNodeInstance::ExpandText(const char* text, char*& result) const
{
    std::string expanded(text != nullptr ? text : "");
    ExpandInPlace(expanded);
    result = Core::DuplicateString(expanded.c_str());
}

bool CParsedTemplateRootNodeInstance::ExpandInPlace(std::string& text) const
{
    return ExpandDelimitedNames(m_parameters, text, '$');
}

// CTemplatesMap ---------------------------------------------------------------

CTemplateParser::CTemplatesMap::~CTemplatesMap() = default;

IParsedTemplate* CTemplateParser::CTemplatesMap::FindTemplate(const char* name) const
{
    return name != nullptr ? Find(name) : nullptr;
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::Find(std::string_view name) const
{
    const auto found = m_templates.find(name);
    return found != m_templates.end() ? found->second.get() : nullptr;
}

// Passes ownership to the caller. The node is released before its entry is erased, which would
// otherwise delete it, and its plain pointer is taken out of m_order.
IParsedTemplate* CTemplateParser::CTemplatesMap::RemoveTemplate(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_templates.find(std::string_view(name));
    if (found == m_templates.end())
        return nullptr;
    CTemplateRootNode* root = found->second.release();
    m_templates.erase(found);
    std::erase(m_order, root);
    return root;
}

// The first definition of a name wins: for a duplicate nothing changes and the new root is
// destroyed with the argument. The map key is taken from the node's name at this moment, so a node
// must have its final name before it is inserted.
bool CTemplateParser::CTemplatesMap::Insert(std::unique_ptr<CTemplateRootNode> root)
{
    const auto [position, inserted] = m_templates.try_emplace(root->GetName());
    if (!inserted)
        return false;
    m_order.push_back(root.get());
    position->second = std::move(root);
    return true;
}

void CTemplateParser::CTemplatesMap::Clear()
{
    m_order.clear();
    m_templates.clear();
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& out) const
{
    // Written in the order of insertion, so that reading the items back restores the same m_order.
    const int count = static_cast<int>(m_order.size());
    if (!out.WriteInt("itemsCount", count))
        return false;
    for (int index = 0; index < count; ++index)
    {
        const TSerializableNamedPointer<CTemplateRootNode> item(m_order[index]->GetName(), m_order[index]);
        if (!out.WriteObject(Serialization::MakeStdContainerItemName("item", index).c_str(), item))
            return false;
    }
    return true;
}

// Adds to the templates already present and does not clear them. An entry with an empty or known
// name is skipped; an unreadable one ends the read with false, and those inserted before it stay.
bool CTemplateParser::CTemplatesMap::DeSerialize(const Serialization::IReadDataStream& in)
{
    int count = 0;
    if (!in.ReadInt("itemsCount", count) || count < 0 || count > Serialization::kMaxStdContainerCount)
        return false;
    for (int index = 0; index < count; ++index)
    {
        auto root = std::make_unique<CTemplateRootNode>();
        TSerializableNamedPointer<CTemplateRootNode> item("", root.get());
        if (!in.ReadObject(Serialization::MakeStdContainerItemName("item", index).c_str(), item))
            return false;
        // The entry's name is the template's name, whatever the node says.
        if (item.name.empty() || Find(item.name))
            continue;
        root->Rename(item.name);
        Insert(std::move(root));
    }
    return true;
}

// CTemplateParser -------------------------------------------------------------

CTemplateParser::CTemplateParser(const char* templateTag, const char* contentTag, Core::IMessageLog* log)
    : m_templateTag(templateTag != nullptr ? templateTag : ""),
      m_contentTag(contentTag != nullptr ? contentTag : ""), m_log(log),
      m_map(std::make_unique<CTemplatesMap>())
{
}

CTemplateParser::~CTemplateParser() = default;

// False comes only together with a logged message; without a log, a missing id or a duplicate is
// answered with true. In both cases no root is pushed on m_stack.
bool CTemplateParser::BeginTemplate(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue(kIdAttribute);
    if (id == nullptr)
    {
        if (m_log == nullptr)
            return true;
        m_log->LogMessage(0, "id attribute missing in template definition.", 0);
        return false;
    }
    if (AddTemplate(id, attributes))
        return true;
    if (m_log == nullptr)
        return true;
    const std::string line = std::string("'") + id + "': template already defined.";
    m_log->LogMessage(0, line.c_str(), 0);
    return false;
}

bool CTemplateParser::EndTemplate()
{
    if (!m_stack.empty())
        m_stack.pop_back();
    // The content flag and the dropped count belong to one template, so the next one starts
    // afresh.
    m_contentSeen = false;
    m_droppedDepth = 0;
    return true;
}

bool CTemplateParser::BeginRecordedElement(const char* name, const Core::IConstNamedAttributes& attributes)
{
    const std::string_view element(name != nullptr ? name : "");
    // Counted before any return below, because EndRecordedElement lowers the count for each end of
    // this tag, whether or not the element was recorded.
    if (element == m_templateTag)
        ++m_nestingDepth;
    if (m_stack.empty())
        return true;
    // An element too deep is dropped with its whole subtree. m_droppedDepth counts the open
    // dropped elements so that their ends do not pop recorded nodes: a dropped element with one
    // child takes it through 1, 2, 1, 0, and the next end pops m_stack again.
    if (m_droppedDepth > 0 || static_cast<int>(m_stack.size()) > kMaxRecordingDepth)
    {
        ++m_droppedDepth;
        return false;
    }

    bool contentNode = false;
    // Inside a nested template definition the content tag belongs to that inner template, so here
    // it is recorded as an ordinary element.
    if (!m_contentTag.empty() && element == m_contentTag && m_nestingDepth == 0)
    {
        // With a log, a second content element draws a warning and is recorded as an ordinary
        // element. Without a log, it becomes a content node as well.
        if (!m_contentSeen || m_log == nullptr)
        {
            contentNode = true;
            m_contentSeen = true;
        }
        else
        {
            const std::string line = m_contentTag + ": cannot be used multiple times within a TEMPLATE";
            m_log->LogMessage(1, line.c_str(), 0);
        }
    }
    CTemplateNode* node =
        m_stack.back()->AppendChild(std::make_unique<CTemplateNode>(name, attributes, contentNode));
    m_stack.push_back(node);
    return true;
}

void CTemplateParser::EndRecordedElement(const char* name)
{
    // Dropped elements are the innermost open ones, so their ends are used up first.
    if (m_droppedDepth > 0)
        --m_droppedDepth;
    else if (!m_stack.empty())
        m_stack.pop_back();
    if (name != nullptr && m_templateTag == name)
        --m_nestingDepth;
}

// The root is in the map, and can be found, while its children are still being recorded. m_stack
// gets the plain pointer, taken before the move. For a duplicate name m_stack is unchanged.
bool CTemplateParser::AddTemplate(const char* name, const Core::IConstNamedAttributes& attributes)
{
    auto root = std::make_unique<CTemplateRootNode>(name, attributes);
    CTemplateRootNode* node = root.get();
    if (!m_map->Insert(std::move(root)))
        return false;
    m_stack.push_back(node);
    return true;
}

void CTemplateParser::CopyTemplatesFrom(const CTemplateParser& other)
{
    // Without this test, Clear would empty the very map that is about to be copied.
    if (&other == this)
        return;
    Clear();
    for (const CTemplateRootNode* root : other.m_map->GetTemplates())
        m_map->Insert(std::make_unique<CTemplateRootNode>(*root));
}

void CTemplateParser::Clear()
{
    m_map->Clear();
    // These pointers lead into the nodes just destroyed with the map, so they must go with them.
    m_stack.clear();
    m_nestingDepth = 0;
    m_droppedDepth = 0;
    m_contentSeen = false;
}

IParsedTemplatesMap& CTemplateParser::GetTemplatesMap()
{
    return *m_map;
}

const IParsedTemplatesMap& CTemplateParser::GetTemplatesMap() const
{
    return *m_map;
}

} // namespace Orvel::Skin
