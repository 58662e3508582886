// Shared strings, streamed item by item so a large table is never held
// twice (as a tree and as values).
#include "io/xlsx/internal/shared_strings.h"

#include "package/styles/theme_part.h"

namespace tabloom::io::xlsx {

XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name,
                                     std::size_t max_strings) {
  auto bytes = package::read_xml_package_part(context.package, part_name, package::XmlLimits{}.max_text_bytes);
  if (!bytes.ok()) return std::move(bytes).take_error();
  if (!bytes->has_value()) {
    context.warnings.push_loss("missing part " + std::string(part_name));
    return {};
  }
  const package::Bytes& data = **bytes;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  auto& strings = context.shared_strings;
  bool too_many = false;
  const std::uint64_t controls_before = package::xml_controls_left_out();
  auto parsed = XmlElement::parse_with_limits(text, {"si"}, [&](XmlElement item) -> XlsxResult<void> {
    if (strings.size() >= max_strings) {
      too_many = true;
      return XlsxError::too_large("too many shared strings");
    }
    strings.push_back(core::Value::text_from_string(package::rich_text_plain(item)));
    return {};
  });
  context.package.note_left_out_controls(part_name, controls_before);
  if (too_many) {
    strings.clear();
    return XlsxError::too_large("too many shared strings (more than " + std::to_string(max_strings) + ")");
  }
  if (!parsed.ok()) {
    context.warnings.push_loss("shared strings are damaged (" + parsed.error().text + "); kept " +
                          std::to_string(strings.size()) + " strings");
  }
  return {};
}

}  // namespace tabloom::io::xlsx
