#include "update/io/Fetch.h"

#include "base/Identity.h"
#include "update/Messages.h"
#include "update/io/CurlLibrary.h"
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

Outcome failedTransport(std::string_view description) {
    return std::unexpected(FetchError{Kind::transport, 0, std::string(description)});
}

Outcome unusable() { return failedTransport(Text::networkUnusable); }

// What the transfer saw, filled in by libcurl's callbacks.
struct Transfer {
    const CurlLibrary* curl = nullptr;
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
    transfer.curl->easyGetinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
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
    const CurlLibrary* curl;
    void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};
struct HeaderListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

void configure(CURL* handle, const std::string& url, const Transport& transport, curl_slist* headers,
               Transfer& transfer) {
    const auto setOption = transfer.curl->easySetopt;
    setOption(handle, CURLOPT_URL, url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "https");
    setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    setOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
    setOption(handle, CURLOPT_MAXREDIRS, 5L);
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.caFile.empty()) setOption(handle, CURLOPT_CAINFO, transport.caFile.c_str());
    setOption(handle, CURLOPT_HTTPHEADER, headers);
    setOption(handle, CURLOPT_USERAGENT, userAgent().c_str());
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    // The request time-out: connecting, and any stretch without data.
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(timeout).count()));
    setOption(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    setOption(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout.count()));
    // Removing the transfer at the cap leaves a name lookup still under way
    // to libcurl's resolver thread instead of waiting for it.
    setOption(handle, CURLOPT_QUICK_EXIT, 1L);
    setOption(handle, CURLOPT_WRITEFUNCTION, receive);
    setOption(handle, CURLOPT_WRITEDATA, &transfer);
    setOption(handle, CURLOPT_ERRORBUFFER, transfer.errorText);
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left, 0, std::numeric_limits<int>::max()));
}

// The transfer's result once libcurl has finished it.
std::optional<CURLcode> finished(const CurlLibrary& curl, CURLM* multi) {
    int left = 0;
    while (const CURLMsg* message = curl.multiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE) return message->data.result;
    }
    return std::nullopt;
}

// Runs the transfer until libcurl has finished it; nothing when the deadline
// or the program's exit comes first.
std::optional<CURLcode> drive(const CurlLibrary& curl, CurlMulti& multi, Clock::time_point deadline) {
    while (true) {
        int running = 0;
        if (curl.multiPerform(multi.handle(), &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) return finished(curl, multi.handle());
        const int left = millisecondsUntil(deadline);
        if (left == 0 || multi.ending()) return std::nullopt;
        curl.multiPoll(multi.handle(), nullptr, 0, left, nullptr);
    }
}

Outcome outcomeOf(std::optional<CURLcode> code, Transfer& transfer) {
    if (transfer.refusedStatus != 0) return std::unexpected(FetchError{Kind::status, transfer.refusedStatus, {}});
    if (transfer.tooLarge) return std::unexpected(FetchError{Kind::tooLarge, 0, {}});
    // Past the overall wait nothing has been delivered, whatever arrived so far.
    if (!code) return std::unexpected(FetchError{Kind::noData, 0, {}});
    if (*code != CURLE_OK) {
        std::string text = transfer.errorText[0] != '\0' ? transfer.errorText : transfer.curl->easyStrerror(*code);
        return std::unexpected(FetchError{Kind::transport, 0, std::move(text)});
    }
    long status = 0;
    transfer.curl->easyGetinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) return std::unexpected(FetchError{Kind::status, status, {}});
    return std::move(transfer.body);
}

// Detaches the transfer from its multi handle as it goes out of scope, before
// either is cleaned up.
class Attachment {
  public:
    Attachment(const CurlLibrary& curl, CURLM* multi, CURL* easy)
        : curl_(curl), multi_(multi), easy_(easy), attached_(curl.multiAddHandle(multi, easy) == CURLM_OK) {}
    ~Attachment() {
        if (attached_) curl_.multiRemoveHandle(multi_, easy_);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    bool attached() const { return attached_; }

  private:
    const CurlLibrary& curl_;
    CURLM* multi_;
    CURL* easy_;
    bool attached_;
};

// The whole transfer on the calling thread, ended and cleaned up here by the
// deadline whatever the server or the name lookup does.
Outcome runTransfer(const std::string& url, std::size_t limit, const Transport& transport, Clock::time_point deadline) {
    const CurlLibrary* curl = CurlLibrary::get();
    if (curl == nullptr) return failedTransport(Text::networkLibraryMissing);
    const std::unique_ptr<CurlMulti> multi = CurlMulti::open(*curl);
    if (!multi) return unusable();
    const std::unique_ptr<CURL, CurlDeleter> handle(curl->easyInit(), CurlDeleter{curl});
    if (!handle) return unusable();
    curl_slist* headers = curl->slistAppend(nullptr, "Cache-Control: no-cache");
    headers = curl->slistAppend(headers, "Pragma: no-cache");
    const std::unique_ptr<curl_slist, HeaderListDeleter> headerList(headers, HeaderListDeleter{curl});

    Transfer transfer;
    transfer.curl = curl;
    transfer.handle = handle.get();
    transfer.limit = limit;
    configure(handle.get(), url, transport, headers, transfer);
    const Attachment attachment(*curl, multi->handle(), handle.get());
    if (!attachment.attached()) return unusable();
    return outcomeOf(drive(*curl, *multi, deadline), transfer);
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
