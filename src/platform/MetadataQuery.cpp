#include "platform/MetadataQuery.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/ListedFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace platform {

namespace {

// ---- the walk ------------------------------------------------------------------

// Folders the index leaves out: the system's private and pseudo folders (and
// the Linux ones, for a root that is this machine's own "/").
constexpr std::string_view kLeftOutFolders[] = {
    "/System/Volumes", "/private", "/dev",  "/cores", "/usr", "/bin",  "/sbin",       "/etc",  "/tmp",
    "/var",            "/proc",    "/sys",  "/run",   "/boot", "/lost+found", "/snap", "/lib", "/lib32",
    "/lib64",          "/libx32"};

bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isLeftOut(std::string_view path) {
    for (std::string_view folder : kLeftOutFolders)
        if (isAtOrBelow(path, folder)) return true;
    return false;
}

// A scope that lies inside a package (or is one) holds nothing the index knows.
bool isInsidePackage(std::string_view path) {
    std::string folder;
    for (const auto& component : pathComponents(path)) {
        folder = folder.empty() ? component : appendPathComponent(folder, component);
        if (component != "/" && isPackageExtension(pathExtension(component)) && !isContainerFolder(folder)) return true;
    }
    return false;
}

bool hasApplicationName(std::string_view name) { return equalsIgnoringCase(pathExtension(name), "app"); }

// A walk also stops when the program quits: nobody waits for its result.
bool cancelled(const std::atomic<bool>* cancel) {
    return (cancel && cancel->load(std::memory_order_relaxed)) || isQuitting();
}

// Everything a folder holds, by allocated size; folders add nothing of their
// own, and sub-folders with several hard links are not entered.
// What it reads is kept for the sizes of a scan, as the file search's.
uint64_t allocatedSizeOfContents(const std::string& folder, const std::atomic<bool>* cancel) {
    uint64_t total = 0;
    DirectoryEnumerator::Options options;
    options.foldersByKind = true;  // a folder adds nothing of its own
    options.pathsOfFoldersOnly = true;
    DirectoryEnumerator walk(folder, options);
    ListedFolders::Reading keeping;
    keeping.startAt(folder);
    while (auto item = walk.next()) {
        if (cancelled(cancel)) return total;  // what is half read is not handed over
        keeping.add(*item);
        if (item->info.isDirectory()) {
            if (item->info.linkCount > 1) walk.skipDescendants();
            else keeping.enter(item->path);
            continue;
        }
        total += item->info.allocatedSize;
    }
    keeping.endWalk();
    return total;
}

MetadataItem makeItem(const std::string& path, const std::atomic<bool>* cancel, bool measureSize) {
    MetadataItem item;
    item.path = path;
    if (measureSize) item.fsSize = allocatedSizeOfContents(path, cancel);
    if (auto bundle = Bundle::bundleWithPath(path)) item.bundleIdentifier = bundle->bundleIdentifier();
    return item;
}

// The scopes to walk: absolute, normalised, each once, none inside another.
std::vector<std::string> walkTops(const std::vector<std::string>& scopes) {
    std::vector<std::string> given;
    if (scopes.empty()) given.push_back("/");
    for (const auto& s : scopes) {
        std::string n = normalizePath(s);
        while (n.size() > 1 && n.back() == '/') n.pop_back();
        if (!n.empty() && n[0] == '/') given.push_back(std::move(n));
    }
    std::vector<std::string> tops;
    for (size_t i = 0; i < given.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < given.size() && !covered; ++j) {
            if (i == j) continue;
            if (given[i] == given[j]) covered = j < i;
            else covered = isAtOrBelow(given[i], given[j]) || given[j] == "/";
        }
        if (!covered) tops.push_back(given[i]);
    }
    return tops;
}

// ---- predicates ------------------------------------------------------------------

enum class CompareOp { Equal, NotEqual, BeginsWith, EndsWith, Contains, Like };

