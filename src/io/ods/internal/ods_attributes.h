// Attribute lookup by namespace and local name for the OpenDocument reader,
// and the plain unsigned numbers its counts are written in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/xlsx_error.h"

namespace tabloom::package {
class XmlReader;
}

namespace tabloom::io::ods {

// The unescaped value of the current tag's attribute `local` in namespace
// `uri` (the last of several); none when absent. A tag with a repeated
// attribute or a malformed value is an Xml error; a value over 1 MiB is TooLarge.
package::XlsxResult<std::optional<std::string>> read_ods_attribute(const package::XmlReader& reader,
                                                                   std::string_view uri, std::string_view local);

// An optional "+" and ASCII digits, at most 4,294,967,295; none otherwise.
std::optional<std::uint32_t> parse_plain_u32(std::string_view text);
// The same as an Xml error "ODS: ..." describing the bad number.
package::XlsxResult<std::uint32_t> parse_u32_decimal(std::string_view text);

}  // namespace tabloom::io::ods
