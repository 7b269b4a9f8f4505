#include "text/Unicode.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace vantora::Unicode {
namespace {

icu::UnicodeString toIcu(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The character break iterator is costly to create; one per thread is reused.
icu::BreakIterator* characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Offsets (in UTF-16 units) where user-perceived characters begin, plus the end.
std::vector<int32_t> boundaries(const icu::UnicodeString& text) {
    std::vector<int32_t> result;
    icu::BreakIterator* iterator = characterBreaks();
    if (iterator == nullptr) {
        for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) result.push_back(at);
        result.push_back(text.length());
        return result;
    }
    iterator->setText(text);
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        result.push_back(at);
    }
    return result;
}

int32_t firstBoundary(const icu::UnicodeString& text) {
    const auto marks = boundaries(text);
    return marks.size() > 1 ? marks[1] : text.length();
}

std::string changeFirst(std::string_view text, bool toUpper) {
    const icu::UnicodeString whole = toIcu(text);
    if (whole.isEmpty()) return "";
    const int32_t split = firstBoundary(whole);
    icu::UnicodeString head(whole, 0, split);
    if (toUpper) {
        head.toUpper(icu::Locale::getRoot());
    } else {
        head.toLower(icu::Locale::getRoot());
    }
    return toUtf8(head) + toUtf8(icu::UnicodeString(whole, split));
}

bool isWhiteSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

bool isLetterMarkOrDigit(UChar32 c) {
    const uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_GET_GC_MASK(c) & mask) != 0;
}

const icu::Normalizer2* normalizer(bool compatibility) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* result =
        compatibility ? icu::Normalizer2::getNFKDInstance(status) : icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? result : nullptr;
}

icu::UnicodeString decomposed(const icu::UnicodeString& text, bool compatibility) {
    const icu::Normalizer2* form = normalizer(compatibility);
    if (form == nullptr) return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = form->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

}  // namespace

std::vector<std::string> graphemes(std::string_view text) {
    const icu::UnicodeString whole = toIcu(text);
    const auto marks = boundaries(whole);
    std::vector<std::string> result;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        result.push_back(toUtf8(icu::UnicodeString(whole, marks[i], marks[i + 1] - marks[i])));
    }
    return result;
}

std::string dropLastGrapheme(std::string_view text) {
    const icu::UnicodeString whole = toIcu(text);
    const auto marks = boundaries(whole);
    if (marks.size() < 2) return "";
    return toUtf8(icu::UnicodeString(whole, 0, marks[marks.size() - 2]));
}

std::string upperFirst(std::string_view text) { return changeFirst(text, true); }
std::string lowerFirst(std::string_view text) { return changeFirst(text, false); }

std::string upper(std::string_view text) {
    icu::UnicodeString whole = toIcu(text);
    whole.toUpper(icu::Locale::getRoot());
    return toUtf8(whole);
}

std::string trimEnd(std::string_view text) {
    const icu::UnicodeString whole = toIcu(text);
    int32_t end = whole.length();
    while (end > 0) {
        const int32_t before = whole.moveIndex32(end, -1);
        if (!isWhiteSpace(whole.char32At(before))) break;
        end = before;
    }
    return toUtf8(icu::UnicodeString(whole, 0, end));
}

std::string trim(std::string_view text) {
    const icu::UnicodeString whole = toIcu(trimEnd(text));
    int32_t start = 0;
    while (start < whole.length() && isWhiteSpace(whole.char32At(start))) start = whole.moveIndex32(start, 1);
    return toUtf8(icu::UnicodeString(whole, start));
}

std::string fold(std::string_view text) {
    // Compatibility decomposition maps full-width and other variant forms onto
    // ordinary letters and splits accents off; dropping the accents and folding
    // case then leaves one form per letter.
    const icu::UnicodeString decomposedText = decomposed(toIcu(text), true);
    icu::UnicodeString stripped;
    for (int32_t at = 0; at < decomposedText.length(); at = decomposedText.moveIndex32(at, 1)) {
        const UChar32 c = decomposedText.char32At(at);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
    }
    stripped.foldCase();
    return toUtf8(stripped);
}

bool isAlphanumeric(std::string_view text) {
    const icu::UnicodeString whole = toIcu(text);
    if (whole.isEmpty()) return false;
    for (int32_t at = 0; at < whole.length(); at = whole.moveIndex32(at, 1)) {
        const UChar32 c = whole.char32At(at);
        if (!isLetterMarkOrDigit(c) || u_iscntrl(c)) return false;
    }
    return true;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return decomposed(toIcu(a), false) == decomposed(toIcu(b), false);
}

}  // namespace vantora::Unicode
