#pragma once

// The host context given to components and controllers at initialize: the
// host's name, the messages and attribute lists it makes for plug-ins (so
// that component and controller can talk through IConnectionPoint), and the
// list of plug-in interfaces the host drives (IPlugInterfaceSupport).

#include "platform/vst3/VST3Base.h"

#include <map>
#include <string>
#include <vector>

namespace Orvel::Platform::VST3
{

// Named values of a message: integers, floats, UTF-16 texts and binaries.
class CVST3HostAttributeList final : public IAttributeList
{
public:
    // Made with one reference (the maker's); deleted by the last release.
    CVST3HostAttributeList() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_refs.AddRef(); }
    uint32 release() override;

    // Each get answers kResultFalse for a missing name or a value of another
    // kind; a null name or buffer gives kInvalidArgument.
    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
    enum class EKind
    {
        Int,
        Float,
        String,
        Binary
    };
    struct CValue
    {
        EKind kind = EKind::Int;
        int64 integer = 0;
        double real = 0;
        std::u16string text;
        std::vector<unsigned char> bytes;
    };
    ~CVST3HostAttributeList() = default;
    const CValue* Find(AttrID id, EKind kind) const;

    CVST3RefCount m_refs;
    std::map<std::string, CValue> m_values;
};

class CVST3HostMessage final : public IMessage
{
public:
    // Made with one reference (the maker's); deleted by the last release.
    CVST3HostMessage();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_refs.AddRef(); }
    uint32 release() override;

    // Null until an ID is set.
    FIDString getMessageID() override;
    void setMessageID(FIDString id) override;
    IAttributeList* getAttributes() override { return m_attributes.Get(); }

private:
    ~CVST3HostMessage() = default;

    CVST3RefCount m_refs;
    std::string m_id;
    bool m_hasId = false;
    TVST3Ptr<CVST3HostAttributeList> m_attributes;
};

// The plug-in interfaces a host drives, answered to isPlugInterfaceSupported.
class CVST3PlugInterfaceSupport final : public IPlugInterfaceSupport
{
public:
    // Starts with the component, processor, controller (and its second face),
    // connection point, unit information, MIDI mapping and view interfaces.
    CVST3PlugInterfaceSupport();

    tresult queryInterface(const TUID iid, void** obj) override;
    // Lives inside its host application: counting is the application's.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult isPlugInterfaceSupported(const TUID iid) override;

    // Adds one more interface (a host layer that drives it), on the GUI thread
    // before plug-ins ask.
    void AddSupported(const CVST3IID& iid);

private:
    std::vector<CVST3IID> m_supported;
};

// The host application object. Owned by its maker, which deletes it after the
// plug-in was terminated: reference counting always answers 1.
class CVST3BasicHostApplication : public IHostApplication
{
public:
    CVST3BasicHostApplication() = default;
    virtual ~CVST3BasicHostApplication() = default;

    // Answers FUnknown, IHostApplication and IPlugInterfaceSupport.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    // "Orvel VST3 Host"; a host layer names itself by overriding.
    tresult getName(String128 name) override;
    // Makes a CVST3HostMessage for IMessage and a CVST3HostAttributeList for
    // IAttributeList (cid and iid both name the interface); kResultFalse for
    // anything else.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;

    CVST3PlugInterfaceSupport& GetInterfaceSupport() { return m_support; }

protected:
    // Copies UTF-8 `text` into `name`, at most 127 UTF-16 units and a terminator.
    static void CopyHostName(const char* text, String128 name);

private:
    CVST3PlugInterfaceSupport m_support;
};

} // namespace Orvel::Platform::VST3
