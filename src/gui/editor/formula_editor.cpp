// The formula editor's keys, completion, pointing and composition, on the
// program's own input events, so the window and the tests drive it alike.
#include "gui/editor/internal/formula_editor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "formula/language.h"
#include "formula/printer.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/editor/internal/completion.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/editor/internal/text_units.h"
#include "gui/i18n/translate.h"
#include "gui/internal/autocomplete.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "model/display.h"
#include "model/workbook.h"
#include "view/cell_layout.h"

namespace tabloom::gui {

namespace {

// A leading "+" or "-" also opens a formula, except a lone sign and a
// minus before a digit, which is a negative number being typed.
bool is_formula_text(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == '=') return true;
  // With more than one character, "+5" counts as a formula while "-5" stays a number; "-A1" is a
  // formula.
  if (text.size() < 2) return false;
  if (text.front() == '+') return true;
  return text.front() == '-' && !(text[1] >= '0' && text[1] <= '9');
}

// Code points from the Hebrew block through the extended Arabic ones, and the presentation forms
// of both scripts.
bool right_to_left_char(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Looks the sheet up by the id kept in the editor, not by what the grid shows. Callers have to
// check for null, which also stands for no document and no open edit.
const model::Sheet* edited_sheet(const engine::Engine& engine, const EditSession& editing) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || !editing.cell_editor) return nullptr;
  return doc->workbook->sheet(editing.cell_editor->sheet);
}

// The sheet the grid shows, which pointing refers to; it may differ from the
// edited cell's sheet when the user switched sheets during a formula edit.
const model::Sheet* shown_sheet(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  return doc == nullptr ? nullptr : doc->workbook->active();
}

// A reference pointed on another sheet than the edited cell's names that sheet.
std::string pointed_sheet_prefix(const engine::Engine& engine, const EditSession& editing) {
  const engine::Document* doc = engine.active_document();
  // The empty prefix keeps references on the edited cell's own sheet short, as in "B2" instead of
  // "Sheet1!B2".
  if (doc == nullptr || !editing.cell_editor || doc->workbook->active_sheet == editing.cell_editor->sheet) return {};
  const model::Sheet* shown = doc->workbook->active();
  return shown == nullptr ? std::string() : formula::quote_sheet_name(shown->name) + "!";
}

// A stored value that is empty counts as a gap, just like a cell without a value.
bool has_value_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value* v = sheet.value_ref(row, col);
  return v != nullptr && !v->is_empty();
}

// One step of the pointed cell, or a jump to the edge of the data block.
core::CellRef step_cell(const model::Sheet* sheet, core::CellRef from, int dr, int dc, bool jump) {
  // Signed 64-bit arithmetic lets a step up from row 0 show as -1; in the unsigned row type it
  // would wrap round to a huge number.
  auto inside = [](std::int64_t r, std::int64_t c) {
    return r >= 0 && c >= 0 && r < core::kMaxRows && c < core::kMaxCols;
  };
  auto next = [&](core::CellRef at) -> std::optional<core::CellRef> {
    const std::int64_t r = static_cast<std::int64_t>(at.row) + dr;
    const std::int64_t c = static_cast<std::int64_t>(at.col) + dc;
    if (!inside(r, c)) return std::nullopt;
    return core::CellRef{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
  };
  // A plain step off the sheet's edge leaves the cell where it is.
  if (!jump || sheet == nullptr) return next(from).value_or(from);
  const std::optional<core::RangeRef> used = sheet->used_range();
  // With no used range, every cell lies past the data.
  auto beyond_data = [&](core::CellRef at) {
    return !used || at.row > used->end.row || at.col > used->end.col;
  };
  core::CellRef at = from;
  std::optional<core::CellRef> n = next(at);
  if (!n) return at;
  // Both the start and its neighbour have to be filled for the jump to run inside a block. With
  // A1:A5 filled, Down from A1 stops at A5; from A5 the neighbour is empty, so the jump looks for
  // the next filled cell instead.
  const bool in_block = has_value_at(*sheet, at.row, at.col) && has_value_at(*sheet, n->row, n->col);
  if (in_block) {
    // To the last filled cell before a gap.
    while (n && has_value_at(*sheet, n->row, n->col)) {
      at = *n;
      n = next(at);
    }
    return at;
  }
  // To the next filled cell, or to the sheet's edge past the data.
  at = *n;
  while (!has_value_at(*sheet, at.row, at.col)) {
    // Past the used range nothing filled can follow downwards or to the right, so the jump goes
    // straight to the edge instead of walking over every remaining cell. Up and left need no such
    // exit, since `next` runs out at row or column 0.
    if ((dr > 0 || dc > 0) && beyond_data(at)) {
      return core::CellRef{dr > 0 ? core::kLastRow : at.row, dc > 0 ? core::kMaxCols - 1 : at.col};
    }
    n = next(at);
    if (!n) return at;
    at = *n;
  }
  return at;
}

// Writes the pointed reference into the draft, replacing the one written by
// the previous arrow key of the same pointing.
void write_pointed_text(const FormulaEditParts& p, CellEditor& ed, const std::string& ref, bool reveal);

// Whole columns or rows from the anchor's line to `to`'s line.
std::string lines_text(bool rows, core::CellRef anchor, core::CellRef to) {
  // The range covers the full extent of the other dimension, so its printed form names whole
  // lines.
  const core::RangeRef range = rows ? core::RangeRef::make(anchor.row, 0, to.row, core::kLastCol)
                                    : core::RangeRef::make(0, anchor.col, core::kLastRow, to.col);
  return range.to_a1();
}

// Without `extend` the anchor moves to `to` and the range is a single cell. With it the anchor
// stays and `to` is the moving end: B2, then Shift with Right twice, gives B2:D2.
void write_pointed_reference(const FormulaEditParts& p, CellEditor& ed, core::CellRef to, bool extend) {
  // Shift after whole lines stretches them (A:A then Right gives A:B).
  if (extend && ed.point_anchor && ed.pointed_lines) {
    // The moving end alone changes; the anchor line and the kind of line stay for the next
    // stretch.
    ed.pointed = to;
    write_pointed_text(
        p, ed, pointed_sheet_prefix(p.engine, p.editing) + lines_text(*ed.pointed_lines, *ed.point_anchor, to),
        true);
    return;
  }
  if (!extend || !ed.point_anchor) ed.point_anchor = to;
  // Back to cells, so that a later Shift step stretches a cell range and not whole lines.
  ed.pointed_lines.reset();
  ed.pointed = to;
  const core::RangeRef range = core::RangeRef::make(ed.point_anchor->row, ed.point_anchor->col, to.row, to.col);
  write_pointed_text(p, ed, pointed_sheet_prefix(p.engine, p.editing) + range.to_a1(), true);
}

// In "=SUM(" with the caret at 5, pointing at B2 inserts two bytes and records the span 5 to 7.
// Pointing at B3 next erases those bytes and inserts at 5 again, so the draft holds one reference
// however many arrows are pressed. The span counts bytes, the caret characters.
void write_pointed_text(const FormulaEditParts& p, CellEditor& ed, const std::string& ref, bool reveal) {
  ed.selection_anchor.reset();
  std::size_t at = byte_at_char(ed.text, ed.cursor);
  // A span reaching past the end of the draft no longer fits it; the reference then goes in at the
  // caret.
  if (ed.pointed_span && ed.pointed_span->second <= ed.text.size()) {
    ed.text.erase(ed.pointed_span->first, ed.pointed_span->second - ed.pointed_span->first);
    at = ed.pointed_span->first;
  }
  ed.text.insert(at, ref);
  ed.pointed_span = std::make_pair(at, at + ref.size());
  // Counted again from the text, since a sheet name in the reference may hold characters of
  // several bytes.
  ed.cursor = char_count(std::string_view(ed.text).substr(0, at + ref.size()));
  ed.wants_cursor_move = true;
  // A completion list left open would take the next Up or Down key away from pointing.
  ed.completions.clear();
  ed.suggestion.reset();
  // Set directly, because `editor_text_changed` would leave Point mode: after a finished reference
  // `can_insert_reference` is false.
  p.editing.edit_mode = EditMode::Point;
  if (reveal) p.sheet_view.scroll_to_active = true;
}

// The first arrow steps from the edited cell, later ones from the cell pointed last. While editing
// B2, Down writes B3 and Down again B4.
void point_reference(const FormulaEditParts& p, CellEditor& ed, int dr, int dc, bool extend, bool jump) {
  const core::CellRef from = ed.pointed.value_or(core::CellRef{ed.row, ed.col});
  write_pointed_reference(p, ed, step_cell(shown_sheet(p.engine), from, dr, dc, jump), extend);
}

// Turns the pointed reference into ordinary draft text. The four fields go together: a span left
// behind would make the next pointing erase bytes that have since become something else.
void stop_pointing(CellEditor& ed) {
  ed.pointed.reset();
  ed.pointed_lines.reset();
  ed.point_anchor.reset();
  ed.pointed_span.reset();
}

}  // namespace

