/*
 * Holds the source and model state of a sub-skin as one value, and offers that value as a property
 * tied to the live widget. The value copies its state through a memory store and saves itself
 * under three keys. The property listens to the widget's source, inline text and state events; a
 * state event can mark the held state as stale, and the next read then saves it from the model
 * again. Writing the property loads the widget from the held value. Disconnect ends the tie and
 * must run while the widget still exists.
 */
#include "skinui/loader/SubSkinPersistentData.h"

#include <cstring>

#include "core/objects/StaticFactory.h"
#include "serialization/MemDataObject.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SubSkinLightWidget.h"

using Orvel::DataModel::Objects::IDynamicPropertyValue;

namespace
{

// Compares the text of the ids, so an equal id stored at another address matches too; null matches
// nothing.
bool IsOwnId(const char* interfaceId)
{
    return interfaceId != nullptr && std::strcmp(interfaceId, Orvel::Runtime::TypeIdOf<CSubSkinPersistentData>()) == 0;
}

// The state has no copy of its own: it travels through a memory store.
void CopyState(Orvel::AppEngine::CModelState& target, const Orvel::AppEngine::CModelState& source)
{
    Orvel::Serialization::CMemDataObject data;
    // The source is written out before the target is cleared, and the target is cleared before it
    // reads, so it starts empty.
    source.Serialize(data);
    target.Clear();
    target.DeSerialize(data);
}

// Turns an event into a call of one wrapper method. It holds the wrapper by reference, so the
// wrapper has to outlive it.
class CListener : public virtual Orvel::Core::ICommand
{
public:
    CListener(CSubSkinPersistentWrapper& owner, void (CSubSkinPersistentWrapper::*method)())
        : m_owner(owner), m_method(method)
    {
    }
    void Execute() override { (m_owner.*m_method)(); }

private:
    CSubSkinPersistentWrapper& m_owner;
    void (CSubSkinPersistentWrapper::*const m_method)();
};

} // namespace

// The value ------------------------------------------------------------------------------------

CSubSkinPersistentData::CSubSkinPersistentData(const CSubSkinPersistentData& other)
    : sourceType(other.sourceType), source(other.source), state(other.state.GetCustomPropertyInitFactory())
{
    // The initializer list has already given the state its factory, so the factory is in place
    // when the state is read back.
    CopyState(state, other.state);
}

CSubSkinPersistentData& CSubSkinPersistentData::operator=(const CSubSkinPersistentData& other)
{
    if (this == &other)
        return *this;
    sourceType = other.sourceType;
    source = other.source;
    // Set before the copy, because CopyState fills the state anew and the factory should be there
    // by then.
    state.SetCustomPropertyInitFactory(other.state.GetCustomPropertyInitFactory());
    CopyState(state, other.state);
    return *this;
}

const void* CSubSkinPersistentData::GetConstInterface(const char* interfaceId) const
{
    // The pointer is that of this exact class, so a caller must cast the void pointer back to
    // CSubSkinPersistentData, as SetValue does.
    return IsOwnId(interfaceId) ? static_cast<const void*>(this) : nullptr;
}

void* CSubSkinPersistentData::GetInterface(const char* interfaceId)
{
    return IsOwnId(interfaceId) ? static_cast<void*>(this) : nullptr;
}

const char* CSubSkinPersistentData::GetTypeId() const
{
    return Orvel::Runtime::TypeIdOf<CSubSkinPersistentData>();
}

bool CSubSkinPersistentData::Equals(const IDynamicPropertyValue& other) const
{
    // A model state has no comparison: only the value itself is taken as unchanged.
    return &other == this;
}

bool CSubSkinPersistentData::Serialize(Orvel::Serialization::IWriteDataStream& out) const
{
    // A kind other than file or text writes no "srcType", but the source and the
    // state are still kept; the result then says the value was not whole.
    const bool known = sourceType == 0 || sourceType == 1;
    // A kind of 2, for example, makes both known and type false: no "srcType" is written, "src"
    // and "state" still are, and the result is false.
    const bool type = known && out.WriteString("srcType", sourceType == 0 ? "file" : "string");
    const bool text = out.WriteString("src", source.c_str());
    const bool saved = out.WriteObject("state", state);
    return known && type && text && saved;
}

bool CSubSkinPersistentData::DeSerialize(const Orvel::Serialization::IReadDataStream& in)
{
    char* text = nullptr;
    const bool typeRead = in.ReadString("srcType", text);
    if (typeRead && text != nullptr)
    {
        // Any other text leaves sourceType as it was, although the key still counts as read.
        if (std::strcmp(text, "file") == 0)
            sourceType = 0;
        else if (std::strcmp(text, "string") == 0)
            sourceType = 1;
    }
    delete[] text;
    // Back to null, so that a second read that sets nothing does not lead to the same array being
    // freed twice.
    text = nullptr;
    const bool sourceRead = in.ReadString("src", text);
    if (sourceRead)
        source = text != nullptr ? text : "";
    delete[] text;
    const bool stateRead = in.ReadObject("state", state);
    if (sourceRead && stateRead)
        return true;
    // A stream that holds any of the three still counts as read.
    return typeRead || sourceRead || stateRead;
}

