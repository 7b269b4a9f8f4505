#include "LocalHttpsServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool makeCertificate(const std::string& root) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
        "-keyout '" + root + "/key.pem' -out '" + root + "/cert.pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

LocalHttpsServer::LocalHttpsServer() {
    char pattern[] = "/tmp/vantora-https-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    folder_ = root_ + "/www";
    caFile_ = root_ + "/cert.pem";
    requestLog_ = root_ + "/requests.log";
    std::filesystem::create_directories(folder_);
    if (!makeCertificate(root_)) return;

    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = VANTORA_HTTPS_SERVER;
    const std::string key = root_ + "/key.pem";
    const char* arguments[] = {"/usr/bin/python3", script.c_str(),      caFile_.c_str(), key.c_str(),
                               folder_.c_str(),    requestLog_.c_str(), nullptr};
    const int spawned = posix_spawn(&pid_, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // The server prints its port once it listens; reading it waits for that.
    FILE* line = fdopen(out[0], "r");
    if (line == nullptr || std::fscanf(line, "%d", &port_) != 1) port_ = 0;
    if (line != nullptr) std::fclose(line);
}

LocalHttpsServer::~LocalHttpsServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

std::string LocalHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpsServer::requests() const {
    std::vector<std::string> paths;
    std::ifstream log(requestLog_);
    for (std::string line; std::getline(log, line);) paths.push_back(line);
    return paths;
}

int LocalHttpsServer::closedPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    close(listener);
    return ntohs(address.sin_port);
}
