// A test bundle driven through our declarations alone: the C module spells the
// binary interface on its own, so every call that arrives intact checks both.

#include "platform/vst3/VST3ClassID.h"
#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3EventList.h"
#include "platform/vst3/VST3HostApplication.h"
#include "platform/vst3/VST3MemoryStream.h"
#include "platform/vst3/VST3Module.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

using namespace Orvel::Platform::VST3;
using Orvel::Tests::CTestVst3Module;

namespace
{

// The bundle's binary, entered and left around the test.
class CVST3BundleTestModule
{
public:
    // Resolves the bundle's binary, loads it, enters it and then asks it for the factory. A
    // failure on the way leaves m_factory empty, so a test has to check Factory() before using it.
    explicit CVST3BundleTestModule(const std::string& bundle)
    {
        const std::string binary = GetVST3ModuleBinaryPath(bundle.c_str());
        // An empty path means no binary was found; it becomes a null handle here and is not passed
        // to dlopen.
        m_handle = binary.empty() ? nullptr : dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr)
            return;
        auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(m_handle, kModuleEntryProcName));
        m_exit = reinterpret_cast<ModuleExitProc>(dlsym(m_handle, kModuleExitProcName));
        auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(m_handle, kGetFactoryProcName));
        // The order matters: the module is entered with its own dlopen handle first, and the
        // short-circuit keeps getFactory from running when entry is absent or returns false. Adopt
        // takes over the reference getFactory hands out, so no extra one is added.
        if (entry != nullptr && entry(m_handle) && getFactory != nullptr)
            m_factory = TVST3Ptr<IPluginFactory>::Adopt(getFactory());
    }
    // Undoes the constructor in reverse: factory, exit procedure, library. This dlclose drops one
    // handle only; a CTestVst3Module holding the same binary keeps it mapped, which is why the
    // journal can still be read afterwards.
    ~CVST3BundleTestModule()
    {
        // Releasing the factory runs code inside the library. Left to the member's own destructor,
        // it would happen after the dlclose below.
        m_factory.Reset();
        if (m_exit != nullptr)
            m_exit();
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    // Lends the pointer without adding a reference; it is good only as long as this object lives.
    IPluginFactory* Factory() const { return m_factory.Get(); }

private:
    void* m_handle = nullptr;
    ModuleExitProc m_exit = nullptr;
    TVST3Ptr<IPluginFactory> m_factory;
};

// Finds the first class of a category.
bool FindVST3TestClass(IPluginFactory* factory, const char* category, PClassInfo& info)
{
    // info is overwritten on each pass, so after a false return it may hold the last class read,
    // not a match. A class whose info can't be read is skipped.
    for (int32 i = 0; i < factory->countClasses(); ++i)
        if (factory->getClassInfo(i, &info) == kResultOk && std::string(info.category) == category)
            return true;
    return false;
}

// Creates an instance of class cid and asks for it directly as interface I. The static_cast holds
// because the same I::iid names the face that made points to. A refused creation gives an empty
// pointer, which callers assert on.
template <class I>
TVST3Ptr<I> CreateVST3TestInstance(IPluginFactory* factory, const char* cid)
{
    void* made = nullptr;
    if (factory->createInstance(cid, I::iid.bytes, &made) != kResultOk)
        return {};
    return TVST3Ptr<I>::Adopt(static_cast<I*>(made));
}

} // namespace

