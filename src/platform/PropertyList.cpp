#include "platform/PropertyList.h"

#include <locale.h>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/FileManager.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr const char* kDomain = "PropertyList";
// The code Cocoa uses for property-list data that cannot be read.
constexpr int64_t kCorruptCode = 3840;
constexpr int64_t kWriteCode = 3851;

// Files larger than this are not property lists we need to read.
constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;
// libplist and the conversion below recurse once per nesting level, and
// libplist copies a binary object once per reference to it: both are bounded
// before the data is handed over, so hostile input cannot exhaust the stack
// or the memory.
constexpr int kMaxDepth = 512;
// Expanded objects: a file that is not made of shared references holds at
// most one object per byte, so 64 per byte leaves ample room for the sharing
// real writers do, and the cap is far above any Info.plist or preferences
// file while keeping libplist's copy within a few hundred MiB.
constexpr uint64_t kMaxNodesPerByte = 64;
constexpr uint64_t kMaxNodes = 1ull << 20;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr int64_t kPlistEpochUnixSeconds = 978307200;

Error corrupt(std::string message) { return Error{kDomain, kCorruptCode, std::move(message), nullptr}; }

struct PlistDeleter {
    void operator()(void* node) const {
        if (node) plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist reads and writes numbers with strtod and printf, which follow the
// process locale: under a locale with a decimal comma "2.5" would read as 2.
// Its calls run with the C locale on the calling thread instead.
class CLocaleScope {
public:
    CLocaleScope() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (c) m_previous = uselocale(c);
    }
    ~CLocaleScope() {
        if (m_previous) uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = locale_t(0);
};

// ---- Pre-checks of untrusted input -------------------------------------

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Nesting depth of <array> and <dict> elements, counted lexically the way
// libplist reads tags: only these two elements open and close a level (a
// closing </integer> lowers nothing). Comments, CDATA sections, processing
// instructions and the document type are skipped, and a quoted attribute
// value may not hold '<' or '>', so that no reader's view of where a tag
// ends can hide a level from this count. Input this scan cannot follow is
// refused rather than handed on.
enum class XmlCheck { Ok, TooDeep, Malformed };

XmlCheck xmlNestingWithinLimit(std::string_view xml) {
    int depth = 0;
    size_t i = 0;
    // Moves i past `end`; false when it never comes.
    auto skipPast = [&](std::string_view end) {
        const size_t p = xml.find(end, i);
        if (p == std::string_view::npos) return false;
        i = p + end.size();
        return true;
    };
    // Moves i to the first of `stops` outside double quotes; false for a
    // quoted value holding '<' or '>', or when no stop comes.
    auto scanTo = [&](std::string_view stops) {
        while (i < xml.size()) {
            const char c = xml[i];
            if (c == '"') {
                const size_t q = xml.find('"', i + 1);
                if (q == std::string_view::npos) return false;
                if (xml.substr(i + 1, q - i - 1).find_first_of("<>") != std::string_view::npos) return false;
                i = q + 1;
                continue;
            }
            if (stops.find(c) != std::string_view::npos) return true;
            ++i;
        }
        return false;
    };
    // Moves i to the '>' of the first "?>" (or "]>") after i, quotes skipped as above.
    auto scanToEnd = [&](char marker) {
        const size_t start = i;
        for (;;) {
            if (!scanTo(">")) return false;
            if (i > start && xml[i - 1] == marker) return true;
            ++i;
        }
    };
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(i);
        if (startsWith(rest, "<!--")) {
            i += 4;
            if (!skipPast("-->")) return XmlCheck::Malformed;
            continue;
        }
        if (startsWith(rest, "<![CDATA[")) {
            i += 9;
            if (!skipPast("]]>")) return XmlCheck::Malformed;
            continue;
        }
        if (startsWith(rest, "<?")) {
            i += 2;
            if (!scanToEnd('?')) return XmlCheck::Malformed;
            ++i;
            continue;
        }
        if (startsWith(rest, "<!")) {
            // The document type, with an internal subset up to "]>".
            i += 2;
            if (!scanTo("[>")) return XmlCheck::Malformed;
            if (xml[i] == '[' && !scanToEnd(']')) return XmlCheck::Malformed;
            ++i;
            continue;
        }
        const size_t nameStart = i + 1;
        const size_t nameEnd = xml.find_first_of(" \t\r\n<>", nameStart);
        if (nameEnd == std::string_view::npos) return XmlCheck::Malformed;
        std::string_view name = xml.substr(nameStart, nameEnd - nameStart);
        i = nameEnd;
        if (!scanTo("<>") || xml[i] != '>') return XmlCheck::Malformed;
        const bool empty = xml[i - 1] == '/';
        ++i;
        if (empty && !name.empty() && name.back() == '/') name.remove_suffix(1);
        if (name == "/array" || name == "/dict") {
            if (depth > 0) --depth;
        } else if (!empty && (name == "array" || name == "dict")) {
            if (++depth > kMaxDepth) return XmlCheck::TooDeep;
        }
    }
    return XmlCheck::Ok;
}

// Walks the object graph of a binary property list ("bplist00") before
// libplist sees it: every reference inside the file, nesting at most
// kMaxDepth, no cycles, and at most nodeBudget() objects once shared
// references are expanded (libplist copies an object once per reference).
// The walk fails closed: a reference or offset width the format does not
// use, a container count written in a width the format does not allow, or a
// container whose layout runs out of bounds is refused here, never left to a
// reader that might follow it anyway.
class BinaryPlistCheck {
public:
    explicit BinaryPlistCheck(std::string_view data) : m_data(data) {}

