// The run of a local query: the source block read into a header list and
// rows, then each step applied in order (select, rename, trim, replace,
// filter, sort, distinct, remove blank rows), the header rule checked after
// every step. The workbook is only read.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/data/query/internal/query.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "functions/criteria.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::Ordering;
using core::Value;
using model::local_query::Comparison;
using model::local_query::Definition;
using model::local_query::Step;
using model::local_query::StepOp;

namespace {

using Rows = std::vector<std::vector<Value>>;

// Matches the exact text, case included, although headers must be unique ignoring case: a step
// that asks for "total" does not find "Total". That uniqueness also means the first match is the
// sole one.
CommandResult<std::size_t> query_column_index(const std::vector<std::string>& headers, std::string_view name) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (headers[i] == name) return i;
  }
  return query_error("No column named `" + std::string(name) + "`");
}

// Keeps the order of the names given, which is how a select step can reorder columns. The first
// unknown name fails the whole step.
CommandResult<std::vector<std::size_t>> query_column_indexes(const std::vector<std::string>& headers,
                                                             const std::vector<std::string>& names) {
  std::vector<std::size_t> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    YXO_CMD_ASSIGN_OR_RETURN(const std::size_t i, query_column_index(headers, name));
    out.push_back(i);
  }
  return out;
}

// Steps convert their operands before the row loop, so a bad operand is an error even when no rows
// are left.
CommandResult<Value> query_operand(const core::json::JsonValue& operand) {
  core::Result<Value> v = model::local_query::json_scalar_to_value(operand);
  if (!v.ok()) return query_error(v.error());
  return std::move(v).value();
}

bool comparison_holds(Comparison comparison, Ordering order) {
  using functions::CompareOp;
  // Indexed by the numeric value of Comparison, so the entries must stay in the order of that
  // enum. Reordering either side would silently swap operators.
  static constexpr CompareOp kOps[] = {CompareOp::Eq, CompareOp::Ne, CompareOp::Gt,
                                       CompareOp::Ge, CompareOp::Lt, CompareOp::Le};
  return functions::ordering_satisfies(kOps[static_cast<std::size_t>(comparison)], order);
}

// Narrower than the blank test for removal: a text of spaces sorts as text here.
bool blank_for_sorting(const Value& v) { return v.is_empty() || (v.is_text() && v.text_value().empty()); }

// A text of nothing but white space counts as blank, while 0 and false do not.
bool blank_for_removal(const Value& v) {
  return v.is_empty() || (v.is_text() && core::trim_white_space(v.text_value()).empty());
}

// True when row a's value comes before row b's.
bool sort_rows_before(const Value& a, const Value& b, bool descending) {
  const bool blank_a = blank_for_sorting(a);
  const bool blank_b = blank_for_sorting(b);
  // Decided before the direction is looked at, so blanks go last both ways: 3, blank, 1 becomes 1,
  // 3, blank ascending and 3, 1, blank descending.
  if (blank_a != blank_b) return blank_b;
  // Descending swaps the operands instead of negating the result. Negating would put equal values
  // before each other, which breaks the ordering std::stable_sort requires.
  const Ordering order = descending ? Value::sort_compare(b, a) : Value::sort_compare(a, b);
  return order == Ordering::Less;
}

// Builds the text by which a distinct step compares values. Negative zero equals 0.0 and so shares
// its key, and text is lowercased, so "Paris" and "PARIS" count as duplicates.
std::string distinct_value_key(const Value& v) {
  if (v.is_number() && v.number_value() == 0.0) return "n0";
  if (v.is_text()) return "t" + core::to_lower_full(v.text_value());
  core::json::Writer w;
  v.write_json(w);
  return w.take();
}

// Rebuilds the headers and each row in the picked order, which keeps one value per header. Picking
// C and A from A, B, C turns the row 1, 2, 3 into 3, 1.
void keep_columns(QueryTable& table, const std::vector<std::size_t>& picked) {
  std::vector<std::string> headers;
  headers.reserve(picked.size());
  for (const std::size_t i : picked) headers.push_back(table.headers[i]);
  for (std::vector<Value>& row : table.rows) {
    std::vector<Value> next;
    next.reserve(picked.size());
    for (const std::size_t i : picked) next.push_back(row[i]);
    row = std::move(next);
  }
  table.headers = std::move(headers);
}

