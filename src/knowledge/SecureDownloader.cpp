/*
 * Downloads a document over HTTPS into memory with libcurl, under a size cap, time limits and
 * certificate checks. isHTTPSURL parses the address with curl's URL API and accepts only the https
 * scheme with a non-empty host. fetch checks that first and configures an easy handle so that
 * redirects must also use https. The body streams into a Sink that refuses to grow past the limit.
 * Each failure maps to a numbered error in the SecureDownloader domain.
 */
#include "knowledge/SecureDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>

#include <memory>
#include <mutex>

#include "platform/FileManager.h"

namespace {

constexpr const char* kErrorDomain = "SecureDownloader";

// curl_global_init is not thread-safe, so call_once runs it exactly once, however many threads
// download.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string body;
    uint64_t limit = 0;
    bool exceeded = false;
};

// With a limit of 100, a body of 90 and an incoming chunk of 20, 110 exceeds 100. The sink marks
// itself exceeded and keeps its 90 bytes.
size_t writeToSink(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t length = size * count;
    if (sink->body.size() + length > sink->limit) {
        sink->exceeded = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    sink->body.append(data, length);
    return length;
}

platform::Error makeError(int64_t code, std::string message) {
    return platform::Error{kErrorDomain, code, std::move(message), nullptr};
}

}  // namespace

bool SecureDownloader::isHTTPSURL(std::string_view url) {
    initializeCurlOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return false;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    char* host = nullptr;
    const bool ok = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host &&
                    std::string_view(scheme) == "https" && *host != '\0';
    curl_free(scheme);
    curl_free(host);
    return ok;
}

platform::Result<std::string> SecureDownloader::fetch(std::string_view url, const Options& options) {
    if (!isHTTPSURL(url)) return makeError(1, "not an https address");
    initializeCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return makeError(2, "no transfer handle");

    const std::string address(url);
    std::string caFile;
    platform::UniqueFd caFileHandle;
    Sink sink;
    sink.limit = options.maximumBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    // Restricting both the first request and redirects to https makes a redirect to http fail
    // instead of being followed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(options.maximumRedirects));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, and VERIFYPEER requires a
    // trusted chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caFile) {
        // Links on the way resolve inside the root, as for every file we read.
        // The file stays open for the transfer and the library reaches it through
        // the descriptor, never by a name that could be swapped meanwhile.
        auto opened = platform::openItem(*options.caFile, O_RDONLY, true);
        if (!opened) return makeError(5, "no authorities file");
        caFileHandle = std::move(*opened);
        // curl is given a path that refers to the already open descriptor, so the handle must stay
        // open until the transfer ends.
        caFile = platform::descriptorPath(caFileHandle.get());
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        // Clearing CAPATH leaves the given file as the only source of authorities.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    // Timeouts must then work without signals, which keeps curl usable off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
    // A server that announces a larger size is refused before the body is read. The sink still
    // enforces the limit when no size is announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maximumBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    // This is checked before the curl code, because a full sink makes curl fail with a write
    // error. The caller sees the size error instead.
    if (sink.exceeded) return makeError(3, "the document is larger than allowed");
    if (code != CURLE_OK) {
        std::string message = errorText[0] ? errorText : curl_easy_strerror(code);
        // curl codes are offset by 100. For example, CURLE_OPERATION_TIMEDOUT (28) becomes error
        // 128.
        return makeError(100 + int64_t(code), std::move(message));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Redirects have been followed, so this is the final response's status. For example, 404 gives
    // error 4 with "HTTP status 404".
    if (status < 200 || status >= 300) return makeError(4, "HTTP status " + std::to_string(status));
    return std::move(sink.body);
}
