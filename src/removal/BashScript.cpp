/*
 * Runs a script's text building or root-step building on the queue the script allows, and moves an
 * oversized argument list into a NUL-separated file. The bash reader function loads that file back
 * into an array.
 */
#include "removal/BashScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileManagerUtils.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

void BashScript::buildScriptWithCompletion(std::function<void(BashScriptText)> completion) {
    // The strong reference captured in the block keeps the script alive until both the build and
    // its completion have run.
    auto self = shared_from_this();
    auto block = [self, completion = std::move(completion)] {
        BashScriptText text = self->buildScript();
        if (completion) completion(std::move(text));
    };
    if (allowBackgroundBuild()) platform::globalBackgroundQueue()->async(std::move(block));
    else platform::mainQueue().async(std::move(block));
}

void BashScript::buildRootStepsWithCompletion(std::function<void(std::vector<RootStep>)> completion) {
    auto self = shared_from_this();
    auto block = [self, completion = std::move(completion)] {
        std::vector<RootStep> steps = self->buildRootSteps();
        if (completion) completion(std::move(steps));
    };
    if (allowBackgroundBuild()) platform::globalBackgroundQueue()->async(std::move(block));
    else platform::mainQueue().async(std::move(block));
}

platform::Result<void> moveLongArgumentsToFile(BashScriptText& script, std::string_view folder, size_t threshold) {
    size_t total = 0;
    // Each argument counts its length plus one separator; for example, {"ab", "c"} totals 5, so
    // nothing moves under the default threshold.
    for (const auto& a : script.arguments) total += a.size() + 1;
    if (total <= threshold) return {};
    std::string data;
    data.reserve(total);
    for (const auto& a : script.arguments) {
        // NUL is the separator, so an argument holding one could not be split back; it fails with
        // EINVAL before anything is written.
        if (a.find('\0') != std::string::npos) return platform::Error::posix(EINVAL, "argument holds a NUL byte");
        data += a;
        data += '\0';
    }
    std::string logical = platform::appendPathComponent(folder, "arguments-" + randomStringWithLength(12));
    std::string host = platform::toPhysical(logical);
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse an existing name or follow a link
    // placed there.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return platform::Error::posix(errno, logical);
    const char* p = data.data();
    size_t left = data.size();
    while (left) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted writes are retried, and short writes advance the pointer until every
            // byte is out.
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return platform::Error::posix(err, logical);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
    // The arguments are replaced only after the whole write succeeds, so any earlier return leaves
    // them as they were.
    script.arguments = {std::string(kArgumentFileOption), host};
    return {};
}

std::string_view argumentReaderFunction() {
    // mapfile -d '' splits the file on NUL bytes, matching the writer above; any other argument
    // list is copied from the positional parameters.
    return "brisqo_read_arguments() {\n"
           "  if [ $# -eq 2 ] && [ \"$1\" = --brisqo-argument-file ]; then\n"
           "    brisqo_args=()\n"
           "    mapfile -d '' -t brisqo_args < \"$2\"\n"
           "  else\n"
           "    brisqo_args=(\"$@\")\n"
           "  fi\n"
           "}\n";
}
