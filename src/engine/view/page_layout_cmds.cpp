// The page layout commands of the active sheet (orientation, paper, margins,
// print area and titles, scaling, page breaks), the header and footer
// command and the workbook theme command.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/view/internal/header_footer.h"
#include "engine/themes.h"
#include "engine/view/internal/view_handlers.h"
#include "model/print_settings.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Runs `change` on the print settings of the active sheet in one edit; null result.
template <class F>
ViewHandlerResult edit_print_settings(Engine& engine, F&& change) {
  // The sheet is looked up inside the edit from the edit's own workbook, and a failed lookup
  // returns before `change` runs. `change` cannot report an error, so callers check their
  // parameters first.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, active_sheet_index(ctx.workbook)));
    change(sheet->print);
    return JsonValue();
  }));
  return ok_null();
}

void insert_sorted_unique(std::vector<std::uint32_t>& list, std::uint32_t value) {
  // The binary search needs the list in ascending order, and inserting at the found place keeps it
  // so. A value already present is not added again.
  auto it = std::lower_bound(list.begin(), list.end(), value);
  if (it == list.end() || *it != value) list.insert(it, value);
}

// Gives the first and last index, counted from 0 and both inclusive: "1:2" as rows is 0 and 1.
// Only the asked axis is read, so "A1:B3" as rows gives 0 to 2.
std::optional<std::pair<std::uint32_t, std::uint32_t>> title_span(const JsonValue& params,
                                                                  std::string_view key, bool rows) {
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return std::nullopt;
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(*text);
  // Unreadable text gives the same empty result as a missing key; page_print_titles has already
  // refused such text through bad_title_text.
  if (!range) return std::nullopt;
  if (rows) return std::make_pair(range->start.row, range->end.row);
  return std::make_pair(range->start.col, range->end.col);
}

// ---- header and footer ----

constexpr std::array<std::string_view, 6> kWholeTextKeys = {"header",      "footer",     "firstHeader",
                                                            "firstFooter", "evenHeader", "evenFooter"};

// The cases follow the order of kWholeTextKeys, with the default standing for index 5. A change in
// one order must be made in the other, or texts land in the wrong field.
std::string& whole_text_field(model::PrintSettings& print, std::size_t index) {
  switch (index) {
    case 0:
      return print.header;
    case 1:
      return print.footer;
    case 2:
      return print.first_header;
    case 3:
      return print.first_footer;
    case 4:
      return print.even_header;
    default:
      return print.even_footer;
  }
}

struct SectionEdit {
  bool footer = false;
  // Index into the arrays of split_header_footer_text: 0 is left, 1 center and 2 right.
  std::size_t section = 1;
  model::HeaderFooterPage page = model::HeaderFooterPage::Default;
  std::string text;
};

// Checks everything before the edit starts, so a bad word leaves the sheet untouched. The words
// are compared with exact case.
CommandResult<std::optional<SectionEdit>> read_section_edit(const JsonValue& params) {
  constexpr std::string_view kId = "pageLayout.headerFooter";
  const std::optional<std::string> part = arg_str(params, "part");
  const std::optional<std::string> section = arg_str(params, "section");
  // An empty result means that no section edit was asked for; `page` or `text` alone does not
  // start one. When just one of the two keys is given, the other falls back to header or center.
  if (!part && !section) return std::optional<SectionEdit>();
  SectionEdit edit;
  const std::string part_text = part.value_or("header");
  if (part_text == "footer") {
    edit.footer = true;
  } else if (part_text != "header") {
    return CommandError::invalid_params(kId, "`part` must be header or footer, not `" + part_text + "`");
  }
  const std::string section_text = section.value_or("center");
  if (section_text == "left") {
    edit.section = 0;
  } else if (section_text == "right") {
    edit.section = 2;
  } else if (section_text != "center" && section_text != "centre") {
    return CommandError::invalid_params(
        kId, "`section` must be left, center or right, not `" + section_text + "`");
  }
  if (const std::optional<std::string> page = arg_str(params, "page")) {
    const std::optional<model::HeaderFooterPage> kind = model::parse_header_footer_page(*page);
    if (!kind)
      return CommandError::invalid_params(kId, "`page` must be odd, even or first, not `" + *page + "`");
    edit.page = *kind;
  }
  // A missing text becomes empty, which clears the chosen section. Field names are turned into
  // codes here, before the text is joined with the other sections.
  edit.text = header_footer_fields_to_codes(arg_str(params, "text").value_or(""));
  return std::optional<SectionEdit>(std::move(edit));
}

