/*
 * Runs a narrow, line-exact subset of AppleScript. Parser turns the program's lines into a tree of
 * run, try, tell, timeout and statement nodes. Interpreter::check matches every statement against
 * the patterns of its enclosing application before run executes anything. Statements act through
 * the platform layer (file flags, trash, login items) or only log what they would do. A
 * SyntaxError is reported as -2741, while a ScriptError works like a runtime error: a try turns it
 * into a QVERROR record, otherwise it ends the run with an "execution error" line and status 1.
 */
#include "OsaScript.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "Shims.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"

namespace shims {

namespace {

// A runtime error with its AppleScript number, such as -1728; inside a try it becomes an error
// record, outside one it stops the run.
struct ScriptError {
    int number;
    std::string message;
};

// The script does not have an accepted form; it is always reported as error -2741.
struct SyntaxError {
    std::string message;
};

enum class Kind { Run, Try, Tell, Timeout, Statement };

struct Node {
    Kind kind = Kind::Statement;
    // For a Tell node, text is the captured application name (e.g. "Finder"), not the whole line.
    std::string text;  // the statement line, or the application of a tell
    std::vector<Node> body;
};

// An error record on standard error, as the trap's log line writes it, which
// the program reads (BashTaskExecutionResult): its head, the message on one
// line, its end. A message can name a file given as an argument: escaped, it
// stays on its line and cannot drive the reader's terminal.
std::string errorRecord(int number, const std::string& message) {
    // For example, errorRecord(-1728, "x") gives "QVERROR;1;-1728\nx\nQVERROREND\n".
    return "QVERROR;1;" + std::to_string(number) + "\n" + platform::escapedForTerminal(message) + "\nQVERROREND\n";
}

// The only error handler a try may have: these five lines, exactly and in this order. The first
// line also marks where the try's body ends.
const std::string kTrap[] = {
    "on error errorMessage number errorNumber",
    "   log (\"QVERROR;1;\" & errorNumber & \"",
    "\" & errorMessage & \"",
    "QVERROREND\")",
    "end try",
};

class Parser {
public:
    // Lines are compared whole with no trimming, so an indented line or one ending in a carriage
    // return is treated as a plain statement, which check then rejects.
    explicit Parser(const std::string& program) {
        std::string line;
        std::istringstream in(program);
        while (std::getline(in, line)) m_lines.push_back(line);
    }

    std::vector<Node> parseAll() {
        auto nodes = parseUntil("");
        if (m_pos != m_lines.size()) throw SyntaxError{"unexpected line: " + m_lines[m_pos]};
        return nodes;
    }

private:
    // Consumes lines up to and including end. For a try it stops before the trap's first line,
    // leaving all five trap lines for the Try branch to verify. An end marker of another block,
    // e.g. "end timeout" inside a run, is read as a statement and is rejected later by check.
    std::vector<Node> parseUntil(const std::string& end) {
        std::vector<Node> nodes;
        // Only these three names open a tell block; a tell of any other application falls through
        // to a statement and fails check.
        static const std::regex tell(R"re(tell application "(Finder|System Events|System Preferences)")re");
        static const std::regex timeout(R"re(with timeout of [0-9]+ seconds)re");
        while (m_pos < m_lines.size()) {
            const std::string& line = m_lines[m_pos];
            if (line == kTrap[0]) {
                if (end != kTrap[0]) throw SyntaxError{"an error handler outside try"};
                return nodes;  // the try reads the trap itself
            }
            if (!end.empty() && line == end) {
                ++m_pos;
                return nodes;
            }
            ++m_pos;
            std::smatch m;
            Node node;
            if (line == "on run argv") {
                node.kind = Kind::Run;
                node.body = parseUntil("end run");
            } else if (line == "try") {
                node.kind = Kind::Try;
                node.body = parseUntil(kTrap[0]);
                // After the body, the next five lines must equal kTrap one by one, "end try" being
                // the last; a missing or altered handler line throws here.
                for (const auto& expected : kTrap) {
                    if (m_pos >= m_lines.size() || m_lines[m_pos] != expected)
                        throw SyntaxError{"the error handler is not the expected one"};
                    ++m_pos;
                }
            } else if (std::regex_match(line, m, tell)) {
                node.kind = Kind::Tell;
                node.text = m[1];
                node.body = parseUntil("end tell");
            } else if (std::regex_match(line, timeout)) {
                node.kind = Kind::Timeout;
                node.body = parseUntil("end timeout");
            } else {
                node.kind = Kind::Statement;
                node.text = line;
            }
            nodes.push_back(std::move(node));
        }
        // The lines ran out while a block was still open, e.g. "on run argv" without "end run".
        if (!end.empty()) throw SyntaxError{"expected \"" + end + "\" but found the end of the script"};
        return nodes;
    }