ORVEL_REGISTER_CLASS(CSubSkinPersistentData, Orvel::DataModel::Objects::IDynamicPropertyValue);

// The property ---------------------------------------------------------------------------------

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(Orvel::AppEngine::CGUISubSkinLightWidget& subSkin)
    : m_subSkin(&subSkin), m_sourceListener(std::make_unique<CListener>(*this, &CSubSkinPersistentWrapper::OnSourceChanged)),
      m_inlineListener(std::make_unique<CListener>(*this, &CSubSkinPersistentWrapper::OnSourceChanged)),
      m_stateListener(std::make_unique<CListener>(*this, &CSubSkinPersistentWrapper::OnStateChanged))
{
    // The events get raw pointers while the wrapper keeps ownership, so each listener has to be
    // taken off again before it is destroyed.
    subSkin.GetSourceChangedEvent().AddListener(m_sourceListener.get());
    subSkin.GetInlineTextChangedEvent().AddListener(m_inlineListener.get());
    subSkin.GetSkinData().GetSkinModel().GetStateChangedEvent().AddListener(m_stateListener.get());
    m_data.state.SetCustomPropertyInitFactory(subSkin.GetSkinData().GetSkinModel().GetCustomPropertyInitFactory());
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
    // Runs before the members are destroyed, so the listeners still exist while the events drop
    // them.
    Disconnect();
}

// May be called more than once: the null pointer marks the tie as ended. From then on GetValue
// answers with the last held value and SetValue does nothing.
void CSubSkinPersistentWrapper::Disconnect()
{
    if (m_subSkin == nullptr)
        return;
    m_subSkin->GetSourceChangedEvent().Disconnect(m_sourceListener.get());
    m_subSkin->GetInlineTextChangedEvent().Disconnect(m_inlineListener.get());
    m_subSkin->GetSkinData().GetSkinModel().GetStateChangedEvent().Disconnect(m_stateListener.get());
    m_subSkin = nullptr;
}

void CSubSkinPersistentWrapper::OnStateChanged()
{
    // A load that writes a given state (the applied one, or the model's own
    // saved before a reload) leaves the held state as current as it was.
    if (!m_applying && (m_subSkin == nullptr || !m_subSkin->IsRestoringState()))
        m_stale = true;
    // Sent in either case; the flag only decides whether the next GetValue saves the state again.
    m_valueChanged.Notify();
}

// Refreshes the held value on demand, although it is const: the state only when stale, the source
// and its kind on each call while connected. The result refers to m_data, so later calls change
// it; copy it to keep it.
const IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
    if (m_subSkin == nullptr)
        return m_data;
    if (m_stale)
    {
        m_subSkin->SaveModelState(m_data.state);
        m_stale = false;
    }
    m_data.source = m_subSkin->GetSource();
    m_data.sourceType = m_subSkin->GetSourceKind();
    return m_data;
}

void CSubSkinPersistentWrapper::SetValue(const IDynamicPropertyValue& value)
{
    if (m_subSkin == nullptr)
        return;
    // Raised before SetSource, so that state events during the load do not mark the state being
    // applied as stale.
    m_applying = true;
    auto* factory = m_subSkin->GetSkinData().GetSkinModel().GetCustomPropertyInitFactory();
    if (const auto* data = static_cast<const CSubSkinPersistentData*>(
            value.GetConstInterface(Orvel::Runtime::TypeIdOf<CSubSkinPersistentData>())))
    {
        // The argument may be the very reference that GetValue returned, and then there is nothing
        // to copy.
        if (data != &m_data)
            m_data = *data;
        // The assignment brought the other value's factory along; the held state goes back to that
        // of this widget's model.
        m_data.state.SetCustomPropertyInitFactory(factory);
    }
    else
    {
        // A value of another type resets the sub-skin: default source, the file kind (0) and an
        // empty state.
        m_data.source = m_subSkin->GetDefaultSource();
        m_data.sourceType = 0;
        m_data.state.Clear();
    }
    m_subSkin->SetSource(m_data.source.c_str(), m_data.sourceType, &m_data.state);
    m_applying = false;
    m_stale = false;
}

// Gestures are not counted: two captures in a row send one event, and the first Release ends them
// both.
void CSubSkinPersistentWrapper::Capture()
{
    if (m_capturing)
        return;
    m_capturing = true;
    m_captureEvent.Notify();
}

void CSubSkinPersistentWrapper::Release()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_releaseEvent.Notify();
}

// Gives the property's name, not its content, in a new[] array made on each call; nothing here
// keeps it, so delete[] falls to the caller. A null name gives a one-byte array with just the
// terminator.
const char* CSubSkinPersistentWrapper::GetValueText() const
{
    const char* name = m_info.GetName();
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    char* copy = new char[length + 1];
    if (length > 0)
        std::memcpy(copy, name, length);
    copy[length] = '\0';
    return copy;
}