struct Predicate {
    enum class Kind { Compare, And, Or, Not } kind = Kind::Compare;
    std::string attribute;
    CompareOp op = CompareOp::Equal;
    bool caseInsensitive = false;
    std::string value;
    std::vector<Predicate> children;

    bool matches(const MetadataItem& item) const;
    // As matches() for an item known by its path alone (no size, no bundle
    // identifier), without making one.
    bool matchesPath(std::string_view path) const;
    bool mentions(std::string_view name) const {
        if (kind == Kind::Compare) return attribute == name;
        return std::any_of(children.begin(), children.end(), [&](const Predicate& c) { return c.mentions(name); });
    }
};

size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// "*" matches any run of characters, "?" one character; the rest literally.
bool likeMatch(std::string_view text, std::string_view pattern) {
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t += utf8Length(static_cast<unsigned char>(text[t]));
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starT += utf8Length(static_cast<unsigned char>(text[starT]));
            t = starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size() && t == text.size();
}

// The item's name, as lastPathComponent gives it.
std::string_view nameInPath(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return path;
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool compareText(CompareOp op, std::string_view subject, std::string_view wanted) {
    switch (op) {
        case CompareOp::Equal: return subject == wanted;
        case CompareOp::NotEqual: return subject != wanted;
        case CompareOp::BeginsWith: return subject.starts_with(wanted);
        case CompareOp::EndsWith: return subject.ends_with(wanted);
        case CompareOp::Contains: return subject.find(wanted) != std::string_view::npos;
        case CompareOp::Like: return likeMatch(subject, wanted);
    }
    return false;
}

bool Predicate::matches(const MetadataItem& item) const {
    switch (kind) {
        case Kind::And:
            return std::all_of(children.begin(), children.end(), [&](const Predicate& c) { return c.matches(item); });
        case Kind::Or:
            return std::any_of(children.begin(), children.end(), [&](const Predicate& c) { return c.matches(item); });
        case Kind::Not: return !children.front().matches(item);
        case Kind::Compare: break;
    }
    PlistValue v = item.valueForAttribute(attribute);
    const std::string* text = v.asString();
    if (!text) return op == CompareOp::NotEqual;
    // The value is lower-cased at parse time when case-insensitive.
    return caseInsensitive ? compareText(op, toLowerAscii(*text), value) : compareText(op, *text, value);
}

// A path being matched, and its name in it, each also lower-cased (ASCII,
// as the predicate's values are) once some comparison asks for it.
class PathSubject {
public:
    explicit PathSubject(std::string_view path) : m_path(path), m_name(nameInPath(path)) {}
    std::string_view text(bool name, bool lowerCased) {
        if (!lowerCased) return name ? m_name : m_path;
        if (!m_lowered) {
            // One buffer per thread: a walk asks for every path it meets.
            static thread_local std::string buffer;
            buffer.assign(m_path);
            for (char& c : buffer)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            m_lowered = buffer;
        }
        return name ? m_lowered->substr(size_t(m_name.data() - m_path.data()), m_name.size()) : *m_lowered;
    }

private:
    std::string_view m_path;
    std::string_view m_name;
    std::optional<std::string_view> m_lowered;
};

bool matchesSubject(const Predicate& p, PathSubject& subject) {
    using Kind = Predicate::Kind;
    switch (p.kind) {
        case Kind::And:
            return std::all_of(p.children.begin(), p.children.end(),
                               [&](const Predicate& c) { return matchesSubject(c, subject); });
        case Kind::Or:
            return std::any_of(p.children.begin(), p.children.end(),
                               [&](const Predicate& c) { return matchesSubject(c, subject); });
        case Kind::Not: return !matchesSubject(p.children.front(), subject);
        case Kind::Compare: break;
    }
    const bool isPath = p.attribute == NSMetadataItemPathKey;
    if (!isPath && p.attribute != NSMetadataItemFSNameKey) return p.op == CompareOp::NotEqual;  // no text value
    // The value is lower-cased at parse time when case-insensitive.
    return compareText(p.op, subject.text(!isPath, p.caseInsensitive), p.value);
}

bool Predicate::matchesPath(std::string_view path) const {
    PathSubject subject(path);
    return matchesSubject(*this, subject);
}

class PredicateParser {
public:
    explicit PredicateParser(std::string_view text) : m_text(text) {}

    std::optional<Predicate> parse() {
        auto p = parseOr();
        skipSpace();
        if (!p || m_pos != m_text.size()) return std::nullopt;
        return p;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    }
    bool eat(std::string_view token) {
        skipSpace();
        if (m_text.substr(m_pos, token.size()) != token) return false;
        m_pos += token.size();
        return true;
    }
    static bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
    std::string peekWord() {
        skipSpace();
        size_t end = m_pos;
        while (end < m_text.size() && isWordChar(m_text[end])) ++end;
        return std::string(m_text.substr(m_pos, end - m_pos));
    }
    bool eatKeyword(std::string_view keyword) {
        std::string w = peekWord();
        if (!equalsIgnoringCase(w, keyword)) return false;
        m_pos += w.size();
        return true;
    }

    std::optional<Predicate> parseOr() {
        auto first = parseAnd();
        if (!first) return std::nullopt;
        Predicate p;
        p.kind = Predicate::Kind::Or;
        p.children.push_back(std::move(*first));
        while (eat("||") || eatKeyword("OR")) {
            auto next = parseAnd();
            if (!next) return std::nullopt;
            p.children.push_back(std::move(*next));
        }
        if (p.children.size() == 1) return std::move(p.children.front());
        return p;
    }

    std::optional<Predicate> parseAnd() {
        auto first = parseNot();
        if (!first) return std::nullopt;
        Predicate p;
        p.kind = Predicate::Kind::And;
        p.children.push_back(std::move(*first));
        while (eat("&&") || eatKeyword("AND")) {
            auto next = parseNot();
            if (!next) return std::nullopt;
            p.children.push_back(std::move(*next));
        }
        if (p.children.size() == 1) return std::move(p.children.front());
        return p;
    }

    std::optional<Predicate> parseNot() {
        skipSpace();
        bool negate = false;
        if (m_text.substr(m_pos, 2) != "!=" && eat("!")) negate = true;
        else if (eatKeyword("NOT")) negate = true;
        if (negate) {
            auto inner = parseNot();
            if (!inner) return std::nullopt;
            Predicate p;
            p.kind = Predicate::Kind::Not;
            p.children.push_back(std::move(*inner));
            return p;
        }
        if (eat("(")) {
            auto inner = parseOr();
            if (!inner || !eat(")")) return std::nullopt;
            return inner;
        }
        return parseComparison();
    }

    std::optional<Predicate> parseComparison() {
        Predicate p;
        p.attribute = peekWord();
        if (p.attribute.empty() || std::isdigit(static_cast<unsigned char>(p.attribute[0]))) return std::nullopt;
        m_pos += p.attribute.size();
        if (eat("==") || eat("=")) p.op = CompareOp::Equal;
        else if (eat("!=") || eat("<>")) p.op = CompareOp::NotEqual;
        else if (eatKeyword("BEGINSWITH")) p.op = CompareOp::BeginsWith;
        else if (eatKeyword("ENDSWITH")) p.op = CompareOp::EndsWith;
        else if (eatKeyword("CONTAINS")) p.op = CompareOp::Contains;
        else if (eatKeyword("LIKE")) p.op = CompareOp::Like;
        else return std::nullopt;
        if (m_pos < m_text.size() && m_text[m_pos] == '[') {
            size_t close = m_text.find(']', m_pos);
            if (close == std::string_view::npos) return std::nullopt;
            std::string_view flags = m_text.substr(m_pos + 1, close - m_pos - 1);
            if (flags.empty()) return std::nullopt;
            for (char f : flags) {
                if (f == 'c' || f == 'C') p.caseInsensitive = true;
                else if (f != 'd' && f != 'D') return std::nullopt;
            }
            m_pos = close + 1;
        }
        auto value = parseString();
        if (!value) return std::nullopt;
        p.value = p.caseInsensitive ? toLowerAscii(*value) : std::move(*value);
        return p;
    }

    std::optional<std::string> parseString() {
        skipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != '\'' && m_text[m_pos] != '"')) return std::nullopt;
        char quote = m_text[m_pos++];
        std::string out;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == quote) return out;
            if (c == '\\') {
                if (m_pos >= m_text.size()) return std::nullopt;
                c = m_text[m_pos++];
            }
            out.push_back(c);
        }
        return std::nullopt;  // unterminated
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

