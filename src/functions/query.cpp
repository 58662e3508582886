// QUERY: runs a query text over a data array inside one formula. Reads the
// arguments, tokenizes and parses the text, decides the header rows, types
// each column, filters, groups, spreads aggregates over pivot columns,
// labels and formats the output, sorts and cuts it with offset and limit.
// Every stage is bounded by a budget tested before the work it bounds.
#include <algorithm>
#include <unordered_map>

#include "core/unicode.h"
#include "functions/internal/operator_codes.h"
#include "functions/internal/query_eval.h"
#include "functions/internal/query_format.h"
#include "functions/internal/query_plan.h"
#include "functions/web_query.h"

namespace tabloom::functions {

using core::CellError;
using core::Ordering;
using core::Value;
using core::ValueKind;

namespace {

// Answers one QUERY call as a single forward pass in run_query, where a stage ends the call by
// returning a CellError. Row numbers count from the first row below the headers, and the stages
// hand on these numbers instead of copies of rows. Filtering yields a list of row numbers, groups
// are spans over such lists, and pivot keys split a group further, so the lists must stay
// unchanged while output is built. Sort keys are kept beside the output rows, and just an index
// list is sorted, which offset and limit then cut.
constexpr std::uint64_t kMaxDataCells = 1'000'000;
constexpr std::uint64_t kMaxDataColumns = 1'024;
constexpr std::uint64_t kMaxTextBytes = 16'777'216;
constexpr std::uint64_t kMaxCaseWork = 33'554'432;
constexpr std::uint64_t kMaxTokenWork = 134'217'728;
constexpr std::uint64_t kMaxRowWork = 10'000'000;
constexpr std::size_t kMaxPivotKeys = 256;
constexpr std::uint64_t kMaxOutputColumns = 1'024;
constexpr std::uint64_t kMaxOutputCells = 1'000'000;

// a × b above the limit, an overflowing product included.
bool product_over(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  // The overflow test comes first because a wrapped product can look small: 2^33 × 2^33 wraps to 0
  // in 64 bits and would pass. A product equal to the limit is allowed.
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) || product > limit;
}

// Counts bytes, not characters, and takes anything but text as 0, so the text budgets weigh just
// what text cells hold.
std::uint64_t text_bytes(const Value& v) { return v.is_text() ? v.text_value().size() : 0; }

// Stable merge sort of indexes by a three-way comparison: a later element
// goes first only when it compares strictly less. Defined for any
// deterministic comparison, tolerant ones included.
template <class Compare>
void stable_merge_sort(std::vector<std::uint32_t>& items, Compare compare) {
  std::vector<std::uint32_t> buffer(items.size());
  // Runs double in length with each pass: 3, 1, 2 becomes 1, 3, 2 at width 1 and 1, 2, 3 at width
  // 2. Lists of zero or one item skip the loop.
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
      // Clamping handles a short tail: with 5 items and width 2, the run at lo = 4 has mid = hi =
      // 5 and is copied across unchanged. Without that copy the swap below would bring in a stale
      // slot.
      const std::size_t mid = std::min(lo + width, items.size());
      const std::size_t hi = std::min(lo + 2 * width, items.size());
      std::size_t i = lo;
      std::size_t j = mid;
      std::size_t out = lo;
      while (i < mid && j < hi)
        buffer[out++] = compare(items[j], items[i]) == Ordering::Less ? items[j++] : items[i++];
      while (i < mid) buffer[out++] = items[i++];
      while (j < hi) buffer[out++] = items[j++];
    }
    items.swap(buffer);
  }
}

// h from the data when the headers argument is absent or -1: one header row
// when some column has a Text first cell above a Number or Bool.
std::size_t guess_header_rows(const core::Array& data) {
  // A single row has nothing below it to compare with, so it counts as data.
  if (data.rows() < 2) return 0;
  for (std::size_t c = 0; c < data.cols(); ++c) {
    const Value& first = *data.get(0, c);
    const Value& second = *data.get(1, c);
    // One such column is enough. Text above text decides nothing, so a table made of text columns
    // alone is taken to have no header.
    if (first.is_text() && (second.is_number() || second.is_bool())) return 1;
  }
  return 0;
}