// Compares path resolution with the layout the support header spells out: bundle,
// Contents/x86_64-linux, then the name with .so.
TEST(VST3Bundle, BinaryPathOfABundle)
{
    const std::string bundle = Orvel::Tests::TestVst3BundlePath("TestVst3Stereo");
    EXPECT_EQ(GetVST3ModuleBinaryPath(bundle.c_str()), Orvel::Tests::TestVst3BinaryPath("TestVst3Stereo"));
    // A trailing slash on the bundle folder must lead to the same binary.
    EXPECT_EQ(GetVST3ModuleBinaryPath((bundle + "/").c_str()),
              Orvel::Tests::TestVst3BinaryPath("TestVst3Stereo"));
    // A plain module file is its own binary; a folder without the binary is nothing.
    const std::string binary = Orvel::Tests::TestVst3BinaryPath("TestVst3Stereo");
    EXPECT_EQ(GetVST3ModuleBinaryPath(binary.c_str()), binary);
    EXPECT_EQ(GetVST3ModuleBinaryPath(ORVEL_TEST_VST3_DIR), "");
    // The suffix lands after the extension, giving "TestVst3Stereo.vst3-missing", which must
    // resolve to an empty path.
    EXPECT_EQ(GetVST3ModuleBinaryPath((bundle + "-missing").c_str()), "");
    EXPECT_EQ(GetVST3ModuleBinaryPath(""), "");
}

