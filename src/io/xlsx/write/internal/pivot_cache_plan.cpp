// Building the pivot cache of a PivotTable from the cells of its source:
// the source resolved to a range, unique field names, statistics, date
// groups, the fields that list their items, shared items, calculated fields
// and the records.
#include "io/xlsx/write/internal/pivot_cache_plan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/general_number.h"
#include "core/unicode.h"
#include "io/xlsx/internal/pivot_names.h"
#include "model/table.h"
#include "model/workbook.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Resolves the text of a PivotTable's source to a sheet range, then reads that range's cells into
// a plan of cache fields, shared items and record XML. build_pivot_cache_plan drives it: it
// resolves the source, gathers the PivotTables that can share one cache and hands both to
// PlanBuilder, whose steps pass results along through plan_, rows_ and source_count_. Source
// columns fill the front of plan_.fields, so an index below source_count_ is also a column offset
// in the range; date groups and calculated fields follow behind. Item identity rests on
// pivot_item_key, which links shared items to the indexes written in records.
constexpr unsigned kMaxSourceDepth = 4;

std::string_view strip_leading_equals(std::string_view text) {
  text = core::trim_white_space(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return core::trim_white_space(text);
}

// The byte length of the first `count` characters of UTF-8 text.
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  // Counts decoded characters, not bytes, so a cut at the result never splits a multi-byte
  // sequence; text shorter than `count` gives its whole length.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) core::decode_utf8(text, pos);
  return pos;
}

// The sheet name is cut to 31 characters, the longest Excel accepts, before escaping, so that an
// escape such as "&amp;" is neither counted as several characters nor cut in half.
std::string reference_form(const model::Sheet& sheet, const core::RangeRef& range) {
  std::string out = "<worksheetSource ref=\"";
  out += range.to_a1();
  out += "\" sheet=\"";
  package::push_xml_escaped_attr(out, std::string_view(sheet.name).substr(0, prefix_bytes(sheet.name, 31)));
  out += "\"/>";
  return out;
}

std::string name_form(std::string_view name) {
  std::string out = "<worksheetSource name=\"";
  package::push_xml_escaped_attr(out, name);
  out += "\"/>";
  return out;
}

// Letters, digits, "_" and "." only, starting with a letter or "_", and not a cell address.
bool plain_table_name(std::string_view name) {
  // A name that reads as an address, such as "Q1", would be ambiguous in the stored source.
  // "Sales_2024" passes; "Q1" and "Sales 2024" do not, and resolve_table then stores the table's
  // range instead of its name.
  if (name.empty() || core::CellRef::parse_a1(name)) return false;
  std::size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    const char32_t cp = core::decode_utf8(name, pos);
    const bool letter = core::is_alphabetic(cp);
    const bool digit = cp >= '0' && cp <= '9';
    if (first ? !(letter || cp == '_') : !(letter || digit || cp == '_' || cp == '.')) return false;
    first = false;
  }
  return true;
}

std::optional<ResolvedPivotSource> resolve_table(const model::Workbook& workbook, std::string_view text) {
  const auto found = workbook.table_by_name(text);
  if (!found) return std::nullopt;
  const model::Sheet* sheet = workbook.sheet(found->first);
  if (sheet == nullptr || found->second >= sheet->tables.size()) return std::nullopt;
  const model::Table& table = sheet->tables[found->second];
  // Field names come from the first row of the range, so a table without a header row does not
  // resolve here; the caller goes on to read the text as a range or a defined name.
  if (!table.header_row) return std::nullopt;
  core::RangeRef range = core::RangeRef::make(table.range.start.row, table.range.start.col, table.range.end.row,
                                              table.range.end.col);
  // Totals are not data and would become a record: A1:C10 with a totals row turns into A1:C9. The
  // comparison keeps a one-row range from ending above its start.
  if (table.totals_row && range.end.row > range.start.row) --range.end.row;
  ResolvedPivotSource resolved{found->first, range, {}};
  resolved.worksheet_source = plain_table_name(table.name) ? name_form(table.name) : reference_form(*sheet, range);
  return resolved;
}

// Outer quotes go first, then each doubled quote inside becomes one: 'Year''s end' gives Year's
// end. The index skips the second quote of a pair, so four quotes in a row inside the name become
// two.
std::string unquote_sheet_name(std::string_view text) {
  while (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\'') text.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return out;
}

}  // namespace

