#pragma once

// Templates of OVML: recorded trees of elements that are replayed into the
// skin parser wherever an element bears the template's name, with every
// attribute value passed through the '$' substitution of the instance's
// parameters. The same recorder, without tags, records the content of repeats
// and of elements that replay their children later.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/objects/NamedAttributes.h"
#include "serialization/DataStream.h"

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Skin
{

class IParserElementHandler;
class IParsedTemplateInstance;

class IParsedTemplate
{
public:
    // A new instance owned by the caller. Its parameters are the template's
    // defaults overridden by every attribute of `arguments` ("id" included).
    // The template must outlive the instance.
    virtual IParsedTemplateInstance* CreateInstance(const Core::IConstNamedAttributes& arguments,
                                                    IParserElementHandler& handler) = 0;
    // Live instances of this template.
    virtual int GetInstanceCount() const = 0;
    // Levels of the deepest recorded element (0 for an empty template).
    virtual int GetDepth() const = 0;

    virtual ~IParsedTemplate() = default;
};

class IParsedTemplateInstance
{
public:
    // Replays into the handler. True when the whole template has been replayed;
    // false when the replay stopped at the content placeholder, in which case
    // the next call replays the rest.
    virtual bool Process() = 0;
    // `result` receives a new text (delete[] by the caller): `text` after the
    // '$' substitution with the instance's parameters.
    virtual void ExpandText(const char* text, char*& result) const = 0;
    // The same substitution in place; answers whether anything was replaced.
    virtual bool ExpandInPlace(std::string& text) const = 0;
    virtual IParsedTemplate* GetTemplate() const = 0;

    virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    // The map keeps ownership; null when absent.
    virtual IParsedTemplate* FindTemplate(const char* name) const = 0;
    // Takes the template out; the caller deletes it. Null when absent.
    virtual IParsedTemplate* RemoveTemplate(const char* name) = 0;

    ~IParsedTemplatesMap() override = default;
};

class CParsedTemplateNodeInstance;

// One recorded element with its recorded children. Attributes are kept as
// received; substitution happens at replay.
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    CTemplateNode() = default;
    CTemplateNode(const char* name, const Core::IConstNamedAttributes& attributes, bool contentNode);
    // Deep copy.
    CTemplateNode(const CTemplateNode& other);
    CTemplateNode& operator=(const CTemplateNode&) = delete;
    ~CTemplateNode() override;

    // The replay of this node: a content node is returned pending without
    // being processed; any other node is processed at once and returned only
    // when it stopped at a content placeholder (null when it finished).
    virtual CParsedTemplateNodeInstance* CreateInstance(const Core::IConstNamedAttributes& parameters,
                                                        IParserElementHandler& handler) const;

    const std::string& GetName() const { return m_name; }
    const Core::CNamedAttributes& GetAttributes() const { return m_attributes; }
    bool IsContentNode() const { return m_contentNode; }
    const std::vector<std::unique_ptr<CTemplateNode>>& GetChildren() const { return m_children; }
    // Takes ownership; returns the child.
    CTemplateNode* AppendChild(std::unique_ptr<CTemplateNode> child);

    // "name", "contentNode", "attributes", "childrenCount", then "child<i>".
    // Writing answers whether the four values were written.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A child that cannot be read is dropped and fails the node; the other
    // children are still read.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

protected:
    std::string m_name;
    Core::CNamedAttributes m_attributes;
    bool m_contentNode = false;
    std::vector<std::unique_ptr<CTemplateNode>> m_children;
};

// The root of one template: its name, the parameter defaults (the attributes
// of the defining element without "id") and its top-level elements.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    CTemplateRootNode() = default;
    CTemplateRootNode(const char* name, const Core::IConstNamedAttributes& attributes);
    // Deep copy; the copy has no live instance.
    CTemplateRootNode(const CTemplateRootNode& other);
    ~CTemplateRootNode() override = default;

    IParsedTemplateInstance* CreateInstance(const Core::IConstNamedAttributes& arguments,
                                            IParserElementHandler& handler) override;
    int GetInstanceCount() const override { return m_instanceCount; }
    int GetDepth() const override;

    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    // The map stores a read template under the name of its entry.
    void Rename(const std::string& name) { m_name = name; }

private:
    friend class CParsedTemplateRootNodeInstance;
    using CTemplateNode::CreateInstance;

    int m_instanceCount = 0;
    // Computed on first use: a template is complete before it is instantiated.
    mutable int m_depth = -1;
};

// The replay of one recorded element.
class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(IParserElementHandler& handler, const CTemplateNode& node);
    CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
    CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
    virtual ~CParsedTemplateNodeInstance();

    // First call: begins the element and replays its children up to a content
    // placeholder; later calls go on from there. True when the element ended.
    virtual bool Process(const Core::IConstNamedAttributes& parameters);

    // Replays of recorded elements running on this thread, nested in each
    // other: every level holds stack, so callers bound it before starting
    // another replay.
    static int GetActiveReplayDepth();

