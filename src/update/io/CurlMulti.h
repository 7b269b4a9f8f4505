#pragma once

#include <curl/curl.h>

#include <memory>

// A libcurl multi handle for one transfer driven on the calling thread.
// The first one sets up libcurl's global state, once; the program's exit
// tears it down only after the last one has gone. The exit wakes those still
// open, which from then on report ending() so that their transfer stops and
// is cleaned up at once; none can be opened after that.
namespace vantora::AppUpdate {

struct CurlLibrary;

class CurlMulti {
  public:
    // Null once the program has begun to end, or when libcurl gives no handle.
    static std::unique_ptr<CurlMulti> open(const CurlLibrary& curl);
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    CURLM* handle() const { return multi_; }
    bool ending() const;

  private:
    CurlMulti(const CurlLibrary& curl, CURLM* multi) : curl_(curl), multi_(multi) {}
    const CurlLibrary& curl_;
    CURLM* multi_;
};

}  // namespace vantora::AppUpdate
