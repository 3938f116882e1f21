#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "removal/RootHelperProtocol.h"

// A script's text and the values it works on. The text is fixed by the script
// class and names its values only as positional parameters; the values (paths,
// process ids, names) travel as the argument list, never as text.
struct BashScriptText {
    std::string text;
    std::vector<std::string> arguments;

    bool operator==(const BashScriptText&) const = default;
};

class BashScript;

// One step of a task that needs administrator rights: a typed request to the
// privileged helper, or (for a compound's child that needs no rights) a
// script the user runs himself.
struct RootStep {
    std::optional<RootHelperProtocol::Request> request;
    std::shared_ptr<BashScript> userScript;
};

// One shell task to run (killing processes, clearing flags, moving to the
// Trash, knowledge-base scripts, AppleScript chores). It knows whether it must
// run as root and whether its text may be built away from the main queue, and
// builds its text on demand (possibly reading the file system at that moment).
// Script objects are made with std::make_shared.
class BashScript : public std::enable_shared_from_this<BashScript> {
public:
    virtual ~BashScript() = default;
    virtual bool requireAdminPrivileges() const = 0;
    virtual bool allowBackgroundBuild() const = 0;
    virtual BashScriptText buildScript() = 0;
    // Text that names macOS paths literally (the knowledge base's scripts):
    // under a virtual root it runs where only the root tree is writable; run
    // as root at the machine's own root, where only a Mac's own folders are
    // (RootConfinement).
    virtual bool confineToRoot() const { return false; }
    // What a script that requires administrator rights asks of root: typed
    // requests (never script text), built when the task starts and, like the
    // text, possibly reading the file system then. Nothing: the script has
    // no privileged form and its task is not performed.
    virtual std::vector<RootStep> buildRootSteps() { return {}; }

    // Returns at once; builds on the global background queue (or the main
    // queue when background building is not allowed) and calls the completion
    // there with the result. The script object is kept alive until then.
    void buildScriptWithCompletion(std::function<void(BashScriptText)> completion);
    // The same for buildRootSteps.
    void buildRootStepsWithCompletion(std::function<void(std::vector<RootStep>)> completion);
};

// Argument lists longer than one command line comfortably holds (this many
// bytes) go through a NUL-separated file that the script reads into an array.
inline constexpr size_t kArgumentFileThreshold = 256 * 1024;
inline constexpr std::string_view kArgumentFileOption = "--brisqo-argument-file";

// When the arguments exceed the threshold, writes them NUL-separated into a new
// file (mode 0600) inside `folder` (a logical path of a private folder) and
// replaces them with the option and that file's host path.
platform::Result<void> moveLongArgumentsToFile(BashScriptText& script, std::string_view folder,
                                               size_t threshold = kArgumentFileThreshold);

// Bash text shared by the scripts: `brisqo_read_arguments "$@"` fills the
// array brisqo_args from the positional parameters or from an argument file.
std::string_view argumentReaderFunction();
