// Font families for cells and font pickers: the installed list (set once by
// the scan), the picker list, face choice, registration and the loaded set.
#include "gui/chrome/fonts/internal/font_registry.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "core/unicode.h"
#include "platform/files.h"
#include "platform/font_list.h"

namespace tabloom::gui {

namespace {

// Holds the process-wide font lists and turns font names into faces, keys and entries of the
// toolkit's font definitions. A detached thread scans the installed fonts once and publishes the
// list through an atomic pointer; until then readers get null and answer with built-in names or
// nothing. Registration picks a face for each of four styles, reads the files and adds families
// under "fnt:" keys, within limits for workbook fonts. The loaded names, the glyph status and the
// missing characters each sit behind a mutex of their own.
std::once_flag g_installed_once;
std::atomic<const std::vector<FontFamily>*> g_installed{nullptr};
std::once_flag g_scan_started;
std::mutex g_loaded_mutex;
// Who waits for the scan's end (the window, to draw again).
std::mutex g_scan_waiters_mutex;
std::vector<std::function<void()>> g_scan_waiters;
std::set<std::string> g_loaded;

bool less_ignoring_case(const std::string& a, const std::string& b) {
  return core::to_lower_full(a) < core::to_lower_full(b);
}

bool face_is_bold(const FontFace& f) { return f.weight >= 600; }

std::vector<FontFamily> group_faces(std::vector<platform::InstalledFace> faces) {
  // The map joins faces that share an exact family name and leaves the families sorted by it;
  // names that differ in case stay separate here.
  std::map<std::string, FontFamily> by_name;
  for (platform::InstalledFace& f : faces) {
    FontFamily& family = by_name[f.family];
    family.name = f.family;
    // A negative face index is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number.
    family.faces.push_back(
        FontFace{std::move(f.path), static_cast<std::uint32_t>(std::max(f.index, 0)), f.weight, f.italic});
  }
  std::vector<FontFamily> out;
  out.reserve(by_name.size());
  for (auto& entry : by_name) out.push_back(std::move(entry.second));
  return out;
}

}  // namespace

const std::vector<std::string>& builtin_font_names() {
  static const std::vector<std::string> kNames = {
      "Aptos",    "Aptos Narrow", "Arial",           "Calibri",      "Cambria",   "Candara",
      "Consolas", "Courier New",  "Garamond",        "Georgia",      "Helvetica", "Helvetica Neue",
      "Segoe UI", "Tahoma",       "Times New Roman", "Trebuchet MS", "Verdana"};
  return kNames;
}

void set_installed_font_families(std::vector<FontFamily> families) {
  // The first list stays for good: a later call changes nothing, so pointers already handed out
  // keep pointing at the same families.
  std::call_once(g_installed_once, [&families] {
    // Kept for the life of the process: readers hold plain pointers.
    static const std::vector<FontFamily> kept = std::move(families);
    // The release store pairs with the acquire loads below: a thread that sees the pointer also
    // sees the finished list.
    g_installed.store(&kept, std::memory_order_release);
  });
}

void start_font_scan(std::function<void()> on_done) {
  if (on_done) {
    std::unique_lock<std::mutex> lock(g_scan_waiters_mutex);
    // Tested under the waiters' lock. The scan publishes its list before it takes this lock to
    // empty the queue, so a callback either finds the scan done or is queued in time to be run;
    // without the lock it could be queued after the swap and never called.
    if (font_scan_done()) {
      // Released before the call, so the callback may itself call start_font_scan without locking
      // the mutex twice.
      lock.unlock();
      on_done();
    } else {
      g_scan_waiters.push_back(std::move(on_done));
    }
  }
  std::call_once(g_scan_started, [] {
    std::thread([] {
      set_installed_font_families(group_faces(platform::list_installed_faces()));
      std::vector<std::function<void()>> waiters;
      {
        // The queue is swapped out under the lock and run after it. These callbacks run on the
        // scan thread, whereas one passed in after the scan runs on its caller's thread.
        std::lock_guard<std::mutex> lock(g_scan_waiters_mutex);
        waiters.swap(g_scan_waiters);
      }
      for (const std::function<void()>& waiter : waiters) waiter();
    }).detach();
  });
}

bool font_scan_done() { return g_installed.load(std::memory_order_acquire) != nullptr; }

const std::vector<FontFamily>* installed_font_families() {
  return g_installed.load(std::memory_order_acquire);
}

std::vector<std::string> installed_family_names(const std::vector<FontFamily>& families) {
  std::vector<std::string> names;
  for (const FontFamily& f : families) names.push_back(f.name);
  std::stable_sort(names.begin(), names.end(), less_ignoring_case);
  std::vector<std::string> out;
  for (std::string& n : names) {
    // Sorting without case puts spellings of one name side by side, so comparing with the last
    // kept name is enough. Of "Arial" and "arial" the one listed first stays, as the sort is
    // stable.
    if (out.empty() || core::to_lower_full(out.back()) != core::to_lower_full(n)) out.push_back(std::move(n));
  }
  return out;
}

std::vector<std::string> font_name_choices() {
  const std::vector<FontFamily>* installed = installed_font_families();
  // Returned before the call_once below, so the short list is not cached and a call after the scan
  // still gets the full one.
  if (installed == nullptr) return builtin_font_names();
  static std::once_flag built;
  static std::vector<std::string> choices;
  std::call_once(built, [installed] {
    choices = builtin_font_names();
    for (std::string& name : installed_family_names(*installed)) {
      const std::string lower = core::to_lower_full(name);
      const bool present = std::any_of(choices.begin(), choices.end(), [&lower](const std::string& c) {
        return core::to_lower_full(c) == lower;
      });
      // Installed names follow the built-in ones rather than being sorted among them; a name
      // already present in another case is not added again.
      if (!present) choices.push_back(std::move(name));
    }
  });
  return choices;
}

std::vector<std::string> installed_names_for(const std::vector<std::string>& requested) {
  const std::vector<FontFamily>* installed = installed_font_families();
  std::vector<std::string> out;
  if (installed == nullptr) return out;
  for (const std::string& want : requested) {
    for (const FontFamily& f : *installed) {
      if (!core::equals_ascii_ci(f.name, want)) continue;
      // The result carries the installed spelling, not the requested one, so requests for "arial"
      // and "ARIAL" give a single entry.
      if (std::find(out.begin(), out.end(), f.name) == out.end()) out.push_back(f.name);
      break;
    }
  }
  std::stable_sort(out.begin(), out.end(), less_ignoring_case);
  return out;
}

std::vector<FontFace> installed_family_faces(std::string_view name) {
  const std::vector<FontFamily>* installed = installed_font_families();
  if (installed == nullptr) return {};
  for (const FontFamily& f : *installed) {
    if (!core::equals_ascii_ci(f.name, name)) continue;
    std::vector<FontFace> faces = f.faces;
    std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
      // Light before heavy, upright before italic, then by index. pick_font_face takes the first
      // match, so this order decides which face wins: with weights 600 and 700 installed, bold
      // gives 600.
      if (a.weight != b.weight) return a.weight < b.weight;
      if (a.italic != b.italic) return !a.italic;
      return a.index < b.index;
    });
    return faces;
  }
  return {};
}

