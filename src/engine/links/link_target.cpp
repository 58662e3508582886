// The link-target rules.
#include "engine/links/link_target.h"

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/internal/args.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// Sorts a hyperlink's text into a place in the workbook, an address to open or a refusal with its
// message, and separately tells whether a text names a place in a given workbook. The first
// decision reads only the text, in a fixed order of checks where the earliest match wins; the
// second looks up names, tables and sheets. Both trim the text first.
bool is_scheme(std::string_view s) {
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

LinkTarget link_reference(std::string_view t) {
  return LinkTarget{LinkTarget::Kind::Reference, std::string(t)};
}

}  // namespace

LinkTarget validate_link_target(std::string_view target) {
  const std::string_view t = core::trim_white_space(target);
  if (core::has_control_character(t))
    return LinkTarget{LinkTarget::Kind::Refused, "The link contains control characters."};
  if (t.starts_with("\\\\") || t.starts_with("//")) {
    return LinkTarget{LinkTarget::Kind::Refused, "Links to network locations aren't opened."};
  }
  // The range test must come before the search for a colon: in "A1:B2" the part before the colon,
  // "A1", would pass as a scheme and the range would be refused.
  if (core::RangeRef::parse_a1(t)) return link_reference(t);
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return link_reference(t);
  const std::string_view scheme_text = t.substr(0, colon);
  // "Sheet1!A1:B2" ends here, since "!" cannot occur in a scheme.
  if (!is_scheme(scheme_text)) return link_reference(t);
  const std::string scheme = core::to_ascii_lower(scheme_text);
  const bool allowed = scheme == "http" || scheme == "https" || scheme == "mailto";
  if (allowed && !core::trim_white_space(t.substr(colon + 1)).empty()) {
    return LinkTarget{LinkTarget::Kind::Url, std::string(t)};
  }
  return LinkTarget{
      LinkTarget::Kind::Refused,
      "Links of type \"" + scheme + ":\" aren't opened. Only http, https and mailto links are allowed."};
}

bool link_target_is_external(const model::Workbook& workbook, std::uint64_t sheet, std::string_view target) {
  const std::string_view t = core::trim_white_space(target);
  if (t.starts_with('#')) return false;
  if (workbook.defined_name(t, sheet) != nullptr) return false;
  if (workbook.table_by_name(t)) return false;
  auto [prefix, rest] = split_sheet_prefix(t);
  // A prefix that names no sheet of this workbook makes the target external, even when the rest is
  // a valid range.
  if (prefix && !workbook.sheet_index_by_name(*prefix)) return true;
  return !core::RangeRef::parse_a1(rest).has_value();
}

}  // namespace tabloom::engine
