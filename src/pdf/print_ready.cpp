// The print-ready PDF reader: cross-reference sections, objects and object
// streams loaded on demand, and the page tree walked with an explicit stack.
#include "pdf/print_ready.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "pdf/stream_decode.h"

namespace tabloom::pdf {

namespace {

using Bytes = std::span<const std::uint8_t>;

// One cross-reference record. An InFile entry uses offset, a position in the file; an InStream
// entry uses stream, the number of the containing object stream, and index, the position in that
// stream's member list. A default entry is Free.
struct XrefEntry {
  enum class Kind : std::uint8_t { Free, InFile, InStream } kind = Kind::Free;
  std::uint64_t offset = 0;
  std::uint32_t stream = 0;
  std::uint32_t index = 0;
};

// The result of parsing one "n g obj" at a file offset. The number is kept so that callers can
// compare it with the one they looked up. The stream member is a view of the still encoded bytes
// in the source data, and stays empty for an object without a stream.
struct IndirectObject {
  std::uint32_t number = 0;
  PdfObject object;
  std::optional<Bytes> stream;
};

// A decoded object stream. Each member pairs an object number with its absolute position in data,
// First already added.
struct ObjectStream {
  std::vector<std::uint8_t> data;
  std::vector<std::pair<std::uint32_t, std::size_t>> members;
};

// The state shared by the functions below during one reading. Loading an object may charge the
// budget and add to object_streams, so even a lookup needs a mutable source.
struct PdfSource {
  std::unordered_map<std::uint32_t, XrefEntry> xref;
  // An empty optional records a stream that failed to load, so it is not parsed and charged again.
  std::unordered_map<std::uint32_t, std::optional<ObjectStream>> object_streams;
  Bytes data;
  ParseBudget budget;
};

core::Error reader_error(std::string_view reason) { return core::make_error(std::string(kPdfReaderPrefix) + std::string(reason)); }

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Scans backwards, so the last "startxref" wins, as an incrementally updated file has one per
// update. The first index tested is size - 9, the last place where the nine characters fit. If no
// number follows that last keyword the result is empty; earlier ones are not tried.
std::optional<std::uint64_t> find_startxref(Bytes data) {
  constexpr std::string_view kKey = "startxref";
  if (data.size() < kKey.size()) return std::nullopt;
  for (std::size_t i = data.size() - kKey.size() + 1; i-- > 0;) {
    if (std::equal(kKey.begin(), kKey.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
      ObjectParser p(data, i + kKey.size());
      return p.read_unsigned();
    }
  }
  return std::nullopt;
}

// The first entry for a number stays and later ones are ignored. Sections are read from newest to
// oldest, so this is what lets an update override older entries, and what keeps an object freed by
// an update from coming back.
void insert_entry(PdfSource& src, std::uint32_t number, XrefEntry entry) { src.xref.try_emplace(number, entry); }

// Does not follow references: an indirect value gives no integer, just like a missing one. This
// matters while the cross-reference table is still being built and nothing can be looked up
// reliably.
std::optional<std::int64_t> direct_integer(const PdfDict& d, std::string_view key) {
  const PdfObject* v = d.get(key);
  return v == nullptr ? std::nullopt : v->as_integer();
}

// Parses the object at a file offset and, if a "stream" keyword follows a dictionary, finds the
// extent of its data. The caller must compare the returned number with the expected one, since a
// wrong offset can land on another valid object.
std::optional<IndirectObject> parse_indirect_object(PdfSource& src, std::uint64_t offset) {
  if (offset > src.data.size()) return std::nullopt;
  ObjectParser p = bounded_parser(src.data, static_cast<std::size_t>(offset), src.budget);
  const std::optional<std::uint64_t> number = p.read_unsigned();
  if (!number || *number > kU32Max) return std::nullopt;
  if (!p.read_unsigned() || !p.expect_keyword("obj")) return std::nullopt;
  std::optional<PdfObject> object = p.parse_object(0);
  // The parser is accounted before the object is tested, so a failed parse still costs its share
  // of the budget.
  if (!src.budget.account_parser(p) || !object) return std::nullopt;
  IndirectObject result{static_cast<std::uint32_t>(*number), std::move(*object), std::nullopt};
  if (result.object.kind != PdfKind::Dict || !p.expect_keyword("stream")) return result;
  std::size_t start = p.pos();
  const Bytes data = src.data;
  // The line end after "stream" is not part of the data. CR LF must be tested first, or its LF
  // would be left as the first data byte.
  if (start + 1 < data.size() && data[start] == '\r' && data[start + 1] == '\n') {
    start += 2;
  } else if (start < data.size() && (data[start] == '\n' || data[start] == '\r')) {
    start += 1;
  }
  std::optional<std::size_t> end;
  // Length is believed only if it is direct, stays within the file and "endstream" follows the
  // data it measures. The bound is compared by subtraction so that a huge Length cannot overflow
  // the addition below.
  if (const std::optional<std::int64_t> length = direct_integer(result.object.dict, "Length");
      length && *length >= 0 && static_cast<std::uint64_t>(*length) <= data.size() - std::min(start, data.size())) {
    const std::size_t candidate = start + static_cast<std::size_t>(*length);
    ObjectParser check(data, candidate);
    if (check.expect_keyword("endstream")) end = candidate;
  }
  // Fallback for a missing, indirect or wrong Length: the data runs to the next "endstream", less
  // one line end. With start 100, the keyword at 150 and CR LF at 148 and 149, end becomes 148 and
  // the stream has 48 bytes. Data that itself contains the word is cut there.
  if (!end) {
    constexpr std::string_view kEnd = "endstream";
    const auto* begin = reinterpret_cast<const char*>(data.data());
    const std::string_view all(begin, data.size());
    const std::size_t found = start > all.size() ? std::string_view::npos : all.find(kEnd, start);
    if (found == std::string_view::npos) return std::nullopt;
    std::size_t e = found;
    if (e > start && data[e - 1] == '\n') --e;
    if (e > start && data[e - 1] == '\r') --e;
    end = e;
  }
  result.stream = data.subspan(start, *end - start);
  return result;
}

// Adds the entries of a cross-reference stream to src.xref. A false result can leave some rows
// inserted, since an oversized field is noticed only when its row is reached.
bool read_xref_stream(PdfSource& src, const PdfDict& d, Bytes body) {
  const PdfObject* type = d.get("Type");
  if (type == nullptr || type->as_name() == nullptr || *type->as_name() != "XRef") return false;
  const PdfObject* w = d.get("W");
  if (w == nullptr || w->as_array() == nullptr || w->as_array()->size() != 3) return false;
  std::array<std::size_t, 3> widths{};
  std::size_t row = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<std::int64_t> v = (*w->as_array())[i].as_integer();
    // At most 8 bytes per field, so that a value fits the 64 bits that field() shifts it into.
    if (!v || *v < 0 || *v > 8) return false;
    widths[i] = static_cast<std::size_t>(*v);
    row += widths[i];
  }
  // A row of zero bytes would make the row count below divide by zero.
  if (row == 0) return false;
  const std::int64_t size = direct_integer(d, "Size").value_or(0);
  std::vector<std::int64_t> index;
  if (const PdfObject* ix = d.get("Index"); ix != nullptr && ix->as_array() != nullptr) {
    for (const PdfObject& e : *ix->as_array()) {
      const std::optional<std::int64_t> v = e.as_integer();
      if (!v) return false;
      index.push_back(*v);
    }
  } else {
    // Without an Index array there is one subsection, from object 0 to Size - 1. A missing Size
    // counts as 0 and yields no entries.
    index = {0, size};
  }
  if (index.size() % 2 != 0) return false;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < index.size(); i += 2) {
    const std::int64_t first = index[i];
    const std::int64_t count = index[i + 1];
    if (first < 0 || count < 0 || static_cast<std::uint64_t>(first) > kU32Max ||
        static_cast<std::uint64_t>(count) > kU32Max) {
      return false;
    }
    // The last number of the subsection must fit 32 bits, or the cast in the row loop would wrap
    // round to a low object number. The check for a zero count avoids subtracting 1 from 0 when
    // first is 0 too.
    if (count > 0 && static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(count) - 1 > kU32Max) return false;
    total += static_cast<std::uint64_t>(count);
  }
  // The declared count is charged before decoding, so a small stream that claims a huge table is
  // refused early.
  if (!src.budget.charge(total, 0, 0, 0)) return false;
  const std::optional<std::vector<std::uint8_t>> decoded = decode_stream(d, body, src.budget);
  if (!decoded) return false;
  // Rounds down, so an incomplete last row is dropped.
  const std::size_t rows = decoded->size() / row;
  std::size_t r = 0;
  // Reads a big-endian number; a width of 0 gives 0. With W [1 2 1], the row 01 01 2C 00 has type
  // 1, second 0x012C = 300 and third 0, which is an object at file offset 300.
  auto field = [&](const std::uint8_t* at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | at[i];
    return v;
  };
  for (std::size_t i = 0; i < index.size(); i += 2) {
    const auto first = static_cast<std::uint64_t>(index[i]);
    const auto count = static_cast<std::uint64_t>(index[i + 1]);
    for (std::uint64_t k = 0; k < count; ++k) {
      // Data shorter than Index promises is accepted, and the rows that exist are kept.
      if (r >= rows) return true;
      const std::uint8_t* at = decoded->data() + r * row;
      ++r;
      // A type field of width 0 means type 1, as the format defines. Rows of a type other than 0,
      // 1 or 2 use up their object number but add no entry.
      const std::uint64_t type_field = widths[0] == 0 ? 1 : field(at, widths[0]);
      const std::uint64_t second = field(at + widths[0], widths[1]);
      const std::uint64_t third = field(at + widths[0] + widths[1], widths[2]);
      const auto number = static_cast<std::uint32_t>(first + k);
      if (type_field == 0) {
        insert_entry(src, number, {XrefEntry::Kind::Free, 0, 0, 0});
      } else if (type_field == 1) {
        insert_entry(src, number, {XrefEntry::Kind::InFile, second, 0, 0});
      } else if (type_field == 2) {
        if (second > kU32Max || third > kU32Max) return false;
        insert_entry(src, number,
                     {XrefEntry::Kind::InStream, 0, static_cast<std::uint32_t>(second), static_cast<std::uint32_t>(third)});
      }
    }
  }
  return true;
}

// What the caller needs from one section after its entries are in src.xref. For a cross-reference
// stream, the trailer is the stream's own dictionary.
struct Section {
  PdfDict trailer;
  bool is_stream = false;
};

// Reads the section at offset in either form: a table that starts with "xref", or otherwise an
// indirect object holding a cross-reference stream.
std::optional<Section> read_xref_section(PdfSource& src, std::uint64_t offset) {
  if (offset > src.data.size()) return std::nullopt;
  ObjectParser p = bounded_parser(src.data, static_cast<std::size_t>(offset), src.budget);
  if (p.expect_keyword("xref")) {
    // Held back until the trailer has been read, because entries from its XRefStm must be inserted
    // first.
    std::vector<std::pair<std::uint32_t, XrefEntry>> entries;
    // The loop relies on a failed expect_keyword leaving the cursor in place, so that
    // read_unsigned then sees the subsection header. A header "0 3" is followed by entries for
    // objects 0, 1 and 2.
    while (!p.expect_keyword("trailer")) {
      const std::optional<std::uint64_t> first = p.read_unsigned();
      const std::optional<std::uint64_t> count = first ? p.read_unsigned() : std::nullopt;
      if (!first || !count || *first > kU32Max || *count > kU32Max) return std::nullopt;
      // Charged before the entries are read, so the count in the header cannot drive the loop
      // beyond the budget.
      if (!src.budget.charge(*count, 0, 0, 0)) return std::nullopt;
      if (*count > 0 && *first + *count - 1 > kU32Max) return std::nullopt;
      for (std::uint64_t k = 0; k < *count; ++k) {
        const std::optional<std::uint64_t> off = p.read_unsigned();
        if (!off || !p.read_unsigned()) return std::nullopt;
        p.skip_whitespace_and_comments();
        // A marker other than "n" makes the entry Free.
        const bool in_use = p.take_regular() == "n";
        entries.emplace_back(static_cast<std::uint32_t>(*first + k),
                             in_use ? XrefEntry{XrefEntry::Kind::InFile, *off, 0, 0} : XrefEntry{});
      }
    }
    std::optional<PdfObject> trailer = p.parse_object(0);
    if (!src.budget.account_parser(p) || !trailer || trailer->kind != PdfKind::Dict) return std::nullopt;
    // A hybrid file lists objects held in object streams in this extra stream, while its table
    // marks them free for older readers. As the first entry wins, the stream goes in before the
    // table; the other order would hide those objects. An XRefStm that leads to no stream object
    // is ignored, but a malformed cross-reference stream fails the section.
    if (const std::optional<std::int64_t> at = direct_integer(trailer->dict, "XRefStm"); at && *at >= 0) {
      if (std::optional<IndirectObject> x = parse_indirect_object(src, static_cast<std::uint64_t>(*at));
          x && x->object.kind == PdfKind::Dict && x->stream) {
        if (!read_xref_stream(src, x->object.dict, *x->stream)) return std::nullopt;
      }
    }
    for (const auto& [number, entry] : entries) insert_entry(src, number, entry);
    return Section{std::move(trailer->dict), false};
  }
  std::optional<IndirectObject> x = parse_indirect_object(src, offset);
  if (!x || x->object.kind != PdfKind::Dict || !x->stream) return std::nullopt;
  if (!read_xref_stream(src, x->object.dict, *x->stream)) return std::nullopt;
  return Section{std::move(x->object.dict), true};
}

// Returns the cached stream, or null if it cannot be used. The pointer stays valid while src
// lives, because unordered_map does not move its elements when it grows and nothing here erases
// them.
const ObjectStream* load_object_stream(PdfSource& src, std::uint32_t number) {
  auto found = src.object_streams.find(number);
  if (found != src.object_streams.end()) return found->second ? &*found->second : nullptr;
  // Creates the empty slot up front, so each failing return below leaves the failure recorded.
  auto& slot = src.object_streams[number];
  const auto entry = src.xref.find(number);
  // The container must lie directly in the file. This also rules out recursion through object
  // streams nested in one another.
  if (entry == src.xref.end() || entry->second.kind != XrefEntry::Kind::InFile) return nullptr;
  std::optional<IndirectObject> x = parse_indirect_object(src, entry->second.offset);
  if (!x || x->number != number || x->object.kind != PdfKind::Dict || !x->stream) return nullptr;
  const PdfDict& d = x->object.dict;
  const PdfObject* type = d.get("Type");
  if (type == nullptr || type->as_name() == nullptr || *type->as_name() != "ObjStm") return nullptr;
  const std::optional<std::int64_t> n = direct_integer(d, "N");
  if (!n || *n < 0 || !src.budget.charge(static_cast<std::uint64_t>(*n), 0, 0, 0)) return nullptr;
  std::optional<std::vector<std::uint8_t>> decoded = decode_stream(d, *x->stream, src.budget);
  if (!decoded) return nullptr;
  const std::optional<std::int64_t> first = direct_integer(d, "First");
  if (!first || *first < 0) return nullptr;
  ObjectStream os;
  os.data = std::move(*decoded);
  ObjectParser header(os.data, 0);
  // The header is N pairs of object number and offset, the offset counted from First. With First
  // 20, the pair "7 15" puts object 7 at position 35 of the decoded data. A bad pair ends the list
  // but keeps the members before it.
  for (std::int64_t i = 0; i < *n; ++i) {
    const std::optional<std::uint64_t> num = header.read_unsigned();
    const std::optional<std::uint64_t> off = num ? header.read_unsigned() : std::nullopt;
    if (!num || !off || *num > kU32Max) break;
    if (*off > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(*first)) break;
    const std::uint64_t absolute = static_cast<std::uint64_t>(*first) + *off;
    if (absolute > std::numeric_limits<std::size_t>::max()) break;
    os.members.emplace_back(static_cast<std::uint32_t>(*num), static_cast<std::size_t>(absolute));
  }
  if (!src.budget.account_parser(header)) return nullptr;
  slot = std::move(os);
  return &*slot;
}

// Parses the object anew on each call, charging the budget each time. An empty result can mean
// missing, free, damaged or out of budget, so callers that substitute a default depend on the
// final budget check in parse_print_pdf.
std::optional<PdfObject> load_object(PdfSource& src, std::uint32_t number) {
  if (src.budget.exceeded()) return std::nullopt;
  const auto entry = src.xref.find(number);
  if (entry == src.xref.end() || entry->second.kind == XrefEntry::Kind::Free) return std::nullopt;
  if (entry->second.kind == XrefEntry::Kind::InFile) {
    std::optional<IndirectObject> x = parse_indirect_object(src, entry->second.offset);
    if (!x || x->number != number) return std::nullopt;
    return std::move(x->object);
  }
  const std::uint32_t index = entry->second.index;
  const ObjectStream* os = load_object_stream(src, entry->second.stream);
  // The entry's index must lead to a member with the requested number, otherwise the table and the
  // stream disagree and the object counts as missing.
  if (os == nullptr || index >= os->members.size() || os->members[index].first != number) return std::nullopt;
  ObjectParser p = bounded_parser(os->data, os->members[index].second, src.budget);
  std::optional<PdfObject> object = p.parse_object(0);
  if (!src.budget.account_parser(p) || !object) return std::nullopt;
  return object;
}

// Returns a copy of a direct object, or follows references by object number, ignoring the
// generation. At most seven objects are loaded, which also ends a chain that refers back to
// itself. A missing target gives an empty result, not a Null object.
std::optional<PdfObject> resolve_object(PdfSource& src, const PdfObject& object) {
  if (object.kind != PdfKind::Reference) return object;
  PdfObject current = object;
  for (int examined = 1; examined < 8; ++examined) {
    std::optional<PdfObject> loaded = load_object(src, current.ref.number);
    if (!loaded) return std::nullopt;
    if (loaded->kind != PdfKind::Reference) return loaded;
    current = std::move(*loaded);
  }
  return std::nullopt;
}

// The array and its four numbers may each be references. Opposite corners may come in either
// order: [612 792 0 0] becomes {0, 0, 612, 792}.
std::optional<PdfRect> read_rect(PdfSource& src, const PdfObject* value) {
  if (value == nullptr) return std::nullopt;
  const std::optional<PdfObject> resolved = resolve_object(src, *value);
  if (!resolved || resolved->as_array() == nullptr || resolved->as_array()->size() != 4) return std::nullopt;
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<PdfObject> e = resolve_object(src, (*resolved->as_array())[i]);
    const std::optional<double> n = e ? e->as_number() : std::nullopt;
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  return PdfRect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// The attributes that a page takes from its ancestors in the tree. They are shared pointers, so
// handing them down to many kids does not deep-copy the objects; null means that no ancestor sets
// the value.
struct Inherited {
  SharedObject media_box, crop_box, rotate, resources;
};

// A node still to be visited. Here inherited holds the values from its ancestors, before its own
// are applied.
struct TreeItem {
  PdfObject node;
  Inherited inherited;
  std::size_t depth = 0;
};

// A direct Null counts as absent, so the inherited value shows through. References are not
// resolved here; one that leads to Null still replaces the inherited value.
SharedObject effective(const PdfDict& node, std::string_view key, const SharedObject& inherited) {
  const PdfObject* own = node.get(key);
  if (own != nullptr && own->kind != PdfKind::Null) return std::make_shared<const PdfObject>(*own);
  return inherited;
}

// Here parent holds the values from the ancestors and mine the same values with the page's own
// applied. The boxes and the rotation use mine; the fallback for resources needs parent.
core::Result<SourcePage> build_page(PdfSource& src, PdfDict dict, const Inherited& parent, const Inherited& mine,
                                    std::optional<ObjectId> id) {
  SourcePage page;
  if (const PdfObject* unit = dict.get("UserUnit")) {
    const std::optional<PdfObject> r = resolve_object(src, *unit);
    const std::optional<double> n = r ? r->as_number() : std::nullopt;
    if (!n || *n != 1.0) return reader_error("nondefault or invalid UserUnit is not supported");
  }
  if (const PdfObject* contents = dict.get("Contents")) {
    std::optional<PdfObject> r = resolve_object(src, *contents);
    if (!r) return reader_error("page content is missing");
    // An array reached through a reference is written into the page dictionary itself. The
    // contents pointer refers into dict and is dangling after remove, so it is not used again in
    // this branch.
    if (r->kind == PdfKind::Array) {
      for (const PdfObject& e : r->array) {
        if (e.kind != PdfKind::Reference) return reader_error("a content array must contain stream references");
      }
      dict.remove("Contents");
      dict.append("Contents", std::move(*r));
    } else if (r->kind == PdfKind::Null) {
      // Content that resolves to Null is the same as no content, so the key is dropped and the
      // page is blank.
      dict.remove("Contents");
    } else if (contents->kind != PdfKind::Reference || r->kind != PdfKind::Dict) {
      return reader_error("page content must be a stream or an array of streams");
    }
  }
  const std::optional<PdfRect> media = read_rect(src, mine.media_box.get());
  // A missing, malformed or empty MediaBox falls back to US Letter, 612 by 792 points.
  page.media_box = media && !media->empty() ? *media : PdfRect{0, 0, 612, 792};
  if (const std::optional<PdfRect> crop = read_rect(src, mine.crop_box.get())) {
    // The crop box is cut to the media box: {-10, -10, 700, 400} on a Letter page becomes {0, 0,
    // 612, 400}. If the two do not overlap, the whole media box is used.
    const PdfRect clipped{std::max(crop->x0, page.media_box.x0), std::max(crop->y0, page.media_box.y0),
                          std::min(crop->x1, page.media_box.x1), std::min(crop->y1, page.media_box.y1)};
    page.crop_box = clipped.empty() ? page.media_box : clipped;
  } else {
    page.crop_box = page.media_box;
  }
  if (mine.rotate) {
    const std::optional<PdfObject> r = resolve_object(src, *mine.rotate);
    const std::int64_t raw = r ? r->as_integer().value_or(0) : 0;
    // Brings negative and large angles into 0 to 359, since % keeps the sign in C++: -90 becomes
    // 270 and 450 becomes 90. An angle that is not a multiple of 90 counts as 0.
    const std::int64_t turned = ((raw % 360) + 360) % 360;
    page.rotate = turned % 90 == 0 ? static_cast<std::uint32_t>(turned) : 0;
  }
  // The two flags take the cautious values, annotations present and not print only, when Annots
  // cannot be resolved or is not an array.
  const PdfObject* annots = dict.get("Annots");
  if (annots == nullptr || annots->kind == PdfKind::Null) {
    page.annotations_print_only = true;
    page.has_annotations = false;
  } else if (const std::optional<PdfObject> r = resolve_object(src, *annots); !r) {
    page.annotations_print_only = false;
    page.has_annotations = true;
  } else if (r->kind == PdfKind::Null) {
    page.annotations_print_only = true;
    page.has_annotations = false;
  } else if (r->kind == PdfKind::Array) {
    page.has_annotations = !r->array.empty();
    page.annotations_print_only = true;
    for (const PdfObject& e : r->array) {
      const std::optional<PdfObject> a = resolve_object(src, e);
      const PdfObject* f = a && a->as_dict() != nullptr ? a->as_dict()->get("F") : nullptr;
      const std::optional<PdfObject> fr = f != nullptr ? resolve_object(src, *f) : std::nullopt;
      // F must be exactly 4, the Print flag alone. A missing F or one with further bits, such as
      // 6, settles the answer for the whole page.
      if (!fr || fr->as_integer() != std::optional<std::int64_t>(4)) {
        page.annotations_print_only = false;
        break;
      }
    }
  } else {
    page.annotations_print_only = false;
    page.has_annotations = true;
  }
  // A reference counts as usable if its number has an entry that is not free; the object is not
  // loaded here. The test must come before dict is moved, as res points into it.
  const PdfObject* res = dict.get("Resources");
  bool usable = res != nullptr && res->kind != PdfKind::Null;
  if (usable && res->kind == PdfKind::Reference) {
    const auto e = src.xref.find(res->ref.number);
    usable = e != src.xref.end() && e->second.kind != XrefEntry::Kind::Free;
  }
  // Uses parent and not mine, because mine may hold the very reference that was just found
  // unusable. It stays null if no ancestor has resources.
  if (!usable) page.inherited_resources = parent.resources;
  page.dict = std::move(dict);
  page.id = id;
  return page;
}

}  // namespace

// Reads the chain of cross-reference sections first, since loading the catalog and the pages
// depends on src.xref, and then walks the page tree in document order.
core::Result<PrintReadyPdf> parse_print_pdf(std::string_view text) {
  PdfSource src;
  src.data = as_bytes(text);
  const std::optional<std::uint64_t> startxref = find_startxref(src.data);
  if (!startxref) return reader_error("no cross-reference table");
  PrintReadyPdf out;
  out.data = text;
  out.startxref = *startxref;
  std::unordered_set<std::uint64_t> seen;
  std::optional<std::uint64_t> next = *startxref;
  bool have_trailer = false;
  while (next) {
    // A Prev that returns to an offset already read, or a chain that is too long, ends the loop
    // without an error; the sections read so far are used.
    if (!seen.insert(*next).second || seen.size() > kMaxXrefSections) break;
    std::optional<Section> section = read_xref_section(src, *next);
    if (!section) {
      // The newest section must be readable, while damage in an older one is tolerated. Running
      // out of budget is an error in both cases.
      if (!have_trailer || src.budget.exceeded()) return reader_error("the cross-reference table is damaged");
      break;
    }
    next.reset();
    // Prev must be read before the trailer is moved into out below.
    if (const std::optional<std::int64_t> prev = direct_integer(section->trailer, "Prev"); prev && *prev >= 0) {
      next = static_cast<std::uint64_t>(*prev);
    }
    // Only the newest trailer is kept; older ones serve just to find the next Prev.
    if (!have_trailer) {
      out.trailer = std::move(section->trailer);
      out.xref_is_stream = section->is_stream;
      have_trailer = true;
    }
  }

  const PdfObject* root = out.trailer.get("Root");
  if (root == nullptr) return reader_error("no document catalog");
  std::optional<PdfObject> catalog = resolve_object(src, *root);
  if (!catalog || catalog->kind != PdfKind::Dict) return reader_error("no document catalog");
  out.catalog = std::move(catalog->dict);
  const PdfObject* pages = out.catalog.get("Pages");
  if (pages == nullptr) return reader_error("no page tree");

  std::vector<TreeItem> stack;
  stack.push_back({*pages, {}, 0});
  std::unordered_set<std::uint32_t> visited;
  while (!stack.empty()) {
    TreeItem item = std::move(stack.back());
    stack.pop_back();
    if (item.depth > kMaxPageTreeDepth || out.pages.size() >= kMaxPages) {
      return reader_error("the page tree is too deep or too large");
    }
    std::optional<ObjectId> id;
    if (item.node.kind == PdfKind::Reference) {
      // An object number may appear once in the tree. This stops cycles, and it also rejects a
      // file that lists the same page object twice.
      if (!visited.insert(item.node.ref.number).second) return reader_error("the page tree loops");
      id = item.node.ref;
    }
    std::optional<PdfObject> node = resolve_object(src, item.node);
    if (!node || node->kind != PdfKind::Dict) return reader_error("a page is missing");
    const PdfDict& d = node->dict;
    // Computed while d is intact: the page's dictionary is moved into build_page further down.
    Inherited mine{effective(d, "MediaBox", item.inherited.media_box), effective(d, "CropBox", item.inherited.crop_box),
                   effective(d, "Rotate", item.inherited.rotate), effective(d, "Resources", item.inherited.resources)};
    std::optional<PdfObject> kids;
    if (const PdfObject* k = d.get("Kids")) kids = resolve_object(src, *k);
    const PdfObject* type = d.get("Type");
    // A node without a Type is taken as intermediate if its Kids resolve to something. An
    // intermediate node whose Kids is not an array adds no pages and raises no error.
    const bool intermediate = (type != nullptr && type->as_name() != nullptr && *type->as_name() == "Pages") ||
                              (type == nullptr && kids.has_value());
    if (intermediate) {
      if (kids && kids->kind == PdfKind::Array) {
        // Checked before pushing, so that a huge Kids array cannot swell the stack with copies of
        // its items.
        if (stack.size() + kids->array.size() > kMaxPages) return reader_error("the page tree is too large");
        // Pushed in reverse because the stack hands back the last item first: for kids A, B, C, A
        // is popped next and its whole subtree is finished before B.
        for (auto it = kids->array.rbegin(); it != kids->array.rend(); ++it) {
          stack.push_back({std::move(*it), mine, item.depth + 1});
        }
      }
      continue;
    }
    core::Result<SourcePage> page = build_page(src, std::move(node->dict), item.inherited, mine, id);
    if (!page.ok()) return std::move(page).take_error();
    out.pages.push_back(std::move(*page));
  }
  // Failed loads in build_page can turn into defaults, such as a Letter media box, so an exhausted
  // budget may not have shown up as an error yet. Without this check, pages with wrong values
  // would be returned.
  if (src.budget.exceeded()) return reader_error("the parser memory budget was exceeded");
  if (out.pages.empty()) return core::make_error(std::string(kPdfNoPages));

  std::uint64_t highest = 0;
  // Size is one more than the highest object number, free entries included. The sum is done in 64
  // bits because the number may already be the 32-bit maximum.
  for (const auto& [number, entry] : src.xref) highest = std::max<std::uint64_t>(highest, std::uint64_t{number} + 1);
  highest = std::min(highest, kU32Max);
  const std::int64_t trailer_size = direct_integer(out.trailer, "Size").value_or(0);
  const std::uint64_t declared =
      trailer_size >= 0 && static_cast<std::uint64_t>(trailer_size) <= kU32Max ? static_cast<std::uint64_t>(trailer_size) : 0;
  // Takes the larger value, so that a Size declared too low cannot fall short of the objects
  // found: with object 41 present and Size 40, the result is 42. A negative or oversized
  // declaration counts as 0.
  out.size = static_cast<std::uint32_t>(std::max(highest, declared));
  return out;
}

}  // namespace tabloom::pdf