    bool ok() {
        if (m_data.size() < 8 + 32) return false;
        const size_t t = m_data.size() - 32;
        m_offsetSize = uint8_t(m_data[t + 6]);
        m_refSize = uint8_t(m_data[t + 7]);
        m_count = readBE(t + 8, 8);
        const uint64_t top = readBE(t + 16, 8);
        m_tableOffset = readBE(t + 24, 8);
        if (!isIntegerWidth(m_offsetSize) || !isIntegerWidth(m_refSize)) return false;
        if (m_count == 0 || top >= m_count) return false;
        if (m_tableOffset < 8 || m_tableOffset >= t || m_count > (t - m_tableOffset) / m_offsetSize) return false;
        m_nodeBudget = std::min<uint64_t>(kMaxNodes, uint64_t(m_data.size()) * kMaxNodesPerByte);
        // Every object is expanded at least once unless nothing refers to it.
        if (m_count > m_nodeBudget) return false;
        return walk(top);
    }

private:
    static bool isIntegerWidth(uint8_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

    enum class State : uint8_t { Unvisited, Active, Done };
    struct Info {
        State state = State::Unvisited;
        uint32_t height = 0;  // levels of containers below and including this one
        uint64_t nodes = 0;   // objects once references are expanded
    };
    struct Frame {
        uint64_t index;
        std::vector<uint64_t> children;
        size_t next = 0;
    };

    uint64_t readBE(size_t pos, size_t n) const {
        uint64_t v = 0;
        for (size_t k = 0; k < n; ++k) v = (v << 8) | uint8_t(m_data[pos + k]);
        return v;
    }

    // The objects a container refers to (none for a scalar); false for an
    // object whose layout cannot be followed.
    bool children(uint64_t index, std::vector<uint64_t>& out) const {
        out.clear();
        const uint64_t offset = readBE(size_t(m_tableOffset + index * m_offsetSize), m_offsetSize);
        if (offset < 8 || offset >= m_tableOffset) return false;
        const uint8_t marker = uint8_t(m_data[offset]);
        const uint8_t kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
        uint64_t pos = offset + 1;
        uint64_t n = marker & 0x0F;
        if (n == 0x0F) {
            if (pos >= m_tableOffset) return false;
            const uint8_t intMarker = uint8_t(m_data[pos]);
            // Counts are written as 1, 2, 4 or 8-byte integers.
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
            const size_t bytes = size_t(1) << (intMarker & 0x0F);
            if (pos + 1 + bytes > m_tableOffset) return false;
            n = readBE(size_t(pos + 1), bytes);
            pos += 1 + bytes;
        }
        if (n > m_nodeBudget) return false;
        const uint64_t refs = kind == 0xD ? n * 2 : n;
        if (refs > (m_tableOffset - pos) / m_refSize) return false;
        out.reserve(size_t(refs));
        for (uint64_t k = 0; k < refs; ++k) {
            const uint64_t ref = readBE(size_t(pos + k * m_refSize), m_refSize);
            if (ref >= m_count) return false;
            out.push_back(ref);
        }
        return true;
    }

    // Depth-first with an explicit stack, so the check itself cannot overflow.
    bool walk(uint64_t top) {
        std::vector<Frame> stack;
        auto enter = [&](uint64_t index) -> bool {
            Info& info = m_info[index];
            if (info.state == State::Active) return false;  // cycle
            if (info.state == State::Done) return true;
            info.state = State::Active;
            stack.push_back(Frame{index, {}});
            if (!children(index, stack.back().children)) return false;
            return stack.size() <= size_t(kMaxDepth) + 1;
        };
        if (!enter(top)) return false;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next < f.children.size()) {
                if (!enter(f.children[f.next++])) return false;
                continue;
            }
            uint32_t height = 0;
            uint64_t nodes = 1;
            for (uint64_t c : f.children) {
                const Info& ci = m_info[c];
                height = std::max(height, ci.height);
                nodes += ci.nodes;
                if (nodes > m_nodeBudget) return false;
            }
            Info& info = m_info[f.index];
            info.state = State::Done;
            info.height = height + 1;
            info.nodes = nodes;
            if (info.height > uint32_t(kMaxDepth) + 1) return false;
            stack.pop_back();
        }
        return true;
    }

