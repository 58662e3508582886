// A document: one workbook as a shared snapshot handle with its selection,
// calculation state and undo history, where it was read from and how it is
// saved back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/selection.h"
#include "engine/unlocked_ranges.h"
#include "model/workbook.h"

namespace tabloom::calc {
struct CalcState;
}  // namespace tabloom::calc

namespace tabloom::engine {

// A document's calculation state (calc/state.h), held by pointer so that
// what reads a document need not parse the evaluation machinery. It always
// holds a state, except after being moved from; a copy is a copy of the
// state.
class DocumentCalc {
 public:
  DocumentCalc();
  explicit DocumentCalc(calc::CalcState state);
  DocumentCalc(const DocumentCalc& other);
  DocumentCalc(DocumentCalc&& other) noexcept;
  DocumentCalc& operator=(const DocumentCalc& other);
  DocumentCalc& operator=(DocumentCalc&& other) noexcept;
  ~DocumentCalc();

  calc::CalcState& operator*() { return *state_; }
  const calc::CalcState& operator*() const { return *state_; }
  calc::CalcState* operator->() { return state_.get(); }
  const calc::CalcState* operator->() const { return state_.get(); }

 private:
  std::unique_ptr<calc::CalcState> state_;
};

struct Document {
  DocumentCalc calc;
  Selection selection;
  std::vector<UndoEntry> undo;
  std::vector<UndoEntry> redo;
  std::string name;
  // One saved selection per sheet position, for switching sheets.
  std::vector<Selection> sheet_selections;
  // Edit ranges unlocked with their password while the document is open.
  UnlockedEditRanges unlocked_edit_ranges;
  std::optional<std::string> path;
  // Where `path` led when the document was made; saving refuses a path that now leads elsewhere.
  std::optional<std::filesystem::path> file_target;
  // The key of the codec row that saves back to `path` when its extension names no format.
  std::optional<std::string> save_format;
  WorkbookRef workbook;
  WorkbookRef saved_workbook;
  std::uint64_t revision = 1;
  std::uint64_t id = 0;
  bool scripts_trusted = true;
  // The file this workbook was read from when its open had to skip damaged
  // content, and what was skipped: saving over that file is refused unless
  // the caller asks for it, since the salvaged copy would replace the whole.
  std::optional<std::filesystem::path> salvaged_from;
  std::vector<std::string> salvage_losses;
  // The file the workbook was read from, resolved, and what a save over it
  // would remove from it: the content its reader skipped, dropped or kept
  // only as values (see save_over_source_losses), and its password when it
  // was encrypted. Such a save is refused unless the caller asks for it.
  std::optional<std::filesystem::path> source_file;
  std::vector<std::string> unkept_content;
  bool source_encrypted = false;

  // A workbook made in memory, or opened and to be recalculated whole.
  static Document make_new(model::Workbook workbook, std::optional<std::string> path, std::string name);
  // A workbook just read from a file, keeping its stored results where it can.
  static Document open(model::Workbook workbook, std::optional<std::string> path, std::string name);

  // The file name of the path, else the own name.
  std::string display_name() const;
  // The current snapshot is not the one last opened or saved (handle identity).
  bool is_dirty() const { return workbook != saved_workbook; }
  void activate_sheet(std::uint64_t target);
  struct SheetView {
    std::uint64_t sheet;
    std::uint32_t top_row;
    std::uint32_t left_col;
  };
  void store_view_state(const std::vector<SheetView>& views);
  // Installs a new snapshot made from the current one; a clean document
  // stays clean (for changes of view state only).
  void install_view_change(model::Workbook workbook);
};

// The saved selection of a sheet of the workbook, else A1.
Selection saved_selection_of(const model::Workbook& workbook, std::uint64_t sheet);

}  // namespace tabloom::engine