    std::vector<std::string> m_lines;
    size_t m_pos = 0;
};

// A function-local static so the list set by denyAutomationForTesting is kept; each Interpreter
// copies it when built, so later changes do not reach an existing interpreter.
std::vector<std::string>& deniedForTesting() {
    static std::vector<std::string> denied;
    return denied;
}

class Interpreter {
public:
    explicit Interpreter(const std::vector<std::string>& argv) : m_argv(argv), m_denied(deniedForTesting()) {}

    // application is empty at top level and holds the tell's name inside one. The nesting rules (a
    // run handler only at top level, no tell inside a tell, a timeout only inside a tell) are
    // checked only here, so statements before a misplaced block have already taken effect when the
    // SyntaxError ends the run.
    void run(const std::vector<Node>& nodes, const std::string& application) {
        for (const auto& node : nodes) {
            switch (node.kind) {
                case Kind::Run:
                    if (!application.empty()) throw SyntaxError{"a run handler inside tell"};
                    run(node.body, application);
                    break;
                case Kind::Try:
                    // Only ScriptError is caught: a SyntaxError escapes the try and ends the whole
                    // run.
                    try {
                        run(node.body, application);
                    } catch (const ScriptError& e) {
                        // What the trap's log line writes: a record on standard error.
                        m_err += errorRecord(e.number, e.message);
                    }
                    break;
                case Kind::Tell:
                    if (!application.empty()) throw SyntaxError{"a tell inside tell"};
                    // A denied application fails with -1743 before any statement of its body runs.
                    for (const auto& d : m_denied)
                        if (d == node.text)
                            throw ScriptError{-1743, "Not authorized to send Apple events to " + node.text + "."};
                    run(node.body, node.text);
                    break;
                case Kind::Timeout:
                    if (application.empty()) throw SyntaxError{"timeout outside tell"};
                    run(node.body, application);
                    break;
                case Kind::Statement: statement(node.text, application); break;
            }
        }
    }

    // Checks every statement's form before anything runs.
    void check(const std::vector<Node>& nodes, const std::string& application) {
        for (const auto& node : nodes) {
            if (node.kind == Kind::Statement) {
                if (!isKnownStatement(node.text, node.kind == Kind::Tell ? node.text : application))
                    throw SyntaxError{"not a statement this system runs: " + node.text};
            } else {
                // Tracks the enclosing application as run does, so each statement is matched
                // against its own tell's patterns; at top level no statement matches.
                check(node.body, node.kind == Kind::Tell ? node.text : application);
            }
        }
    }

