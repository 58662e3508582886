// The File view's state: its pages, what one opening keeps (drafts, the
// chosen types and scopes, the print preview and the recent files' times),
// and the calculation drafts, which belong to a workbook and outlive the
// view. Toolkit-free; the application object holds it and the shell draws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/internal/rect.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::gui {

struct PreviewSheet;  // a previewed sheet prepared for painting (print_page.cpp)
struct PreviewJob;    // a page list being laid out on a worker (print_page.cpp)

enum class BackstagePage : std::uint8_t { Home, New, Open, Info, SaveAs, Print, Export, Options };
inline constexpr std::size_t kBackstagePageCount = 8;

// "home", "new", "open", "info", "saveAs", "print", "export", "options".
std::string_view page_key(BackstagePage page);
// "Home", "New", ... (English, translated where shown).
std::string_view page_label(BackstagePage page);
// The first page whose key equals the text exactly, case included.
std::optional<BackstagePage> page_from_key(std::string_view key);

// A file's modification time as the recent list's scan found it: seconds
// since 1970, or none when it could not be read.
using FileTime = std::optional<double>;

// The recent list's times, shared with the scan thread behind the lock.
struct RecentTimes {
  std::vector<std::string> requested;  // the paths the last scan was started for
  struct Shared {
    std::mutex lock;
    std::map<std::string, FileTime> times;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

// What the print preview was asked for; a change of any field asks again.
struct PreviewKey {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  bool entire_workbook = false;
  bool fit_to_page = false;
  bool operator==(const PreviewKey&) const = default;
};
struct PreviewCache {
  PreviewKey key;
  core::json::JsonValue result;  // null when the preview failed
};
// Lays out the page list of a workbook snapshot for a key, off the
// interface thread: {"pages": n, "pageList": [...]}.
using PreviewLayout = std::function<core::json::JsonValue(const model::Workbook&, const PreviewKey&)>;

// One thing the view drew that a person (or a test) can press: a
// navigation entry, a tile, a row. Kept for the accessibility layer and
// the control channel's report.
struct FileViewItem {
  std::string id;     // "nav:info", "tile:blank", "recent:0" ...
  std::string label;  // as shown
  Rect rect;
  bool selected = false;
};

// What one opening of the File view keeps; a fresh one each time it opens.
struct FileViewState {
  std::array<std::string, 6> property_drafts;
  // The property field that held the keyboard in the last frame, if any.
  std::optional<std::size_t> focused_property;
  std::string custom_list_text;
  std::size_t custom_list_index = 0;
  bool custom_list_loaded = false;
  RecentTimes recent_times;
  std::optional<PreviewCache> preview_cache;  // the last list that arrived, shown until the next one
  std::shared_ptr<PreviewJob> preview_job;    // the list being laid out for the current key
  PreviewLayout preview_layout;              // none: the engine's print layout
  std::shared_ptr<const PreviewSheet> preview_sheet;  // kept per document revision and sheet
  std::size_t preview_page = 0;
  bool print_entire_workbook = false;
  bool print_fit_to_page = false;
  // The pages to print, from 1; 0 is the first (or the last) page there is.
  std::uint32_t print_first_page = 0;
  std::uint32_t print_last_page = 0;
  std::string save_as_type = "xlsx";
  // The workbook "Close" asked about saving: once it is closed, so is the view.
  std::optional<std::uint64_t> closing_document;
  // Drawn by the last frame.
  std::vector<FileViewItem> items;
  // The item the keyboard is on (drawn with a focus ring), and the one
  // Enter or Space pressed, which the next frame carries out as a click.
  std::optional<std::string> focused;
  std::optional<std::string> activated;
};

// The text being typed into Maximum Iterations and Maximum Change: it
// belongs to the workbook it was typed for, so another workbook never
// receives it.
struct CalculationDrafts {
  std::uint64_t document = 0;
  std::optional<std::string> max_iterations;
  std::optional<std::string> max_change;
};

// What the user asked of the File view in one frame, applied at its end.
struct FileViewNav {
  bool close = false;
  std::optional<BackstagePage> go_to;
};

}  // namespace tabloom::gui
