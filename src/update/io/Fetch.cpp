#include "update/io/Fetch.h"

#include "base/Identity.h"
#include "update/Messages.h"

#include <curl/curl.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vantora::AppUpdate {
namespace {

using Clock = std::chrono::steady_clock;

void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

// What the transfer saw, filled in by libcurl's callbacks on this thread.
struct Transfer {
    CURL* handle = nullptr;
    std::size_t limit = 0;
    Clock::time_point deadline;
    std::string body;
    long refusedStatus = 0;
    bool tooLarge = false;
    bool capReached = false;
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

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (Clock::now() < transfer.deadline) return 0;
    transfer.capReached = true;
    return 1;
}

int startNameLookup(void*, void*, void* context) {
    const auto& hook = *static_cast<const std::function<void()>*>(context);
    if (hook) hook();
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void configure(CURL* handle, const std::string& url, const Transport& transport, curl_slist* headers,
               Transfer& transfer, char* errorText) {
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
    // The overall wait, checked by the progress callback; libcurl's own limit
    // is a backstop a little later.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(transport.overallCap.count() + 1000));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    if (transport.beforeNameLookup) {
        curl_easy_setopt(handle, CURLOPT_RESOLVER_START_FUNCTION, startNameLookup);
        curl_easy_setopt(handle, CURLOPT_RESOLVER_START_DATA, &transport.beforeNameLookup);
    }
}

using Outcome = std::expected<std::string, FetchError>;

// The whole transfer, on the calling thread, stopping at the deadline where
// libcurl lets it; a name lookup can keep it longer.
Outcome runTransfer(const std::string& url, std::size_t limit, const Transport& transport, Clock::time_point deadline) {
    using Kind = FetchError::Kind;
    ensureCurl();
    const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return std::unexpected(FetchError{Kind::transport, 0, std::string(Text::networkUnusable)});
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    const std::unique_ptr<curl_slist, HeaderListDeleter> headerList(headers);

    Transfer transfer;
    transfer.handle = handle.get();
    transfer.limit = limit;
    transfer.deadline = deadline;
    char errorText[CURL_ERROR_SIZE] = {};
    configure(handle.get(), url, transport, headers, transfer, errorText);
    const CURLcode code = curl_easy_perform(handle.get());

    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (transfer.refusedStatus != 0) return std::unexpected(FetchError{Kind::status, transfer.refusedStatus, {}});
    if (transfer.tooLarge) return std::unexpected(FetchError{Kind::tooLarge, 0, {}});
    // Past the overall wait nothing has been delivered, whatever arrived so far.
    const bool pastCap = transfer.capReached || (code == CURLE_OPERATION_TIMEDOUT && Clock::now() >= transfer.deadline);
    if (pastCap) return std::unexpected(FetchError{Kind::noData, 0, {}});
    if (code != CURLE_OK) {
        std::string text = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
        return std::unexpected(FetchError{Kind::transport, 0, std::move(text)});
    }
    if (!isSuccess(status)) return std::unexpected(FetchError{Kind::status, status, {}});
    return std::move(transfer.body);
}

// Nothing may escape a thread's outermost function.
Outcome runTransferOnItsThread(const std::string& url, std::size_t limit, const Transport& transport,
                               Clock::time_point deadline) noexcept {
    try {
        return runTransfer(url, limit, transport, deadline);
    } catch (const std::exception&) {
        return std::unexpected(FetchError{FetchError::Kind::transport, 0, std::string(Text::networkUnusable)});
    }
}

// One fetch's outcome, shared by the caller and the transfer's thread, so
// that either may finish first.
struct Pending {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Outcome> outcome;
};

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
    using Kind = FetchError::Kind;
    const auto deadline = Clock::now() + transport.overallCap;
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, url, limit, transport, deadline] {
            Outcome outcome = runTransferOnItsThread(url, limit, transport, deadline);
            const std::lock_guard lock(pending->mutex);
            pending->outcome = std::move(outcome);
            pending->finished.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return std::unexpected(FetchError{Kind::transport, 0, std::string(Text::networkUnusable)});
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->outcome.has_value(); })) {
        return std::unexpected(FetchError{Kind::noData, 0, {}});
    }
    return std::move(*pending->outcome);
}

}  // namespace vantora::AppUpdate
