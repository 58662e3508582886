// The application object's frame cycle, command routing, cell editing and
// per-sheet helpers.
#include "gui/app/internal/app.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/unicode.h"
#include "engine/data/validation_check.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/app/internal/control_methods.h"
#include "gui/i18n/message_text.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/open_job.h"
#include "gui/shortcuts/internal/shortcuts.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/control/control_server.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/dialogs/internal/dialog_views.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/editor/internal/text_units.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/outline_gutter.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/autocomplete.h"
#include "gui/internal/listed_names.h"
#include "gui/internal/refusal_text.h"
#include "gui/internal/ui_helpers.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/quick_analysis/internal/quick_analysis.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/sheet/internal/object_press.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"
#include "model/display.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Runs one window frame and turns its input into edits and engine commands. begin_frame settles
// what changed since the last frame, handle_input offers each event to one surface after another
// until one takes it, and end_frame closes the frame's timing, auto-save and title. Cell drafts
// live in editing.cell_editor: begin_cell_edit fills it, commit_cell_edit turns it into engine
// commands or puts it back, and the selection then moves by move_after_commit. State is shared
// through the GuiApp members, and the frame start time stamped by begin_frame is read by later
// steps for double presses and frame timing. The functions at the end bundle references to those
// members for the free functions of other modules.
std::string_view edit_mode_name(EditMode mode) {
  switch (mode) {
    case EditMode::Ready:
      return "Ready";
    case EditMode::Enter:
      return "Enter";
    case EditMode::Edit:
      return "Edit";
    case EditMode::Point:
      return "Point";
  }
  return "Ready";
}

namespace {

// A press with Ctrl or the command key and no Alt (with Ctrl, Alt is AltGr
// typing): a chord, whose text is never typing.
bool is_chord(const Modifiers& m) { return (m.ctrl || m.command) && !m.alt; }

// A chord in the frame, or Shift+Space. The text the window system sends
// with it is not typing.
bool batch_has_shortcut(const InputBatch& events) {
  // Looks at the whole batch, not just at the event being handled. A press of Ctrl+; makes it true
  // and so does Shift+Space, while Ctrl+Alt+E is skipped because Alt is down. Releases and lone
  // modifier presses do not count, so holding Shift to type a capital is still typing.
  for (const InputEvent& e : events) {
    if (e.kind != InputEvent::Kind::Key || !e.pressed || e.modifiers.alt || is_lone_modifier_key(e.key))
      continue;
    if (is_chord(e.modifiers) || (e.key == Key::Space && e.modifiers.shift)) return true;
  }
  return false;
}

// The frame's input holds typed text (Ctrl+Alt with text is AltGr typing).
bool batch_has_text(const InputBatch& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Text && !e.text.empty()) return true;
  }
  return false;
}

}  // namespace


GuiApp::GuiApp(engine::Engine e)
    : engine(std::move(e)), ui_state(UiState::new_default()), grid(std::make_unique<grid::GridState>()) {
  add_dialog_views();
  // The engine starts with the interface's format region. commit_cell_edit later reads typed text
  // with ui_state.format_region, so both sides have to begin from the same one.
  engine.set_format_region(ui_state.format_region);
  engine.person_at_window = true;
}

GuiApp::~GuiApp() {
  // A destructor's body runs before the members are destroyed, so the request queue is closed
  // while the engine and the grid still exist. The queue is null when there is no control channel.
  if (control.requests) control.requests->close();
}

// ---------------------------------------------------------------- frame cycle

void GuiApp::begin_frame(double now_ms) {
  ui_state.keytip_menu.reset();
  update_fonts();
  poll_desktop_theme(display);
  update_visuals();
  poll_background_jobs(printing, messages, *this, ui_state, clock);
  poll_long_run({workers, window, clock}, dialog_context_of(*this));
  if (std::optional<FinishedOpen> opened = poll_open_job(open_job_parts_of(*this)))
    finish_workbook_open(opened->answer, opened->password_params, opened->path);
  control_pump(now_ms);
  open_queued_workbooks();
  // The window always shows a workbook.
  if (engine.active_document() == nullptr) engine.new_workbook();
  // An object that is gone (an undo took it away, a script deleted it) is
  // no longer selected.
  if (sheet_view.selected_chart) {
    // The active document is used without a null test here, which relies on the new_workbook call
    // above. Steps that may close or replace workbooks, such as control_pump, therefore belong
    // before this point.
    const model::Sheet* sheet = engine.active_document()->workbook->active();
    if (sheet == nullptr || !objects::object_kind_of(*sheet, *sheet_view.selected_chart)) {
      sheet_view.selected_chart.reset();
    }
  }
  // The mark left by dropped typing belongs to one selected object. It lasts while the same object
  // stays selected; selecting another one, or none, clears it, and that includes a selection
  // cleared just above.
  if (editing.typing_dropped_at != sheet_view.selected_chart) editing.typing_dropped_at.reset();
  // The display list is kept for the control channel's inspection.
  grid->record = control.requests != nullptr;
  // accessibility_read holds the answer of the last publish_accessibility call, so a reader that
  // appears during one frame gets the grid's part built from the next frame on.
  grid->build_accessibility = control.requests != nullptr || display.accessibility_read;
  sheet_tabs_frame(sheet_tab_parts_of(*this));
  if (!file_host.backstage_enabled) file_host.backstage.reset();
  // Stamped after the steps above, so those that read the clock, such as sheet_tabs_frame through
  // sheet_tab_parts_of, still see the previous frame's start. Input handling and end_frame see
  // this frame's.
  clock.frame_started_at = now_ms;
}

FontBuild GuiApp::interface_font_build() const {
  return FontBuild{std::string(east_asian_glyph_language(ui_state.language)), {}, interface_zoom_factor(ui_state)};
}

// A small state machine that advances by one step a frame. The first frame asks for the interface
// fonts and sets applied, the second sets ready, and the third compares the workbook's families.
// The first two steps each ask for a repaint, since without one an idle window would stop halfway.
void GuiApp::update_fonts() {
  const std::string glyph_language(east_asian_glyph_language(ui_state.language));
  const float scale = interface_zoom_factor(ui_state);
  // A changed glyph language or zoom sends the machine back to its first step, even in the middle
  // of a build. An empty stored value means nothing was requested yet, so there is nothing to
  // compare with.
  if ((fonts.glyph_language && *fonts.glyph_language != glyph_language) ||
      (fonts.interface_scale && *fonts.interface_scale != scale)) {
    fonts.ready = false;
    fonts.applied = false;
  }
  if (fonts.ready) {
    // A settling frame only clears the flag; the comparison of the workbook's families waits for
    // the next one. With ready set, fonts_in_use turns true again as soon as the flag is cleared.
    if (fonts.settling) {
      fonts.settling = false;
    } else {
      check_workbook_fonts();
    }
  } else if (fonts.applied) {
    // In use from this frame; the next one compares the workbook's
    // families at once rather than at the next input.
    fonts.ready = true;
    window.repaint = true;
  } else {
    // The interface fonts for the language alone; the workbook's families
    // are added once these are in use.
    window.fonts = interface_font_build();
    fonts.applied = true;
    // The build just requested holds no workbook families, so the record of added families and the
    // key of the last comparison are dropped with it. Kept, they would describe fonts that are no
    // longer part of the build.
    fonts.workbook_fonts.clear();
    fonts.check_key.reset();
    fonts.check_workbook = nullptr;
    fonts.glyph_language = glyph_language;
    fonts.interface_scale = scale;
    window.repaint = true;
  }
}

OpenJobParts open_job_parts_of(GuiApp& app) {
  return OpenJobParts{app.engine, app.workers, app.messages, app.window, app.clock};
}

bool effective_dark(const GuiApp& app) { return effective_dark(app.ui_state, app.display); }

void GuiApp::update_visuals() {
  const bool dark = effective_dark(*this);
  // toolkit_dark is empty until the first call, and an empty optional equals neither true nor
  // false, so the first frame always sets the visuals. After that only a real change costs a
  // repaint.
  if (display.toolkit_dark == dark) return;
  window.visuals_dark = dark;
  display.toolkit_dark = dark;
  window.repaint = true;
}

bool GuiApp::fonts_in_use() const { return fonts.ready && !fonts.settling; }

