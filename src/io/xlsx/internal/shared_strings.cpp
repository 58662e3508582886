// Shared strings, streamed item by item so a large table is never held
// twice (as a tree and as values).
#include "io/xlsx/internal/shared_strings.h"

#include "package/styles/theme_part.h"

namespace tabloom::io::xlsx {

XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name) {
  auto bytes = package::read_package_part_default(context.package, part_name);
  if (!bytes.ok()) return std::move(bytes).take_error();
  if (!bytes->has_value()) {
    context.warnings.push("missing part " + std::string(part_name));
    return {};
  }
  const package::Bytes& data = **bytes;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  auto& strings = context.shared_strings;
  auto parsed = XmlElement::parse_with_limits(text, {"si"}, [&](XmlElement item) -> XlsxResult<void> {
    strings.push_back(core::Value::text_from_string(package::rich_text_plain(item)));
    return {};
  });
  if (!parsed.ok()) {
    context.warnings.push("shared strings are damaged (" + parsed.error().text + "); kept " +
                          std::to_string(strings.size()) + " strings");
  }
  return {};
}

}  // namespace tabloom::io::xlsx