// ---- gathering -----------------------------------------------------------------------

DispatchQueue& gatherQueue() {
    // Lives for the process: a gathering still running at exit is not waited for.
    static auto* queue =
        new std::shared_ptr<DispatchQueue>(DispatchQueue::createConcurrent("com.brisqo.metadataquery", 4));
    return **queue;
}

// Walks running on the gathering queue. Lives for the process: a walk may
// end while the process exits.
struct Walks {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

Walks& walks() {
    static auto* w = new Walks;
    return *w;
}

struct WalkCount {
    WalkCount() {
        std::lock_guard lock(walks().mutex);
        ++walks().count;
    }
    ~WalkCount() {
        std::lock_guard lock(walks().mutex);
        --walks().count;
        walks().ended.notify_all();
    }
};

// Tests: finishing steps held on the main thread while gathering is paused.
std::mutex g_pauseMutex;
bool g_paused = false;
std::vector<Block> g_held;

// Runs on the main queue.
void finishOrHold(Block finish) {
    {
        std::lock_guard lock(g_pauseMutex);
        if (g_paused) {
            g_held.push_back(std::move(finish));
            return;
        }
    }
    finish();
}

}  // namespace

PlistValue MetadataItem::valueForAttribute(std::string_view attribute) const {
    if (attribute == NSMetadataItemPathKey) return PlistValue(path);
    if (attribute == NSMetadataItemFSNameKey) return PlistValue(lastPathComponent(path));
    if (attribute == NSMetadataItemFSSizeKey) return PlistValue(fsSize);
    if (attribute == kMDItemCFBundleIdentifier && bundleIdentifier) return PlistValue(*bundleIdentifier);
    return PlistValue();
}

