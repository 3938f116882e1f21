#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

// Loads a document over HTTPS with libcurl, synchronously (callers run it on
// a background queue). Only https addresses are followed, for the first
// request and every redirect; the server's certificate is verified; the
// transfer is bounded in time and in size, and given up (an error) as soon as
// the program quits, so that the quit never waits for the network.
namespace platform {

class SecureDownloader {
public:
    struct Options {
        uint64_t maximumBytes = 1024 * 1024;
        long connectTimeoutSeconds = 15;
        long timeoutSeconds = 60;
        int maximumRedirects = 5;
        // A PEM file (logical path) of the authorities to trust in place of
        // the system's; nothing: the system's.
        std::optional<std::string> caFile;
        // Host names (compared without regard to case) that the first request
        // and every redirect may go to; empty: any host.
        std::vector<std::string> allowedHosts;
    };

    // The body of a 2xx answer, or an error (domain "SecureDownloader").
    static Result<std::string> fetch(std::string_view url, const Options& options);

    // Posts the bytes of a file (logical path, read through one open
    // descriptor) with the given header lines ("Name: value"). The same
    // https-only rule, host list, certificate check and time limits as a
    // fetch; redirects are never followed (one is an error) and no cookies are
    // sent or kept. The answer is read up to maximumBytes and handed back.
    static Result<std::string> postFile(std::string_view url, const std::vector<std::string>& headerLines,
                                        std::string_view bodyFilePath, const Options& options);

    // An absolute https address with a host.
    static bool isHTTPSURL(std::string_view url);
    // The host of an absolute https address, in lower case; nothing otherwise.
    static std::optional<std::string> httpsHost(std::string_view url);
    // An https address whose host is in the list (any host when it is empty).
    static bool isAllowedURL(std::string_view url, const std::vector<std::string>& allowedHosts);
};

}  // namespace platform