// A refusal also asks for another frame, because update_fonts only advances when frames run.
// Without that request a window with no input could stay undrawn.
bool GuiApp::frame_draws() {
  if (fonts_in_use()) return true;
  window.repaint = true;
  return false;
}

void GuiApp::inject_queued_input(InputBatch& frame_events) {
  if (control.injected_input.empty()) return;
  // One batch is taken per frame, so injected batches keep the frame boundaries they were queued
  // with. Three queued batches need three frames, and the repaint requests below bring the next
  // frame while some are left.
  InputBatch batch = std::move(control.injected_input.front());
  control.injected_input.pop_front();
  // Stays set for the rest of the frame; end_frame clears it.
  control.injected_batch_in_frame = true;
  if (std::exchange(control.held_back_input, false)) {
    // Held back from an earlier frame: older than what the window brought now.
    batch.insert(batch.end(), std::make_move_iterator(frame_events.begin()),
                 std::make_move_iterator(frame_events.end()));
    frame_events = std::move(batch);
    if (!control.injected_input.empty()) window.repaint = true;
    return;
  }
  // Without the held-back mark the injected events follow the window's own, so they act on
  // whatever state the window's events have just produced.
  for (InputEvent& e : batch) frame_events.push_back(std::move(e));
  if (!control.injected_input.empty()) window.repaint = true;
}

// Offers a pointer event to the surfaces from front to back, and the first one that takes it
// returns. The order is the stacking order: popups, ribbon, sheet tabs and status bar, completion
// list, formula bar, then scrolling, objects and cells. Moving a test down lets a press reach
// something that is covered.
void GuiApp::pointer_input(const InputEvent& e) {
  // Recorded before any early return, so the hover state knows the pointer's place even when a
  // menu or the ribbon takes the event. button_down follows presses and releases of every button
  // for the same reason.
  grid->hovering.pointer = view::PointF{e.x, e.y};
  if (e.kind == InputEvent::Kind::PointerButton) grid->hovering.button_down = e.pressed;
  // An open menu or list of the grid lies over everything.
  if (e.kind == InputEvent::Kind::PointerButton && e.pressed && e.button == PointerButton::Primary &&
      (grid::popups::popup_pointer_press(popup_parts_of(*this), e.x, e.y) ||
       grid::popups::auto_fill_press(popup_parts_of(*this), e.x, e.y) ||
       quick_analysis::quick_analysis_press(chrome.quick_analysis, sheet_view_parts_of(*this), window, *this,
                                            e.x, e.y))) {
    return;
  }
  // The title bar, the ribbon and their drop-downs take their own presses.
  if (e.kind == InputEvent::Kind::PointerButton && ribbon_takes_pointer(chrome.ribbon, e.x, e.y)) {
    // A primary press on the ribbon still counts towards a double press. handle_input cleared the
    // flag at the start of the batch, so it tells only of presses in this one.
    if (e.pressed && e.button == PointerButton::Primary)
      chrome.ribbon.double_press = note_primary_press(e.x, e.y);
    return;
  }
  if (sheet_tabs_pointer(sheet_tab_parts_of(*this), e) || status_bar_pointer(status_bar_parts_of(*this), e)) return;
  if (e.kind == InputEvent::Kind::PointerButton && e.pressed && e.button == PointerButton::Primary &&
      press_on_completion(formula_edit_parts_of(*this), e.x, e.y)) {
    return;  // the list lies over the grid and the bar
  }
  if (e.kind == InputEvent::Kind::PointerButton && e.pressed) {
    const std::optional<Rect> arrow = name_box_arrow();
    const bool on_arrow = arrow && arrow->contains(e.x, e.y);
    if (formula_bar.name_box_list_open) {
      // Any press closes the list; one on a name goes to it, one on the
      // arrow only closes it, one elsewhere also does what it does there.
      formula_bar.name_box_list_open = false;
      const std::optional<Rect> list = name_box_list_rect();
      if (list && list->contains(e.x, e.y)) {
        const std::vector<std::string> names = name_box_names();
        // The press height divided by the row height gives the index. With the list at y 100 and
        // rows of 20, a press at 145 gives 2, the third name. An empty list is still drawn one row
        // tall, so the index is checked against the number of names before use.
        const auto row = static_cast<std::size_t>((e.y - list->y) / name_box_list_row());
        if (row < names.size()) choose_name_box_entry(names[row]);
        return;
      }
      if (on_arrow) return;
    } else if (on_arrow) {
      // An open draft has to be stored before the list can move the selection. When it cannot be
      // stored, commit_cell_edit has put it back with a message, and the list stays closed.
      if (editing.cell_editor && !commit_cell_edit(0, 0, false, false)) return;
      formula_bar.name_box_draft.reset();
      formula_bar.name_box_list_open = true;
      return;
    }
    // The buttons are tried after the name box arrow and before the name box itself. A half-typed
    // name is dropped before the button acts, so the box shows the selection again.
    for (const auto& [button, rect] : formula_bar_buttons()) {
      if (!rect.contains(e.x, e.y)) continue;
      formula_bar.name_box_draft.reset();
      press_formula_bar_button(button);
      return;
    }
    const bool on_name_box = formula_bar.name_box_area && formula_bar.name_box_area->contains(e.x, e.y);
    if (on_name_box) {
      if (editing.cell_editor && !commit_cell_edit(0, 0, false, false)) return;
      // The field opens with the text it was showing. name_box_fresh makes the first typed text
      // replace all of it, as if it were selected; see name_box_input.
      formula_bar.name_box_draft = name_box_text();
      formula_bar.name_box_fresh = true;
      return;
    }
    formula_bar.name_box_draft.reset();  // leaving the field any other way restores it
    const bool on_formula_bar = formula_bar.area && e.x >= formula_bar.area->x &&
                                e.x < formula_bar.area->x + formula_bar.area->w &&
                                e.y >= formula_bar.area->y && e.y < formula_bar.area->y + formula_bar.area->h;
    if (on_formula_bar) {
      // An edit already open moves into the bar; else the cell's content is edited there.
      if (editing.cell_editor) {
        // From now on the arrows move the caret: the bar edits the content.
        editing.cell_editor->formula_bar = true;
        editing.cell_editor->typing = false;
        editing.edit_mode = EditMode::Edit;
        // The bar and the cell each have their own text layout, and the caret has to be placed
        // with the layout of the one that was pressed. A press in the cell itself uses
        // cell_editor_layout further down.
        press_in_editor(editing, editing.bar_editor_layout, e);
      } else {
        begin_cell_edit(std::nullopt, true);
      }
      return;
    }
  }
  if (grid::pan_pointer_input(grid_parts_of(*this), e)) return;
  if (grid::scrollbar_pointer_input(grid_parts_of(*this), e)) return;
  if (page_layout::page_layout_pointer_input(grid_parts_of(*this), e)) return;
  if (e.kind == InputEvent::Kind::PointerButton && e.pressed && e.button == PointerButton::Primary &&
      press_on_outline_gutter(sheet_view_parts_of(*this), editing, *this, e.x, e.y)) {
    return;
  }
  if (e.kind == InputEvent::Kind::PointerButton && e.pressed && e.button == PointerButton::Primary) {
    const TextBoxEditParts text_box{*this, engine, editing, sheet_view, messages};
    // Must run once per press. A second call for the same press would find the time and place just
    // stored and report a double press. The ribbon branch above returns, so no press reaches both
    // calls in this method.
    const bool double_press = note_primary_press(e.x, e.y);
    if (objects::press_on_object(text_box, sheet_view_parts_of(*this), window, panes, e, double_press))
      return;
  }
  // Pointing at a range is tested before dragging inside the editor's text, and both before the
  // general move handling, so a drag stays with whatever began it even when the pointer crosses
  // other cells.
  if (editing.pointing_drag && e.kind == InputEvent::Kind::PointerMoved) {
    // Dragging from a pointed cell or header points at the range up to the pointer.
    (void)grid::input::point_drag_to(grid_parts_of(*this), view::PointF{e.x, e.y});
    return;
  }
  if (editing.editor_drag && e.kind == InputEvent::Kind::PointerMoved) {
    drag_in_editor(editing, e);
    return;
  }
  // Other buttons end here. A secondary press opens the grid's menu only while no cell draft is
  // open, and everything else from these buttons is swallowed, so the code below can take a button
  // event to be the primary button's.
  if (e.button != PointerButton::Primary && e.kind == InputEvent::Kind::PointerButton) {
    if (e.button == PointerButton::Secondary && e.pressed && !editing.cell_editor)
      (void)grid::popups::secondary_press(popup_parts_of(*this), e.x, e.y);
    return;
  }
  // A release ends both kinds of drag before the grid hears of it. Left set, either flag would
  // make later moves, with no button down, keep changing the text selection or the pointed range.
  if (e.kind == InputEvent::Kind::PointerButton && !e.pressed) {
    editing.editor_drag = false;
    editing.pointing_drag = false;
    (void)grid::input::grid_pointer_release(grid_parts_of(*this), e);
    return;
  }
  if (e.kind == InputEvent::Kind::PointerMoved) {
    (void)grid::input::grid_pointer_moved(grid_parts_of(*this), e);
    return;
  }
  if (editing.cell_editor && grid::input::point_at_header(grid_parts_of(*this), e, false)) {
    editing.pointing_drag = true;  // a header pressed while a formula waits for a reference
    return;
  }
  // Button and move events have been narrowed to a primary press by now. With a draft open, the
  // press either returns to the cell being edited, points at a cell for the formula, or falls
  // through to the commit below.
  if (const std::optional<core::CellRef> cell = cell_at(e.x, e.y); cell && editing.cell_editor) {
    // A click on the cell being edited moves the edit back into the cell
    // (the same place on another sheet is pointed at instead).
    const engine::Document* shown = engine.active_document();
    if (editing.cell_editor->row == cell->row && editing.cell_editor->col == cell->col && shown != nullptr &&
        shown->workbook->active_sheet == editing.cell_editor->sheet) {
      editing.cell_editor->formula_bar = false;
      editing.cell_editor->typing = false;
      editing.edit_mode = EditMode::Edit;
      press_in_editor(editing, editing.cell_editor_layout, e);
      return;
    }
    // While a formula waits for a reference, a click points at the cell.
    if (point_at_cell(formula_edit_parts_of(*this), *cell, e.modifiers.shift)) {
      // Starts a pointing drag, so following moves go to point_drag_to and widen the reference
      // until the release clears the flag.
      editing.pointing_drag = true;
      return;
    }
  }
  if (sheet_view.grid_area && sheet_view.grid_area->contains(e.x, e.y)) {
    // A press elsewhere on the sheet stores the draft first, as Enter would without moving.
    if (editing.cell_editor && !commit_cell_edit(0, 0, false, false)) return;
    // An empty result means that no text box text was left unsaved. On an error the press is
    // dropped, so the selection does not move away from text that could not be stored.
    if (std::optional<std::string> error = commit_text_box_edit(*this, engine, editing)) {
      messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
      return;
    }
  }
  // The list and filter buttons stand on the normal grid only.
  if (!page_layout::page_layout_shown(engine, page_layout.get()) &&
      (grid::popups::list_button_press(popup_parts_of(*this), e.x, e.y) ||
       grid::popups::filter_button_press(popup_parts_of(*this), e.x, e.y)))
    return;
  (void)grid::input::grid_pointer_press(grid_parts_of(*this), e);
}