bool indexApplicationBundles(const std::vector<std::string>& scopes, const std::function<void(MetadataItem)>& found,
                             const std::atomic<bool>* cancel, bool measureSizes) {
    DirectoryEnumerator::Options foldersOnly;
    foldersOnly.foldersOnly = true;  // bundles are folders; files are passed over unexamined
    foldersOnly.kindOnly = true;     // and a folder's kind and link count are all the walk asks
    // While a scan keeps listings, this walk, the first of the scan over the
    // whole tree and one of several side by side, reads every entry with the
    // files' own facts, for the file search and the sizes that follow.
    ListedFolders::Reading keeping;
    if (keeping.isKeeping()) {
        foldersOnly = DirectoryEnumerator::Options{};
        foldersOnly.foldersByKind = true;
        foldersOnly.pathsOfFoldersOnly = true;  // files are kept by name
    }
    for (const auto& top : walkTops(scopes)) {
        if (isLeftOut(top) || isInsidePackage(top)) continue;
        DirectoryEnumerator walk(top, foldersOnly);
        keeping.startAt(top);
        while (auto item = walk.next()) {
            if (cancelled(cancel)) return false;  // what is half read is not handed over
            keeping.add(*item);
            if (!item->info.isDirectory()) continue;
            if (item->info.linkCount >= 2 || isLeftOut(item->path)) {
                walk.skipDescendants();
                continue;
            }
            // A container named after an identifier ending in ".app" is a folder.
            const bool package = isPackageExtension(pathExtension(item->name)) && !isContainerFolder(item->path);
            if (package && hasApplicationName(item->name)) {
                walk.skipDescendants();
                MetadataItem app = makeItem(item->path, cancel, measureSizes);
                if (cancelled(cancel)) return false;
                found(std::move(app));
            } else if (package) {
                walk.skipDescendants();
            } else {
                keeping.enter(item->path);
            }
        }
        keeping.endWalk();
    }
    return !cancelled(cancel);
}

