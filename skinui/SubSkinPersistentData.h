#pragma once

// The saved state of a sub-skin, so that presets and the undo history of the
// enclosing skin hold it: where its skin comes from (a file path or the whole
// inline text) and the persistent state of its model.
//
// CSubSkinPersistentData is the value (serialised as "srcType" "file" or
// "string", "src" and the object "state"); CSubSkinPersistentWrapper is the
// custom property <id>.persistent_data that reads it from the sub-skin
// (copying the model state again only after the model said it changed) and
// applies a stored one back. GUI thread only.

#include <memory>

#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "skin/model/ModelState.h"

class CSubSkinPersistentData : public virtual Orvel::DataModel::Objects::IDynamicPropertyValue
{
public:
    CSubSkinPersistentData() = default;
    CSubSkinPersistentData(const CSubSkinPersistentData& other);
    CSubSkinPersistentData& operator=(const CSubSkinPersistentData& other);
    ~CSubSkinPersistentData() override = default;

    // Only its own type identifier, answered with itself.
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CSubSkinPersistentData(*this); }
    // The same kind, source and serialised state.
    bool Equals(const IDynamicPropertyValue& other) const override;

    // False for a source type other than 0 or 1 (nothing of "srcType" written).
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override;
    // An unknown "srcType" text keeps the type; missing values keep theirs.
    // True when "src" and "state" were both read, else when anything was.
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override;

    // 0 a file path, 1 skin text.
    int sourceType = 0;
    std::string source;
    Orvel::AppEngine::CModelState state;
};

namespace Orvel::AppEngine
{
class CGUISubSkinLightWidget;
}

class CSubSkinPersistentWrapper
    : public virtual Orvel::DataModel::Objects::ICaptureCustomProperty,
      public virtual Orvel::Core::IDisconnect
{
public:
    using IDynamicPropertyValue = Orvel::DataModel::Objects::IDynamicPropertyValue;

    // The sub-skin is not owned; it outlives the wrapper or disconnects it first.
    explicit CSubSkinPersistentWrapper(Orvel::AppEngine::CGUISubSkinLightWidget& subSkin);
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;
    ~CSubSkinPersistentWrapper() override;

    Orvel::DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return m_info; }

    // The sub-skin's source and, when its model changed since the last read,
    // its model state copied again.
    const IDynamicPropertyValue& GetValue() const override;
    // Another kind of value gives the sub-skin its element's "src" file and an
    // empty state.
    void SetValue(const IDynamicPropertyValue& value) override;
    Orvel::Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Orvel::Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Orvel::Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_capturing; }
    void Capture() override;
    void Release() override;
    const Orvel::DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
    const Orvel::DataModel::Objects::IConstCustomPropertyInfo& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override;
    void SetValueFromText(const char*) override {}
    // Leaves the sub-skin's events and its model's state event.
    void Disconnect() override;

    bool IsStale() const { return m_stale; }

private:
    void OnSourceChanged() { m_valueChanged.Notify(); }
    void OnStateChanged();

    Orvel::DataModel::Objects::CCustomPropertyInfo m_info;
    mutable Orvel::Core::CEventProvider m_valueChanged;
    mutable Orvel::Core::CEventProvider m_captureEvent;
    mutable Orvel::Core::CEventProvider m_releaseEvent;
    Orvel::AppEngine::CGUISubSkinLightWidget* m_subSkin;
    std::unique_ptr<Orvel::Core::ICommand> m_sourceListener;
    std::unique_ptr<Orvel::Core::ICommand> m_inlineListener;
    std::unique_ptr<Orvel::Core::ICommand> m_stateListener;
    mutable CSubSkinPersistentData m_data;
    mutable bool m_stale = true;
    bool m_applying = false;
    bool m_capturing = false;
};

ORVEL_DECLARE_TYPE_INFO(CSubSkinPersistentData, "CSubSkinPersistentData", "{C01F507E-1AD7-494C-819F-CD269B04257B}");