protected:
    // Replays the children from the cursor; false when one stays pending.
    bool ProcessChildren(const Core::IConstNamedAttributes& parameters);

    IParserElementHandler& m_handler;
    const CTemplateNode& m_node;
    std::size_t m_cursor = 0;
    std::unique_ptr<CParsedTemplateNodeInstance> m_pending;
};

// The content placeholder: emits nothing, and is done when processed again.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;

    bool Process(const Core::IConstNamedAttributes&) override { return true; }
};

// The replay of a whole template: no element of its own, only the children.
class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance,
                                        public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(IParserElementHandler& handler, CTemplateRootNode& root,
                                    const Core::IConstNamedAttributes& arguments);
    ~CParsedTemplateRootNodeInstance() override;

    bool Process() override;
    void ExpandText(const char* text, char*& result) const override;
    bool ExpandInPlace(std::string& text) const override;
    IParsedTemplate* GetTemplate() const override { return &m_root; }

private:
    using CParsedTemplateNodeInstance::Process;

    CTemplateRootNode& m_root;
    Core::CNamedAttributes m_parameters;
};

// Records templates and keeps them by name.
class CTemplateParser
{
public:
    class CTemplatesMap;

    // Recorded trees deeper than this are cut: replaying, copying and writing
    // them walks one level of the stack per level of the tree.
    static constexpr int kMaxRecordingDepth = 1024;

    // templateTag: the element that opens a template of this recorder (counted
    // for nesting); contentTag: the placeholder element (empty: none). The log
    // is not owned and may be null.
    CTemplateParser(const char* templateTag, const char* contentTag, Core::IMessageLog* log);
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;
    virtual ~CTemplateParser();

    // Starts recording a template named by "id". False, after a level-0 line,
    // when "id" is missing or names an existing template (the content is then
    // not recorded); always true without a log.
    virtual bool BeginTemplate(const Core::IConstNamedAttributes& attributes);
    // Ends the recording; true.
    virtual bool EndTemplate();
    // False when the element lies deeper than kMaxRecordingDepth levels: it is
    // not recorded (nor anything inside it).
    virtual bool BeginRecordedElement(const char* name, const Core::IConstNamedAttributes& attributes);
    virtual void EndRecordedElement(const char* name);
    // Adds an empty template and starts recording into it; false when the name
    // is taken.
    virtual bool AddTemplate(const char* name, const Core::IConstNamedAttributes& attributes);

    // Replaces every template by deep copies of other's.
    void CopyTemplatesFrom(const CTemplateParser& other);
    // Deletes every template and stops any recording.
    void Clear();

    IParsedTemplatesMap& GetTemplatesMap();
    const IParsedTemplatesMap& GetTemplatesMap() const;
    // Nodes open in the recording (the template's root included).
    int GetRecordingStackSize() const { return static_cast<int>(m_stack.size()); }
    // Template-tag elements opened and not yet closed inside the recording.
    int GetNestingDepth() const { return m_nestingDepth; }
    const std::string& GetTemplateTag() const { return m_templateTag; }

private:
    const std::string m_templateTag;
    const std::string m_contentTag;
    Core::IMessageLog* const m_log;
    std::unique_ptr<CTemplatesMap> m_map;
    std::deque<CTemplateNode*> m_stack;
    bool m_contentSeen = false;
    int m_nestingDepth = 0;
    // Elements open below the cut.
    int m_droppedDepth = 0;
};

// Names are exact byte strings; the templates keep the order in which they
// were added (the order in which they are written).
class CTemplateParser::CTemplatesMap : public virtual IParsedTemplatesMap
{
public:
    CTemplatesMap() = default;
    CTemplatesMap(const CTemplatesMap&) = delete;
    CTemplatesMap& operator=(const CTemplatesMap&) = delete;
    ~CTemplatesMap() override;

    IParsedTemplate* FindTemplate(const char* name) const override;
    IParsedTemplate* RemoveTemplate(const char* name) override;

    // False (the node is deleted) when the name is taken.
    bool Insert(std::unique_ptr<CTemplateRootNode> root);
    CTemplateRootNode* Find(std::string_view name) const;
    void Clear();
    int GetCount() const { return static_cast<int>(m_order.size()); }
    // The templates in insertion order.
    const std::vector<CTemplateRootNode*>& GetTemplates() const { return m_order; }

    // "itemsCount", then "item<i>" records of "name" and "value" (the root).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Templates read before a failing item stay; a name already present keeps
    // its template.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    struct CHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::unique_ptr<CTemplateRootNode>, CHash, std::equal_to<>> m_templates;
    std::vector<CTemplateRootNode*> m_order;
};

} // namespace Orvel::Skin
