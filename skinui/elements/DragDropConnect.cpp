/*
 * Connects skin objects to a widget's drag and drop from semicolon-separated attribute lists.
 * ReadAttributes stores the texts and must run before Execute, which pairs entry i of each list
 * with id i, builds the providers or receivers and registers the source or target with the widget.
 * The skin model adopts the objects created for each id, and a removal command given to the skin
 * UI undoes the registration. An id that cannot be used turns the result false while the remaining
 * ids are still connected.
 */
#include "skinui/elements/DragDropConnect.h"

#include <vector>

#include "actions/objects/ObjectClipboardData.h"
#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "serialization/DataStream.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"
#include "skinui/connect/DragDropCaptures.h"
#include "skinui/connect/DroppedFileReceiver.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

namespace
{

// The ';'-separated entries of a list, empty ones kept so that positions line
// up across the lists; an empty text has no entries at all.
std::vector<std::string> SplitDragDropList(const std::string& text)
{
    std::vector<std::string> entries;
    if (text.empty())
        return entries;
    // "a;;b" gives "a", "" and "b", and "a;" gives "a" and "": the text after the last separator
    // counts as an entry.
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(';', start);
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return entries;
        start = end + 1;
    }
}

// Entry `index`, or null when the list is shorter.
const char* DragDropListEntry(const std::vector<std::string>& entries, std::size_t index)
{
    // The pointer belongs to the vector, which has to outlive its use. Null means no such entry,
    // while an empty entry gives "", and the type lookups tell the two apart.
    return index < entries.size() ? entries[index].c_str() : nullptr;
}

std::string DragDropAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    // A std::string must not be built from null, so an absent attribute becomes the empty text.
    return value != nullptr ? value : "";
}

void LogDragDropError(CSkinUIElementsHandler& handler, const std::string& id, const char* text)
{
    // A handler without a log drops the message; the caller still reports failure through its
    // result.
    if (Core::IMessageLog* log = handler.GetMessageLog())
        log->LogMessage(0, (id + text).c_str(), 0);
}

// Run by the drag source after a move: the dragged object goes back to its
// default, as one gesture, with the skin model switched off meanwhile so that
// the reset triggers none of the model's own reactions.
class CDragSourceResetOnMove : public virtual Core::ICommand
{
public:
    CDragSourceResetOnMove(Runtime::IDynamicObject* object, ISkinModel& model)
        : m_object(object), m_model(model)
    {
    }
    void Execute() override
    {
        // The capture is optional: an object without the interface is reset all the same, just not
        // as one gesture.
        auto* gesture = Runtime::GetInterfaceAs<Core::ICapture>(m_object);
        if (gesture != nullptr)
            gesture->Capture();
        // The earlier state is kept so that a model that was already off is not switched on by a
        // drag.
        const bool wasEnabled = m_model.IsEnabled();
        if (wasEnabled)
            m_model.SetEnabled(false);
        DataModel::ResetObjectToDefault(m_object);
        if (wasEnabled)
            m_model.SetEnabled(true);
        if (gesture != nullptr)
            gesture->Release();
    }

private:
    Runtime::IDynamicObject* const m_object;
    ISkinModel& m_model;
};

// Registered with the skin UI: when the skin lets go of its model, the widget
// forgets its source or target first, while both still exist.
class CDragDropRegistrationRemoval : public virtual Core::ICommand
{
public:
    CDragDropRegistrationRemoval(GUI::IWidgetBase& widget, GUI::IDragDropSource* source,
                                 GUI::IDragDropTarget* target)
        : m_widget(widget), m_source(source), m_target(target)
    {
    }
    void Execute() override
    {
        // Each registration passes either a source or a target and null for the other, hence the
        // two checks.
        if (m_source != nullptr)
            m_widget.RemoveDragSource(m_source);
        if (m_target != nullptr)
            m_widget.RemoveDropTarget(m_target);
        // Cleared so that a second run removes nothing.
        m_source = nullptr;
        m_target = nullptr;
    }

private:
    GUI::IWidgetBase& m_widget;
    GUI::IDragDropSource* m_source;
    GUI::IDragDropTarget* m_target;
};

} // namespace

// Drag sources -------------------------------------------------------------------------------------

CDragSourcesConnect::CDragSourcesConnect(CModelDragSourceCapture* source, CSkinUIElementsHandler* handler,
                                         GUI::IWidgetBase* widget)
    : m_source(source), m_handler(handler), m_widget(widget)
{
}

