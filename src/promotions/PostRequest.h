#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyList.h"
#include "platform/SecureRandom.h"

// One multipart form posted to the maker's server: named fields of bytes,
// written to a private body file with a boundary that occurs nowhere in the
// data, then streamed over HTTPS without waiting. The answer is read and
// dropped; no outcome reaches the caller.
class PostRequest : public std::enable_shared_from_this<PostRequest> {
public:
    // What is handed to the HTTPS client.
    struct Request {
        std::string url;
        std::vector<std::string> headerLines;  // "Content-Type: ...", "Content-Length: ..."
        std::string bodyFilePath;
        uint64_t contentLength = 0;
        double timeout = 0;
    };

    static constexpr double kTimeout = 60.0;
    // The answer is read up to this size and dropped.
    static constexpr uint64_t kMaximumAnswerBytes = 64 * 1024;
    static constexpr std::string_view kBoundaryAlphabet = "abcdefghijklmnopqrstuvwxyz-0123456789";
    static constexpr size_t kBoundaryLength = 40;
    static constexpr uint64_t kSearchWindowBytes = 4194304;

    static std::shared_ptr<PostRequest> initWithURL(std::optional<std::string> url);
    ~PostRequest();
    PostRequest(const PostRequest&) = delete;
    PostRequest& operator=(const PostRequest&) = delete;

    // A text value is taken as its UTF-8 bytes, data as its bytes; a missing
    // name or value, or a value of another kind, changes nothing. A later
    // value of one name replaces the earlier.
    void addVariableWithNameAndValue(const std::optional<std::string>& name, const platform::PlistValue& value);
    const std::map<std::string, std::string>& variables() const { return m_variables; }

    // Builds the request and sends it on a background queue; returns at
    // once. The object stays alive until the answer (or failure) is in, then
    // its body file goes. Without an address nothing happens.
    void performRequest();

    // The request with a fresh body file (the previous one deleted); nothing
    // without an address.
    std::optional<Request> generateRequest();
    // A random boundary that the form's data does not contain.
    std::string generateUniqueBoundaryForCurrentRequest();
    std::string generateRandomBoundary();
    // Writes the form with the boundary to a new private file; its path, or
    // nothing when it cannot be written.
    std::optional<std::string> generateFileWithPostHTTPBodyWithBoundary(std::string_view boundary);
    void removeFileWithHTTPBody();
    const std::optional<std::string>& bodyFilePath() const { return m_bodyFilePath; }

    // Whether the file holds the bytes, searched in overlapping windows (the
    // window size is a parameter for tests); no for a file that cannot be read.
    static bool isFileContainsData(const std::string& path, std::string_view data,
                                   uint64_t windowBytes = kSearchWindowBytes);
    // A new empty file in the process's private temporary folder, named
    // "tmp-" and random characters; nothing when none can be made.
    static std::optional<std::string> getTempFilePath();
    static std::optional<uint64_t> getSizeOfFile(const std::string& path);

    // Tests: the source of the boundary's characters.
    void setRandomSourceForTesting(platform::UniformRandomSource source) { m_random = std::move(source); }

private:
    explicit PostRequest(std::optional<std::string> url) : m_url(std::move(url)) {}

    std::optional<std::string> m_url;
    std::map<std::string, std::string> m_variables;
    double m_timeout = kTimeout;
    std::optional<std::string> m_bodyFilePath;
    platform::UniformRandomSource m_random = platform::secureUniformRandomSource();
};