bool GuiApp::note_primary_press(float x, float y) {
  // As on the cells and their edges.
  const bool double_press = sheet_view.last_press_at >= 0 &&
                            clock.frame_started_at - sheet_view.last_press_at < grid::input::kDoublePressMs &&
                            std::abs(x - sheet_view.last_press_x) <= 4 &&
                            std::abs(y - sheet_view.last_press_y) <= 4;
  // A double press resets the time to -1, which the first test rejects, so a third quick press
  // starts a new pair instead of counting as another double. Times are frame starts: two presses
  // within one frame are 0 ms apart. The second may lie up to 4 units away on each axis.
  sheet_view.last_press_at = double_press ? -1.0 : clock.frame_started_at;
  sheet_view.last_press_x = x;
  sheet_view.last_press_y = y;
  return double_press;
}

// Each event goes down a chain in which the first holder of the keyboard or pointer takes it and
// continues with the next event. The order is the modal order: message box, dialog, File view,
// name list, grid popups, then the editors, and the plain grid last. A new surface has to be
// placed by what it covers.
void GuiApp::handle_input(const InputBatch& frame_events) {
  InputBatch events = frame_events;
  chrome.ribbon.double_press = false;
  // The exchange makes the clean-up run once per loss of focus. The button's release may go to
  // another window, so both drags end here instead of waiting for it.
  if (std::exchange(display.focus_lost, false)) {
    grid::popups::window_focus_lost(popup_parts_of(*this));
    editing.editor_drag = false;
    editing.pointing_drag = false;
    grid::input::grid_focus_lost(grid_parts_of(*this));
    chrome.keytip_mode.exit();  // keys typed in another window are no keytips
  }
  grid::popups::refresh_list_items(popup_parts_of(*this));
  // Queued key actions are left alone while the File view covers the sheet, and otherwise run
  // before the batch's own events.
  if (!file_host.backstage) run_queued_key_actions(events);
  bool space_toggled = false;  // the last key was a Space that toggled a checkbox cell
  // The last key press was a Ctrl chord or one a shortcut took: the text the
  // window system sends right after it (";" of Ctrl+;, "=" of Alt+=) is not
  // typed, wherever the keyboard is (an editor the shortcut opened takes none).
  bool press_text_taken = false;
  for (const InputEvent& e : events) {
    // Pressing Ctrl+; sets the flag and the text ";" after it is skipped. The next event of an
    // ordinary key clears it, a release included, so later typing is kept. Lone modifier keys
    // leave it unchanged, since they may come between the chord and its text.
    if (e.kind == InputEvent::Kind::Key && !is_lone_modifier_key(e.key)) {
      press_text_taken = e.pressed && is_chord(e.modifiers);
    } else if (e.kind == InputEvent::Kind::Text && press_text_taken) {
      continue;
    }
    if (e.kind == InputEvent::Kind::Key && is_lone_modifier_key(e.key)) continue;
    // A box raised during this frame gets its on_top_a_frame mark in end_frame. Until then Enter
    // and Escape are swallowed by the test below, so the Enter that failed to store a draft does
    // not also dismiss the message about it.
    if (messages.message_box && messages.message_box->on_top_a_frame && e.kind == InputEvent::Kind::Key &&
        e.pressed && (e.key == Key::Enter || e.key == Key::Escape)) {
      messages.message_box.reset();  // Enter answers the message's OK, Escape closes it
      continue;
    }
    if (messages.message_box) continue;  // a modal message takes the keyboard
    // Pointer and key events are both offered to the reference picking of the dialog, and then the
    // event ends here. The sheet's own shortcuts and editors never see it while a dialog is open.
    if (dialog) {
      // A dialog waiting for a reference lets presses outside it select on the grid.
      if (dialog_lets_grid_pointer(*dialog, e))
        pick_pointer_input(
            dialog_context_of(*this), e, [this](float x, float y) { return cell_at(x, y); },
            [this](float x, float y, std::optional<bool> clamp_to) {
              return grid::input::header_line_at(sheet_view_parts_of(*this), x, y, clamp_to);
            });
      (void)pick_key_input(dialog_context_of(*this), e);  // arrows while a collapsed field waits on the grid
      continue;
    }
    // Escape leaves the File view for the sheet, unless a field or a list
    // of a page has it: that Escape is theirs, and a half-typed draft stays.
    if (file_host.backstage && e.kind == InputEvent::Kind::Key && e.pressed && e.key == Key::Escape &&
        !display.toolkit_keyboard.widget_focused && !display.toolkit_keyboard.popup_open &&
        e.modifiers == Modifiers{}) {
      file_host.backstage.reset();
      continue;
    }
    // The File view covers the sheet: its pages take their input through
    // the toolkit, and keys move its own focus while no field has them.
    if (file_host.backstage) {
      // An open list keeps its keys, and Alt+Down is a focused combo box's.
      if (e.kind == InputEvent::Kind::Key && e.pressed && !display.toolkit_keyboard.widget_focused &&
          !display.toolkit_keyboard.popup_open && !e.modifiers.alt) {
        (void)file_view_key(file_host.file_view, e.key, e.modifiers.shift);
      }
      continue;
    }
    if (formula_bar.name_box_list_open && e.kind == InputEvent::Kind::Key && e.pressed &&
        e.key == Key::Escape) {
      formula_bar.name_box_list_open = false;  // Escape closes the list of names
      continue;
    }
    // Only keys and text are held by an open popup. Wheel and pointer events go on to their own
    // branches below, where the popups are asked first as well.
    if (grid->popups.open && (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Text)) {
      // An open menu or list of the grid holds the keyboard.
      if (e.kind == InputEvent::Kind::Key && e.pressed) (void)grid::popups::popup_key(popup_parts_of(*this), e.key);
      if (e.kind == InputEvent::Kind::Text) (void)grid::popups::popup_text(popup_parts_of(*this), e.text);
      continue;
    }
    if (e.kind == InputEvent::Kind::Key && e.pressed &&
        grid::popups::auto_fill_key(popup_parts_of(*this), e.key, e.modifiers))
      continue;
    if (e.kind == InputEvent::Kind::Key && e.pressed &&
        quick_analysis::quick_analysis_key(chrome.quick_analysis, window, e.key))
      continue;
    if (e.kind == InputEvent::Kind::Touch) {
      // A touch event may give several pointer events or none. They take the same path as the
      // mouse, so every surface sees touch with the same order of precedence.
      std::vector<InputEvent> as_pointer;
      (void)grid::touch_input(grid_parts_of(*this), e, as_pointer);
      for (const InputEvent& p : as_pointer) pointer_input(p);
      continue;
    }
    if (e.kind == InputEvent::Kind::Wheel) {
      // Over an open menu or list the wheel is the popup's.
      if (!grid::popups::popup_wheel(popup_parts_of(*this), e) && !sheet_tab_menu_wheel(sheet_tab_parts_of(*this), e))
        (void)grid::wheel_input(grid_parts_of(*this), e);
      continue;
    }
    if (e.kind == InputEvent::Kind::PointerButton || e.kind == InputEvent::Kind::PointerMoved) {
      pointer_input(e);
      continue;
    }
    // From here to the cell editor, each test asks whether an editor owns the keyboard. The name
    // box comes before the text box and the cell draft, so text typed into an open name box cannot
    // end up in the sheet.
    if (sheet_tabs_keyboard(sheet_tab_parts_of(*this), e)) continue;
    if (page_layout::header_editor_input(grid_parts_of(*this), e)) continue;
    if (formula_bar.name_box_draft) {
      name_box_input(e);
      continue;
    }
    if (editing.text_box_edit) {
      text_box_input(TextBoxEditParts{*this, engine, editing, sheet_view, messages}, e);
      continue;
    }
    if (editing.cell_editor) {
      (void)formula_editor_input(formula_edit_parts_of(*this), e);
      continue;
    }
    if (e.kind == InputEvent::Kind::Text || e.kind == InputEvent::Kind::ImePreedit) {
      // Typing (or composing) over a cell starts its edit; a chord's text
      // and control characters do not.
      if (e.text.empty()) continue;
      // Works beside press_text_taken, which follows the order of events. This test looks at the
      // whole batch and so also drops the space of Shift+Space, which is_chord does not count, and
      // text that arrives ahead of its chord.
      if (e.kind == InputEvent::Kind::Text &&
          (batch_has_shortcut(events) || core::has_control_character(e.text)))
        continue;
      // The exchange uses up the mark on the first text after the toggle. A space is dropped,
      // while an "a" is typed as usual and the mark is still gone.
      if (e.kind == InputEvent::Kind::Text && std::exchange(space_toggled, false) && e.text == " ") continue;
      // While an object is selected the active cell is hidden: typing goes
      // into a selected text box's text and is dropped for anything else.
      if (sheet_view.selected_chart) {
        const TextBoxEditParts text_box{*this, engine, editing, sheet_view, messages};
        // When the selected object accepts text, the same event is passed on to the new editor, so
        // the character that opened it is not lost.
        if (e.kind == InputEvent::Kind::Text && begin_text_box_edit(text_box, *sheet_view.selected_chart)) {
          text_box_input(text_box, e);
        } else if (e.kind == InputEvent::Kind::Text) {
          // Remembers which object was selected when typing was dropped. begin_frame removes the
          // mark once the selection differs from it.
          editing.typing_dropped_at = sheet_view.selected_chart;
          window.repaint = true;
        }
        continue;
      }
      if (e.kind == InputEvent::Kind::Text) {
        begin_cell_edit(e.text, false);
      } else {
        // Composition begins with an empty draft, and the unfinished text then goes to the editor
        // as a preedit event. begin_cell_edit may refuse to open, for example with no active
        // sheet, so the editor is tested before use.
        begin_cell_edit(std::string(), false);
        if (editing.cell_editor) {
          editing.cell_editor->composing_for_grid = true;
          (void)formula_editor_input(formula_edit_parts_of(*this), e);
        }
      }
      continue;
    }
    if (e.kind != InputEvent::Kind::Key || !e.pressed) continue;
    // An armed Format Painter paints where a navigation key moves the selection.
    const std::optional<grid::input::SelectionSnapshot> painter =
        grid::input::painter_snapshot(grid_parts_of(*this), e);
    // A chord with the command key that nothing took is the ribbon's buttons' own.
    if (perform_key_action(shortcut_parts_of(*this), e.key, e.modifiers, e.physical,
                           batch_has_text(events)) ||
        perform_ribbon_shortcut(shortcut_parts_of(*this), e.key, e.modifiers)) {
      // Needed for shortcuts that is_chord does not cover. Alt+= left the flag false at the top of
      // the loop, and the "=" that follows would be typed into whatever the shortcut opened.
      press_text_taken = true;
    } else {
      // Space on a checkbox cell toggles it; the space it would type is not typed.
      space_toggled = grid::input::grid_key_input(grid_parts_of(*this), e) && e.key == Key::Space;
    }
    // Compares with the snapshot taken before the key was handled. The two calls have to stay on
    // either side of the handling, since the key may have moved the selection in between.
    grid::input::apply_format_painter_after_key(grid_parts_of(*this), painter);
  }
  // These steps run once per batch, after all its events, so they see the final drag, popup and
  // dialog state. Menus are closed before the hover is worked out, so that it does not rest on a
  // menu that has just gone.
  grid::input::grid_drag_frame(grid_parts_of(*this));
  grid::popups::take_popup_requests(popup_parts_of(*this));
  close_menus_under_new_dialog();
  grid::input::update_hover(grid_parts_of(*this), grid_covered_elsewhere(*this));
}

