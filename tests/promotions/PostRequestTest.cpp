/*
 * Tests that PostRequest builds a multipart/form-data body in a private temporary file, with a
 * boundary that does not occur in the data and a matching Content-Length header. They also check
 * that only named text or byte values become form fields, and that the boundary search finds a
 * pattern wherever it lies in the file. Further tests check that a POST reaches only HTTPS
 * addresses on the allowed hosts, that the body file is removed once the answer arrives, and that
 * a POST never follows a redirect. Each test uses PromoFixture's local server.
 */
#include "promotions/PostRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/SecureDownloader.h"
#include "promotions/PromoTestSupport.h"

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Draws the characters of the given boundaries one after the other.
platform::UniformRandomSource drawing(std::vector<std::string> boundaries) {
    // Shared pointers keep the text and the position alive in every copy of the returned callable,
    // so successive draws go on from where the last one stopped.
    auto text = std::make_shared<std::string>();
    for (const auto& b : boundaries) *text += b;
    auto next = std::make_shared<size_t>(0);
    return [text, next](uint32_t) -> uint32_t {
        // Wraps around with the modulo, so a single 40-character boundary repeats forever. The
        // argument, presumably the range, is ignored because each character's index in
        // kBoundaryAlphabet is returned directly.
        const char c = (*text)[(*next)++ % text->size()];
        return uint32_t(PostRequest::kBoundaryAlphabet.find(c));
    };
}

// Returns what follows "Name: " on the first header line with that prefix. It returns an empty
// string when no line matches.
std::string headerValue(const PostRequest::Request& request, std::string_view name) {
    for (const auto& line : request.headerLines)
        if (line.rfind(std::string(name) + ": ", 0) == 0) return line.substr(name.size() + 2);
    return {};
}

using PostRequestTest = PromoFixture;

