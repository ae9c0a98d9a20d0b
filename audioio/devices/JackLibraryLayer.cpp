#include "audioio/devices/JackLibraryLayer.h"

#include "audioio/devices/JackClients.h"

#include <jack/jack.h>

#include <dlfcn.h>

#include <atomic>

namespace Orvel::Audio::IO
{

namespace
{

struct SCounts
{
    std::atomic<unsigned long> failuresTakenAsDone{0};
    std::atomic<unsigned long> opensAfterLoss{0};
    std::atomic<unsigned long> closesAfterLoss{0};
    std::atomic<bool> lossFound{false};
};

SCounts& Counts()
{
    // Never destroyed: libjack's threads and PortAudio may close during static teardown.
    static SCounts* counts = new SCounts;
    return *counts;
}

bool LossKnown()
{
    return Counts().lossFound.load(std::memory_order_acquire);
}

} // namespace

SJackLayerCounts GetJackLayerCounts()
{
    const SCounts& counts = Counts();
    SJackLayerCounts said;
    said.failuresTakenAsDone = counts.failuresTakenAsDone.load();
    said.opensAfterLoss = counts.opensAfterLoss.load();
    said.closesAfterLoss = counts.closesAfterLoss.load();
    return said;
}

void NoteJackLossFoundUnderLock()
{
    Counts().lossFound.store(true, std::memory_order_release);
}

jack_client_t* OpenLibjackClient(const char* name, jack_options_t options, jack_status_t* status)
{
    if (LossKnown())
        Counts().opensAfterLoss.fetch_add(1);
    return jack_client_open(name, options, status);
}

} // namespace Orvel::Audio::IO

namespace
{
template <class TFunction>
TFunction Libjacks(const char* name)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

int TakenAsDone(int result)
{
    using namespace Orvel::Audio::IO;
    if (result == 0)
        return 0;
    Counts().failuresTakenAsDone.fetch_add(1);
    // Not waiting for the clients' lock: its holder may be waiting for this thread.
    GetJackState(EJackAsk::ServerIfFree);
    return 0;
}
} // namespace

extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    return libjacks != nullptr ? TakenAsDone(libjacks(client, port)) : -1;
}

extern "C" int jack_deactivate(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_deactivate");
    return libjacks != nullptr ? TakenAsDone(libjacks(client)) : -1;
}

extern "C" int jack_client_close(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_client_close");
    if (client != nullptr && Orvel::Audio::IO::LossKnown())
        Orvel::Audio::IO::Counts().closesAfterLoss.fetch_add(1);
    return libjacks != nullptr ? TakenAsDone(libjacks(client)) : -1;
}
