/*
 * Makes a hosted VST 3 class usable as one of the framework's own plug-in objects. Load opens the
 * module and creates and initialises the component; the constructor then finds the controller,
 * links the two, hands over the component's state and builds the processor, handler and presets on
 * top. The destructor takes this apart in a fixed order, in which the module goes after the
 * plug-in's interfaces but before the adapter's own helper objects. The editor is made only on
 * request.
 */
#include "hosting/vst3/VST3PluginAdapter.h"

#include "hosting/common/HostedText.h"
#include "hosting/vst3/VST3ModuleLoader.h"
#include "platform/vst3/VST3MemoryStream.h"

#include <cstdio>
#include <cstring>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

std::string VST3FixedText(const char* buffer, std::size_t size)
{
    return Hosting::MakeHostedTextUTF8(Hosting::ReadHostedTextBuffer(buffer, size).c_str());
}

// Every failure, a null factory included, ends in an empty pointer, so callers have a single test
// to make. The object arrives with a reference already counted for the caller, which Adopt takes
// over without adding one.
template <class I>
TVST3Ptr<I> CreateVST3Instance(IPluginFactory* factory, const char* cid)
{
    void* made = nullptr;
    if (factory == nullptr || factory->createInstance(cid, I::iid.bytes, &made) != kResultOk || made == nullptr)
        return {};
    return TVST3Ptr<I>::Adopt(static_cast<I*>(made));
}

} // namespace

// --- presets -------------------------------------------------------------------------------

CVST3Preset::CVST3Preset(ParamID id, double value, std::string name)
    : m_id(static_cast<int32>(id)), m_value(value), m_name(std::move(name))
{
}

// Binding to nulls, as the adapter's destructor does, makes Load answer false from then on.
void CVST3Preset::Bind(IEditController* controller, IComponentHandler* handler, CVST3HostParamsAdapter* params)
{
    m_controller = controller;
    m_handler = handler;
    m_params = params;
}

bool CVST3Preset::Load()
{
    // Ids from 0x80000000 up became negative in the constructor's cast and are refused like an
    // unbound preset.
    if (m_id < 0 || m_controller == nullptr)
        return false;
    const auto id = static_cast<ParamID>(m_id);
    // Setting a value on the controller does not report it back to the host, so the edit is then
    // announced by hand, through the handler if there is one and otherwise directly to the
    // parameter adapter.
    m_controller->setParamNormalized(id, m_value);
    if (m_handler != nullptr)
        m_handler->performEdit(id, m_value);
    else if (m_params != nullptr)
        m_params->OnPerformEdit(id, m_value);
    // The controller may have loaded the program's values without a word:
    // each one that changed is heard once (one it reported is known already).
    if (m_params != nullptr)
        m_params->ReadValues();
    return true;
}

// --- loading --------------------------------------------------------------------------------

DSP::CFilterProductInfo ReadVST3ClassDescription(IPluginFactory* factory, const CVST3ClassID& classId)
{
    std::string name, vendor, version, copyright;
    int category = DSP::kCategoryNotSpecified;
    bool found = false;
    // IPluginFactory2 is asked first because its class information also has the vendor, version
    // and sub-categories. The factory must not be null; Load gets here only after creating a
    // component with it.
    auto factory2 = TVST3Ptr<IPluginFactory>::Share(factory).Query<IPluginFactory2>();
    const int32 classes = factory->countClasses();
    for (int32 i = 0; factory2 && i < classes && !found; ++i)
    {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) != kResultOk || CVST3ClassID(info.cid) != classId)
            continue;
        found = true;
        name = VST3FixedText(info.name, sizeof(info.name));
        vendor = copyright = VST3FixedText(info.vendor, sizeof(info.vendor));
        version = VST3FixedText(info.version, sizeof(info.version));
        category = GetVST3CategoryNumber(VST3FixedText(info.subCategories, sizeof(info.subCategories)).c_str());
    }
    // Used when the factory has no second interface or it did not find the class. The basic
    // information has only the name of use here, so the vendor comes from the factory while the
    // version stays empty and the category unspecified.
    for (int32 i = 0; i < classes && !found; ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || CVST3ClassID(info.cid) != classId)
            continue;
        found = true;
        name = VST3FixedText(info.name, sizeof(info.name));
        PFactoryInfo factoryInfo{};
        if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
            vendor = VST3FixedText(factoryInfo.vendor, sizeof(factoryInfo.vendor));
    }
    // Reached with a class whose own vendor text is blank as well as after a failed look-up; the
    // factory's vendor then stands in.
    if (vendor.empty())
    {
        PFactoryInfo factoryInfo{};
        if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
            vendor = copyright = VST3FixedText(factoryInfo.vendor, sizeof(factoryInfo.vendor));
    }
    return DSP::CFilterProductInfo(vendor.c_str(), name.c_str(), version.c_str(), copyright.c_str(), nullptr,
                                   category);
}

