// The limited VBA planner: walks one parameterless Sub line by line, keeps
// its locals, decides its If blocks, rewrites its With members and turns
// every worksheet statement into a literal plan operation, all or nothing.
#include <limits>
#include <map>
#include <string>

#include "core/unicode.h"
#include "engine/file/internal/file_b64.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

namespace {

// Turns one Sub into a list of operations in one pass over its lines. After the size limits and
// the loop expansion, line() finds the Sub, inside_line() handles block keywords, statement_line()
// joins continued lines and splits at colons, and item() applies a local or parses an assignment.
// The locals, the open block, the pending text and the totals are shared, so lines must come in
// source order. Conditions are decided while reading, yet assignments in branches not taken are
// still parsed and counted. The first error discards the plan.
constexpr std::size_t kMaxSourceBytes = 65536;
constexpr std::size_t kMaxSourceLines = 2000;
// Counts assignments as written, including those in branches that are not taken.
constexpr std::uint32_t kMaxAssignments = 256;
constexpr std::uint32_t kMaxElseIf = 16;

// `taken` says that some branch so far has won, `active` that the current one is the winner. For
// False, then ElseIf True, then Else, active runs false, true, false, while taken runs false,
// true, true.
struct IfBlockState {
  std::uint32_t elseif_count = 0;
  bool taken = false;
  bool active = false;
  bool else_seen = false;
};

// Holds a statement cut off by a continuation, without its underscore. The line is that of the
// first piece, so later errors point to where the statement began.
struct Pending {
  std::size_t line = 0;  // 1-based
  std::string text;
};

// What a plan operation adds to which running total.
struct Counted {
  std::string_view property;  // in the limit message
  std::string_view target_word;  // in the invalid-target message
  std::string_view unit;
};

// Kinds that return the same property share one total, so plain, filled, array and copied values
// draw on a single Value budget. An empty result means that no total applies.
std::optional<Counted> counted_quantity(VbaOperationKind kind) {
  using K = VbaOperationKind;
  switch (kind) {
    case K::SetCellValue:
    case K::FillValue:
    case K::SetValueArray:
    case K::FillCopiedValue:
      return Counted{"Value", "Value", "cell"};
    case K::FillFormula:
    case K::FillFormulaR1C1:
      return Counted{"Formula/FormulaR1C1", "FormulaR1C1", "cell"};
    // These two skip both the range check and the cell totals in item(), and are limited only by
    // the number of assignments.
    case K::CopyCellValue:
    case K::SetCellFormula:
      return std::nullopt;
    case K::FontBold: return Counted{"Font.Bold", "Font.Bold", "cell"};
    case K::FontItalic: return Counted{"Font.Italic", "Font.Italic", "cell"};
    case K::FontStrikethrough: return Counted{"Font.Strikethrough", "Font.Strikethrough", "cell"};
    case K::FontSuperscript: return Counted{"Font.Superscript", "Font.Superscript", "cell"};
    case K::FontSubscript: return Counted{"Font.Subscript", "Font.Subscript", "cell"};
    case K::FontStyle: return Counted{"Font.FontStyle", "Font.FontStyle", "cell"};
    case K::FontSize: return Counted{"Font.Size", "Font.Size", "cell"};
    case K::FontName: return Counted{"Font.Name", "Font.Name", "cell"};
    case K::FontColor: return Counted{"Font.Color", "Font.Color", "cell"};
    case K::FontUnderline: return Counted{"Font.Underline", "Font.Underline", "cell"};
    case K::InteriorColor: return Counted{"Interior.Color", "Interior.Color", "cell"};
    case K::Hidden: return Counted{"Hidden", "Hidden", "line"};
    case K::RowHeight: return Counted{"RowHeight", "RowHeight", "row"};
    case K::ColumnWidth: return Counted{"ColumnWidth", "ColumnWidth", "column"};
    // A kind not listed above gets a total of its own under its kind name, measured in cells.
    default: {
      const std::string_view name = vba_operation_kind_name(kind);
      return Counted{name, name, "cell"};
    }
  }
}

// Row and column properties are measured in lines, not cells: a height set on rows 3:5 adds 3,
// however wide the rows are.
std::uint64_t quantity_of(const VbaOperation& op, const core::RangeRef& r) {
  switch (op.kind) {
    case VbaOperationKind::Hidden: {
      // A missing `rows` entry counts as columns, just like a false one.
      const core::json::JsonValue* rows = op.payload.find("rows");
      return rows != nullptr && rows->as_bool() ? r.row_count() : r.col_count();
    }
    case VbaOperationKind::RowHeight:
      return r.row_count();
    case VbaOperationKind::ColumnWidth:
      return r.col_count();
    default:
      return r.cell_count();
  }
}

// Checks the target once and returns it as text in normal form, such as `Range("A1:B2")`, which
// statement_line() later puts in front of each member.
core::Result<std::string> parse_with_target(std::string_view text) {
  StatementCursor cursor{text};
  skip_spaces(cursor);
  YXO_TRY(expect_keyword(cursor, "Range"));
  skip_spaces(cursor);
  YXO_TRY(expect_char(cursor, '('));
  skip_spaces(cursor);
  YXO_ASSIGN_OR_RETURN(const std::string literal, parse_string_literal(cursor));
  skip_spaces(cursor);
  YXO_TRY(expect_char(cursor, ')'));
  skip_spaces(cursor);
  if (cursor.position != text.size()) return core::make_error("With supports only one static Range string target");
  // Tested before the A1 parse so that a sheet name gets its own message.
  if (literal.find('!') != std::string::npos) return core::make_error("sheet-qualified With targets are not supported");
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(literal);
  if (!range) return core::make_error("With Range must contain a local A1 cell or rectangular A1 range");
  if (range->is_whole_rows() || range->is_whole_columns())
    return core::make_error("With supports only finite cell rectangles");
  return "Range(\"" + range->to_a1() + "\")";
}

class Planner {
 public:
  explicit Planner(std::string_view procedure) : procedure_(procedure) {}

