/*
 * Builds a POSIX-domain error with errno as its code. A context "/tmp/a" gives "/tmp/a: " followed
 * by strerror's text, and an empty context gives the text alone.
 */
#include "platform/Error.h"

#include <cstring>

namespace platform {

Error Error::posix(int err, const std::string& context) {
    Error e;
    e.domain = kPosixErrorDomain;
    e.code = err;
    e.message = context.empty() ? std::string(std::strerror(err)) : context + ": " + std::strerror(err);
    return e;
}

}  // namespace platform