std::optional<FontFace> pick_font_face(const std::vector<FontFace>& faces, bool bold, bool italic) {
  if (faces.empty()) return std::nullopt;
  auto first = [&faces](auto&& pred) -> std::optional<FontFace> {
    for (const FontFace& f : faces) {
      if (pred(f)) return f;
    }
    return std::nullopt;
  };
  std::optional<FontFace> chosen;
  if (bold && italic) {
    chosen = first([](const FontFace& f) { return face_is_bold(f) && f.italic; });
    // Without a bold italic face, weight is kept before slant: upright bold comes first, then the
    // lighter italic.
    if (!chosen) chosen = first([](const FontFace& f) { return face_is_bold(f) && !f.italic; });
    if (!chosen) chosen = first([](const FontFace& f) { return !face_is_bold(f) && f.italic; });
  } else if (bold) {
    chosen = first([](const FontFace& f) { return face_is_bold(f) && !f.italic; });
  } else if (italic) {
    chosen = first([](const FontFace& f) { return !face_is_bold(f) && f.italic; });
  }
  // Reached for the plain style and for any style without a match. The weight is a float, so
  // regular is a narrow band around 400. A family with only 300 and 700 has none and gives its
  // first face, the 300 one when the faces come from installed_family_faces.
  if (!chosen)
    chosen = first([](const FontFace& f) { return !f.italic && f.weight > 399 && f.weight < 401; });
  return chosen ? chosen : faces.front();
}

// The last two letters are the style: "Arial" in bold gives "fnt:Arial:bn", and the plain style
// ends in ":nn", which is_regular_family_key looks for.
std::string font_family_key(std::string_view name, bool bold, bool italic) {
  std::string key = "fnt:";
  key += name;
  key += ':';
  key += bold ? 'b' : 'n';
  key += italic ? 'i' : 'n';
  return key;
}