// Returns false when no edit is open or the caret stands where no reference fits, so the caller
// can treat the press as an ordinary one. While pointing is under way the caret test is skipped,
// because the draft then ends in a reference and would fail it.
bool point_at_lines(const FormulaEditParts& p, bool rows, std::uint32_t line, bool extend, bool add_argument) {
  if (!p.editing.cell_editor) return false;
  CellEditor& ed = *p.editing.cell_editor;
  if (!ed.pointed && !can_insert_reference(ed)) return false;
  const core::CellRef at = rows ? core::CellRef{line, 0} : core::CellRef{0, line};
  // Ctrl keeps the reference pointed before and adds the new one as a
  // further argument after it.
  if (add_argument && ed.pointed_span && ed.pointed_span->second <= ed.text.size()) {
    const auto lang = static_cast<formula::FormulaLanguage>(ed.formula_language);
    const std::size_t end = ed.pointed_span->second;
    // In "=SUM(A:A" the span ends at byte 8, so the separator goes in there and the new reference
    // after it: "=SUM(A:A,C:C" where the separator is a comma.
    ed.text.insert(end, 1, formula::argument_separator(lang));
    ed.cursor = char_count(std::string_view(ed.text).substr(0, end + 1));
    // Without the span, `write_pointed_text` inserts at the caret, behind the separator, and
    // leaves the earlier reference alone. Without the anchor, the new argument cannot stretch back
    // to the old line.
    ed.pointed_span.reset();
    ed.point_anchor.reset();
  }
  // Shift, or a drag across the band, stretches from the line pointed first.
  if (!extend || !ed.point_anchor || ed.pointed_lines != rows) ed.point_anchor = at;
  // True means rows and false columns; an empty value means that cells are being pointed at.
  ed.pointed_lines = rows;
  ed.pointed = at;
  // Whole lines are in view already: pointing at a header scrolls nothing.
  write_pointed_text(p, ed, pointed_sheet_prefix(p.engine, p.editing) + lines_text(rows, *ed.point_anchor, at),
                     false);
  return true;
}

bool point_at_cell(const FormulaEditParts& p, core::CellRef cell, bool extend) {
  if (!p.editing.cell_editor) return false;
  CellEditor& ed = *p.editing.cell_editor;
  // Pointing already under way replaces its own reference; otherwise the caret has to stand where
  // one can begin.
  if (!ed.pointed && !can_insert_reference(ed)) return false;
  write_pointed_reference(p, ed, cell, extend);
  return true;
}

// Throws the draft away without storing it. References to the `CellEditor` dangle afterwards, so
// callers must not touch theirs again.
void drop_cell_edit(EditSession& editing) {
  editing.cell_editor.reset();
  editing.edit_mode = EditMode::Ready;
}

void refresh_suggestion(EditSession& editing, const engine::Engine& engine, const UiState& ui) {
  if (!editing.cell_editor) return;
  // Cleared before the checks, so each early return leaves no stale suggestion behind.
  editing.cell_editor->suggestion.reset();
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->sheet(editing.cell_editor->sheet) : nullptr;
  if (!ui.autocomplete || sheet == nullptr) return;
  editing.cell_editor->suggestion =
      column_autocomplete(*sheet, editing.cell_editor->row, editing.cell_editor->col, editing.cell_editor->text);
}