  core::Result<VbaPlan> run(std::string_view source) {
    const std::vector<std::string_view> lines = split_vba_lines(source);
    // Comments are removed before trimming, so a line holding only a comment counts as blank.
    // Lines after the Sub are visited too, which is how a second Sub of the same name is noticed.
    for (std::size_t i = 0; i < lines.size(); ++i) YXO_TRY(line(i + 1, vba_trim(strip_vba_comment(lines[i]))));
    if (!found_) return core::make_error("no Sub named `" + std::string(procedure_) + "` was found");
    if (inside_) {
      if (pending_)
        return core::make_error("VBA line continuation at line " + std::to_string(pending_->line) +
                                " has no following statement");
      return core::make_error("selected Sub is missing End Sub");
    }
    // This also happens when every assignment sat in a branch that was not taken, since only
    // active ones enter the plan.
    if (plan_.empty()) return core::make_error("selected Sub has no supported literal cell assignments");
    // Moves the plan out, so a Planner serves for one run only.
    return std::move(plan_);
  }

 private:
  static core::Error at(std::size_t n, std::string_view message) {
    return core::make_error("unsupported statement at line " + std::to_string(n) + ": " + std::string(message));
  }
  static core::Error plain(std::string_view before, std::size_t n, std::string_view after) {
    return core::make_error(std::string(before) + std::to_string(n) + std::string(after));
  }
  static bool is(std::string_view t, std::string_view words) { return core::equals_ascii_ci(t, words); }

