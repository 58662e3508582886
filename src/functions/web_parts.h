// The web-style family is written in several files: the table of its rows
// (web_table.cpp), the array and statistics rows (web_array.cpp), the
// operator rows (web_operators.cpp), the text and date rows (web_text.cpp)
// and the validation rows (web_validate.cpp); QUERY comes from web_query.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> web_array_impls();     // SORTN, FLATTEN, ..., MARGINOFERROR
std::span<const NamedImpl> web_operator_impls();  // ADD ... LTE
std::span<const NamedImpl> web_text_impls();      // SPLIT, JOIN, ISBETWEEN, REGEXMATCH, dates, TO_*
std::span<const NamedImpl> web_validate_impls();  // ISEMAIL, ISURL

// The implementation of a web-style row; null when no group has it.
FunctionImpl find_web_impl(std::string_view name);

// ---- pieces with their own tests ----

// The distinctness key of one value ("n..", "t..", "b..", "x..", "e", "a..").
std::string value_distinct_key(const core::Value& value);
// For every column of the row: the key's byte length, ":" and the key.
std::string row_distinct_key(const core::Array& data, std::size_t row);

bool is_email_address(std::string_view text);
bool is_domain_name(std::string_view text);
// The authority at the start of the text (up to "/", "?" or "#").
bool is_url_authority(std::string_view text);
// An IPv6 address in its standard text form, without a zone index.
bool is_ipv6_address(std::string_view text);
// A whole ISURL test of one text.
bool is_url_text(std::string_view text);

}  // namespace tabloom::functions
