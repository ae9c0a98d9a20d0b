/*
 * Gives tests local endpoints that answer, stay silent or refuse the connection. Each class
 * acquires its port in the constructor and releases it in the destructor, so the object must live
 * as long as the requests sent to it. The system picks the port numbers, which lets several
 * instances run side by side, and tests read them through Port. Only the HTTP server runs a thread
 * of its own; the other two rely on how the kernel treats a listening socket and one that is
 * merely bound.
 */
#pragma once

// Servers of the URL load tests, on loopback ports of their own:
// - CTestHttpServer: cpp-httplib's server (plain, or TLS with the test
//   certificates) with the routes the tests use;
// - CStalledServer: accepts connections and never answers.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/actions/TestCertificates.h"

namespace Orvel::Tests
{

class CTestHttpServer
{
public:
    // `certificate` and `key` empty: plain HTTP. Listens on `host` (false from
    // IsListening when it cannot, as for "::1" on a machine without it).
    CTestHttpServer(const std::string& host, const std::string& certificate, const std::string& key)
    {
        // The certificate path alone decides between plain HTTP and TLS; the key path is used only
        // for TLS.
        if (certificate.empty())
            m_server = std::make_unique<httplib::Server>();
        else
            m_server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
        httplib::Server& server = *m_server;
        server.Get("/text", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Zeta", "z");
            response.set_header("x-alpha", "a");
            response.set_content("hello, world", "text/plain");
        });
        // Sends back what arrived: a request for /echo?a=1 with the agent "X" gets "/echo?a=1 X".
        // The first pair is introduced by "?", later ones by "&".
        server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            std::string query;
            for (const auto& [name, value] : request.params)
                query += (query.empty() ? "?" : "&") + name + "=" + value;
            response.set_content(request.path + query + " " + request.get_header_value("User-Agent"),
                                 "text/plain");
        });
        // Starts a chain of two redirects, 301 to /second and then 302 to /text, so a client has
        // to follow both to reach the text.
        server.Get("/first", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/second", 301);
        });
        server.Get("/second", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/text", 302);
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        server.Get("/bytes", [](const httplib::Request&, httplib::Response& response) {
            // The literal is split because a "b" directly after \xfe would be read as another hex
            // digit of the escape. The explicit length counts the six bytes without the
            // terminator.
            response.set_content(std::string("a\xff\xfe" "b\xc3\xa9", 6), "application/octet-stream");
        });
        server.Get("/big", [this](const httplib::Request&, httplib::Response& response) {
            // Read for each request, so a test can change bigSize after construction and before it
            // asks for /big.
            const std::size_t size = bigSize;
            response.set_content_provider(size, "application/octet-stream",
                                          [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              static const std::string block(65536, 'x');
                                              (void)offset;
                                              // The library calls the provider again until the
                                              // whole size is sent, and each call writes at most
                                              // one block: the default 1048576 bytes take 16 calls
                                              // of 65536. The offset is not needed because every
                                              // byte is the same.
                                              sink.write(block.data(), std::min(length, block.size()));
                                              return true;
                                          });
        });
        if (host.find(':') != std::string::npos)
            server.set_address_family(AF_INET6);
        // Binding happens before the thread starts, so the port is known when the constructor
        // returns. After a failed bind no thread is started.
        m_port = server.bind_to_any_port(host.c_str());
        if (m_port > 0)
            m_thread = std::thread([&server] { server.listen_after_bind(); });
    }
    ~CTestHttpServer()
    {
        // Stopping makes the listening call return, so the join can finish. The thread must be
        // joined before its member is destroyed, or std::thread terminates the process.
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool IsListening() const { return m_port > 0; }
    int Port() const { return m_port; }

    std::size_t bigSize = 1 << 20;

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = -1;
    std::thread m_thread;
};

class CStalledServer
{
public:
    CStalledServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the kernel for a free one;
        // getsockname then reads back which it chose.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 16);
    }
    ~CStalledServer() { ::close(m_socket); }
    int Port() const { return m_port; }

private:
    // The kernel completes connections in the backlog; nobody reads or answers them.
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port that refuses connections (bound, never listening).
class CRefusingPort
{
public:
    // The open socket keeps the port reserved for the object's lifetime, so no other server can
    // take it and accept the connection by accident.
    CRefusingPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CRefusingPort() { ::close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace Orvel::Tests
