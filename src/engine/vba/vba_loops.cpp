// Counted For loops of the limited VBA subset, unrolled into straight-line
// text before planning: each iteration assigns the counter and repeats the
// body, within nesting, iteration and size budgets.
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "engine/file/internal/file_b64.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

namespace {

// A level is one For, the outermost included: four loops inside one another pass and a fifth is
// refused.
constexpr std::size_t kMaxForNesting = 4;
// The first limit applies to each run of one loop, the second to all loops of the procedure
// together. An outer loop of 20 around an inner one of 30 needs 20 + 600 = 620 iterations and
// fails, although both loops are short.
constexpr std::uint32_t kMaxLoopIterations = 256;
constexpr std::uint32_t kMaxProcedureIterations = 512;
constexpr std::size_t kMaxExpandedLines = 2000;
constexpr std::size_t kMaxExpandedBytes = 65536;

// The bounds and step as numbers, evaluated once when the loop is entered. The step stays 1 when
// the header has no Step.
struct ForHeader {
  std::string counter;
  double start = 0;
  double end = 0;
  double step = 1;
};

// State for one call of expand_counted_loops. `lines` holds views into the source text, which must
// outlive the context.
struct LoopContext {
  std::vector<std::string_view> lines;
  std::string_view procedure;
  // The loops now being unrolled, outermost first, each with its current value, so that an inner
  // header can use an outer counter in its bounds.
  std::vector<std::pair<std::string, double>> active_counters;
  VbaNameSet declared;
  VbaNameSet constants;
  // Holds the values of Const lines, since only those are evaluated here. An ordinary assignment
  // before a loop is not visible to the loop's bounds.
  VbaLocals locals;
  std::vector<std::string> expanded_lines;
  std::size_t expanded_bytes = 0;
  std::uint32_t iteration_total = 0;
  // Lines are kept and measured only when the Sub has loops to unroll: a
  // module without them is planned as it is, within the admission limits.
  bool unrolls = false;