  core::Status line(std::size_t n, std::string_view t) {
    // Comes before every other state, so blank lines may stand between Exit Sub and End Sub but
    // not inside a continued statement.
    if (t.empty()) {
      if (pending_) return plain("VBA line continuation at line ", n, " is followed by a blank or comment line");
      return {};
    }
    if (awaiting_end_sub_) {
      if (!is(t, "End Sub")) return plain("Exit Sub at line ", n, " must be the last executable statement before End Sub");
      inside_ = awaiting_end_sub_ = false;
      return {};
    }
    // Outside the selected Sub only matching headers count; other lines are skipped without being
    // checked, so unsupported code in other procedures does no harm.
    if (!inside_) {
      const std::optional<VbaProcedureHeader> header = parse_vba_procedure_header(t);
      if (!header || !core::equals_ascii_ci(header->name, procedure_)) return {};
      // found_ stays set after End Sub, so a later header with the same name is refused instead of
      // replacing the first.
      if (found_) return core::make_error("duplicate procedure name; the target is ambiguous");
      if (!header->no_params) return core::make_error("the selected Sub must have no parameters");
      found_ = inside_ = true;
      return {};
    }
    return inside_line(n, t);
  }

  // Tries the block keywords in turn and passes what remains to statement_line(). Else, End If and
  // the other fixed keywords must fill the whole trimmed line to be recognised.
  core::Status inside_line(std::size_t n, std::string_view t) {
    if (is(t, "End Sub") && pending_) return plain("VBA line continuation before line ", n, " has no continued statement");
    if (is(t, "Exit Sub")) {
      if (pending_) return plain("Exit Sub at line ", n, " cannot continue a prior statement");
      if (if_) return plain("Exit Sub at line ", n, " cannot appear inside a conditional block");
      if (with_) return plain("Exit Sub at line ", n, " cannot appear inside a With block");
      awaiting_end_sub_ = true;
      return {};
    }
    if (is(t, "End Sub")) {
      if (if_) return plain("block If at line ", n, " is missing End If");
      if (with_) return plain("With block at line ", n, " is missing End With");
      inside_ = false;
      return {};
    }
    // A With is refused inside an If, and a block If inside a With, so with_ and if_ are never
    // both set.
    if (const std::optional<std::string_view> rest = strip_keyword(t, "With")) {
      if (pending_) return plain("With at line ", n, " cannot continue a prior statement");
      if (with_) return plain("nested With blocks are not supported (line ", n, ")");
      if (if_) return plain("With blocks inside conditional blocks are not supported (line ", n, ")");
      core::Result<std::string> target = parse_with_target(*rest);
      if (!target.ok()) return plain("unsupported With at line ", n, ": " + target.error());
      with_ = std::move(target).value();
      return {};
    }
    if (is(t, "End With")) {
      if (pending_) return plain("End With at line ", n, " cannot continue a prior statement");
      if (!with_) return at(n, "End With has no matching With");
      with_.reset();
      return {};
    }
    // A continued line belongs to the statement before it, so it bypasses the block logic below.
    // Lines that look like a block header are refused first, or they would be glued onto that
    // statement.
    if (pending_) {
      if (is(t, "Else") || is(t, "End If")) return plain("VBA line continuation before line ", n, " has no continued statement");
      for (auto* parse : {&parse_elseif_header, &parse_block_if_header}) {
        const core::Result<std::optional<bool>> header = parse(t, locals_);
        if (!header.ok()) return at(n, header.error());
        if (header.value()) return plain("VBA line continuation before line ", n, " has no continued statement");
      }
      return statement_line(n, t);
    }
    const std::string cross = "With blocks cannot cross conditional branches (line " + std::to_string(n) + ")";
    if (is(t, "Else")) {
      if (with_) return core::make_error(cross);
      if (!if_) return at(n, "Else has no matching block If");
      if (if_->else_seen) return at(n, "block If may contain only one Else");
      // Must read taken before the next line sets it, or Else could never become active.
      if_->active = !if_->taken;
      if_->taken = if_->else_seen = true;
      return {};
    }
    // An empty value means that the line is no ElseIf; otherwise it holds the decided condition.
    // The condition is evaluated even after a branch has won, so an unsupported one still fails
    // the plan.
    const core::Result<std::optional<bool>> elseif = parse_elseif_header(t, locals_);
    if (!elseif.ok()) return at(n, elseif.error());
    if (elseif.value()) {
      if (with_) return core::make_error(cross);
      if (!if_) return at(n, "ElseIf has no matching block If");
      if (if_->else_seen) return at(n, "ElseIf cannot follow Else");
      // Checked before counting, so sixteen are allowed and the seventeenth fails.
      if (if_->elseif_count >= kMaxElseIf) return core::make_error("block If exceeds the 16-ElseIf-branch execution limit");
      ++if_->elseif_count;
      const bool c = *elseif.value();
      // Uses taken as it was before this branch: after a true If, a true ElseIf stays inactive.
      // Swapping this line with the next would make active false every time.
      if_->active = c && !if_->taken;
      if_->taken = if_->taken || c;
      return {};
    }
    if (is(t, "End If")) {
      if (with_) return core::make_error(cross);
      if (!if_) return at(n, "End If has no matching block If");
      if_.reset();
      return {};
    }
    const core::Result<std::optional<bool>> block = parse_block_if_header(t, locals_);
    if (!block.ok()) return at(n, block.error());
    if (block.value()) {
      if (with_) return plain("conditional blocks inside With are not supported (line ", n, ")");
      if (if_) return at(n, "nested block If statements are not supported");
      const bool c = *block.value();
      // Values follow the field order of IfBlockState: no ElseIf yet, then the condition as both
      // taken and active, and no Else.
      if_ = IfBlockState{0, c, c, false};
      return {};
    }
    return statement_line(n, t);
  }

