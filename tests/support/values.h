// Value helpers shared by every test program: builders (num, txt, arr ...),
// a readable form for failure messages, and the reader of that form used by
// the data files of formula cases.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tabloom::test_support {

inline core::Value num(double x) { return core::Value::number(x); }
inline core::Value txt(std::string_view s) { return core::Value::text(s); }
inline core::Value boolean(bool b) { return core::Value::boolean(b); }
inline core::Value err(core::CellError e) { return core::Value::error(e); }

// A rows x cols array from its elements in row order.
core::Value grid(std::size_t rows, std::size_t cols, std::vector<core::Value> data);
// An array written row by row: arr({{1, 2}, {3, 4}}).
core::Value arr(std::initializer_list<std::initializer_list<core::Value>> rows);
core::Value column_of(std::vector<core::Value> values);
core::Value row_of(std::vector<core::Value> values);

// 1, "a", TRUE, #N/A, {1,2;3,4}, <empty>.
std::string show(const core::Value& v);

// The inverse of show, for expected values written in data files: a number
// (read exactly, as a C++ literal is), "text" with "" for a quote, TRUE,
// FALSE, an error name, <empty>, or an array {1,"a";TRUE,#N/A} of those.
// None when the text is none of these.
std::optional<core::Value> parse_shown(std::string_view text);

// A text of n copies of one piece of UTF-8.
std::string repeat(std::string_view unit, std::size_t n);

}  // namespace tabloom::test_support