bool isNestedBundleExtension(std::string_view extension) {
    return equalsIgnoringCase(extension, "app") || equalsIgnoringCase(extension, "appex") ||
           equalsIgnoringCase(extension, "xpc");
}

namespace {

// Deep enough for a framework's helpers and services (Frameworks/Kit.framework/
// Versions/A/Helpers/Kit Helper.app lies six levels below Contents) without
// walking all of a large application, such as the SDKs inside a developer tool.
constexpr int kNestedBundleLevels = 6;
// Bundles inside bundles inside an application, and so on.
constexpr int kNestedBundleDepth = 4;

void addNestedBundles(std::string_view bundlePath, int depth, std::vector<MetadataItem>& nested) {
    DirectoryEnumerator::Options foldersOnly;
    foldersOnly.foldersOnly = true;  // bundles are folders
    foldersOnly.kindOnly = true;
    foldersOnly.maxLevel = kNestedBundleLevels;
    DirectoryEnumerator walk(appendPathComponent(bundlePath, "Contents"), foldersOnly);
    while (auto item = walk.next()) {
        if (isQuitting()) return;
        if (!item->info.isDirectory()) continue;  // a link is not followed
        if (item->info.linkCount >= 2) {
            walk.skipDescendants();
            continue;
        }
        if (!isNestedBundleExtension(pathExtension(item->name))) continue;
        // A bundle's own contents are walked as its own, with their own levels.
        walk.skipDescendants();
        MetadataItem bundle;
        bundle.path = item->path;
        if (auto opened = Bundle::bundleWithPath(item->path)) bundle.bundleIdentifier = opened->bundleIdentifier();
        nested.push_back(std::move(bundle));
        if (depth + 1 < kNestedBundleDepth) addNestedBundles(item->path, depth + 1, nested);
    }
}

}  // namespace

std::vector<MetadataItem> nestedBundlesOf(std::string_view applicationPath) {
    std::vector<MetadataItem> nested;
    addNestedBundles(applicationPath, 0, nested);
    return nested;
}

namespace {

// The file search's walk while a scan keeps listings: a folder an earlier
// walk of the scan kept is gone through as kept, without reading it again,
// and any other folder is read; items come as a DirectoryEnumerator hands
// them out (files with their own facts, folders by the listing's kind).
// A folder that a walk still running will keep is waited for rather than
// read a second time. Every folder it went through whole is kept again, for
// the sizes.
class KeptOrReadWalk {
public:
    KeptOrReadWalk(std::string_view top, const ListedFolders::Reading& keeping, const std::atomic<bool>* cancel)
        : m_keeping(keeping), m_cancel(cancel) {
        enterFolder(normalizePath(top));
    }

