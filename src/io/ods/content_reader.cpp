// The event loop over an OpenDocument content part, element kinds,
// attribute lookup and the collection of cell text.
#include "io/ods/content_reader.h"

#include <algorithm>

#include "core/unicode.h"
#include "io/ods/internal/ods_attributes.h"
#include "package/xml/reader.h"
#include "package/xml/utf8.h"

namespace tabloom::io::ods {

namespace {

// Takes a code point, so both raw bytes and decoded characters can be tested. Other Unicode
// blanks, such as the no-break space, do not count and stay in cell text as ordinary characters.
bool is_xml_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

// Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above
// and match none of the four. Empty text passes.
bool all_xml_space(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return is_xml_space(static_cast<unsigned char>(c)); });
}

XlsxError reader_error(const package::XmlReader& reader) {
  if (package::is_doctype_refusal(reader.error())) return ods_xml_error("DOCTYPE is not supported");
  return ods_xml_error(reader.error().text);
}

// `offset` is added so that the message counts from the start of the content rather than of this
// run: a run at byte 200 whose sixth byte is bad is reported as byte 205.
XlsxResult<void> check_utf8(std::string_view text, std::size_t offset) {
  const std::size_t bad = package::find_invalid_utf8(text);
  if (bad != std::string_view::npos)
    return ods_xml_error("invalid UTF-8 at byte " + std::to_string(offset + bad));
  return {};
}

}  // namespace

XlsxError ods_xml_error(std::string_view message) { return XlsxError::xml("ODS: " + std::string(message)); }

// Matches on the namespace URI, not the prefix, so a file may bind any prefix it likes. A known
// local name in a foreign namespace is Other.
OdsElement classify_ods_element(std::string_view uri, std::string_view local) {
  if (uri == kOfficeNs) {
    if (local == "document-content") return OdsElement::DocumentContent;
    if (local == "body") return OdsElement::Body;
    if (local == "spreadsheet") return OdsElement::Spreadsheet;
  } else if (uri == kTableNs) {
    if (local == "table") return OdsElement::Table;
    if (local == "table-row-group" || local == "table-header-rows" || local == "table-rows")
      return OdsElement::RowGroup;
    if (local == "table-row") return OdsElement::Row;
    if (local == "table-cell") return OdsElement::Cell;
    if (local == "covered-table-cell") return OdsElement::CoveredCell;
  } else if (uri == kTextNs) {
    if (local == "p" || local == "h") return OdsElement::Paragraph;
    // text:ruby-text is not among these, so it falls to Other and in_cell_paragraph drops its
    // text: an annotated word keeps only its base characters.
    if (local == "a" || local == "span" || local == "meta" || local == "ruby" || local == "meta-field" ||
        local == "ruby-base")
      return OdsElement::Inline;
    if (local == "s") return OdsElement::Space;
    if (local == "tab") return OdsElement::Tab;
    if (local == "line-break") return OdsElement::LineBreak;
  }
  return OdsElement::Other;
}

OdsReader::OdsReader() : workbook(model::Workbook::without_sheets()) {
  warnings.push_str(kOdsDataOnlyNotice);
}

