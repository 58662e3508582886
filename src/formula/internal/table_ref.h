// The table reference reader: the bracket part of a structured reference,
// such as [[#Headers],[Price]:[Tax]] or [@Price], into a StructuredRef.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "formula/ast.h"

namespace tabloom::formula {

// Reads the text between the outermost brackets together with the table name
// written before it (empty for a bare bracket). Fails with a message.
core::Result<StructuredRef> parse_structured_ref(std::string_view table, std::string_view bracket_text);

// "#All", "#Data", "#Headers", "#Totals", "#This Row" after trimming white
// space, ASCII letters in any case.
std::optional<StructuredItem> structured_item_from_text(std::string_view text);
// The unescaped column name, or a message for an unescaped bracket.
core::Result<std::string> read_column_name(std::string_view text);
// Each "'" removed and the character after it kept; a final "'" dropped.
std::string unescape_column_name(std::string_view text);
// "#", "'", ",", ":", "[", "]".
bool is_structured_special(char32_t c);

}  // namespace tabloom::formula