  // The line without comment and outer blanks, used for recognising statements. What gets emitted
  // is the untouched line.
  std::string_view code(std::size_t i) const { return vba_trim(strip_vba_comment(lines[i])); }
};

// Indexes count from zero, while messages count lines from one.
std::string line_no(std::size_t i) { return std::to_string(i + 1); }

bool is_for_line(std::string_view t) { return strip_keyword(t, "For").has_value(); }
bool is_next_line(std::string_view t) { return core::equals_ascii_ci(t, "Next") || strip_keyword(t, "Next").has_value(); }

bool same_name(std::string_view a, std::string_view b) { return core::equals_ascii_ci(a, b); }

// The keyword standing between whitespace bytes, at or after the second byte.
std::optional<std::pair<std::string_view, std::string_view>> split_at_keyword(std::string_view text,
                                                                              std::string_view keyword) {
  // The limits of `p` guarantee a byte on each side of the keyword, so both whitespace tests stay
  // in range. A keyword that ends the text is not found.
  for (std::size_t p = 1; p + keyword.size() < text.size(); ++p) {
    if (!is_vba_space(text[p - 1]) || !is_vba_space(text[p + keyword.size()])) continue;
    if (core::equals_ascii_ci(text.substr(p, keyword.size()), keyword))
      return std::make_pair(text.substr(0, p), text.substr(p + keyword.size()));
  }
  return std::nullopt;
}

std::optional<std::string_view> read_for_counter(std::string_view t) {
  const std::optional<std::string_view> rest = strip_keyword(t, "For");
  if (!rest) return std::nullopt;
  const auto split = split_leading_identifier(*rest);
  if (!split) return std::nullopt;
  return split->first;
}

// Looks at each branch behind Then, cutting at one Else after another, so `If a Then x = 1 Else
// Exit For` is caught in its second segment.
bool has_conditional_exit(std::string_view t) {
  const auto then = split_at_keyword(t, "Then");
  if (!then) return false;
  std::string_view rest = then->second;
  while (true) {
    const auto cut = split_at_keyword(rest, "Else");
    const std::string_view segment = vba_trim(cut ? cut->first : rest);
    if (same_name(segment, "Exit For") || same_name(segment, "Exit Sub")) return true;
    if (!cut) return false;
    rest = cut->second;
  }
}

// The unroller classifies whole lines. A For, Next or Exit joined by a colon or split over two
// lines would escape it, so such lines are refused. A bare Exit For passes here and is handled by
// emit_loop_iteration.
core::Status check_loop_body_lines(const LoopContext& ctx, std::size_t from, std::size_t to) {
  for (std::size_t j = from; j < to; ++j) {
    const std::string_view t = ctx.code(j);
    if (ends_with_line_continuation(t))
      return core::make_error("line continuations inside counted For loops are not supported (line " + line_no(j) + ")");
    if (split_vba_statements(t).size() > 1)
      return core::make_error("colon-separated statements inside counted For loops are not supported (line " +
                              line_no(j) + ")");
    if (has_conditional_exit(t))
      return core::make_error("conditional Exit For and Exit Sub are not supported inside counted loops (line " +
                              line_no(j) + ")");
    if (same_name(t, "Exit Sub"))
      return core::make_error("Exit Sub inside a For loop is not supported (line " + line_no(j) + ")");
  }
  return {};
}

core::Status nesting_error() { return core::make_error("For nesting exceeds the 4-level limit"); }

// The index of the Next closing the For at `f`, and the loop's counter.
core::Result<std::pair<std::size_t, std::string>> find_matching_next(const LoopContext& ctx, std::size_t f,
                                                                     std::size_t depth) {
  // `depth` is the number of loops already around this one, so 0 to 3 are allowed.
  if (depth > kMaxForNesting - 1) return nesting_error().take_error();
  const std::optional<std::string_view> counter = read_for_counter(ctx.code(f));
  if (!counter) return core::make_error("malformed For header at line " + line_no(f));
  std::vector<std::string> stack{std::string(*counter)};
  for (std::size_t j = f + 1; j < ctx.lines.size(); ++j) {
    const std::string_view t = ctx.code(j);
    if (is_for_line(t)) {
      // The stack holds the loops open at this line. Reuse is checked against these alone, so two
      // loops that follow one another may share a counter.
      if (stack.size() >= kMaxForNesting) return nesting_error().take_error();
      const std::optional<std::string_view> inner = read_for_counter(t);
      if (!inner) return core::make_error("malformed For header at line " + line_no(j));
      for (const std::string& active : stack) {
        if (same_name(active, *inner)) return core::make_error("nested For loops cannot reuse active counter `" + std::string(*inner) + "`");
      }
      stack.emplace_back(*inner);
    } else if (is_next_line(t)) {
      const std::string popped = stack.back();
      stack.pop_back();
      // A Next without a name closes the innermost loop. A named one must match it, so crossed
      // loops are reported rather than paired wrongly.
      const std::string_view named = strip_keyword(t, "Next").value_or(std::string_view());
      const std::string_view name = vba_trim(named);
      if (!name.empty() && !same_name(name, popped))
        return core::make_error("Next `" + std::string(name) + "` does not match For `" + popped + "`");
      if (stack.empty()) {
        // The body is checked once its end is known. The range includes the nested loops, so their
        // lines are covered too.
        YXO_TRY(check_loop_body_lines(ctx, f + 1, j));
        return std::make_pair(j, popped);
      }
    }
  }
  // The front of the stack is the For the search began with, even when an inner loop is also still
  // open.
  return core::make_error("For `" + stack.front() + "` is missing its matching Next");
}

bool is_selected_header(std::string_view t, std::string_view procedure) {
  const std::optional<VbaProcedureHeader> header = parse_vba_procedure_header(t);
  return header && same_name(header->name, procedure);
}

// A first pass over the selected procedure that changes only `unrolls`. It must run before any
// line is pushed, because push_expanded_line discards lines while that flag is false.
core::Status check_loop_structure(LoopContext& ctx) {
  std::size_t i = 0;
  while (i < ctx.lines.size() && !is_selected_header(ctx.code(i), ctx.procedure)) ++i;
  for (++i; i < ctx.lines.size(); ++i) {
    const std::string_view t = ctx.code(i);
    if (same_name(t, "End Sub")) break;
    if (is_for_line(t)) {
      ctx.unrolls = true;
      YXO_ASSIGN_OR_RETURN(const auto next, find_matching_next(ctx, i, 0));
      // Jumps to the closing Next; the nested loops in between were already matched by
      // find_matching_next.
      i = next.first;
    } else if (is_next_line(t)) {
      return core::make_error("Next at line " + line_no(i) + " has no matching For");
    }
  }
  return {};
}

core::Status push_expanded_line(LoopContext& ctx, std::string line) {
  if (!ctx.unrolls) return {};
  if (ctx.expanded_lines.size() >= kMaxExpandedLines)
    return core::make_error("expanded VBA procedure exceeds the 2000-line execution limit");
  // The extra byte stands for the newline that joins the lines later. Both budgets are tested
  // before the line is stored.
  if (ctx.expanded_bytes + line.size() + 1 > kMaxExpandedBytes)
    return core::make_error("expanded VBA procedure exceeds the 64 KiB execution limit");
  ctx.expanded_bytes += line.size() + 1;
  ctx.expanded_lines.push_back(std::move(line));
  return {};
}

// Plain decimal, shortest round trip, no exponent.
std::string counter_text(double v) {
  // Fixed notation needs more than 300 characters near the ends of the double range, hence the
  // large buffer. Whole values come out without a decimal point, so 3.0 gives `3`.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Lays the counters over the constants in a copy, so the context keeps its own values and a
// counter wins over an entry of the same name.
VbaLocals header_locals(const LoopContext& ctx, const std::vector<std::pair<std::string, double>>& counters) {
  VbaLocals locals = ctx.locals;
  for (const auto& [name, value] : counters) locals[core::to_ascii_lower(name)] = core::json::JsonValue(value);
  return locals;
}

core::Result<ForHeader> parse_for_header(std::string_view text, const VbaLocals& locals) {
  const std::string_view after_for = strip_keyword(text, "For").value_or(std::string_view());
  const auto split = split_leading_identifier(after_for);
  if (!split) return core::make_error("For requires a local counter name");
  std::string_view rest = split->second;
  while (!rest.empty() && is_vba_space(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '=') return core::make_error("For counter must be followed by `=`");
  rest.remove_prefix(1);
  while (!rest.empty() && is_vba_space(rest.front())) rest.remove_prefix(1);
  // `For i = 1 To 10 Step 2` is cut at To into `1` and `10 Step 2`, and the second part is cut at
  // Step. The result is start 1, end 10 and step 2.
  const auto to = split_at_keyword(rest, "To");
  if (!to) return core::make_error("For bounds must use `start To end`");
  std::string_view end_text = to->second;
  std::optional<std::string_view> step_text;
  if (const auto step = split_at_keyword(end_text, "Step")) {
    end_text = step->first;
    step_text = step->second;
  }
  const std::string bounds =
      "For bounds and Step must be bounded arithmetic over finite numeric literals or earlier numeric Const values";
  ForHeader header;
  header.counter = std::string(split->first);
  if (step_text) {
    const core::Result<double> step = eval_numeric_expression(vba_trim(*step_text), &locals);
    if (!step.ok()) return core::make_error(bounds);
    // A zero step would leave the counter where it is, and the loop could not reach its end.
    if (step.value() == 0) return core::make_error("For Step cannot be zero");
    header.step = step.value();
  }
  const core::Result<double> start = eval_numeric_expression(vba_trim(to->first), &locals);
  if (!start.ok()) return core::make_error(bounds);
  const core::Result<double> end = eval_numeric_expression(vba_trim(end_text), &locals);
  if (!end.ok()) return core::make_error(bounds);
  header.start = start.value();
  header.end = end.value();
  return header;
}

// Catches a plain assignment and one in either branch of a single-line If.
bool line_assigns_counter(std::string_view t, std::string_view counter) {
  if (statement_assigns_local(t, counter)) return true;
  if (!strip_keyword(t, "If")) return false;
  const auto then = split_at_keyword(t, "Then");
  if (!then) return false;
  const auto branches = split_at_keyword(then->second, "Else");
  if (!branches) return statement_assigns_local(then->second, counter);
  return statement_assigns_local(branches->first, counter) || statement_assigns_local(branches->second, counter);
}

core::Status check_for_body(const LoopContext& ctx, std::size_t from, std::size_t to, std::string_view counter) {
  for (std::size_t j = from; j < to; ++j) {
    const std::string lower = core::to_ascii_lower(ctx.code(j));
    // Unrolling repeats the body, so a declaration in it would appear once per iteration, and
    // check_new_name refuses the second one as a duplicate.
    if (lower.starts_with("dim ") || lower.starts_with("const "))
      return core::make_error(
          "Dim and Const declarations inside a For body are not supported; declare locals before the loop");
    // The unrolled counter values are fixed in advance, so a write in the body could not change
    // how often the loop runs.
    if (line_assigns_counter(ctx.code(j), counter))
      return core::make_error("For body cannot assign to its control variable `" + std::string(counter) + "`");
  }
  return {};
}

core::Status check_reuse(const std::vector<std::pair<std::string, double>>& counters, std::string_view counter) {
  for (const auto& active : counters) {
    if (same_name(active.first, counter))
      return core::make_error("nested For loops cannot reuse active counter `" + std::string(counter) + "`");
  }
  return {};
}

// Checks all loops below the current one before any of its iterations is emitted. Nested headers
// are thus validated even if the outer loop runs zero times, as in `For i = 5 To 1`.
core::Status check_nested_loops(const LoopContext& ctx, std::size_t from, std::size_t to,
                                std::vector<std::pair<std::string, double>> counters, std::size_t depth) {
  for (std::size_t j = from; j < to; ++j) {
    if (!is_for_line(ctx.code(j))) continue;
    YXO_ASSIGN_OR_RETURN(const auto next, find_matching_next(ctx, j, depth));
    const core::Result<ForHeader> header = parse_for_header(ctx.code(j), header_locals(ctx, counters));
    if (!header.ok()) return core::make_error("unsupported nested VBA For at line " + line_no(j) + ": " + header.error());
    YXO_TRY(check_reuse(counters, header->counter));
    YXO_TRY(check_for_body(ctx, j + 1, next.first, header->counter));
    std::vector<std::pair<std::string, double>> inner = counters;
    // The start value stands in for the counter while deeper headers are checked; expand_for_loop
    // evaluates them again with the real value of each iteration.
    inner.emplace_back(header->counter, header->start);
    YXO_TRY(check_nested_loops(ctx, j + 1, next.first, std::move(inner), depth + 1));
    j = next.first;
  }
  return {};
}

// Declared ahead because emit_loop_iteration and expand_for_loop call each other for nested loops.
core::Status expand_for_loop(LoopContext& ctx, std::size_t f, std::size_t x, std::size_t depth);

// Sets `emit` the first time a counter is met. An inner loop is reached again in each outer
// iteration, and its Dim line must appear just once.
void declare_counter(LoopContext& ctx, std::string_view counter, bool& emit) {
  emit = !ctx.declared.contains(core::to_ascii_lower(counter));
  if (emit) ctx.declared.insert(core::to_ascii_lower(counter));
}

// One pass over the body; true when it met Exit For.
core::Result<bool> emit_loop_iteration(LoopContext& ctx, std::size_t from, std::size_t to, std::size_t depth) {
  const std::string last_statement = "Exit For must be the last executable statement before Next in this subset";
  bool exit_seen = false;
  for (std::size_t j = from; j < to; ++j) {
    const std::string_view t = ctx.code(j);
    if (is_for_line(t)) {
      if (exit_seen) return core::make_error(last_statement);
      const std::string counter(read_for_counter(t).value_or(std::string_view()));
      bool emit = false;
      declare_counter(ctx, counter, emit);
      if (emit) YXO_TRY(push_expanded_line(ctx, "Dim " + counter + " As Variant"));
      YXO_ASSIGN_OR_RETURN(const auto next, find_matching_next(ctx, j, depth));
      YXO_TRY(expand_for_loop(ctx, j, next.first, depth + 1));
      j = next.first;
      continue;
    }
    if (same_name(t, "Exit For")) {
      if (exit_seen) return core::make_error("a For loop cannot contain more than one Exit For");
      // Exit For is not written out. The flag goes back to expand_for_loop, which stops unrolling
      // after this iteration.
      exit_seen = true;
      continue;
    }
    // After Exit For only blank or comment lines may follow, since their code text is empty.
    if (exit_seen && !t.empty()) return core::make_error(last_statement);
    YXO_TRY(push_expanded_line(ctx, std::string(ctx.lines[j])));
  }
  return exit_seen;
}

// Writes one loop as straight-line text, an assignment of the counter before each copy of the
// body. For `For i = 1 To 3` the output is i = 1, body, i = 2, body, i = 3, body and finally i =
// 4.
core::Status expand_for_loop(LoopContext& ctx, std::size_t f, std::size_t x, std::size_t depth) {
  const core::Result<ForHeader> parsed = parse_for_header(ctx.code(f), header_locals(ctx, ctx.active_counters));
  if (!parsed.ok()) return core::make_error("unsupported VBA For at line " + line_no(f) + ": " + parsed.error());
  const ForHeader& h = parsed.value();
  YXO_TRY(check_reuse(ctx.active_counters, h.counter));
  YXO_TRY(check_for_body(ctx, f + 1, x, h.counter));
  std::vector<std::pair<std::string, double>> counters = ctx.active_counters;
  counters.emplace_back(h.counter, h.start);
  YXO_TRY(check_nested_loops(ctx, f + 1, x, std::move(counters), depth));
  double v = h.start;
  std::uint32_t k = 0;
  // The sign of the step picks the comparison, which is made before each pass, so a loop may run
  // zero times and emit just its closing assignment.
  while (h.step > 0 ? v <= h.end : v >= h.end) {
    // Tested ahead of the increment: 256 iterations pass, and an attempt at the 257th fails.
    if (k >= kMaxLoopIterations) return core::make_error("For loop exceeds the 256-iteration limit");
    if (ctx.iteration_total >= kMaxProcedureIterations)
      return core::make_error("expanded VBA loops exceed the 512-iteration procedure limit");
    ++ctx.iteration_total;
    ++k;
    YXO_TRY(push_expanded_line(ctx, h.counter + " = " + counter_text(v)));
    // The counter is active only while its body is emitted. It is removed before the result is
    // examined, so an error leaves the stack balanced.
    ctx.active_counters.emplace_back(h.counter, v);
    core::Result<bool> exited = emit_loop_iteration(ctx, f + 1, x, depth);
    ctx.active_counters.pop_back();
    if (!exited.ok()) return std::move(exited).take_error();
    // Leaves before the step is added, so after Exit For the counter keeps the value of the
    // iteration that met it.
    if (exited.value()) break;
    // The step is added repeatedly, so rounding can build up. From 0 to 0.3 by 0.1, the third
    // addition gives slightly more than 0.3, and the body runs three times.
    v += h.step;
    if (!std::isfinite(v)) return core::make_error("For loop counter became non-finite");
  }
  return push_expanded_line(ctx, h.counter + " = " + counter_text(v));
}

bool body_declares(const LoopContext& ctx, std::size_t from, std::size_t to, std::string_view counter) {
  for (std::size_t j = from; j < to; ++j) {
    const std::optional<std::string_view> rest = strip_keyword(ctx.code(j), "Dim");
    if (!rest) continue;
    const auto split = split_leading_identifier(*rest);
    if (split && same_name(split->first, counter)) return true;
  }
  return false;
}

}  // namespace

// An empty optional means there was nothing to unroll and the source can be used as it is.
// Otherwise the result is the whole text, including the lines outside the selected procedure.
core::Result<std::optional<std::string>> expand_counted_loops(std::string_view source, std::string_view procedure) {
  LoopContext ctx;
  ctx.lines = split_vba_lines(source);
  ctx.procedure = procedure;
  YXO_TRY(check_loop_structure(ctx));
  bool inside = false;
  bool had_for = false;
  for (std::size_t i = 0; i < ctx.lines.size(); ++i) {
    const std::string_view t = ctx.code(i);
    if (!inside) {
      if (is_selected_header(t, procedure)) {
        inside = true;
        // Declarations and constants are local to the procedure, so its header starts them afresh.
        ctx.declared.clear();
        ctx.constants.clear();
        ctx.locals.clear();
        ctx.active_counters.clear();
        ctx.iteration_total = 0;
      }
      YXO_TRY(push_expanded_line(ctx, std::string(ctx.lines[i])));
      continue;
    }
    if (same_name(t, "End Sub")) {
      inside = false;
    } else if (const std::optional<std::string_view> dim = strip_keyword(t, "Dim")) {
      // Only the name is noted, to know whether a counter still needs a declaration; the Dim line
      // itself is emitted unchanged below.
      if (const auto split = split_leading_identifier(*dim)) ctx.declared.insert(core::to_ascii_lower(split->first));
    } else if (strip_keyword(t, "Const")) {
      // Evaluated here so that later loop bounds can use the constant. The line is still emitted
      // as well.
      const core::Result<bool> applied = apply_local_statement(t, ctx.locals, ctx.declared, ctx.constants);
      if (!applied.ok()) return core::make_error("unsupported VBA Const at line " + line_no(i) + ": " + applied.error());
    } else if (is_for_line(t)) {
      had_for = true;
      YXO_ASSIGN_OR_RETURN(const auto next, find_matching_next(ctx, i, 0));
      const std::string& counter = next.second;
      // An undeclared counter gets a Dim line ahead of its loop, unless the body declares it,
      // which is reported as a declaration that comes too late.
      if (!ctx.declared.contains(core::to_ascii_lower(counter))) {
        if (body_declares(ctx, i + 1, next.first, counter))
          return core::make_error("For counter `" + counter + "` must be declared before its first loop use");
        YXO_TRY(push_expanded_line(ctx, "Dim " + counter + " As Variant"));
        ctx.declared.insert(core::to_ascii_lower(counter));
      }
      YXO_TRY(expand_for_loop(ctx, i, next.first, 1));
      // Continues after the closing Next. The For and Next lines are not emitted; the unrolled
      // text takes their place.
      i = next.first;
      continue;
    } else if (is_next_line(t)) {
      return core::make_error("Next at line " + line_no(i) + " has no matching For");
    }
    YXO_TRY(push_expanded_line(ctx, std::string(ctx.lines[i])));
  }
  if (!had_for || !ctx.unrolls) return std::optional<std::string>();
  std::string out;
  for (std::size_t i = 0; i < ctx.expanded_lines.size(); ++i) {
    // Newlines go between lines only, so the text does not gain one at the end.
    if (i > 0) out.push_back('\n');
    out += ctx.expanded_lines[i];
  }
  return std::optional<std::string>(std::move(out));
}

}  // namespace tabloom::engine
