// The groups of the web-style family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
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