// Reports the stored state after the edit, not only the fields that were changed.
JsonValue header_footer_result(const model::PrintSettings& print, const std::vector<std::string>& cut) {
  JsonValue out = JsonValue::object();
  out.set_ordered("differentFirst", print.different_first);
  out.set_ordered("differentOddEven", print.different_odd_even);
  out.set_ordered("evenFooter", print.even_footer);
  out.set_ordered("evenHeader", print.even_header);
  out.set_ordered("firstFooter", print.first_footer);
  out.set_ordered("firstHeader", print.first_header);
  out.set_ordered("footer", print.footer);
  out.set_ordered("header", print.header);
  // Texts cut to 255 characters are named, so that the cut is never silent.
  if (!cut.empty()) {
    JsonValue names = JsonValue::array();
    for (const std::string& key : cut) names.push_back(key);
    out.set_ordered("truncated", std::move(names));
  }
  return out;
}

// The names must match those in kWholeTextKeys, because page_header_footer compares them to avoid
// listing a field twice as cut.
std::string_view section_field_key(const SectionEdit& edit) {
  switch (edit.page) {
    case model::HeaderFooterPage::Even:
      return edit.footer ? "evenFooter" : "evenHeader";
    case model::HeaderFooterPage::First:
      return edit.footer ? "firstFooter" : "firstHeader";
    default:
      return edit.footer ? "footer" : "header";
  }
}

// ---- themes ----

std::optional<std::uint32_t> parse_theme_color(std::string_view text) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Eight hex digits are the most that fit in 32 bits, so the conversion below cannot overflow.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text has to be hex digits; a partly read one such as "12G" is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Drops the top byte of an eight-digit colour: "#FF336699" gives 336699.
  return value & 0xFFFFFFu;
}

}  // namespace

ViewHandlerResult page_orientation(Engine& engine, const JsonValue& params) {
  // Only the exact word `landscape` selects landscape; a missing or different word means portrait.
  const bool landscape = arg_str(params, "orientation") == std::optional<std::string>("landscape");
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    print.orientation = landscape ? model::Orientation::Landscape : model::Orientation::Portrait;
  });
}

ViewHandlerResult page_size(Engine& engine, const JsonValue& params) {
  // The name is stored as given, without being checked against a list of papers.
  const std::string paper = arg_str(params, "paper").value_or("Letter");
  return edit_print_settings(engine, [&](model::PrintSettings& print) { print.paper = paper; });
}

ViewHandlerResult page_margins(Engine& engine, const JsonValue& params) {
  static constexpr std::array<std::pair<std::string_view, model::PageMargins>, 3> kPresets = {{
      {"normal", {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f}},
      {"wide", {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f}},
      {"narrow", {0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f}},
  }};
  // The order has to match the slots of the margins array, as in the presets above: left, right,
  // top, bottom, header, footer.
  static constexpr std::array<std::string_view, 6> kKeys = {"left",   "right",  "top",
                                                            "bottom", "header", "footer"};
  const std::optional<std::string> preset = arg_str(params, "preset");
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    // The preset goes first so that single values can override it: `wide` with `left` 0.5 gives
    // 0.5 on the left and keeps 1.0 on the right. An unknown preset name changes nothing.
    for (const auto& [name, margins] : kPresets) {
      if (preset == name) print.margins = margins;
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const std::optional<double> inches = arg_f64(params, kKeys[i]);
      // NaN is left out because clamp would pass it on. Other values are held between 0 and 20, so
      // -1 is stored as 0.
      if (inches && !std::isnan(*inches))
        print.margins[i] = static_cast<float>(std::clamp(*inches, 0.0, 20.0));
    }
  });
}

