// strings-gen: turns the string-table data of resources/strings into the
// table classes, a test of their English defaults, and the compiled strings
// files of the bundles.
//
//   strings-gen check <data.json>...
//   strings-gen code --out <folder> <data.json>...
//   strings-gen resources --bundle <name> --out <Resources folder> --stamp <file> <data.json>...
//
// Each data file holds one table:
//   {"table": "<Name>Localizable", "handWritten": false, "bundles": ["pro"],
//    "entries": [{"method": ..., "key": ..., "english": ..., "comment": ...,
//                 "arguments": [["name", "text" | "signed" | "unsigned"], ...],
//                 "locale": true, "internal": false,
//                 "translations": {"<language>": "..."}}, ...]}
// An entry with "arguments" is a formatting entry (formatted with the user's
// locale unless "locale" is false); without "method" it is a resource only,
// read by hand-written code under a composed key (its arguments, if any, are
// what that code passes, and serve the checks). A table with hand-written
// parts gets its generated class named "<table>Entries", from which the
// hand-written class derives; "internal" entries are protected there.
// Every check failure is reported and ends the run with status 1.

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PropertyList.h"
#include "strings/StringTable.h"

namespace fs = std::filesystem;
using Kind = StringTable::ArgumentKind;

namespace {

// One argument of a formatting entry: its name becomes the parameter name in the generated method,
// and its kind picks both the parameter's C++ type and the sample value the defaults test passes.
struct Argument {
    std::string name;
    Kind kind;
};

// An entry counts as formatting whenever its data has an "arguments" key, even an empty array,
// which the checks in readTable then reject. When the data leaves them out, locale stays true and
// internal stays false.
struct Entry {
    std::string method;  // empty: resource only
    std::string key;
    std::string english;
    std::string comment;
    bool formatting = false;
    std::vector<Argument> arguments;
    bool locale = true;
    bool internal = false;
    std::map<std::string, std::string> translations;
};

// When the data lists no bundles, the table belongs to "pro" only. className() gives the name of
// the generated header, source and class, and of the test's Open struct, so a hand-written table's
// files end in "Entries".
struct Table {
    std::string name;
    bool handWritten = false;
    std::set<std::string> bundles;
    std::vector<Entry> entries;
    std::string className() const { return handWritten ? name + "Entries" : name; }
};

// Counts every failure reported across all files. fail() never stops the run, so main checks this
// after reading and again at the end to set status 1.
int failures = 0;

void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    ++failures;
}

// Accepts an ASCII letter or underscore first, then letters, digits and underscores. "count2"
// passes, while "2count" and the empty string fail.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Gives the kinds in declaration order, the sequence placeholdersFit checks a text against.
std::vector<Kind> kindsOf(const Entry& e) {
    std::vector<Kind> kinds;
    for (const auto& a : e.arguments) kinds.push_back(a.kind);
    return kinds;
}