// Joins the header cells of a column from top to bottom with a space, skipping empty ones: Sales,
// an empty cell and North give Sales North. With no header rows the labels stay empty.
std::vector<std::string> column_header_labels(const core::Array& data, std::size_t header_rows) {
  std::vector<std::string> labels(data.cols());
  for (std::size_t c = 0; c < data.cols(); ++c) {
    for (std::size_t r = 0; r < header_rows; ++r) {
      const Value& cell = *data.get(r, c);
      if (cell.is_empty()) continue;
      if (!labels[c].empty()) labels[c] += ' ';
      labels[c] += cell.to_text();
    }
  }
  return labels;
}

// Each column keeps the kind most of its cells have (ties to the later of
// Number, Text, Bool); the typed view reads every other cell, and empty
// text, as null.
std::vector<ValueKind> column_kinds(const Value* cells, std::size_t rows, std::size_t cols) {
  std::vector<ValueKind> kinds(cols);
  for (std::size_t c = 0; c < cols; ++c) {
    std::size_t numbers = 0;
    std::size_t texts = 0;
    std::size_t bools = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const Value& v = cells[r * cols + c];
      numbers += v.is_number() ? 1 : 0;
      texts += (v.is_text() && !v.text_value().empty()) ? 1 : 0;
      bools += v.is_bool() ? 1 : 0;
    }
    // The >= tests move a tie on to the later kind: 3 numbers, 3 texts and 1 bool give Text. A
    // column with nothing counted ends as Bool, since 0 >= 0 holds twice.
    ValueKind kind = ValueKind::Number;
    std::size_t best = numbers;
    if (texts >= best) kind = ValueKind::Text, best = texts;
    if (bools >= best) kind = ValueKind::Bool;
    kinds[c] = kind;
  }
  return kinds;
}

// Names a column the query gives no label: sum over a column headed Price gives sum Price, and
// without a header the trailing space is trimmed, leaving sum.
std::string default_item_label(const QueryItem& item, const std::vector<std::string>& column_labels) {
  std::string label;
  if (item.is_aggregate_base) {
    label = std::string(query_aggregate_name(item.aggregate)) + " " + column_labels[item.column];
    label = std::string(core::trim_white_space(label));
  } else {
    label = column_labels[item.column];
  }
  // Functions are stored outermost first, so the walk goes backwards to wrap the innermost first:
  // upper(lower(A)) over the label Name builds lower(Name), then upper(lower(Name)).
  for (auto it = item.functions.rbegin(); it != item.functions.rend(); ++it) {
    label = std::string(query_function_name(*it)) + "(" + label + ")";
  }
  return label;
}

// key_text decides which rows belong together and the first order of the groups, while key keeps
// the values for the default sort. The rows stay in data order.
struct Group {
  std::string key_text;
  std::vector<Value> key;
  std::vector<std::uint32_t> rows;
};

// Ties an output column to its place in plan.select. Under a pivot an aggregate gets one such
// column per key, so several can share a select_index.
struct OutputColumn {
  std::size_t select_index = 0;
  int pivot = -1;  // index of the pivot key; -1 for a column without one
};

// The distinct pivot keys of the grouped rows, sorted, and each row's key.
struct PivotKeys {
  std::vector<std::vector<Value>> keys;
  std::vector<int> row_key;  // per data row; -1 for rows in no group
};

// Numbers the distinct keys as they are met, sorts them, then renumbers the rows, so that row_key
// ends as a direct index into the sorted keys.
ArgResult<PivotKeys> collect_pivot_keys(const QueryPlan& plan,
                                        const std::vector<std::span<const std::uint32_t>>& groups,
                                        const QueryRows& data, bool date_1904) {
  PivotKeys pivots;
  pivots.row_key.assign(data.rows, -1);
  std::unordered_map<std::string, int> index;
  std::vector<std::string> texts;
  std::vector<Value> values(plan.pivot.size());
  for (std::span<const std::uint32_t> group : groups) {
    for (std::uint32_t row : group) {
      const std::uint32_t one[] = {row};
      for (std::size_t i = 0; i < plan.pivot.size(); ++i)
        values[i] = evaluate_item(plan.pivot[i], one, data, date_1904);
      std::string text = group_key_text(values);
      auto [it, inserted] = index.try_emplace(std::move(text), static_cast<int>(pivots.keys.size()));
      if (inserted) {
        // Tested before the append, so the 257th distinct key ends the call and the quadratic sort
        // below stays small.
        if (pivots.keys.size() >= kMaxPivotKeys) return CellError::Num;
        pivots.keys.push_back(values);
        texts.push_back(it->first);
      }
      pivots.row_key[row] = it->second;
    }
  }
  // Key-text order first, then a stable insertion sort by the key values:
  // at most 256 keys, and well defined for the tolerant comparison.
  std::vector<std::size_t> order(pivots.keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
  for (std::size_t i = 1; i < order.size(); ++i) {
    for (std::size_t j = i; j > 0; --j) {
      // Stopping at the first neighbour that does not compare greater leaves equal keys in
      // key-text order, whatever order the rows came in.
      if (compare_key_lists(pivots.keys[order[j]], pivots.keys[order[j - 1]]) != Ordering::Less) break;
      std::swap(order[j], order[j - 1]);
    }
  }
  // rank is the inverse of order. If order is 2, 0, 1, rank becomes 1, 2, 0, so a row that held
  // key 2 now points at place 0.
  std::vector<int> rank(order.size());
  std::vector<std::vector<Value>> sorted;
  sorted.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    rank[order[i]] = static_cast<int>(i);
    sorted.push_back(std::move(pivots.keys[order[i]]));
  }
  pivots.keys = std::move(sorted);
  for (int& k : pivots.row_key) {
    if (k >= 0) k = rank[static_cast<std::size_t>(k)];
  }
  return pivots;
}