// Recomputes suggestion, completions and mode from the text and caret, so both have to be final
// before the call. An edit must be open, as the editor is used unchecked. Pointing state is not
// touched here; callers that change the text end it themselves first.
void editor_text_changed(const FormulaEditParts& p) {
  CellEditor& ed = *p.editing.cell_editor;
  ed.suggestion.reset();
  // The suggestion is drawn as a tail behind the whole text, so it is offered with the caret at
  // the end.
  const bool at_end = byte_at_char(ed.text, ed.cursor) >= ed.text.size();
  if (p.ui.autocomplete && !is_formula_text(ed.text) && at_end) refresh_suggestion(p.editing, p.engine, p.ui);
  ed.completions.clear();
  ed.completion_index = 0;
  const std::string word = completion_word(ed);
  const engine::Document* doc = p.engine.active_document();
  if (!word.empty() && doc != nullptr) {
    const auto lang = static_cast<formula::FormulaLanguage>(ed.formula_language);
    std::vector<std::string> names = completion_candidates(*doc->workbook, ed.sheet);
    if (lang != formula::FormulaLanguage::English) {
      // Translated before matching, so that the typed letters are compared with the names the user
      // sees. The list keeps the order it was sorted in before translation.
      for (std::string& n : names) n = display_function_name(n, lang, *doc->workbook, ed.sheet);
    }
    ed.completions = matching_completions(names, word);
  }
  // "=SUM(" gives Point, since a reference may follow. "=SUM(A" gives Enter while a new entry is
  // typed, or Edit when existing content is changed.
  if (can_insert_reference(ed)) {
    p.editing.edit_mode = EditMode::Point;
  } else {
    p.editing.edit_mode = ed.typing ? EditMode::Enter : EditMode::Edit;
  }
}

namespace {

// Removes the selected text; false when nothing was selected.
bool delete_selection(CellEditor& ed) {
  // Read before the anchor is dropped, because the anchor is one end of the selection.
  const std::optional<std::pair<std::size_t, std::size_t>> bytes = selected_bytes(ed);
  ed.selection_anchor.reset();
  if (!bytes) return false;
  ed.cursor = char_count(std::string_view(ed.text).substr(0, bytes->first));
  ed.text.erase(bytes->first, bytes->second - bytes->first);
  return true;
}

// Moves the caret, extending the selection with Shift or dropping it.
void move_caret(CellEditor& ed, std::size_t to, bool extend) {
  // The old caret becomes the fixed end, so this has to come before the caret moves.
  if (extend && !ed.selection_anchor) ed.selection_anchor = ed.cursor;
  if (!extend) ed.selection_anchor.reset();
  ed.cursor = to;
  // A trailing-edge mark belongs to the old place; `move_caret_to_place` sets a new one after this
  // call where it is needed.
  ed.caret_trails.reset();
  // A selection shrunk back to nothing is no selection.
  if (ed.selection_anchor == ed.cursor) ed.selection_anchor.reset();
}

// The selection goes first, so typed text replaces it. Pointing ends before the refresh, which
// makes a reference pointed earlier part of the text: a later arrow starts a new one instead of
// overwriting it.
void insert_at_cursor(const FormulaEditParts& p, std::string_view text) {
  CellEditor& ed = *p.editing.cell_editor;
  delete_selection(ed);
  ed.text.insert(byte_at_char(ed.text, ed.cursor), text);
  // The caret counts characters while the insertion works in bytes: "é" takes two bytes and moves
  // the caret by one.
  ed.cursor += char_count(text);
  stop_pointing(ed);
  editor_text_changed(p);
}

// How the edit is to be stored: the step the selection takes afterwards, and whether it is an
// array formula or fills the selection. The key handler sets it by position, so the order of the
// fields matters.
struct CommitRequest {
  int dr = 0, dc = 0;
  bool array = false, fill = false;
  bool tab_or_enter = false;  // a row typed with Tab may end back in its first column
};

}  // namespace

std::string drawn_draft(const CellEditor& editor) {
  std::string out = editor.text;
  // The composition stands at the caret as on the screen, while the draft itself stays as it was
  // until the input method commits.
  if (editor.composition) out.insert(byte_at_char(out, editor.cursor), *editor.composition);
  // The suggestion holds the whole entry, so just the part past the typed bytes is added: "Ap"
  // with "Apple" draws "Apple".
  if (editor.suggestion && editor.suggestion->size() > editor.text.size()) {
    out += editor.suggestion->substr(editor.text.size());
  }
  return out;
}

bool is_rtl_text(const model::Alignment& alignment, bool sheet_rtl, std::string_view text) {
  return view::text_is_right_to_left(alignment.reading_order, sheet_rtl, text);
}

EditorAlign editor_text_align(const model::Alignment& alignment, bool sheet_rtl, std::string_view text) {
  switch (alignment.h) {
    case model::HAlign::Left:
      return EditorAlign::Left;
    case model::HAlign::Center:
    case model::HAlign::CenterAcross:
      return EditorAlign::Center;
    case model::HAlign::Right:
      return EditorAlign::Right;
    default:
      // Alignments that fix no side follow the direction of the text.
      return is_rtl_text(alignment, sheet_rtl, text) ? EditorAlign::Right : EditorAlign::Left;
  }
}

std::pair<model::Alignment, bool> edited_cell_alignment(const engine::Engine& engine, const EditSession& editing) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = edited_sheet(engine, editing);
  if (doc == nullptr || sheet == nullptr) return {model::Alignment{}, false};
  std::uint32_t row = editing.cell_editor->row, col = editing.cell_editor->col;
  // A merged area takes its style from its top-left cell, whichever of its cells is being edited.
  if (const std::optional<core::RangeRef> merge = sheet->merge_at(row, col)) {
    row = merge->start.row;
    col = merge->start.col;
  }
  return {doc->workbook->styles.get(sheet->style_at(row, col)).align, sheet->right_to_left};
}

