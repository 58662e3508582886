// The .xlsb import: the package walk, the workbook part with its sheet
// list, and the assembly of the imported sheets.
#include <string>

#include "io/xlsb/internal/package_meta.h"
#include "io/xlsb/xlsb_reader.h"

namespace tabloom::io::xlsb {

namespace {

// Opens the package, follows its relationships to the workbook part and builds a model::Workbook
// from the worksheets listed there. read_xlsb_workbook goes in order of need: content types,
// package relationships, the workbook part, its relationships, the shared strings, then the sheets
// in listed order. One budget and one set of warnings run through all of it. read_xlsb wraps that
// result for the importer's callers and adds the check for long texts. Content that is not
// imported mostly leaves a warning, while broken structure ends the import.
constexpr std::uint16_t kBeginBook = 131;
constexpr std::uint16_t kEndBook = 132;
constexpr std::uint16_t kWbProp = 153;
constexpr std::uint16_t kBeginBundleShs = 143;
constexpr std::uint16_t kEndBundleShs = 144;
constexpr std::uint16_t kBundleSh = 156;
constexpr std::uint16_t kName = 39;
constexpr std::size_t kMaxSheets = 1024;

std::span<const std::uint8_t> as_span(const package::Bytes& bytes) { return {bytes.data(), bytes.size()}; }

XlsxResult<XlsbSheetEntry> read_bundle_sheet(XlsbCursor& cursor, ImportWarnings& warnings) {
  YXO_XLSX_ASSIGN(const std::uint32_t state, cursor.read_u32());
  // Has to precede the cast below, which maps the file's number straight to the enum; the values
  // of model::Visibility are thus tied to the format's 0 to 2.
  if (state > 2) return xlsb_error("invalid sheet visibility");
  YXO_XLSX_ASSIGN(const std::uint32_t sheet_id, cursor.read_u32());
  // The id is checked and then dropped; sheets are matched to their parts by relationship id.
  if (sheet_id < 1 || sheet_id > 65'535) return xlsb_error("invalid worksheet ID");
  XlsbSheetEntry entry;
  entry.visibility = static_cast<model::Visibility>(state);
  // A null id is kept as none, because whether it is acceptable depends on the visibility, which
  // read_xlsb_workbook weighs later.
  YXO_XLSX_ASSIGN(entry.relationship_id, cursor.read_wide_string_or_null(255, true));
  YXO_XLSX_ASSIGN(entry.name, cursor.read_wide_string(31));
  xlsb_expect_consumed(cursor, warnings);
  return entry;
}

// Returns a pointer into `rels`, valid while that vector stays unchanged, or null if no entry
// matches. With several matches it returns the last and sets `many`, so callers must test that
// flag before using the pointer.
const XlsbRelationship* only_of_kind(const std::vector<XlsbRelationship>& rels, std::string_view kind,
                                     bool& many) {
  const XlsbRelationship* found = nullptr;
  many = false;
  for (const XlsbRelationship& rel : rels) {
    if (rel.kind != kind) continue;
    if (found != nullptr) many = true;
    found = &rel;
  }
  return found;
}

bool is_other_sheet_kind(std::string_view kind) {
  return kind == "chartsheet" || kind == "dialogsheet" || kind == "xlMacrosheet" ||
         kind == "xlIntlMacrosheet";
}

// The parts a worksheet refers to beyond its cells (drawings, comments,
// tables...), none of which is read; the index of its rows holds nothing.
void warn_sheet_parts(Package& package, std::string_view sheet_part, ImportWarnings& warnings) {
  XlsxResult<std::optional<std::vector<XlsbRelationship>>> rels =
      read_xlsb_relationships_if_any(package, sheet_part);
  // Without the list there is no telling what the sheet refers to, so the warning is given and the
  // cells are still read.
  if (!rels.ok()) {
    warnings.push_str(kSheetPartsWarning);
    return;
  }
  if (!rels.value()) return;
  for (const XlsbRelationship& rel : *rels.value()) {
    if (rel.kind != "xlBinaryIndex") warnings.push_str(kSheetPartsWarning);
  }
}

}  // namespace

// Fills in the date system of `workbook` and returns the sheet entries in file order; it adds no
// sheets itself. Without a kWbProp record the date system stays as the caller set it.
XlsxResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::span<const std::uint8_t> part,
                                                                model::Workbook& workbook,
                                                                ImportWarnings& warnings) {
  XlsbRecordReader reader(part);
  YXO_XLSX_TRY(reader.expect_part_begin(kBeginBook, warnings));
  std::vector<XlsbSheetEntry> entries;
  bool in_list = false;
  bool list_seen = false;
  for (;;) {
    YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> record, reader.next_record(warnings));
    if (!record) return xlsb_error("missing workbook end record");
    XlsbCursor cursor(record->payload);
    switch (record->id) {
      case kWbProp: {
        YXO_XLSX_ASSIGN(const std::uint32_t flags, cursor.read_u32());
        YXO_XLSX_TRY(cursor.read_u32());
        // This field and the one before it are read only to get past them, so that bytes beyond
        // the known fields can be noticed.
        YXO_XLSX_TRY(cursor.read_wide_string(31));
        workbook.date_system = (flags & 1) ? core::DateSystem::D1904 : core::DateSystem::D1900;
        xlsb_expect_consumed(cursor, warnings);
        break;
      }
      case kBeginBundleShs:
        if (list_seen) return xlsb_error("duplicate worksheet list");
        // in_list falls back at the list's end while list_seen stays, which is how a second list
        // is caught.
        list_seen = in_list = true;
        xlsb_expect_consumed(cursor, warnings);
        break;
      case kEndBundleShs:
        if (!in_list) return xlsb_error("unexpected worksheet list end");
        in_list = false;
        xlsb_expect_consumed(cursor, warnings);
        break;
      case kBundleSh: {
        if (!in_list) return xlsb_error("worksheet outside the worksheet list");
        if (entries.size() >= kMaxSheets) return XlsxError::too_large("XLSB exceeds 1024 sheets");
        YXO_XLSX_ASSIGN(XlsbSheetEntry entry, read_bundle_sheet(cursor, warnings));
        entries.push_back(std::move(entry));
        break;
      }
      case kEndBook:
        // The list must have been opened and closed; an empty one passes here and fails later for
        // want of worksheets.
        if (in_list || !list_seen) return xlsb_error("incomplete worksheet list");
        YXO_XLSX_TRY(reader.expect_part_end(record->payload, warnings));
        return entries;
      case kName:
        // Names are reported but not decoded, so a malformed one cannot stop the import.
        warnings.push_str(kNamesWarning);
        break;
      default:
        break;
    }
  }
}

