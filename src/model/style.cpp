// Styles and the style table: defaults, interning, the index and JSON.
#include "model/style.h"

#include <cassert>
#include <limits>
#include <span>
#include <vector>

#include "core/json.h"
#include "model/internal/style_hash.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

// Stores distinct styles by position and finds them again through a multimap from hash to id. The
// style vector is the real data and the index is derived from it: reading JSON fills the vector
// alone, and the first intern() then builds the index. Interning hashes the style, compares the
// candidates in full and appends when none is equal, so ids already given out keep their meaning.
// The JSON forms go through static schemas, and the "General" format code is one text shared by
// the number formats that use it.
const std::shared_ptr<const std::string>& general_code() {
  static const std::shared_ptr<const std::string> text = std::make_shared<const std::string>("General");
  return text;
}

namespace rc = record_codec;

constexpr auto kStyleSchema = rc::schema<Style>(
    "struct Style", rc::field<&Style::font, rc::Json>("font"), rc::field<&Style::fill, rc::Json>("fill"),
    rc::field<&Style::borders, rc::Json>("borders"), rc::field<&Style::align, rc::Json>("align"),
    rc::field<&Style::num_fmt, rc::Json>("num_fmt"), rc::field<&Style::protection, rc::Json>("protection"));

// The table's styles as its record sees them: those written, or those read
// (the table is built from them, its index left empty).
struct StyleTableRecord {
  // A view for writing, so the table's styles are not copied; it must not outlive the table it
  // points into.
  std::span<const Style> written;
  std::vector<Style> read;
};

struct StyleList {
  static core::Status read(core::json::Source& s, StyleTableRecord& r) {
    return rc::List<rc::Json>::read(s, r.read);
  }
  static void write(core::json::Writer& w, const StyleTableRecord& r) {
    w.begin_array();
    for (const Style& style : r.written) style.write_json(w);
    w.end_array();
  }
};

constexpr auto kStyleTableSchema =
    rc::schema<StyleTableRecord>("struct StyleTable", rc::entry<StyleTableRecord, StyleList>("styles"));

}  // namespace

void write_style_id_json(StyleId id, core::json::Writer& w) { w.number(id); }

core::Result<StyleId> read_style_id_json(core::json::Source& src) { return src.read_u32(); }

NumFmt::NumFmt() : text_(general_code()) {}

NumFmt::NumFmt(std::string_view code)
    : text_(code == "General" ? general_code() : std::make_shared<const std::string>(code)) {}

void NumFmt::write_json(core::json::Writer& w) const { w.string(*text_); }

core::Result<NumFmt> NumFmt::read_json(core::json::Source& src) {
  YXO_ASSIGN_OR_RETURN(std::string code, src.read_string());
  // Going through the constructor lets a "General" read from JSON share the common text.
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
  // Hashes the text and not the pointer, because equal codes may be held in separate strings.
  h = hash_text(h, num_fmt.code());
  return hash_mix(h, protection.hash());
}

void Style::write_json(core::json::Writer& w) const { kStyleSchema.write(w, *this); }

core::Result<Style> Style::read_json(core::json::Source& src) { return kStyleSchema.read(src); }

StyleTable::StyleTable() {
  styles_.push_back(Style::shared_default());
  index_.emplace(styles_.front().hash(), 0);
}

StyleTable StyleTable::with_default_style(Style style) {
  // Starting from the default constructor would put the shared default at id 0 and push the given
  // style to id 1.
  StyleTable t{Empty{}};
  std::uint64_t h = style.hash();
  t.styles_.push_back(std::move(style));
  t.index_.emplace(h, 0);
  return t;
}

StyleTable StyleTable::empty() { return StyleTable{Empty{}}; }

// The reference points into the style vector, so an intern() that appends may invalidate it.
const Style& StyleTable::get(StyleId id) const {
  if (id < styles_.size()) return styles_[id];
  if (!styles_.empty()) return styles_.front();
  return Style::shared_default();
}

StyleId* StyleTable::find_in_index(const Style& style, std::uint64_t hash) {
  auto [first, last] = index_.equal_range(hash);
  // Different styles can share a hash, so each candidate is compared in full. The result points at
  // the stored id, which lets rebuild_index() overwrite it.
  for (auto it = first; it != last; ++it)
    if (styles_[it->second] == style) return &it->second;
  return nullptr;
}

StyleId StyleTable::intern(Style style) {
  // An empty index beside stored styles means that the table came from JSON; without the rebuild,
  // styles already present would be appended again.
  if (index_.empty() && !styles_.empty()) rebuild_index();
  // The hash must be taken before the style is moved into the vector.
  std::uint64_t h = style.hash();
  if (StyleId* found = find_in_index(style, h)) return *found;
  assert(styles_.size() < std::numeric_limits<StyleId>::max());
  StyleId id = static_cast<StyleId>(styles_.size());
  styles_.push_back(std::move(style));
  index_.emplace(h, id);
  return id;
}

// Equal styles at different positions all stay in the vector, since cells may refer to any of
// them, but share one index entry. For styles A, B, A the index holds A as 2 and B as 1.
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
  kStyleTableSchema.write(w, StyleTableRecord{styles_, {}});
}

core::Result<StyleTable> StyleTable::read_json(core::json::Source& src) {
  StyleTableRecord record;
  YXO_TRY(kStyleTableSchema.read(src, record));
  // The index must start empty: an entry left by the default constructor would stop intern() from
  // rebuilding it.
  StyleTable t{Empty{}};
  t.styles_ = std::move(record.read);
  return t;
}

}  // namespace tabloom::model