    std::string_view m_data;
    uint8_t m_offsetSize = 0;
    uint8_t m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_tableOffset = 0;
    uint64_t m_nodeBudget = 0;
    std::unordered_map<uint64_t, Info> m_info;
};

// ---- libplist nodes <-> PlistValue -------------------------------------

TimePoint dateFromPlistSeconds(double seconds) {
    const double unix = seconds + double(kPlistEpochUnixSeconds);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(unix)));
}

bool fromNode(plist_t node, int depth, PlistValue& out) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            out = PlistValue(b != 0);
            return true;
        }
        case PLIST_UINT: {
            // Values above INT64_MAX keep their bits; negative XML integers
            // arrive here as their two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            out = PlistValue(int64_t(u));
            return true;
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            out = PlistValue(int64_t(u));
            return true;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            out = PlistValue(d);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t len = 0;
            const char* p = plist_get_string_ptr(node, &len);
            out = PlistValue(p ? std::string(p, size_t(len)) : std::string());
            return true;
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            out = PlistValue(PlistData{p ? std::string(p, size_t(len)) : std::string()});
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // libplist cuts the seconds towards zero and reports the fraction
            // as a positive count, so dates before 2001 subtract it.
            const double fraction = double(usec) / 1e6;
            out = PlistValue(PlistDate{dateFromPlistSeconds(sec < 0 ? double(sec) - fraction : double(sec) + fraction)});
            return true;
        }
        case PLIST_ARRAY: {
            PlistArray arr;
            const uint32_t n = plist_array_get_size(node);
            arr.reserve(n);
            for (uint32_t k = 0; k < n; ++k) {
                plist_t item = plist_array_get_item(node, k);
                if (!item) return false;
                PlistValue v;
                if (!fromNode(item, depth + 1, v)) return false;
                arr.push_back(std::move(v));
            }
            out = PlistValue(std::move(arr));
            return true;
        }
        case PLIST_DICT: {
            PlistDict dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return false;
            bool good = true;
            for (;;) {
                char* key = nullptr;
                plist_t val = nullptr;
                plist_dict_next_item(node, it, &key, &val);
                if (!val) {
                    std::free(key);
                    break;
                }
                std::string k = key ? key : "";
                std::free(key);
                PlistValue v;
                if (!fromNode(val, depth + 1, v)) {
                    good = false;
                    break;
                }
                dict.insert_or_assign(std::move(k), std::move(v));
            }
            std::free(it);
            if (!good) return false;
            out = PlistValue(std::move(dict));
            return true;
        }
        default:
            return false;
    }
}

