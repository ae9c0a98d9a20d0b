/*
 * Loads the test modules through the host's VST 2 loader and compares what the adapter reports
 * with what each module was told to answer. A test opens its module, writes the wanted answers
 * into that module's journal, and only then calls LoadVSTPlugin or walks the shell, since the
 * answers have to be in place by the time the host asks. Afterwards the journal's counters show
 * which calls reached the effect. Further tests go below the adapter, to the module handles, their
 * load counts and the symbol lookup.
 */
#include "hosting/common/ModuleUtils.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTShellIterator.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Exported by the test program (its link exports this one symbol).
extern "C" __attribute__((visibility("default"))) int OrvelTestProgramExport()
{
    // The tests compare this function's address and never call it, so the number carries no
    // meaning.
    return 7;
}

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
namespace Hosting = Orvel::Audio::Hosting;

bool ModuleIsInProcess(const char* path)
{
    // RTLD_NOLOAD makes dlopen answer only for a module that is already mapped, so asking does not
    // load it.
    void* present = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // A successful query still adds a reference. Kept, it would hold the module in the process and
    // spoil the next check that it was freed.
    if (present != nullptr)
        dlclose(present);
    return present != nullptr;
}

TEST(VSTLoading, EntryFallsBackToMainAndNamesComeFromTheEffect)
{
    CTestVstModule module("TestVstMainEntry");
    ASSERT_TRUE(module.IsLoaded());
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->GetProductInfo().GetName(), "Test Gain");
    EXPECT_STREQ(adapter->GetProductInfo().GetManufacturer(), "Orvel Tests");
    EXPECT_STREQ(adapter->GetProductInfo().GetCopyright(), "Orvel Tests");
    EXPECT_STREQ(adapter->GetProductInfo().GetDescription(), "Test Gain Product");
    EXPECT_STREQ(adapter->GetFormatName(), "VST");
    EXPECT_EQ(module.Journal().opens, 1);
    // The effect carries its adapter's address, which lets code that holds only the AEffect get
    // back to the adapter.
    EXPECT_EQ(adapter->GetEffect()->hostReserved1, adapter.get());
    // The adapter goes first and the journal is read after it, so the close is counted while
    // `module` is still alive.
    adapter.reset();
    EXPECT_EQ(module.Journal().closes, 1);
}

TEST(VSTLoading, ModulesWithoutAnEffectGiveNoAdapterAndAreFreed)
{
    for (const char* name : {"TestVstNoEntry", "TestVstNullEntry", "NoSuchModule"})
    {
        // Only the path is used in this loop. A handle held by the test itself would keep the
        // module mapped, and the check below could not tell whether the loader had freed it.
        SCOPED_TRACE(name);
        const std::string path = TestVstPath(name);
        EXPECT_EQ(LoadVSTPlugin(path.c_str(), 0), nullptr);
        EXPECT_FALSE(ModuleIsInProcess(path.c_str()));
    }
    // The null entry was really called.
    void* broken = dlopen(TestVstPath("TestVstNullEntry").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(broken, nullptr);
    const int* calls = static_cast<const int*>(dlsym(broken, "OrvelTestVstBrokenCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(*calls, 0); // a fresh copy: the host freed the module it had called
    dlclose(broken);
}

TEST(VSTLoading, AnEmptyEffectNameGivesTheFileName)
{
    CTestVstModule module("TestVstGain");
    // A terminator in the first character makes the name empty. The expected name is then the
    // file's own, without folder or extension.
    module.Journal().effectName[0] = 0;
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->GetProductInfo().GetName(), "TestVstGain");
}

TEST(VSTLoading, CategoriesAndTheSynthesizerFlag)
{
    // `answer` is the category the effect gives, `flags` are added to its effect flags, and
    // `expected` is the category the host must make of both.
    struct SCase
    {
        int answer;
        int flags;
        int expected;
    };
    // Answer 1 alone gives 0, but with effFlagsIsSynth it gives 1, the same as answer 2. Answer 3
    // drops from 3 to 1 in the same way, so the flag outranks the answer. Answers 5 and 7 share
    // category 14.
    const SCase cases[] = {{0, 0, 13}, {1, 0, 0},  {2, 0, 1},  {3, 0, 3},          {4, 0, 4},
                           {6, 0, 9},  {11, 0, 12}, {5, 0, 14}, {7, 0, 14}, {1, effFlagsIsSynth, 1},
                           {3, effFlagsIsSynth, 1}};
    CTestVstModule module("TestVstGain");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " flags " << c.flags);
        module.Journal().category = c.answer;
        module.Journal().extraFlags = c.flags;
        std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->GetFilterProductInfo().GetCategory(), c.expected);
    }
}

