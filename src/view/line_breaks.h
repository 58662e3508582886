// Where a wrapped line may not end, shared by the cells' layout and the
// interface's labels so that both break a text alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace tabloom::view {

// Whether a break before byte `at` of the text falls inside a Korean word.
// Korean is written with spaces between its words and its lines end at those
// spaces, not between the syllables of a word as between Chinese
// characters; a word that runs on into Latin letters or digits ("Table에서",
// "10개") is one word too. A word wider than its line is split between its
// clusters all the same, by the caller.
bool inside_korean_word(std::string_view text, std::size_t at);

}  // namespace tabloom::view
