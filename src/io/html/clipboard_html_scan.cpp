// The HTML clipboard scanner: a forward pass over the text that reads the
// first table's rows and cells and skips everything else. No recursion and
// no tree: nesting only matters for a second table, which ends the reading.
// A first pass only counts the cells the table covers, so that a table over
// the budget is refused before any cell is built.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/unicode.h"
#include "io/html/clipboard_html.h"
#include "io/html/clipboard_html_util.h"
#include "io/html/html_clipboard_table.h"
#include "model/style.h"

namespace tabloom::io {

namespace {

using clip_html::find_attribute;
using clip_html::read_decimal;
using clip_html::read_unsigned;
using clip_html::white_space_at;

class Scanner {
 public:
  // Counting: no cells, texts or style lists are built; run() gives no rows
  // and refused() tells whether the table covers more than the budget.
  Scanner(std::string_view html, bool counting) : rest_(html), counting_(counting) {}

  bool refused() const { return refused_; }

  ClipRows run() {
    while (!rest_.empty()) {
      const std::size_t lt = rest_.find('<');
      if (lt == std::string_view::npos) {
        append_text(rest_);
        break;
      }
      append_text(rest_.substr(0, lt));
      rest_.remove_prefix(lt);
      if (rest_.starts_with("<!--")) {
        const std::size_t close = rest_.find("-->", 4);
        if (close == std::string_view::npos) break;
        rest_.remove_prefix(close + 3);
        continue;
      }
      const std::optional<std::size_t> gt = tag_end();
      if (!gt) break;
      const std::string_view content = rest_.substr(1, *gt - 1);
      rest_.remove_prefix(*gt + 1);
      if (!handle_tag(content)) break;
      if (refused_) return {};
    }
    finish_cell();
    return std::move(rows_);
  }

 private:
  struct OpenCell {
    ClipCell cell;
    std::string raw;
    std::size_t padding = 0;  // empty cells the colspan adds
  };

  void append_text(std::string_view text) {
    if (open_ && !counting_) open_->raw.append(text);
  }

  // The position of the ">" that ends the tag at the start of rest_,
  // skipping quoted runs.
  std::optional<std::size_t> tag_end() const {
    char quote = 0;
    for (std::size_t i = 1; i < rest_.size(); ++i) {
      const char c = rest_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::nullopt;
  }

  // False when scanning ends.
  bool handle_tag(std::string_view content) {
    bool closing = false;
    while (!content.empty() && content.front() == '/') {
      closing = true;
      content.remove_prefix(1);
    }
    std::size_t name_end = 0;
    while (name_end < content.size() && content[name_end] != '/' && white_space_at(content, name_end) == 0) {
      ++name_end;
    }
    const std::string name = core::to_ascii_lower(content.substr(0, name_end));
    const std::string_view attributes = content.substr(name_end);
    return closing ? closing_tag(name) : start_tag(name, attributes);
  }

  bool closing_tag(std::string_view name) {
    if (name == "table") {
      finish_cell();
      if (row_count_ != 0) return false;
      in_table_ = false;
    } else if (name == "td" || name == "th" || name == "tr") {
      finish_cell();
    } else if (name == "br") {
      line_break();
    }
    return true;
  }

  bool start_tag(std::string_view name, std::string_view attributes) {
    if (name == "style" || name == "script") return skip_raw_text(name);
    if (name == "google-sheets-html-origin") {
      sheets_origin_ = true;
    } else if (name == "table") {
      if (in_table_) return false;
      in_table_ = true;
      const std::optional<std::string_view> root = html_attribute(attributes, "data-sheets-root");
      if (root) sheets_origin_ = true;
      styles_.clear();
      if (counting_) return true;
      if (std::optional<std::string_view> list = html_attribute(attributes, kClipboardStylesAttribute)) {
        if (std::optional<std::vector<model::Style>> parsed = parse_clipboard_styles(*list)) {
          styles_.reserve(parsed->size());
          for (model::Style& style : *parsed)
            styles_.push_back(std::make_shared<const model::Style>(std::move(style)));
        }
      }
    } else if (name == "tr") {
      if (in_table_) {
        finish_cell();
        new_row();
      }
    } else if (name == "td" || name == "th") {
      if (in_table_) open_cell(attributes);
    } else if (name == "br") {
      line_break();
    }
    return true;
  }

  // Moves to the next "</name" (ASCII case ignored); false when there is none.
  bool skip_raw_text(std::string_view name) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = rest_.find("</", from);
      if (at == std::string_view::npos) return false;
      if (core::starts_with_ascii_ci(rest_.substr(at + 2), name)) {
        rest_.remove_prefix(at);
        return true;
      }
      from = at + 2;
    }
  }

