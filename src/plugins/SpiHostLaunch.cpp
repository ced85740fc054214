#include "SpiHostLaunch.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "ChildProcess.h"
#include "ProcessHandle.h"
#include "SpiHostProtocol.h"
#include "SpiHostRequest.h"

namespace {

using namespace std::chrono_literals;

// A server answers at once; one that is only starting needs a moment. Longer, and the decode is
// started without it.
constexpr std::chrono::milliseconds kServerAnswer = 2s;
// A server told to end goes at once; EndSpiHostServers waits no longer than this for it.
constexpr std::chrono::milliseconds kServerEnd = 1s;
constexpr std::chrono::milliseconds kServerEndLook = 1ms;

// One host program started as a server, with the window's end of its control socket.
class TSpiHostServer {
public:
    explicit TSpiHostServer(const std::string& hostProgram) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            throw EProcessStart("Cannot start \"" + hostProgram + "\"", errno);
        }
        control_ = ends[0];
        starter_ = getpid();
        try {
            process_ = std::make_unique<TChildProcess>(
                hostProgram, std::vector<std::string>{spi_host::kServeOption},
                std::vector<std::pair<int, int>>{{ends[1], spi_host::kControlDescriptor}});
        } catch (const EProcessStart&) {
            close(ends[0]);
            close(ends[1]);
            throw;
        }
        close(ends[1]);
    }

    // A server still there is told to end by the closed socket; one that does not answer is killed.
    ~TSpiHostServer() {
        close(control_);
        if (broken_) {
            process_->Kill();
        }
    }
    TSpiHostServer(const TSpiHostServer&) = delete;
    TSpiHostServer& operator=(const TSpiHostServer&) = delete;

    // A copy of this process made by fork() must not talk on the socket it shares with the original.
    bool OwnedHere() const { return starter_ == getpid(); }

    // The started decode's process descriptor, or -1 when the server broke the exchange.
    int Start(const std::string& folder, const std::string& fileName, int report, int pixels) {
        const int decode = RequestSpiHostDecode(control_, folder, fileName, report, pixels, kServerAnswer);
        broken_ = decode < 0;
        return decode;
    }

    // Tells the server to end and waits a moment until it has.
    void End() {
        shutdown(control_, SHUT_RDWR);
        const auto until = std::chrono::steady_clock::now() + kServerEnd;
        while (!process_->HasEnded() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(kServerEndLook);
        }
        broken_ = !process_->HasEnded();
    }

private:
    int control_ = -1;
    pid_t starter_ = -1;
    std::unique_ptr<TChildProcess> process_;
    bool broken_ = false;
};

std::mutex serversLock;
std::map<std::string, std::unique_ptr<TSpiHostServer>> servers;
// Programs whose new server did not answer (a program that does not serve, a system that gives no
// process descriptors): their decodes start the program itself for the rest of the run instead of
// trying a server first each time.
std::set<std::string> withoutServer;

}  // namespace

std::unique_ptr<TRunningProcess> StartServedSpiHostDecode(const std::string& hostProgram,
                                                          const std::string& folder,
                                                          const std::string& fileName, int report,
                                                          int pixels) {
    const std::lock_guard<std::mutex> hold(serversLock);
    if (withoutServer.contains(hostProgram)) {
        return nullptr;
    }
    std::unique_ptr<TSpiHostServer>& server = servers[hostProgram];
    if (server && !server->OwnedHere()) {
        server.reset();
    }
    const bool fresh = !server;
    if (fresh) {
        try {
            server = std::make_unique<TSpiHostServer>(hostProgram);
        } catch (const EProcessStart&) {
            return nullptr;
        }
    }
    const int decode = server->Start(folder, fileName, report, pixels);
    if (decode < 0) {
        // A server kept from before may have gone since (killed, or its starting thread ended): the
        // next decode starts a new one.
        server.reset();
        if (fresh) {
            withoutServer.insert(hostProgram);
        }
        return nullptr;
    }
    return std::make_unique<TProcessHandle>(decode);
}

void EndSpiHostServers() {
    const std::lock_guard<std::mutex> hold(serversLock);
    for (auto& [program, server] : servers) {
        if (server) {
            server->End();
        }
    }
    servers.clear();
}
