/*
 * Builds and sends a multipart/form-data POST from a map of named byte fields. generateRequest
 * picks a boundary by writing the form once with an empty boundary and searching that probe file
 * for random candidates. It then writes the real body to a fresh temporary file and sets the
 * Content-Type and Content-Length headers. performRequest hands the request to a background queue
 * and keeps the object alive through a shared pointer until the post ends; the destructor deletes
 * the body file.
 */
#include "promotions/PostRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/SecureDownloader.h"

namespace {

// Writes every byte, looping over partial writes and retrying on EINTR; returns false on any other
// error.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

std::shared_ptr<PostRequest> PostRequest::initWithURL(std::optional<std::string> url) {
    // The constructor is private, so std::make_shared cannot reach it. Objects must live in a
    // shared_ptr because performRequest calls shared_from_this.
    return std::shared_ptr<PostRequest>(new PostRequest(std::move(url)));
}

PostRequest::~PostRequest() { removeFileWithHTTPBody(); }

void PostRequest::addVariableWithNameAndValue(const std::optional<std::string>& name,
                                              const platform::PlistValue& value) {
    if (!name) return;
    if (const auto* text = value.asString()) {
        m_variables[*name] = *text;
    } else if (const auto* data = value.asData()) {
        m_variables[*name] = data->bytes;
    }
}

std::optional<std::string> PostRequest::getTempFilePath() {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string folder = platform::temporaryDirectory();
    std::string path = folder + "/tmp-";
    // The file is made by the same call that finds its name free, so no other
    // process can slip one in between; the folder is ours alone anyway.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // Each attempt appends one more character instead of starting over, so the name grows
        // ("tmp-k", then "tmp-k7", and so on) until one is free.
        path += kAlphabet[platform::secureRandomUniform(uint32_t(kAlphabet.size()))];
        auto file = platform::openItem(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, false);
        if (file) return path;
        if (file.error().code != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> PostRequest::getSizeOfFile(const std::string& path) {
    auto info = platform::fileInfo(path, false);
    if (!info || !info->isRegular()) return std::nullopt;
    return info->size;
}

std::optional<std::string> PostRequest::generateFileWithPostHTTPBodyWithBoundary(std::string_view boundary) {
    auto path = getTempFilePath();
    if (!path) return std::nullopt;
    // Reopens the empty file made by getTempFilePath without O_CREAT, so a file that has vanished
    // makes the call fail rather than being made again.
    auto file = platform::openItem(*path, O_WRONLY | O_TRUNC | O_CLOEXEC, false);
    bool ok = bool(file);
    const std::string b(boundary);
    // Example: field "a" holding "x" with boundary "B" gives "--B\r\nContent-Disposition:
    // form-data; name=\"a\"\r\n\r\nx\r\n", and the form ends with "--B--\r\n".
    for (const auto& [name, bytes] : m_variables) {
        if (!ok) break;
        ok = writeAll(file->get(), "--" + b + "\r\n") &&
             writeAll(file->get(), "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n") &&
             writeAll(file->get(), bytes) && writeAll(file->get(), "\r\n");
    }
    ok = ok && writeAll(file->get(), "--" + b + "--\r\n");
    // A partly written file is removed, so a half-finished body is never sent.
    if (!ok) {
        (void)platform::removeItem(*path);
        return std::nullopt;
    }
    return path;
}

void PostRequest::removeFileWithHTTPBody() {
    if (m_bodyFilePath) (void)platform::removeItem(*m_bodyFilePath);
    m_bodyFilePath.reset();
}

bool PostRequest::isFileContainsData(const std::string& path, std::string_view data, uint64_t windowBytes) {
    auto file = platform::openItem(path, O_RDONLY | O_CLOEXEC, false);
    if (!file) return false;
    if (data.empty()) return true;
    // Consecutive windows overlap by twice the pattern, so a pattern across a
    // border lies whole in one of them.
    const uint64_t window = std::max<uint64_t>(windowBytes, 2 * data.size() + 1);
    // Example: a 4194304-byte window and a 40-byte boundary advance 4194224 bytes at each step, so
    // neighbouring windows share 80 bytes.
    const uint64_t step = window - 2 * data.size();
    std::string buffer(window, '\0');
    for (uint64_t offset = 0;; offset += step) {
        size_t filled = 0;
        while (filled < window) {
            // pread reads at absolute offsets, so no seek is needed.
            const ssize_t n = ::pread(file->get(), buffer.data() + filled, window - filled, off_t(offset + filled));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            filled += size_t(n);
        }
        if (filled == 0) return false;
        if (std::string_view(buffer.data(), filled).find(data) != std::string_view::npos) return true;
        if (filled < window) return false;  // the end of the file was in this window
    }
}

std::string PostRequest::generateRandomBoundary() {
    std::string boundary;
    for (size_t i = 0; i < kBoundaryLength; ++i)
        boundary += kBoundaryAlphabet[m_random(uint32_t(kBoundaryAlphabet.size())) % kBoundaryAlphabet.size()];
    return boundary;
}

std::string PostRequest::generateUniqueBoundaryForCurrentRequest() {
    // The probe is the form written with an empty boundary, so every field's name and bytes are in
    // it; a candidate absent from the probe appears in the real body only where it is written as
    // the boundary.
    auto probe = generateFileWithPostHTTPBodyWithBoundary("");
    std::string candidate = generateRandomBoundary();
    // When the probe cannot be written, the candidate is used unchecked.
    if (!probe) return candidate;
    while (isFileContainsData(*probe, candidate)) candidate = generateRandomBoundary();
    (void)platform::removeItem(*probe);
    return candidate;
}

std::optional<PostRequest::Request> PostRequest::generateRequest() {
    if (!m_url) return std::nullopt;
    Request request;
    request.url = *m_url;
    request.timeout = m_timeout;
    const std::string boundary = generateUniqueBoundaryForCurrentRequest();
    request.headerLines.push_back("Content-Type: multipart/form-data; charset=utf-8; boundary=" + boundary);
    // The new body is made before the old one goes, so it can never take the
    // old file's freed name.
    auto fresh = generateFileWithPostHTTPBodyWithBoundary(boundary);
    removeFileWithHTTPBody();
    m_bodyFilePath = std::move(fresh);
    if (!m_bodyFilePath) return std::nullopt;
    request.bodyFilePath = *m_bodyFilePath;
    // A size that cannot be read gives a Content-Length of 0.
    request.contentLength = getSizeOfFile(*m_bodyFilePath).value_or(0);
    request.headerLines.push_back("Content-Length: " + std::to_string(request.contentLength));
    return request;
}

void PostRequest::performRequest() {
    auto request = generateRequest();
    if (!request) return;
    auto self = shared_from_this();
    // The lambda holds a copy of the shared pointer, so the object lives on after the caller drops
    // its own.
    platform::globalBackgroundQueue()->async([self, request = std::move(*request)]() mutable {
        auto options = PromoSettings::shared().downloadOptions(kMaximumAnswerBytes, long(request.timeout));
        // The answer is of no use to the program: read (bounded) and dropped.
        (void)platform::SecureDownloader::postFile(request.url, request.headerLines, request.bodyFilePath, options);
        // The request lets itself go on the main queue, where its body file is deleted.
        platform::mainQueue().async([self = std::move(self)] { (void)self; });
    });
}