// Changes the table in place. Columns are looked up in the current headers, so a step after a
// rename must use the new name, and one after a select cannot reach a dropped column. A failure
// ends the run, and the caller discards the table.
CommandStatus apply_step(QueryTable& table, const Step& step) {
  Rows& rows = table.rows;
  switch (step.op) {
    case StepOp::Select: {
      // Checks the requested list itself, so an empty selection or a column named twice is refused
      // before the lookup.
      YXO_CMD_TRY(check_query_headers(step.columns));
      YXO_CMD_ASSIGN_OR_RETURN(const std::vector<std::size_t> picked,
                               query_column_indexes(table.headers, step.columns));
      keep_columns(table, picked);
      break;
    }
    case StepOp::Rename: {
      YXO_CMD_ASSIGN_OR_RETURN(const std::size_t i, query_column_index(table.headers, step.column));
      // A clash with another header is caught by the check at the end: renaming "Qty" to "name"
      // beside "Name" fails.
      table.headers[i] = step.to;
      break;
    }
    case StepOp::Trim: {
      YXO_CMD_ASSIGN_OR_RETURN(const std::vector<std::size_t> picked,
                               query_column_indexes(table.headers, step.columns));
      for (std::vector<Value>& row : rows) {
        for (const std::size_t i : picked) {
          // Numbers, booleans and empty cells are left alone. A text of spaces becomes an empty
          // text, not an empty value.
          if (row[i].is_text()) row[i] = Value::text(core::trim_white_space(row[i].text_value()));
        }
      }
      break;
    }
    case StepOp::Replace: {
      YXO_CMD_ASSIGN_OR_RETURN(const std::size_t i, query_column_index(table.headers, step.column));
      YXO_CMD_ASSIGN_OR_RETURN(const Value from, query_operand(step.from));
      YXO_CMD_ASSIGN_OR_RETURN(const Value to, query_operand(step.replacement));
      for (std::vector<Value>& row : rows) {
        // Compares the whole value, not parts of it: replacing "a" does not touch "cat".
        if (Value::compare(row[i], from) == Ordering::Equal) row[i] = to;
      }
      break;
    }
    case StepOp::Filter: {
      YXO_CMD_ASSIGN_OR_RETURN(const std::size_t i, query_column_index(table.headers, step.column));
      YXO_CMD_ASSIGN_OR_RETURN(const Value operand, query_operand(step.value));
      // Drops the rows for which the comparison fails; the rest keep their order.
      std::erase_if(rows, [&](const std::vector<Value>& row) {
        return !comparison_holds(step.comparison, Value::compare(row[i], operand));
      });
      break;
    }
    case StepOp::Sort: {
      YXO_CMD_ASSIGN_OR_RETURN(const std::size_t i, query_column_index(table.headers, step.column));
      const bool descending = step.descending;
      // A stable sort keeps the earlier order among equal rows. Sorting by name and then by city
      // therefore gives the names in order within each city.
      std::stable_sort(rows.begin(), rows.end(), [i, descending](const std::vector<Value>& a, const std::vector<Value>& b) {
        return sort_rows_before(a[i], b[i], descending);
      });
      break;
    }
    case StepOp::Distinct: {
      std::vector<std::size_t> picked;
      // No columns listed means that whole rows are compared.
      if (step.columns.empty()) {
        picked.resize(table.headers.size());
        for (std::size_t i = 0; i < picked.size(); ++i) picked[i] = i;
      } else {
        YXO_CMD_ASSIGN_OR_RETURN(picked, query_column_indexes(table.headers, step.columns));
      }
      std::unordered_set<std::string> seen;
      seen.reserve(rows.size());
      std::erase_if(rows, [&](const std::vector<Value>& row) {
        std::string key;
        // The values "A" and "bc" give the parts "ta" and "tbc", and the key 2:ta3:tbc.
        for (const std::size_t i : picked) {
          const std::string part = distinct_value_key(row[i]);
          // Length-prefixed parts keep ["a","bc"] apart from ["ab","c"].
          key += std::to_string(part.size());
          key += ':';
          key += part;
        }
        // insert reports false for a key already seen, so the first row of each group stays. A
        // sort step placed before this one decides which row that is.
        return !seen.insert(std::move(key)).second;
      });
      break;
    }
    case StepOp::RemoveBlankRows:
      // A row goes when all its cells are blank; one filled cell keeps it.
      std::erase_if(rows, [](const std::vector<Value>& row) { return std::all_of(row.begin(), row.end(), blank_for_removal); });
      break;
  }
  return check_query_headers(table.headers);
}

