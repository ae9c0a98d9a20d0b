#pragma once

// The test bundles (tests/platform/vst3/plugins) as the tests reach them: the
// bundle's path and its journal, read through dlsym from a handle of the
// test's own (the host loads the same binary, so both share one copy).

#include "tests/platform/vst3/plugins/TestVst3Journal.h"

#include <dlfcn.h>

#include <string>

namespace Orvel::Tests
{

// The bundle folder "Name.vst3".
inline std::string TestVst3BundlePath(const char* name)
{
    return std::string(ORVEL_TEST_VST3_DIR) + "/" + name + ".vst3";
}

inline std::string TestVst3BinaryPath(const char* name)
{
    return TestVst3BundlePath(name) + "/Contents/x86_64-linux/" + name + ".so";
}

// Holds the binary loaded for the whole test and resets its journal to the
// defaults the bundle starts with.
class CTestVst3Module
{
public:
    explicit CTestVst3Module(const char* name) : m_bundle(TestVst3BundlePath(name))
    {
        m_handle = dlopen(TestVst3BinaryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr)
            return;
        auto reset = reinterpret_cast<TestVst3ResetProc>(dlsym(m_handle, "OrvelTestVst3Reset"));
        auto journal = reinterpret_cast<TestVst3JournalProc>(dlsym(m_handle, "OrvelTestVst3Journal"));
        if (reset == nullptr || journal == nullptr)
            return;
        reset();
        m_journal = journal();
    }
    ~CTestVst3Module()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    CTestVst3Module(const CTestVst3Module&) = delete;
    CTestVst3Module& operator=(const CTestVst3Module&) = delete;

    bool IsLoaded() const { return m_journal != nullptr; }
    CTestVst3Journal* Journal() const { return m_journal; }
    const std::string& BundlePath() const { return m_bundle; }

private:
    std::string m_bundle;
    void* m_handle = nullptr;
    CTestVst3Journal* m_journal = nullptr;
};

} // namespace Orvel::Tests
