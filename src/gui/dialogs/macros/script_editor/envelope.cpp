// The script envelope's reader and writer, and the typed-input object.
#include "gui/dialogs/macros/script_editor/internal/envelope.h"

#include <charconv>
#include <cmath>

#include "core/unicode.h"

namespace tabloom::gui::script_editor {

using core::json::JsonValue;

namespace {

// Reads script JSON into a name, commands and metadata, writes them back as an envelope, and
// merges one typed value into the object of script inputs. Text is measured for size and nesting
// before it is parsed, and the parts are checked afterwards. Import and export share the
// validators, which return a message on failure and nothing on success. Neither of them runs
// validate_repeat_limits, so a caller that needs those limits has to call it separately.
constexpr std::string_view kFormat = "yxo-sheets-script";

// Compared by range, so the result does not depend on the locale and letters outside ASCII do not
// count.
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal literal: sign, digits, fraction, exponent; no blanks, no words.
bool is_decimal_literal(std::string_view s) {
  // Passes "+.5", "5." and "1e-3"; refuses "", ".", "1e", "0x10" and "nan".
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so one side may be empty but not both.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  // Anything left over fails the literal, as in "12px".
  return i == s.size();
}

core::Result<JsonValue> parse_limited(std::string_view text) {
  // The raw text is measured first, so the parser is not run on text that nests too deep.
  if (json_nesting_depth(text, kMaxImportDepth) > kMaxImportDepth) {
    return core::Error{"Invalid script JSON: the text nests deeper than 64 levels."};
  }
  core::Result<JsonValue> parsed = core::json::parse(text);
  if (!parsed.ok()) return core::Error{"Invalid script JSON: " + parsed.error()};
  return parsed;
}

}  // namespace

// Counts open brackets outside strings without checking that they match: {"a": [1, "]"]} gives 2.
// Whether the text is valid JSON is left to the parser.
int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string and brackets after it are not
        // counted by mistake.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Stops at the first level past the limit, so the result is then limit + 1 and not the true
      // depth. Callers should just compare it with the limit.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Takes the value by copy because ordering the keys changes it; the caller's own value keeps its
// order.
std::string pretty_sorted(JsonValue value) {
  value.order_keys_deep();
  return core::json::to_string(value, core::json::Layout::Pretty, 2);
}

std::optional<std::string> validate_script_name(std::string_view name) {
  // The length is in bytes, so a name in a non-Latin script reaches it with fewer characters.
  // Trimming is just for the emptiness test: blanks around a name count and are kept.
  if (core::trim_white_space(name).empty() || name.size() > kMaxScriptNameBytes ||
      core::has_control_character(name) || name == "(VBA)") {
    return "Use a nonempty script name of at most 128 bytes without control characters; (VBA) is reserved.";
  }
  return std::nullopt;
}

std::optional<std::string> validate_script_commands(const JsonValue& commands) {
  if (!commands.is_array()) return "Script commands must be a JSON array.";
  if (commands.items().size() > kMaxScriptSteps) return "A script may contain at most 10,000 commands.";
  std::size_t n = 0;
  for (const JsonValue& step : commands.items()) {
    // Counted from 1, as the messages number the commands for the user.
    ++n;
    if (!step.is_object()) return "Command " + std::to_string(n) + " must be an object.";
    // A control step has no command ID, so it passes here as it stands; its kind and the steps
    // inside it are not examined.
    if (step.find("control") != nullptr) continue;
    const JsonValue* command = step.find("command");
    if (command == nullptr || !command->is_string() || core::trim_white_space(command->as_string()).empty()) {
      return "Command " + std::to_string(n) + " needs a nonempty string command ID.";
    }
    const JsonValue* params = step.find("params");
    if (params != nullptr && !params->is_object()) {
      return "Command " + std::to_string(n) + " params must be an object when provided.";
    }
  }
  return std::nullopt;
}

std::optional<std::string> validate_script_metadata(std::string_view description,
                                                    const std::optional<std::string>& shortcut) {
  if (description.size() > kMaxDescriptionBytes || core::has_control_character(description)) {
    return "Description must be at most 512 bytes and contain no control characters.";
  }
  // No shortcut is fine, but an empty one is not: it fails the form test below.
  if (!shortcut) return std::nullopt;
  const std::string upper = core::to_ascii_upper(core::trim_white_space(*shortcut));
  // "CTRL+SHIFT+" is 11 characters, so the letter is at index 11 and the whole is 12 long. The
  // size is tested first, which keeps that index in bounds. Trimming and upper case serve the
  // test; the caller's text is not changed.
  const bool form = upper.size() == 12 && upper.starts_with("CTRL+SHIFT+") && upper[11] >= 'A' && upper[11] <= 'Z';
  if (!form) return "Shortcut must use Ctrl+Shift+letter, for example Ctrl+Shift+M.";
  if (std::string_view("EFGHJKLRU").find(upper[11]) != std::string_view::npos) {
    return "That shortcut is reserved by a spreadsheet command.";
  }
  return std::nullopt;
}

std::optional<std::string> validate_repeat_limits(const JsonValue& commands) {
  // Something other than an array passes here, since validate_script_commands is the one that
  // reports it.
  if (!commands.is_array()) return std::nullopt;
  std::size_t n = 0;
  for (const JsonValue& step : commands.items()) {
    ++n;
    const JsonValue* control = step.is_object() ? step.find("control") : nullptr;
    if (control == nullptr || !control->is_string() || control->as_string() != "repeat") continue;
    const JsonValue* count = step.find("count");
    const JsonValue* body = step.find("commands");
    // The number must be held as an integer; one held as F64 is refused even when its value is
    // whole.
    const bool whole = count != nullptr && count->is_number() &&
                       count->as_number().kind != core::json::Number::Kind::F64 && count->as_number().as_f64() >= 1 &&
                       count->as_number().as_f64() <= static_cast<double>(kMaxRepeatCount);
    if (!whole) return "Step " + std::to_string(n) + ": a Repeat count must be a whole number from 1 to 1,000.";
    const std::uint64_t size = body != nullptr && body->is_array() ? body->items().size() : 0;
    // A count of 500 with 20 steps makes 10,000 and passes; with 21 steps it makes 10,500 and is
    // refused. The count is known to be in range by now, so the product stays small. A body that
    // is not an array counts as no steps.
    if (static_cast<std::uint64_t>(count->as_number().as_f64()) * size > kMaxExpandedCommands) {
      return "Step " + std::to_string(n) + ": a Repeat block may expand to at most 10,000 commands.";
    }
  }
  return std::nullopt;
}

core::Result<ImportedScript> import_script_json(std::string_view text, std::string_view default_name) {
  if (text.size() > kMaxScriptJsonBytes) return core::Error{"Script JSON exceeds the 1 MiB import limit."};
  core::Result<JsonValue> parsed = parse_limited(text);
  if (!parsed.ok()) return std::move(parsed).take_error();
  JsonValue root = std::move(parsed).value();
  ImportedScript out;
  // A bare array carries no name, so it takes the caller's default and has neither description nor
  // shortcut.
  if (root.is_array()) {
    out.name = std::string(default_name);
    out.commands = std::move(root);
  } else if (root.is_object()) {
    // An unknown member refuses the whole envelope, so a misspelled "shortcut" is reported instead
    // of being silently lost.
    for (const JsonValue::Member& m : root.members()) {
      const std::string_view k = m.first;
      if (k != "format" && k != "version" && k != "name" && k != "commands" && k != "description" && k != "shortcut") {
        return core::Error{
            "YXO script envelope must contain format, version, name, commands, and optional description/shortcut "
            "fields."};
      }
    }
    const JsonValue* format = root.find("format");
    const JsonValue* version = root.find("version");
    const JsonValue* name = root.find("name");
    // Not const, unlike its neighbours, because the commands are moved out of the root at the end.
    JsonValue* commands = root.find("commands");
    if (format == nullptr || version == nullptr || name == nullptr || commands == nullptr) {
      return core::Error{
          "YXO script envelope must contain format, version, name, commands, and optional description/shortcut "
          "fields."};
    }
    if (!format->is_string() || format->as_string() != kFormat) {
      return core::Error{"This is not a YXO Sheets script JSON envelope."};
    }
    const bool integer = version->is_number() && version->as_number().kind != core::json::Number::Kind::F64;
    // Both versions are read by the same code; there is no conversion between them.
    if (!integer || (version->as_number().as_f64() != 1 && version->as_number().as_f64() != 2)) {
      return core::Error{"Unsupported YXO script JSON version; this build supports versions 1 and 2."};
    }
    if (!name->is_string()) return core::Error{"YXO script envelope name must be a string."};
    const JsonValue* description = root.find("description");
    const JsonValue* shortcut = root.find("shortcut");
    if ((description != nullptr && !description->is_string()) || (shortcut != nullptr && !shortcut->is_string())) {
      return core::Error{"YXO script description and shortcut must be strings."};
    }
    out.description = description != nullptr ? description->as_string() : std::string();
    // Kept as written, so "ctrl+shift+m" is not turned into upper case.
    if (shortcut != nullptr) out.shortcut = shortcut->as_string();
    if (std::optional<std::string> bad = validate_script_metadata(out.description, out.shortcut)) {
      return core::Error{*bad};
    }
    out.name = name->as_string();
    out.commands = std::move(*commands);
  } else {
    return core::Error{"Script JSON must be a command array or a YXO script envelope."};
  }
  // Checked for both forms, so an unsuitable default name makes the import of a bare array fail
  // too.
  if (std::optional<std::string> bad = validate_script_name(out.name)) return core::Error{*bad};
  if (std::optional<std::string> bad = validate_script_commands(out.commands)) return core::Error{*bad};
  return out;
}

core::Result<std::string> export_script_json(std::string_view name, const JsonValue& commands,
                                             std::string_view description,
                                             const std::optional<std::string>& shortcut) {
  if (std::optional<std::string> bad = validate_script_name(name)) return core::Error{*bad};
  if (std::optional<std::string> bad = validate_script_commands(commands)) return core::Error{*bad};
  if (std::optional<std::string> bad = validate_script_metadata(description, shortcut)) return core::Error{*bad};
  JsonValue envelope = JsonValue::object();
  envelope.set("format", kFormat);
  envelope.set("version", 2);
  envelope.set("name", name);
  envelope.set("commands", commands);
  envelope.set("description", description);
  // Left out when there is none, because import refuses an empty shortcut; the description is
  // written even when empty.
  if (shortcut) envelope.set("shortcut", *shortcut);
  std::string text = pretty_sorted(std::move(envelope));
  // The limit applies to the indented text, so commands that would fit in compact form can still
  // be too large.
  if (text.size() > kMaxScriptJsonBytes) return core::Error{"Script JSON exceeds the 1 MiB export limit."};
  return text;
}

core::Result<JsonValue> parse_typed_input_value(std::string_view type, std::string_view text) {
  // Kept exactly as typed, blanks included; the number and boolean types trim theirs.
  if (type == "text") return JsonValue(text);
  if (type == "number") {
    std::string_view t = core::trim_white_space(text);
    if (!is_decimal_literal(t)) return core::Error{"Enter a finite number."};
    // std::from_chars does not accept a leading plus. The literal test has already ensured that
    // there is a first character.
    if (t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A literal can be well formed and still not fit a double: 1e999 gets this far and is refused
    // here.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) {
      return core::Error{"Enter a finite number."};
    }
    return JsonValue(core::json::Number::from_f64(v));
  }
  if (type == "boolean") {
    // Lower case is required, as in JSON; "True" is refused.
    const std::string_view t = core::trim_white_space(text);
    if (t == "true") return JsonValue(true);
    if (t == "false") return JsonValue(false);
    return core::Error{"Enter true or false."};
  }
  if (type == "JSON") {
    if (json_nesting_depth(text, kMaxImportDepth) > kMaxImportDepth) {
      return core::Error{"Invalid JSON value: the text nests deeper than 64 levels."};
    }
    core::Result<JsonValue> v = core::json::parse(text);
    if (!v.ok()) return core::Error{"Invalid JSON value: " + v.error()};
    return v;
  }
  return core::Error{"Choose a supported input type."};
}

core::Result<std::string> validate_typed_inputs(std::string_view inputs_text, std::string_view name,
                                                std::string_view type, std::string_view value_text) {
  const std::string_view n = core::trim_white_space(name);
  // The length is tested before the first character is read, so an empty name does not index past
  // its end.
  bool good = !n.empty() && n.size() <= 64 && (is_ascii_letter(n[0]) || n[0] == '_');
  for (char c : n) good = good && (is_ascii_letter(c) || is_ascii_digit(c) || c == '_');
  if (!good) return core::Error{"Use 1\xE2\x80\x93" "64 letters, digits, and underscores, starting with a letter or underscore."};
  // Blank input text means no inputs yet and starts an empty object instead of failing as invalid
  // JSON.
  JsonValue inputs = JsonValue::object();
  if (!core::trim_white_space(inputs_text).empty()) {
    // Twice the final limit is let in, because the text may hold extra white space that the
    // rewriting below removes; the exact limit is applied to the result.
    if (inputs_text.size() > kMaxTypedInputBytes * 2 || json_nesting_depth(inputs_text, kMaxImportDepth) > kMaxImportDepth) {
      return core::Error{"Typed inputs are limited to 64 KiB of JSON."};
    }
    core::Result<JsonValue> parsed = core::json::parse(inputs_text);
    if (!parsed.ok()) return core::Error{parsed.error()};
    inputs = std::move(parsed).value();
  }
  if (!inputs.is_object()) return core::Error{"Typed inputs must be a JSON object."};
  // Replacing an input that exists is allowed even when 32 are defined, as the number does not
  // grow.
  if (inputs.find(n) == nullptr && inputs.members().size() >= kMaxTypedInputs) {
    return core::Error{"A script can define at most 32 typed inputs."};
  }
  core::Result<JsonValue> value = parse_typed_input_value(type, value_text);
  if (!value.ok()) return std::move(value).take_error();
  inputs.set(std::string(n), std::move(value).value());
  // The result is rewritten with ordered keys, so the order in which inputs were added does not
  // show.
  std::string text = pretty_sorted(std::move(inputs));
  if (text.size() > kMaxTypedInputBytes) return core::Error{"Typed inputs are limited to 64 KiB of JSON."};
  return text;
}

}  // namespace tabloom::gui::script_editor