// The order of the checks decides which error is reported when several apply: the size of the data
// comes first, then the query text, then the headers argument.
FunctionResult run_query(ArgList args, EvalContext& context) {
  const bool date_1904 = context.date_1904();

  // Data and its budgets.
  ArgResult<const FunctionArg*> data_arg = required_arg(args, 0);
  if (!data_arg.ok()) return data_arg.error();
  const ArrayArg array = value_as_array(*data_arg.value());
  const core::Array& data = array.get();
  const std::size_t cols = data.cols();
  if (cols == 0 || cols > kMaxDataColumns || data.values().size() > kMaxDataCells) return CellError::Num;
  std::uint64_t total_text = 0;
  for (const Value& v : data.values()) total_text += text_bytes(v);
  if (total_text > kMaxTextBytes) return CellError::Num;

  // Query text, tokens and their budgets.
  ArgResult<std::string> text = text_arg(args, 1);
  if (!text.ok()) return text.error();
  ArgResult<std::vector<QueryToken>> tokens = tokenize_query(text.value());
  if (!tokens.ok()) return tokens.error();
  // Counts how often upper or lower is written as a word, because their cost grows with the text
  // they run over. With 1,000,000 text bytes, 11 mentions come to 33,000,000 and pass, while 12
  // come to 36,000,000 and fail.
  std::uint64_t case_words = 0;
  for (const QueryToken& t : tokens.value()) {
    if (t.kind == QueryTokenKind::Word &&
        (core::equals_ascii_ci(t.text, "upper") || core::equals_ascii_ci(t.text, "lower"))) {
      ++case_words;
    }
  }
  std::uint64_t case_work = 0;
  if (__builtin_mul_overflow(total_text, case_words, &case_work) ||
      product_over(case_work, 3, kMaxCaseWork)) {
    return CellError::Num;
  }
  // At the full 16,777,216 text bytes this leaves room for 8 tokens; less text allows longer
  // queries.
  if (product_over(total_text, tokens.value().size(), kMaxTokenWork)) return CellError::Num;

  ArgResult<QueryPlan> parsed =
      parse_query(tokens.value(), QueryParseInput{cols, context.hint_column(), date_1904});
  if (!parsed.ok()) return parsed.error();
  const QueryPlan& plan = parsed.value();

  // Header rows.
  std::int64_t headers = -1;
  if (args.size() >= 3) {
    ArgResult<std::int64_t> h = integer_arg(args, 2);
    if (!h.ok()) return h.error();
    headers = h.value();
  }
  // headers may equal the row count, which leaves labels but no data rows. A larger value would
  // make the subtraction below wrap.
  if (headers < -1 || headers > static_cast<std::int64_t>(data.rows())) return CellError::Value;
  const std::size_t header_rows = headers == -1 ? guess_header_rows(data) : static_cast<std::size_t>(headers);
  const std::vector<std::string> column_labels = column_header_labels(data, header_rows);

  // Data rows, typed.
  const std::size_t rows = data.rows() - header_rows;
  // plan.select is counted beside the tokens because select * is short to write but adds an item
  // per column. 100,000 rows with a sum of 100 reach the limit exactly and pass.
  const std::uint64_t work =
      std::max<std::uint64_t>(tokens.value().size() + plan.select.size() + plan.order.size(), 1);
  if (product_over(rows, work, kMaxRowWork)) return CellError::Num;
  const Value* cells = data.values().data() + header_rows * cols;
  const std::vector<ValueKind> kinds = column_kinds(cells, rows, cols);
  const QueryRows typed{cells, rows, cols, kinds.data()};

  // Filter.
  std::vector<std::uint32_t> passing;
  passing.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    if (!plan.where || evaluate_condition(*plan.where, typed, r, date_1904))
      passing.push_back(static_cast<std::uint32_t>(r));
  }

  // Groups, in key-text order; an ungrouped query has one group per row.
  std::vector<Group> grouped;
  std::vector<std::span<const std::uint32_t>> groups;
  if (plan.grouped) {
    std::unordered_map<std::string, std::size_t> index;
    if (plan.group_by.empty()) {
      // Without group by the one group exists before any row is seen, so a filter that passes
      // nothing still yields an output row for the aggregates.
      grouped.emplace_back();
      index.emplace(std::string(), 0);
    }
    std::vector<Value> key(plan.group_by.size());
    for (std::uint32_t row : passing) {
      const std::uint32_t one[] = {row};
      for (std::size_t i = 0; i < plan.group_by.size(); ++i)
        key[i] = evaluate_item(plan.group_by[i], one, typed, date_1904);
      std::string key_text = group_key_text(key);
      auto [it, inserted] = index.try_emplace(std::move(key_text), grouped.size());
      if (inserted) grouped.push_back(Group{it->first, key, {}});
      grouped[it->second].rows.push_back(row);
    }
    std::sort(grouped.begin(), grouped.end(),
              [](const Group& a, const Group& b) { return a.key_text < b.key_text; });
    // Spans are taken after the last push_back, since a growing rows list would move its storage
    // and leave them dangling.
    for (const Group& g : grouped) groups.emplace_back(g.rows);
  } else {
    groups.reserve(passing.size());
    // The loop variable must be a reference: the span points into passing itself, and a copy would
    // be gone after its iteration.
    for (const std::uint32_t& row : passing) groups.emplace_back(&row, 1);
  }

  // Pivot keys.
  PivotKeys pivots;
  if (!plan.pivot.empty()) {
    ArgResult<PivotKeys> collected = collect_pivot_keys(plan, groups, typed, date_1904);
    if (!collected.ok()) return collected.error();
    pivots = std::move(collected.value());
  }

  // Output columns.
  std::vector<OutputColumn> columns;
  for (std::size_t i = 0; i < plan.select.size(); ++i) {
    // Aggregates alone spread over the keys: select A, sum(B) with three keys gives A, then sum(B)
    // for keys 0, 1 and 2.
    if (plan.select[i].contains_aggregate() && !plan.pivot.empty()) {
      for (std::size_t k = 0; k < pivots.keys.size(); ++k) columns.push_back({i, static_cast<int>(k)});
    } else {
      columns.push_back({i, -1});
    }
    if (columns.size() > kMaxOutputColumns) return CellError::Num;
  }
  // A pivot that met no rows has no keys, so a select list of aggregates alone yields no column.
  // Stopping here also keeps width above 0 for the division near the end.
  if (columns.empty()) return CellError::Num;
  if (product_over(groups.size() + 1, columns.size(), kMaxOutputCells)) return CellError::Num;
  const std::size_t width = columns.size();

  // Header labels.
  std::vector<std::string> header(width);
  for (std::size_t c = 0; c < width; ++c) {
    const QueryItem& item = plan.select[columns[c].select_index];
    const std::string* labelled = plan.label_of(item);
    std::string base = labelled != nullptr ? *labelled : default_item_label(item, column_labels);
    if (columns[c].pivot >= 0) {
      header[c] = pivot_header_text(base, pivots.keys[static_cast<std::size_t>(columns[c].pivot)]);
    } else {
      header[c] = std::move(base);
    }
  }

  // Formats and the output columns each applies to.
  std::vector<std::vector<std::size_t>> format_columns;
  if (!plan.no_format) {
    for (const QueryFormat& format : plan.formats) {
      std::vector<std::size_t> matched;
      for (std::size_t c = 0; c < width; ++c) {
        if (plan.select[columns[c].select_index] == format.item) matched.push_back(c);
      }
      // A format for an item that is not selected is refused, unless no_format skipped this whole
      // block.
      if (matched.empty()) return CellError::Value;
      format_columns.push_back(std::move(matched));
    }
  }

  std::uint64_t output_text = 0;
  bool has_header = false;
  for (const std::string& label : header) {
    output_text += label.size();
    has_header = has_header || !label.empty();
  }
  if (output_text > kMaxTextBytes) return CellError::Num;

  // Output rows with their sort keys.
  const std::size_t key_width = plan.order.empty() ? plan.group_by.size() : plan.order.size();
  std::vector<Value> out(groups.size() * width);
  std::vector<Value> sort_keys(groups.size() * key_width);
  std::vector<std::vector<std::uint32_t>> by_pivot(plan.pivot.empty() ? 0 : pivots.keys.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::span<const std::uint32_t> group = groups[g];
    if (!by_pivot.empty()) {
      // The lists are reused from group to group. A key that does not occur in this group leaves
      // an empty list, so its column is evaluated over no rows.
      for (auto& list : by_pivot) list.clear();
      for (std::uint32_t row : group) by_pivot[static_cast<std::size_t>(pivots.row_key[row])].push_back(row);
    }
    Value* row_out = out.data() + g * width;
    for (std::size_t c = 0; c < width; ++c) {
      const std::span<const std::uint32_t> over =
          columns[c].pivot >= 0
              ? std::span<const std::uint32_t>(by_pivot[static_cast<std::size_t>(columns[c].pivot)])
              : group;
      row_out[c] = evaluate_item(plan.select[columns[c].select_index], over, typed, date_1904);
    }
    // Formatting touches the output cell alone. Sort keys are evaluated from the data, so a
    // formatted number still sorts by its value.
    for (std::size_t f = 0; f < format_columns.size(); ++f) {
      for (std::size_t c : format_columns[f]) {
        FunctionResult formatted = format_query_value(plan.formats[f].pattern, row_out[c], date_1904);
        if (!formatted.ok()) return formatted.error();
        row_out[c] = std::move(formatted.value());
      }
    }
    for (std::size_t c = 0; c < width; ++c) output_text += text_bytes(row_out[c]);
    if (output_text > kMaxTextBytes) return CellError::Num;
    Value* key_out = sort_keys.data() + g * key_width;
    for (std::size_t k = 0; k < key_width; ++k) {
      key_out[k] =
          plan.order.empty() ? grouped[g].key[k] : evaluate_item(plan.order[k].item, group, typed, date_1904);
    }
  }

  // Sorting.
  std::vector<std::uint32_t> order(groups.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = static_cast<std::uint32_t>(g);
  if (plan.grouped || !plan.order.empty()) {
    stable_merge_sort(order, [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t k = 0; k < key_width; ++k) {
        const Ordering o = query_key_compare(sort_keys[a * key_width + k], sort_keys[b * key_width + k]);
        if (o == Ordering::Equal) continue;
        const bool descending = !plan.order.empty() && plan.order[k].descending;
        if (!descending) return o;
        // Turning the result round, instead of reversing the sorted list, keeps ties in their
        // earlier order under desc as well.
        return o == Ordering::Less ? Ordering::Greater : Ordering::Less;
      }
      return Ordering::Equal;
    });
  }

  // Result: the header row, then the rows after offset within limit.
  const std::size_t first = std::min(order.size(), static_cast<std::size_t>(plan.offset));
  const std::size_t count = std::min(order.size() - first, static_cast<std::size_t>(plan.limit));
  std::vector<Value> values;
  values.reserve((count + (has_header ? 1 : 0)) * width);
  if (has_header) {
    for (std::string& label : header) values.push_back(Value::text_from_string(std::move(label)));
  }
  for (std::size_t i = first; i < first + count; ++i) {
    // order holds each row number once, so no cell is read again after it has been moved out.
    Value* row_out = out.data() + order[i] * width;
    for (std::size_t c = 0; c < width; ++c) {
      values.push_back(row_out[c].is_empty() ? Value::text("") : std::move(row_out[c]));
    }
  }
  // Reached when there is no header row and no row is left after offset and limit.
  if (values.empty()) return CellError::NA;
  const std::size_t result_rows = values.size() / width;
  return array_result(result_rows, width, std::move(values));
}

}  // namespace

core::Value query_function(ArgList args, EvalContext& context) {
  return finish_function_result(run_query(args, context));
}

}  // namespace tabloom::functions
