// The .xls import pipeline: compound file, Workbook stream, globals, cell
// formats, worksheets, defined names and the summary warning.
#include "io/xls/xls_reader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "io/xls/internal/sheet_context.h"
#include "io/xlsx/workbook_reader.h"
#include "package/cfb/compound_file.h"

namespace tabloom::io::xls {

namespace {

// Builds a workbook from the bytes of an .xls file. read_xls calls read_xls_container, which
// supplies a budget to read_xls_streams, where the work is done. There the globals come first,
// then the final sheet names and the style ids, because reading a worksheet uses both; defined
// names follow once each sheet's place is known. One warnings list and one budget run through the
// steps, and a step that returns an error ends the import.
constexpr std::string_view kRenamedSheets =
    "Some sheets were renamed because their names were repeated, too long or held characters that sheet "
    "names "
    "can't contain.";

// The names the worksheets get: unique ignoring case, at most 31
// characters, none of the characters sheet names refuse. Other programs
// write files that break these rules; the sheets are renamed rather than
// the file refused. Formulas name the sheets by their new names.
void settle_sheet_names(XlsGlobals& globals, ImportWarnings& warnings) {
  // Both tables live across the whole loop, so each worksheet's name is settled against those
  // before it. Entries of other types are skipped and reserve no name.
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::uint32_t> counters;
  for (std::size_t i = 0; i < globals.sheets.size(); ++i) {
    XlsSheetEntry& entry = globals.sheets[i];
    if (entry.sheet_type != 0) continue;
    std::string name = xlsx::unique_sheet_name(taken, counters, entry.name, i);
    if (name == entry.name) continue;
    warnings.push_str(kRenamedSheets);
    // sheet_names runs parallel to globals.sheets. Both copies must change together, or formulas
    // would name a sheet that no longer exists under that name.
    globals.links.sheet_names[i] = name;
    entry.name = std::move(name);
  }
}

// Parents are resolved first, then each record gets one id, so position i in the result belongs to
// format record i. The ids refer to the given table and mean nothing for another workbook.
std::vector<model::StyleId> style_ids(const XlsGlobals& g, model::StyleTable& table,
                                      ImportWarnings& warnings) {
  const std::vector<XlsXf> resolved = resolve_xf_parents(g.xfs, warnings);
  std::vector<model::StyleId> ids;
  ids.reserve(resolved.size());
  for (const XlsXf& xf : resolved)
    ids.push_back(xf_style_id(xf, g.number_formats, g.fonts, g.palette, table));
  return ids;
}

}  // namespace

XlsxResult<XlsReadOutcome> read_xls_streams(ByteSpan bytes, ImportBudget& budget) {
  auto cfb = package::CompoundFile::open(bytes);
  if (!cfb.ok()) return xls_error(cfb.error());
  auto stream = cfb->read_stream("Workbook");
  if (!stream.ok()) return xls_error(stream.error());
  // An absent stream is not a read error, so it is tested separately. A file with only a "Book"
  // stream gets its own refusal text.
  if (!stream->has_value()) {
    if (cfb->has_stream("Book")) return xls_error_str(kBiff5Refusal);
    return xls_error_str("the file has no Workbook stream, so it is not a BIFF8 workbook");
  }
  const std::vector<std::uint8_t> data = std::move(**stream);

  ImportWarnings warnings;
  auto read_globals = read_xls_globals(data, budget, warnings);
  if (!read_globals.ok()) return std::move(read_globals).take_error();
  XlsGlobals globals = std::move(read_globals).value();
  settle_sheet_names(globals, warnings);

  // Starting with no sheets lets sheet_count() == 0 mean "nothing imported yet" in the loop and
  // after it.
  model::Workbook workbook = model::Workbook::without_sheets();
  if (globals.date1904) workbook.date_system = core::DateSystem::D1904;
  const std::vector<model::StyleId> ids = style_ids(globals, workbook.styles, warnings);

  std::vector<std::optional<std::size_t>> sheet_index;
  sheet_index.reserve(globals.sheets.size());
  for (const XlsSheetEntry& entry : globals.sheets) {
    // The slot is added before the entry's type is looked at, so skipped entries keep an empty
    // one. Worksheet, chart, worksheet gives 0, none, 1, and indexes from the file still line up.
    sheet_index.emplace_back();
    switch (entry.sheet_type) {
      case 0:
        break;
      case 1:
        warnings.push_str("4.0 (XLM) macro sheets were skipped.");
        continue;
      case 2:
        warnings.push_str("Chart sheets in .xls files are not imported yet and were skipped.");
        continue;
      default:
        warnings.push_str("VBA modules and other non-worksheet sheets were skipped.");
        continue;
    }
    auto read = read_xls_sheet(data, entry, entry.name, globals, ids, budget, warnings);
    // An error here ends the whole import, while an empty result below skips just this sheet.
    if (!read.ok()) return std::move(read).take_error();
    if (!read->has_value()) {
      warnings.push_str("Dialog sheets and unreadable sheets were skipped.");
      continue;
    }
    XlsSheetRead& sheet = **read;
    sheet.sheet.visibility = static_cast<model::Visibility>(entry.visibility);
    // The workbook's calculation settings come from the first sheet that is actually imported.
    if (workbook.sheet_count() == 0) workbook.calc = sheet.calc;
    // Taken before the push, when the count equals the index the sheet is about to get.
    sheet_index.back() = workbook.sheet_count();
    workbook.push_sheet(std::move(sheet.sheet));
  }
  if (workbook.sheet_count() == 0) return xls_error_str("the workbook has no worksheets YXO Sheets can read");
  // Has to follow the loop, because the first sheet's settings replace the whole calc value.
  workbook.calc.precision_as_displayed = globals.precision_as_displayed;
  import_defined_names(globals, sheet_index, workbook, warnings);
  workbook.active_sheet = 0;
  // Picks the first visible sheet. If none is visible, index 0 stays active.
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    if (workbook.sheet(i)->visibility == model::Visibility::Visible) {
      workbook.active_sheet = i;
      break;
    }
  }
  // The losses are read before take(), which empties the warnings object by moving from it.
  std::vector<std::string> losses = warnings.losses();
  std::vector<std::string> texts = std::move(warnings).take();
  texts.insert(texts.begin(), std::string(kXlsSummary));
  return XlsReadOutcome{std::move(workbook), std::move(texts), std::move(losses)};
}

XlsxResult<XlsReadOutcome> read_xls_container(ByteSpan bytes) {
  ImportBudget budget;
  return read_xls_streams(bytes, budget);
}

// Also true for a "Book" stream, which read_xls_streams can't import, so such a file reaches the
// reader and gets its specific refusal.
bool is_xls_container(std::string_view bytes) {
  auto cfb = package::CompoundFile::open({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!cfb.ok()) return false;
  return cfb->has_stream("Workbook") || cfb->has_stream("Book");
}

core::Result<ImportedWorkbook> read_xls(std::string_view bytes) {
  auto read = read_xls_container({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!read.ok()) return core::Error{read.error().message()};
  XlsReadOutcome outcome = std::move(read).value();
  ImportWarnings long_texts;
  warn_long_texts(outcome.workbook, long_texts);
  for (std::string& text : std::move(long_texts).take()) {
    // Compares whole texts, so a long-text warning that the read already gave is not shown twice.
    if (std::find(outcome.warnings.begin(), outcome.warnings.end(), text) == outcome.warnings.end())
      outcome.warnings.push_back(std::move(text));
  }
  return ImportedWorkbook{std::move(outcome.workbook), std::move(outcome.warnings), std::move(outcome.losses)};
}

}  // namespace tabloom::io::xls