void GuiApp::close_menus_under_new_dialog() {
  // Kind and title together identify the dialog, and an empty string stands for none. Only a
  // change of this key closes menus, so a dialog that stays open does not repeat the work in each
  // frame.
  std::string now = dialog ? dialog->kind + "\n" + dialog->title : std::string();
  if (now == display.dialog_shown) return;
  // Stored even when the dialog has just closed. The key is then empty, so opening the same dialog
  // again counts as new and closes the menus again.
  display.dialog_shown = std::move(now);
  if (!dialog) return;
  chrome.sheet_tabs.menu.reset();
  chrome.sheet_tabs.sheet_list_open = false;
  formula_bar.name_box_list_open = false;
  if (grid) grid->popups.open.reset();
  window.repaint = true;
}

void GuiApp::end_frame(double now_ms, std::vector<ScreenshotImage> images) {
  control.injected_batch_in_frame = false;
  // A frame without a text caret keeps the last known position instead of clearing it.
  if (window.text_input_caret) display.input_method_caret = window.text_input_caret;
  // The box has been on top for this frame: from the next one on, Enter and Escape close it.
  if (messages.message_box) messages.message_box->on_top_a_frame = true;
  keep_screenshots_ticking(screenshots, window, now_ms);
  deliver_screenshots(screenshots, control.policy, now_ms, std::move(images));
  clock.frame_build_ms = now_ms - clock.frame_started_at;
  if (clock.last_frame_at > 0 && now_ms > clock.last_frame_at) {
    // A running average: nine tenths of the old rate plus a tenth of the new one, where 100 / ms
    // is a tenth of 1000 / ms. At 60 with a gap of 20 ms it becomes 54 + 5 = 59, and steady 20 ms
    // frames bring it towards 50. The test above keeps the first frame and a zero gap out of the
    // division.
    clock.frames_per_second = 0.9 * clock.frames_per_second + 100.0 / (now_ms - clock.last_frame_at);
  }
  clock.last_frame_at = now_ms;
  // Runs before the title is built, so a document that is no longer dirty after the save loses its
  // Edited mark in this same frame.
  run_auto_save(now_ms);
  std::string title;
  if (const engine::Document* doc = engine.active_document()) {
    title = doc->display_name();
    if (doc->is_dirty()) title += " \u2014 Edited";
  }
  if (title != display.window_title) {
    display.window_title = title;
    window.title = title;
  }
}

