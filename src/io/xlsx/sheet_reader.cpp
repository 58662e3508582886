// Reading one worksheet part: rows streamed out of the parser, then a walk
// over the sheet-level elements, then the comment parts of the sheet.
#include "io/xlsx/sheet_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/xlsx/drawing/internal/drawing_reader.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/internal/sheet_settings.h"
#include "io/xlsx/internal/sheet_views.h"
#include "io/xlsx/preserve/internal/scan.h"
#include "io/xlsx/sheet_data.h"
#include "package/opc/xml_part.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// `sheet "Name": rest`.
std::string sheet_note(std::string_view sheet_name, std::string_view rest) {
  std::string text = "sheet \"";
  text += sheet_name;
  text += "\": ";
  text += rest;
  return text;
}

// A table's filter mirrored as the sheet's AutoFilter when the sheet has none.
void adopt_table_filter(const model::Table& table, model::Sheet& sheet) {
  if (sheet.autofilter || !table.header_row || table.filter.empty()) return;
  const auto range = table.filter_range();
  if (!range) return;
  sheet.autofilter = model::AutoFilter{*range, table.filter};
}

XlsxResult<void> read_table_parts(WorkbookReadContext& context, const XmlElement& table_parts,
                                  const std::vector<Relationship>& relationships, model::Sheet& sheet) {
  for (const XmlElement& part : table_parts.children_named("tablePart")) {
    const Relationship* relationship = relationship_by_id(relationships, part.attr("id").value_or(""));
    if (!relationship || relationship->external) continue;
    auto root = read_xml_part(context, relationship->target);
    if (!root.ok()) return std::move(root).take_error();
    if (!root->has_value()) continue;
    std::optional<model::Table> table = read_table_part(context, **root);
    if (!table) continue;
    table->id = context.take_object_id();
    adopt_table_filter(*table, sheet);
    sheet.tables.push_back(std::move(*table));
  }
  return {};
}

// The walk over the root's children, in document order.
class ElementWalk {
 public:
  ElementWalk(WorkbookReadContext& context, std::string_view sheet_name, const XmlElement& root,
              const std::vector<Relationship>& relationships, model::Sheet& sheet)
      : context_(context),
        sheet_name_(sheet_name),
        root_(root),
        relationships_(relationships),
        sheet_(sheet) {}

  XlsxResult<void> run() {
    for (const XmlElement& element : root_.children) YXO_XLSX_TRY(visit(element));
    return {};
  }

 private:
  XlsxResult<void> visit(const XmlElement& element) {
    const std::string_view name = element.name;
    model::PrintSettings& print = sheet_.print;
    if (name == "sheetPr") {
      fit_to_page_ = read_sheet_properties(context_, sheet_name_, element, sheet_);
    } else if (name == "sheetViews") {
      read_sheet_views(element, sheet_);
    } else if (name == "sheetFormatPr") {
      read_sheet_format(element, sheet_);
    } else if (name == "cols") {
      read_cols(context_, element, sheet_);
    } else if (name == "mergeCells") {
      read_merge_cells(element, sheet_);
    } else if (name == "conditionalFormatting") {
      read_conditional_formatting(context_, element, sheet_);
    } else if (name == "dataValidations") {
      for (const XmlElement& validation : element.children_named("dataValidation")) {
        if (auto read = read_data_validation(validation)) {
          sheet_.validations.push_back(std::move(*read));
        } else {
          context_.warnings.push(skipped_validation(sheet_name_, validation));
        }
      }
    } else if (name == "hyperlinks") {
      read_hyperlinks(context_, sheet_name_, element, relationships_, sheet_);
    } else if (name == "autoFilter") {
      sheet_.autofilter = read_autofilter(context_, element);
    } else if (name == "printOptions") {
      read_print_options(element, print);
    } else if (name == "pageMargins") {
      read_page_margins(element, print);
    } else if (name == "pageSetup") {
      read_page_setup(element, fit_to_page(), print);
    } else if (name == "headerFooter") {
      read_header_footer(element, print);
    } else if (name == "rowBreaks") {
      print.row_breaks = read_breaks(element, core::kLastRow);
    } else if (name == "colBreaks") {
      print.col_breaks = read_breaks(element, core::kLastCol);
    } else if (name == "sheetProtection") {
      read_sheet_protection(element, sheet_);
    } else if (name == "drawing") {
      return read_drawing(element);
    } else if (name == "tableParts") {
      return read_table_parts(context_, element, relationships_, sheet_);
    } else if (name == "extLst") {
      read_worksheet_ext_list(context_, element, sheet_);
    } else if (name == "protectedRanges") {
      read_protected_ranges(element, sheet_);
    }
    return {};
  }