// A web address (or another scheme's) where a sheet name belongs: no sheet
// can be named so, since sheet names never hold a colon, and a query never
// reads from the network.
bool names_web_address(std::string_view text) {
  text = core::trim_white_space(text);
  // Finds any scheme written with slashes, wherever it stands in the text. The list below adds
  // forms without slashes, such as mailto:, at the start and in any case.
  if (text.find("://") != std::string_view::npos) return true;
  for (const std::string_view scheme : {"http:", "https:", "ftp:", "file:", "data:", "mailto:"}) {
    if (core::starts_with_ascii_ci(text, scheme)) return true;
  }
  return false;
}

}  // namespace

// Serves for the source headers, for the list of a select step and for the table after each step.
// The length limit counts bytes, so a header with non-ASCII letters reaches it with fewer
// characters. "Total" and "TOTAL" clash because the set holds lowercased text.
CommandStatus check_query_headers(const std::vector<std::string>& headers) {
  const CommandError refused = query_error("Query headers must be nonempty and unique");
  if (headers.empty()) return refused;
  std::unordered_set<std::string> lowered;
  lowered.reserve(headers.size());
  for (const std::string& h : headers) {
    if (core::trim_white_space(h).empty() || h.size() > kMaxQueryHeaderBytes) return refused;
    if (!lowered.insert(core::to_lower_full(h)).second) return refused;
  }
  return CommandOk{};
}

// Works on copies of the cell values, so the steps cannot alter the sheet and a failure part-way
// leaves nothing behind.
CommandResult<QueryTable> run_local_query_on(const model::Workbook& workbook, const Definition& definition) {
  if (names_web_address(definition.source_sheet) || names_web_address(definition.range))
    return query_error("A local query reads only the sheets of this workbook; a web address cannot be its source");
  const std::optional<std::size_t> sheet_index = workbook.sheet_index_by_name(definition.source_sheet);
  if (!sheet_index) return query_error("The source sheet does not exist");
  const std::optional<core::RangeRef> block = core::RangeRef::parse_a1(definition.range);
  if (!block) return query_error("Choose a finite source range including headers");
  // Tested before memory is reserved for the block. The header row counts too: 10 columns allow
  // 100000 rows with it.
  if (block->cell_count() > kMaxQueryCells) return query_error("A local query may read at most 1000000 cells");
  const model::Sheet& sheet = *workbook.sheet(*sheet_index);

  QueryTable table;
  table.headers.reserve(block->col_count());
  for (std::uint32_t c = block->start.col; c <= block->end.col; ++c) {
    // Headers are trimmed and turned into text, so steps must name a column in its trimmed form,
    // and a numeric header by its text.
    table.headers.emplace_back(core::trim_white_space(sheet.value_at(block->start.row, c).to_text()));
  }
  YXO_CMD_TRY(check_query_headers(table.headers));
  table.rows.reserve(block->row_count() - 1);
  // A block of a single row gives a table with headers and no rows. The second test ends the loop
  // should the row number wrap round to 0.
  for (std::uint32_t r = block->start.row + 1; r <= block->end.row && r > block->start.row; ++r) {
    std::vector<Value> row;
    row.reserve(block->col_count());
    for (std::uint32_t c = block->start.col; c <= block->end.col; ++c) row.push_back(sheet.value_at(r, c));
    table.rows.push_back(std::move(row));
  }
  // Steps run in the order listed, each on the result of the one before; the first error ends the
  // run.
  for (const Step& step : definition.steps) YXO_CMD_TRY(apply_step(table, step));
  return table;
}

CommandResult<QueryTable> run_local_query(const Engine& engine, const Definition& definition) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  return run_local_query_on(*doc->workbook, definition);
}

}  // namespace tabloom::engine