// Builds a libplist tree. Null values have no plist form: they are left out
// of arrays and dictionaries, and a null top level answers nullptr.
// wholeSecondDates: XML stores whole seconds, so dates are rounded down
// rather than leaving libplist to cut fractions towards zero.
plist_t toNode(const PlistValue& value, bool wholeSecondDates) {
    struct Visitor {
        bool wholeSeconds;
        plist_t operator()(std::monostate) const { return nullptr; }
        plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
        plist_t operator()(int64_t i) const { return plist_new_uint(uint64_t(i)); }
        plist_t operator()(double d) const { return plist_new_real(d); }
        plist_t operator()(const std::string& s) const { return plist_new_string(s.c_str()); }
        plist_t operator()(const PlistData& d) const { return plist_new_data(d.bytes.data(), d.bytes.size()); }
        plist_t operator()(const PlistDate& d) const {
            const double unix = std::chrono::duration<double>(d.time.time_since_epoch()).count();
            double seconds = unix - double(kPlistEpochUnixSeconds);
            if (!std::isfinite(seconds)) seconds = 0;
            double whole = std::floor(seconds);
            int32_t usec = int32_t(std::min<long long>(999999, std::llround((seconds - whole) * 1e6)));
            if (wholeSeconds || whole < double(INT32_MIN) || whole > double(INT32_MAX)) usec = 0;
            whole = std::clamp(whole, double(INT32_MIN), double(INT32_MAX));
            return plist_new_date(int32_t(whole), usec);
        }
        plist_t operator()(const PlistArray& a) const {
            plist_t arr = plist_new_array();
            for (const auto& item : a)
                if (plist_t n = toNode(item, wholeSeconds)) plist_array_append_item(arr, n);
            return arr;
        }
        plist_t operator()(const PlistDict& d) const {
            plist_t dict = plist_new_dict();
            for (const auto& [k, v] : d)
                if (plist_t n = toNode(v, wholeSeconds)) plist_dict_set_item(dict, k.c_str(), n);
            return dict;
        }
    };
    return std::visit(Visitor{wholeSecondDates}, value.v);
}

// True when every text and key is well-formed UTF-8.
bool holdsOnlyUtf8Text(const PlistValue& value) {
    if (const std::string* text = value.asString()) return isValidUtf8(*text);
    if (const PlistArray* array = value.asArray()) {
        for (const auto& item : *array)
            if (!holdsOnlyUtf8Text(item)) return false;
    }
    if (const PlistDict* dict = value.asDict()) {
        for (const auto& [key, item] : *dict)
            if (!isValidUtf8(key) || !holdsOnlyUtf8Text(item)) return false;
    }
    return true;
}

}  // namespace