// The parse runs with exceptions off, so malformed JSON yields a discarded value instead of
// throwing. A missing required key or a wrong type throws inside the try block, is reported once
// and drops the table. Later checks only report, and the table is still returned.
std::optional<Table> readTable(const fs::path& file) {
    const std::string where = file.string();
    std::ifstream in(file);
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        fail(where, "not a JSON object");
        return std::nullopt;
    }
    Table t;
    try {
        t.name = doc.at("table").get<std::string>();
        t.handWritten = doc.value("handWritten", false);
        // A bundle name that is not a string throws here and is caught below.
        for (const auto& b : doc.value("bundles", nlohmann::json::array({"pro"}))) t.bundles.insert(b.get<std::string>());
        for (const auto& j : doc.at("entries")) {
            Entry e;
            e.method = j.value("method", "");
            e.key = j.at("key").get<std::string>();
            e.english = j.at("english").get<std::string>();
            e.comment = j.value("comment", "");
            e.internal = j.value("internal", false);
            e.locale = j.value("locale", true);
            if (j.contains("arguments")) {
                e.formatting = true;
                for (const auto& a : j.at("arguments")) {
                    // Each argument is a two-element array [name, kind]. An unknown kind is
                    // reported, but the argument is kept as text so that reading can go on.
                    const std::string kind = a.at(1).get<std::string>();
                    Argument arg{a.at(0).get<std::string>(), Kind::text};
                    if (kind == "signed") arg.kind = Kind::signedCount;
                    else if (kind == "unsigned") arg.kind = Kind::unsignedCount;
                    else if (kind != "text") fail(where, e.key + ": unknown argument kind \"" + kind + "\"");
                    if (!isIdentifier(arg.name)) fail(where, e.key + ": bad argument name \"" + arg.name + "\"");
                    e.arguments.push_back(arg);
                }
            }
            // Translations are optional, and each value must be a string or the table is dropped.
            const nlohmann::json translations = j.value("translations", nlohmann::json::object());
            for (const auto& [language, text] : translations.items()) e.translations[language] = text.get<std::string>();
            t.entries.push_back(std::move(e));
        }
    } catch (const nlohmann::json::exception& ex) {
        fail(where, ex.what());
        return std::nullopt;
    }
    // The file's stem must match the table name, so table "FooLocalizable" must come from
    // FooLocalizable.json.
    if (fs::path(file).stem().string() != t.name) fail(where, "the file is not named after its table");
    if (!isIdentifier(t.name)) fail(where, "bad table name");
    std::set<std::string> keys, methods;
    for (const Entry& e : t.entries) {
        const std::string at = where + ": " + e.key;
        // Keys must be unique over all entries, resource-only ones included. Method names are
        // checked only among entries that have one.
        if (e.key.empty() || !keys.insert(e.key).second) fail(where, "empty or repeated key \"" + e.key + "\"");
        if (!e.method.empty() && (!isIdentifier(e.method) || !methods.insert(e.method).second))
            fail(at, "bad or repeated method \"" + e.method + "\"");
        if (e.method.empty() && e.internal) fail(at, "a resource-only entry has no method to hide");
        if (e.formatting && e.arguments.empty()) fail(at, "a formatting entry needs arguments");
        // Plain entries are never formatted, so only formatting ones are checked.
        if (e.formatting && !StringTable::placeholdersFit(e.english, kindsOf(e)))
            fail(at, "the English default places an argument the entry does not pass");
        for (const auto& [language, text] : e.translations) {
            // A language may hold only ASCII letters, hyphens and underscores, so "pt-BR" and
            // "zh_Hans" pass but "en 1" fails.
            if (language.empty() ||
                language.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_") != std::string::npos)
                fail(at, "bad language \"" + language + "\"");
            // Each translation must fit the same argument kinds as the English default.
            if (e.formatting && !StringTable::placeholdersFit(text, kindsOf(e)))
                fail(at, "the " + language + " text places an argument the entry does not pass, or one of the wrong kind");
        }
    }
    return t;
}

// Escapes the text as a C++ string literal. Other control bytes and DEL become three-digit octal
// escapes, so byte 0x01 turns into \001, and the fixed width keeps a following digit out of the
// escape. Bytes from 0x80 up are copied unchanged, so UTF-8 passes through.
std::string cppString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\%03o", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

// Text arguments are taken as string_view and counts as 64-bit integers. The final return is
// reached only for a value outside the three enumerators.
const char* cppType(Kind k) {
    switch (k) {
        case Kind::text: return "std::string_view";
        case Kind::signedCount: return "int64_t";
        case Kind::unsignedCount: return "uint64_t";
    }
    return "";
}

// Produces, for example, "std::string_view name, uint64_t count", or an empty list for an entry
// without arguments.
std::string parameterList(const Entry& e) {
    std::string out;
    for (const auto& a : e.arguments) {
        if (!out.empty()) out += ", ";
        out += std::string(cppType(a.kind)) + " " + a.name;
    }
    return out;
}

