// The list elements of a MODEL section: GROUP (one object that holds others
// under names, by identifier or by wildcard pattern), PERSISTENT_PARAMS and
// PERSISTENT_OBJECTS (what the saved state holds), EXPOSED_OBJECTS (what
// scripts and importing models see) and REQUIRED_OBJECTS (objects to make
// although no element names them).

#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/ModelListeners.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

// Starts a group listener once every object of the section exists.
class CStartGroupListener : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CStartGroupListener(CGroupModelListener* listener) : m_listener(listener) {}
    // Hands on the result of Start, so whoever runs the queued commands sees a listener that
    // failed to start.
    bool Execute() override { return m_listener->Start(); }

private:
    CGroupModelListener* const m_listener;
};

} // namespace

bool CSkinModelFactory::PreParseGroup(const Core::IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("object_ids"));
    return RequireDeclaredObject(attributes);
}

bool CSkinModelFactory::PreParseExposedObjects(const Core::IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("object_ids");
    AddIdentifiers(ids);
    AddIdentifiers(ids, m_exposedObjects);
    return true;
}

bool CSkinModelFactory::BeginGroup(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
    {
        Log(0, "Cannot create group, id field is empty.");
        return false;
    }
    // An unneeded group is skipped with success and nothing is allocated. PreParseGroup has put
    // the id of a persistent or exposed group into m_requiredObjects, so such a group is wanted
    // even when no other element names it.
    if (!IsRequired(id))
        return true;
    auto* group = new DataModel::CObjectsGroup();
    bool result = ReadObjectInfoAttributes(group->GetWritableInfo(), attributes, nullptr);

    const std::vector<std::string> members = SplitIdentifierList(attributes.GetValue("object_ids"));
    const std::vector<std::string> aliases = SplitIdentifierList(attributes.GetValue("object_aliases"));
    // Aliases pair with members by position. With object_ids "a;b;c" and object_aliases "x;y", a
    // gets x, b gets y and c gets a null alias; aliases beyond the last member are not looked at.
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        const char* alias = nullptr;
        if (i < aliases.size())
        {
            if (aliases[i].empty())
            {
                // An empty alias marks the element as failed, but the loop goes on and the member
                // is still queued with a null alias.
                Log(0, "Cannot create group with empty alias.");
                result = false;
            }
            else
            {
                alias = aliases[i].c_str();
            }
        }
        if (members[i].find('*') == std::string::npos)
        {
            auto* command = new TConnectByRefWithIdCommand<DataModel::CObjectsGroup, Runtime::IDynamicObject>(
                *m_lookupDictionary, group, &DataModel::CObjectsGroup::AddObject, members[i].c_str());
            command->SetAlias(alias);
            AddLinkCommand(command);
        }
        else
        {
            // A pattern can match several objects, so it gets a listener instead of one lookup.
            // The model receives the listener at once, while its start waits in the link queue
            // with the lookups of plain identifiers.
            auto* listener = new CGroupModelListener(m_lookupDictionary, group, members[i].c_str(), alias);
            m_model.AddConnection(listener, 1);
            AddLinkCommand(new CStartGroupListener(listener));
        }
    }
    m_model.AddObject(id, static_cast<DataModel::IObjectsGroup*>(group), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    return result;
}

bool CSkinModelFactory::BeginPersistentObjects(const Core::IConstNamedAttributes& attributes)
{
    // param_ids wins whenever it is present: an empty param_ids yields no entries and object_ids
    // is not consulted.
    const char* ids = attributes.GetValue("param_ids");
    if (ids == nullptr)
        ids = attributes.GetValue("object_ids");
    for (const std::string& id : SplitIdentifierList(ids))
        AddPersistentIdentifier(id.c_str());
    return true;
}

bool CSkinModelFactory::BeginExposedObjects(const Core::IConstNamedAttributes& attributes)
{
    // PreParseExposedObjects has already filled m_exposedObjects when a pre-parse ran; this covers
    // a section read without one.
    if (!m_preParsed)
        AddIdentifiers(attributes.GetValue("object_ids"), m_exposedObjects);
    return true;
}

} // namespace Orvel::AppEngine
