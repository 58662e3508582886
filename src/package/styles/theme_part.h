// The DrawingML theme part: its colour scheme, Latin fonts and name read into
// the model's Theme, and a Theme written out as a complete part; and the plain
// text of a rich-text string element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/theme.h"
#include "package/xml/element.h"

namespace tabloom::package {

// Never fails: unreadable colours and missing fonts keep the default theme's.
model::Theme read_theme_part(const XmlElement& root);
// A colour slot element (dk1, lt1, ...): srgbClr, else sysClr; none otherwise.
std::optional<std::uint32_t> read_theme_color(const XmlElement& slot);
// The complete part text, declaration line included.
std::string write_theme_part(const model::Theme& theme);

// The text of a shared-string item, inline string or comment text: its `t`
// children and the `t` children of its `r` runs, in order, escapes decoded.
std::string rich_text_plain(const XmlElement& element);
// The same texts joined as they stand, escapes not yet decoded.
std::string rich_text_joined(const XmlElement& element);

}  // namespace tabloom::package
