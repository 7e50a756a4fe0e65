/*
 * Counts user-perceived characters with an ICU character break iterator over the text converted
 * from UTF-8. An account is accepted once that count reaches the minimum.
 */
#include "app/AccountText.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace zembu {

std::size_t userPerceivedCharacterCount(std::string_view text) {
    if (text.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status))
        return static_cast<std::size_t>(unicode.countChar32()); // code points: the nearest count ICU can give
    characters->setText(unicode);
    std::size_t count = 0;
    characters->first();
    // Each boundary after the first ends one character: "e" plus a combining accent has one
    // boundary past the start, so it counts 1.
    while (characters->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

bool isAcceptableAccount(std::string_view text) {
    return userPerceivedCharacterCount(text) >= MinimumAccountCharacters;
}

} // namespace zembu
