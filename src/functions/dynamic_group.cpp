// GROUPBY and PIVOTBY: rows grouped by key fields (and, for PIVOTBY, column
// fields), each group's values aggregated, with headers, totals, sorting and
// a row filter.
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"
#include "functions/internal/dynamic_order.h"
#include "functions/internal/group_array.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// Groups data rows by their key cells and reduces each group's value columns to one output row or
// block. Both entry points read their arguments from left to right, so the first bad one decides
// the error, then pick names and kept rows, then build sorted groups over those rows. Row indexes,
// not copied rows, link these stages, and they always count from the top of the input, header row
// included. GROUPBY can afterwards reorder its rows by an aggregated column; PIVOTBY crosses two
// sets of groups and adds heading rows.
Value empty_text() { return Value::text(""); }

// What both functions need before grouping. The names are filled in even when show_headers is
// false, and kept holds no header row.
struct GroupFields {
  std::vector<Value> field_names;  // one per key column, row fields first
  std::vector<Value> value_names;  // one per value column
  std::vector<std::size_t> kept;   // data-row indexes, ascending
  bool show_headers = false;
};

// Stops at the first cell that is not text. The row must exist; the caller checks the row count
// first.
bool row_is_all_text(const GroupArray& a, std::size_t r) {
  for (std::size_t c = 0; c < a.cols(); ++c) {
    if (!a.get(r, c).is_text()) return false;
  }
  return true;
}

// Header modes as the code treats them: 0 has no header row and shows none, 1 has one but hides
// it, 2 has none but shows generated names, 3 has one and shows it. Each field array must have as
// many rows as values, since one row index is used for all of them.
ArgResult<GroupFields> prepare_group_fields(std::span<const GroupArray* const> fields, const GroupArray& values,
                                            std::optional<std::int64_t> header,
                                            const std::optional<ArrayArg>& filter) {
  for (const GroupArray* f : fields) {
    if (f->rows() != values.rows()) return CellError::Value;
  }
  std::int64_t mode = 0;
  if (header) {
    if (*header < 0 || *header > 3) return CellError::Value;
    mode = *header;
  } else if (values.rows() > 1 && row_is_all_text(values, 0)) {
    bool second_has_other = false;
    for (std::size_t c = 0; c < values.cols(); ++c) second_has_other |= !values.get(1, c).is_text();
    if (second_has_other) mode = 3;
  }
  const bool has_headers = mode == 1 || mode == 3;
  GroupFields out;
  out.show_headers = mode == 2 || mode == 3;
  // The count runs on across the field arrays: two row fields and one column field are named Field
  // 1, Field 2 and Field 3.
  std::size_t number = 0;
  for (const GroupArray* f : fields) {
    for (std::size_t c = 0; c < f->cols(); ++c) {
      ++number;
      out.field_names.push_back(has_headers ? f->get(0, c) : Value::text("Field " + std::to_string(number)));
    }
  }
  for (std::size_t c = 0; c < values.cols(); ++c) {
    out.value_names.push_back(has_headers ? values.get(0, c) : Value::text("Value " + std::to_string(c + 1)));
  }
  // The index i is not shifted when a header is present, so the filter must have a flag for the
  // header row too, though that flag is never read.
  for (std::size_t i = has_headers ? 1 : 0; i < values.rows(); ++i) {
    if (filter) {
      // The filter's values counted row-major, read one by one: a large
      // lazy filter is never built whole.
      const Array& flags = **filter;
      // Rows beyond the end of the filter are dropped. Flags beyond the last data row are never
      // looked at, so an error there has no effect.
      if (i >= flags.cell_count()) continue;
      ArgResult<bool> flag = include_flag(flags.at(i));
      // One bad flag fails the whole call, not just its row.
      if (!flag.ok()) return flag.error();
      if (!flag.value()) continue;
    }
    out.kept.push_back(i);
  }
  return out;
}

// The distinct key rows of one field array over the kept rows, in their
// sorted order, with the ascending data rows of each.
struct Groups {
  // Indexed by group like members, and equal to the first entry of that group's members.
  std::vector<std::size_t> first_row;             // data row of the first occurrence
  std::vector<std::vector<std::size_t>> members;  // data rows of each group
  // Rows that were not kept hold 0, which is also a real group number, so look up kept rows only.
  std::vector<std::size_t> group_of_row;          // by data row; only kept rows are set
};