ViewHandlerResult page_print_area(Engine& engine, const JsonValue& params) {
  const bool clear = arg_bool(params, "clear").value_or(false);
  // The range is resolved even when `clear` is set, so a failure here ends the command in both
  // cases.
  YXO_CMD_ASSIGN_OR_RETURN(const core::RangeRef range, resolve_range(engine, params));
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    print.print_area = clear ? std::nullopt : std::optional<core::RangeRef>(range);
  });
}

namespace {

// A title text that names no rows ("rows") or no columns ("cols") is
// refused rather than read as none, which would clear the titles in force.
std::optional<std::string> bad_title_text(const JsonValue& params, std::string_view key, bool rows) {
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return std::nullopt;
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(*text);
  // A range that counts as both whole rows and whole columns is accepted for either key. So is a
  // plain cell range, from which title_span takes the one axis it needs.
  const bool wrong_kind = range && (rows ? range->is_whole_columns() && !range->is_whole_rows()
                                         : range->is_whole_rows() && !range->is_whole_columns());
  if (range && !wrong_kind) return std::nullopt;
  return "`" + std::string(key) + "` must name " + (rows ? "rows such as \"1:2\"" : "columns such as \"A:B\"") +
         ", not `" + *text + "`";
}

}  // namespace

ViewHandlerResult page_print_titles(Engine& engine, const JsonValue& params) {
  // Both keys are checked before the edit, so one bad text leaves both titles as they were.
  for (const auto& [key, rows] : {std::pair{"rows", true}, std::pair{"cols", false}}) {
    if (std::optional<std::string> bad = bad_title_text(params, key, rows))
      return CommandError::invalid_params("pageLayout.printTitles", std::move(*bad));
  }
  const auto rows = title_span(params, "rows", true);
  const auto cols = title_span(params, "cols", false);
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    // Both titles are replaced each time, so a key that is not given clears its titles: `rows`
    // alone sets the rows and removes the columns.
    print.title_rows = rows;
    print.title_cols = cols;
  });
}

ViewHandlerResult page_scale_to_fit(Engine& engine, const JsonValue& params) {
  constexpr std::uint32_t kMaxFitPages = 32'767;
  const std::optional<double> scale = arg_f64(params, "scale");
  // Presence of either key is enough, whatever its value; the side that is missing is stored as 0.
  const bool fit = params.find("width") != nullptr || params.find("height") != nullptr;
  const auto pages = [&](std::string_view key) {
    // The cap comes before the cast to 16 bits, where a larger number would wrap: 70000 is stored
    // as 32767 and not as 4464.
    return static_cast<std::uint16_t>(std::min(arg_u32(params, key).value_or(0), kMaxFitPages));
  };
  const std::pair<std::uint16_t, std::uint16_t> fit_to{pages("width"), pages("height")};
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    if (scale && !std::isnan(*scale)) {
      // Held to 10 through 400 and then cut to a whole percent: 87.9 gives 87 and 5 gives 10. NaN
      // was excluded above, since it cannot be converted to an integer.
      print.scale = static_cast<std::uint16_t>(std::trunc(std::clamp(*scale, 10.0, 400.0)));
      // A fixed scale ends fitting to pages. The fit is applied afterwards, so when both are given
      // the pages set here remain in force beside the stored scale.
      print.fit_to.reset();
    }
    if (fit) print.fit_to = fit_to;
  });
}

ViewHandlerResult page_breaks(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  // Without a `cell` the active cell of the selection is used, read before the edit begins.
  const core::CellRef cell = given.value_or(doc->selection.active);
  const bool reset = arg_bool(params, "reset").value_or(false);
  const bool insert = arg_bool(params, "insert").value_or(false);
  const bool remove = arg_bool(params, "remove").value_or(false);
  return edit_print_settings(engine, [&](model::PrintSettings& print) {
    // `reset` outranks the other two flags and clears the breaks of the whole sheet. With no flag
    // at all the command inserts, and `insert` wins over `remove`.
    if (reset) {
      print.row_breaks.clear();
      print.col_breaks.clear();
    } else if (insert || !remove) {
      // A break is stored as the index of the row or column it belongs to, counted from 0. Index 0
      // is skipped, so B3 adds row 2 and column 1, A3 adds only the row, and A1 adds nothing.
      if (cell.row > 0) insert_sorted_unique(print.row_breaks, cell.row);
      if (cell.col > 0) insert_sorted_unique(print.col_breaks, cell.col);
    } else {
      // Removes only breaks with exactly this row or column; if there are none, the lists stay as
      // they are.
      std::erase(print.row_breaks, cell.row);
      std::erase(print.col_breaks, cell.col);
    }
  });
}