// Readings are tried in a fixed order: table name, then range, then defined name. A defined name
// is followed by calling this function on its formula, so a name may lead to a table, a range or a
// further name.
std::optional<ResolvedPivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view source,
                                                        std::size_t default_sheet, unsigned depth) {
  const std::string_view text = strip_leading_equals(source);
  // The depth limit ends names that refer to each other in a circle. Starting from 0, four names
  // may be followed before the range itself is reached at depth 4; a fifth step gives no source.
  if (text.empty() || depth > kMaxSourceDepth) return std::nullopt;
  if (auto table = resolve_table(workbook, text)) return table;

  // Searching from the right keeps a "!" inside a quoted sheet name: 'A!B'!C1:D9 splits into the
  // sheet A!B and the range C1:D9.
  const std::size_t bang = text.rfind('!');
  const std::optional<std::string> sheet_name =
      bang == std::string_view::npos ? std::nullopt : std::optional(unquote_sheet_name(text.substr(0, bang)));
  const std::string_view rest = bang == std::string_view::npos ? text : text.substr(bang + 1);

  if (const auto parsed = core::RangeRef::parse_a1(rest)) {
    const std::optional<std::size_t> sheet_index =
        sheet_name ? workbook.sheet_index_by_name(*sheet_name) : std::optional(default_sheet);
    const model::Sheet* sheet = sheet_index ? workbook.sheet(*sheet_index) : nullptr;
    if (sheet == nullptr) return std::nullopt;
    core::RangeRef range = *parsed;
    // Whole rows or columns are cut to the used cells, so that later steps don't walk the full
    // sheet. With A1:F20 in use, A:C becomes A1:C20; a sheet with nothing in use, or no overlap
    // with it, gives no source.
    if (range.is_whole_rows() || range.is_whole_columns()) {
      const auto used = sheet->used_range();
      const auto cut = used ? range.intersection(*used) : std::nullopt;
      if (!cut) return std::nullopt;
      range = *cut;
    }
    return ResolvedPivotSource{*sheet_index, range, reference_form(*sheet, range)};
  }
  // Text with a sheet prefix that is not a range ends here; defined names are looked up by
  // unprefixed text alone.
  if (sheet_name) return std::nullopt;

  const model::DefinedName* name = workbook.defined_name(text, default_sheet);
  if (name == nullptr) return std::nullopt;
  // A reference without a sheet inside a sheet-scoped name is read on that name's sheet; for a
  // workbook-wide name it is read on the sheet the lookup started from.
  const std::size_t name_sheet = name->scope ? static_cast<std::size_t>(*name->scope) : default_sheet;
  auto inner = resolve_pivot_source(workbook, name->formula, name_sheet, depth + 1);
  if (!inner) return std::nullopt;
  // A workbook-wide name is stored by name, replacing the form the inner call chose, so in a chain
  // of such names the outermost one is written. A sheet-scoped name is stored as the range it
  // resolved to, even where it led to a table.
  if (!name->scope) {
    inner->worksheet_source = name_form(name->name);
    return inner;
  }
  const model::Sheet* sheet = workbook.sheet(inner->source_sheet);
  if (sheet == nullptr) return std::nullopt;
  inner->worksheet_source = reference_form(*sheet, inner->source_range);
  return inner;
}

// Folds one cell into the column's summary. min and max hold meaning only once `number` is set,
// since the first number seeds both; code reading them must test that flag first, as date_like
// does.
void FieldStats::observe(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      blank = true;
      break;
    case core::ValueKind::Number: {
      const double x = value.number_value();
      if (!number) {
        min = max = x;
      } else {
        min = std::min(min, x);
        max = std::max(max, x);
      }
      number = true;
      if (x != std::trunc(x)) fraction = true;
      break;
    }
    case core::ValueKind::Text:
      text = true;
      if (core::utf16_length(value.text_value()) > 255) long_text = true;
      break;
    case core::ValueKind::Bool:
      boolean = true;
      break;
    case core::ValueKind::Error:
      error = true;
      break;
    case core::ValueKind::Array:
      observe(value.to_scalar());
      break;
  }
}

// Trying the two extremes is enough to turn away a column with a number outside the date range,
// without keeping every value. A column without numbers fails before min and max are read.
bool FieldStats::date_like(core::DateSystem system) const {
  return number && !string_like() && core::serial_to_datetime(system, min).has_value() &&
         core::serial_to_datetime(system, max).has_value();
}