void GuiApp::run_auto_save(double now_ms) {
  // Open drafts hold back the save, as their text is not in the workbook yet. The wait must exceed
  // 2000 ms: after an attempt at 10000, a frame at 12000 still waits and one at 12001 may save.
  if (!session.auto_save || editing.cell_editor || editing.text_box_edit ||
      now_ms - session.auto_save_checked_at <= 2000)
    return;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || !doc->is_dirty() || !doc->path) return;
  const std::string& path = *doc->path;
  if (!has_xlsx_extension(path)) return;
  // Set only once a dirty document with a usable path was found, and before the outcome is known.
  // Clean frames do not restart the wait, so a change made long after the last attempt is saved in
  // the next frame that gets here, and a failure also counts as an attempt.
  session.auto_save_checked_at = now_ms;
  // A save that would cost the file what this window does not hold waits
  // for the user; a save that fails says why. Either way the switch goes
  // off, so that it never shows saving that does not happen.
  const std::vector<std::string> lost = engine::save_over_source_losses(*doc, path);
  if (!lost.empty()) {
    session.auto_save = false;
    messages.notice =
        Notice{auto_save_paused_text(*doc, lost, i18n::language_or_english(ui_state.language)), true, std::nullopt, false};
    return;
  }
  // Has to come before the save, so that the positions stored now are in place when file.save
  // runs.
  store_scroll_positions();
  const core::Result<JsonValue> saved = run_engine_command("file.save", JsonValue::object());
  if (!saved.ok()) {
    session.auto_save = false;
    messages.notice =
        Notice{"AutoSave is off: the workbook could not be saved. " + user_error_text(saved.error()), true, std::nullopt,
               false};
  }
}

std::string auto_save_paused_text(const engine::Document& doc, const std::vector<std::string>& lost,
                                  i18n::Language language) {
  const std::string file = doc.display_name();
  // With an encrypted source and a single loss, the message speaks of the password alone. With
  // more losses, or a source that is not encrypted, the general text is used. The caller passes a
  // list that is not empty.
  if (lost.size() == 1 && doc.source_encrypted)
    return "AutoSave is paused: " + file +
           " is encrypted, and saving over it would remove its password. Save the workbook under another name to "
           "keep that file as it is.";
  const std::string what = i18n::first_of_losses(language, lost);
  return "AutoSave is paused: saving over " + file + " would lose what YXO Sheets did not read from it (" + what +
         "). Save the workbook under another name to keep that file as it is.";
}

// ---------------------------------------------------------------- commands

core::Result<JsonValue> GuiApp::run_engine_command(std::string_view id, JsonValue params) {
  // Counts failed commands too. idle_signature mixes this number in, so a command sent straight to
  // engine::execute would leave that part of the signature unchanged.
  ++clock.engine_commands_run;
  return engine::execute(engine, id, std::move(params));
}

// Closing goes ahead when the user has already confirmed it or no cell draft is open. Otherwise
// the draft is stored first; if that fails, commit_cell_edit has put it back in the editor, and
// the prompt asks what to do with it while the close is refused.
bool GuiApp::allow_close() {
  if (session.close_confirmed || !editing.cell_editor) return true;
  if (commit_cell_edit(0, 0, false, false)) return true;
  open_invalid_draft_prompt(dialog_context_of(*this), "quit");
  return false;
}

void GuiApp::drain_host_requests() {
  for (engine::HostRequest& r : engine.take_host_requests()) {
    switch (r.kind) {
      case engine::HostRequest::Kind::OpenDialog:
        // Parameters that are not an object are replaced by an empty one, so run_command gets an
        // object in either case.
        run_command(r.name, r.params.is_object() ? r.params : JsonValue::object());
        break;
      case engine::HostRequest::Kind::Message:
        messages.message_box = MessageBox{"YXO Sheets", r.text.value_or("")};
        break;
      case engine::HostRequest::Kind::BeginEdit:
        if (const engine::Document* doc = engine.active_document()) {
          // The text arrives canonical; the user types in the interface's language.
          std::optional<std::string> text;
          if (r.text) {
            text = display_formula_input(*r.text, formula_language_for(ui_state.language), *doc->workbook,
                                         doc->workbook->active_sheet);
          }
          // With text the edit starts as typing over the cell; without it the cell's present
          // content opens in Edit mode. The text is moved, so it cannot be used after this call.
          begin_cell_edit(std::move(text), false);
        }
        break;
      case engine::HostRequest::Kind::OpenLink:
        if (host.open_link && r.text) host.open_link(*r.text);
        break;
      case engine::HostRequest::Kind::ExternalDataRequest:
        messages.message_box = MessageBox{"YXO Sheets", "No external data provider is connected."};
        break;
    }
  }
}

// ---------------------------------------------------------------- cell editing

void GuiApp::begin_cell_edit(std::optional<std::string> initial_text, bool in_formula_bar) {
  // Only one draft may be open at a time. Text left in a text box is stored first, and a failure
  // there stops the cell edit from starting, which keeps that text where the user can mend it.
  if (std::optional<std::string> error = commit_text_box_edit(*this, engine, editing)) {
    messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return;
  }
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return;
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet == nullptr) return;
  CellEditor ed;
  ed.sheet = wb.active_sheet;
  ed.row = doc->selection.active.row;
  ed.col = doc->selection.active.col;
  // A merged area is edited in its top-left cell.
  if (const std::optional<core::RangeRef> merge = sheet->merge_at(ed.row, ed.col)) {
    // With B2:D4 merged and C3 active, the draft belongs to B2. commit_cell_edit stores at the
    // draft's own row and column, so the correction has to be made here.
    ed.row = merge->start.row;
    ed.col = merge->start.col;
  }
  // A cell that holds a picture has no text to open, so editing its content is refused. Typing
  // over it is still allowed.
  const bool picture = sheet->cell_pictures.contains(core::CellRef{ed.row, ed.col});
  if (picture && !initial_text) return;
  // Given text, even an empty one as composition uses, means typing; no text at all means editing
  // what is there. The flag later chooses between Enter and Edit mode and decides whether
  // suggestions are looked up.
  ed.typing = initial_text.has_value();
  ed.formula_bar = in_formula_bar;
  // The language is kept with the draft. commit_cell_edit reads the text with this value, so a
  // change of interface language during the edit does not alter how the formula is understood.
  ed.formula_language = static_cast<std::uint8_t>(formula_language_for(ui_state.language));
  if (initial_text) {
    ed.text = std::move(*initial_text);
  } else if (const std::optional<model::CellView> cell = sheet->cell(ed.row, ed.col);
             cell && cell->has_formula()) {
    ed.text = display_formula_text(sheet->input_text_at(ed.row, ed.col),
                                   static_cast<formula::FormulaLanguage>(ed.formula_language), wb, ed.sheet);
  } else {
    // A plain value is shown in the form used for editing in the current region, not as its cell
    // format displays it. Formulas take the branch above, which translates them into the draft's
    // language.
    ed.text = model::cell_edit_text(wb, *sheet, ed.row, ed.col, ui_state.format_region);
  }
  // The caret is placed at the end and counted by char_count, not by the byte length of the UTF-8
  // text.
  ed.cursor = char_count(ed.text);
  editing.cell_editor = std::move(ed);
  editing.edit_mode = editing.cell_editor->typing ? EditMode::Enter : EditMode::Edit;
  // Typed text is completed at once: a column suggestion, or function names in a formula.
  if (editing.cell_editor->typing) editor_text_changed(formula_edit_parts_of(*this));
}

