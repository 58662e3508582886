// The discovery subcommands: commands (the registered engine commands, with
// the typed parameters of their rows) and functions (the worksheet
// functions), as a two-line-per-item text listing with a count on standard
// error, or as JSON.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "cli_args.h"
#include "cli_engine.h"
#include "cli_output.h"
#include "cli_text.h"
#include "engine/engine.h"
#include "engine/registry.h"

namespace tabloom::cli {

using core::json::JsonValue;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The search option wins over a bare word, so "--search sum" and "sum" ask for the same thing. An
// empty text is still a search, distinct from no search at all.
std::optional<std::string> search_text(const ParsedArgs& parsed) {
  if (std::optional<std::string> search = parsed.option("search")) return search;
  if (!parsed.positionals().empty()) return parsed.positionals().front();
  return std::nullopt;
}

// `lowered` must already be in ASCII lower case, because only the command's own texts are lowered
// here. The match is a substring of the id, the label or a single menu part, so "bold" finds a
// menu part "Bold". Letters outside A-Z have to match exactly, and an empty text matches every
// command.
bool command_matches(const engine::CommandInfo& info, const std::string& lowered) {
  if (ascii_lowered(info.id).find(lowered) != std::string::npos) return true;
  if (ascii_lowered(info.label).find(lowered) != std::string::npos) return true;
  return std::any_of(info.menu.begin(), info.menu.end(),
                     [&](const std::string& m) { return ascii_lowered(m).find(lowered) != std::string::npos; });
}

// The shortcut as the program shows it here, off the Mac (Ctrl+, never Cmd+).
std::optional<std::string> linux_shortcut(const engine::CommandInfo& info) {
  return engine::display_shortcut(info, false);
}

// Every entry carries the same keys: a command without a shortcut gets an empty JSON value there,
// so readers need not test for the key.
JsonValue command_json(const engine::CommandInfo& info) {
  JsonValue menu = JsonValue::array();
  for (const std::string& m : info.menu) menu.push_back(m);
  JsonValue out = JsonValue::object();
  out.set_ordered("id", info.id);
  out.set_ordered("label", info.label);
  out.set_ordered("menu", std::move(menu));
  out.set_ordered("parameters", info.parameters);
  out.set_ordered("params", info.params);
  const std::optional<std::string> shortcut = linux_shortcut(info);
  out.set_ordered("shortcut", shortcut ? JsonValue(*shortcut) : JsonValue());
  return out;
}

// Removes the complete three-byte sequence each time, so no part of a character is left behind:
// "Sort…" becomes "Sort". Three ASCII dots stay.
std::string label_without_ellipsis(std::string_view label) {
  while (label.ends_with(kEllipsis)) label.remove_suffix(kEllipsis.size());
  return std::string(label);
}

// Builds the first line of a text entry. With a width of 12, an id of 9 bytes gets 3 spaces of
// padding and then the 2 that separate the columns.
std::string command_line(const engine::CommandInfo& info, std::size_t width) {
  std::string line = info.id;
  // The sizes are unsigned, so the comparison must come first: subtracting a longer id from
  // `width` would wrap to a huge count.
  line.append(width > info.id.size() ? width - info.id.size() : 0, ' ');
  line += "  " + label_without_ellipsis(info.label);
  if (!info.menu.empty()) {
    line += " (";
    // The separator goes before every part but the first, so Format and Cells give "Format >
    // Cells".
    for (std::size_t i = 0; i < info.menu.size(); ++i) line += (i > 0 ? " > " : "") + info.menu[i];
    line += ")";
  }
  if (const std::optional<std::string> shortcut = linux_shortcut(info)) line += " [" + *shortcut + "]";
  return line;
}

// An absent member and an empty text look the same to callers; function_categories skips both.
std::string text_member(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// The signature is preferred, the bare name is second, and "?" keeps the two-line layout when
// neither is a text.
std::string function_heading(const JsonValue& entry) {
  for (std::string_view key : {"signature", "name"}) {
    const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
    if (v != nullptr && v->is_string()) return v->as_string();
  }
  return "?";
}

// The categories of the worksheet functions, in byte order.
core::Result<std::vector<std::string>> function_categories(engine::Engine& engine) {
  // The empty parameters ask for the listing without a search or category, so the result can serve
  // to check a category typed by the user.
  YXO_ASSIGN_OR_RETURN(const JsonValue listing, print_cli_warnings(engine, "formulas.functions", JsonValue::object()));
  std::vector<std::string> categories;
  if (listing.is_array()) {
    for (const JsonValue& entry : listing.items()) {
      std::string category = text_member(entry, "category");
      // Many functions share a category, so each name is added only once, and entries without one
      // are left out.
      if (!category.empty() && std::find(categories.begin(), categories.end(), category) == categories.end()) {
        categories.push_back(std::move(category));
      }
    }
  }
  std::sort(categories.begin(), categories.end());
  return categories;
}

}  // namespace

core::Status cmd_commands(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 1> kOptions = {"search"};
  static constexpr std::array<std::string_view, 1> kFlags = {"json"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  std::optional<std::string> search = search_text(parsed);
  // Lowered once here, as command_matches expects, and not again for each command.
  if (search) search = ascii_lowered(*search);
  const engine::Engine engine;
  std::vector<engine::CommandInfo> kept;
  for (engine::CommandInfo& info : engine::list_command_infos(engine)) {
    if (!search || command_matches(info, *search)) kept.push_back(std::move(info));
  }
  if (parsed.has_flag("json")) {
    JsonValue list = JsonValue::array();
    for (const engine::CommandInfo& info : kept) list.push_back(command_json(info));
    print_out(cli_pretty_json(list), true);
    return core::ok_status();
  }
  // The widest id must be known before the first line is printed. Only the kept commands count, so
  // a narrow search also gives a narrow column.
  std::size_t width = 0;
  for (const engine::CommandInfo& info : kept) width = std::max(width, info.id.size());
  for (const engine::CommandInfo& info : kept) {
    print_out(command_line(info, width));
    // Labels start after width + 2 characters, so this indent sets the parameters two further in,
    // below the label.
    print_out(std::string(width + 4, ' ') + info.params);
  }
  print_err(std::to_string(kept.size()) + " commands");
  return core::ok_status();
}

core::Status cmd_functions(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 2> kOptions = {"search", "category"};
  static constexpr std::array<std::string_view, 1> kFlags = {"json"};
  // --category last, without a value: the categories, one a line.
  const bool list_categories = !args.empty() && args.back() == "--category";
  // The option is dropped before parsing because it has no value to go with it. Only the last
  // place counts: "--json --category" lists the categories as JSON, while "--category --json" goes
  // to the parser unchanged. Shortening the span leaves the caller's arguments alone.
  if (list_categories) args = args.first(args.size() - 1);
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  engine::Engine engine;
  // Fetched on every run, since both the category list and the check of a given category need it.
  YXO_ASSIGN_OR_RETURN(const std::vector<std::string> categories, function_categories(engine));
  if (list_categories) {
    if (parsed.has_flag("json")) {
      JsonValue list = JsonValue::array();
      for (const std::string& category : categories) list.push_back(category);
      print_out(cli_pretty_json(list), true);
    } else {
      for (const std::string& category : categories) print_out(category);
    }
    return core::ok_status();
  }
  JsonValue params = JsonValue::object();
  if (const std::optional<std::string> category = parsed.option("category")) {
    const std::string lowered = ascii_lowered(*category);
    // Compared without regard to ASCII case, so "math" passes if "Math" is listed. An unknown name
    // ends the command with the valid ones spelled out, instead of an empty listing.
    const bool known = std::any_of(categories.begin(), categories.end(),
                                   [&](const std::string& c) { return ascii_lowered(c) == lowered; });
    if (!known) {
      std::string names;
      for (const std::string& c : categories) names += (names.empty() ? "" : ", ") + c;
      return core::make_error("unknown category `" + *category + "` (the categories: " + names + ")");
    }
    params.set_ordered("category", *category);
  }
  // Unlike in cmd_commands, the text is not lowered or matched here; it goes to the engine command
  // as a parameter.
  if (const std::optional<std::string> search = search_text(parsed)) params.set_ordered("search", *search);
  YXO_ASSIGN_OR_RETURN(const JsonValue listing, print_cli_warnings(engine, "formulas.functions", std::move(params)));
  if (parsed.has_flag("json")) {
    print_out(cli_pretty_json(listing), true);
    return core::ok_status();
  }
  // A result that is not an array counts as 0 and prints no entries.
  const std::size_t count = listing.is_array() ? listing.items().size() : 0;
  if (listing.is_array()) {
    for (const JsonValue& entry : listing.items()) {
      print_out(function_heading(entry));
      print_out("    " + text_member(entry, "category") + ": " + text_member(entry, "description"));
    }
  }
  // The count goes to standard error, so piped output holds only the functions.
  print_err(std::to_string(count) + " functions");
  return core::ok_status();
}

}  // namespace tabloom::cli
