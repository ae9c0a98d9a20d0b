#pragma once

// The binary interface between a host and a VST 3 module: base types, result
// codes, interface identifiers, the reference-counted root interface, the
// class factory, streams, messages and the host context. Declared by us from
// the published binary layout (64-bit Linux, little-endian); every record
// offset the host or the test bundles touch is checked below.
//
// Linux forms, which differ from the Windows forms that texts about this
// interface often quote:
// - result codes are the non-COM values: no interface -1, ok 0, false 1,
//   invalid argument 2, not implemented 3, internal error 4, not initialised 5,
//   out of memory 6 (kResultTrue is kResultOk);
// - an interface or class identifier is 16 bytes in the non-COM order: the
//   four 32-bit words of its text form, each stored most significant byte
//   first (no little-endian first three fields as in a GUID);
// - the interfaces are plain single-inheritance vtables with the default
//   calling convention: no virtual destructor, no virtual inheritance. They are
//   therefore exempt from the framework's interface convention, and an object
//   is only ever destroyed through its own release();
// - a module is the bundle "X.vst3/Contents/x86_64-linux/X.so" and exports
//   "ModuleEntry" (given the module's handle), "ModuleExit" and
//   "GetPluginFactory".

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvel::Platform::VST3
{

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using CString = const char8*;
using TUID = char[16];

enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6
};

// An identifier from the four 32-bit words of its text form, in the non-COM
// byte order.
struct CVST3IID
{
    TUID bytes;
};
constexpr CVST3IID MakeIID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    CVST3IID id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    return id;
}
inline bool SameIID(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::memcmp(a, b, 16) == 0;
}

// Every interface declares its identifier as `iid`.
#define ORVEL_VST3_IID(l1, l2, l3, l4)                                                                          \
    static constexpr ::Orvel::Platform::VST3::CVST3IID iid = ::Orvel::Platform::VST3::MakeIID(l1, l2, l3, l4)

class FUnknown
{
public:
    ORVEL_VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // Asks for another face; on success *obj holds one new reference.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
};

// Asks `unknown` for interface I; null when it lacks it (no reference then).
template <class I>
I* QueryVST3Interface(FUnknown* unknown)
{
    void* face = nullptr;
    if (unknown == nullptr || unknown->queryInterface(I::iid.bytes, &face) != kResultOk)
        return nullptr;
    return static_cast<I*>(face);
}

// Holds one reference of an interface pointer.
template <class I>
class TVST3Ptr
{
public:
    TVST3Ptr() = default;
    // Takes over a reference the caller already holds.
    static TVST3Ptr Adopt(I* face)
    {
        TVST3Ptr p;
        p.m_face = face;
        return p;
    }
    // Adds a reference of its own.
    static TVST3Ptr Share(I* face)
    {
        if (face != nullptr)
            face->addRef();
        return Adopt(face);
    }
    TVST3Ptr(const TVST3Ptr& other) : m_face(other.m_face)
    {
        if (m_face != nullptr)
            m_face->addRef();
    }
    TVST3Ptr(TVST3Ptr&& other) noexcept : m_face(other.m_face) { other.m_face = nullptr; }
    TVST3Ptr& operator=(TVST3Ptr other) noexcept
    {
        I* face = other.m_face;
        other.m_face = m_face;
        m_face = face;
        return *this;
    }
    ~TVST3Ptr() { Reset(); }
    void Reset()
    {
        if (m_face != nullptr)
            m_face->release();
        m_face = nullptr;
    }
    I* Get() const { return m_face; }
    I* operator->() const { return m_face; }
    explicit operator bool() const { return m_face != nullptr; }
    // The face of another interface, with a reference of its own.
    template <class J>
    TVST3Ptr<J> Query() const
    {
        return TVST3Ptr<J>::Adopt(QueryVST3Interface<J>(m_face));
    }

private:
    I* m_face = nullptr;
};

// The reference count of a host-made object: starts at 1 (the maker's
// reference); the object deletes itself when the last one is released.
class CVST3RefCount
{
public:
    uint32 AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; 0 means the caller must delete the object.
    uint32 Release() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32> m_count{1};
};

class IPluginBase : public FUnknown
{
public:
    ORVEL_VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    // context: the host's application object (IHostApplication).
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

// Byte streams that carry states and preset chunks.
class IBStream : public FUnknown
{
public:
    ORVEL_VST3_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum IStreamSeekMode
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2
    };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
};

// --- class factory ---------------------------------------------------------

struct PFactoryInfo
{
    enum FactoryFlags
    {
        kNoFlags = 0,
        kClassesDiscardable = 1,
        kLicenseCheck = 2,
        kComponentNonDiscardable = 8,
        kUnicode = 16
    };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

struct PClassInfo
{
    enum
    {
        kManyInstances = 0x7FFFFFFF
    };
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

struct PClassInfo2
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

struct PClassInfoW
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// The category texts of the classes a host looks for.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

class IPluginFactory : public FUnknown
{
public:
    ORVEL_VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // On success *obj holds one reference of the new instance's face iid.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// The second factory face: class records with sub-categories, vendor and version.
class IPluginFactory2 : public IPluginFactory
{
public:
    ORVEL_VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    ORVEL_VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};

// Module exports.
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using ModuleExitProc = bool (*)();
inline constexpr const char* kGetFactoryProcName = "GetPluginFactory";
inline constexpr const char* kModuleEntryProcName = "ModuleEntry";
inline constexpr const char* kModuleExitProcName = "ModuleExit";

// --- messages between component and controller, host context ----------------

using AttrID = const char*;

class IAttributeList : public FUnknown
{
public:
    ORVEL_VST3_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    // string: terminated UTF-16.
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // sizeInBytes: the buffer's size in bytes; the text is cut and terminated.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // data stays owned by the list and valid until the list changes.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

class IMessage : public FUnknown
{
public:
    ORVEL_VST3_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    // The message's own list; no reference is added.
    virtual IAttributeList* getAttributes() = 0;
};

class IConnectionPoint : public FUnknown
{
public:
    ORVEL_VST3_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
};

class IHostApplication : public FUnknown
{
public:
    ORVEL_VST3_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult getName(String128 name) = 0;
    // Makes host objects for the plug-in: IMessage and IAttributeList.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Which interfaces of plug-ins the host drives.
class IPlugInterfaceSupport : public FUnknown
{
public:
    ORVEL_VST3_IID(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
    virtual tresult isPlugInterfaceSupported(const TUID iid) = 0;
};

static_assert(sizeof(TUID) == 16);
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, subCategories) == 184 &&
              offsetof(PClassInfoW, vendor) == 312);

} // namespace Orvel::Platform::VST3