bool is_regular_family_key(std::string_view key) { return key.starts_with("fnt:") && key.ends_with(":nn"); }

std::vector<std::string> register_font_family(FontDefinitions& defs, std::string_view name,
                                              const std::vector<FontFace>& faces) {
  std::vector<std::string> registered;
  if (faces.empty()) return registered;
  // Copied once and appended to each style's keys, so that characters the family lacks can come
  // from the proportional fonts.
  const std::vector<std::string> fallback = defs.proportional;
  const std::optional<FontFace> plain = pick_font_face(faces, false, false);
  for (const auto& [bold, italic] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    std::vector<std::string> keys;
    // The style's own face comes first and the plain face behind it. For the plain style, or one
    // that fell back to the plain face, both give the same key and the second is dropped.
    for (const std::optional<FontFace>& face : {pick_font_face(faces, bold, italic), plain}) {
      if (!face) continue;
      std::string file = std::filesystem::path(face->path).filename().string();
      if (file.empty()) file = "font";
      std::string data_key = "fnt-src:" + std::string(name) + ":" + file + ":" + std::to_string(face->index);
      if (std::find(keys.begin(), keys.end(), data_key) != keys.end()) continue;
      // Styles that share a file and face index share one data entry, so the file is read once.
      if (defs.data.find(data_key) == defs.data.end()) {
        core::Result<std::string> bytes = platform::read_file(face->path);
        if (!bytes.ok()) continue;  // an unreadable file is skipped
        defs.data[data_key] =
            FontDefinitions::Data{std::make_shared<const std::string>(std::move(bytes.value())), face->index};
      }
      keys.push_back(std::move(data_key));
    }
    // A style with no readable file gets no family, since a list of fallbacks alone would pass for
    // the font itself.
    if (keys.empty()) continue;
    keys.insert(keys.end(), fallback.begin(), fallback.end());
    std::string family = font_family_key(name, bold, italic);
    defs.families[family] = std::move(keys);
    registered.push_back(std::move(family));
  }
  return registered;
}

std::vector<std::string> register_installed_family(FontDefinitions& defs, std::string_view name) {
  return register_font_family(defs, name, installed_family_faces(name));
}

namespace {

// The bytes of the font data, each file counted once however many keys share it.
std::size_t font_data_bytes(const FontDefinitions& defs) {
  std::set<const std::string*> seen;
  std::size_t total = 0;
  for (const auto& [key, data] : defs.data) {
    if (data.bytes != nullptr && seen.insert(data.bytes.get()).second) total += data.bytes->size();
  }
  return total;
}

}  // namespace

std::vector<std::string> register_workbook_families(
    FontDefinitions& defs, const std::vector<std::string>& names, const WorkbookFontLimits& limits,
    const std::function<std::vector<FontFace>(std::string_view)>& faces_of) {
  std::vector<std::string> registered;
  const std::size_t before = font_data_bytes(defs);
  std::size_t used = 0;
  for (const std::string& name : names) {
    // Counts workbook families, not their styles: one name adds up to four keys but takes one
    // place.
    if (registered.size() >= limits.families) break;
    // Registered in a copy first, so a family over the byte limit leaves defs untouched.
    FontDefinitions trial = defs;  // the bytes are shared, not copied
    if (register_font_family(trial, name, faces_of(name)).empty()) continue;
    // Only the bytes new to this family: with 10 before, 5 used and 18 in the trial, it adds 3.
    // The sum cannot drop below zero, as registration only adds data.
    const std::size_t added = font_data_bytes(trial) - before - used;
    // A family too large is passed over rather than ending the loop, so a smaller one later in the
    // list may still fit.
    if (used + added > limits.bytes) continue;
    used += added;
    defs = std::move(trial);
    registered.push_back(name);
  }
  return registered;
}

std::vector<FontFace> chosen_family_faces(std::string_view name) {
  std::vector<FontFace> faces;
  for (const auto& [bold, italic] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    if (std::optional<FontCandidate> file = workbook_font_file(name, bold, italic)) {
      // The weight and slant are those asked for, not read from the file, so pick_font_face finds
      // an exact match for each style that has a file, even when several styles share one.
      faces.push_back(FontFace{std::move(file->path), file->face, bold ? 700.0f : 400.0f, italic});
    }
  }
  return faces;
}

