// Styles and the style table: defaults, interning, the index and JSON.
#include "model/style.h"

#include <cassert>
#include <limits>

#include "core/json.h"
#include "model/record_json.h"
#include "model/style_hash.h"

namespace tabloom::model {

namespace {

const std::shared_ptr<const std::string>& general_code() {
  static const std::shared_ptr<const std::string> text = std::make_shared<const std::string>("General");
  return text;
}

}  // namespace

void write_style_id_json(StyleId id, core::json::Writer& w) { w.number(id); }

core::Result<StyleId> read_style_id_json(core::json::Source& src) { return src.read_u32(); }

NumFmt::NumFmt() : text_(general_code()) {}

NumFmt::NumFmt(std::string_view code)
    : text_(code == "General" ? general_code() : std::make_shared<const std::string>(code)) {}

void NumFmt::write_json(core::json::Writer& w) const { w.string(*text_); }

core::Result<NumFmt> NumFmt::read_json(core::json::Source& src) {
  YXO_ASSIGN_OR_RETURN(std::string code, src.read_string());
  return NumFmt(code);
}

const Style& Style::shared_default() {
  static const Style style;
  return style;
}

std::uint64_t Style::hash() const {
  std::uint64_t h = font.hash();
  h = hash_mix(h, fill.hash());
  h = hash_mix(h, borders.hash());
  h = hash_mix(h, align.hash());
  h = hash_text(h, num_fmt.code());
  return hash_mix(h, protection.hash());
}

void Style::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("font");
  font.write_json(w);
  w.key("fill");
  fill.write_json(w);
  w.key("borders");
  borders.write_json(w);
  w.key("align");
  align.write_json(w);
  w.key("num_fmt");
  num_fmt.write_json(w);
  w.key("protection");
  protection.write_json(w);
  w.end_object();
}

core::Result<Style> Style::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"font"},  {"fill"},    {"borders"},
                                      {"align"}, {"num_fmt"}, {"protection"}};
  Style st;
  YXO_TRY(read_record(src, "struct Style", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(st.font, Font::read_json(s));
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(st.fill, Fill::read_json(s));
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(st.borders, Borders::read_json(s));
        break;
      }
      case 3: {
        YXO_ASSIGN_OR_RETURN(st.align, Alignment::read_json(s));
        break;
      }
      case 4: {
        YXO_ASSIGN_OR_RETURN(st.num_fmt, NumFmt::read_json(s));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(st.protection, Protection::read_json(s));
        break;
      }
    }
    return core::ok_status();
  }));
  return st;
}

StyleTable::StyleTable() {
  styles_.push_back(Style::shared_default());
  index_.emplace(styles_.front().hash(), 0);
}

StyleTable StyleTable::with_default_style(Style style) {
  StyleTable t{Empty{}};
  std::uint64_t h = style.hash();
  t.styles_.push_back(std::move(style));
  t.index_.emplace(h, 0);
  return t;
}

StyleTable StyleTable::empty() { return StyleTable{Empty{}}; }

const Style& StyleTable::get(StyleId id) const {
  if (id < styles_.size()) return styles_[id];
  if (!styles_.empty()) return styles_.front();
  return Style::shared_default();
}

StyleId* StyleTable::find_in_index(const Style& style, std::uint64_t hash) {
  auto [first, last] = index_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (styles_[it->second] == style) return &it->second;
  return nullptr;
}

StyleId StyleTable::intern(Style style) {
  if (index_.empty() && !styles_.empty()) rebuild_index();
  std::uint64_t h = style.hash();
  if (StyleId* found = find_in_index(style, h)) return *found;
  assert(styles_.size() < std::numeric_limits<StyleId>::max());
  StyleId id = static_cast<StyleId>(styles_.size());
  styles_.push_back(std::move(style));
  index_.emplace(h, id);
  return id;
}

void StyleTable::rebuild_index() {
  index_.clear();
  index_.reserve(styles_.size());
  for (std::size_t i = 0; i < styles_.size(); ++i) {
    std::uint64_t h = styles_[i].hash();
    StyleId id = static_cast<StyleId>(i);
    if (StyleId* found = find_in_index(styles_[i], h)) {
      *found = id;  // the highest id of equal styles stays
    } else {
      index_.emplace(h, id);
    }
  }
}

void StyleTable::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("styles");
  w.begin_array();
  for (const Style& s : styles_) s.write_json(w);
  w.end_array();
  w.end_object();
}

core::Result<StyleTable> StyleTable::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"styles"}};
  StyleTable t{Empty{}};
  YXO_TRY(read_record(src, "struct StyleTable", kFields, [&](std::size_t, Source& s) -> Status {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind != Peek::Array) return s.invalid_type("a sequence");
    YXO_TRY(s.begin_array());
    for (;;) {
      YXO_ASSIGN_OR_RETURN(bool more, s.next_element());
      if (!more) break;
      YXO_ASSIGN_OR_RETURN(Style st, Style::read_json(s));
      t.styles_.push_back(std::move(st));
    }
    return s.end_array();
  }));
  return t;
}

}  // namespace tabloom::model