void CDragSourcesConnect::ReadAttributes(const Core::IConstNamedAttributes& attributes)
{
    m_sourceIds = DragDropAttribute(attributes, "drag_source_ids");
    m_applicativeTypes = DragDropAttribute(attributes, "drag_applicative_types");
    m_context = DragDropAttribute(attributes, "drag_context");
    const std::string reset = DragDropAttribute(attributes, "reset_drag_source_on_move");
    // On by default: an absent attribute is "" and counts as true. Only the exact texts "false"
    // and "0" turn it off, so "False" leaves it on.
    m_resetSourceOnMove = reset != "false" && reset != "0";
}

bool CDragSourcesConnect::Execute()
{
    // Nothing is registered yet, so failing here leaves nothing to undo.
    if (m_source == nullptr || m_handler == nullptr || m_widget == nullptr)
        return false;
    CSkinModelFactory& factory = m_handler->GetModelFactory();
    ISkinModel& model = factory.GetModel();
    const std::vector<std::string> ids = SplitDragDropList(m_sourceIds);
    const std::vector<std::string> types = SplitDragDropList(m_applicativeTypes);
    bool result = true;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        // Skips the gap but still advances i, so for "a;;c" the id "c" takes the third type, not
        // the second.
        if (ids[i].empty())
            continue;
        Runtime::IDynamicObject* object =
            GetTypedObject<Runtime::IDynamicObject>(factory.GetLookupDictionary(), ids[i].c_str(), true);
        if (object == nullptr)
        {
            result = false;
            continue;
        }
        // Checked before the provider is made, since dragging has to write the object's value out.
        if (Runtime::GetInterfaceAs<Serialization::IValueSerialize>(object) == nullptr)
        {
            LogDragDropError(*m_handler, ids[i], ": cannot use as drag source, object is not serializable.");
            result = false;
            continue;
        }
        auto* provider = new CObjectDataProvider;
        // The model takes ownership at once; the source below only gets a reference, so no failure
        // path has to delete the provider.
        AdoptOwned(model, provider);
        provider->SetContext(m_context.c_str());
        // A missing entry leaves the provider's own type in place, whereas an empty entry sets an
        // empty one.
        if (const char* type = DragDropListEntry(types, i))
            provider->SetApplicativeType(type);
        provider->SetObject(object);
        // One provider per data type: a drag carries one value of each.
        if (!m_source->AddDataProvider(*provider))
            result = false;
        if (m_resetSourceOnMove)
        {
            // Each object gets a reset command of its own, so a move with three connected ids
            // resets three objects.
            auto* reset = new CDragSourceResetOnMove(object, model);
            AdoptOwned(model, reset);
            m_source->AddMoveCommand(reset);
        }
    }
    // Runs even if some or all ids failed; result carries those failures to the caller.
    const bool added = m_widget->AddDragSource(m_source);
    m_handler->GetSkinUI().AddConnection(new CDragDropRegistrationRemoval(*m_widget, m_source, nullptr));
    return added && result;
}

// Drop targets --------------------------------------------------------------------------------------

CDropTargetsConnect::CDropTargetsConnect(CModelDropTargetCapture* target, CSkinUIElementsHandler* handler,
                                         GUI::IWidgetBase* widget)
    : m_target(target), m_handler(handler), m_widget(widget)
{
}

void CDropTargetsConnect::ReadAttributes(const Core::IConstNamedAttributes& attributes)
{
    m_targetIds = DragDropAttribute(attributes, "drop_target_ids");
    m_fileTypes = DragDropAttribute(attributes, "drop_file_types");
    m_applicativeTypes = DragDropAttribute(attributes, "drop_applicative_types");
    m_context = DragDropAttribute(attributes, "drop_context");
    m_fileNameStringIds = DragDropAttribute(attributes, "dropped_file_name_string_ids");
    m_filePathStringIds = DragDropAttribute(attributes, "dropped_file_path_string_ids");
    m_rootPaths = DragDropAttribute(attributes, "dropped_file_root_paths");
}