// Writes only when the content changed, so that unchanged data rebuilds nothing.
void writeFile(const fs::path& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    // A missing file leaves `in` failed, so the file is always written in that case.
    if (in && old.str() == content) return;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) fail(path.string(), "cannot write");
}

const char* kGeneratedNote = "// Written by tools/strings-gen from resources/strings; change the data, not this file.\n";

// Public methods are declared first. A protected section follows only when some internal entry has
// a method. Resource-only entries get no method at all.
void writeClass(const Table& t, const fs::path& outDir) {
    std::ostringstream h, c;
    h << kGeneratedNote << "#pragma once\n\n#include <cstdint>\n#include <string>\n#include <string_view>\n\n";
    h << "// The texts of the string table \"" << t.name << "\".\n";
    h << "class " << t.className() << " {\npublic:\n";
    auto declare = [&](bool internal) {
        for (const Entry& e : t.entries)
            if (!e.method.empty() && e.internal == internal)
                h << "    static std::string " << e.method << "(" << parameterList(e) << ");\n";
    };
    declare(false);
    bool anyInternal = false;
    for (const Entry& e : t.entries) anyInternal |= !e.method.empty() && e.internal;
    if (anyInternal) {
        h << "\nprotected:\n";
        declare(true);
    }
    h << "};\n";

    c << kGeneratedNote << "#include \"strings/" << t.className() << ".h\"\n\n#include \"strings/StringTable.h\"\n\n";
    // Each generated source gets its own kTable in an anonymous namespace, so the constants of
    // different tables never clash.
    c << "namespace {\nconstexpr std::string_view kTable = " << cppString(t.name) << ";\n}  // namespace\n";
    for (const Entry& e : t.entries) {
        if (e.method.empty()) continue;
        c << "\nstd::string " << t.className() << "::" << e.method << "(" << parameterList(e) << ") {\n";
        // Plain entries pass the key, English default and comment to localizedString. Formatting
        // ones pass a braced list of arguments and the locale flag to localizedFormat.
        if (!e.formatting) {
            c << "    return StringTable::localizedString(kTable, " << cppString(e.key) << ", " << cppString(e.english)
              << ", " << cppString(e.comment) << ");\n}\n";
            continue;
        }
        c << "    return StringTable::localizedFormat(kTable, " << cppString(e.key) << ", " << cppString(e.english) << ", {";
        for (size_t i = 0; i < e.arguments.size(); ++i) {
            if (i) c << ", ";
            // The string_view parameter is copied into a std::string as the list element.
            if (e.arguments[i].kind == Kind::text) c << "std::string(" << e.arguments[i].name << ")";
            else c << e.arguments[i].name;
        }
        c << "}, " << (e.locale ? "true" : "false") << ", " << cppString(e.comment) << ");\n}\n";
    }
    writeFile(outDir / "strings" / (t.className() + ".h"), h.str());
    writeFile(outDir / "strings" / (t.className() + ".cpp"), c.str());
}

