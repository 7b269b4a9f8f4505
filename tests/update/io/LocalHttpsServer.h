#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A throwaway HTTPS server on 127.0.0.1 serving a folder, with a certificate
// made for it that only the tests trust. Started by the constructor, stopped
// by the destructor.
class LocalHttpsServer {
  public:
    LocalHttpsServer();
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    bool running() const { return port_ > 0; }
    std::string url(const std::string& path) const;
    // The folder it serves, and the certificate to trust.
    const std::string& folder() const { return folder_; }
    const std::string& caFile() const { return caFile_; }
    int port() const { return port_; }
    // The paths asked for so far, in the order the requests came.
    std::vector<std::string> requests() const;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

  private:
    std::string root_;
    std::string folder_;
    std::string caFile_;
    std::string requestLog_;
    pid_t pid_ = -1;
    int port_ = 0;
};