  // From the `sheetPr` read so far, else from the first one in the part.
  bool fit_to_page() {
    if (!fit_to_page_) {
      const XmlElement* page = root_.child_path({"sheetPr", "pageSetUpPr"});
      fit_to_page_ = page && page->attr_bool_or("fitToPage", false);
    }
    return *fit_to_page_;
  }

  // The pictures, shapes and charts of the sheet's drawing part; a part
  // named twice is read once.
  XlsxResult<void> read_drawing(const XmlElement& drawing) {
    const Relationship* relationship = relationship_by_id(relationships_, drawing.attr("id").value_or(""));
    if (!relationship || relationship->external || relationship->kind != "drawing") return {};
    if (!drawing_parts_.insert(relationship->target).second) return {};
    return read_drawing_part(context_, relationship->target, sheet_);
  }

  WorkbookReadContext& context_;
  std::string_view sheet_name_;
  const XmlElement& root_;
  const std::vector<Relationship>& relationships_;
  model::Sheet& sheet_;
  std::optional<bool> fit_to_page_;
  std::unordered_set<std::string> drawing_parts_;
};

XlsxResult<void> read_comment_parts(WorkbookReadContext& context,
                                    const std::vector<Relationship>& relationships, model::Sheet& sheet) {
  for (const std::string_view kind : {"comments", "threadedComment"}) {
    for (const Relationship& relationship : relationships) {
      if (relationship.kind != kind || relationship.external) continue;
      auto root = read_xml_part(context, relationship.target);
      if (!root.ok()) return std::move(root).take_error();
      if (!root->has_value()) continue;
      if (kind == "comments") {
        read_comments_part(**root, sheet);
      } else {
        read_threaded_comments_part(context, **root, sheet);
      }
    }
  }
  if (sheet.comments.empty()) return {};
  for (const Relationship& relationship : relationships) {
    if (relationship.kind != "vmlDrawing" || relationship.external) continue;
    auto root = package::read_xml_package_part(context.package, relationship.target);
    if (root.ok() && root->has_value()) read_vml_note_visibility(**root, sheet, 0);
  }
  return {};
}

// Passes a part's bytes on, noting whether "extLst" occurs in them (as a
// search of the whole text finds it) and keeping their first bytes, which
// tell UTF-16 apart.
class PartBytesWatch final : public package::XmlByteSource {
 public:
  explicit PartBytesWatch(package::XmlByteSource& inner) : inner_(inner) {}

  XlsxResult<std::size_t> read(char* dest, std::size_t room) override {
    auto got = inner_.read(dest, room);
    if (got.ok() && *got > 0) look(std::string_view(dest, *got));
    return got;
  }
  bool names_extension_list() const { return seen_; }
  bool utf16() const {
    std::string storage;
    const std::string_view decoded = package::decode_xml_text_bytes(head_, storage);
    return decoded.data() == storage.data() && !head_.empty() && decoded.data() != head_.data();
  }

 private:
  static constexpr std::string_view kWord = "extLst";

  void look(std::string_view bytes) {
    if (head_.size() < 4) head_.append(bytes.substr(0, 4 - head_.size()));
    if (seen_) return;
    std::string joined = tail_;
    joined.append(bytes.substr(0, kWord.size() - 1));
    seen_ = joined.find(kWord) != std::string::npos || holds_word(bytes);
    tail_ += bytes.substr(bytes.size() - std::min(bytes.size(), kWord.size() - 1));
    tail_.erase(0, tail_.size() - std::min(tail_.size(), kWord.size() - 1));
  }

  // Whether the word lies wholly inside `bytes`: found from its "L", a
  // letter cells and tags seldom hold ("e" is in every "shared" and "true").
  static bool holds_word(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t from = 3; from + 2 < size;) {
      const void* found = std::memchr(data + from, 'L', size - 2 - from);
      if (found == nullptr) return false;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      if (std::memcmp(data + at - 3, "extLst", 6) == 0) return true;
      from = at + 1;
    }
    return false;
  }

  package::XmlByteSource& inner_;
  std::string head_;
  std::string tail_;
  bool seen_ = false;
};

// Checks the bytes it passes on as UTF-8: the scan reads only UTF-8 parts.
class Utf8Source final : public package::XmlByteSource {
 public:
  explicit Utf8Source(package::XmlByteSource& inner) : inner_(inner) {}
  XlsxResult<std::size_t> read(char* dest, std::size_t room) override {
    auto got = inner_.read(dest, room);
    if (!got.ok() || *got == 0) return got;
    if (!check_.take(std::string_view(dest, *got))) return XlsxError::xml("not UTF-8");
    return got;
  }
  bool valid() const { return check_.finish(); }

 private:
  package::XmlByteSource& inner_;
  package::Utf8StreamCheck check_;
};

