/*
 * Runs a loopback HTTPS server on one background thread for tests. The constructor makes a P-256
 * key and a self-signed certificate, loads both into a TLS server context, binds a free port and
 * starts serve(). The destructor stops the thread through a self-pipe. serve() accepts one client
 * at a time and hands it to handle(), which reads one request, records its count and any POST
 * body, and replies with the canned Response for its path. The maps are shared between the threads
 * under m_mutex.
 */
#include "support/LocalHTTPSServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace {

// A unique_ptr whose deleter is the C free function itself, held as a stateless type, so no
// deleter object is stored.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// Turns a failed setup step into an exception naming that step.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("LocalHTTPSServer: ") + what);
}

// Supplies only the phrase on the status line; any other status still goes out with its own
// number.
const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

LocalHTTPSServer::LocalHTTPSServer() {
    // A client that hangs up early (a size cap, a refused redirect) must not
    // end the test process when the server writes its answer.
    signal(SIGPIPE, SIG_IGN);
    // Key and self-signed certificate for 127.0.0.1.
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Owned<X509, X509_free> certificate(X509_new());
    // The value 2 marks an X.509 v3 certificate, which the extensions added below need.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Valid from an hour ago to a day ahead, so a small clock difference does not make it not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    // Issuer and subject are both this certificate, since it signs itself.
    X509V3_set_ctx(&v3, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &v3, nid, value));
        check(extension && X509_add_ext(certificate.get(), extension.get(), -1), "extension");
    }
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign");

    Owned<BIO, BIO_free_all> pem(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(pem.get(), certificate.get());
    char* data = nullptr;
    // The data points into the BIO's buffer, so it is copied out before pem frees it.
    const long length = BIO_get_mem_data(pem.get(), &data);
    m_certificatePEM.assign(data, size_t(length));

    m_context = SSL_CTX_new(TLS_server_method());
    check(m_context && SSL_CTX_use_certificate(m_context, certificate.get()) == 1 &&
              SSL_CTX_use_PrivateKey(m_context, key.get()) == 1,
          "context");

    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    check(m_listener >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, read back by getsockname below.
    address.sin_port = 0;
    check(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    check(listen(m_listener, 8) == 0, "listen");
    socklen_t size = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // The pipe lets the destructor wake serve() out of its poll, which has no time-out.
    check(pipe(m_wakePipe) == 0, "pipe");
    m_thread = std::thread([this] { serve(); });
}

LocalHTTPSServer::~LocalHTTPSServer() {
    m_stop = true;
    if (m_wakePipe[1] >= 0) (void)!write(m_wakePipe[1], "x", 1);
    // Joined before the descriptors are closed, so serve() never polls a closed one.
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_listener, m_wakePipe[0], m_wakePipe[1]})
        if (fd >= 0) close(fd);
    SSL_CTX_free(m_context);
}

std::string LocalHTTPSServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LocalHTTPSServer::setResponse(const std::string& path, Response response) {
    std::lock_guard lock(m_mutex);
    m_responses[path] = std::move(response);
}

int LocalHTTPSServer::requestCount(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

int LocalHTTPSServer::totalRequestCount() const {
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (const auto& [path, count] : m_requests) total += count;
    return total;
}

std::vector<LocalHTTPSServer::Post> LocalHTTPSServer::posts(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_posts.find(path);
    return it == m_posts.end() ? std::vector<Post>{} : it->second;
}

void LocalHTTPSServer::serve() {
    while (!m_stop) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // A byte on the wake pipe ends serving even when a connection is waiting.
        if (m_stop || (fds[1].revents & POLLIN)) break;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) continue;
        // A client that stalls must not hang the test.
        timeval timeout{5, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // Clients are handled inline, so another client waits in the backlog of 8 until this one
        // is closed.
        handle(client);
        close(client);
    }
}

void LocalHTTPSServer::handle(int client) {
    Owned<SSL, SSL_free> ssl(SSL_new(m_context));
    SSL_set_fd(ssl.get(), client);
    // A failed handshake, such as a client refusing the certificate, drops the connection without
    // counting a request.
    if (SSL_accept(ssl.get()) != 1) return;
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, or until 64 KiB have been gathered; body
    // bytes read along with the headers stay for the POST body below.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    // "GET /path HTTP/1.1"
    const size_t first = request.find(' ');
    // For "POST /upload HTTP/1.1", first is 4 and second is 12, giving method "POST" and path
    // "/upload"; a query string stays part of the path.
    const size_t second = request.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return;
    const std::string method = request.substr(0, first);
    const std::string path = request.substr(first + 1, second - first - 1);
    const size_t headerEnd = request.find("\r\n\r\n");
    Post post;
    // Header lines start after the request line; each is split at its first colon, the name
    // lower-cased and leading blanks trimmed, and a repeated name keeps its last value.
    for (size_t line = request.find("\r\n") + 2; line < headerEnd;) {
        const size_t end = request.find("\r\n", line);
        const std::string text = request.substr(line, end - line);
        if (const size_t colon = text.find(':'); colon != std::string::npos) {
            std::string name = text.substr(0, colon);
            for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            size_t value = colon + 1;
            while (value < text.size() && text[value] == ' ') ++value;
            post.headers[name] = text.substr(value);
        }
        line = end + 2;
    }
    if (method == "POST") {
        const size_t length = std::stoul(post.headers.count("content-length") ? post.headers["content-length"] : "0");
        // The body starts four bytes past headerEnd, after the blank line.
        post.body = request.substr(headerEnd + 4);
        // Reading stops at the declared length or 16 MiB; whole reads are appended, so a longer
        // body keeps its extra bytes.
        while (post.body.size() < length && post.body.size() < 16 * 1024 * 1024) {
            const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
            // A read error or early close drops the request uncounted and unanswered.
            if (n <= 0) return;
            post.body.append(buffer, size_t(n));
        }
    }
    Response response{404, "not found", {}};
    {
        // The count and POST are recorded before the reply is written, so a test that sees the
        // count rise may not have its answer yet.
        std::lock_guard lock(m_mutex);
        ++m_requests[path];
        if (method == "POST") m_posts[path].push_back(post);
        // The response is copied out so that the write below runs without the lock.
        if (auto it = m_responses.find(path); it != m_responses.end()) response = it->second;
    }
    std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    if (!response.location.empty()) answer += "Location: " + response.location + "\r\n";
    answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    answer += response.body;
    size_t sent = 0;
    while (sent < answer.size()) {
        const int n = SSL_write(ssl.get(), answer.data() + sent, int(answer.size() - sent));
        if (n <= 0) return;
        sent += size_t(n);
    }
    // The close notify is sent only after the whole answer; a failed write skips it.
    SSL_shutdown(ssl.get());
}
