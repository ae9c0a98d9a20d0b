/*
 * Defines jack_client_open in the test binary, in front of libjack's own. Each open first asks
 * RefusesNow, which uses up one refusal when the name matches, and otherwise goes on to the real
 * function. Tests set the name, count and status beforehand, and a mutex guards them against opens
 * on other threads.
 */
#include "tests/engine/JackRefusals.h"

#include <jack/jack.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

namespace
{

struct SRefusals
{
    std::mutex lock;
    std::string name;
    int left = 0;
    jack_status_t status = jack_status_t(JackFailure | JackServerError);
    std::atomic<int> refused{0};
};

SRefusals& Refusals()
{
    // Built on first use, so it is ready even for an open during static initialisation.
    static SRefusals refusals;
    return refusals;
}

// The status of a refusal of `name` now, or 0 for none.
jack_status_t RefusesNow(const char* name)
{
    SRefusals& refusals = Refusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    if (refusals.left <= 0 || name == nullptr || refusals.name != name)
        return jack_status_t(0);
    // Reached only when the name matches, so opens by other clients do not use up the count.
    --refusals.left;
    refusals.refused.fetch_add(1);
    return refusals.status;
}

} // namespace

namespace Orvel::Tests
{

void RefuseJackClients(const char* name, int count, jack_status_t status)
{
    SRefusals& refusals = Refusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    refusals.name = name;
    refusals.left = count;
    refusals.status = status;
    refusals.refused.store(0);
}

int RefusedJackClients()
{
    return Refusals().refused.load();
}

} // namespace Orvel::Tests

extern "C" jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status,
                                           ...)
{
    using TOpen = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
    // RTLD_NEXT searches past this binary; an ordinary lookup could find this function again and
    // recurse.
    static const auto libjacks = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "jack_client_open"));
    if (const jack_status_t refusal = RefusesNow(name); refusal != 0)
    {
        if (status != nullptr)
            *status = refusal;
        return nullptr;
    }
    if (libjacks == nullptr)
        return nullptr;
    if ((options & JackServerName) == 0)
        return libjacks(name, options, status);
    va_list arguments;
    va_start(arguments, status);
    // The extra argument exists only with JackServerName set; reading it otherwise would be
    // undefined.
    const char* server = va_arg(arguments, const char*);
    va_end(arguments);
    return libjacks(name, options, status, server);
}
