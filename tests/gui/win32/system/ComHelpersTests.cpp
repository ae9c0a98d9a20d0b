// The per-thread COM apartment helper: made once per thread, given back at the thread's
// end only when the helper's own initialisation succeeded.

#include "gui/win32/system/ComHelpers.h"

#include "platform/winui/exchange/ole.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using namespace Orvel::WinUi;

// What the apartment looks like once everything the thread made after the probe has
// been destroyed at its end (thread-local objects go in reverse order of making).
struct SExitProbe
{
    HRESULT* result = nullptr;
    APTTYPE* type = nullptr;
    ~SExitProbe()
    {
        if (result != nullptr)
            *result = CoGetApartmentType(type);
    }
};

TEST(ComHelpers, TheThreadsApartmentIsMadeOnceAndGivenBackAtItsEnd)
{
    struct SCase
    {
        const char* name;
        std::function<void()> before; // the thread's own COM calls first
        bool answer;
        HRESULT atExit;
        APTTYPE typeAtExit;
    };
    const SCase cases[] = {
        {"a thread without an apartment", [] {}, true, CO_E_NOTINITIALIZED, APTTYPE_STA},
        {"a thread already apartment-threaded keeps its own", [] { EXPECT_EQ(CoInitialize(nullptr), S_OK); },
         true, S_OK, APTTYPE_STA},
        {"a multithreaded thread is refused and left alone",
         [] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }, false, S_OK, APTTYPE_MTA},
    };
    for (const SCase& c : cases)
    {
        HRESULT atExit = E_FAIL;
        APTTYPE typeAtExit = APTTYPE_STA;
        bool first = !c.answer, second = !c.answer;
        APTTYPE typeInside = APTTYPE_MTA;
        std::thread worker(
            [&]
            {
                thread_local SExitProbe probe;
                probe.result = &atExit;
                probe.type = &typeAtExit;
                c.before();
                first = Orvel::GUI::EnsureThreadCoInitialized();
                second = Orvel::GUI::EnsureThreadCoInitialized();
                CoGetApartmentType(&typeInside);
            });
        worker.join();
        EXPECT_EQ(first, c.answer) << c.name;
        EXPECT_EQ(second, c.answer) << c.name << ": the same answer later";
        EXPECT_EQ(typeInside, c.typeAtExit) << c.name;
        EXPECT_EQ(atExit, c.atExit) << c.name;
        if (c.atExit == S_OK)
        {
            EXPECT_EQ(typeAtExit, c.typeAtExit) << c.name;
        }
    }
}

TEST(ComHelpers, ApartmentsCountTheirInitialisations)
{
    std::thread worker(
        []
        {
            APTTYPE type{};
            EXPECT_EQ(CoGetApartmentType(&type), CO_E_NOTINITIALIZED);
            EXPECT_EQ(CoInitialize(nullptr), S_OK);
            EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
            CoUninitialize();
            EXPECT_EQ(CoGetApartmentType(&type), S_OK) << "one initialisation is still open";
            CoUninitialize();
            EXPECT_EQ(CoGetApartmentType(&type), CO_E_NOTINITIALIZED);
            CoUninitialize(); // nothing left: no effect
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            EXPECT_EQ(CoGetApartmentType(&type), S_OK);
            EXPECT_EQ(type, APTTYPE_MTA);
            CoUninitialize();
        });
    worker.join();
}

} // namespace