// Tries a picture in the cell first, then the cell's own content, then a spill range that covers
// it. In a merged area the top-left cell stands for all of them. Empty means nothing to show, or a
// hidden formula.
std::string formula_bar_display_text(const engine::Engine& engine, const UiState& ui) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return {};
  const model::Workbook& wb = *doc->workbook;
  std::uint32_t row = doc->selection.active.row, col = doc->selection.active.col;
  if (const std::optional<core::RangeRef> merge = sheet->merge_at(row, col)) {
    row = merge->start.row;
    col = merge->start.col;
  }
  const auto lang = formula_language_for(ui.language);
  if (auto pic = sheet->cell_pictures.find(core::CellRef{row, col}); pic != sheet->cell_pictures.end()) {
    const i18n::Language ui_language = i18n::language_or_english(ui.language);
    return pic->second.alt.empty() ? std::string(translate(ui_language, "Picture in cell"))
                                   : translate_with_args(ui_language, "Picture: {alt}", {{"alt", pic->second.alt}});
  }
  if (const std::optional<model::CellView> cell = sheet->cell(row, col)) {
    if (cell->has_formula()) {
      if (model::formula_hidden(wb, *sheet, row, col)) return {};
      std::string shown = display_formula_text(sheet->input_text_at(row, col), lang, wb, wb.active_sheet);
      // The braces mark an array formula for display; they are added after translation and are not
      // part of the formula text.
      if (cell->formula()->array()) shown = "{" + shown + "}";
      return shown;
    }
    return model::cell_edit_text(wb, *sheet, row, col, ui.format_region);
  }
  // A cell that a formula spilled into has no content of its own here, so the bar shows the
  // formula of the range's anchor.
  for (const auto& [anchor, range] : sheet->spill_ranges) {
    if (row < range.start.row || row > range.end.row || col < range.start.col || col > range.end.col) continue;
    const std::optional<model::CellView> cell = sheet->cell(anchor);
    if (!cell || !cell->has_formula()) continue;
    // The formula belongs to the anchor, so its hidden setting decides, not that of the selected
    // cell.
    if (model::formula_hidden(wb, *sheet, anchor.row, anchor.col)) return {};
    return display_formula_text("=" + cell->formula()->text(), lang, wb, wb.active_sheet);
  }
  return {};
}

// Looks at the last character before the caret that is not white space: "=A1+ " takes a reference,
// since "+" comes last, while "=A1" does not.
bool can_insert_reference(const CellEditor& editor) {
  if (!is_formula_text(editor.text)) return false;
  const std::size_t at = byte_at_char(editor.text, editor.cursor);
  // Spaces typed after an operator or "(" still leave room for a reference.
  const std::size_t last = editor.text.find_last_not_of(" \t\r\n", at == 0 ? std::string::npos : at - 1);
  // A caret at the very start stands before the formula's sign, where no reference can go.
  if (at == 0 || last == std::string::npos) return false;
  // Both "," and ";" are in the set, so the test needs no knowledge of the formula language's
  // separator.
  return std::string_view("&(*+,-/:;<=>^{").find(editor.text[last]) != std::string_view::npos;
}

// Takes the run of word characters that ends at the caret: "=SUM(av" gives "av", while "=SUM("
// gives nothing. Dots and underscores belong to the word here, so "NORM.D" stays whole.
std::string completion_word(const CellEditor& editor) {
  if (!is_formula_text(editor.text)) return {};
  const std::size_t at = byte_at_char(editor.text, editor.cursor);
  // The walk back stops at byte 1 at the latest, which keeps the formula's leading sign out of the
  // word.
  std::size_t start = at;
  auto word_char = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           (static_cast<unsigned char>(c) & 0x80) != 0;
  };
  while (start > 1 && word_char(editor.text[start - 1])) --start;
  const std::string word = editor.text.substr(start, at - start);
  // A name starts with a letter; "A1" style cells and numbers are not offered names.
  if (word.empty() || (word.front() >= '0' && word.front() <= '9') || word.front() == '.') return {};
  // Something like "A1" is taken for a cell being typed, and no list opens over it.
  if (core::CellRef::parse_a1(word)) return {};
  return word;
}

namespace {

bool highlighted_completion_opens_call(const engine::Engine& engine, const CellEditor& ed) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || ed.completions.empty()) return true;
  // The index is clamped to the list, as in `accept_completion`, so both look at the same entry.
  const std::string& name = ed.completions[std::min(ed.completion_index, ed.completions.size() - 1)];
  return completion_opens_call(*doc->workbook, ed.sheet, name);
}

}  // namespace

// The drawn rows and the completions are paired by index, and the loop ends with the shorter of
// the two. True means that the press was used up by the list.
bool press_on_completion(const FormulaEditParts& p, float x, float y) {
  if (!p.editing.cell_editor || p.editing.cell_editor->completions.empty()) return false;
  for (std::size_t i = 0;
       i < p.editing.completion_rows.size() && i < p.editing.cell_editor->completions.size(); ++i) {
    if (!p.editing.completion_rows[i].contains(x, y)) continue;
    p.editing.cell_editor->completion_index = i;
    accept_completion(*p.editing.cell_editor,
                      highlighted_completion_opens_call(p.engine, *p.editing.cell_editor));
    // The refresh can open a list again for the word just written, for instance a plain name
    // without a parenthesis. That is why the completions are cleared after it and not before.
    editor_text_changed(p);
    p.editing.cell_editor->completions.clear();
    // The keys go on into the editor, its caret after the name's parenthesis.
    p.editing.cell_editor->wants_focus = true;
    p.editing.cell_editor->wants_cursor_move = true;
    // The list is gone, so its rectangles must not catch the next press.
    p.editing.completion_rows.clear();
    return true;
  }
  return false;
}

// Replaces the word before the caret and leaves what follows it. In "=1+av" the word starts at
// byte 3, and AVERAGE as a call gives "=1+AVERAGE(" with the caret at 11. The follow-up through
// `editor_text_changed` is left to the caller.
void accept_completion(CellEditor& editor, bool opens_call) {
  if (editor.completions.empty()) return;
  const std::string word = completion_word(editor);
  const std::size_t at = byte_at_char(editor.text, editor.cursor);
  const std::size_t start = at - word.size();
  const std::string name = editor.completions[std::min(editor.completion_index, editor.completions.size() - 1)];
  const std::string written = opens_call ? name + "(" : name;
  editor.text.replace(start, word.size(), written);
  editor.cursor = char_count(std::string_view(editor.text).substr(0, start + written.size()));
  editor.completions.clear();
  editor.completion_index = 0;
  editor.selection_anchor.reset();
  editor.wants_cursor_move = true;
}

// The anchor may lie on either side of the caret; the result is ordered and half-open, from the
// first selected byte to the one after the last. An anchor at the caret counts as no selection.
std::optional<std::pair<std::size_t, std::size_t>> selected_bytes(const CellEditor& editor) {
  if (!editor.selection_anchor || *editor.selection_anchor == editor.cursor) return std::nullopt;
  const std::size_t a = byte_at_char(editor.text, std::min(*editor.selection_anchor, editor.cursor));
  const std::size_t b = byte_at_char(editor.text, std::max(*editor.selection_anchor, editor.cursor));
  if (a >= b) return std::nullopt;
  return std::make_pair(a, b);
}