// A test that calls every generated method, internal ones included, in a
// bundle without translations and expects its English default, filled with
// sample arguments where it formats.
void writeDefaultsTest(const std::vector<Table>& tables, const fs::path& outDir) {
    // Each Open struct derives from the generated class and re-declares every method with using,
    // so the test can also call the protected internal ones.
    std::ostringstream s;
    s << kGeneratedNote << "#include <gtest/gtest.h>\n\n#include \"StringTablesFixture.h\"\n";
    for (const Table& t : tables) s << "#include \"strings/" << t.className() << ".h\"\n";
    s << "\nnamespace {\n";
    for (const Table& t : tables) {
        s << "\nstruct Open" << t.className() << " : " << t.className() << " {\n";
        for (const Entry& e : t.entries)
            if (!e.method.empty()) s << "    using " << t.className() << "::" << e.method << ";\n";
        s << "};\n";
    }
    s << "\n}  // namespace\n";
    for (const Table& t : tables) {
        s << "\nTEST_F(StringTablesFixture, " << t.name << "AnswersItsEnglishDefaults) {\n";
        for (const Entry& e : t.entries) {
            if (e.method.empty()) continue;
            std::vector<StringTable::FormatArgument> sample;
            std::string call;
            // The same sample values ("Name", 7 and 9) go into the call text and into `sample`.
            // The expected text is computed here by StringTable::format at generation time and
            // written into the test as a literal.
            for (const auto& a : e.arguments) {
                if (!call.empty()) call += ", ";
                switch (a.kind) {
                    case Kind::text: sample.emplace_back(std::string("Name")); call += "\"Name\""; break;
                    case Kind::signedCount: sample.emplace_back(int64_t(7)); call += "int64_t(7)"; break;
                    case Kind::unsignedCount: sample.emplace_back(uint64_t(9)); call += "uint64_t(9)"; break;
                }
            }
            // A plain entry is expected to return its English text verbatim.
            const std::string expected = e.formatting ? StringTable::format(e.english, sample) : e.english;
            s << "    EXPECT_EQ(Open" << t.className() << "::" << e.method << "(" << call << "), " << cppString(expected)
              << ");\n";
        }
        s << "}\n";
    }
    writeFile(outDir / "StringTablesDefaultsTest.cpp", s.str());
}

// Tables that do not list the bundle are skipped. Every entry, resource-only ones included, goes
// into "en". Each translated language gets a dictionary holding only the keys it translates.
// Because emplace keeps the first value, an "en" translation never replaces the English default
// written just before it.
void writeResources(const std::vector<Table>& tables, const std::string& bundle, const fs::path& resources) {
    for (const Table& t : tables) {
        if (!t.bundles.count(bundle)) continue;
        std::map<std::string, platform::PlistDict> byLanguage;
        platform::PlistDict& english = byLanguage["en"];
        for (const Entry& e : t.entries) {
            english.emplace(e.key, e.english);
            for (const auto& [language, text] : e.translations) byLanguage[language].emplace(e.key, text);
        }
        for (const auto& [language, dict] : byLanguage) {
            // Each language becomes <language>.lproj/<table>.strings, written as a binary property
            // list.
            writeFile(resources / (language + ".lproj") / (t.name + ".strings"), platform::toBinaryPropertyList(dict));
        }
    }
}

int usage() {
    std::cerr << "usage: strings-gen check|code|resources [--out DIR] [--bundle NAME] [--stamp FILE] DATA.json...\n";
    return 2;
}

}  // namespace

// The mode must come first. An option takes the next argument as its value only when one follows,
// so a trailing "--out" is taken as a data file. Options and files may be mixed in any order.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    std::string out, bundle, stamp;
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--bundle" || a == "--stamp") && i + 1 < argc) {
            (a == "--out" ? out : a == "--bundle" ? bundle : stamp) = argv[++i];
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty() || (mode != "check" && mode != "code" && mode != "resources")) return usage();
    if (mode != "check" && out.empty()) return usage();

    std::vector<Table> tables;
    std::set<std::string> names;
    for (const auto& f : files) {
        if (auto t = readTable(f)) {
            // A second table with a taken name is reported but still kept, and the failure check
            // below stops generation.
            if (!names.insert(t->name).second) fail(f.string(), "a second table named " + t->name);
            tables.push_back(std::move(*t));
        }
    }
    // Nothing is generated unless every file passed its checks.
    if (failures) return 1;
    if (mode == "code") {
        for (const Table& t : tables) writeClass(t, out);
        writeDefaultsTest(tables, out);
    } else if (mode == "resources") {
        writeResources(tables, bundle, out);
        if (!stamp.empty()) {
            // The stamp is created or emptied on every resources run that names one, whether or
            // not the writes above succeeded.
            std::ofstream touch(stamp, std::ios::trunc);
        }
    }
    // In check mode this returns 0 here, since every failure ended the run above. In the other
    // modes a failed write turns the status to 1.
    return failures ? 1 : 0;
}