TEST(VSTLoading, UnsoundAnswersAreBounded)
{
    CTestVstModule module("TestVstGain");
    module.Journal().negativeCounts = 1;
    module.Journal().unterminatedTexts = 1;
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    // Texts end at the buffer the effect was given.
    EXPECT_EQ(std::string(adapter->GetProductInfo().GetName()), std::string(256, 'N'));
    // Building a std::string from the text needs a terminator, so the adapter's copy must end
    // right after the 256th character. A shorter cut and a run past the end would both change the
    // length.
    EXPECT_EQ(std::string(adapter->GetProductInfo().GetManufacturer()), std::string(256, 'V'));
    // Negative counts count as none.
    EXPECT_EQ(adapter->GetFactoryPresets()->GetCount(), 0);
    auto* processor = adapter->GetAudioProcessor();
    EXPECT_EQ(processor->GetParams().GetCount(), 0);
    EXPECT_EQ(processor->GetProcessInfo().GetInputs().GetCount(), 0);
    EXPECT_EQ(processor->GetProcessInfo().GetOutputs().GetCount(), 0);
    Orvel::Audio::Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = 64;
    processor->Init(44100.0, settings);
    // The block brings two streams each way although the processor reports no inputs or outputs.
    // It must still reach the effect, exactly once.
    auto in = MakeTestVstStreams(2, 64);
    auto out = MakeTestVstStreams(2, 64, true);
    Orvel::Audio::Plugin::CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 64;
    processor->Process(block);
    EXPECT_EQ(module.Journal().processCalls, 1);
    Orvel::Serialization::CMemDataObject state;
    EXPECT_TRUE(adapter->Serialize(state));
    // With no programs to write, the bank has a fixed size of 156 bytes. A negative count that
    // leaked into the size would change it.
    EXPECT_TRUE(adapter->GetBankFile().BuildBankFile().size() == 156u);
}

TEST(VSTLoading, ASecondLoadReportsAlreadyLoaded)
{
    const std::string path = TestVstPath("TestVstGain");
    // Starts as false so that the true expected after the first load must have been written by
    // LoadModule.
    bool notYetLoaded = false;
    Hosting::ModuleHandle first = Hosting::LoadModule(path.c_str(), &notYetLoaded);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(notYetLoaded);
    Hosting::ModuleHandle second = Hosting::LoadModule(path.c_str(), &notYetLoaded);
    // Both loads give the same handle, but each counts: two loads need two calls of FreeModule
    // before the module leaves the process.
    EXPECT_EQ(second, first);
    EXPECT_FALSE(notYetLoaded);
    EXPECT_EQ(Hosting::GetModuleLoadCount(first), 2);
    Hosting::FreeModule(second);
    EXPECT_EQ(Hosting::GetModuleLoadCount(first), 1);
    Hosting::FreeModule(first);
    // The handle is stale by now and serves only as a value to look up. An unknown handle counts
    // 0, and so does null below.
    EXPECT_EQ(Hosting::GetModuleLoadCount(first), 0);
    EXPECT_EQ(Hosting::GetModuleLoadCount(nullptr), 0);
    EXPECT_FALSE(ModuleIsInProcess(path.c_str()));
}