void GuiApp::refresh_suggestion() { gui::refresh_suggestion(editing, engine, ui_state); }

// Returns true when no draft is left open, including when there was none, and false when the draft
// went back to the editor with a message. Callers that go on to move the selection or open
// something else have to stop on false.
bool GuiApp::commit_cell_edit(int row_step, int col_step, bool array, bool fill_selection, bool tab_or_enter) {
  if (!editing.cell_editor) return true;
  // The draft is taken out before anything is checked, so the commands below run with no edit
  // open. From here on every failure has to return through send_back, or the user's text is lost.
  CellEditor ed = std::move(*editing.cell_editor);
  editing.cell_editor.reset();
  editing.edit_mode = EditMode::Ready;
  // The draft goes back to the editor when it cannot be stored.
  auto send_back = [this, &ed](std::string title, std::string text) {
    messages.message_box = MessageBox{std::move(title), std::move(text)};
    editing.cell_editor = std::move(ed);
    editing.edit_mode = EditMode::Edit;
    return false;
  };
  std::string typed = ed.text;
  // The suggestion counts only while the typed text is still its beginning, ignoring case. "ber"
  // with the suggestion "Berlin" stores "Berlin" in the suggestion's spelling, while "bex" stays
  // as typed.
  if (ed.suggestion) {
    const std::string lower = core::to_lower_full(*ed.suggestion);
    const std::string lower_typed = core::to_lower_full(typed);
    if (lower.compare(0, lower_typed.size(), lower_typed) == 0) typed = *ed.suggestion;
  }
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->sheet(ed.sheet) : nullptr;
  std::string input = typed;
  std::optional<std::string> number_format;
  if (doc != nullptr) {
    const CellInputTarget at{doc->workbook.get(), ed.sheet, ed.row, ed.col};
    core::Result<CanonicalInput> canonical = canonical_cell_input(
        typed, static_cast<formula::FormulaLanguage>(ed.formula_language), at, ui_state.format_region);
    // Text that cannot be turned into canonical input stops here, before validation or any
    // command, so the workbook is unchanged when the draft returns.
    if (!canonical.ok()) return send_back("YXO Sheets", canonical.error());
    input = std::move(canonical.value().input);
    number_format = std::move(canonical.value().number_format);
    if (sheet != nullptr) {
      if (std::optional<engine::ValidationFailure> failed =
              engine::validate_input_at(*doc->workbook, ed.sheet, ed.row, ed.col, input)) {
        // Only the Stop style refuses the input. For the other styles the message appears as a
        // toast and the value is still stored below.
        if (failed->rule.error_style == model::ErrorStyle::Stop) {
          return send_back(failed->rule.error_title.empty() ? "YXO Sheets" : failed->rule.error_title,
                           failed->message);
        }
        messages.toast = std::make_pair(failed->message, clock.last_frame_at);
      }
    }
  }
  // Emptying a cell that had content goes on, since that is a real change. An empty draft over an
  // empty cell ends here, before any command runs and before the selection would move. Filling a
  // selection or entering an array is exempt from this shortcut.
  if (!fill_selection && !array && input.empty() &&
      (sheet == nullptr || sheet->input_text_at(ed.row, ed.col).empty())) {
    return true;  // nothing typed over nothing
  }
  // A formula pointed on another sheet is stored where its edit began,
  // and that sheet shows again.
  if (doc != nullptr && sheet != nullptr && doc->workbook->active_sheet != ed.sheet) {
    // The sheet has to be active before cell.set runs, because its parameters name a cell but no
    // sheet. A failure sends the draft back before anything is stored.
    JsonValue back = JsonValue::object();
    back.set("sheet", ed.sheet);
    const core::Result<JsonValue> shown = run_engine_command("sheet.activate", std::move(back));
    if (!shown.ok()) return send_back("YXO Sheets", user_error_text(shown.error()));
  }
  JsonValue params = JsonValue::object();
  core::Result<JsonValue> done = core::make_error("");
  // Filling writes the same input to the selection and passes neither a cell nor a number format.
  // The placeholder error above is overwritten on both branches.
  if (fill_selection) {
    params.set("input", input);
    done = run_engine_command("range.fill", std::move(params));
  } else {
    params.set("array", array);
    params.set("cell", core::CellRef{ed.row, ed.col}.to_a1());
    params.set("input", input);
    // A null here means that the typed text brought no number format of its own.
    params.set("numberFormat", number_format ? JsonValue(*number_format) : JsonValue());
    done = run_engine_command("cell.set", std::move(params));
  }
  if (!done.ok()) return send_back("YXO Sheets", user_error_text(done.error()));
  if (row_step != 0 || col_step != 0) move_after_commit(row_step, col_step, tab_or_enter);
  // Comes last, after the move, because a request raised by the command may open a new edit, and
  // begin_cell_edit takes the cell that is active at that moment.
  drain_host_requests();
  return true;
}

void GuiApp::move_after_commit(int row_step, int col_step, bool tab_or_enter) {
  const engine::Document* now = engine.active_document();
  JsonValue p = JsonValue::object();
  if (now != nullptr && !now->selection.is_single_cell()) {
    // Inside a larger selection the step only gives a direction. Enter, with steps 1 and 0, goes
    // forward and not by row; Shift+Tab, with 0 and -1, goes backward by row. The selection itself
    // is kept.
    p.set("byRow", col_step != 0);
    p.set("forward", row_step > 0 || col_step > 0);
    (void)run_engine_command("selection.next", std::move(p));
  } else if (tab_or_enter && (row_step == 0) != (col_step == 0) && std::abs(row_step + col_step) == 1) {
    tab_or_enter_move(col_step != 0, row_step + col_step > 0);
  } else {
    p.set("dc", col_step);
    p.set("dr", row_step);
    (void)run_engine_command("selection.move", std::move(p));
  }
  sheet_view.scroll_to_active = true;
}

// Lets Enter return to the column where a row of Tabs began. Typing in B2, Tab to C2, Tab to D2
// and Enter goes to B3: the first Tab records column B, the second keeps it, and Enter uses it up.
// Another Enter then simply goes down to B4.
void GuiApp::tab_or_enter_move(bool tab, bool forward) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return;
  const core::CellRef from = doc->selection.active;
  const std::uint64_t document = doc->id;
  const std::uint32_t sheet = doc->workbook->active_sheet;
  std::optional<EditSession::TabRun> run = std::move(editing.tab_run);
  editing.tab_run.reset();
  // The run holds only if the selection is still where the last Tab put it, in the same document
  // and sheet. Clicking elsewhere in between breaks it, and the next Tab starts a new run from its
  // own column.
  const bool continues = run && run->document == document && run->sheet == sheet && run->landed == from;
  if (!tab && forward && continues && run->start_col != from.col) {
    // The row below the one typed (below a merged cell's last row), past hidden rows.
    const model::Sheet* s = doc->workbook->sheet(sheet);
    std::uint32_t row = from.row;
    if (s != nullptr) {
      if (const std::optional<core::RangeRef> merge = s->merge_at(from.row, from.col)) row = merge->end.row;
      // The row is raised before the first test, so the search begins below the cell or its merged
      // area. With rows 3 and 4 hidden, an edit in row 2 lands in row 5. If no visible row is
      // left, the plain move below is made instead.
      do {
        ++row;
      } while (row < core::kMaxRows && s->row_hidden(row));
    }
    if (row < core::kMaxRows) {
      JsonValue at = JsonValue::object();
      at.set("cell", core::CellRef{row, static_cast<std::uint32_t>(run->start_col)}.to_a1());
      (void)run_engine_command("selection.set", std::move(at));
      return;
    }
  }
  JsonValue p = JsonValue::object();
  p.set("dc", tab ? (forward ? 1 : -1) : 0);
  p.set("dr", tab ? 0 : (forward ? 1 : -1));
  (void)run_engine_command("selection.move", std::move(p));
  if (!tab) return;
  // The active cell is read again after the move, because the landing cell is what the next call
  // compares with. Working it out from the step would be wrong where the move skips cells or stops
  // at the edge.
  const engine::Document* now = engine.active_document();
  if (now == nullptr) return;
  editing.tab_run = EditSession::TabRun{document, sheet, continues ? run->start_col : static_cast<std::int64_t>(from.col),
                                        now->selection.active};
}