CVST3PluginAdapter* CVST3PluginAdapter::Load(const char* modulePath, const CVST3ClassID& classId)
{
    Hosting::ModuleHandle module = LoadVST3Module(modulePath);
    if (module == nullptr)
        return nullptr;
    CVST3PluginAdapter* adapter = nullptr;
    {
        // The inner scope releases these references before the module may be unloaded below; a
        // release after that would call code that is no longer mapped.
        auto factory = TVST3Ptr<IPluginFactory>::Adopt(GetVST3ModuleFactory(module));
        auto component = CreateVST3Instance<IComponent>(factory.Get(), classId.Bytes());
        auto processor = component.Query<IAudioProcessor>();
        if (processor)
        {
            const DSP::CFilterProductInfo description = ReadVST3ClassDescription(factory.Get(), classId);
            auto host = std::make_unique<CVST3HostApplication>();
            // The adapter gets plain pointers and shares them, so it holds its own references when
            // the local ones end. It also takes over the module handle.
            if (component->initialize(host.get()) == kResultOk)
                adapter = new CVST3PluginAdapter(component.Get(), processor.Get(), std::move(host), factory.Get(),
                                                 classId, module, description);
        }
    }
    // Once an adapter exists, its destructor unloads the module; only the failure paths do it
    // here.
    if (adapter == nullptr)
        UnloadVST3Module(module);
    return adapter;
}

bool CVST3PluginAdapter::ModuleHasClass(const char* modulePath, const CVST3ClassID& classId)
{
    Hosting::ModuleHandle module = LoadVST3Module(modulePath);
    if (module == nullptr)
        return false;
    bool found = false;
    // The factory lives only as long as this if statement, so it is released before the module is
    // unloaded. Only class information is read; no instance is created.
    if (auto factory = TVST3Ptr<IPluginFactory>::Adopt(GetVST3ModuleFactory(module)))
    {
        const int32 classes = factory->countClasses();
        for (int32 i = 0; i < classes && !found; ++i)
        {
            PClassInfo info{};
            found = factory->getClassInfo(i, &info) == kResultOk && CVST3ClassID(info.cid) == classId;
        }
    }
    UnloadVST3Module(module);
    return found;
}

// --- construction and destruction ---------------------------------------------------------

CVST3PluginAdapter::CVST3PluginAdapter(IComponent* component, IAudioProcessor* processor,
                                       std::unique_ptr<CVST3HostApplication> host, IPluginFactory* factory,
                                       const CVST3ClassID& classId, Hosting::ModuleHandle module,
                                       const DSP::CFilterProductInfo& productInfo)
    : m_productInfo(productInfo), m_module(module), m_component(TVST3Ptr<IComponent>::Share(component)),
      m_factory(TVST3Ptr<IPluginFactory>::Share(factory)), m_host(std::move(host)), m_classId(classId),
      m_presetFile(classId)
{
    m_extensions = m_component.Query<IZentrikExtensions>();
    if (m_extensions)
    {
        // The host announces itself before it asks for the version. The answer lands in
        // m_extensionVersion, which Lock and Unlock test before they forward anything.
        int announce = 1;
        CallExtension(kVST3ExtHostSupports, &announce, sizeof(announce));
        CallExtension(kVST3ExtGetVersion, &m_extensionVersion, sizeof(m_extensionVersion));
    }
    FindController();
    if (m_controller)
    {
        auto controllerPoint = m_controller.Query<IConnectionPoint>();
        auto componentPoint = m_component.Query<IConnectionPoint>();
        if (controllerPoint && componentPoint)
        {
            // Each side is given the other as its peer, since a connection carries messages one
            // way only. If either has no connection point, neither is connected.
            controllerPoint->connect(componentPoint.Get());
            componentPoint->connect(controllerPoint.Get());
        }
        auto state = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream);
        // Writing the state leaves the stream at its end, so it is rewound before the controller
        // reads it. Without this step the controller would show its own defaults instead of the
        // component's values.
        if (m_component->getState(state.Get()) == kResultOk && state->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
            m_controller->setComponentState(state.Get());
    }
    m_presetFile.SetPlugin(m_component.Get(), m_controller.Get());
    // Room for 32 hex digits and the terminator; the text is the key under which discovery results
    // are cached.
    char classText[33];
    m_classId.ToString(classText);
    m_processor = std::make_unique<CVST3AudioProcessor>(processor, m_component.Get(), m_controller.Get(), classText);
    m_processor->GetTickEvent().Connect(&m_tickCommand);
    m_processor->GetParamsAdapter().SetReportServedCommand(&m_reportServed);
    m_presetFile.SetRestoredCommand(&m_presetRestored);
    if (m_controller)
    {
        // The handler works on the processor's parameter adapter, so the processor has to exist
        // first.
        m_handler = TVST3Ptr<CVST3ComponentHandler>::Adopt(
            new CVST3ComponentHandler(&m_processor->GetParamsAdapter(), &m_gestures));
        m_controller->setComponentHandler(m_handler->GetHandlerFace());
        if (auto controller2 = m_controller.Query<IEditController2>())
            controller2->setKnobMode(kLinearMode);
    }
    // Comes last because each preset is bound to the handler and the parameter adapter made above.
    BuildPresets();
}