  core::Status statement_line(std::size_t n, std::string_view t) {
    std::string statement(t);
    if (pending_) {
      // The pieces are joined by a single space and n goes back to the first line. Pending is
      // cleared here but may be set again below, so a statement can span many lines.
      statement = pending_->text + " " + statement;
      n = pending_->line;
      pending_.reset();
    }
    if (const std::optional<std::size_t> underscore = ends_with_line_continuation(statement)) {
      std::string_view before = std::string_view(statement).substr(0, *underscore);
      while (!before.empty() && is_vba_space(before.back())) before.remove_suffix(1);
      // `before` is a view into the local statement, so the text has to be copied to survive this
      // call.
      pending_ = Pending{n, std::string(before)};
      return {};
    }
    // Each piece receives the target: with A1, `.Value = 1 : .Font.Bold = True` becomes
    // `Range("A1").Value = 1 : Range("A1").Font.Bold = True`. Pieces that do not start with a dot
    // are refused, which rules out locals and inline Ifs inside With.
    if (with_) {
      std::string joined;
      for (const std::string_view raw : split_vba_statements(statement)) {
        const std::string_view piece = vba_trim(raw);
        if (piece.empty()) return at(n, "empty With member statement");
        if (piece.front() != '.') return at(n, "With members must be supported dot-prefixed worksheet assignments");
        if (!joined.empty()) joined += " : ";
        joined += *with_;
        joined += piece;
      }
      // Replaced only after the loop, because the pieces being read are views into the old text.
      statement = std::move(joined);
    }
    const std::vector<std::string_view> pieces = split_vba_statements(statement);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const std::string_view piece = vba_trim(pieces[k]);
      if (piece.empty()) return at(n, "empty colon-delimited statement");
      const core::Result<std::optional<InlineIf>> inline_if = parse_inline_if(piece, locals_);
      if (!inline_if.ok()) return at(n, inline_if.error());
      if (!inline_if.value()) {
        // Without an open block the statement is always active; inside one it follows the branch
        // being read.
        YXO_TRY(item(n, piece, if_ ? if_->active : true, false));
        continue;
      }
      if (if_) return at(n, "inline If inside a block If is not supported");
      // In VBA, statements after a colon would belong to the inline If, so they are refused rather
      // than run unconditionally.
      if (k + 1 < pieces.size()) return at(n, "an inline If must be the last colon-delimited statement on its line");
      const InlineIf& branch = *inline_if.value();
      // Both branches go through item() with opposite flags, so the one not chosen must also be
      // supported and also uses up the limits.
      YXO_TRY(item(n, branch.then_statement, branch.condition, true));
      if (branch.else_statement) YXO_TRY(item(n, *branch.else_statement, !branch.condition, true));
    }
    return {};
  }