// Returns the name of the innermost open call before the caret and the zero-based number of the
// argument being typed. "=SUM(A1,IF(B1," gives "IF" and 1; once the IF is closed it gives "SUM"
// and 1 again.
std::optional<std::pair<std::string, std::size_t>> argument_hint(const CellEditor& editor) {
  if (!is_formula_text(editor.text)) return std::nullopt;
  const std::string_view before = std::string_view(editor.text).substr(0, byte_at_char(editor.text, editor.cursor));
  const char separator = formula::argument_separator(static_cast<formula::FormulaLanguage>(editor.formula_language));
  // Open calls as (byte of their "(", arguments passed so far); braces and
  // the brackets of structured references nest too, their commas their own.
  struct Open {
    std::size_t paren;
    std::size_t index;
    bool call;
  };
  std::vector<Open> open;
  bool in_text = false;
  // Begins after the leading sign of the formula.
  for (std::size_t i = 1; i < before.size(); ++i) {
    const char c = before[i];
    // A doubled quote inside a string flips the flag twice, so the scan stays in the string.
    if (c == '"') in_text = !in_text;
    if (in_text) continue;
    if (c == '(' || c == '{' || c == '[') {
      open.push_back(Open{i, 0, c == '('});
    } else if ((c == ')' || c == '}' || c == ']') && !open.empty()) {
      open.pop_back();
    } else if (c == separator && !open.empty()) {
      // A separator counts for the innermost bracket alone, so one inside braces does not advance
      // the call around them.
      ++open.back().index;
    }
  }
  // Inside a string, or directly inside braces or square brackets, there is no call argument to
  // describe.
  if (in_text || open.empty() || !open.back().call) return std::nullopt;
  // Walks back from the parenthesis over the characters of a name, stopping before the formula's
  // sign.
  std::size_t start = open.back().paren;
  while (start > 1) {
    const char c = before[start - 1];
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || (static_cast<unsigned char>(c) & 0x80) != 0;
    if (!word) break;
    --start;
  }
  if (start == open.back().paren) return std::nullopt;  // "(" of a group, not a call
  return std::make_pair(std::string(before.substr(start, open.back().paren - start)), open.back().index);
}

bool holds_right_to_left(std::string_view text) {
  // `decode_utf8` moves `pos` on past each character it reads, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) {
    if (right_to_left_char(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

// Takes and returns character indexes but moves by whole grapheme clusters. With clusters at bytes
// 0, 1 and 4, forward from byte 1 lands on 4 and back on 0. From within a cluster, back goes to
// its start; at either end of the text the caret stays.
std::size_t cluster_step(std::string_view text, std::size_t cursor, bool forward) {
  const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text);
  const std::size_t byte = byte_at_char(text, cursor);
  std::size_t to = byte;
  if (forward) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), byte);
    to = next != starts.end() ? *next : text.size();
  } else {
    const auto at = std::lower_bound(starts.begin(), starts.end(), byte);
    to = at != starts.begin() ? *std::prev(at) : 0;
  }
  return char_count(text.substr(0, to));
}

namespace {

// Every caret place of the layout on the screen: each place's leading
// edge, then its trailing edge where that stands apart from it.
struct DrawnPlace {
  ScreenPlace place;
  float x = 0, y = 0;
};
std::vector<DrawnPlace> drawn_places(const EditorLayout& layout) {
  std::vector<DrawnPlace> out;
  // Trailing edges count when there is one for each caret place; otherwise the leading edges are
  // used alone.
  const bool two_edges = layout.trailing.size() == layout.carets.size();
  for (std::size_t i = 0; i < layout.carets.size(); ++i) {
    // Places where the caret may not rest are left out, so no key or press can land on one through
    // this list.
    if (!layout.stop(i)) continue;
    const auto [x, y] = layout.carets[i];
    out.push_back(DrawnPlace{ScreenPlace{i, false}, x, y});
    if (!two_edges) continue;
    const auto [tx, ty] = layout.trailing[i];
    // Half a unit is the tolerance within which two edges count as one spot, here and in the
    // searches below.
    if (ty == y && std::abs(tx - x) > 0.5f) out.push_back(DrawnPlace{ScreenPlace{i, true}, tx, ty});
  }
  return out;
}

// Where a place is drawn; none past the layout's places.
std::optional<std::pair<float, float>> drawn_at(const EditorLayout& layout, ScreenPlace place) {
  if (place.index >= layout.carets.size()) return std::nullopt;
  // Falls back to the leading edge when the layout carries no matching set of trailing edges.
  if (place.trailing && layout.trailing.size() == layout.carets.size()) return layout.trailing[place.index];
  return layout.carets[place.index];
}

// Of the places on the caret's line that `allowed(x)` lets in, the one
// `beyond(x, best x)` prefers; of places at one spot, a leading edge
// before a trailing one, then the one nearest the caret in the text.
template <typename Allowed, typename Beyond>
std::optional<ScreenPlace> best_place(const EditorLayout& layout, ScreenPlace from, float y, Allowed allowed,
                                      Beyond beyond) {
  std::optional<ScreenPlace> best;
  float best_x = 0;
  // The indexes are unsigned, so the smaller is taken from the larger.
  const auto distance = [&](std::size_t j) { return j > from.index ? j - from.index : from.index - j; };
  for (const DrawnPlace& p : drawn_places(layout)) {
    // An exact comparison of floats works here because `y` was read from the same layout as the
    // places.
    if (p.y != y || !allowed(p.x)) continue;
    const bool same_spot = best && std::abs(p.x - best_x) <= 0.5f;
    // Several places can share one spot. These rules choose among them the same way whatever order
    // they come in by `x`, and keep the caret from leaping to a far part of the text drawn at the
    // same point.
    const bool before_at_spot =
        same_spot && (p.place.trailing != best->trailing ? !p.place.trailing
                                                         : distance(p.place.index) < distance(best->index));
    if (!best || (!same_spot && beyond(p.x, best_x)) || before_at_spot) {
      best = p.place;
      best_x = p.x;
    }
  }
  return best;
}

}  // namespace

// Going left, the places further left are let in and the largest x among them wins: from 30, with
// places at 10, 20 and 40, the step goes to 20. Nullopt means that nothing lies that way on the
// line, or that `from` is outside the layout.
std::optional<ScreenPlace> screen_place_step(const EditorLayout& layout, ScreenPlace from, bool left) {
  const std::optional<std::pair<float, float>> at = drawn_at(layout, from);
  if (!at) return std::nullopt;
  const float x = at->first, y = at->second;
  return best_place(
      layout, from, y, [&](float cx) { return left ? cx < x - 0.5f : cx > x + 0.5f; },
      [left](float cx, float best_x) { return left ? cx > best_x + 0.5f : cx < best_x - 0.5f; });
}