    std::optional<EnumeratedItem> next() {
        if (m_pending) {
            std::string folder = std::move(*m_pending);
            m_pending.reset();
            enterFolder(std::move(folder));
        }
        while (!m_stack.empty()) {
            Frame& frame = m_stack.back();
            EnumeratedItem item;
            if (frame.kept) {
                if (frame.next >= frame.kept->size()) {
                    m_keeping.keep(std::move(frame.path), std::move(*frame.kept));
                    m_stack.pop_back();
                    continue;
                }
                const size_t i = frame.next++;
                item.name = std::string(frame.kept->name(i));
                item.path = appendPathComponent(frame.path, item.name);
                item.info.type = frame.kept->type(i);
                if (item.info.isDirectory()) item.info.linkCount = frame.kept->multiplyLinked(i) ? 2 : 1;
                else item.info.allocatedSize = frame.kept->allocatedSize(i);
                item.info.hidden = item.name[0] == '.';
            } else {
                auto read = frame.reading->next();
                if (!read) {
                    m_keeping.keep(std::move(frame.path), std::move(frame.read));
                    m_stack.pop_back();
                    continue;
                }
                const bool isDir = read->info.isDirectory();
                frame.read.add(read->name, read->info.type, isDir && read->info.linkCount >= 2,
                               isDir ? 0 : read->info.allocatedSize);
                item = std::move(*read);
            }
            item.level = int(m_stack.size());
            if (item.info.isDirectory()) m_pending = item.path;
            return item;
        }
        return std::nullopt;
    }
    // Do not descend into the folder last handed out.
    void skipDescendants() { m_pending.reset(); }

private:
    struct Frame {
        std::string path;
        std::optional<ListedFolder> kept;              // gone through as kept
        std::unique_ptr<DirectoryEnumerator> reading;  // or read, this folder alone
        ListedFolder read;                             // what was read, to keep again
        size_t next = 0;
    };

    void enterFolder(std::string folder) {
        Frame frame;
        frame.kept = ListedFolders::take(folder, [this] { return cancelled(m_cancel) || isQuitting(); }, &m_keeping);
        if (!frame.kept) {
            DirectoryEnumerator::Options options;
            options.foldersByKind = true;
            options.maxLevel = 1;
            frame.reading = std::make_unique<DirectoryEnumerator>(folder, options);
        }
        frame.path = std::move(folder);
        m_stack.push_back(std::move(frame));
    }

    const ListedFolders::Reading& m_keeping;
    const std::atomic<bool>* m_cancel;
    std::vector<Frame> m_stack;
    std::optional<std::string> m_pending;
};

}  // namespace

bool indexFilesByName(const std::vector<std::string>& scopes, const std::function<void(MetadataItem)>& found,
                      const std::atomic<bool>* cancel, const std::function<bool(std::string_view path)>& wanted) {
    // A filtered walk examines only the items it hands out: the folder
    // listing's kinds steer it, and each wanted file is looked at alone.
    DirectoryEnumerator::Options options;
    options.kindOnly = bool(wanted);
    // While a scan keeps listings for the sizes it measures next, the walk
    // also reads each file's allocated size, and hands every folder it read
    // whole over: the sizes then need no second reading of these folders.
    ListedFolders::Reading keeping;
    if (keeping.isKeeping()) {
        options.kindOnly = false;
        options.foldersByKind = true;
    }
    // The folders kept by the walk before it are gone through as kept when
    // only the wanted files are looked at (their sizes are asked of each).
    const bool throughKept = keeping.isKeeping() && wanted;
    for (const auto& top : walkTops(scopes)) {
        if (isLeftOut(top) || isInsidePackage(top)) continue;
        std::optional<KeptOrReadWalk> keptWalk;
        std::optional<DirectoryEnumerator> readWalk;
        if (throughKept) {
            keptWalk.emplace(top, keeping, cancel);
        } else {
            readWalk.emplace(top, options);
            keeping.startAt(top);
        }
        auto skipDescendants = [&] { keptWalk ? keptWalk->skipDescendants() : readWalk->skipDescendants(); };
        while (auto item = keptWalk ? keptWalk->next() : readWalk->next()) {
            if (cancelled(cancel)) return false;  // what is half read is not handed over
            if (readWalk) keeping.add(*item);
            if (item->info.isDirectory()) {
                if (item->info.linkCount >= 2 || isLeftOut(item->path)) {
                    skipDescendants();
                    continue;
                }
                // A package is one file; so is a disk image kept as a folder.
                const std::string extension = pathExtension(item->name);
                if ((!isPackageExtension(extension) || isContainerFolder(item->path)) &&
                    !equalsIgnoringCase(extension, "dmg")) {
                    if (readWalk) keeping.enter(item->path);
                    continue;
                }
                skipDescendants();
            }
            if (wanted && !wanted(item->path)) continue;
            MetadataItem file;
            file.path = item->path;
            if (!item->info.isDirectory()) {
                if (wanted) {
                    // The listing told the kind only; the size is the item's own.
                    auto info = fileInfoWithoutFlags(item->path, false);
                    if (!info) continue;  // vanished meanwhile
                    file.fsSize = info->isDirectory() ? 0 : info->size;
                } else {
                    file.fsSize = item->info.size;
                }
            }
            found(std::move(file));
        }
        if (readWalk) keeping.endWalk();
    }
    return !cancelled(cancel);
}