bool CDropTargetsConnect::Execute()
{
    namespace Obj = DataModel::Objects;
    if (m_target == nullptr || m_handler == nullptr || m_widget == nullptr)
        return false;
    CSkinModelFactory& factory = m_handler->GetModelFactory();
    ISkinModel& model = factory.GetModel();
    const Runtime::IAppObjectsDictionary& dictionary = factory.GetLookupDictionary();
    const std::vector<std::string> ids = SplitDragDropList(m_targetIds);
    const std::vector<std::string> fileTypes = SplitDragDropList(m_fileTypes);
    const std::vector<std::string> types = SplitDragDropList(m_applicativeTypes);
    const std::vector<std::string> nameIds = SplitDragDropList(m_fileNameStringIds);
    const std::vector<std::string> pathIds = SplitDragDropList(m_filePathStringIds);
    const std::vector<std::string> roots = SplitDragDropList(m_rootPaths);

    // Looked up once, at the first object: a missing "alive" is reported once
    // and the receivers work without it.
    bool aliveLooked = false;
    Obj::ICaptureParam* alive = nullptr;
    bool result = true;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i].empty())
            continue;
        Runtime::IDynamicObject* object =
            GetTypedObject<Runtime::IDynamicObject>(dictionary, ids[i].c_str(), true);
        if (object == nullptr)
        {
            result = false;
            continue;
        }
        if (Runtime::GetInterfaceAs<Serialization::IValueDeSerialize>(object) == nullptr)
        {
            LogDragDropError(*m_handler, ids[i],
                             ": cannot use as drop target, object is not deserializable.");
            result = false;
            continue;
        }
        const char* type = DragDropListEntry(types, i);
        // Chooses the receivers: "system::filepath" gets only the file receiver, even without file
        // types; any other type, or none, gets the data receiver, plus the file receiver if its
        // file types entry is not empty.
        const bool filePathOnly = type != nullptr && std::string(type) == "system::filepath";
        if (!aliveLooked)
        {
            alive = GetTypedObject<Obj::ICaptureParam>(dictionary, "alive", true);
            aliveLooked = true;
        }

        if (!filePathOnly)
        {
            auto* receiver = new GUIActions::CObjectDataReceiver;
            AdoptOwned(model, receiver);
            receiver->SetContext(m_context.c_str());
            if (type != nullptr)
                receiver->SetApplicativeType(type);
            receiver->SetObject(object);
            receiver->SetAliveParameter(alive);
            // Object data may be copied or moved; a dropped file, below, only copied.
            m_target->AddDataReceiver(*receiver, GUI::kDragDropCopy | GUI::kDragDropMove);
        }

        // Semicolons separate the objects and commas the patterns of one object:
        // "*.png,*.jpg;*.txt" gives two patterns to id 0 and one to id 1.
        const char* files = DragDropListEntry(fileTypes, i);
        if ((files == nullptr || files[0] == '\0') && !filePathOnly)
            continue;
        // The constructor takes a std::string, so a missing type is passed as "" and not as null.
        auto* fileReceiver = new CObjectFileDataReceiver(type != nullptr ? type : "");
        AdoptOwned(model, fileReceiver);
        fileReceiver->SetAliveParam(alive);
        fileReceiver->SetObject(object);
        fileReceiver->SetFileTypes(files);
        if (const char* nameId = DragDropListEntry(nameIds, i); nameId != nullptr && nameId[0] != '\0')
        {
            auto* string = GetTypedObject<Obj::ICaptureString>(dictionary, nameId, true);
            // An earlier failure is kept. A string that is not found fails the result, but the
            // receiver is still added, since LoadData skips a null string.
            result = result && string != nullptr;
            fileReceiver->SetFileNameString(string);
        }
        if (const char* pathId = DragDropListEntry(pathIds, i); pathId != nullptr && pathId[0] != '\0')
        {
            auto* string = GetTypedObject<Obj::ICaptureString>(dictionary, pathId, true);
            result = result && string != nullptr;
            fileReceiver->SetFilePathString(string);
        }
        // One entry may hold several roots, since SetRootPaths splits it at commas.
        if (const char* root = DragDropListEntry(roots, i); root != nullptr && root[0] != '\0')
            fileReceiver->SetRootPaths(root);
        m_target->AddDataReceiver(*fileReceiver, GUI::kDragDropCopy);
    }
    const bool added = m_widget->AddDropTarget(m_target);
    // Added whatever AddDropTarget answered; the source is null because this command covers the
    // target alone.
    m_handler->GetSkinUI().AddConnection(new CDragDropRegistrationRemoval(*m_widget, nullptr, m_target));
    return added && result;
}

} // namespace Orvel::AppEngine