// Tells whether two plans describe one cache. The axis maps are left out on purpose of the
// comparison: they belong to a single PivotTable, and PivotTables on the same cache may lay out
// different fields. Fields are compared by position, so the same fields in another order count as
// different.
bool PivotCachePlan::same_cache(const PivotCachePlan& other) const {
  if (cache_id != other.cache_id || source_sheet != other.source_sheet || source_range != other.source_range ||
      worksheet_source != other.worksheet_source || fields.size() != other.fields.size())
    return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const CacheField& a = fields[i];
    const CacheField& b = other.fields[i];
    if (a.name != b.name || a.source_column != b.source_column || a.write_items != b.write_items ||
        a.shared_items != b.shared_items || a.formula != b.formula || a.group != b.group)
      return false;
  }
  return true;
}

std::string_view date_group_label(model::PivotDateGroup grouping) {
  switch (grouping) {
    case model::PivotDateGroup::Years:
      return "Years";
    case model::PivotDateGroup::Quarters:
      return "Quarters";
    case model::PivotDateGroup::Months:
      return "Months";
    case model::PivotDateGroup::Days:
      return "Days";
    default:
      return {};
  }
}

// The leading letter keeps kinds apart, so the number 1, the text "1" and TRUE are three items.
// Text is lower-cased, so "North" and "NORTH" are one. Numbers are keyed by their exact bits,
// which may include zero bytes: the key is for lookup, not for display.
std::string pivot_item_key(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return "m";
    case core::ValueKind::Number: {
      // Negative zero equals zero but has another sign bit; without this step the two would become
      // separate items.
      const double x = value.number_value() == 0 ? 0.0 : value.number_value();
      const auto bits = std::bit_cast<std::uint64_t>(x);
      std::string key = "n";
      key.append(reinterpret_cast<const char*>(&bits), sizeof bits);
      return key;
    }
    case core::ValueKind::Text:
      return "s" + core::to_lower_full(value.text_value());
    case core::ValueKind::Bool:
      return value.bool_value() ? "b1" : "b0";
    case core::ValueKind::Error:
      return "e" + std::string(core::as_str(value.error_value()));
    case core::ValueKind::Array:
      return pivot_item_key(value.to_scalar());
  }
  return "m";
}

std::string cache_value_label(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return "(blank)";
    case core::ValueKind::Number:
      return core::format_general_number(value.number_value());
    case core::ValueKind::Text:
      return std::string(value.text_value());
    case core::ValueKind::Bool:
      return value.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error:
      return std::string(core::as_str(value.error_value()));
    case core::ValueKind::Array:
      return cache_value_label(value.to_scalar());
  }
  return {};
}

// Labels stand in item order, so a label's position equals the item's index in the cache field. A
// date-grouped field shows its group's items in place of the raw dates.
std::vector<std::string> plan_field_item_labels(const CacheField& field) {
  if (field.group) return field.group->items;
  std::vector<std::string> labels;
  labels.reserve(field.shared_items.size());
  for (const core::Value& item : field.shared_items) labels.push_back(cache_value_label(item));
  return labels;
}

namespace {

// Fills an empty plan by appending to it, so build() is meant to run once per builder and plan.
// The constructor arguments are held by reference and must outlive the builder.
class PlanBuilder {
 public:
  // The cache serves `pivot` and the PivotTables that share it
  // (`sharing`, in workbook order, `pivot` among them): its fields are what
  // any of them needs, its axis map `pivot`'s.
  PlanBuilder(const model::Workbook& workbook, const model::PivotTable& pivot,
              const std::vector<const model::PivotTable*>& sharing, const model::Sheet& sheet, PivotCachePlan& plan)
      : workbook_(workbook), pivot_(pivot), sharing_(sharing), sheet_(sheet), plan_(plan) {}

  // The order matters. Statistics decide which columns can be grouped by date; the groups must
  // exist before axis fields are mapped to them; the mapping decides which fields list items;
  // records need those items' indexes. Calculated fields come last, when source and group names
  // are already taken.
  void build() {
    name_source_fields();
    find_data_rows();
    gather_stats();
    add_date_groups();
    map_axis_fields();
    gather_shared_items();
    write_records();
    add_calculated_fields();
  }

 private:
  // Valid for source fields only: date groups added as fields of their own and calculated fields
  // have no source_column to dereference.
  core::Value value(std::uint32_t row, std::size_t field) const {
    return sheet_.value_at(row, plan_.source_range.start.col + *plan_.fields[field].source_column).to_scalar();
  }

