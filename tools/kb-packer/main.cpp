// kb-packer: packs a plain knowledge-base XML document into the protected
// form the program reads ("auth.cer").
//
//   kb-packer --in knowledge.xml --out auth.cer [--passphrase TEXT]
//   kb-packer --plain --in FILE --out FILE.db [--passphrase TEXT]
//
// With --plain the input is any bytes (the stored task starter "astask3.db").
//
// A file to publish as an update names its version on the root, as in
// <base version="52">: the program records that signed version, not the one
// the unsigned info document announces.
//
// The document is checked first (it must parse with a `base` root), and the
// packed bytes are decoded again and compared with the input before the
// output is written (atomically). Runs on the build machine with its real paths.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "DataCompressor.h"
#include "knowledge/DataChangeCommon.h"
#include "knowledge/DataDecompressor.h"
#include "knowledge/KBXMLDocument.h"
#include "platform/Text.h"

namespace {
// The message names the files as given: their control characters and bytes
// that are not UTF-8 are shown escaped.
int fail(const std::string& message) {
    std::fprintf(stderr, "kb-packer: %s\n", platform::escapedForTerminal(message).c_str());
    return 1;
}

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}
}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    bool plainBytes = false;
    std::string passphrase(StoredDataFormat::kDefaultPassphrase);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--in" && (v = value())) input = v;
        else if (arg == "--out" && (v = value())) output = v;
        else if (arg == "--passphrase" && (v = value())) passphrase = v;
        else if (arg == "--plain") plainBytes = true;
        else return fail("usage: kb-packer [--plain] --in FILE --out FILE [--passphrase TEXT]");
    }
    if (input.empty() || output.empty()) return fail("usage: kb-packer [--plain] --in FILE --out FILE [--passphrase TEXT]");

    std::optional<std::string> plain = readWhole(input);
    if (!plain) return fail("cannot read " + input);
    if (plain->empty()) return fail(input + " is empty");
    if (!plainBytes && !KBXMLDocument::initWithData(*plain)) return fail(input + " is not a knowledge-base document (XML with a `base` root)");

    std::optional<std::string> packed = DataCompressor::compressData(*plain, passphrase);
    if (!packed) return fail("packing failed");
    std::optional<std::string> check = DataDecompressor::decompressData(*packed, passphrase);
    const bool roundTrips = check && *check == *plain;
    if (check) DataChangeCommon::wipe(*check);
    if (!roundTrips) return fail("the packed file does not decode to the input");
    if (!writeAtomically(output, *packed)) return fail("cannot write " + output);
    return 0;
}