void GuiApp::cancel_cell_edit() { drop_cell_edit(editing); }

// ---------------------------------------------------------------- per-sheet helpers

void GuiApp::name_box_input(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Text) {
    // The first text replaces the shown name or address, and later text is added. Backspace also
    // ends the fresh state, so the user can shorten the old text and go on from there. The caller
    // makes sure that a draft exists.
    if (formula_bar.name_box_fresh) formula_bar.name_box_draft->clear();
    formula_bar.name_box_fresh = false;
    *formula_bar.name_box_draft += e.text;
    return;
  }
  if (e.kind != InputEvent::Kind::Key || !e.pressed) return;
  if (e.key == Key::Backspace && !formula_bar.name_box_draft->empty()) {
    // Steps back over UTF-8 continuation bytes, so that a whole character is removed. For "é",
    // stored as C3 A9, the cut moves from A9 to C3 and both bytes go; a single byte would leave
    // broken text.
    std::size_t cut = formula_bar.name_box_draft->size() - 1;
    while (cut > 0 && (static_cast<unsigned char>((*formula_bar.name_box_draft)[cut]) & 0xC0) == 0x80) --cut;
    formula_bar.name_box_draft->erase(cut);
    formula_bar.name_box_fresh = false;
  } else if (e.key == Key::Enter) {
    // The text is taken out and the field closed before it is submitted, so the box shows the
    // selection again whether or not the command succeeds.
    const std::string text = std::move(*formula_bar.name_box_draft);
    formula_bar.name_box_draft.reset();
    submit_name_box(text);
  } else if (e.key == Key::Escape || e.key == Key::Tab) {
    formula_bar.name_box_draft.reset();
  }
}

bool GuiApp::is_existing_name(std::string_view text) const {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return false;
  const model::Workbook& wb = *doc->workbook;
  // Tables count as names too, so typing a table's name goes to it instead of trying to define a
  // new name.
  return wb.defined_name(text, wb.active_sheet) != nullptr || wb.table_by_name(text).has_value();
}

void GuiApp::submit_name_box(std::string_view typed) {
  const std::string text(core::trim_white_space(typed));
  // Nothing typed, or the text the box already shows, does nothing. Otherwise pressing Enter on an
  // untouched field would run a needless command.
  if (text.empty() || text == name_box_text()) return;
  const std::size_t bang = text.rfind('!');
  const std::string_view ref =
      bang == std::string::npos ? std::string_view(text) : std::string_view(text).substr(bang + 1);
  JsonValue p = JsonValue::object();
  engine::CommandResult<JsonValue> done = engine::CommandError::failed("");
  // Only the part after the last "!" is tested as an address, but the whole text is sent.
  // "Sheet2!B4" tests B4 and goes to Sheet2!B4. Text that is neither an address nor a known name,
  // such as a new "Total", becomes a name for the selection.
  if (core::RangeRef::parse_a1(ref) || is_existing_name(text)) {
    p.set("reference", text);
    done = run_action("edit.goTo", std::move(p));
  } else {
    p.set("name", text);
    done = run_action("formulas.defineName", std::move(p));
  }
  if (!done.ok()) messages.message_box = MessageBox{"YXO Sheets", user_error_text(done.error().text())};
  sheet_view.scroll_to_active = true;
}

std::optional<Rect> GuiApp::name_box_arrow() const {
  if (!formula_bar.name_box_area) return std::nullopt;
  const Rect& box = *formula_bar.name_box_area;
  const float pt = formula_bar.points;
  // The arrow lies inside the box at its right end. With a box from 0 to 100 and one pixel to the
  // point it covers 84 to 98, which leaves 2 points at the edge. pointer_input tests it before the
  // rest of the box.
  return Rect{box.x + box.w - 16 * pt, box.y + 4 * pt, 14 * pt, 16 * pt};
}

std::optional<Rect> GuiApp::name_box_list_rect() const {
  if (!formula_bar.name_box_area) return std::nullopt;
  const Rect& box = *formula_bar.name_box_area;
  // At least one row is kept, so an empty list still has an area. A press there only closes the
  // list.
  const std::size_t rows = std::max<std::size_t>(name_box_names().size(), 1);
  const float pt = formula_bar.points;
  return Rect{box.x, box.y + box.h + 2 * pt, std::max(box.w, kNameBoxListWidth * pt),
              static_cast<float>(rows) * name_box_list_row()};
}

float GuiApp::name_box_list_row() const { return kNameBoxListRow * formula_bar.points; }

// The order is that of the workbook's names. pointer_input turns a row number into an index into
// this list, so what is drawn has to use the same list and order.
std::vector<std::string> GuiApp::name_box_names() const {
  std::vector<std::string> names;
  if (const engine::Document* doc = engine.active_document()) {
    for (const model::DefinedName& name : doc->workbook->names) {
      if (is_listed_name(name)) names.push_back(name.name);
    }
  }
  return names;
}

std::vector<std::pair<FormulaBarButton, Rect>> GuiApp::formula_bar_buttons() const {
  std::vector<std::pair<FormulaBarButton, Rect>> buttons;
  // Empty until both areas have been laid out, so no button can be pressed before then.
  if (!formula_bar.name_box_area || !formula_bar.area) return buttons;
  // After the name box and 4 points of space, 4 points apart, on the
  // name box's middle; the expand button 4 points after the formula box.
  const Rect& box = *formula_bar.name_box_area;
  const float pt = formula_bar.points;
  // With a name box from 10 to 110 and one pixel to the point, x is 118: Cancel covers 118 to 140,
  // Enter 144 to 166 and the function button 170 to 196. The same rectangles decide where a press
  // lands.
  const float x = box.x + box.w + 8 * pt;
  const float y = box.y + (box.h - 22 * pt) / 2;
  buttons.emplace_back(FormulaBarButton::Cancel, Rect{x, y, 22 * pt, 22 * pt});
  buttons.emplace_back(FormulaBarButton::Enter, Rect{x + 26 * pt, y, 22 * pt, 22 * pt});
  buttons.emplace_back(FormulaBarButton::InsertFunction, Rect{x + 52 * pt, y, 26 * pt, 22 * pt});
  const Rect& bar = *formula_bar.area;
  buttons.emplace_back(FormulaBarButton::Expand, Rect{bar.x + bar.w + 4 * pt, y, 20 * pt, 22 * pt});
  return buttons;
}

void GuiApp::press_formula_bar_button(FormulaBarButton button) {
  switch (button) {
    case FormulaBarButton::Cancel:
      // Without an open draft both this button and Enter do nothing. Enter stores without a step,
      // so the selection stays on the edited cell.
      if (editing.cell_editor) cancel_cell_edit();
      return;
    case FormulaBarButton::Enter:
      if (editing.cell_editor) (void)commit_cell_edit(0, 0, false, false);
      return;
    case FormulaBarButton::InsertFunction:
      run_command("insertFunction", JsonValue::object());
      return;
    case FormulaBarButton::Expand:
      ui_state.formula_bar_expanded = !ui_state.formula_bar_expanded;
      return;
  }
}

void GuiApp::choose_name_box_entry(std::string_view name) {
  JsonValue p = JsonValue::object();
  p.set("reference", std::string(name));
  (void)run_action("edit.goTo", std::move(p));
  sheet_view.scroll_to_active = true;
}

