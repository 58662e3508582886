// Conversions of dialog values into command parameters, by kind.
#include "gui/dialogs/catalogue/internal/submit_params.h"

#include <cctype>
#include <charconv>

#include "core/unicode.h"
#include "gui/internal/params.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Turns the values held by a dialog into the parameters its command takes. command_params works on
// a copy, so the dialog's own values stay as they were; it may first strip blank optional fields,
// then picks one conversion by the dialog's kind, and that conversion edits the copy in place.
// Keys that only serve the dialog are erased, and typed lists are split into arrays. A kind
// without a conversion passes through unchanged.
bool flag_on(const JsonValue& params, std::string_view key) { return flag_param(params, key).value_or(false); }

void validation(JsonValue& p) {
  // A missing type counts as "any" and a missing operator as "between".
  const std::string type = text_param(p, "type").value_or("any");
  const std::string op = text_param(p, "operator").value_or("between");
  // These three types take no comparison, so operator and formula2 go. A "list" keeps formula1 and
  // dropdown, "custom" keeps formula1, and "any" loses all four keys.
  const bool open_type = type == "any" || type == "list" || type == "custom";
  if (!((op == "between" || op == "notBetween") && !open_type)) erase_param(p, "formula2");
  if (open_type) erase_param(p, "operator");
  if (type == "any") erase_param(p, "formula1");
  if (type != "list") erase_param(p, "dropdown");
}

void text_to_columns(JsonValue& p) {
  JsonValue list = JsonValue::array();
  const std::pair<std::string_view, std::string_view> ticks[] = {
      {"tab", "\t"}, {"semicolon", ";"}, {"comma", ","}, {"space", " "}};
  for (const auto& [key, delimiter] : ticks) {
    // The tick is read before its key is erased. With tab and comma ticked the list becomes a tab,
    // then a comma, in table order.
    if (flag_on(p, key)) list.push_back(std::string(delimiter));
    // The command takes the list, not the ticks, and refuses names it does not know.
    erase_param(p, key);
  }
  // Set even when nothing is ticked; the command then gets an empty list.
  p.set("delimiters", std::move(list));
}

void column_list(JsonValue& p) {
  const std::optional<std::string> text = text_param(p, "columnsText");
  erase_param(p, "columnsText");
  // Blank text sets no "columns" at all, rather than an array with one empty entry.
  if (!text || core::trim_white_space(*text).empty()) return;
  JsonValue list = JsonValue::array();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text->find(',', start);
    // The last piece has no comma after it and runs to the end of the text. "a, c" gives "A" and
    // "C".
    std::string piece(core::trim_white_space(std::string_view(*text).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start)));
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : piece) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    list.push_back(std::move(piece));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  p.set("columns", std::move(list));
}

// Cells left blank are left to the command's defaults.
void drop_blank_texts(JsonValue& p, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const std::optional<std::string> text = text_param(p, key);
    if (text && core::trim_white_space(*text).empty()) erase_param(p, key);
  }
}

// The references typed one after another, separated by semicolons (a
// semicolon inside a quoted sheet name belongs to the name); a blank
// destination is the active cell.
void consolidate_sources(JsonValue& p) {
  drop_blank_texts(p, {"destination"});
  const std::string text = text_param(p, "sourcesText").value_or("");
  erase_param(p, "sourcesText");
  JsonValue list = JsonValue::array();
  std::string piece;
  bool quoted = false;
  auto take = [&] {
    std::string ref(core::trim_white_space(piece));
    // Empty pieces are skipped, so a trailing semicolon adds no reference.
    if (!ref.empty()) list.push_back(std::move(ref));
    piece.clear();
  };
  for (char c : text) {
    // A doubled apostrophe inside a quoted name flips the flag twice and leaves it as it was.
    // "'A;B'!A1; C1" gives "'A;B'!A1" and "C1".
    if (c == '\'') quoted = !quoted;
    if (c == ';' && !quoted) {
      take();
      continue;
    }
    piece += c;
  }
  // The last reference has no semicolon after it, so it is taken here.
  take();
  p.set("sources", std::move(list));
}