// Walks a whole host session in the order a host would: factory, component, controller,
// connection, buses, parameters, one processed block, state transfer and shutdown. Most later
// steps use objects made by earlier ones, hence ASSERT where going on would dereference null.
TEST(VST3Bundle, FactoryComponentAndControllerTalkThroughOurDeclarations)
{
    // Declared outside the inner block so that the library and its journal outlive the module
    // under test; the checks after the block depend on it.
    CTestVst3Module test("TestVst3Stereo");
    ASSERT_TRUE(test.IsLoaded());
    CTestVst3Journal* journal = test.Journal();
    {
        CVST3BundleTestModule module(test.BundlePath());
        ASSERT_NE(module.Factory(), nullptr);
        // One entry, because CTestVst3Module only loads the binary and resets the journal; the
        // entry procedure is called by the module object above.
        EXPECT_EQ(journal->entries, 1);
        IPluginFactory* factory = module.Factory();

        PFactoryInfo factoryInfo{};
        ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
        EXPECT_STREQ(factoryInfo.vendor, "Orvel Test Factory");
        EXPECT_STREQ(factoryInfo.email, "tests@example.org");

        PClassInfo componentClass{};
        ASSERT_TRUE(FindVST3TestClass(factory, kVstAudioEffectClass, componentClass));
        // 32 hexadecimal digits and the terminator.
        char text[33];
        CVST3ClassID(componentClass.cid).ToString(text);
        EXPECT_STREQ(text, "4F52564C545633010000000100000001");
        EXPECT_STREQ(componentClass.name, "Test VST3 Plug-in");

        // Share, not Adopt, because Factory() lends its pointer: adopting it would later give back
        // a reference this test never took.
        auto factory2 = TVST3Ptr<IPluginFactory>::Share(factory).Query<IPluginFactory2>();
        ASSERT_TRUE(factory2);
        PClassInfo2 info2{};
        ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
        EXPECT_STREQ(info2.subCategories, "Fx|Dynamics");
        EXPECT_STREQ(info2.vendor, "Orvel Test Class Vendor");
        EXPECT_STREQ(info2.version, "1.2.3");

        // Declared before the component and the controller, so it is destroyed after them; both
        // are given its address in initialize.
        CVST3BasicHostApplication host;
        auto component = CreateVST3TestInstance<IComponent>(factory, componentClass.cid);
        ASSERT_TRUE(component);
        // This is the module's first sight of the host, so the journal values checked next come
        // from calls it made back into the host's interfaces.
        ASSERT_EQ(component->initialize(&host), kResultOk);
        EXPECT_STREQ(journal->hostName, "Orvel VST3 Host");
        EXPECT_EQ(journal->hostSupportsView, 1);

        // The component names its controller's class, and the factory then makes it as a separate
        // object. The single-component test below covers the other arrangement.
        TUID controllerId;
        ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
        auto controller = CreateVST3TestInstance<IEditController>(factory, controllerId);
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->initialize(&host), kResultOk);

        // Connected both ways, the component greets the controller with a host-made message.
        auto componentPoint = component.Query<IConnectionPoint>();
        auto controllerPoint = controller.Query<IConnectionPoint>();
        ASSERT_TRUE(componentPoint && controllerPoint);
        // The controller's side is joined first, so both ends are known once the component's
        // connect runs and sends its greeting.
        ASSERT_EQ(controllerPoint->connect(componentPoint.Get()), kResultOk);
        ASSERT_EQ(componentPoint->connect(controllerPoint.Get()), kResultOk);
        EXPECT_EQ(journal->messagesReceived, 1);

        // Buses and arrangements.
        EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
        BusInfo bus{};
        ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(std::u16string(bus.name), u"Out 1");
        // Masked, so other flag bits may be set without failing the check.
        EXPECT_EQ(bus.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive);
        auto processor = component.Query<IAudioProcessor>();
        ASSERT_TRUE(processor);
        SpeakerArrangement mono = Speakers::kMono, stereo = Speakers::kStereo;
        // This bundle takes stereo only: mono is turned down with kResultFalse, a refusal and not
        // an error, and the stereo request then succeeds.
        EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
        EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
        // Starts at 0 so that the stereo value has to come from the call.
        SpeakerArrangement back = 0;
        ASSERT_EQ(processor->getBusArrangement(kOutput, 0, back), kResultOk);
        EXPECT_EQ(back, Speakers::kStereo);

        // Parameters as the controller lists them.
        ASSERT_EQ(controller->getParameterCount(), 1);
        ParameterInfo param{};
        ASSERT_EQ(controller->getParameterInfo(0, param), kResultOk);
        EXPECT_EQ(param.id, 1000u);
        EXPECT_EQ(std::u16string(param.title), u"Gain");
        EXPECT_EQ(std::u16string(param.units), u"dB");
        // 0.5, like 0.25 and 2.5 below, has an exact binary form, so plain equality works on
        // doubles.
        EXPECT_EQ(param.defaultNormalizedValue, 0.5);
        EXPECT_EQ(param.flags, ParameterInfo::kCanAutomate);
        EXPECT_EQ(controller->normalizedParamToPlain(1000, 0.25), 2.5);

        // One block: parameter points and events in, audio out.
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        // VST 3 wants the set-up while the component is inactive, then activation, then
        // setProcessing, and only then process.
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(journal->setupMaxSamples, 64);
        EXPECT_EQ(journal->setupSampleRate, 48000.0);
        ASSERT_EQ(component->setActive(1), kResultOk);
        ASSERT_EQ(processor->setProcessing(1), kResultOk);

        // Left and right differ in size and sign, so swapped channels would show in the output.
        std::vector<float> left(64, 0.5f), right(64, -0.25f), outLeft(64), outRight(64);
        // The buses hold pointers to these arrays, and the arrays point into the vectors; all of
        // them must stay alive and unresized until process returns.
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;
        // Reference counted, so it is made with new and its first reference adopted. Four is the
        // number of parameters it can queue in one block.
        auto paramChanges = TVST3Ptr<CVST3ParameterChanges>::Adopt(new CVST3ParameterChanges(4));
        auto events = TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList);
        int32 index = 0;
        // A new list has room, so the queue is used without a null check. index is written twice,
        // first with the queue's place and then with the point's; neither is needed here.
        paramChanges->addParameterData(1000, index)->addPoint(10, 1.0, index);
        Event note{};
        note.sampleOffset = 12;
        note.type = Event::kNoteOnEvent;
        note.noteOn.channel = 3;
        note.noteOn.pitch = 60;
        note.noteOn.velocity = 0.75f;
        // -1 says that the note carries no identifier.
        note.noteOn.noteId = -1;
        events->addEvent(note);
        ProcessContext context{};
        // The state bits tell the module which context fields are valid; here that is the tempo
        // alone.
        context.state = ProcessContext::kTempoValid;
        context.tempo = 128;
        // Zeroed, so whatever is not set below, such as the output lists, reaches the module as
        // null.
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 64;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = paramChanges.Get();
        data.inputEvents = events.Get();
        data.processContext = &context;
        ASSERT_EQ(processor->process(data), kResultOk);

        // Asserted, as are the counts below, because the next lines index the journal's arrays.
        ASSERT_EQ(journal->processCalls, 1);
        EXPECT_EQ(journal->blockSizes[0], 64);
        ASSERT_EQ(journal->pointCount, 1);
        EXPECT_EQ(journal->points[0].id, 1000u);
        EXPECT_EQ(journal->points[0].sampleOffset, 10);
        EXPECT_EQ(journal->points[0].value, 1.0);
        ASSERT_EQ(journal->eventCount, 1);
        EXPECT_EQ(journal->events[0].type, Event::kNoteOnEvent);
        EXPECT_EQ(journal->events[0].sampleOffset, 12);
        EXPECT_EQ(journal->events[0].channel, 3);
        EXPECT_EQ(journal->events[0].pitch, 60);
        // For a note-on the journal's value holds the velocity.
        EXPECT_EQ(journal->events[0].value, 0.75f);
        EXPECT_EQ(journal->lastContextTempo, 128.0);
        // The point raised the gain to 1 (twice the input) for the block.
        EXPECT_EQ(outLeft[63], 1.0f);
        // -0.25 times 2 gives -0.5. Sample 0 lies before the point's offset of 10 and is doubled
        // too, so the module applies the point to the block as a whole.
        EXPECT_EQ(outRight[0], -0.5f);

        // The component state goes through our stream into the controller.
        auto state = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream);
        ASSERT_EQ(component->getState(state.Get()), kResultOk);
        EXPECT_EQ(state->GetSize(), 16u);
        // Writing left the position at the end, so without this rewind the controller would find
        // nothing to read.
        ASSERT_EQ(state->seek(0, IBStream::kIBSeekSet, nullptr), kResultOk);
        ASSERT_EQ(controller->setComponentState(state.Get()), kResultOk);
        // The default is 0.5, so 1.0 shows that the processed point travelled through the state.
        EXPECT_EQ(controller->getParamNormalized(1000), 1.0);

        // Shutdown mirrors the start: disconnect, give back the extra interface pointers, then
        // terminate. The component and controller pointers go at the end of the block, before the
        // module object that was declared first.
        ASSERT_EQ(componentPoint->disconnect(controllerPoint.Get()), kResultOk);
        ASSERT_EQ(controllerPoint->disconnect(componentPoint.Get()), kResultOk);
        componentPoint.Reset();
        controllerPoint.Reset();
        processor.Reset();
        factory2.Reset();
        EXPECT_EQ(controller->terminate(), kResultOk);
        EXPECT_EQ(component->terminate(), kResultOk);
    }
    // Every reference we took was given back, and the module was left.
    EXPECT_EQ(journal->liveObjects, 0);
    // Readable after the exit because test still holds the binary loaded.
    EXPECT_EQ(journal->exits, 1);
}

