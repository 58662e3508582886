// The workbook-level records of an OOXML read: date system, calculation
// settings, structure protection, the first window's flags, the active
// sheet, defined names with the built-in print and chart-data names, and
// the document properties. Nothing here fails or warns: what does not read
// leaves the default.
#include <cmath>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/workbook_reader.h"
#include "model/chart.h"
#include "package/opc/xml_part.h"

namespace tabloom::io::xlsx {

namespace {

// The size test comes first, so texts of different length are told apart without building the two
// lower-case copies.
bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::to_ascii_lower(a) == core::to_ascii_lower(b);
}

// Gives at least one piece, even for an empty text, which is why parse_print_area may take front()
// without a test. "A,B" gives "A" and "B", and a closing comma adds an empty piece. The pieces are
// views into the caller's text and hold only as long as it does.
std::vector<std::string_view> split_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

// "$A$1:$D$20" becomes "A1:D20", so the range, row and column parsers that follow see plain
// references.
std::string without_dollars(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '$') out.push_back(c);
  return out;
}

// The limit of nine digits keeps the sum inside 32 bits: 999,999,999 fits, and a longer text is
// refused before the loop. Signs, blanks and letters give none, which parse_print_titles uses to
// tell rows from columns. Zero passes here and is ruled out by that caller.
std::optional<std::uint32_t> parse_row_number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

}  // namespace

std::uint32_t read_workbook_settings(const XmlElement& root, WorkbookReadContext& context,
                                     model::Workbook& workbook) {
  if (const XmlElement* pr = root.child("workbookPr")) {
    // The date system is kept twice: as a flag in the context of this read and as the enum in the
    // workbook. Both are set together so that they agree, and without a workbookPr element neither
    // is touched.
    context.date_1904 = pr->attr_bool_or("date1904", false);
    workbook.date_system = context.date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900;
  }
  if (const XmlElement* calc = root.child("calcPr")) {
    // A missing calcMode and a value other than the two compared below both end as Automatic.
    const std::optional<std::string_view> mode = calc->attr("calcMode");
    workbook.calc.mode = mode == std::optional<std::string_view>("manual") ? model::CalcMode::Manual
                         : mode == std::optional<std::string_view>("autoNoTable")
                             ? model::CalcMode::AutomaticExceptTables
                             : model::CalcMode::Automatic;
    workbook.calc.iterative = calc->attr_bool_or("iterate", false);
    if (std::optional<std::uint32_t> count = calc->attr_u32("iterateCount"))
      workbook.calc.set_max_iterations(*count);
    if (std::optional<double> delta = calc->attr_f64("iterateDelta")) workbook.calc.set_max_change(*delta);
    // The file states the opposite of the model: a false fullPrecision turns
    // precision_as_displayed on, and a missing attribute counts as full precision.
    workbook.calc.precision_as_displayed = !calc->attr_bool_or("fullPrecision", true);
  }
  if (const XmlElement* protection = root.child("workbookProtection")) {
    workbook.protected_structure = protection->attr_bool_or("lockStructure", false);
    // The password hash is read only when the structure is locked, so the model never gets one
    // from here for a protection that is off.
    workbook.structure_password =
        workbook.protected_structure ? read_password_hash(*protection, "workbook") : std::nullopt;
  }
  // activeTab counts positions in the file's sheet list, which can differ from the workbook's own
  // indexes. It is handed back unmapped, and read_active_sheet_and_names translates it through the
  // sheet map.
  std::uint32_t active_tab = 0;
  if (const XmlElement* view = root.child_path({"bookViews", "workbookView"})) {
    active_tab = view->attr_u32("activeTab").value_or(0);
    workbook.show_sheet_tabs = view->attr_bool_or("showSheetTabs", true);
    workbook.show_horizontal_scroll = view->attr_bool_or("showHorizontalScroll", true);
    workbook.show_vertical_scroll = view->attr_bool_or("showVerticalScroll", true);
  }
  return active_tab;
}

