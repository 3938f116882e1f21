#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// A failure as a value: the domain that raised it, a code within that domain
// and a message for people. POSIX failures use the domain "NSPOSIXErrorDomain"
// and errno as the code, so callers can test for permission errors (1, 13).
struct Error {
    std::string domain;
    int64_t code = 0;
    std::string message;
    std::shared_ptr<const Error> underlying;

    static Error posix(int err, const std::string& context);
};

inline constexpr const char* kPosixErrorDomain = "NSPOSIXErrorDomain";

// Either a value or an error. Result<void> carries only success or an error.
template <class T>
class Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}
    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_v); }
    const T& value() const { return std::get<0>(m_v); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

}  // namespace platform
