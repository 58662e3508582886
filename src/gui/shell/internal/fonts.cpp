// Loading the workbook's font families into the toolkit's atlas.
#include "gui/shell/internal/fonts.h"

#include <imgui.h>

#include <map>
#include <memory>

#include "gui/internal/font_registry.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/draw.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Kept while the atlas refers to them (the atlas does not own the bytes).
FontDefinitions g_definitions;
std::map<std::string, ImFont*, std::less<>> g_fonts;
std::map<std::string, ImFont*, std::less<>> g_interface_families;

constexpr float kCellFontPixels = 14.0f;

}  // namespace

void rebuild_toolkit_fonts(const std::set<std::string>& families) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  g_fonts.clear();
  load_interface_fonts();
  load_interface_families();
  FontDefinitions defs;
  // Characters a family lacks come from the interface font.
  if (core::Result<std::string> ui = platform::read_file(kInterfaceFontPath); ui.ok()) {
    defs.data["ui"] = FontDefinitions::Data{std::make_shared<const std::string>(std::move(ui.value())), 0};
    defs.proportional = {"ui"};
  }
  std::set<std::string> loaded;
  for (const std::string& name : installed_names_for(std::vector<std::string>(families.begin(), families.end()))) {
    if (!register_installed_family(defs, name).empty()) loaded.insert(name);
  }
  for (const auto& [family, keys] : defs.families) {
    ImFont* font = nullptr;
    for (const std::string& key : keys) {
      const auto data = defs.data.find(key);
      if (data == defs.data.end()) continue;
      ImFontConfig config;
      config.FontDataOwnedByAtlas = false;
      config.FontNo = static_cast<int>(data->second.index);
      config.MergeMode = font != nullptr;  // later faces fill in missing glyphs
      ImFont* added = io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(data->second.bytes->data()),
                                                     static_cast<int>(data->second.bytes->size()), kCellFontPixels,
                                                     &config);
      if (font == nullptr) font = added;
    }
    if (font != nullptr) g_fonts[family] = font;
  }
  g_definitions = std::move(defs);
  log_record(LogLevel::Info, "tabloom",
             "interface fonts built with " + std::to_string(loaded.size()) + " of the workbook's " +
                 std::to_string(families.size()) + " font families");
  set_loaded_font_families(std::move(loaded));
}

void load_interface_families() {
  g_interface_families.clear();
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<std::string> loaded =
      register_interface_families([&io](std::string_view family, const std::string& path) {
        if (!platform::path_exists(path)) return false;
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), kCellFontPixels);
        if (font == nullptr) return false;
        g_interface_families[std::string(family)] = font;
        return true;
      });
  if (loaded.size() < interface_font_families().size()) {
    log_record(LogLevel::Warn, "tabloom",
               "only " + std::to_string(loaded.size()) + " of the interface font families found a font file");
  }
}

ImFont* interface_family_font(std::string_view family) {
  const auto found = g_interface_families.find(family);
  return found == g_interface_families.end() ? nullptr : found->second;
}

ImFont* cell_font(std::string_view name, bool bold, bool italic) {
  if (!is_font_family_loaded(name)) return nullptr;
  const auto found = g_fonts.find(font_family_key(name, bold, italic));
  return found == g_fonts.end() ? nullptr : found->second;
}

}  // namespace tabloom::gui