  void name_source_fields() {
    const core::RangeRef& range = plan_.source_range;
    for (std::uint32_t j = 0; j < range.col_count(); ++j) {
      const core::Value header = sheet_.value_at(range.start.row, range.start.col + j).to_scalar();
      // An empty header is handled apart because cache_value_label would name it "(blank)". It
      // falls through to the column's position instead, so an empty third header becomes
      // "Column3".
      std::string text = header.is_empty() ? std::string() : std::string(core::trim_white_space(cache_value_label(header)));
      if (text.empty()) text = "Column" + std::to_string(j + 1);
      CacheField field;
      field.name = names_.take(text);
      field.source_column = j;
      plan_.fields.push_back(std::move(field));
    }
    source_count_ = plan_.fields.size();
  }

  void find_data_rows() {
    const core::RangeRef& range = plan_.source_range;
    // The counter is 64 bits wide so that it can step past the largest 32-bit row and end the
    // loop. It starts below the header; rows empty in every source column are left out, so rows_
    // may have gaps.
    for (std::uint64_t row = std::uint64_t{range.start.row} + 1; row <= range.end.row; ++row) {
      for (std::size_t j = 0; j < source_count_; ++j) {
        if (!value(static_cast<std::uint32_t>(row), j).is_empty()) {
          rows_.push_back(static_cast<std::uint32_t>(row));
          break;
        }
      }
    }
    plan_.record_count = rows_.size();
    // KeptCacheMatch walks these same rows when it compares the cells with the records of a cache
    // read from a file.
    plan_.record_rows = rows_;
  }

  void gather_stats() {
    for (std::size_t j = 0; j < source_count_; ++j)
      for (std::uint32_t row : rows_) plan_.fields[j].stats.observe(value(row, j));
  }

  std::optional<std::size_t> source_field_named(std::string_view name) const {
    for (std::size_t j = 0; j < source_count_; ++j)
      if (same_field_name(plan_.fields[j].name, name)) return j;
    return std::nullopt;
  }

  static std::vector<const model::PivotField*> axis_fields_of(const model::PivotTable& pivot) {
    // Rows before columns: axis_field_map follows this order, one entry per axis field. The
    // pointers refer into the PivotTable and are valid only while its field lists stay unchanged.
    std::vector<const model::PivotField*> out;
    for (const model::PivotField& field : pivot.rows) out.push_back(&field);
    for (const model::PivotField& field : pivot.columns) out.push_back(&field);
    return out;
  }
  // The axis fields of every PivotTable the cache serves.
  std::vector<const model::PivotField*> axis_fields() const {
    std::vector<const model::PivotField*> out;
    for (const model::PivotTable* pivot : sharing_) {
      const std::vector<const model::PivotField*> own = axis_fields_of(*pivot);
      out.insert(out.end(), own.begin(), own.end());
    }
    return out;
  }

  // Collects the groupings wanted per source column across all sharing PivotTables, each once,
  // then builds a chain from finest to coarsest. With five source columns and dates in field 1
  // grouped by Days, Months and Years, field 1 takes Days with parent 5, new field 5 holds Months
  // with parent 6, and new field 6 holds Years without a parent.
  void add_date_groups() {
    struct Request {
      std::size_t field;
      std::vector<model::PivotDateGroup> groupings;
    };
    std::vector<Request> requests;
    for (const model::PivotField* axis : axis_fields()) {
      if (axis->date_group == model::PivotDateGroup::None) continue;
      const auto j = source_field_named(axis->source_col);
      if (!j || !plan_.fields[*j].stats.date_like(workbook_.date_system)) continue;
      auto request = std::find_if(requests.begin(), requests.end(), [&](const Request& r) { return r.field == *j; });
      if (request == requests.end()) request = requests.insert(requests.end(), Request{*j, {}});
      if (std::find(request->groupings.begin(), request->groupings.end(), axis->date_group) ==
          request->groupings.end())
        request->groupings.push_back(axis->date_group);
    }
    // The sort below compares enumerators directly, so it relies on PivotDateGroup running from
    // coarse to fine, with Days the greatest.
    for (Request& request : requests) {
      // Finest first: Days, Months, Quarters, Years.
      std::sort(request.groupings.begin(), request.groupings.end(),
                [](model::PivotDateGroup a, model::PivotDateGroup b) { return a > b; });
      // This reference may dangle once push_back grows plan_.fields further down, so both dates
      // are taken from it before that. The links between fields are indexes for the same reason.
      const FieldStats& stats = plan_.fields[request.field].stats;
      CacheFieldGroup group;
      group.base = request.field;
      group.start_date = std::floor(stats.min);
      // The end is the day after the last date, so a time on that day still lies before it: values
      // from 45000.25 to 45010.75 give 45000 and 45011.
      group.end_date = std::floor(stats.max) + 1;
      std::size_t previous = request.field;
      for (std::size_t k = 0; k < request.groupings.size(); ++k) {
        group.group_by = request.groupings[k];
        group.items = date_group_items(workbook_.date_system, group.group_by, group.start_date, group.end_date);
        if (k == 0) {
          plan_.fields[request.field].group = group;
          continue;
        }
        CacheField added;
        added.name = names_.take(date_group_label(group.group_by));
        added.group = group;
        plan_.fields.push_back(std::move(added));
        plan_.fields[previous].group->par = plan_.fields.size() - 1;
        previous = plan_.fields.size() - 1;
      }
    }
  }

