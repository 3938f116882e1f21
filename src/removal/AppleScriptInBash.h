#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Builds bash texts that feed AppleScript to osascript through a quoted
// here-document ('EOF': the shell expands nothing inside it). Values reach
// the AppleScript as osascript arguments: an argument here-document opens
// with "osascript - ARGS << 'EOF'" and a run handler ("on run argv"), and
// the lines name the values as "item N of argv". Every operation appends
// whole lines; nothing is rewritten.
class AppleScriptInBash {
public:
    using Body = std::function<void(AppleScriptInBash&)>;

    // A builder appending to a text shared with its creator.
    explicit AppleScriptInBash(std::shared_ptr<std::string> text);

    // A new text: the here-document opening, the body, "EOF".
    static std::string hereDocumentWithBody(const Body& body);
    // The same with a run handler, osascript receiving the shell words
    // `shellArguments` (for instance "\"${brisqo_args[@]:0:2}\"") as argv.
    static std::string hereDocumentWithArguments(std::string_view shellArguments, const Body& body);

    const std::string& str() const { return *m_str; }

    void tryBlock(const Body& body);
    void tellFinder(const Body& body);
    void tellSystemPreferences(const Body& body);
    void tellSystemEvents(const Body& body);
    void activate();
    void addLine(std::string_view line);

    void beginHereDocument();
    void beginHereDocumentWithArguments(std::string_view shellArguments);
    void endHereDocument();  // closes the run handler first when one is open
    void beginTry();
    void beginTellFinder();
    void endTell();
    void endTryWithErrorTrap();

    // The here-document argument words for the items [first, first + count)
    // of the script's array brisqo_args.
    static std::string argumentSlice(size_t first, size_t count);

private:
    void appendFragment(std::string_view base64);
    std::shared_ptr<std::string> m_str;
    bool m_runHandlerOpen = false;
};