void edit_ranges(JsonValue& p) {
  // Keys are gathered first and erased afterwards, because erasing while walking the members would
  // disturb the loop.
  std::vector<std::string> blank;
  for (const JsonValue::Member& m : p.members()) {
    if (m.second.is_string() && core::trim_white_space(m.second.as_string()).empty()) blank.push_back(m.first);
  }
  for (const std::string& k : blank) erase_param(p, k);
  const bool remove = flag_on(p, "removePassword");
  erase_param(p, "removePassword");
  // This must follow the sweep of blank values, which would drop the empty password set here. A
  // blank password box therefore sends no password key, while the tick sends an empty one.
  if (remove) p.set("password", std::string());
}

void zoom(JsonValue& p) {
  const std::optional<std::string> preset = text_param(p, "preset");
  erase_param(p, "preset");  // the command takes the percentage only
  // A percentage already among the values wins over the preset.
  if (!preset || p.find("percent") != nullptr) return;
  // Preset text that does not read as a number gives 100.
  p.set("percent", number_of_text(*preset).value_or(100.0));
}

void series(JsonValue& p) {
  const std::optional<std::string> stop = text_param(p, "stop");
  // The text is replaced by its number; when there is no number to read, the key is left out.
  const std::optional<double> x = stop ? number_of_text(*stop) : std::nullopt;
  if (x) {
    p.set("stop", *x);
  } else {
    erase_param(p, "stop");
  }
}

void define_name(JsonValue& p) {
  const std::string scope = text_param(p, "scope").value_or("Workbook");
  const std::optional<std::string> at_open = text_param(p, "scopeTextAtOpen");
  // While this stays null the name belongs to the whole workbook, and "scope" is erased below.
  JsonValue identity;
  if (at_open && *at_open == scope) {
    // If the scope text is unchanged since the dialog opened, the stored identity is used instead
    // of the text. It is copied out because its key is erased further down.
    const JsonValue* kept = p.find("scopeIdentity");
    identity = kept != nullptr ? *kept : JsonValue(scope);
  } else if (scope != "Workbook") {
    identity = JsonValue(scope);
  }
  if (identity.is_null()) {
    erase_param(p, "scope");
  } else {
    p.set("scope", std::move(identity));
  }
  erase_param(p, "scopeIdentity");
  erase_param(p, "scopeTextAtOpen");
  if (const JsonValue* old = p.find("oldScope"); old != nullptr && old->is_null()) erase_param(p, "oldScope");
}

// Blank optional fields of a generic command form are left to the
// command's defaults.
void drop_blank_optional(const DialogState& d, JsonValue& p) {
  for (const DialogField& f : d.fields) {
    const JsonValue* v = p.find(f.key);
    // A required field keeps its blank value, so the command still sees it.
    if (f.required || v == nullptr) continue;
    if (v->is_null() || (v->is_string() && core::trim_white_space(v->as_string()).empty())) erase_param(p, f.key);
  }
}

}  // namespace

JsonValue command_params(const DialogState& d) {
  // Values that are not an object are replaced by an empty one, so the conversions can rely on
  // having members to find and set.
  JsonValue p = d.values.is_object() ? d.values : JsonValue::object();
  const std::string& k = d.kind;
  if (d.drop_blank_optional) drop_blank_optional(d, p);
  if (k == "dataValidation") validation(p);
  else if (k == "textToColumns") text_to_columns(p);
  else if (k == "removeDuplicates" || k == "subtotal") column_list(p);
  else if (k == "consolidate") consolidate_sources(p);
  else if (k == "advancedFilter") drop_blank_texts(p, {"range", "copyTo"});
  else if (k == "printTitles") drop_blank_texts(p, {"rows", "cols"});
  else if (k == "allowEditRanges") edit_ranges(p);
  else if (k == "zoom") zoom(p);
  else if (k == "protectWorkbook") erase_param(p, "confirmPassword");  // checked before OK, never sent
  else if (k == "series") series(p);
  else if (k == "defineName") define_name(p);
  else if (k == "cfQuick" || k == "newFormattingRule") {
    // The whole object moves one level down: {"type": "cellIs"} becomes {"rule": {"type":
    // "cellIs"}}.
    JsonValue rule = p;
    p = JsonValue::object();
    p.set("rule", std::move(rule));
  }
  return p;
}

}  // namespace tabloom::gui