  // The cache field an axis field shows, and whether it is the source
  // field itself (not one of its date groups).
  std::optional<std::pair<std::size_t, bool>> cache_field_of(const model::PivotField& axis) const {
    // An axis field that asks for a grouping nobody built, because its column is not date-like,
    // falls back to the plain source field.
    const auto j = source_field_named(axis.source_col);
    if (!j) return std::nullopt;
    if (axis.date_group != model::PivotDateGroup::None) {
      for (std::size_t i = 0; i < plan_.fields.size(); ++i) {
        const auto& group = plan_.fields[i].group;
        if (group && group->base == *j && group->group_by == axis.date_group) return std::pair{i, false};
      }
    }
    return std::pair{*j, true};
  }

  void map_axis_fields() {
    for (const model::PivotField* axis : axis_fields_of(pivot_)) {
      const auto found = cache_field_of(*axis);
      plan_.axis_field_map.push_back(found ? std::optional<std::size_t>(found->first) : std::nullopt);
    }
    for (const model::PivotField* axis : axis_fields()) {
      const auto found = cache_field_of(*axis);
      if (found && found->second && !plan_.fields[found->first].group) plan_.fields[found->first].write_items = true;
    }
    // A filter on a column absent from its own PivotTable's axes still needs that column's items
    // listed. Whether the column is on an axis is judged per PivotTable, not across the sharing
    // ones.
    for (const model::PivotTable* pivot : sharing_) {
      const auto axes = axis_fields_of(*pivot);
      for (const model::PivotFilter& filter : pivot->filters) {
        const bool on_axis = std::any_of(axes.begin(), axes.end(), [&](const model::PivotField* axis) {
          return same_field_name(axis->source_col, filter.source_col);
        });
        if (on_axis) continue;
        if (const auto j = source_field_named(filter.source_col)) plan_.fields[*j].write_items = true;
      }
    }
    // Runs last because it overrides the marks above: a grouped field lists its group's items and
    // not shared ones, even if a filter marked it, while text-like source columns list items
    // whether or not they are used.
    for (CacheField& field : plan_.fields) {
      if (field.group)
        field.write_items = false;
      else if (field.source_column && field.stats.string_like())
        field.write_items = true;
    }
  }

  void gather_shared_items() {
    for (std::size_t j = 0; j < source_count_; ++j) {
      CacheField& field = plan_.fields[j];
      if (!field.write_items) continue;
      for (std::uint32_t row : rows_) {
        // Values first met after the limit get no index; write_records then writes them out in
        // full.
        if (field.shared_items.size() >= kMaxPivotSharedItems) break;
        core::Value item = value(row, j);
        // The index is the list's size before the item is added, so it matches the item's
        // position. "North", "South", "NORTH" give two items, and the records refer to 0, 1, 0;
        // the first spelling met is the one kept.
        const auto [at, added] =
            field.item_index.try_emplace(pivot_item_key(item), static_cast<std::uint32_t>(field.shared_items.size()));
        if (added) field.shared_items.push_back(std::move(item));
      }
    }
  }