XlsxResult<XlsbReadOutcome> read_xlsb_workbook(std::string_view bytes, const package::PackageLimits& limits) {
  YXO_XLSX_ASSIGN(
      Package package,
      package::open_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, limits));
  YXO_XLSX_ASSIGN(const std::vector<MetadataElement> types, read_xlsb_content_types(package));
  YXO_XLSX_ASSIGN(const std::vector<XlsbRelationship> package_rels, read_xlsb_relationships(package, ""));
  bool many = false;
  const XlsbRelationship* main = only_of_kind(package_rels, "officeDocument", many);
  // `many` must be tested along with null, since a pointer comes back even when there are several
  // matches.
  if (main == nullptr || many) return xlsb_error("expected one workbook relationship");
  if (main->external) return xlsb_error("external workbook relationship");
  // The declared type is checked before the part is loaded.
  YXO_XLSX_TRY(check_part_content_type(types, main->target, "application/vnd.ms-excel.main"));
  YXO_XLSX_ASSIGN(const package::Bytes workbook_part, read_xlsb_part(package, main->target));

  XlsbReadOutcome out{model::Workbook::without_sheets(), {}};
  // Added for every import and ahead of the other warnings.
  out.warnings.push_str(kXlsbDataOnlyNotice);
  YXO_XLSX_ASSIGN(const std::vector<XlsbSheetEntry> entries,
                  read_xlsb_workbook_part(as_span(workbook_part), out.workbook, out.warnings));
  // `rels` must stay alive and unchanged to the end of the function, as `sst` and each `rel` point
  // into it.
  YXO_XLSX_ASSIGN(const std::vector<XlsbRelationship> rels, read_xlsb_relationships(package, main->target));
  for (const XlsbRelationship& rel : rels) {
    if (rel.kind == "vbaProject") out.warnings.push_str(kMacrosWarning);
  }
  XlsbBudget budget;

  // Stays empty when the workbook has no shared-string relationship; a cell that uses an index
  // then fails its bounds check.
  std::vector<core::Value> shared_strings;
  if (const XlsbRelationship* sst = only_of_kind(rels, "sharedStrings", many)) {
    if (many) return xlsb_error("multiple shared-string relationships");
    if (sst->external) return xlsb_error("external shared-string relationship");
    YXO_XLSX_TRY(check_part_content_type(types, sst->target, "application/vnd.ms-excel.sharedStrings"));
    YXO_XLSX_ASSIGN(const package::Bytes part, read_xlsb_part(package, sst->target));
    YXO_XLSX_ASSIGN(shared_strings, read_xlsb_shared_strings(as_span(part), budget, out.warnings));
  }

  for (const XlsbSheetEntry& entry : entries) {
    if (!entry.relationship_id) {
      // A null relationship is accepted only on a VeryHidden entry, which is skipped as a module
      // sheet; on other entries it is an error.
      if (entry.visibility != model::Visibility::VeryHidden)
        return xlsb_error("worksheet relationship is null");
      out.warnings.push_str("XLSB module sheets were skipped.");
      continue;
    }
    const XlsbRelationship* rel = nullptr;
    for (const XlsbRelationship& r : rels) {
      if (r.id == *entry.relationship_id) {
        rel = &r;
        break;
      }
    }
    if (rel == nullptr) return xlsb_error("worksheet relationship is missing");
    if (rel->external) return xlsb_error("external sheet relationship");
    if (rel->kind != "worksheet") {
      // Known kinds other than worksheets are skipped with a warning, while an unfamiliar kind
      // ends the import.
      if (!is_other_sheet_kind(rel->kind)) return xlsb_error("unknown sheet relationship type");
      out.warnings.push_str("XLSB non-worksheet sheets were skipped.");
      continue;
    }
    YXO_XLSX_TRY(check_part_content_type(types, rel->target, "application/vnd.ms-excel.worksheet"));
    // Checked before the part is read, so a refused name costs no cell decoding.
    const core::Status name_ok = out.workbook.check_sheet_name(entry.name, std::nullopt);
    if (!name_ok.ok()) return xlsb_error_fmt(name_ok.error());
    warn_sheet_parts(package, rel->target, out.warnings);
    YXO_XLSX_ASSIGN(const package::Bytes part, read_xlsb_part(package, rel->target));
    YXO_XLSX_ASSIGN(model::Sheet sheet,
                    read_xlsb_worksheet(as_span(part), entry.name, shared_strings, budget, out.warnings));
    // The sheet part's reader does not set visibility; it comes from the workbook's list.
    sheet.visibility = entry.visibility;
    out.workbook.push_sheet(std::move(sheet));
  }
  // Reached with no sheets when the list was empty or each entry in it was skipped.
  if (out.workbook.sheet_count() == 0) return xlsb_error("no supported worksheets");
  // Used when no sheet is visible; otherwise the loop picks the first visible one. Hidden,
  // Visible, Visible gives 1. Indices count imported sheets, not entries of the list.
  out.workbook.active_sheet = 0;
  for (std::size_t i = 0; i < out.workbook.sheet_count(); ++i) {
    if (out.workbook.sheet(i)->visibility == model::Visibility::Visible) {
      out.workbook.active_sheet = i;
      break;
    }
  }
  return out;
}

core::Result<ImportedWorkbook> read_xlsb(std::string_view bytes) {
  auto read = read_xlsb_workbook(bytes);
  if (!read.ok()) return core::Error{read.error().message()};
  XlsbReadOutcome outcome = std::move(read).value();
  // Has to run before losses() is called, so that the warnings it adds are included.
  warn_long_texts(outcome.workbook, outcome.warnings);
  // Collected ahead of the return, where take() moves the warnings out of the outcome.
  std::vector<std::string> losses = outcome.warnings.losses();
  return ImportedWorkbook{std::move(outcome.workbook), std::move(outcome.warnings).take(), std::move(losses)};
}

}  // namespace tabloom::io::xlsb