// Traces the body length: "--" plus the 40-character boundary plus CRLF is 44, the disposition
// line plus a blank line adds 47 (91), "abc" with CRLF reaches 96, and the closing "--", boundary,
// "--" and CRLF end at 142.
TEST_F(PostRequestTest, AOneFieldFormHasExactlyTheMultipartBytesAndItsLength) {
    const std::string boundary(40, 'q');
    auto request = PostRequest::initWithURL(server.url("/form"));
    request->setRandomSourceForTesting(drawing({boundary}));
    request->addVariableWithNameAndValue("data", platform::PlistValue("abc"));
    auto generated = request->generateRequest();
    ASSERT_TRUE(generated);
    const std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\nabc\r\n--" +
                                 boundary + "--\r\n";
    EXPECT_EQ(contentsOf(generated->bodyFilePath), expected);
    EXPECT_EQ(generated->contentLength, 142u);
    EXPECT_EQ(headerValue(*generated, "Content-Length"), "142");
    EXPECT_EQ(headerValue(*generated, "Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + boundary);
    EXPECT_EQ(generated->timeout, 60.0);
    // The body lives in the process's private folder, readable by us alone.
    EXPECT_EQ(generated->bodyFilePath.rfind(platform::temporaryDirectory() + "/tmp-", 0), 0u);
    struct stat facts {};
    ASSERT_EQ(::stat(generated->bodyFilePath.c_str(), &facts), 0);
    // No permission bit is set for group or others.
    EXPECT_EQ(facts.st_mode & 0077, 0u);
    // A new body replaces the old file.
    const std::string first = generated->bodyFilePath;
    // Generating again must delete the earlier body file rather than leave it behind.
    ASSERT_TRUE(request->generateRequest());
    EXPECT_FALSE(platform::fileExists(first));
}

TEST_F(PostRequestTest, ABoundaryThatOccursInTheDataIsDrawnAgain) {
    const std::string taken(40, 'a');
    const std::string free(40, 'b');
    auto request = PostRequest::initWithURL(server.url("/form"));
    // The first two drawn boundaries consist of 'a's and occur inside the data "x…y", so each must
    // be rejected. Only the third draw, of 'b's, is accepted.
    request->setRandomSourceForTesting(drawing({taken, taken, free}));
    request->addVariableWithNameAndValue("data", platform::PlistData{"x" + taken + "y"});
    auto names = [] {
        auto list = platform::contentsOfDirectory(platform::temporaryDirectory());
        return list ? list.value() : std::vector<std::string>{"?"};
    };
    // Snapshots the temporary folder so a leftover probe file would show up as a difference.
    const auto before = names();
    EXPECT_EQ(request->generateUniqueBoundaryForCurrentRequest(), free);
    // The probe body is gone once a boundary is chosen.
    EXPECT_EQ(names(), before);
}

// Integers, arrays, null values and unnamed values are all dropped. A second value under the same
// name replaces the first, whether it is text or raw bytes.
TEST_F(PostRequestTest, OnlyNamedTextOrBytesJoinTheForm) {
    auto request = PostRequest::initWithURL(server.url("/form"));
    request->addVariableWithNameAndValue("data", platform::PlistValue("first"));
    request->addVariableWithNameAndValue("data", platform::PlistValue(int64_t(7)));
    request->addVariableWithNameAndValue("data", platform::PlistValue(platform::PlistArray{}));
    request->addVariableWithNameAndValue("data", platform::PlistValue());
    request->addVariableWithNameAndValue(std::nullopt, platform::PlistValue("lost"));
    EXPECT_EQ(request->variables(), (std::map<std::string, std::string>{{"data", "first"}}));
    request->addVariableWithNameAndValue("data", platform::PlistData{"second"});
    EXPECT_EQ(request->variables(), (std::map<std::string, std::string>{{"data", "second"}}));
    // Without an address there is no request.
    EXPECT_FALSE(PostRequest::initWithURL(std::nullopt)->generateRequest());
}

TEST_F(PostRequestTest, TheSearchFindsAPatternAcrossEveryWindowBorder) {
    const std::string pattern = "BOUNDARY";
    // Consecutive windows overlap by twice the pattern length, so they advance 16 bytes at a time.
    const uint64_t window = 32;  // steps of 32 - 2 * 8 = 16 bytes
    const std::string path = platform::temporaryDirectory() + "/search-probe";
    // The offsets are chosen so the pattern straddles the 16-byte steps (12, 14, 28, 29) or ends
    // at the file's last byte (92). Each found case is followed by a near miss with the last
    // letter changed, which must not match.
    for (size_t at : {size_t(0), size_t(12), size_t(14), size_t(20), size_t(28), size_t(29), size_t(92)}) {
        std::string text(100, '.');
        text.replace(at, pattern.size(), pattern);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        EXPECT_TRUE(PostRequest::isFileContainsData(path, pattern, window)) << "at " << at;
        text.replace(at, pattern.size(), "BOUNDARX");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(PostRequest::isFileContainsData(path, pattern, window)) << "at " << at;
    }
    // A file that cannot be opened counts as not containing the pattern.
    EXPECT_FALSE(PostRequest::isFileContainsData(path + "-missing", pattern, window));
    (void)platform::removeItem(path);
}

TEST_F(PostRequestTest, ThePostReachesTheServerAndTheBodyFileGoesAfterTheAnswer) {
    auto request = PostRequest::initWithURL(server.url("/form"));
    request->addVariableWithNameAndValue("data", platform::PlistValue("{\"a\":1}"));
    // The weak pointer shows when whatever keeps the request alive during the transfer has let go.
    // That happens only after the answer has been handled.
    std::weak_ptr<PostRequest> alive = request;
    request->performRequest();
    const std::string bodyFile = *request->bodyFilePath();
    request.reset();
    // Waits up to 30 for the request to be released; the body file must be deleted by then.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return alive.expired(); }, 30));
    EXPECT_FALSE(platform::fileExists(bodyFile));
    const auto posts = server.posts("/form");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("\r\n\r\n{\"a\":1}\r\n"), std::string::npos);
    // The declared length must equal the bytes the server actually received.
    EXPECT_EQ(posts[0].headers.at("content-length"), std::to_string(posts[0].body.size()));
    EXPECT_EQ(posts[0].headers.count("cookie"), 0u);
}

TEST_F(PostRequestTest, AnAddressOutsideTheAllowedHostsOrWithoutHTTPSIsNeverAsked) {
    for (std::string url : {server.url("/form").replace(0, 5, "http"),
                            std::string("https://localhost:") + std::to_string(server.port()) + "/form"}) {
        auto request = PostRequest::initWithURL(url);
        request->addVariableWithNameAndValue("data", platform::PlistValue("x"));
        std::weak_ptr<PostRequest> alive = request;
        request->performRequest();
        request.reset();
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return alive.expired(); }, 30));
    }
    EXPECT_EQ(server.totalRequestCount(), 0);
}

}  // namespace

namespace {

TEST_F(PostRequestTest, APostNeverFollowsARedirect) {
    // The 302 answer's location points at /form on the same server, so following it would register
    // a request there.
    server.setResponse("/moved", {302, "", server.url("/form")});
    const std::string body = platform::temporaryDirectory() + "/redirect-body";
    std::ofstream(body, std::ios::binary) << "x";
    auto answer = platform::SecureDownloader::postFile(server.url("/moved"), {"Content-Type: text/plain"}, body,
                                                       PromoSettings::shared().downloadOptions(1024, 10));
    EXPECT_FALSE(answer);
    EXPECT_EQ(server.requestCount("/moved"), 1);
    EXPECT_EQ(server.requestCount("/form"), 0);
    (void)platform::removeItem(body);
}

}  // namespace