// Numbers the keys in order of first appearance, sorts those groups, then renumbers everything to
// the sorted positions. The size of s picks a 1-based key column to sort by first; 0 or a size
// beyond the key columns leaves plain key order. rows must be ascending for the member lists to be
// ascending.
Groups distinct_sorted_keys(const GroupArray& field, std::span<const std::size_t> rows, std::int64_t s) {
  std::unordered_map<std::string, std::size_t> ids;
  std::vector<std::size_t> first_row;
  std::vector<std::vector<std::size_t>> members;
  std::vector<std::size_t> id_of_row;
  id_of_row.reserve(rows.size());
  std::string key;  // one buffer for every row's key
  for (std::size_t r : rows) {
    field.key(r, key);
    auto it = ids.find(key);
    if (it == ids.end()) {
      // The map stores its own copy of the key, because the buffer is reused for the next row.
      it = ids.emplace(key, first_row.size()).first;
      first_row.push_back(r);
      members.emplace_back();
    }
    members[it->second].push_back(r);
    // Runs parallel to rows, not to the data rows: entry i belongs to rows[i].
    id_of_row.push_back(it->second);
  }

  const std::size_t k = field.cols();
  // So many groups of so many key cells make a result beyond the cell
  // limit, which the caller refuses: they are left unsorted.
  if (saturating_mul(first_row.size(), k) > kMaxResultCells) {
    Groups unsorted;
    unsorted.first_row = std::move(first_row);
    unsorted.members = std::move(members);
    // The unsorted result still fills every member, with group numbers in order of first
    // appearance, so callers can index it as usual until their size check.
    unsorted.group_of_row.assign(field.rows(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) unsorted.group_of_row[rows[i]] = id_of_row[i];
    return unsorted;
  }
  const std::size_t magnitude = static_cast<std::size_t>(std::llabs(s));
  std::vector<std::size_t> columns;
  std::vector<std::int64_t> directions;
  // The chosen column goes in front and all columns follow as tie-breakers. With three key columns
  // and s = -2 the columns are 1, 0, 1, 2 and the directions -2, 1, 1, 1. Meeting column 1 again
  // changes nothing, since rows that get that far are already equal in it.
  if (s != 0 && magnitude <= k) {
    columns.push_back(magnitude - 1);
    directions.push_back(s);
  }
  for (std::size_t c = 0; c < k; ++c) {
    columns.push_back(c);
    directions.push_back(1);
  }
  std::vector<const Value*> keys;
  keys.reserve(first_row.size() * columns.size());
  for (std::size_t r : first_row) {
    // These are pointers into field, laid out group by group with columns.size() entries each, so
    // field must stay unchanged until the order is computed.
    for (std::size_t c : columns) keys.push_back(&field.get(r, c));
  }
  const std::vector<std::size_t> order = stable_sorted_order(keys, first_row.size(), directions);

  Groups out;
  // position is the inverse of order: if order is 2, 0, 1, the group first numbered 2 moves to
  // place 0, and position[2] is 0.
  std::vector<std::size_t> position(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    position[order[p]] = p;
    out.first_row.push_back(first_row[order[p]]);
    out.members.push_back(std::move(members[order[p]]));
  }
  out.group_of_row.assign(field.rows(), 0);
  // Translates the early numbers into sorted ones; without this step the row lookups would point
  // at the wrong groups.
  for (std::size_t i = 0; i < rows.size(); ++i) out.group_of_row[rows[i]] = position[id_of_row[i]];
  return out;
}

std::int64_t int_or(const std::optional<std::int64_t>& x, std::int64_t fallback) { return x ? *x : fallback; }

// ---- GROUPBY ----

FunctionResult groupby_impl(ArgList args, EvalContext& context) {
  ArgResult<ArrayArg> row_fields = array_arg(args, 0);
  if (!row_fields.ok()) return row_fields.error();
  ArgResult<ArrayArg> values_arg = array_arg(args, 1);
  if (!values_arg.ok()) return values_arg.error();
  // Checked before the GroupArray over these values is built further down.
  if (auto e = GroupArray::check_values(*values_arg.value())) return *e;
  ArgResult<AggregationKind> kind = resolve_aggregation(args, 2, context);
  if (!kind.ok()) return kind.error();
  ArgResult<std::optional<std::int64_t>> header = optional_int_arg(args, 3);
  if (!header.ok()) return header.error();
  ArgResult<std::optional<std::int64_t>> total_arg = optional_int_arg(args, 4);
  if (!total_arg.ok()) return total_arg.error();
  ArgResult<std::optional<std::int64_t>> sort_arg = optional_int_arg(args, 5);
  if (!sort_arg.ok()) return sort_arg.error();
  ArgResult<std::optional<ArrayArg>> filter = optional_array_arg(args, 6);
  if (!filter.ok()) return filter.error();

  const GroupArray keys(*row_fields.value(), false);
  const GroupArray values(*values_arg.value(), true);
  const GroupArray* fields[] = {&keys};
  ArgResult<GroupFields> prepared = prepare_group_fields(fields, values, header.value(), filter.value());
  if (!prepared.ok()) return prepared.error();
  const GroupFields& gf = prepared.value();
  const std::int64_t total_depth = int_or(total_arg.value(), 1);
  const std::int64_t sort_order = int_or(sort_arg.value(), 1);
  const std::size_t r_count = keys.cols();
  const std::size_t v_count = values.cols();
  // Compared with the column counts to decide whether the sort is by a key or by an aggregated
  // value.
  const auto sort_magnitude = static_cast<std::uint64_t>(sort_order < 0 ? -sort_order : sort_order);

  // A sort column beyond the keys cannot be applied yet, because the aggregates do not exist. It
  // is passed as 0 and handled after aggregation.
  const Groups groups = distinct_sorted_keys(keys, gf.kept, sort_magnitude <= r_count ? sort_order : 0);
  // Must precede the aggregation loop: it refuses an oversized result before any aggregate or
  // lambda runs, and it also stops the unsorted groups from going further.
  if (auto e = check_cell_count(groups.first_row.size(), r_count + v_count)) return *e;
  RowList group_rows;
  group_rows.reserve(groups.first_row.size());
  for (std::size_t g = 0; g < groups.first_row.size(); ++g) {
    // All members share the same key, so the first row's key cells stand for the group.
    Row row = keys.row(groups.first_row[g]);
    for (std::size_t c = 0; c < v_count; ++c) {
      row.push_back(values.aggregate(kind.value(), c, groups.members[g], context));
    }
    group_rows.push_back(std::move(row));
  }
  // With two key columns and one value column, -3 sorts by row[2], the aggregate. The sort is
  // stable, so equal aggregates keep their key order. A size above the total column count leaves
  // the key order as it is.
  if (sort_magnitude > r_count && sort_magnitude <= r_count + v_count) {
    std::vector<Value> sort_keys;
    sort_keys.reserve(group_rows.size());
    for (const Row& row : group_rows) sort_keys.push_back(row[sort_magnitude - 1]);
    const std::int64_t direction[] = {sort_order};
    const std::vector<std::size_t> order = stable_sorted_order(sort_keys, group_rows.size(), direction);
    RowList sorted;
    sorted.reserve(group_rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(group_rows[i]));
    group_rows = std::move(sorted);
  }

  RowList result;
  if (gf.show_headers) {
    Row header_row = gf.field_names;
    header_row.insert(header_row.end(), gf.value_names.begin(), gf.value_names.end());
    result.push_back(std::move(header_row));
  }
  Row total_row;
  // Only the sign of the depth matters: negative puts the total row above the groups, positive
  // below, and zero skips computing it.
  if (total_depth != 0) {
    total_row.push_back(Value::text("Total"));
    // Pads the remaining key cells with default Values, so that the aggregates start right after
    // the key columns.
    total_row.resize(r_count);
    for (std::size_t c = 0; c < v_count; ++c) {
      // Aggregates the kept rows afresh rather than the group results. For groups {1, 2} and {6}
      // an average total is 9 / 3 = 3, not the 3.75 that averaging 1.5 and 6 would give.
      total_row.push_back(values.aggregate(kind.value(), c, gf.kept, context));
    }
  }
  if (total_depth < 0) result.push_back(std::move(total_row));
  for (Row& row : group_rows) result.push_back(std::move(row));
  if (total_depth > 0) result.push_back(std::move(total_row));
  return rows_to_array(std::move(result), Value());
}

// ---- PIVOTBY ----

// One block of value columns: a column key (a group of the column fields)
// or the Total entry.
using ColumnEntry = std::optional<std::size_t>;

// Groups the same kept rows twice, by row fields and by column fields, and fills each cell from
// the rows the two groups have in common.
FunctionResult pivotby_impl(ArgList args, EvalContext& context) {
  ArgResult<ArrayArg> row_fields = array_arg(args, 0);
  if (!row_fields.ok()) return row_fields.error();
  ArgResult<ArrayArg> col_fields = array_arg(args, 1);
  if (!col_fields.ok()) return col_fields.error();
  ArgResult<ArrayArg> values_arg = array_arg(args, 2);
  if (!values_arg.ok()) return values_arg.error();
  if (auto e = GroupArray::check_values(*values_arg.value())) return *e;
  ArgResult<AggregationKind> kind = resolve_aggregation(args, 3, context);
  if (!kind.ok()) return kind.error();
  ArgResult<std::optional<std::int64_t>> header = optional_int_arg(args, 4);
  if (!header.ok()) return header.error();
  // Optional arguments 5 to 8 in order: row total depth, row sort, column total depth, column
  // sort. Each defaults to 1 when absent.
  std::optional<std::int64_t> ints[4];
  for (std::size_t i = 0; i < 4; ++i) {
    ArgResult<std::optional<std::int64_t>> x = optional_int_arg(args, 5 + i);
    if (!x.ok()) return x.error();
    ints[i] = x.value();
  }
  ArgResult<std::optional<ArrayArg>> filter = optional_array_arg(args, 9);
  if (!filter.ok()) return filter.error();

  const GroupArray rkeys(*row_fields.value(), false);
  const GroupArray ckeys(*col_fields.value(), false);
  const GroupArray values(*values_arg.value(), true);
  const GroupArray* fields[] = {&rkeys, &ckeys};
  ArgResult<GroupFields> prepared = prepare_group_fields(fields, values, header.value(), filter.value());
  if (!prepared.ok()) return prepared.error();
  const GroupFields& gf = prepared.value();
  const std::int64_t row_total_depth = int_or(ints[0], 1);
  const std::int64_t row_sort = int_or(ints[1], 1);
  const std::int64_t col_total_depth = int_or(ints[2], 1);
  const std::int64_t col_sort = int_or(ints[3], 1);
  const std::size_t r_count = rkeys.cols();
  const std::size_t c_count = ckeys.cols();
  const std::size_t v_count = values.cols();
  // Drops a sort column beyond the keys to 0, which means plain key order; there is no later sort
  // by aggregated values here.
  auto within = [](std::int64_t s, std::size_t k) {
    return static_cast<std::uint64_t>(s < 0 ? -s : s) <= k ? s : 0;
  };

  const Groups row_groups = distinct_sorted_keys(rkeys, gf.kept, within(row_sort, r_count));
  const Groups col_groups = distinct_sorted_keys(ckeys, gf.kept, within(col_sort, c_count));
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> pairs;
  const std::uint64_t col_group_count = col_groups.first_row.size();
  for (std::size_t r : gf.kept) {
    // The column group is always below col_group_count, so each pair gets a number of its own:
    // with 3 column groups, row group 2 and column group 1 give 7. Only pairs that occur are
    // stored, and their rows stay ascending.
    pairs[row_groups.group_of_row[r] * col_group_count + col_groups.group_of_row[r]].push_back(r);
  }

  std::vector<ColumnEntry> entries;
  // An entry without a value is the Total block. The sign of the depth puts it before or after the
  // groups, and zero leaves it out.
  if (col_total_depth < 0) entries.emplace_back();
  for (std::size_t g = 0; g < col_group_count; ++g) entries.emplace_back(g);
  if (col_total_depth > 0) entries.emplace_back();

  // Several value columns need a row of names to tell them apart, even when no headers were
  // requested.
  const std::size_t h = v_count > 1 || gf.show_headers ? 1 : 0;
  // Saturating sums keep an enormous size enormous instead of wrapping to a small one that would
  // pass the check. With one column field, no name row, 4 row groups and a total there are 1 + 0 +
  // 4 + 1 = 6 rows.
  const std::uint64_t total_rows =
      saturating_add(saturating_add(c_count + h, row_groups.first_row.size()), row_total_depth != 0 ? 1 : 0);
  const std::uint64_t total_cols = saturating_add(r_count, saturating_mul(entries.size(), v_count));
  if (auto e = check_cell_count(total_rows, total_cols)) return *e;

  RowList result;
  // One heading row per column field. Each key is repeated over all value columns of its block,
  // and "Total" appears in the first heading row only.
  for (std::size_t j = 0; j < c_count; ++j) {
    Row row(r_count, empty_text());
    for (const ColumnEntry& entry : entries) {
      const Value cell = entry ? ckeys.get(col_groups.first_row[*entry], j)
                               : (j == 0 ? Value::text("Total") : empty_text());
      row.insert(row.end(), v_count, cell);
    }
    result.push_back(std::move(row));
  }
  if (h == 1) {
    Row row;
    for (std::size_t k = 0; k < r_count; ++k)
      row.push_back(gf.show_headers ? gf.field_names[k] : empty_text());
    for (std::size_t e = 0; e < entries.size(); ++e)
      row.insert(row.end(), gf.value_names.begin(), gf.value_names.end());
    result.push_back(std::move(row));
  }

  // Has a name and outlives the lambda calls because rows_for returns references, and a temporary
  // empty list would dangle.
  const std::vector<std::size_t> no_rows;
  // The data rows of a cell: the pair's rows when both keys are given, else
  // the rows of the one given key, else every kept row.
  auto rows_for = [&](std::optional<std::size_t> row_group,
                      ColumnEntry entry) -> const std::vector<std::size_t>& {
    if (row_group && entry) {
      auto it = pairs.find(*row_group * col_group_count + *entry);
      return it == pairs.end() ? no_rows : it->second;
    }
    if (row_group) return row_groups.members[*row_group];
    if (entry) return col_groups.members[*entry];
    return gf.kept;
  };
  // Builds the total row when called without a row group. Its cells then use the column group's
  // rows, or every kept row under the Total block, so totals are computed from source rows and not
  // from other cells.
  auto data_row = [&](std::optional<std::size_t> row_group) {
    Row row;
    if (row_group) {
      row = rkeys.row(row_groups.first_row[*row_group]);
    } else {
      row.push_back(Value::text("Total"));
      row.insert(row.end(), r_count - 1, empty_text());
    }
    for (const ColumnEntry& entry : entries) {
      const std::vector<std::size_t>& rows = rows_for(row_group, entry);
      for (std::size_t c = 0; c < v_count; ++c) {
        // A pair without rows shows as empty text and is never aggregated, so a count shows ""
        // there rather than 0 and a lambda is not called.
        row.push_back(rows.empty() ? empty_text() : values.aggregate(kind.value(), c, rows, context));
      }
    }
    return row;
  };
  // The total row is built in place in the output order, so with a lambda the sign of the depth
  // also decides whether its calls come before or after those of the groups.
  if (row_total_depth < 0) result.push_back(data_row(std::nullopt));
  for (std::size_t g = 0; g < row_groups.first_row.size(); ++g) result.push_back(data_row(g));
  if (row_total_depth > 0) result.push_back(data_row(std::nullopt));
  return rows_to_array(std::move(result), Value());
}

}  // namespace

Value groupby_fn(ArgList args, EvalContext& context) {
  return finish_function_result(groupby_impl(args, context));
}

Value pivotby_fn(ArgList args, EvalContext& context) {
  return finish_function_result(pivotby_impl(args, context));
}

}  // namespace tabloom::functions::dynamic