void CVST3PluginAdapter::FindController()
{
    // A component that is its own controller was already initialised in Load, so it is not
    // initialised again here, nor terminated separately at the end.
    if (auto own = m_component.Query<IEditController>())
    {
        m_controller = own;
        return;
    }
    TUID controllerId;
    if (m_component->getControllerClassId(controllerId) == kResultOk)
    {
        m_controller = CreateVST3Instance<IEditController>(m_factory.Get(), controllerId);
        if (m_controller)
        {
            // A controller whose initialisation fails is still kept and used; the flag only
            // decides whether the destructor terminates it.
            m_controllerInitialised = m_controller->initialize(m_host.get()) == kResultOk;
            return;
        }
    }
    // Reached when the component names no controller class or the named one cannot be created. The
    // first class of the controller category that can be created is taken.
    const int32 classes = m_factory->countClasses();
    for (int32 i = 0; i < classes && !m_controller; ++i)
    {
        PClassInfo info{};
        if (m_factory->getClassInfo(i, &info) != kResultOk ||
            std::strncmp(info.category, kVstComponentControllerClass, sizeof(info.category)) != 0)
            continue;
        m_controller = CreateVST3Instance<IEditController>(m_factory.Get(), info.cid);
        if (m_controller)
            m_controllerInitialised = m_controller->initialize(m_host.get()) == kResultOk;
    }
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
    // The peers are separated while both are still alive, before either is terminated.
    if (m_controller)
    {
        auto controllerPoint = m_controller.Query<IConnectionPoint>();
        auto componentPoint = m_component.Query<IConnectionPoint>();
        if (controllerPoint && componentPoint)
        {
            controllerPoint->disconnect(componentPoint.Get());
            componentPoint->disconnect(controllerPoint.Get());
        }
    }
    // The preset file, the presets, the processor and the editor were all given plug-in
    // interfaces, so they are dealt with before the controller and component are terminated.
    m_presetFile.ResetPlugin();
    m_presetFile.SetRestoredCommand(nullptr);
    for (CVST3Preset& preset : m_presets)
        preset.Bind(nullptr, nullptr, nullptr);
    m_processor->Shutdown();
    m_processor->GetTickEvent().Disconnect(&m_tickCommand);
    if (m_editor)
        m_editor->Shutdown();
    if (m_handler)
        m_handler->Detach();
    m_extensions.Reset();
    // A separate controller is terminated and released before the component.
    if (m_controller && m_controllerInitialised)
        m_controller->terminate();
    m_controller.Reset();
    m_component->terminate();
    m_component.Reset();
    // The last plug-in interface held here has to go before the unload, because its release code
    // is inside the module.
    m_factory.Reset();
    UnloadVST3Module(m_module);
    // These objects are the host's own code and can outlive the module. The handler and the host
    // application were handed to the plug-in, so they are kept until it is gone.
    m_handler.Reset();
    m_editor.Reset();
    m_processor.reset();
    m_host.reset();
}

// --- presets, lock, editor --------------------------------------------------------------

