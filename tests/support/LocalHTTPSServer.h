#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

// A tiny HTTPS server for tests: 127.0.0.1 on a free port, a self-signed
// certificate made when it starts (for the address 127.0.0.1), one
// connection at a time, canned answers by path; POST bodies are kept.
class LocalHTTPSServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location;  // for redirects
    };

    LocalHTTPSServer();
    ~LocalHTTPSServer();
    LocalHTTPSServer(const LocalHTTPSServer&) = delete;
    LocalHTTPSServer& operator=(const LocalHTTPSServer&) = delete;

    uint16_t port() const { return m_port; }
    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path) const;
    // The certificate to trust, PEM.
    const std::string& certificatePEM() const { return m_certificatePEM; }

    void setResponse(const std::string& path, Response response);
    // Requests of any method seen for the path.
    int requestCount(const std::string& path) const;
    // Requests of any method seen for every path.
    int totalRequestCount() const;

    struct Post {
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    // The POST requests seen for the path, oldest first.
    std::vector<Post> posts(const std::string& path) const;

private:
    void serve();
    void handle(int client);

    SSL_CTX* m_context = nullptr;
    std::string m_certificatePEM;
    int m_listener = -1;
    int m_wakePipe[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, Response> m_responses;
    std::map<std::string, int> m_requests;
    std::map<std::string, std::vector<Post>> m_posts;
    std::thread m_thread;
};