std::vector<std::string> families_drawn_in_own_faces(const std::vector<std::string>& names) {
  const std::vector<FontFace> cell = chosen_family_faces("Calibri");
  std::vector<std::string> out;
  for (const std::string& name : names) {
    // A name whose four styles resolve to the very files of Calibri would look like the cell font,
    // so it is left out, Calibri itself included.
    if (name.empty() || chosen_family_faces(name) == cell) continue;
    if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return core::equals_ascii_ci(n, name); }))
      out.push_back(name);
  }
  std::stable_sort(out.begin(), out.end(), less_ignoring_case);
  return out;
}

const std::vector<InterfaceFontFamily>& interface_font_families() {
  // Built on the first call and kept, so the font choice is asked once and the returned reference
  // stays valid.
  static const std::vector<InterfaceFontFamily> families = [] {
    std::vector<InterfaceFontFamily> out;
    for (std::string_view family :
         {"ui", "ui-bold", "cell", "cell-bold", "cell-italic", "cell-bold-italic", "serif", "mono"}) {
      out.push_back({family, named_family_files(family)});
    }
    return out;
  }();
  return families;
}

std::vector<std::string> register_interface_families(
    const std::function<bool(std::string_view family, const FontCandidate& file)>& try_load) {
  std::vector<std::string> registered;
  for (const InterfaceFontFamily& family : interface_font_families()) {
    for (const FontCandidate& file : family.candidates) {
      // The next candidate is tried only when this one is refused; a family whose candidates all
      // fail is missing from the result.
      if (!try_load(family.name, file)) continue;
      registered.emplace_back(family.name);
      break;
    }
  }
  return registered;
}

std::string_view east_asian_glyph_language(std::string_view language) {
  // Matches the bare code exactly, so "zh-TW" gives an empty view. The view returned is of the
  // literal, not the argument, and may outlive the caller's string.
  for (std::string_view code : {"ja", "zh", "ko"}) {
    if (language == code) return code;
  }
  return {};
}

std::optional<FontFace> east_asian_font(std::string_view language) {
  const std::string_view code = east_asian_glyph_language(language);
  const std::string_view family = code == "ja"   ? "sys-cjk-han-ja"
                                  : code == "zh" ? "sys-cjk-han-zh"
                                  : code == "ko" ? "sys-cjk-hangul"
                                                 : std::string_view();
  if (family.empty()) return std::nullopt;
  std::optional<FontCandidate> file = script_fallback_file(family);
  if (!file) return std::nullopt;
  return FontFace{std::move(file->path), file->face, 400, false};
}

namespace {
std::mutex g_glyph_status_mutex;
AtlasFontStatus g_glyph_status;
}  // namespace

void set_atlas_font_status(AtlasFontStatus status) {
  const std::lock_guard lock(g_glyph_status_mutex);
  g_glyph_status = std::move(status);
}

AtlasFontStatus atlas_font_status() {
  const std::lock_guard lock(g_glyph_status_mutex);
  return g_glyph_status;
}

namespace {
std::mutex g_missing_mutex;
std::set<char32_t> g_missing_drawn;
constexpr std::size_t kMissingDrawnLimit = 4096;
}  // namespace

void note_missing_glyph_drawn(char32_t c) {
  // Control characters have no glyph to miss, and U+FFFD is itself the replacement sign.
  if (c == 0xFFFD || c < 0x20) return;
  const std::lock_guard lock(g_missing_mutex);
  // Once the set is full, further characters are dropped until take_missing_glyphs_drawn empties
  // it, which bounds the memory a text full of unknown characters can take.
  if (g_missing_drawn.size() < kMissingDrawnLimit) g_missing_drawn.insert(c);
}

std::vector<char32_t> take_missing_glyphs_drawn() {
  // Copy and clear share one lock, so a character noted meanwhile lands in the next batch instead
  // of being lost. The set hands them out once each, in code point order.
  const std::lock_guard lock(g_missing_mutex);
  std::vector<char32_t> out(g_missing_drawn.begin(), g_missing_drawn.end());
  g_missing_drawn.clear();
  return out;
}

// Replaces the whole set, so names must include families loaded earlier that are still in use.
void set_loaded_font_families(std::set<std::string> names) {
  std::lock_guard<std::mutex> lock(g_loaded_mutex);
  g_loaded = std::move(names);
}

bool is_font_family_loaded(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_loaded_mutex);
  // Compared exactly, case included, unlike the lookups among installed families: "arial" does not
  // find a loaded "Arial".
  return g_loaded.find(std::string(name)) != g_loaded.end();
}

std::set<std::string> loaded_font_families() {
  std::lock_guard<std::mutex> lock(g_loaded_mutex);
  // Returned as a copy, so the caller can walk it after the lock is gone.
  return g_loaded;
}

}  // namespace tabloom::gui