// Tries three answers in turn: a listed name that covers exactly the selected range, the size of
// the range during a drag, and the address of the active cell. submit_name_box compares with this
// text to notice an unchanged field.
std::string GuiApp::name_box_text() const {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {};
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  // A selection still being dragged is not in the document yet, so its pending range is used when
  // there is one. The box then follows the drag.
  const std::optional<engine::Selection> pending = grid::input::shown_pending_selection(*grid);
  const core::RangeRef primary = pending ? pending->primary_range() : doc->selection.primary_range();
  for (const model::DefinedName& name : wb.names) {
    if (!is_listed_name(name)) continue;
    std::string formula;
    // The name's formula is reduced to a bare address: "='My Sheet'!$B$2:$C$3" loses the dollar
    // signs and the equals sign, then splits into My Sheet and B2:C3. The quotes have to go
    // because the sheet's own name has none.
    for (char c : name.formula) {
      if (c != '$') formula += c;
    }
    if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
    std::string sheet_name;
    std::string ref = formula;
    if (const std::size_t bang = formula.find('!'); bang != std::string::npos) {
      sheet_name = formula.substr(0, bang);
      ref = formula.substr(bang + 1);
      if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
        sheet_name = sheet_name.substr(1, sheet_name.size() - 2);
      }
    }
    // A reference without a sheet is compared on whichever sheet is active. One with a sheet
    // counts only on that sheet, with ASCII letter case ignored.
    if (!sheet_name.empty() && (sheet == nullptr || !core::equals_ascii_ci(sheet_name, sheet->name)))
      continue;
    // Names that hold a constant or a calculation do not parse as a range and are passed over.
    // Both corners must match, so a name for B2:C3 is not shown for B2 alone.
    const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(ref);
    if (range && range->start == primary.start && range->end == primary.end) return name.name;
  }
  // Both ends belong to the range, hence the 1. Dragging over B2:D5 gives 4 rows and 3 columns,
  // shown as "4R x 3C".
  const std::uint32_t rows = primary.end.row - primary.start.row + 1;
  const std::uint32_t cols = primary.end.col - primary.start.col + 1;
  if (sheet_view.drag_selecting && (rows > 1 || cols > 1)) {
    return std::to_string(rows) + "R x " + std::to_string(cols) + "C";
  }
  return doc->selection.active.to_a1();
}

std::optional<Rect> GuiApp::cell_screen_rect(std::uint32_t row, std::uint32_t col) const {
  // The page view places cells by its own layout, so the grid's viewport must not be used for it.
  // In either view an empty result means that the cell has no place on the screen, and
  // cell_screen_center passes that on.
  if (page_layout::page_layout_shown(engine, page_layout.get())) {
    const std::optional<page_layout::PageCellBox> box = page_layout::page_cell_box(engine, page_layout.get(), row, col);
    if (!box) return std::nullopt;
    return Rect{box->cell.left, box->cell.top, box->cell.width(), box->cell.height()};
  }
  const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(*this));
  if (!v) return std::nullopt;
  const engine::Document* doc = engine.active_document();
  const view::RectF r = v->mirror_rect(v->cell_or_merge_rect(*doc->workbook->active(), row, col));
  return Rect{r.left, r.top, r.width(), r.height()};
}

std::optional<core::CellRef> GuiApp::cell_at(float x, float y) const {
  return page_layout::cell_at_point(sheet_view_parts_of(*this), x, y);
}

std::optional<std::pair<float, float>> GuiApp::cell_screen_center(std::uint32_t row,
                                                                  std::uint32_t col) const {
  const std::optional<Rect> r = cell_screen_rect(row, col);
  if (!r) return std::nullopt;
  return std::make_pair(r->x + r->w / 2, r->y + r->h / 2);
}

// Folds the state that matters for idleness into one number, so two moments can be compared
// without keeping a copy. Each value is xored in and then multiplied, which makes the order count
// as well. State that is not mixed in can change without altering the result.
std::uint64_t GuiApp::idle_signature() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(clock.engine_commands_run);
  mix(engine.documents().size());
  if (const engine::Document* doc = engine.active_document()) {
    mix(doc->id);
    mix(doc->revision);
    // The address is mixed in beside the revision, so a workbook object that was exchanged for
    // another at the same revision still shows as a change.
    mix(reinterpret_cast<std::uintptr_t>(doc->workbook.get()));
    mix(doc->selection.active.row);
    mix(doc->selection.active.col);
    mix(doc->selection.ranges.size());
  }
  const auto [sx, sy] = active_sheet_scroll();
  // Keeps sixteenths of a scroll unit. 10.5 gives 168 and so does 10.52, so tiny movements do not
  // count as a change.
  mix(static_cast<std::uint64_t>(sx * 16));
  mix(static_cast<std::uint64_t>(sy * 16));
  // The width sits above the low 20 bits and the height within them, so 1280 by 720 and 720 by
  // 1280 give different values.
  mix(static_cast<std::uint64_t>(display.window_size.first) << 20 |
      static_cast<std::uint64_t>(display.window_size.second));
  mix(dialog.has_value());
  mix(messages.message_box.has_value());
  // The added 1 tells an empty notice from none: none gives 0, an empty one 1 and three characters
  // 4. Only the length is used, so a text replaced by another of equal length is not noticed. The
  // File view and the cell draft are mixed in the same way.
  mix(messages.notice ? messages.notice->text.size() + 1 : 0);
  mix(messages.toast.has_value());
  mix(file_host.backstage ? file_host.backstage->size() + 1 : 0);
  mix(editing.cell_editor ? editing.cell_editor->text.size() + 1 : 0);
  mix(editing.text_box_edit.has_value());
  mix(ui_state.grid_scale);
  mix(display.toolkit_dark.value_or(false));
  return h;
}

// Covers unread requests, injected batches that still wait for their frame, and screenshot replies
// still owed. Any one of them needs further frames even when the window itself brings no input.
bool GuiApp::control_work_waiting() const {
  return (control.requests != nullptr && control.requests->has_waiting()) ||
         !control.injected_input.empty() || !screenshots.replies.empty();
}

// The values are matched to the bundle's members by position, here and in the other functions of
// this kind that name no members. A change of the struct's member order has to be repeated here.
grid::popups::PopupParts popup_parts_of(GuiApp& app) {
  return grid::popups::PopupParts{
      app, sheet_view_parts_of(app), app.sheet_view, app.editing, app.display, app.window, app.messages};
}

grid::popups::PopupScene popup_scene_of(const GuiApp& app) {
  return grid::popups::PopupScene{sheet_view_parts_of(app), app.display, app.editing, app};
}

AccessibleScene accessible_scene_of(const GuiApp& app) {
  // Passes the popups only when there is a grid, and hands over the grid as a pointer that may be
  // null. Code that reads the scene has to test both.
  return AccessibleScene{.engine = app.engine,
                         .ui_state = app.ui_state,
                         .display = app.display,
                         .grid = app.grid.get(),
                         .editing = app.editing,
                         .dialog = app.dialog,
                         .messages = app.messages,
                         .ribbon = app.chrome.ribbon,
                         .sheet_tabs = app.chrome.sheet_tabs,
                         .file_host = app.file_host,
                         .panes = app.panes,
                         .sheet_view = app.sheet_view,
                         .actions = action_scene_of(app),
                         .grid_has_keyboard = grid_holds_keyboard(app),
                         .popups = app.grid ? std::optional(popup_scene_of(app)) : std::nullopt};
}

AccessibilityLayer& accessibility_layer_of(GuiApp& app) {
  // Created on first use and then kept by the app, so later calls return the same layer with its
  // state.
  if (!app.accessibility) app.accessibility = std::make_shared<AccessibilityLayer>();
  return *app.accessibility;
}

AccessRequestParts access_request_parts_of(GuiApp& app) {
  return AccessRequestParts{app,          app.engine, app.grid != nullptr, app.display.window_size,
                            app.control.injected_input, accessibility_layer_of(app)};
}

void publish_accessibility(GuiApp& app, float window_x, float window_y, bool active) {
  // The result is kept until the next begin_frame, which uses it to decide whether the grid builds
  // its accessibility data.
  app.display.accessibility_read =
      publish_accessibility(accessible_scene_of(app), access_request_parts_of(app), window_x, window_y, active);
}

ShortcutParts shortcut_parts_of(GuiApp& app) {
  return ShortcutParts{app, app.engine, app.sheet_view, app.ui_state, app.messages};
}

FormulaEditParts formula_edit_parts_of(GuiApp& app) {
  return FormulaEditParts{app, app.engine, app.editing, app.sheet_view, app.ui_state, app.host};
}

SheetTabParts sheet_tab_parts_of(GuiApp& app) {
  // The frame's start time is handed over with the references, so a bundle made before begin_frame
  // stamps the clock carries the previous frame's time.
  return SheetTabParts{app, app.engine, app.chrome.sheet_tabs, app.editing, app.display, app.clock.frame_started_at};
}

StatusBarParts status_bar_parts_of(GuiApp& app) {
  // Dereferences the grid, so it needs one to exist. The constructor makes it.
  return StatusBarParts{app.chrome.status_bar, app, app.engine, *app.grid, app.ui_state, app.host};
}

}  // namespace tabloom::gui
