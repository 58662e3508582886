// The producer's cached values against the workbook as it opens: every cell
// the source package cached a value for (covered and spilled cells of array
// formulas included), read from its worksheet parts with the XML pull reader
// and without the workbook reader, compared with the value the opened
// workbook shows there. What reading loses shows here, whatever the round
// trip through the program's own writer keeps.
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "check_package.h"
#include "core/unicode.h"
#include "model/workbook.h"
#include "package/xml/reader.h"
#include "package/xml/text.h"

namespace tabloom::cli {

using core::Value;

namespace {

// The character data of the current element up to its end tag, references
// resolved; nested tags (as in a shared string's runs) add their text.
std::string element_text(package::XmlReader& reader, bool skip_phonetic) {
  std::string text;
  std::size_t depth = 1;
  std::size_t skipped_at = 0;
  while (depth > 0 && reader.next()) {
    switch (reader.kind()) {
      case package::XmlEventKind::StartTag:
        ++depth;
        if (skip_phonetic && skipped_at == 0 && (reader.name().ends_with("rPh") || reader.name().ends_with("phoneticPr")))
          skipped_at = depth;
        break;
      case package::XmlEventKind::EndTag:
        if (depth == skipped_at) skipped_at = 0;
        --depth;
        break;
      case package::XmlEventKind::Text:
      case package::XmlEventKind::CData:
        if (skipped_at == 0) text.append(reader.content());
        break;
      case package::XmlEventKind::Reference:
        if (skipped_at != 0) break;
        if (const auto cp = package::resolve_xml_reference(reader.name())) core::append_utf8(text, *cp);
        break;
      case package::XmlEventKind::End: return text;
      default: break;
    }
  }
  return text;
}

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> attribute(const package::XmlReader& reader, std::string_view local) {
  for (const package::XmlRawAttribute& a : reader.attributes()) {
    if (local_name(a.name) == local) return a.value;
  }
  return std::nullopt;
}

std::vector<std::string> shared_strings(std::string_view xml) {
  std::vector<std::string> out;
  package::XmlReader reader(xml);
  while (reader.next()) {
    if (reader.kind() == package::XmlEventKind::End) break;
    if (reader.kind() == package::XmlEventKind::EmptyTag && local_name(reader.name()) == "si") out.emplace_back();
    if (reader.kind() == package::XmlEventKind::StartTag && local_name(reader.name()) == "si")
      out.push_back(element_text(reader, true));
  }
  return out;
}

std::optional<double> number_of(std::string_view text) {
  text = core::trim_white_space(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The cached value of a cell element's text, by its type; none for types
// whose text is no value to compare (dates, inline strings, pictures).
std::optional<Value> cached_value(std::string_view type, std::string_view text,
                                  const std::vector<std::string>& strings) {
  if (type == "s") {
    const std::optional<double> index = number_of(text);
    if (!index || *index < 0 || *index >= static_cast<double>(strings.size())) return std::nullopt;
    return Value::text(strings[static_cast<std::size_t>(*index)]);
  }
  if (type == "str") return Value::text(std::string(text));
  if (type == "b") return Value::boolean(core::trim_white_space(text) == "1");
  if (type == "e") {
    const std::optional<core::CellError> error = core::parse_cell_error(core::trim_white_space(text));
    return error ? std::optional<Value>(Value::error(*error)) : std::nullopt;
  }
  if (type == "n" || type.empty()) {
    const std::optional<double> number = number_of(text);
    return number ? std::optional<Value>(Value::number(*number)) : std::nullopt;
  }
  return std::nullopt;
}

// The value the sheet shows at a cell: a stored value, else a spilled one.
Value shown_at(const model::Sheet& sheet, core::CellRef pos) {
  if (const std::optional<model::CellView> cell = sheet.cell(pos)) {
    if (!cell->value().is_empty() || cell->has_formula()) return cell->value().to_scalar();
  }
  const auto spilled = sheet.spill_values.find(pos);
  return spilled == sheet.spill_values.end() ? Value() : spilled->second;
}

// A text as readers compare it: the file's _xHHHH_ escapes undone, line
// ends as line feeds, white space at either end left out (a string without
// xml:space="preserve" may lose it on reading, which is the format's rule).
std::string comparable_text(std::string_view text) {
  std::string out;
  for (char c : package::unescape_ooxml_text(text)) {
    if (c != '\r') out.push_back(c);
  }
  return std::string(core::trim_white_space(out));
}

// A blocked spill is cached as #VALUE! (the file format has no #SPILL!).
bool same_cached(const Value& cached, const Value& shown, double tolerance) {
  if (values_match(cached, shown, tolerance) || bool_saved_as_number(cached, shown)) return true;
  if (cached.is_text() && shown.is_text())
    return comparable_text(cached.text_value()) == comparable_text(shown.text_value());
  return cached.is_error() && cached.error_value() == core::CellError::Value && shown.is_error() &&
         shown.error_value() == core::CellError::Spill;
}

void compare_sheet(std::string_view xml, const model::Sheet& sheet, const std::vector<std::string>& strings,
                   const CheckOptions& options, CachedValueReport& report) {
  package::XmlReader reader(xml);
  std::optional<core::CellRef> cell;
  std::string type;
  while (reader.next()) {
    const package::XmlEventKind kind = reader.kind();
    if (kind == package::XmlEventKind::End) break;
    if (kind != package::XmlEventKind::StartTag && kind != package::XmlEventKind::EmptyTag) continue;
    const std::string_view name = local_name(reader.name());
    if (name == "c") {
      const std::optional<std::string_view> r = attribute(reader, "r");
      cell = r ? core::CellRef::parse_a1(*r) : std::nullopt;
      type = std::string(attribute(reader, "t").value_or("n"));
      continue;
    }
    if (name != "v" || kind != package::XmlEventKind::StartTag || !cell) continue;
    const std::string text = element_text(reader, false);
    const std::optional<Value> cached = cached_value(type, text, strings);
    if (!cached) continue;
    ++report.checked;
    const Value shown = shown_at(sheet, *cell);
    if (same_cached(*cached, shown, options.tolerance)) continue;
    ++report.differing;
    if (report.examples.size() < options.max_report) {
      report.examples.push_back(sheet.name + "!" + cell->to_a1() + ": cached " + check_value_text(*cached) +
                                ", opened " + check_value_text(shown));
    }
  }
}

}  // namespace

CachedValueReport compare_cached_values(std::string_view bytes, const model::Workbook& opened,
                                        const CheckOptions& options) {
  CachedValueReport report;
  core::Result<package::zip::ZipArchive> archive = open_check_package(bytes);
  if (!archive.ok()) return report;
  const std::vector<std::string> parts = package_part_names(archive.value());
  const auto read = [&](std::string_view normalized) -> std::optional<std::string> {
    const std::optional<std::string> name = find_check_part(parts, normalized);
    if (!name) return std::nullopt;
    core::Result<std::string> text = read_check_part(archive.value(), *name);
    return text.ok() ? std::optional<std::string>(std::move(text).value()) : std::nullopt;
  };
  const std::optional<std::string> workbook = read("xl/workbook.xml");
  const std::optional<std::string> rels = read("xl/_rels/workbook.xml.rels");
  if (!workbook || !rels) return report;
  std::map<std::string, std::string> targets;
  if (auto elements = parse_xml_elements(*rels); elements.ok()) {
    for (const CheckXmlElement& e : elements.value()) {
      if (e.name != "Relationship") continue;
      const auto id = e.attr("Id");
      const auto target = e.attr("Target");
      if (id && target) targets[std::string(*id)] = resolve_relationship_target("xl", *target);
    }
  }
  std::vector<std::string> strings;
  if (const std::optional<std::string> sst = read("xl/sharedstrings.xml")) strings = shared_strings(*sst);
  core::Result<std::vector<CheckXmlElement>> elements = parse_xml_elements(*workbook);
  if (!elements.ok()) return report;
  for (const CheckXmlElement& e : elements.value()) {
    if (e.name != "sheet") continue;
    const auto id = e.attr("id");
    const auto name = e.attr("name");
    const std::optional<std::size_t> index = name ? opened.sheet_index_by_name(*name) : std::nullopt;
    const model::Sheet* sheet = index ? opened.sheet(*index) : nullptr;
    if (sheet == nullptr || !id) continue;
    const auto target = targets.find(std::string(*id));
    if (target == targets.end()) continue;
    if (const std::optional<std::string> xml = read(normalize_check_part_name(target->second)))
      compare_sheet(*xml, *sheet, strings, options, report);
  }
  return report;
}

}  // namespace tabloom::cli
