/*
 * Returns the NFC form of UTF-8 text with ICU, giving back the input unchanged when it is pure
 * ASCII or when ICU fails.
 */
#include "knowledge/CanonicalText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

std::string canonicallyComposedText(std::string_view text) {
    // ASCII text is already in NFC, so one byte at 0x80 or above is what sends the text through
    // ICU.
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return std::string(text);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Any ICU failure returns the input as given rather than an empty or partial text.
    if (U_FAILURE(status) || !nfc) return std::string(text);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}
