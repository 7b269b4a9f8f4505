#include "update/io/CurlLibrary.h"

#include "base/RuntimeLibrary.h"

#include <optional>

namespace vantora::AppUpdate {
namespace {

bool findTransfers(const RuntimeLibrary& library, CurlLibrary& entries) {
    return library.find("curl_global_init", entries.globalInit) &&
           library.find("curl_global_cleanup", entries.globalCleanup) &&
           library.find("curl_multi_init", entries.multiInit) &&
           library.find("curl_multi_cleanup", entries.multiCleanup) &&
           library.find("curl_multi_add_handle", entries.multiAddHandle) &&
           library.find("curl_multi_remove_handle", entries.multiRemoveHandle) &&
           library.find("curl_multi_perform", entries.multiPerform) &&
           library.find("curl_multi_poll", entries.multiPoll) &&
           library.find("curl_multi_wakeup", entries.multiWakeup) &&
           library.find("curl_multi_info_read", entries.multiInfoRead) &&
           library.find("curl_easy_init", entries.easyInit) &&
           library.find("curl_easy_cleanup", entries.easyCleanup) &&
           library.find("curl_easy_setopt", entries.easySetopt) &&
           library.find("curl_easy_getinfo", entries.easyGetinfo) &&
           library.find("curl_easy_strerror", entries.easyStrerror) &&
           library.find("curl_slist_append", entries.slistAppend) &&
           library.find("curl_slist_free_all", entries.slistFreeAll);
}

bool findAddresses(const RuntimeLibrary& library, CurlLibrary& entries) {
    return library.find("curl_url", entries.url) && library.find("curl_url_cleanup", entries.urlCleanup) &&
           library.find("curl_url_set", entries.urlSet) && library.find("curl_url_get", entries.urlGet) &&
           library.find("curl_free", entries.free);
}

std::optional<CurlLibrary> open() {
    // Never closed: libcurl's global state and OpenSSL's live until the exit.
    const auto library = RuntimeLibrary::open("libcurl.so.4");
    CurlLibrary entries;
    if (!findTransfers(library, entries) || !findAddresses(library, entries)) return std::nullopt;
    RuntimeLibrary::alreadyLoaded("libcrypto.so.3").find("OPENSSL_thread_stop", entries.opensslThreadStop);
    return entries;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    static const std::optional<CurlLibrary> opened = open();
    return opened ? &*opened : nullptr;
}

}  // namespace vantora::AppUpdate