namespace {

// A bundle met on the way down, or a folder to walk whole, in walk order.
struct WalkSlot {
    std::optional<MetadataItem> bundle;
    std::string folder;
    std::vector<MetadataItem> found;  // in the folder
};

// Does for the folders in `folder` what one walk would do, down to `levels`
// more levels; the folders deeper down are left to walk whole.
// While a scan keeps listings, these folders are kept as the walks' below.
void planWalk(const std::string& folder, int levels, std::vector<WalkSlot>& slots) {
    DirectoryEnumerator::Options options;
    options.foldersOnly = true;
    options.kindOnly = true;
    ListedFolders::Reading keeping;
    if (keeping.isKeeping()) {
        options = DirectoryEnumerator::Options{};
        options.foldersByKind = true;
        options.pathsOfFoldersOnly = true;
    }
    options.maxLevel = 1;
    DirectoryEnumerator walk(folder, options);
    keeping.startAt(folder);
    while (auto item = walk.next()) {
        if (isQuitting()) return;
        keeping.add(*item);
        if (!item->info.isDirectory() || item->info.linkCount >= 2 || isLeftOut(item->path)) continue;
        const bool package = isPackageExtension(pathExtension(item->name)) && !isContainerFolder(item->path);
        if (package && hasApplicationName(item->name)) {
            slots.push_back(WalkSlot{makeItem(item->path, nullptr, false), {}, {}});
        } else if (package) {
            continue;
        } else if (levels > 0) {
            planWalk(item->path, levels - 1, slots);
        } else {
            slots.push_back(WalkSlot{std::nullopt, item->path, {}});
        }
    }
    keeping.endWalk();
}

}  // namespace

