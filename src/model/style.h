// Cell styles and the workbook's style table: a Style bundles font, fill,
// borders, alignment, number-format code and protection; the table keeps
// each distinct style once and names it by its position, the StyleId.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "model/alignment.h"
#include "model/border.h"
#include "model/fill.h"
#include "model/font.h"
#include "model/style_protection.h"

namespace tabloom::model {

// Position of a style in its table; 0 is the workbook's default formatting.
using StyleId = std::uint32_t;

void write_style_id_json(StyleId id, core::json::Writer& w);
// Any integer from 0 to 4294967295; not compared with any table.
core::Result<StyleId> read_style_id_json(core::json::Source& src);

// A number-format code, held as shared immutable text so that copies share
// it. Not interpreted here; compared byte for byte ("General" != "general").
class NumFmt {
 public:
  NumFmt();  // "General"
  explicit NumFmt(std::string_view code);

  std::string_view code() const { return *text_; }
  bool operator==(const NumFmt& other) const { return text_ == other.text_ || *text_ == *other.text_; }

  void write_json(core::json::Writer& w) const;
  static core::Result<NumFmt> read_json(core::json::Source& src);

 private:
  std::shared_ptr<const std::string> text_;
};

struct Style {
  Font font;
  Fill fill;
  Borders borders;
  Alignment align;
  NumFmt num_fmt;
  Protection protection;

  // The process-wide default style, built once on first use and never changed.
  static const Style& shared_default();

  bool operator==(const Style&) const = default;
  // Equal styles hash alike (font sizes in canonical form).
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // All six keys required.
  static core::Result<Style> read_json(core::json::Source& src);
};

class StyleTable {
 public:
  // One default style at id 0, with its index entry.
  StyleTable();
  // The given style at id 0, with its index entry.
  static StyleTable with_default_style(Style style);
  // No styles and an empty index (as a table read from JSON with no styles).
  static StyleTable empty();

  // The style at `id`; for an id beyond the table the style at id 0, and for
  // an empty table the shared default style. Never fails, never allocates.
  const Style& get(StyleId id) const;

  // The id of an equal style, appending the style when there is none. A
  // lookup by hash, never a scan; an empty index is rebuilt first.
  StyleId intern(Style style);

  // Builds the index from the styles; of equal styles the highest id wins.
  void rebuild_index();

  // The styles in id order (the id of a style is its position).
  const std::vector<Style>& styles() const { return styles_; }
  std::size_t size() const { return styles_.size(); }
  bool index_empty() const { return index_.empty(); }

  // Tables are equal when they hold equal styles in the same order; the
  // index is a cache and does not count.
  bool operator==(const StyleTable& other) const { return styles_ == other.styles_; }

  // {"styles": [...]}; the index is not written.
  void write_json(core::json::Writer& w) const;
  // The styles as read, with an empty index; nothing else is checked.
  static core::Result<StyleTable> read_json(core::json::Source& src);

 private:
  struct Empty {};
  explicit StyleTable(Empty) {}
  // Candidates by hash; equality decides.
  StyleId* find_in_index(const Style& style, std::uint64_t hash);

  std::vector<Style> styles_;
  std::unordered_multimap<std::uint64_t, StyleId> index_;
};

}  // namespace tabloom::model