// The reader's window for a part of the declared size: the whole of a small
// part (most sheets of a workbook of many are), so that reading it does not
// take and give back a large buffer; a part that declares less than it holds
// widens the window as it needs.
std::size_t stream_window_for(std::uint64_t declared) {
  constexpr std::uint64_t kSmallest = 4096;
  constexpr std::uint64_t kLargest = 256 * 1024;
  return static_cast<std::size_t>(std::clamp(declared + 1, kSmallest, kLargest));
}

// The extension records of a worksheet part that names "extLst", read again
// from the package (the first read kept none of its bytes).
WorkbookReadContext::ScannedExtensions rescan_extension_records(WorkbookReadContext& context,
                                                                std::string_view part_name, bool utf16) {
  WorkbookReadContext::ScannedExtensions extensions;
  auto stream = package::open_xml_part_stream(context.package, part_name, package::XmlLimits{}.max_text_bytes, true);
  if (!stream.ok() || !stream->has_value()) return extensions;
  if (utf16) {
    // Read whole and decoded, as the scan of a text in memory reads it.
    std::string bytes;
    std::array<char, 65536> piece;
    for (;;) {
      auto got = (*stream)->read(piece.data(), piece.size());
      if (!got.ok()) return extensions;
      if (*got == 0) break;
      bytes.append(piece.data(), *got);
    }
    std::string storage;
    if (package::decode_xml_text_bytes(bytes, storage).find("extLst") == std::string_view::npos) {
      extensions.records.emplace();
    } else {
      extensions.records = scan_extension_records(bytes, &extensions.passed_over);
    }
    return extensions;
  }
  Utf8Source checked(**stream);
  package::XmlReader reader(checked);
  extensions.records = scan_extension_records_from(reader, &extensions.passed_over);
  if (extensions.records && (!(*stream)->finish().ok() || !checked.valid())) extensions.records.reset();
  return extensions;
}

}  // namespace

XlsxResult<model::Sheet> read_worksheet_part(WorkbookReadContext& context, std::string_view part_name,
                                             std::string_view sheet_name) {
  // The part streams through the row reader, never held whole; a text past
  // the XML limit ends the read while the part is inflated.
  auto stream = package::open_xml_part_stream(context.package, part_name, package::XmlLimits{}.max_text_bytes);
  if (!stream.ok()) return std::move(stream).take_error();
  if (!stream->has_value()) return XlsxError::invalid("missing part " + std::string(part_name));

  auto read_relationships = read_relationships_or_warn(
      context, part_name, "worksheet relationships for \"" + std::string(sheet_name) + "\"",
      "relationship-dependent features were skipped");
  if (!read_relationships.ok()) return std::move(read_relationships).take_error();
  const std::vector<Relationship> relationships = std::move(read_relationships).value();

  model::Sheet sheet = model::Sheet::new_named(sheet_name);
  SheetDataState state;
  const io::ImportWarnings::Mark before_rows = context.warnings.mark();
  PartBytesWatch watch(**stream);
  auto parsed = read_sheet_stream(context, watch, sheet, state, stream_window_for((*stream)->declared_size()));
  // Every check of the part's bytes (its size, its CRC, the text runs)
  // counts before its cells: a part that fails one reads as not read.
  if (auto checked = (*stream)->finish(); !checked.ok()) {
    context.warnings.roll_back(before_rows);
    return std::move(checked).take_error();
  }
  XmlElement root;
  if (parsed.ok()) {
    root = std::move(parsed).value();
  } else {
    context.warnings.push_loss(sheet_warning(sheet_name, "is damaged (" + parsed.error().text + "); kept " +
                                                        std::to_string(state.rows_seen) +
                                                        (state.rows_seen == 1 ? " row" : " rows")));
  }
  // Most sheets have no extension list: the bytes name none.
  WorkbookReadContext::ScannedExtensions extensions;
  if (watch.utf16() || watch.names_extension_list()) {
    extensions = rescan_extension_records(context, part_name, watch.utf16());
  } else {
    extensions.records.emplace();
  }
  context.scanned_extensions.insert_or_assign(std::string(part_name), std::move(extensions));

  context.extension_ids.clear();
  if (state.dropped > 0) {
    context.warnings.push(sheet_note(
        sheet_name,
        std::to_string(state.dropped) +
            (state.dropped == 1 ? " cell or row outside the 1,048,576 × 16,384 grid was dropped"
                                : " cells or rows outside the 1,048,576 × 16,384 grid were dropped")));
  }
  YXO_XLSX_TRY(ElementWalk(context, sheet_name, root, relationships, sheet).run());
  YXO_XLSX_TRY(read_comment_parts(context, relationships, sheet));
  return sheet;
}

}  // namespace tabloom::io::xlsx