  void write_records() {
    // Past the limit `records` stays unset as a whole instead of holding some of the rows;
    // record_count and record_rows keep their values. The product is taken in 64 bits so that it
    // cannot wrap.
    if (static_cast<std::uint64_t>(rows_.size()) * source_count_ > kMaxPivotRecordCells) return;
    std::string out;
    for (std::uint32_t row : rows_) {
      out += "<r>";
      for (std::size_t j = 0; j < source_count_; ++j) {
        const CacheField& field = plan_.fields[j];
        const core::Value item = value(row, j);
        if (field.write_items) {
          const auto found = field.item_index.find(pivot_item_key(item));
          if (found != field.item_index.end()) {
            out += "<x v=\"";
            package::push_decimal_u64(out, found->second);
            out += "\"/>";
            continue;
          }
          write_pivot_cache_item(out, item, workbook_.date_system, false);
          continue;
        }
        write_pivot_cache_item(out, item, workbook_.date_system, field.group.has_value());
      }
      out += "</r>";
    }
    plan_.records = std::move(out);
  }

  void add_calculated_fields() {
    for (const model::PivotTable* pivot : sharing_)
      for (const model::PivotCalcField& calc : pivot->calculated_fields) add_calculated_field(calc);
  }

  void add_calculated_field(const model::PivotCalcField& calc) {
    if (core::trim_white_space(calc.name).empty()) return;
    std::string_view formula = core::trim_white_space(calc.formula);
    if (formula.starts_with('=')) formula = core::trim_white_space(formula.substr(1));
    // The first field to take a name keeps it, so a calculated field that several sharing
    // PivotTables define is added once, and one named like a source or date-group field is
    // skipped.
    if (formula.empty() || names_.contains(calc.name)) return;
    names_.insert(calc.name);
    CacheField field;
    field.name = calc.name;
    field.formula = std::string(formula);
    plan_.fields.push_back(std::move(field));
  }

  const model::Workbook& workbook_;
  const model::PivotTable& pivot_;
  const std::vector<const model::PivotTable*>& sharing_;
  const model::Sheet& sheet_;
  PivotCachePlan& plan_;
  UniqueFieldNames names_;
  std::size_t source_count_ = 0;
  std::vector<std::uint32_t> rows_;
};

}  // namespace

namespace {

// The stored form counts as well as the range: a PivotTable on a table's name and one on the same
// cells by address do not share a cache.
bool same_source(const ResolvedPivotSource& a, const ResolvedPivotSource& b) {
  return a.source_sheet == b.source_sheet && a.source_range == b.source_range &&
         a.worksheet_source == b.worksheet_source;
}

// The PivotTables of the workbook, in order, read from the same cache as
// `pivot` and over the same source: one cache serves them all again.
std::vector<const model::PivotTable*> cache_partners(const model::Workbook& workbook, const model::PivotTable& pivot,
                                                     const ResolvedPivotSource& source) {
  // Workbook order, without putting `pivot` first, gives partners the same list whichever of them
  // is being planned, and so the same field order, which same_cache compares position by position.
  std::vector<const model::PivotTable*> out;
  if (!pivot.cache_id) return {&pivot};
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    for (const model::PivotTable& other : workbook.sheet(s)->pivots) {
      if (&other == &pivot) {
        out.push_back(&other);
        continue;
      }
      if (other.cache_id != pivot.cache_id) continue;
      // A source without a sheet name is read on the partner's own sheet, so equal source texts on
      // two sheets may still name different ranges.
      const auto resolved = resolve_pivot_source(workbook, other.source, s, 0);
      if (resolved && same_source(*resolved, source)) out.push_back(&other);
    }
  }
  return out;
}

}  // namespace

std::optional<PivotCachePlan> build_pivot_cache_plan(const model::Workbook& workbook,
                                                     const model::PivotTable& pivot, std::size_t sheet_index) {
  auto source = resolve_pivot_source(workbook, pivot.source, sheet_index, 0);
  if (!source || source->source_range.cell_count() > kMaxPivotSourceCells) return std::nullopt;
  const model::Sheet* sheet = workbook.sheet(source->source_sheet);
  if (sheet == nullptr) return std::nullopt;
  // Must run before worksheet_source is moved out below, since partners are matched on it. The
  // list needs a name of its own because PlanBuilder keeps a reference to it.
  const std::vector<const model::PivotTable*> sharing = cache_partners(workbook, pivot, *source);
  PivotCachePlan plan;
  plan.worksheet_source = std::move(source->worksheet_source);
  plan.source_sheet = source->source_sheet;
  plan.source_range = source->source_range;
  plan.cache_id = pivot.cache_id;
  PlanBuilder(workbook, pivot, sharing, *sheet, plan).build();
  return plan;
}

}  // namespace tabloom::io::xlsx