  void line_break() {
    if (open_ && !counting_) open_->raw.push_back(' ');
  }

  void new_row() {
    ++row_count_;
    last_width_ = 0;
    if (!counting_) rows_.emplace_back();
  }

  void open_cell(std::string_view attributes) {
    finish_cell();
    if (row_count_ == 0) new_row();
    OpenCell open;
    ClipCell& cell = open.cell;
    const std::vector<clip_html::Attribute> list = clip_html::read_attributes(attributes);
    if (std::optional<std::string_view> span = find_attribute(list, "colspan")) {
      const std::optional<std::uint64_t> value = read_unsigned(core::trim_white_space(*span));
      if (value)
        cell.colspan = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*value, 1, kMaxClipColspan));
    }
    // The area the cell covers counts before any cell is built.
    const std::size_t width_after = last_width_ + 1;
    const std::size_t room = width_after >= kMaxClipRowCells ? 0 : kMaxClipRowCells - width_after;
    open.padding = std::min<std::size_t>(cell.colspan - 1, room);
    std::uint64_t rowspan = 1;
    if (std::optional<std::string_view> span = find_attribute(list, "rowspan")) {
      const std::optional<std::uint64_t> value = read_unsigned(core::trim_white_space(*span));
      if (value) rowspan = std::clamp<std::uint64_t>(*value, 1, kMaxClipRowspan);
    }
    cells_ += (1 + open.padding) * rowspan;
    if (cells_ > kMaxClipReadCells) {
      refused_ = true;
      return;
    }
    if (!counting_) read_cell_attributes(cell, list, attributes);
    open_ = std::move(open);
  }

  void read_cell_attributes(ClipCell& cell, const std::vector<clip_html::Attribute>& list,
                            std::string_view attributes) {
    std::optional<std::string_view> number = find_attribute(list, "x:num");
    if (!number) number = find_attribute(list, "sdval");
    if (number) cell.number = read_decimal(core::trim_white_space(*number));
    if (std::optional<std::string_view> index = find_attribute(list, kClipboardStyleIndexAttribute)) {
      const std::optional<std::uint64_t> value = read_unsigned(*index);
      if (value && *value < styles_.size() && (*index).front() != '+') cell.style = styles_[*value];
    }
    if (sheets_origin_ || find_attribute(list, "data-sheets-value") ||
        find_attribute(list, "data-sheets-formula")) {
      clipboard_cell_attributes(cell, attributes);
    }
  }

  void finish_cell() {
    if (!open_) return;
    OpenCell open = std::move(*open_);
    open_.reset();
    // A row holds no more cells than a sheet has columns: plain cells past
    // them are dropped as a colspan's padding is.
    const bool past_width = last_width_ >= kMaxClipRowCells;
    last_width_ += 1 + open.padding;
    if (counting_ || past_width) return;
    open.cell.text = decode_html_text(open.raw);
    std::vector<ClipCell>& row = rows_.back();
    row.push_back(std::move(open.cell));
    row.resize(row.size() + open.padding);
  }

  std::string_view rest_;
  ClipRows rows_;
  std::optional<OpenCell> open_;
  std::vector<std::shared_ptr<const model::Style>> styles_;
  std::uint64_t cells_ = 0;
  std::uint64_t row_count_ = 0;
  std::size_t last_width_ = 0;
  bool counting_ = false;
  bool in_table_ = false;
  bool sheets_origin_ = false;
  bool refused_ = false;
};

}  // namespace

ClipRows parse_clipboard_html(std::string_view html) {
  if (html.size() > kMaxClipboardHtmlBytes) return {};
  Scanner counter(html, true);
  counter.run();
  if (counter.refused()) return {};
  return Scanner(html, false).run();
}

}  // namespace tabloom::io
