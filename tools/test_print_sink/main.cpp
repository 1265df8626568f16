// A print sink for the spooler tests: a raw queue's socket device connects to
// it, and every connection's bytes become one file. When a connection ends the
// file replaces DIR/last.prn in one step, so a reader sees either the previous
// job or the whole new one.
//
//   test_print_sink DIR     listens on 127.0.0.1 (a free port), writes the port
//                           to DIR/port and serves until killed
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(server, 4) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::fprintf(stderr, "test_print_sink: %s\n", std::strerror(errno));
        return 1;
    }
    {
        std::ofstream port(dir + "/port.part");
        port << ntohs(addr.sin_port) << "\n";
    }
    ::rename((dir + "/port.part").c_str(), (dir + "/port").c_str());

    for (unsigned job = 1;; ++job) {
        const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        const std::string part = dir + "/job-" + std::to_string(job) + ".part";
        FILE* out = std::fopen(part.c_str(), "wb");
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (out) std::fwrite(buffer, 1, static_cast<size_t>(n), out);
        }
        ::close(client);
        if (out) {
            std::fclose(out);
            ::rename(part.c_str(), (dir + "/last.prn").c_str());
        }
    }
}
