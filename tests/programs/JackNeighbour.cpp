// Another program's JACK client beside the one under test, until it is killed:
//   JackNeighbour churn   opens a client and closes it again every 10 ms
//   JackNeighbour poll    opens a client every 100 ms, reads every port's connections
//                         and closes it again, as a patchbay that polls the graph does
// Every open and close is one the server tells all of its clients of.

#include <jack/jack.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool poll = argc > 1 && std::strcmp(argv[1], "poll") == 0;
    if (argc < 2 || (!poll && std::strcmp(argv[1], "churn") != 0))
    {
        std::fprintf(stderr, "usage: JackNeighbour churn|poll\n");
        return 2;
    }
    for (;;)
    {
        jack_status_t status{};
        if (jack_client_t* client = jack_client_open(poll ? "orvel-graph-poller" : "orvel-churner",
                                                     JackNoStartServer, &status))
        {
            if (poll)
                if (const char** ports = jack_get_ports(client, nullptr, nullptr, 0))
                {
                    for (int i = 0; ports[i] != nullptr; ++i)
                        if (jack_port_t* port = jack_port_by_name(client, ports[i]))
                            if (const char** connected = jack_port_get_all_connections(client, port))
                                jack_free(connected);
                    jack_free(ports);
                }
            jack_client_close(client);
        }
        usleep(poll ? 100000 : 10000);
    }
}