    std::string m_out, m_err;

private:
    // Each regex must match the whole line; "activate" is accepted in all three applications.
    static bool isKnownStatement(const std::string& line, const std::string& application) {
        static const std::regex finder(
            R"re(set filesToDelete to \{\}|set posixFile to \(item [0-9]+ of argv\) as POSIX file|set fItem to item posixFile|set locked of fItem to false|set end of filesToDelete to posixFile|set result to delete filesToDelete|activate|(reveal|open) \(\(item [0-9]+ of argv\) as POSIX file\))re");
        static const std::regex events(
            R"re(delete login item \(item [0-9]+ of argv\)|get the (name|properties) of every login item|activate)re");
        static const std::regex preferences(R"re(activate|(set current pane to|reveal) pane id \(item [0-9]+ of argv\)|reveal anchor "startupItemsPref" of pane id "com\.apple\.preferences\.users")re");
        if (application == "Finder") return std::regex_match(line, finder);
        if (application == "System Events") return std::regex_match(line, events);
        if (application == "System Preferences") return std::regex_match(line, preferences);
        return false;
    }

    // Takes the first "item N of argv" in the line, counting from 1. With argv {"a","b"}, "item 2
    // of argv" gives "b" and "item 3 of argv" throws -1728. The returned reference points into the
    // caller's vector.
    const std::string& item(const std::string& line) {
        static const std::regex re(R"re(item ([0-9]+) of argv)re");
        std::smatch m;
        if (!std::regex_search(line, m, re)) throw SyntaxError{"no item in " + line};
        size_t n = std::strtoul(m[1].str().c_str(), nullptr, 10);
        if (n < 1 || n > m_argv.size())
            throw ScriptError{-1728, "Can’t get item " + m[1].str() + " of the arguments."};
        return m_argv[n - 1];
    }

    void statement(const std::string& line, const std::string& application) {
        if (line == "activate") return;
        if (application == "Finder") return finderStatement(line);
        if (application == "System Events") return eventsStatement(line);
        if (application == "System Preferences") {
            // Nothing is changed in System Preferences: the line is only logged, with the argument
            // as the path when the line refers to argv.
            logAction("osascript", "System Preferences: " + line, line.find("argv") != std::string::npos ? item(line) : "");
            return;
        }
        throw SyntaxError{"a statement outside tell"};
    }

    // Statements share state and depend on order. "set posixFile" sets m_posixFile, "set fItem"
    // copies it only if that file exists, and "set locked" and "set end of filesToDelete" need
    // those values first, failing with -2753 otherwise.
    void finderStatement(const std::string& line) {
        if (line == "set filesToDelete to {}") {
            m_filesToDelete.clear();
        } else if (line.rfind("set posixFile to", 0) == 0) {
            m_posixFile = logicalPathOf(item(line));
        } else if (line == "set fItem to item posixFile") {
            if (!m_posixFile || !platform::fileInfo(*m_posixFile, false))
                throw ScriptError{-1728, "Can’t get item of the POSIX file."};
            m_fItem = m_posixFile;
        } else if (line == "set locked of fItem to false") {
            if (!m_fItem) throw ScriptError{-2753, "The variable fItem is not defined."};
            auto flags = platform::fileFlags(*m_fItem, false);
            if (!flags) throw ScriptError{-1728, "Can’t get the item."};
            // Only the user-immutable flag is cleared; every other flag is written back unchanged.
            if (auto r = platform::setFileFlags(*m_fItem, *flags & ~platform::kUserImmutableFlag, false); !r)
                throw ScriptError{-10004, "A privilege violation occurred."};
        } else if (line == "set end of filesToDelete to posixFile") {
            if (!m_posixFile) throw ScriptError{-2753, "The variable posixFile is not defined."};
            m_filesToDelete.push_back(*m_posixFile);
        } else if (line == "set result to delete filesToDelete") {
            // Items go one by one into the home folder's .Trash, and the first failure stops the
            // loop, leaving later items untouched. ENOENT maps to -1728, EPERM and EACCES to
            // -10004 "locked", and anything else to -10000.
            std::string trash = platform::appendPathComponent(platform::homeDirectory(), ".Trash");
            for (const auto& path : m_filesToDelete) {
                auto r = platform::trashItem(path, trash);
                if (!r) {
                    int64_t code = r.error().code;
                    if (code == ENOENT) throw ScriptError{-1728, "Can’t get the item to delete."};
                    if (code == EPERM || code == EACCES)
                        throw ScriptError{-10004, "The item “" + platform::lastPathComponent(path) + "” is locked."};
                    throw ScriptError{-10000, r.error().message};
                }
                logAction("osascript", "trash", *r);
            }
        } else if (line.rfind("reveal", 0) == 0) {
            logAction("osascript", "reveal", logicalPathOf(item(line)));
        } else if (line.rfind("open", 0) == 0) {
            logAction("osascript", "open", logicalPathOf(item(line)));
        }
    }

