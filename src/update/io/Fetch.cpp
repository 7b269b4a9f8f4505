#include "update/io/Fetch.h"

#include "base/Identity.h"
#include "update/Messages.h"
#include "update/io/CurlMulti.h"
#include "update/io/LookupHook.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

namespace vantora::AppUpdate {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = FetchError::Kind;
using Outcome = std::expected<std::string, FetchError>;

bool isSuccess(long status) { return status >= 200 && status <= 299; }

Outcome unusable() { return std::unexpected(FetchError{Kind::transport, 0, std::string(Text::networkUnusable)}); }

// What the transfer saw, filled in by libcurl's callbacks.
struct Transfer {
    CURL* handle = nullptr;
    std::size_t limit = 0;
    std::string body;
    long refusedStatus = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t receive(char* data, std::size_t, std::size_t size, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) {
        transfer.refusedStatus = status;
        return CURL_WRITEFUNC_ERROR;
    }
    if (size > transfer.limit - transfer.body.size()) {
        transfer.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, size);
    return size;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void configure(CURL* handle, const std::string& url, const Transport& transport, curl_slist* headers,
               Transfer& transfer) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, transport.caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent().c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The request time-out: connecting, and any stretch without data.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(timeout).count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout.count()));
    // Removing the transfer at the cap leaves a name lookup still under way
    // to libcurl's resolver thread instead of waiting for it.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.errorText);
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left, 0, std::numeric_limits<int>::max()));
}

// The transfer's result once libcurl has finished it.
std::optional<CURLcode> finished(CURLM* multi) {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) return message->data.result;
    }
    return std::nullopt;
}

// Runs the transfer until libcurl has finished it; nothing when the deadline
// or the program's exit comes first.
std::optional<CURLcode> drive(CurlMulti& multi, Clock::time_point deadline) {
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi.handle(), &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) return finished(multi.handle());
        const int left = millisecondsUntil(deadline);
        if (left == 0 || multi.ending()) return std::nullopt;
        curl_multi_poll(multi.handle(), nullptr, 0, left, nullptr);
    }
}

Outcome outcomeOf(std::optional<CURLcode> code, Transfer& transfer) {
    if (transfer.refusedStatus != 0) return std::unexpected(FetchError{Kind::status, transfer.refusedStatus, {}});
    if (transfer.tooLarge) return std::unexpected(FetchError{Kind::tooLarge, 0, {}});
    // Past the overall wait nothing has been delivered, whatever arrived so far.
    if (!code) return std::unexpected(FetchError{Kind::noData, 0, {}});
    if (*code != CURLE_OK) {
        std::string text = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(*code);
        return std::unexpected(FetchError{Kind::transport, 0, std::move(text)});
    }
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) return std::unexpected(FetchError{Kind::status, status, {}});
    return std::move(transfer.body);
}

// Detaches the transfer from its multi handle as it goes out of scope, before
// either is cleaned up.
class Attachment {
  public:
    Attachment(CURLM* multi, CURL* easy)
        : multi_(multi), easy_(easy), attached_(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
    ~Attachment() {
        if (attached_) curl_multi_remove_handle(multi_, easy_);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    bool attached() const { return attached_; }

  private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_;
};

// The whole transfer on the calling thread, ended and cleaned up here by the
// deadline whatever the server or the name lookup does.
Outcome runTransfer(const std::string& url, std::size_t limit, const Transport& transport, Clock::time_point deadline) {
    const std::unique_ptr<CurlMulti> multi = CurlMulti::open();
    if (!multi) return unusable();
    const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return unusable();
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    const std::unique_ptr<curl_slist, HeaderListDeleter> headerList(headers);

    Transfer transfer;
    transfer.handle = handle.get();
    transfer.limit = limit;
    configure(handle.get(), url, transport, headers, transfer);
    const Attachment attachment(multi->handle(), handle.get());
    if (!attachment.attached()) return unusable();
    return outcomeOf(drive(*multi, deadline), transfer);
}

}  // namespace

std::string FetchError::description() const {
    switch (kind) {
        case Kind::status: return std::string(Text::serverAnswered) + std::to_string(status);
        case Kind::transport: return transport;
        case Kind::tooLarge: return std::string(Text::tooLarge);
        case Kind::noData: return std::string(Text::noData);
    }
    return std::string(Text::noData);
}

std::string userAgent() {
    std::string name;
    for (char c : C::appName) {
        if (c != ' ') name += c;
    }
    return name + "/" + std::string(C::appVersion);
}

std::expected<std::string, FetchError> fetch(const std::string& url, std::size_t limit, const Transport& transport) {
    const auto deadline = Clock::now() + transport.overallCap;
    try {
        if (transport.beforeNameLookup && !awaitLookupHook(transport.beforeNameLookup, deadline)) {
            return std::unexpected(FetchError{Kind::noData, 0, {}});
        }
    } catch (const std::system_error&) {
        return unusable();
    }
    return runTransfer(url, limit, transport, deadline);
}

}  // namespace vantora::AppUpdate