std::optional<ScreenPlace> screen_place_line_end(const EditorLayout& layout, ScreenPlace from,
                                                 bool rightmost) {
  const std::optional<std::pair<float, float>> at = drawn_at(layout, from);
  if (!at) return std::nullopt;
  // Every place on the line is let in, so the outermost one wins.
  return best_place(
      layout, from, at->second, [](float) { return true; },
      [rightmost](float cx, float best_x) { return rightmost ? cx > best_x + 0.5f : cx < best_x - 0.5f; });
}

std::optional<std::size_t> screen_caret_step(const EditorLayout& layout, std::size_t cursor, bool left) {
  // Starts from the leading edge and gives back the index alone, for callers that do not tell the
  // two edges apart.
  const std::optional<ScreenPlace> to = screen_place_step(layout, ScreenPlace{cursor, false}, left);
  return to ? std::optional<std::size_t>(to->index) : std::nullopt;
}

std::optional<std::size_t> screen_line_end(const EditorLayout& layout, std::size_t cursor, bool rightmost) {
  const std::optional<ScreenPlace> to = screen_place_line_end(layout, ScreenPlace{cursor, false}, rightmost);
  return to ? std::optional<std::size_t>(to->index) : std::nullopt;
}

// The mark was stored with the caret and text length it was made for. Once either differs it no
// longer holds, so code that edits the text or sets the caret need not clear it.
bool caret_trails(const CellEditor& editor) {
  return editor.caret_trails && editor.caret_trails->first == editor.cursor &&
         editor.caret_trails->second == editor.text.size();
}

// `move_caret` comes first because it clears the mark and sets the new caret, which the mark then
// records.
void move_caret_to_place(CellEditor& editor, ScreenPlace place, bool extend) {
  move_caret(editor, place.index, extend);
  if (place.trailing) {
    editor.caret_trails = std::make_pair(editor.cursor, editor.text.size());
  } else {
    editor.caret_trails.reset();
  }
}

std::optional<std::size_t> screen_line_step(const EditorLayout& layout, std::size_t cursor, bool up) {
  if (cursor >= layout.carets.size()) return std::nullopt;
  const auto [x, y] = layout.carets[cursor];
  // The nearest line that way, then its nearest place across.
  std::optional<float> line_y;
  // The first pass finds the nearest line in the direction asked for: with lines at 0, 20 and 40
  // and the caret on 40, Up picks 20. On the first or last line nothing is found and the result is
  // nullopt.
  for (std::size_t i = 0; i < layout.carets.size(); ++i) {
    const float cy = layout.carets[i].second;
    if (!layout.stop(i) || (up ? cy >= y - 0.5f : cy <= y + 0.5f)) continue;
    if (!line_y || (up ? cy > *line_y : cy < *line_y)) line_y = cy;
  }
  if (!line_y) return std::nullopt;
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < layout.carets.size(); ++i) {
    const auto [cx, cy] = layout.carets[i];
    if (!layout.stop(i) || std::abs(cy - *line_y) > 0.5f) continue;
    // At equal distance the place earlier in the text stays.
    if (!best || std::abs(cx - x) < std::abs(layout.carets[*best].first - x)) best = i;
  }
  return best;
}

// Vertical distance decides first and horizontal distance breaks ties, so a press beside a short
// line still lands on that line. The result is 0 when the layout has no place to stop at.
std::size_t caret_index_at(const EditorLayout& layout, float x, float y) {
  std::size_t best = 0;
  float best_dy = std::numeric_limits<float>::max();
  float best_dx = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < layout.carets.size(); ++i) {
    if (!layout.stop(i)) continue;
    const auto [cx, cy] = layout.carets[i];
    // Zero within the line's height. The added 1 gives a point exactly on the lower border to the
    // next line: with height 20 and lines at 0 and 20, y = 20 is 1 away from the first and 0 from
    // the second.
    const float dy = y < cy ? cy - y : (y >= cy + layout.line_height ? y - cy - layout.line_height + 1 : 0.0f);
    const float dx = x > cx ? x - cx : cx - x;
    if (dy < best_dy || (dy == best_dy && dx < best_dx)) {
      best = i;
      best_dy = dy;
      best_dx = dx;
    }
  }
  return best;
}

namespace {

// The caret place nearest the point, as `caret_index_at` finds it, or a
// trailing edge on its line nearer still (where two directions meet).
ScreenPlace caret_place_at(const EditorLayout& layout, float x, float y) {
  ScreenPlace best{caret_index_at(layout, x, y), false};
  if (best.index >= layout.carets.size()) return best;
  const auto [lx, ly] = layout.carets[best.index];
  float best_dx = std::abs(x - lx);
  for (const DrawnPlace& p : drawn_places(layout)) {
    // A trailing edge has to be nearer by more than the tolerance, so the leading edge wins where
    // the two are about level.
    if (!p.place.trailing || p.y != ly || !(std::abs(x - p.x) < best_dx - 0.5f)) continue;
    best = p.place;
    best_dx = std::abs(x - p.x);
  }
  return best;
}

}  // namespace

// Puts the caret at the press, or with Shift stretches the selection to it, and starts a drag.
// Without a drawn layout there is nothing to measure against and the press does nothing.
void press_in_editor(EditSession& editing, const std::optional<EditorLayout>& layout, const InputEvent& e) {
  if (!editing.cell_editor || !layout || layout->carets.empty()) return;
  CellEditor& ed = *editing.cell_editor;
  ScreenPlace place = caret_place_at(*layout, e.x, e.y);
  // The layout may hold more places than the draft has characters, so the index is capped.
  const std::size_t at = std::min(place.index, char_count(ed.text));
  place.index = at;
  move_caret_to_place(ed, place, e.modifiers.shift);
  if (!ed.selection_anchor) ed.selection_anchor = at;  // the fixed end of a drag
  // The next reference goes in at the pressed place instead of replacing the one pointed before.
  stop_pointing(ed);
  ed.completions.clear();
  editing.editor_drag = true;
}