// Here the component refuses to name a controller class, and the host finds the controller by
// querying the component itself. The factory offers only the first interface, so Query for the
// second must give an empty pointer.
TEST(VST3Bundle, SingleComponentIsItsOwnControllerWithoutSecondFactoryFace)
{
    CTestVst3Module test("TestVst3Single");
    ASSERT_TRUE(test.IsLoaded());
    {
        CVST3BundleTestModule module(test.BundlePath());
        ASSERT_NE(module.Factory(), nullptr);
        EXPECT_FALSE(TVST3Ptr<IPluginFactory>::Share(module.Factory()).Query<IPluginFactory2>());
        EXPECT_EQ(module.Factory()->countClasses(), 1);
        PClassInfo info{};
        ASSERT_TRUE(FindVST3TestClass(module.Factory(), kVstAudioEffectClass, info));
        auto component = CreateVST3TestInstance<IComponent>(module.Factory(), info.cid);
        ASSERT_TRUE(component);
        TUID controllerId;
        EXPECT_NE(component->getControllerClassId(controllerId), kResultOk);
        auto controller = component.Query<IEditController>();
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->getParamNormalized(1000), 0.5);
    }
    // The component and its controller face are counted down on leaving the block, before the
    // module goes.
    EXPECT_EQ(test.Journal()->liveObjects, 0);
}
