// The in-place edit of a text box's text: begun from the grid, stored as one
// shape.setText when it changed, or dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/types.h"

namespace tabloom::model {
struct Anchor;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct EditSession;
struct InputEvent;
struct Rect;
struct SheetViewRequests;
struct UserMessages;
struct WindowRequests;

inline constexpr const char* kTextBoxTitle = "Text Box";

// What opening, typing into and storing a text box's edit reads and
// changes: the program's calls, the engine, the edit session, the sheet
// view's selection and the message box.
struct TextBoxEditParts {
  AppCommands& commands;
  const engine::Engine& engine;
  EditSession& editing;
  SheetViewRequests& sheet_view;
  UserMessages& messages;
};

// Opens the edit of the text box `shape_id` on the active sheet, after
// storing any open cell draft or text-box edit; false when nothing opened.
bool begin_text_box_edit(const TextBoxEditParts& p, std::uint32_t shape_id);
// Ends the open edit, writing its text when it changed; on an error the
// edit stays open and the error text is returned.
std::optional<std::string> commit_text_box_edit(AppCommands& commands, const engine::Engine& engine,
                                                EditSession& editing);
void cancel_text_box_edit(EditSession& editing);
// Ends, silently, an edit on the active sheet whose text box is gone (deleted
// or no longer a text box); true when it did.
bool drop_edit_of_missing_text_box(EditSession& editing, const engine::Engine& engine);
// An edit is open for that shape on the active sheet.
bool is_editing_text_box(const EditSession& editing, const engine::Engine& engine, std::uint32_t shape_id);
// The most a text box holds, in UTF-16 units as the workbook counts them.
inline constexpr std::size_t kTextBoxMostUnits = 32'767;
// The part of `typed` that fits after `text` within that limit, cut
// between characters (a character past the basic plane takes two units).
std::string_view text_box_room_for(std::string_view text, std::string_view typed);
// A key or text while a text box is edited (typing stops at the limit): Escape drops the edit,
// Ctrl+Enter stores it (a failure in the "Text Box" message box), Enter
// breaks the line; Ctrl+S saves the workbook (Ctrl+Shift+S: Save As)
// without typing anything.
void text_box_input(const TextBoxEditParts& p, const InputEvent& e);

// The editor's text size: 14 × the viewport's zoom.
float text_box_editor_font_size(float zoom);

}  // namespace tabloom::gui