std::optional<double> PlistValue::asNumber() const {
    if (auto i = asInteger()) return double(*i);
    if (auto d = asReal()) return *d;
    if (auto b = asBool()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

const PlistValue* plistGet(const PlistDict& dict, std::string_view key) {
    auto it = dict.find(std::string(key));
    return it == dict.end() ? nullptr : &it->second;
}

std::optional<std::string> plistString(const PlistDict& dict, std::string_view key) {
    const PlistValue* v = plistGet(dict, key);
    if (!v || !v->asString()) return std::nullopt;
    return *v->asString();
}

std::optional<int64_t> plistInteger(const PlistDict& dict, std::string_view key) {
    const PlistValue* v = plistGet(dict, key);
    if (!v || !v->asInteger()) return std::nullopt;
    return *v->asInteger();
}

std::optional<bool> plistBool(const PlistDict& dict, std::string_view key) {
    const PlistValue* v = plistGet(dict, key);
    if (!v || !v->asBool()) return std::nullopt;
    return *v->asBool();
}

const PlistDict* plistDict(const PlistDict& dict, std::string_view key) {
    const PlistValue* v = plistGet(dict, key);
    return v ? v->asDict() : nullptr;
}

const PlistArray* plistArray(const PlistDict& dict, std::string_view key) {
    const PlistValue* v = plistGet(dict, key);
    return v ? v->asArray() : nullptr;
}

Result<PlistValue> parsePropertyList(std::string_view bytes) {
    if (bytes.empty()) return corrupt("The property list is empty.");
    if (bytes.size() > UINT32_MAX) return corrupt("The property list is too large.");
    const bool binary = plist_is_binary(bytes.data(), uint32_t(bytes.size())) != 0;
    if (binary) {
        if (!BinaryPlistCheck(bytes).ok())
            return corrupt("The property list is damaged, nested too deeply or too large.");
    } else if (const XmlCheck check = xmlNestingWithinLimit(bytes); check != XmlCheck::Ok) {
        return corrupt(check == XmlCheck::TooDeep
                           ? "The property list is nested too deeply."
                           : "The data couldn't be read because it isn't in the correct format.");
    }
    plist_t raw = nullptr;
    {
        CLocaleScope cLocale;
        plist_from_memory(bytes.data(), uint32_t(bytes.size()), &raw);
    }
    PlistPtr root(raw);
    if (!root) return corrupt("The data couldn't be read because it isn't in the correct format.");
    PlistValue out;
    if (!fromNode(root.get(), 0, out)) return corrupt("The property list holds a value that cannot be read.");
    return out;
}

Result<PlistValue> readPropertyList(std::string_view path) {
    auto bytes = readFile(path, kMaxFileBytes);
    if (!bytes) return bytes.error();
    auto parsed = parsePropertyList(*bytes);
    if (!parsed) {
        Error e = parsed.error();
        e.message += " (" + std::string(path) + ")";
        return e;
    }
    return parsed;
}

std::optional<PlistDict> readPropertyListDictionary(std::string_view path) {
    auto parsed = readPropertyList(path);
    if (!parsed) return std::nullopt;
    if (PlistDict* d = parsed->asDict()) return std::move(*d);
    return std::nullopt;
}

std::string toXmlPropertyList(const PlistValue& value) {
    PlistPtr root(toNode(value, true));
    if (!root) return {};
    char* xml = nullptr;
    uint32_t len = 0;
    {
        CLocaleScope cLocale;
        plist_to_xml(root.get(), &xml, &len);
    }
    std::string out = xml ? std::string(xml, len) : std::string();
    if (xml) plist_to_xml_free(xml);
    return out;
}

std::string toBinaryPropertyList(const PlistValue& value) {
    // The binary form stores text as UTF-16, which libplist would make up
    // from malformed bytes ("\xC0\xAF" would come back as "/").
    if (!holdsOnlyUtf8Text(value)) return {};
    PlistPtr root(toNode(value, false));
    if (!root) return {};
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root.get(), &bin, &len);
    std::string out = bin ? std::string(bin, len) : std::string();
    if (bin) plist_to_bin_free(bin);
    return out;
}

Result<void> writePropertyList(std::string_view path, const PlistValue& value) {
    if (value.isNull()) return Error{kDomain, kWriteCode, "A null value has no property-list form.", nullptr};
    std::string xml = toXmlPropertyList(value);
    if (xml.empty()) return Error{kDomain, kWriteCode, "The property list could not be written.", nullptr};
    return writeFileAtomically(path, xml);
}

}  // namespace platform