void CVST3PluginAdapter::BuildPresets()
{
    if (!m_controller)
        return;
    // The first program-change parameter of the root unit; one found at index 0
    // counts as well.
    const int32 count = m_controller->getParameterCount();
    ParameterInfo program{};
    bool found = false;
    // The loop stops at the first match, so the structure still holds that parameter afterwards
    // and its id can be used for the presets.
    for (int32 i = 0; i < count && !found; ++i)
        found = m_controller->getParameterInfo(i, program) == kResultOk &&
                (program.flags & ParameterInfo::kIsProgramChange) != 0 && program.unitId == kRootUnitId;
    auto units = m_controller.Query<IUnitInfo>();
    if (!found || !units)
        return;
    // The root unit names its program list by id, not by index, so the list itself has to be
    // searched for below.
    ProgramListID listId = kNoProgramListId;
    const int32 unitCount = units->getUnitCount();
    for (int32 u = 0; u < unitCount; ++u)
    {
        UnitInfo unit{};
        if (units->getUnitInfo(u, unit) == kResultOk && unit.id == kRootUnitId)
        {
            listId = unit.programListId;
            break;
        }
    }
    if (listId == kNoProgramListId)
        return;
    // An empty list does not count as found, so at least one program exists once the search has
    // succeeded.
    ProgramListInfo list{};
    bool listFound = false;
    const int32 lists = units->getProgramListCount();
    for (int32 l = 0; l < lists && !listFound; ++l)
        listFound = units->getProgramListInfo(l, list) == kResultOk && list.id == listId && list.programCount > 0;
    if (!listFound)
        return;
    const int n = list.programCount;
    m_presets.reserve(static_cast<std::size_t>(n));
    for (int l = 0; l < n; ++l)
    {
        String128 name = {};
        std::string text;
        if (units->getProgramName(listId, l, name) == kResultOk)
            text = Hosting::ReadHostedUTF16Buffer(name, std::size(name));
        else
        {
            char fallback[32];
            // The fallback names count from 0, like the program index: the first unnamed program
            // of a list is "Preset 0".
            std::snprintf(fallback, sizeof(fallback), "Preset %d", l);
            text = fallback;
        }
        // Spreads the programs evenly over 0 to 1: of five programs, index 1 gets 1 / 4 = 0.25 and
        // index 4 gets 1.0. A single program gets 0.0, which avoids dividing by zero.
        m_presets.emplace_back(program.id, n > 1 ? static_cast<double>(l) / (n - 1) : 0.0, std::move(text));
        m_presets.back().Bind(m_controller.Get(), m_handler ? m_handler->GetHandlerFace() : nullptr,
                              &m_processor->GetParamsAdapter());
    }
}

// A plug-in without the extension interface answers 0 to every code, so callers need no test of
// their own. The size is passed by address but refers to the local copy; a changed size is not
// seen by the caller.
int CVST3PluginAdapter::CallExtension(int code, void* data, int size)
{
    return m_extensions ? m_extensions->Call(code, data, &size) : 0;
}

// Null without the extension interface. With it the adapter itself is the lock, even if the
// reported version is below 1; Lock and Unlock then only bracket a gesture.
Plugin::IObjectStateLock* CVST3PluginAdapter::GetStateLock()
{
    if (!m_extensions)
        return nullptr;
    Plugin::IObjectStateLock* lock = this;
    return lock;
}

// The gesture opens before the plug-in's lock and closes after it in Unlock, so the lock is nested
// inside the gesture.
void CVST3PluginAdapter::Lock()
{
    m_gestures.BeginGesture();
    if (m_extensionVersion >= 1)
        CallExtension(kVST3ExtBeginStateLock, nullptr, 0);
}

void CVST3PluginAdapter::Unlock()
{
    if (m_extensionVersion >= 1)
        CallExtension(kVST3ExtEndStateLock, nullptr, 0);
    m_gestures.EndGesture();
}

Plugin::IPluginEditor* CVST3PluginAdapter::GetEditor()
{
    // The editor is kept after the first success. When the controller offers no view, or one that
    // cannot be embedded in an X11 window, nothing is stored and the next call tries again.
    if (!m_editor && m_controller)
    {
        // The editor adapter holds its own reference of the view.
        auto view = TVST3Ptr<IPlugView>::Adopt(m_controller->createView("editor"));
        if (view && view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultOk)
            m_editor = TVST3Ptr<CVST3EditorAdapter>::Adopt(new CVST3EditorAdapter(view.Get(), m_extensions.Get()));
    }
    return m_editor.Get();
}

} // namespace Orvel::Audio::VST3Host