  // Tries the text as a local first and then as a property assignment. `active` decides only
  // whether the operation joins the plan, not whether it is checked.
  core::Status item(std::size_t n, std::string_view text, bool active, bool from_inline) {
    const core::Result<bool> local = apply_local_statement(text, locals_, declared_, constants_);
    if (!local.ok()) return at(n, local.error());
    if (local.value()) {
      // The local has already been applied by now, but the error ends the run. This keeps locals_
      // independent of which branch was taken.
      if (if_) return at(n, "local declarations and assignments inside a block If are not supported");
      if (from_inline) return at(n, "inline If must contain a cell assignment");
      return {};
    }
    // Tested before the increment, so the 256th assignment passes and the 257th fails.
    if (assignments_ >= kMaxAssignments) return core::make_error("VBA procedure exceeds the 256-assignment execution limit");
    ++assignments_;
    core::Result<VbaOperation> op = parse_property_assignment(text, locals_);
    if (!op.ok()) return at(n, op.error());
    if (const std::optional<Counted> counted = counted_quantity(op->kind)) {
      const std::optional<core::RangeRef> rect = core::RangeRef::parse_a1(op->target);
      if (!rect) return at(n, "invalid " + std::string(counted->target_word) + " target range");
      // Limits this kind by the size of a single rectangle and refuses whole rows and columns,
      // before the running total is consulted.
      if (op->kind == VbaOperationKind::ShrinkToFit &&
          (rect->is_whole_rows() || rect->is_whole_columns() || rect->cell_count() > kVbaCellLimit))
        return core::make_error("ShrinkToFit supports finite rectangles of at most 4096 cells");
      // A new property starts at zero. The totals cover the whole Sub, and writing to the same
      // cells twice counts them twice.
      std::uint64_t& total = totals_[std::string(counted->property)];
      const std::uint64_t add = quantity_of(*op, *rect);
      // Holds at the maximum instead of wrapping, since a wrapped sum could be small enough to
      // pass the limit.
      total = add > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                     : total + add;
      if (total > kVbaCellLimit)
        return core::make_error("VBA procedure exceeds the 4096-" + std::string(counted->unit) + " " +
                                std::string(counted->property) + " execution limit");
    }
    // Comes last, so an operation enters the plan only after all its checks; until here op is
    // still being read.
    if (active) plan_.push_back(std::move(op).value());
    return {};
  }

  // Only a view, so the caller's name must outlive the Planner.
  std::string_view procedure_;
  bool found_ = false;
  bool inside_ = false;
  bool awaiting_end_sub_ = false;
  std::optional<Pending> pending_;
  // The normalised target text of the open With, or empty when none is open.
  std::optional<std::string> with_;
  std::optional<IfBlockState> if_;
  std::uint32_t assignments_ = 0;
  std::map<std::string, std::uint64_t> totals_;
  VbaLocals locals_;
  VbaNameSet declared_;
  VbaNameSet constants_;
  VbaPlan plan_;
};

}  // namespace

core::Result<VbaPlan> run_vba_procedure(std::string_view source, std::string_view procedure) {
  // The byte limit comes first, so the split into lines works on bounded input.
  if (source.size() > kMaxSourceBytes) return core::make_error("VBA procedure source exceeds the 64 KiB execution limit");
  if (split_vba_lines(source).size() > kMaxSourceLines)
    return core::make_error("VBA module exceeds the 2000-line execution limit");
  YXO_ASSIGN_OR_RETURN(const std::optional<std::string> expanded, expand_counted_loops(source, procedure));
  // Expanded text goes through the whole function again, so the byte and line limits also apply to
  // what the loops grew into. The recursion ends when the expansion returns nothing. Line numbers
  // in later errors then refer to the expanded text.
  if (expanded) return run_vba_procedure(*expanded, procedure);
  return Planner(procedure).run(source);
}

}  // namespace tabloom::engine