ViewHandlerResult page_header_footer(Engine& engine, const JsonValue& params) {
  // Takes the sheet from the parameters, unlike the commands above, which edit the active sheet
  // through edit_print_settings.
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<SectionEdit> edit, read_section_edit(params));
  std::vector<std::string> cut;
  JsonValue result;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::PrintSettings& print = sheet->print;
    // Whole texts are written before the section edit, so a section in the same call changes the
    // new text and not the old one.
    for (std::size_t i = 0; i < kWholeTextKeys.size(); ++i) {
      if (std::optional<std::string> text = arg_str(params, kWholeTextKeys[i])) {
        // These texts are stored without passing through header_footer_fields_to_codes, unlike the
        // text of a section edit.
        if (cut_header_footer_text(*text)) cut.emplace_back(kWholeTextKeys[i]);
        whole_text_field(print, i) = std::move(*text);
      }
    }
    if (const std::optional<bool> first = arg_bool(params, "differentFirst")) print.different_first = *first;
    if (const std::optional<bool> odd_even = arg_bool(params, "differentOddEven"))
      print.different_odd_even = *odd_even;
    if (edit) {
      std::string& field = print.header_footer_text_mut(edit->page, edit->footer);
      // The field is split, one section replaced and the rest joined again, so the others survive:
      // "&LA&RB" with center "C" becomes "&LA&CC&RB".
      std::array<std::string, 3> sections = split_header_footer_text(field);
      sections[edit->section] = edit->text;
      std::string joined = join_header_footer_text(sections);
      const std::string_view key = section_field_key(*edit);
      // The limit applies to the joined text with its section codes. The search keeps a field that
      // was already cut as a whole text from being named twice.
      if (cut_header_footer_text(joined) && std::find(cut.begin(), cut.end(), key) == cut.end()) {
        cut.emplace_back(key);
      }
      field = std::move(joined);
    }
    // Built inside the edit while the print settings are at hand; the edit's own null value is not
    // what the command returns.
    result = header_footer_result(print, cut);
    return JsonValue();
  }));
  return result;
}

ViewHandlerResult page_theme(Engine& engine, const JsonValue& params) {
  const std::string name = arg_str(params, "name").value_or("Loom");
  std::vector<std::uint32_t> custom;
  if (const JsonValue* colors = params.find("colors"); colors != nullptr && colors->is_array()) {
    for (const JsonValue& item : colors->items()) {
      // Items that are not strings or not readable colours are left out, which lowers the count
      // tested below.
      if (!item.is_string()) continue;
      if (std::optional<std::uint32_t> color = parse_theme_color(item.as_string())) custom.push_back(*color);
    }
  }
  std::array<std::uint32_t, model::kThemeSlotCount> chosen{};
  // Custom colours count only when every slot is filled. In that case the name is free and is not
  // looked up; with any other count the name has to be a built-in theme.
  if (custom.size() == model::kThemeSlotCount) {
    std::copy(custom.begin(), custom.end(), chosen.begin());
  } else {
    bool found = false;
    for (const BuiltinTheme& theme : builtin_themes()) {
      if (core::equals_ascii_ci(theme.name, name)) {
        chosen = theme.colors;
        found = true;
        break;
      }
    }
    if (!found) return CommandError::invalid_params("pageLayout.theme", "unknown theme `" + name + "`");
  }
  const std::optional<std::string> major = arg_str(params, "majorFont");
  const std::optional<std::string> minor = arg_str(params, "minorFont");
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::Theme& theme = ctx.workbook.theme;
    // The name is stored as the caller wrote it, even if its case differs from the built-in one
    // that matched.
    theme.name = name;
    theme.colors = chosen;
    // Fonts that are not given keep their present value; the colours are replaced in full.
    if (major) theme.major_font = *major;
    if (minor) theme.minor_font = *minor;
    return JsonValue();
  }));
  return ok_null();
}

}  // namespace tabloom::engine
