#include "platform/SecureDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"

namespace platform {

namespace {

constexpr const char* kErrorDomain = "SecureDownloader";

// A download may still be under way on a worker thread when the process ends
// (a quit during an update check). OpenSSL's clean-up at exit would free its
// tables under that thread and crash the ending process, so the library is
// told to leave them: the end of the process releases them anyway. Only the
// process's first call into OpenSSL can say so, hence before main.
const bool kOpenSslKeptUntilTheEnd = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return true;
}();

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string body;
    uint64_t limit = 0;
    bool exceeded = false;
};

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

size_t readFromDescriptor(char* buffer, size_t size, size_t count, void* context) {
    const int fd = *static_cast<int*>(context);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size * count);
        if (n >= 0) return size_t(n);
        if (errno != EINTR) return CURL_READFUNC_ABORT;
    }
}

Error makeError(int64_t code, std::string message) {
    return Error{kErrorDomain, code, std::move(message), nullptr};
}


// The authorities file given by the options, opened once: links on the way
// resolve inside the root, as for every file we read, and the library reaches
// the file through the open descriptor, never by a name that could be swapped.
std::optional<Error> openAuthorities(const SecureDownloader::Options& options, UniqueFd& handle, std::string& path) {
    if (!options.caFile) return std::nullopt;
    auto opened = openItem(*options.caFile, O_RDONLY, true);
    if (!opened) return makeError(5, "no authorities file");
    handle = std::move(*opened);
    path = descriptorPath(handle.get());
    return std::nullopt;
}

// A quit does not wait for the network: the transfer under way is given up as
// soon as the program quits, whatever it waits for (a name server that does
// not answer keeps a lookup for seconds). Called about once a second at the
// least, and during a lookup every quarter of a second.
int giveUpWhenQuitting(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return isQuitting() ? 1 : 0; }

// What every transfer shares: verified TLS, the authorities, the time limits,
// the answer into a bounded sink, and the end of the transfer at a quit.
void setCommonOptions(CURL* h, const std::string& caFile, const SecureDownloader::Options& options, Sink& sink,
                      char* errorText) {
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &giveUpWhenQuitting);
    // A lookup given up is not waited for: its thread ends on its own when
    // the resolver answers, or with the process.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
}

// Runs the transfer; an error when it failed or the answer outgrew its limit.
std::optional<Error> perform(CURL* h, const Sink& sink, const char* errorText, const char* tooLarge) {
    const CURLcode code = curl_easy_perform(h);
    if (sink.exceeded) return makeError(3, tooLarge);
    if (code != CURLE_OK) return makeError(100 + int64_t(code), errorText[0] ? errorText : curl_easy_strerror(code));
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SecureDownloader::httpsHost(std::string_view url) {
    initializeCurlOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return std::nullopt;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    std::optional<std::string> answer;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host &&
        std::string_view(scheme) == "https" && *host != '\0') {
        std::string lower(host);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        answer = std::move(lower);
    }
    curl_free(scheme);
    curl_free(host);
    return answer;
}

bool SecureDownloader::isHTTPSURL(std::string_view url) { return httpsHost(url).has_value(); }

bool SecureDownloader::isAllowedURL(std::string_view url, const std::vector<std::string>& allowedHosts) {
    auto host = httpsHost(url);
    if (!host) return false;
    if (allowedHosts.empty()) return true;
    return std::any_of(allowedHosts.begin(), allowedHosts.end(), [&](const std::string& allowed) {
        if (allowed.size() != host->size()) return false;
        for (size_t i = 0; i < allowed.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(allowed[i])) != (*host)[i]) return false;
        return true;
    });
}

Result<std::string> SecureDownloader::fetch(std::string_view url, const Options& options) {
    if (!isHTTPSURL(url)) return makeError(1, "not an https address");
    if (!isAllowedURL(url, options.allowedHosts)) return makeError(6, "the host is not allowed");
    initializeCurlOnce();

    std::string caFile;
    UniqueFd caFileHandle;
    if (auto failed = openAuthorities(options, caFileHandle, caFile)) return *failed;
    // With a host list, redirects are followed here so that each target is
    // checked before it is asked; without one, curl follows them (https only).
    const bool checkRedirects = !options.allowedHosts.empty();
    std::string address(url);
    for (int hop = 0;; ++hop) {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl) return makeError(2, "no transfer handle");
        Sink sink;
        sink.limit = options.maximumBytes;
        char errorText[CURL_ERROR_SIZE] = {0};
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, address.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, checkRedirects ? 0L : 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(options.maximumRedirects));
        setCommonOptions(h, caFile, options, sink, errorText);
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maximumBytes));
        if (auto failed = perform(h, sink, errorText, "the document is larger than allowed")) return *failed;
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (checkRedirects && status >= 300 && status < 400) {
            char* next = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
            if (!next) return makeError(4, "HTTP status " + std::to_string(status));
            if (hop >= options.maximumRedirects) return makeError(7, "too many redirects");
            std::string target(next);
            if (!isAllowedURL(target, options.allowedHosts))
                return makeError(6, "a redirect leads to an address that is not allowed");
            address = std::move(target);
            continue;
        }
        if (status < 200 || status >= 300) return makeError(4, "HTTP status " + std::to_string(status));
        return std::move(sink.body);
    }
}

Result<std::string> SecureDownloader::postFile(std::string_view url, const std::vector<std::string>& headerLines,
                                               std::string_view bodyFilePath, const Options& options) {
    if (!isHTTPSURL(url)) return makeError(1, "not an https address");
    if (!isAllowedURL(url, options.allowedHosts)) return makeError(6, "the host is not allowed");
    initializeCurlOnce();

    auto body = openItem(bodyFilePath, O_RDONLY, false);
    if (!body) return makeError(8, "no body file");
    struct stat facts {};
    if (fstat(body->get(), &facts) != 0 || !S_ISREG(facts.st_mode)) return makeError(8, "no body file");
    int bodyFd = body->get();

    std::string caFile;
    UniqueFd caFileHandle;
    if (auto failed = openAuthorities(options, caFileHandle, caFile)) return *failed;

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return makeError(2, "no transfer handle");
    curl_slist* headers = nullptr;
    for (const auto& line : headerLines) headers = curl_slist_append(headers, line.c_str());
    // The body goes at once: no wait for a "100 Continue" that some servers never send.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);

    Sink sink;
    sink.limit = options.maximumBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    const std::string address(url);
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    setCommonOptions(h, caFile, options, sink, errorText);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(facts.st_size));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readFromDescriptor);
    curl_easy_setopt(h, CURLOPT_READDATA, &bodyFd);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    if (auto failed = perform(h, sink, errorText, "the answer is larger than allowed")) return *failed;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) return makeError(4, "HTTP status " + std::to_string(status));
    return std::move(sink.body);
}

}  // namespace platform