// Keeps stack_ (element kinds) and names_ (tag names as written) the same length: start_element
// pushes the first, the loop the second, and end_element pops both. The first error ends the read;
// sheets already pushed to the workbook stay there.
XlsxResult<void> OdsReader::read_content(std::string_view xml) {
  // Declared outside the loop because `content` may view into it and must stay valid for the whole
  // read.
  std::string storage;
  const std::string_view content = package::decode_xml_text_bytes(xml, storage);
  package::XmlReader reader(content, {.namespaces = true});
  for (;;) {
    if (!reader.next()) return reader_error(reader);
    switch (reader.kind()) {
      case package::XmlEventKind::StartTag:
      case package::XmlEventKind::EmptyTag: {
        const bool empty = reader.kind() == package::XmlEventKind::EmptyTag;
        const package::XmlQualifiedName name = reader.resolve_element_name(reader.name());
        const OdsElement kind = classify_ods_element(name.uri, name.local);
        if (stack_.empty()) {
          if (empty) return ods_xml_error("expected office:document-content with a spreadsheet");
          if (root_seen_ || kind != OdsElement::DocumentContent)
            return ods_xml_error("expected one office:document-content root");
          root_seen_ = true;
        }
        // An empty element is exempt, as it is popped again before the next event.
        if (!empty && stack_.size() >= kMaxOpenElements) return ods_xml_error("XML nested too deeply");
        if (spreadsheet_seen_) warn_left_out(name.uri, name.local);
        YXO_XLSX_TRY(start_element(reader, kind));
        names_.push_back(reader.name());
        // An empty tag brings no EndTag event, so it is closed here; without this an empty cell or
        // row would never be committed.
        if (empty) YXO_XLSX_TRY(end_element());
        break;
      }
      case package::XmlEventKind::EndTag:
        // With nothing open the comparison is skipped, and end_element reports the stray closing
        // tag.
        if (!names_.empty() && names_.back() != reader.name()) {
          return ods_xml_error("mismatched closing element </" + std::string(reader.name()) + "> at byte " +
                               std::to_string(reader.offset()));
        }
        YXO_XLSX_TRY(end_element());
        break;
      case package::XmlEventKind::Text:
      case package::XmlEventKind::CData:
        YXO_XLSX_TRY(check_utf8(reader.content(), reader.offset()));
        if (stack_.empty() && !all_xml_space(reader.content()))
          return ods_xml_error("text outside the document");
        YXO_XLSX_TRY(text(reader.content()));
        break;
      case package::XmlEventKind::Reference: {
        const std::optional<char32_t> ch = package::resolve_xml_reference(reader.name());
        if (!ch) {
          if (!reader.name().starts_with('#')) return ods_xml_error("unsupported XML entity");
          return ods_xml_error("invalid character reference at byte " + std::to_string(reader.offset()));
        }
        if (stack_.empty() && !is_xml_space(*ch)) return ods_xml_error("text outside the document");
        // The character takes the same path as literal text, so a space written as &#32; collapses
        // with its neighbours instead of being kept apart.
        std::string one;
        core::append_utf8(one, *ch);
        YXO_XLSX_TRY(text(one));
        break;
      }
      case package::XmlEventKind::End:
        if (!root_seen_ || !stack_.empty() || !spreadsheet_seen_)
          return ods_xml_error("incomplete ODS document");
        return {};
      // Neither touches the cell's state, so text interrupted by a comment joins up: "a", a
      // comment, then "b" reads as "ab".
      case package::XmlEventKind::Comment:
      case package::XmlEventKind::Instruction:
        break;
    }
  }
}

// May run once per element: ImportWarnings::push drops repeats, so a sheet with hundreds of shapes
// still lists one sentence.
void OdsReader::warn_left_out(std::string_view uri, std::string_view local) {
  constexpr std::string_view kDrawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
  constexpr std::string_view kCalcExtNs = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
  if (uri == kOfficeNs && local == "annotation") {
    warnings.push_str("Cell comments in ODS files are not imported yet.");
  } else if (uri == kDrawNs) {
    warnings.push_str("Charts, pictures and shapes in ODS files are not imported yet.");
  } else if (uri == kCalcExtNs && local == "conditional-format") {
    warnings.push_str("Conditional formatting in ODS files is not imported yet.");
  } else if (uri == kTableNs && (local == "named-range" || local == "named-expression")) {
    warnings.push_str("Named ranges and expressions in ODS files are not imported yet.");
  } else if (uri == kTableNs && local == "content-validation") {
    warnings.push_str("Data validation rules in ODS files are not imported yet.");
  }
}

// The handlers run before the push, so stack_.size() there is the number of open ancestors. That
// is the depth end_element sees again after popping the same element.
XlsxResult<void> OdsReader::start_element(const package::XmlReader& reader, OdsElement kind) {
  switch (kind) {
    case OdsElement::Spreadsheet:
      YXO_XLSX_TRY(start_spreadsheet());
      break;
    case OdsElement::Table:
      YXO_XLSX_TRY(start_table(reader));
      break;
    case OdsElement::Row:
      YXO_XLSX_TRY(start_row(reader));
      break;
    case OdsElement::Cell:
    case OdsElement::CoveredCell:
      YXO_XLSX_TRY(start_cell(reader, kind == OdsElement::CoveredCell));
      break;
    case OdsElement::Paragraph:
      YXO_XLSX_TRY(start_paragraph());
      break;
    case OdsElement::Space:
    case OdsElement::Tab:
    case OdsElement::LineBreak:
      YXO_XLSX_TRY(start_special(reader, kind));
      break;
    // Kinds without a handler are still pushed, since depths count every open element.
    default:
      break;
  }
  stack_.push_back(kind);
  return {};
}

XlsxResult<void> OdsReader::start_paragraph() {
  // Only a direct child of the cell counts: for a cell at depth 5 the paragraph must open with 6
  // elements on the stack. One inside an annotation sits deeper and is ignored.
  if (!cell_ || stack_.size() != cell_->depth + 1) return {};
  // Counts paragraphs rather than looking at the text, so an empty first paragraph followed by "b"
  // gives "\nb".
  if (cell_->input.paragraph_count > 0) YXO_XLSX_TRY(append_cell_text("\n", 1));
  cell_->paragraph_depth = stack_.size();
  ++cell_->input.paragraph_count;
  cell_->seen_text = false;
  cell_->pending_space = false;
  return {};
}