void drag_in_editor(EditSession& editing, const InputEvent& e) {
  if (!editing.cell_editor) return;
  const std::optional<EditorLayout>& layout =
      editing.cell_editor->formula_bar ? editing.bar_editor_layout : editing.cell_editor_layout;
  if (!layout || layout->carets.empty()) return;
  // Just the caret moves; the anchor set by the press stays, and the text between the two is the
  // selection.
  editing.cell_editor->cursor =
      std::min(caret_index_at(*layout, e.x, e.y), char_count(editing.cell_editor->text));
}

// Turns the input method's character range into bytes. Without a range the whole composition is
// meant; a range past the end is cut, so 1 to 3 in a text of two characters becomes 1 to 2. An
// empty or reversed range gives no highlight.
std::optional<std::pair<std::size_t, std::size_t>> composition_highlight_bytes(
    std::string_view composition, std::optional<std::pair<std::size_t, std::size_t>> chars) {
  const std::size_t count = char_count(composition);
  const std::size_t first = chars ? std::min(chars->first, count) : 0;
  const std::size_t last = chars ? std::min(chars->second, count) : count;
  if (first >= last) return std::nullopt;
  return std::make_pair(byte_at_char(composition, first), byte_at_char(composition, last));
}

// True means that the event was used here, false leaves it to the caller. Composition events come
// first, then typed text, then key presses. Any of them may end the edit, after which `ed` must
// not be used.
bool formula_editor_input(const FormulaEditParts& p, const InputEvent& e) {
  if (!p.editing.cell_editor) return false;
  CellEditor& ed = *p.editing.cell_editor;
  if (e.kind == InputEvent::Kind::ImePreedit) {
    // Preedit text is kept beside the draft and replaced with each event; an empty one ends the
    // composition.
    if (!e.text.empty()) {
      ed.composition = e.text;
      ed.composition_highlight = composition_highlight_bytes(e.text, e.ime_range);
    } else if (ed.composition) {
      ed.composition.reset();
      ed.composition_highlight.reset();
      // An edit that the composition alone began ends with it.
      if (ed.text.empty() && ed.composing_for_grid) drop_cell_edit(p.editing);
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::Text) {
    // Committed text takes the place of the composition, which would otherwise be drawn beside it.
    ed.composition.reset();
    ed.composition_highlight.reset();
    // The edit stands on its own from now on, so a later composition that is called off does not
    // end it.
    ed.composing_for_grid = false;
    if (!e.text.empty()) insert_at_cursor(p, e.text);
    return true;
  }
  if (e.kind != InputEvent::Kind::Key || !e.pressed) return false;
  const Modifiers& m = e.modifiers;
  if (ed.composition) {
    if (e.key == Key::Escape) {
      ed.composition.reset();
      // Escape ends the composition and keeps the edit, unless the draft is still empty.
      if (ed.text.empty()) drop_cell_edit(p.editing);
      return true;
    }
    return false;  // the input method has the keys while it composes
  }
  // Storing and cancelling are noted in the switch and carried out after it, so no branch goes on
  // using `ed` once the edit may be gone.
  std::optional<CommitRequest> commit;
  bool cancel = false;
  // The command key counts as Ctrl throughout.
  const bool ctrl = m.ctrl || m.command;
  switch (e.key) {
    case Key::Enter:
      // Alt breaks the line, Ctrl with Shift stores an array formula and Ctrl alone fills. Plain
      // Enter moves down and with Shift up.
      if (m.alt) {
        insert_at_cursor(p, "\n");
        p.editing.cell_editor->wants_cursor_move = true;
      } else if (ctrl && m.shift) {
        commit = CommitRequest{0, 0, true, false};
      } else if (ctrl) {
        commit = CommitRequest{0, 0, false, true};
      } else {
        commit = CommitRequest{m.shift ? -1 : 1, 0, false, false, true};
      }
      break;
    case Key::Tab:
      // An open list takes Tab for its highlighted entry. With Shift, Tab stores the edit and
      // moves left even then.
      if (!ed.completions.empty() && !m.shift) {
        accept_completion(ed, highlighted_completion_opens_call(p.engine, *p.editing.cell_editor));
        editor_text_changed(p);
        p.editing.cell_editor->completions.clear();
      } else {
        commit = CommitRequest{0, m.shift ? -1 : 1, false, false, true};
      }
      break;
    case Key::Escape:
      // Each press peels off one layer: first the list, then the suggestion, then the edit itself.
      if (!ed.completions.empty()) {
        ed.completions.clear();
      } else if (ed.suggestion) {
        ed.suggestion.reset();
      } else {
        cancel = true;
      }
      break;
    case Key::F3:
      p.commands.run_command("pasteName", core::json::JsonValue::object());
      break;
    case Key::F4:
      if (auto toggled = toggle_reference_anchors(ed.text, ed.cursor,
                                                  static_cast<formula::FormulaLanguage>(ed.formula_language))) {
        ed.text = std::move(toggled->first);
        ed.cursor = toggled->second;
        ed.selection_anchor.reset();
        ed.wants_focus = true;
        ed.wants_cursor_move = true;
        // The new text has other byte positions. A span of 1 to 3 over "B2" would cover just "$B"
        // in "=$B$2", and the next pointing would leave "$2" behind.
        stop_pointing(ed);
      }
      break;
    case Key::U:
      if (!(ctrl && m.shift)) return false;
      p.commands.execute_and_report("view.expandFormulaBar", core::json::JsonValue::object());
      break;
    case Key::A:
      if (!ctrl) return false;
      ed.selection_anchor = 0;
      ed.cursor = char_count(ed.text);
      break;
    case Key::C:
    case Key::X:
      // The selected part of the draft goes to the system clipboard as text.
      if (!ctrl) return false;
      // With nothing selected, or no clipboard function on the host, the key is still used up and
      // the draft stays. Cut removes the text after it has been handed to the clipboard.
      if (const auto bytes = selected_bytes(ed); bytes && p.host.set_clipboard_plain) {
        p.host.set_clipboard_plain(ed.text.substr(bytes->first, bytes->second - bytes->first));
        if (e.key == Key::X) {
          delete_selection(ed);
          stop_pointing(ed);
          editor_text_changed(p);
        }
      }
      break;
    case Key::V:
      if (!ctrl) return false;
      if (std::optional<std::string> text = p.commands.read_clipboard_text()) {
        std::string pasted;
        // A line break of two characters becomes one, and breaks at the end are dropped:
        // "1\r\n2\r\n" goes in as "1\n2", with no empty last line in the cell.
        for (std::size_t i = 0; i < text->size(); ++i) {
          if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') continue;
          pasted += (*text)[i];
        }
        while (!pasted.empty() && (pasted.back() == '\n' || pasted.back() == '\r')) pasted.pop_back();
        insert_at_cursor(p, pasted);
      }
      break;
    case Key::Backspace:
      if (ed.suggestion) {
        ed.suggestion.reset();  // only the suggestion goes; the typed text keeps its last character
      } else if (delete_selection(ed)) {
        stop_pointing(ed);
        editor_text_changed(p);
        // With the caret at the end, the refresh could offer the deleted text again as a
        // suggestion.
        p.editing.cell_editor->suggestion.reset();
      } else if (ed.cursor > 0) {
        // Takes one character back, which may be part of a cluster, such as a combining accent;
        // Delete below removes a whole cluster.
        const std::size_t from = byte_at_char(ed.text, ed.cursor - 1);
        ed.text.erase(from, byte_at_char(ed.text, ed.cursor) - from);
        --ed.cursor;
        stop_pointing(ed);
        editor_text_changed(p);
        p.editing.cell_editor->suggestion.reset();  // deleting never completes
      }
      break;
    case Key::Delete:
      if (delete_selection(ed)) {
        stop_pointing(ed);
        editor_text_changed(p);
      } else if (const std::size_t from = byte_at_char(ed.text, ed.cursor); from < ed.text.size()) {
        // The character cluster after the caret goes whole.
        ed.text.erase(from, byte_at_char(ed.text, cluster_step(ed.text, ed.cursor, true)) - from);
        stop_pointing(ed);
        editor_text_changed(p);
      }
      break;
    case Key::Home:
    case Key::End: {
      // In a text with right-to-left letters, to the end of the caret's line
      // on the screen: Home to where the line starts (the right in a
      // right-to-left paragraph), End to the other side.
      const std::optional<EditorLayout>& drawn =
          ed.formula_bar ? p.editing.bar_editor_layout : p.editing.cell_editor_layout;
      const bool home = e.key == Key::Home;
      std::optional<ScreenPlace> to;
      // A matching layout has one place per character and one for the end. A different count means
      // it was measured for another text, and its indexes would point to the wrong characters.
      if (holds_right_to_left(ed.text) && drawn && drawn->carets.size() == char_count(ed.text) + 1) {
        to = screen_place_line_end(*drawn, ScreenPlace{ed.cursor, caret_trails(ed)},
                                   home == drawn->right_to_left);
      }
      // Without a usable layout, or in a text without right-to-left letters, Home and End go to
      // the ends of the whole draft.
      move_caret_to_place(ed, to.value_or(ScreenPlace{home ? 0 : char_count(ed.text), false}), m.shift);
      break;
    }
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::ArrowLeft:
    case Key::ArrowRight: {
      const bool vertical = e.key == Key::ArrowUp || e.key == Key::ArrowDown;
      if (!ed.completions.empty() && vertical && !ctrl) {
        const std::size_t n = ed.completions.size();
        // Wraps round at both ends. With three entries, Up from 0 gives (0 + 3 - 1) % 3 = 2;
        // adding `n` first keeps the unsigned index from going below zero.
        ed.completion_index = e.key == Key::ArrowDown ? (ed.completion_index + 1) % n : (ed.completion_index + n - 1) % n;
        break;
      }
      // While a new entry is typed in the cell, arrows point or store the edit. In the formula
      // bar, or when existing content is edited, they move the caret further down.
      if (ed.typing && !ed.formula_bar) {
        int dr = e.key == Key::ArrowUp ? -1 : (e.key == Key::ArrowDown ? 1 : 0);
        int dc = e.key == Key::ArrowLeft ? -1 : (e.key == Key::ArrowRight ? 1 : 0);
        // The column step follows the sheet the arrow moves on: the shown
        // one while pointing, the edited one when the arrow stores the edit.
        const bool pointing = ed.pointed || can_insert_reference(ed);
        if (const model::Sheet* sheet = pointing ? shown_sheet(p.engine) : edited_sheet(p.engine, p.editing);
            sheet != nullptr && sheet->right_to_left)
          dc = -dc;
        if (pointing) {
          // Shift stretches the reference from its anchor and Ctrl jumps to the edge of the data.
          point_reference(p, ed, dr, dc, m.shift, ctrl);
        } else {
          commit = CommitRequest{dr, dc, false, false};
        }
        break;
      }
      // An edit of the cell's content: the arrows move the caret, Shift
      // selects. In a text with right-to-left letters they move it on the
      // screen, to the nearest place left or right of it on its line; Up
      // and Down to the nearest place on the line drawn above or below.
      if (vertical) {
        const std::optional<EditorLayout>& drawn =
            ed.formula_bar ? p.editing.bar_editor_layout : p.editing.cell_editor_layout;
        // The check on the count is the same as for Home and End; without a matching layout Up and
        // Down leave the caret alone.
        if (drawn && drawn->carets.size() == char_count(ed.text) + 1) {
          if (const std::optional<std::size_t> step = screen_line_step(*drawn, ed.cursor, e.key == Key::ArrowUp)) {
            move_caret(ed, *step, m.shift);
          }
        }
      } else {
        const std::optional<EditorLayout>& drawn =
            ed.formula_bar ? p.editing.bar_editor_layout : p.editing.cell_editor_layout;
        if (holds_right_to_left(ed.text) && drawn && drawn->carets.size() == char_count(ed.text) + 1) {
          // At the line's end on the screen the caret stays; where two
          // directions meet it stops at each edge of the characters there.
          if (const std::optional<ScreenPlace> step = screen_place_step(
                  *drawn, ScreenPlace{ed.cursor, caret_trails(ed)}, e.key == Key::ArrowLeft)) {
            move_caret_to_place(ed, *step, m.shift);
          }
        } else {
          // Text without right-to-left letters needs no layout: its order on the screen is its
          // order in memory, so the step goes by cluster.
          move_caret(ed, cluster_step(ed.text, ed.cursor, e.key == Key::ArrowRight), m.shift);
        }
      }
      break;
    }
    default:
      return false;
  }
  if (cancel) {
    drop_cell_edit(p.editing);
  } else if (commit) {
    (void)p.commands.commit_cell_edit(commit->dr, commit->dc, commit->array, commit->fill, commit->tab_or_enter);
  }
  // Keys handled above are used up even when they changed nothing, so they do not reach the grid
  // during an edit.
  return true;
}

}  // namespace tabloom::gui