std::vector<std::pair<std::string, std::string>> read_active_sheet_and_names(
    const XmlElement& root, const std::vector<std::optional<std::size_t>>& sheet_index_map,
    std::uint32_t active_tab, model::Workbook& workbook) {
  // With the map {0, none, 1}, tab 2 opens sheet 1, while tab 1 (no sheet behind it) and tab 5
  // (past the end) both open sheet 0. The size test has to come before the lookup.
  workbook.active_sheet = active_tab < sheet_index_map.size() ? sheet_index_map[active_tab].value_or(0) : 0;

  std::vector<std::pair<std::string, std::string>> chart_names;
  const XmlElement* names = root.child("definedNames");
  if (!names) return chart_names;
  for (const XmlElement& defined : names->children_named("definedName")) {
    const std::optional<std::string_view> name = defined.attr("name");
    if (!name) continue;
    std::optional<std::size_t> scope;
    if (std::optional<std::uint32_t> local = defined.attr_u32("localSheetId")) {
      // A local name whose sheet has no place in the workbook is dropped. Keeping it with an empty
      // scope would turn it into a name for the whole workbook.
      if (*local >= sheet_index_map.size() || !sheet_index_map[*local]) continue;
      scope = sheet_index_map[*local];
    }
    const std::string_view text = core::trim_white_space(defined.text);
    // Lower case serves only the comparisons with the built-in names; the stored name keeps its
    // spelling.
    const std::string lower = core::to_ascii_lower(*name);
    if (lower == "_xlnm._filterdatabase") continue;
    if (lower.starts_with("_xlchart.")) {
      // Chart-data names stay out of workbook.names. They go back to the caller for
      // resolve_chart_names, which puts their formulas into the series.
      chart_names.emplace_back(std::string(*name), formula_from_ooxml(text));
      continue;
    }
    if (lower == "_xlnm.print_area" || lower == "_xlnm.print_titles") {
      // Print settings belong to one sheet, so a print name without localSheetId has no place to
      // go and is skipped.
      if (!scope) continue;
      model::Sheet* sheet = workbook.sheet_mut(*scope);
      if (!sheet) continue;
      if (lower == "_xlnm.print_area") {
        sheet->print.print_area = parse_print_area(text);
      } else {
        PrintTitles titles = parse_print_titles(text);
        sheet->print.title_rows = titles.rows;
        sheet->print.title_cols = titles.cols;
      }
      continue;
    }
    model::DefinedName entry;
    entry.name = std::string(*name);
    entry.scope = scope;
    entry.formula = formula_from_ooxml(text);
    entry.comment = model::SharedText(defined.attr("comment").value_or(""));
    entry.hidden = defined.attr_bool_or("hidden", false);
    workbook.names.push_back(std::move(entry));
  }
  return chart_names;
}

void resolve_chart_names(const std::vector<std::pair<std::string, std::string>>& chart_names,
                         model::Workbook& workbook) {
  if (chart_names.empty()) return;
  // The first matching name wins and the search ends there, so an inserted formula is not itself
  // looked up as a name. A text that matches nothing stays as it is. The charts must already be in
  // the workbook when this runs.
  auto resolve = [&](std::string& text) {
    for (const auto& [name, formula] : chart_names) {
      if (same_ascii_case_insensitive(text, name)) {
        text = formula;
        return;
      }
    }
  };
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    if (workbook.sheet(s)->charts.empty()) continue;
    for (model::Chart& chart : workbook.sheet_mut(s)->charts) {
      for (model::Series& series : chart.series) {
        resolve(series.values);
        if (series.name) resolve(*series.name);
        if (series.categories) resolve(*series.categories);
      }
    }
  }
}