TEST(VSTLoading, SymbolsAreTakenOnlyFromInsideTheModule)
{
    const std::string path = TestVstPath("TestVstNoEntry");
    Hosting::ModuleHandle module = Hosting::LoadModule(path.c_str(), nullptr);
    ASSERT_NE(module, nullptr);
    // Shows that the lookup works on this module, so the null answers that follow are refusals and
    // not a failed search.
    EXPECT_NE(Hosting::GetModuleProcAddress(module, "NotAnEntry"), nullptr);
    // Found through the module's dependencies (the C library), not inside it.
    EXPECT_EQ(Hosting::GetModuleProcAddress(module, "malloc"), nullptr);
    EXPECT_EQ(Hosting::GetModuleProcAddress(module, "main"), nullptr);
    EXPECT_EQ(FindVSTEntry(module), nullptr);
    Hosting::FreeModule(module);
    // The program's lookup keeps the same rule: its own export is found, while malloc, which comes
    // from the C library, is not.
    EXPECT_EQ(Hosting::GetProgramProcAddress("OrvelTestProgramExport"), reinterpret_cast<void*>(&OrvelTestProgramExport));
    EXPECT_EQ(Hosting::GetProgramProcAddress("malloc"), nullptr);
    EXPECT_EQ(Hosting::GetModuleFileStem("/some/folder/MyEffect.so"), "MyEffect");
}

TEST(VSTShellWalk, AShellListsItsEffectsAndLoadsTheChosenOne)
{
    CTestVstModule module("TestVstShell");
    CVSTShellIterator walk(module.Path());
    std::vector<int> ids;
    std::vector<std::string> names;
    for (walk.Begin(); !walk.IsDone(); walk.Next())
    {
        ids.push_back(walk.GetCurrentID());
        names.push_back(walk.GetName());
    }
    EXPECT_TRUE(walk.IsShell());
    EXPECT_EQ(walk.GetVendor(), "Orvel Shells");
    EXPECT_EQ(ids, (std::vector<int>{0x53484131, 0x53484132, 0x53484133}));
    EXPECT_EQ(names, (std::vector<std::string>{"Shell One", "Shell Two", "Shell Three"}));
    // During the walk the entry ran with no effect chosen, which is how the shell itself is
    // reached rather than one of its effects.
    EXPECT_EQ(module.Journal().shellIdAtEntry, 0);
    walk.End();
    EXPECT_EQ(module.Journal().closes, 1);

    std::unique_ptr<CVSTPluginAdapter> second(LoadVSTPlugin(module.Path(), ids[1]));
    ASSERT_NE(second, nullptr);
    // A shell asks for the chosen ID while its entry runs, so the loader has to set it before that
    // call.
    EXPECT_EQ(module.Journal().shellIdAtEntry, ids[1]);
    EXPECT_STREQ(second->GetProductInfo().GetName(), "Shell Two");
    // The choice is cleared once the load is done. Left in place, it would still be there for the
    // next module's entry.
    EXPECT_EQ(GetCurrentVSTShellID(), 0);
    EXPECT_TRUE(CheckVSTPluginUniqueID(module.Path(), ids[2]));
    EXPECT_FALSE(CheckVSTPluginUniqueID(module.Path(), 0x12345678));
}

TEST(VSTShellWalk, AnEmptyShellAndAnOrdinaryModule)
{
    CTestVstModule shell("TestVstShell");
    shell.Journal().emptyShell = 1;
    CVSTShellIterator empty(shell.Path());
    empty.Begin();
    // The walk is done right after Begin, so a loop like the one in the test above makes no pass
    // at all.
    EXPECT_TRUE(empty.IsDone());

    CTestVstModule gain("TestVstGain");
    CVSTShellIterator single(gain.Path());
    single.Begin();
    ASSERT_FALSE(single.IsDone());
    EXPECT_FALSE(single.IsShell());
    // An ordinary module is listed as one entry with ID 0, the value the other tests pass to
    // LoadVSTPlugin for such modules.
    EXPECT_EQ(single.GetCurrentID(), 0);
    EXPECT_EQ(single.GetName(), "Test Gain");
    EXPECT_EQ(single.GetVendor(), "Orvel Tests");
    EXPECT_EQ(gain.Journal().opens, 1);
    // The effect is already closed although End was not called, so the name and vendor read above
    // do not need it open.
    EXPECT_EQ(gain.Journal().closes, 1);
    single.Next();
    EXPECT_TRUE(single.IsDone());
}

} // namespace
