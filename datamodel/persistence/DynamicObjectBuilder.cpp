#include "datamodel/persistence/DynamicObjectBuilder.h"

#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/ModelValueSerializers.h"

#include <type_traits>

namespace Orvel::DataModel
{

using namespace Objects;
using Runtime::CDynamicObject;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

namespace
{

template <typename ConstFace>
constexpr bool kIsPlainValue =
    std::is_same_v<ConstFace, IConstCaptureParam> || std::is_same_v<ConstFace, IConstCaptureString>;

// Facets 1 to 5 of every capture object, on its read-only face.
template <typename ConstFace>
CDynamicObject* PublishConst(ConstFace* object, bool owned)
{
    auto* published = new CDynamicObject();
    published->AddTypedInterface<ConstFace>(object, owned);
    published->AddTypedInterface<Core::IValueChangedEventProvider>(object, false);
    published->AddTypedInterface<Core::IConstCapture>(object, false);
    published->AddTypedInterface<const IConstObjectInfo>(&object->GetInfo(), false);
    IValueSerialize* serializer = nullptr;
    if constexpr (kIsPlainValue<ConstFace>)
        serializer = new ModelValueSerializer<ConstFace>(*object);
    else
        serializer = new ModelTypedValueSerializer<ConstFace>(*object);
    published->AddTypedInterface<IValueSerialize>(serializer, true);
    return published;
}

// The writable faces and one deserialiser that answers both reading identifiers.
template <typename Face>
void AddWritable(CDynamicObject& published, Face* object, IValueSerializable* deserializer)
{
    published.AddTypedInterface<Face>(object, false);
    published.AddTypedInterface<Core::ICapture>(object, false);
    if (deserializer == nullptr)
        return;
    published.AddTypedInterface<IValueSerializable>(deserializer, true);
    published.AddTypedInterface<IValueDeSerialize>(deserializer, false);
}

template <typename Face>
CDynamicObject* PublishWritable(Face* object, bool owned)
{
    using ConstFace = TIConstCaptureObject<typename Detail::TCaptureTraits<Face>::Value,
                                           typename Detail::TCaptureTraits<Face>::InfoType>;
    if (object == nullptr)
        return new CDynamicObject();
    CDynamicObject* published = PublishConst<ConstFace>(object, owned);
    IValueSerializable* deserializer = nullptr;
    if constexpr (kIsPlainValue<ConstFace>)
        deserializer = new ModelValueDeSerializer<Face>(*object);
    else
        deserializer = new ModelTypedValueDeSerializer<Face>(*object);
    AddWritable(*published, object, deserializer);
    return published;
}

template <typename ConstFace>
CDynamicObject* PublishConstOrEmpty(ConstFace* object, bool owned)
{
    return object != nullptr ? PublishConst(object, owned) : new CDynamicObject();
}

} // namespace

CDynamicObject* CDynamicObjectBuilder::CreateConstParamDynamicObject(IConstCaptureParam* object, bool owned,
                                                                     unsigned) const
{
    return PublishConstOrEmpty(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateConstStringDynamicObject(IConstCaptureString* object, bool owned,
                                                                      unsigned) const
{
    return PublishConstOrEmpty(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::MakeCurveDynamicObject(IConstCaptureCurve* object, bool owned,
                                                              unsigned) const
{
    return PublishConstOrEmpty(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::MakeSurfaceDynamicObject(IConstCaptureSurface* object, bool owned,
                                                                unsigned) const
{
    return PublishConstOrEmpty(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::MakeCustomPropertyDynamicObject(IConstCaptureCustomProperty* object,
                                                                       bool owned, unsigned) const
{
    CDynamicObject* published = PublishConstOrEmpty(object, owned);
    if (object != nullptr)
        published->AddTypedInterface<IFileSaver>(new CCustomPropertyFileSaver(*object), true);
    return published;
}

CDynamicObject* CDynamicObjectBuilder::CreateParamDynamicObject(ICaptureParam* object, bool owned,
                                                                unsigned) const
{
    return PublishWritable(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateStringDynamicObject(ICaptureString* object, bool owned,
                                                                 unsigned) const
{
    return PublishWritable(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::MakeSerializableCurveDynamicObject(ICaptureCurve* object, bool owned,
                                                                          unsigned) const
{
    return PublishWritable(object, owned);
}

CDynamicObject* CDynamicObjectBuilder::MakeSerializableSurfaceDynamicObject(ICaptureSurface* object,
                                                                            bool owned, unsigned) const
{
    return PublishWritable(object, owned);
}

CDynamicObject*
CDynamicObjectBuilder::MakeSerializableCustomPropertyDynamicObject(ICaptureCustomProperty* object, bool owned,
                                                                   unsigned) const
{
    if (object == nullptr)
        return new CDynamicObject();
    CDynamicObject* published = PublishConst<IConstCaptureCustomProperty>(object, owned);
    ICustomPropertyInit* loaderInit = m_initFactory != nullptr ? m_initFactory->CreateInit() : nullptr;
    published->AddTypedInterface<IFileLoader>(new CCustomPropertyFileLoader(*object, loaderInit, m_invoker),
                                              true);
    ICustomPropertyInit* readerInit = m_initFactory != nullptr ? m_initFactory->CreateInit() : nullptr;
    AddWritable(*published, object, new CCustomPropertyDeSerializer(*object, readerInit, m_invoker));
    return published;
}

CDynamicObject* CDynamicObjectBuilder::MakeConstObjectsGroupDynamicObject(CObjectsGroup* group, bool owned,
                                                                          unsigned) const
{
    auto* published = new CDynamicObject();
    if (group == nullptr)
        return published;
    published->AddTypedInterface<IConstObjectsGroup>(group, owned);
    published->AddTypedInterface<Core::IValueChangedEventProvider>(group, false);
    published->AddTypedInterface<Core::IConstCapture>(group, false);
    published->AddTypedInterface<const IConstObjectInfo>(&group->GetInfo(), false);
    published->AddTypedInterface<IValueSerialize>(new CObjectsGroupContentValueSerializer(*group, m_policy),
                                                  true);
    return published;
}

CDynamicObject* CDynamicObjectBuilder::CreateObjectsGroupDynamicObject(CObjectsGroup* group, bool owned,
                                                                       unsigned extra) const
{
    CDynamicObject* published = MakeConstObjectsGroupDynamicObject(group, owned, extra);
    if (group == nullptr)
        return published;
    published->AddTypedInterface<IObjectsGroup>(group, false);
    published->AddTypedInterface<Core::ICapture>(group, false);
    auto* deserializer = new CObjectsGroupContentValueDeSerializer(*group, m_policy);
    published->AddTypedInterface<IValueSerializable>(deserializer, true);
    published->AddTypedInterface<IValueDeSerialize>(deserializer, false);
    return published;
}

CDynamicObject* MakeActionDynamicObject(IConstAction* action, bool owned, unsigned)
{
    auto* published = new CDynamicObject();
    if (action != nullptr)
        published->AddTypedInterface<IConstAction>(action, owned);
    return published;
}

CDynamicObject* MakeEventDynamicObject(Core::IEventProvider* event, bool owned, unsigned)
{
    auto* published = new CDynamicObject();
    if (event != nullptr)
        published->AddTypedInterface<Core::IEventProvider>(event, owned);
    return published;
}

CDynamicObject* MakeConstCollectionDynamicObject(AppEngine::IConstCollection* collection, bool owned, unsigned)
{
    auto* published = new CDynamicObject();
    if (collection != nullptr)
        published->AddTypedInterface<AppEngine::IConstCollection>(collection, owned);
    return published;
}

CDynamicObject* MakeCollectionDynamicObject(AppEngine::ICollection* collection, bool owned, unsigned)
{
    auto* published = new CDynamicObject();
    if (collection != nullptr)
    {
        published->AddTypedInterface<AppEngine::IConstCollection>(collection, false);
        published->AddTypedInterface<AppEngine::ICollection>(collection, owned);
    }
    return published;
}

} // namespace Orvel::DataModel