void read_document_properties(Package& package, const std::vector<Relationship>& package_relationships,
                              model::Workbook& workbook) {
  if (const Relationship* core_rel = relationship_by_kind(package_relationships, "core-properties")) {
    auto root = package::read_xml_package_part(package, core_rel->target);
    // Two things can be absent: the read may fail, or it may succeed without giving a document.
    // Either way the properties keep their values.
    if (root.ok() && root->has_value()) {
      static const std::pair<std::string_view, std::string model::DocProps::*> kFields[] = {
          {"title", &model::DocProps::title},
          {"subject", &model::DocProps::subject},
          {"creator", &model::DocProps::author},
          {"keywords", &model::DocProps::keywords},
          {"description", &model::DocProps::description},
          {"lastModifiedBy", &model::DocProps::last_modified_by},
          {"revision", &model::DocProps::revision},
          {"lastPrinted", &model::DocProps::last_printed},
          {"created", &model::DocProps::created},
          {"modified", &model::DocProps::modified},
          {"category", &model::DocProps::category},
          {"contentStatus", &model::DocProps::content_status},
          {"identifier", &model::DocProps::identifier},
          {"language", &model::DocProps::language},
          {"version", &model::DocProps::version},
      };
      for (const auto& [child, member] : kFields) {
        // A missing element leaves the property alone, while one that is present but empty
        // overwrites it with an empty text.
        if (const XmlElement* element = (*root)->child(child)) workbook.props.*member = element->text;
      }
    }
  }
  if (const Relationship* app = relationship_by_kind(package_relationships, "extended-properties")) {
    auto root = package::read_xml_package_part(package, app->target);
    if (root.ok() && root->has_value()) {
      if (const XmlElement* company = (*root)->child("Company")) workbook.props.company = company->text;
    }
  }
}

// The search runs from the end because a quoted sheet name may itself hold a '!': "'a!b'!$A$1"
// gives "$A$1". A text without a prefix comes back whole.
std::string_view strip_sheet_prefix(std::string_view text) {
  const std::size_t bang = text.rfind('!');
  return bang == std::string_view::npos ? text : text.substr(bang + 1);
}

// Only the first area of a list is kept: "S!$A$1:$D$20,S!$F$1:$G$5" is read as A1:D20.
std::optional<core::RangeRef> parse_print_area(std::string_view text) {
  const std::vector<std::string_view> pieces = split_pieces(text);
  const std::string first = without_dollars(strip_sheet_prefix(core::trim_white_space(pieces.front())));
  return core::RangeRef::parse_a1(first);
}

PrintTitles parse_print_titles(std::string_view text) {
  PrintTitles titles;
  for (std::string_view piece : split_pieces(text)) {
    const std::string plain = without_dollars(strip_sheet_prefix(core::trim_white_space(piece)));
    const std::size_t colon = plain.find(':');
    // Titles are whole rows or whole columns, written as two ends with a colon, so a piece without
    // one is passed over.
    if (colon == std::string::npos) continue;
    const std::string_view first = std::string_view(plain).substr(0, colon);
    const std::string_view last = std::string_view(plain).substr(colon + 1);
    const std::optional<std::uint32_t> first_row = parse_row_number(first);
    const std::optional<std::uint32_t> last_row = parse_row_number(last);
    if (first_row && last_row) {
      // The file counts rows from 1 and the model from 0, so "$1:$3" becomes {0, 2}. The lower
      // bound also keeps the subtraction from wrapping at row 0. A row pair that fails the test is
      // dropped without being tried as columns.
      if (*first_row >= 1 && *first_row <= *last_row && *last_row <= 1'048'576)
        titles.rows = std::pair{*first_row - 1, *last_row - 1};
      continue;
    }
    const std::optional<std::uint32_t> first_col = core::parse_column_letters(first);
    const std::optional<std::uint32_t> last_col = core::parse_column_letters(last);
    // Rows and columns may come in either order, since each piece fills only its own half of the
    // result. If two pieces are of the same sort, the later one replaces the earlier.
    if (first_col && last_col && *last_col >= *first_col) titles.cols = std::pair{*first_col, *last_col};
  }
  return titles;
}

}  // namespace tabloom::io::xlsx
