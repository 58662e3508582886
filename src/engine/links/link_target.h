// What a hyperlink target is and whether it may be opened: a place inside
// the workbook, a web or mail address (http, https, mailto only), or a
// refusal (control characters, network locations, other schemes such as
// javascript: or file:). The engine's link.open and the graphical program's
// link opener apply the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

struct LinkTarget {
  enum class Kind : std::uint8_t { Reference, Url, Refused };
  Kind kind = Kind::Refused;
  std::string text;  // the target trimmed (Reference, Url) or the refusal message
};

LinkTarget validate_link_target(std::string_view target);
// True when the target does not name a place of the workbook as seen from
// sheet `sheet`.
bool link_target_is_external(const model::Workbook& workbook, std::uint64_t sheet, std::string_view target);

}  // namespace tabloom::engine