    void eventsStatement(const std::string& line) {
        // A fresh snapshot is taken for each statement, so it reflects removals made by earlier
        // lines.
        auto items = platform::sessionLoginItemsSnapshot();
        if (!items) throw ScriptError{-10000, items.error().message};
        if (line == "get the name of every login item" || line == "get the properties of every login item") {
            std::string names;
            // "name" and "properties" both print the display names on one line joined by ", ",
            // e.g. "A, B".
            for (const auto& i : *items) names += (names.empty() ? "" : ", ") + i.displayName;
            m_out += names + "\n";
            return;
        }
        const std::string& name = item(line);
        bool found = false;
        // Every login item with that display name is removed, duplicates included; if none
        // matches, -1728 follows.
        for (const auto& i : *items) {
            if (i.displayName != name) continue;
            found = true;
            if (auto r = platform::removeSessionLoginItem(i.uniqueID); !r) throw ScriptError{-10000, r.error().message};
        }
        if (!found) throw ScriptError{-1728, "Can’t get login item \"" + name + "\"."};
    }

    // A reference to the caller's arguments: the Interpreter must not outlive that vector.
    const std::vector<std::string>& m_argv;
    std::vector<std::string> m_denied;
    std::optional<std::string> m_posixFile, m_fItem;
    std::vector<std::string> m_filesToDelete;
};

}  // namespace

OsaResult runAppleScript(const std::string& program, const std::vector<std::string>& argv) {
    OsaResult result;
    Interpreter interpreter(argv);
    std::vector<Node> nodes;
    try {
        // Parsing and checking finish before anything runs, so a malformed script changes nothing
        // and returns only the -2741 record with status 1.
        nodes = Parser(program).parseAll();
        interpreter.check(nodes, "");
    } catch (const SyntaxError& e) {
        result.standardError = errorRecord(-2741, e.message);
        result.status = 1;
        return result;
    }
    try {
        interpreter.run(nodes, "");
    } catch (const ScriptError& e) {
        interpreter.m_err +=
            "execution error: " + platform::escapedForTerminal(e.message) + " (" + std::to_string(e.number) + ")\n";
        result.status = 1;
    } catch (const SyntaxError& e) {
        interpreter.m_err += errorRecord(-2741, e.message);
        result.status = 1;
    }
    // Output and records written before an error are kept, so a caller sees the effects of any
    // statements that ran before the failure.
    result.standardOutput = interpreter.m_out;
    result.standardError = interpreter.m_err;
    return result;
}

// osascript [-] [argument ...]: the program comes from standard input.
int osascriptMain(const std::vector<std::string>& args, const std::string& program) {
    std::vector<std::string> argv = args;
    // Only the form "osascript - args..." is accepted; the words after "-" become the script's
    // argv, and any other argument is refused with a -2741 record.
    if (!argv.empty() && argv[0] == "-") argv.erase(argv.begin());
    else if (!argv.empty()) {
        std::cerr << "QVERROR;1;-2741\nonly a program on standard input runs here\nQVERROREND\n";
        return 1;
    }
    OsaResult r = runAppleScript(program, argv);
    std::cout << r.standardOutput << std::flush;
    std::cerr << r.standardError << std::flush;
    return r.status;
}

// Affects only Interpreters built after the call, because each one copies the list when it is
// constructed.
void denyAutomationForTesting(std::vector<std::string> applications) { deniedForTesting() = std::move(applications); }

}  // namespace shims