XlsxResult<void> OdsReader::start_special(const package::XmlReader& reader, OdsElement kind) {
  if (!in_cell_paragraph()) return {};
  std::uint64_t count = 1;
  std::string_view ch = kind == OdsElement::Space ? " " : kind == OdsElement::Tab ? "\t" : "\n";
  if (kind == OdsElement::Space) {
    YXO_XLSX_ASSIGN(const std::optional<std::string> c, read_ods_attribute(reader, kTextNs, "c"));
    if (c) {
      YXO_XLSX_ASSIGN(count, parse_u32_decimal(*c));
      if (count > 1'048'576) return XlsxError::too_large("ODS repeated spaces exceed 1 MiB");
    }
  }
  // A collapsed space waiting from the text before comes first: "a", a blank, then text:s with c=2
  // and "b" gives "a", three spaces, "b".
  if (cell_->pending_space) {
    YXO_XLSX_TRY(append_cell_text(" ", 1));
    cell_->pending_space = false;
  }
  // Makes white space right after this element count as inner, not leading, space.
  cell_->seen_text = true;
  return append_cell_text(ch, count);
}

// Every element open from the paragraph inward must be a paragraph or inline; a single Other
// between, such as a drawing frame, shuts out all text below it.
bool OdsReader::in_cell_paragraph() const {
  if (!cell_ || !cell_->paragraph_depth) return false;
  for (std::size_t i = *cell_->paragraph_depth; i < stack_.size(); ++i) {
    if (stack_[i] != OdsElement::Paragraph && stack_[i] != OdsElement::Inline) return false;
  }
  return true;
}

XlsxResult<void> OdsReader::append_cell_text(std::string_view piece, std::uint64_t count) {
  std::string& out = cell_->input.text;
  // Saturates instead of wrapping. The limit check then fails on `add` alone, before the sum with
  // out.size() could overflow, and nothing is appended.
  const std::uint64_t add =
      count != 0 && piece.size() > UINT64_MAX / count ? UINT64_MAX : piece.size() * count;
  if (add > kMaxCellTextBytes || out.size() + add > kMaxCellTextBytes)
    return XlsxError::too_large("ODS cell text exceeds 1 MiB");
  for (std::uint64_t i = 0; i < count; ++i) out.append(piece);
  return {};
}

// Collapses each run of white space to one space and drops it at the paragraph's start: "  a \n b"
// becomes "a b". The state lives in cell_, so a run split across events or inline elements still
// gives one space.
XlsxResult<void> OdsReader::text(std::string_view utf8) {
  if (!in_cell_paragraph()) return {};
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const char32_t c = core::decode_utf8(utf8, pos);
    if (is_xml_space(c)) {
      // Only noted here; it is written when the next character, special element or paragraph end
      // arrives.
      cell_->pending_space = cell_->seen_text;
      continue;
    }
    if (cell_->pending_space) {
      YXO_XLSX_TRY(append_cell_text(" ", 1));
      cell_->pending_space = false;
    }
    YXO_XLSX_TRY(append_cell_text(utf8.substr(start, pos - start), 1));
    cell_->seen_text = true;
  }
  return {};
}

XlsxResult<void> OdsReader::end_element() {
  if (stack_.empty()) return ods_xml_error("unexpected closing element");
  stack_.pop_back();
  names_.pop_back();
  // After the pop this equals the depth recorded when the element opened, which is how the closing
  // paragraph, cell, row or table is recognised. An unset paragraph_depth equals no depth.
  const std::size_t depth = stack_.size();
  if (cell_ && cell_->paragraph_depth == depth) {
    // White space after the paragraph's last character is kept as one
    // space: other programs write a single trailing space as it is.
    if (cell_->pending_space) YXO_XLSX_TRY(append_cell_text(" ", 1));
    cell_->pending_space = false;
    cell_->paragraph_depth.reset();
  }
  if (cell_ && cell_->depth == depth) YXO_XLSX_TRY(commit_ods_cell());
  if (row_ && row_->depth == depth) YXO_XLSX_TRY(commit_ods_row());
  if (table_ && table_->depth == depth) {
    // The sheet joins the workbook only when its table closes.
    workbook.push_sheet(std::move(table_->sheet));
    table_.reset();
  }
  return {};
}

}  // namespace tabloom::io::ods