void indexAllApplicationBundlesSideBySide(const std::function<void(MetadataItem)>& found, int threads) {
    // One reading from the first folder to the last walk's end: a taker
    // waits through the gaps between the walks below.
    ListedFolders::Reading whole;
    std::vector<WalkSlot> slots;
    planWalk("/", 3, slots);
    std::atomic<size_t> next{0};
    // Each slot is filled by one thread; they are read once all have ended.
    auto work = [&slots, &next] {
        for (size_t i; (i = next.fetch_add(1)) < slots.size();) {
            if (slots[i].folder.empty()) continue;
            auto& into = slots[i].found;
            indexApplicationBundles(
                {slots[i].folder}, [&into](MetadataItem item) { into.push_back(std::move(item)); }, nullptr, false);
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
    for (auto& slot : slots) {
        if (slot.bundle) found(std::move(*slot.bundle));
        for (auto& item : slot.found) found(std::move(item));
    }
}

struct MetadataQuery::State {
    mutable std::mutex mutex;
    std::shared_ptr<const Predicate> predicate;
    std::vector<std::string> scopes;
    std::vector<MetadataItem> results;
    bool started = false;
    bool searchesFiles = false;
    std::atomic<bool> stopped{false};
    std::atomic<bool> gathering{false};
};

MetadataQuery::MetadataQuery() : m(std::make_shared<State>()) {}

MetadataQuery::~MetadataQuery() {
    m->stopped = true;  // a walk still running ends early
    m->gathering = false;
}

std::shared_ptr<MetadataQuery> MetadataQuery::create() { return std::shared_ptr<MetadataQuery>(new MetadataQuery()); }

bool MetadataQuery::setPredicateFromFormat(std::string_view format) {
    auto parsed = PredicateParser(format).parse();
    std::lock_guard lock(m->mutex);
    m->predicate = parsed ? std::make_shared<const Predicate>(std::move(*parsed)) : nullptr;
    return m->predicate != nullptr;
}

bool MetadataQuery::hasPredicate() const {
    std::lock_guard lock(m->mutex);
    return m->predicate != nullptr;
}

void MetadataQuery::setSearchScopes(std::vector<std::string> scopes) {
    std::lock_guard lock(m->mutex);
    m->scopes = std::move(scopes);
}

std::vector<std::string> MetadataQuery::searchScopes() const {
    std::lock_guard lock(m->mutex);
    return m->scopes;
}

bool MetadataQuery::start() {
    std::shared_ptr<const Predicate> predicate;
    std::vector<std::string> scopes;
    bool searchesFiles = false;
    {
        std::lock_guard lock(m->mutex);
        if (m->started || !m->predicate || m->stopped) return false;
        m->started = true;
        m->gathering = true;
        predicate = m->predicate;
        scopes = m->scopes;
        searchesFiles = m->searchesFiles;
    }
    std::weak_ptr<MetadataQuery> weak = weak_from_this();
    auto counted = std::make_shared<WalkCount>();  // counted from now, not from when a thread takes it
    gatherQueue().async([state = m, predicate, scopes = std::move(scopes), searchesFiles, weak, counted]() mutable {
        auto gather = [&](MetadataItem item) {
            if (!predicate->matches(item)) return;
            std::lock_guard lock(state->mutex);
            state->results.push_back(std::move(item));
        };
        // A predicate on the path and name alone picks the files before any
        // is measured: the walk then reads folder listings, not every file.
        std::function<bool(std::string_view)> byName;
        if (searchesFiles && !predicate->mentions(NSMetadataItemFSSizeKey))
            byName = [&predicate](std::string_view path) { return predicate->matchesPath(path); };
        bool complete = searchesFiles ? indexFilesByName(scopes, gather, &state->stopped, byName)
                                      : indexApplicationBundles(scopes, gather, &state->stopped);
        counted.reset();
        if (!complete) return;
        mainQueue().async([state, weak] {
            finishOrHold([state, weak] {
                auto query = weak.lock();
                if (!query || state->stopped) return;
                state->gathering = false;
                NotificationCenter::defaultCenter().post(std::string(NSMetadataQueryDidFinishGatheringNotification),
                                                         query.get());
            });
        });
    });
    return true;
}

void MetadataQuery::setSearchesFiles(bool searchesFiles) {
    std::lock_guard lock(m->mutex);
    m->searchesFiles = searchesFiles;
}

void MetadataQuery::stop() {
    m->stopped = true;
    m->gathering = false;
}

bool MetadataQuery::isStarted() const {
    std::lock_guard lock(m->mutex);
    return m->started;
}

bool MetadataQuery::isGathering() const { return m->gathering; }

bool MetadataQuery::isStopped() const { return m->stopped; }

std::vector<MetadataItem> MetadataQuery::results() const {
    std::lock_guard lock(m->mutex);
    return m->results;
}

size_t MetadataQuery::resultCount() const {
    std::lock_guard lock(m->mutex);
    return m->results.size();
}

void MetadataQuery::setGatheringPausedForTesting(bool paused) {
    std::vector<Block> release;
    {
        std::lock_guard lock(g_pauseMutex);
        g_paused = paused;
        if (!paused) release.swap(g_held);
    }
    for (auto& finish : release) finish();
}

void MetadataQuery::waitUntilWalksEndForTesting() {
    std::unique_lock lock(walks().mutex);
    walks().ended.wait(lock, [] { return walks().count == 0; });
}

size_t MetadataQuery::pausedGatheringsForTesting() {
    std::lock_guard lock(g_pauseMutex);
    return g_held.size();
}

}  // namespace platform
