// Value, CellError and Array: construction, sharing, access and equality.
#include "core/value.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/unicode.h"

namespace tabloom::core {

namespace detail {

// Text payload: a reference count, the length and the bytes, in one allocation.
struct TextBlock {
  std::atomic<std::uint32_t> refs;
  std::size_t size;
  // The bytes follow the header directly, which holds only for blocks that make_text_block
  // allocated with room for them. They carry no terminating zero, so size is the sole bound.
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

struct ArrayBlock {
  std::atomic<std::uint32_t> refs;
  Array array;
};

}  // namespace detail

namespace {

struct ErrorInfo {
  std::string_view text;
  std::string_view name;
  int code;
};

// CellError values index this table and parse_cell_error casts a row number back, so the rows must
// stay in enumerator order. The codes do not follow the rows: they jump from 9 to 14.
constexpr ErrorInfo kErrors[kCellErrorCount] = {
    {"#NULL!", "Null", 1},     {"#DIV/0!", "Div0", 2},  {"#VALUE!", "Value", 3},
    {"#REF!", "Ref", 4},       {"#NAME?", "Name", 5},   {"#NUM!", "Num", 6},
    {"#N/A", "NA", 7},         {"#GETTING_DATA", "GettingData", 8},
    {"#SPILL!", "Spill", 9},   {"#CALC!", "Calc", 14},  {"#CIRC!", "Circ", 15},
};

// Returns a block with a count of 1 that the caller owns. It comes from malloc, so release must
// destroy it and call free instead of using delete.
detail::TextBlock* make_text_block(std::string_view s) {
  void* mem = std::malloc(sizeof(detail::TextBlock) + s.size());
  if (!mem) throw std::bad_alloc();
  auto* block = new (mem) detail::TextBlock{{1}, s.size()};
  if (!s.empty()) std::memcpy(block->data(), s.data(), s.size());
  return block;
}

}  // namespace

std::string_view as_str(CellError e) { return kErrors[static_cast<int>(e)].text; }
std::string_view variant_name(CellError e) { return kErrors[static_cast<int>(e)].name; }
int type_code(CellError e) { return kErrors[static_cast<int>(e)].code; }

std::optional<CellError> parse_cell_error(std::string_view text) {
  // The bounds are the lengths of the shortest and longest names, #N/A with 4 and #GETTING_DATA
  // with 13; a longer name in the table would need a wider bound.
  if (text.size() < 4 || text.size() > 13 || text[0] != '#') return std::nullopt;
  for (int i = 0; i < kCellErrorCount; ++i) {
    if (equals_ascii_ci(text, kErrors[i].text)) return static_cast<CellError>(i);
  }
  return std::nullopt;
}

std::string_view truncate_text_utf16(std::string_view text) {
  if (text.size() <= kMaxTextUtf16) return text;  // bytes bound UTF-16 units from above
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    char32_t cp = decode_utf8(text, next);
    std::size_t width = cp >= 0x10000 ? 2 : 1;
    // With one unit left, a character of width 2 ends the walk, so a surrogate pair is never cut
    // in half.
    if (units + width > kMaxTextUtf16) break;
    units += width;
    pos = next;
  }
  return text.substr(0, pos);
}

std::string_view variant_name(ValueKind kind) {
  static constexpr std::string_view kNames[] = {"Empty", "Number", "Text", "Bool", "Error", "Array"};
  return kNames[static_cast<int>(kind)];
}

// ---- Value ----

void Value::retain() const noexcept {
  if (kind_ == ValueKind::Text) {
    text_->refs.fetch_add(1, std::memory_order_relaxed);
  } else if (kind_ == ValueKind::Array) {
    array_->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

// Gives up this value's share and frees the payload with the last one. The fields stay as they
// are, so the caller must overwrite or destroy the value afterwards. The acquire-release decrement
// lets the thread that frees the block see what the other owners did to it before.
void Value::release() noexcept {
  if (kind_ == ValueKind::Text) {
    if (text_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      text_->~TextBlock();
      std::free(text_);
    }
  } else if (kind_ == ValueKind::Array) {
    if (array_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Nested arrays are released through an explicit list, so a deeply
      // nested chain of arrays never recurses once per level.
      std::vector<detail::ArrayBlock*> pending{array_};
      while (!pending.empty()) {
        detail::ArrayBlock* block = pending.back();
        pending.pop_back();
        Array& array = block->array;
        // Sparse entries and fills need no visit, since create_sparse and create_lazy refuse
        // arrays there. The dense copy of a lazy array does hold references of its own.
        for (std::vector<Value>* data : {&array.data_, array.dense_.get()}) {
          if (data == nullptr) continue;
          for (Value& v : *data) {
            if (v.kind_ == ValueKind::Array) {
              if (v.array_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) pending.push_back(v.array_);
              // The reference has been given up by hand above; marking the cell Empty stops delete
              // from dropping it a second time.
              v.kind_ = ValueKind::Empty;
              v.number_ = 0.0;
            }
          }
        }
        delete block;
      }
    }
  }
}

// NaN and infinities become a Num error and -0 becomes 0, so a Number made here is finite and
// knows one zero only.
Value Value::number(double x) {
  if (!std::isfinite(x)) return error(CellError::Num);
  return number_as_read(x == 0.0 ? 0.0 : x);
}

Value Value::number_as_read(double x) {
  Value v;
  v.kind_ = ValueKind::Number;
  v.number_ = x;
  return v;
}

Value Value::text(std::string_view s) {
  Value v;
  // The kind is set only after the allocation: if that throws, v does not claim a text block it
  // lacks.
  v.text_ = make_text_block(s);
  v.kind_ = ValueKind::Text;
  return v;
}

Value Value::text_from_string(std::string&& s) { return text(std::string_view(s)); }

Value Value::boolean(bool b) {
  Value v;
  v.kind_ = ValueKind::Bool;
  v.small_ = b ? 1 : 0;
  return v;
}

Value Value::error(CellError e) {
  Value v;
  v.kind_ = ValueKind::Error;
  v.small_ = static_cast<std::uint8_t>(e);
  return v;
}

Value Value::from_array(Array array) {
  Value v;
  v.array_ = new detail::ArrayBlock{{1}, std::move(array)};
  v.kind_ = ValueKind::Array;
  return v;
}

std::optional<double> Value::as_number() const {
  if (kind_ != ValueKind::Number) return std::nullopt;
  return number_;
}

std::optional<std::string_view> Value::as_text() const {
  if (kind_ != ValueKind::Text) return std::nullopt;
  return text_value();
}

std::optional<bool> Value::as_bool() const {
  if (kind_ != ValueKind::Bool) return std::nullopt;
  return small_ != 0;
}

std::optional<CellError> Value::as_error() const {
  if (kind_ != ValueKind::Error) return std::nullopt;
  return error_value();
}

const Array* Value::as_array() const { return kind_ == ValueKind::Array ? &array_->array : nullptr; }

// Does not check the kind, so the caller must know that this is a text. The view points into the
// shared block and lasts only while some Value holds it.
std::string_view Value::text_value() const { return std::string_view(text_->data(), text_->size); }

const Array& Value::array_value() const { return array_->array; }

const void* Value::text_identity() const { return kind_ == ValueKind::Text ? text_ : nullptr; }

namespace {

// The number of cells an array holds or stands for: its data for a
// malformed one, every cell of its shape otherwise.
std::uint64_t element_count(const Array& a) { return a.held_count() + a.implicit_count(); }

// Equality of two values without looking into arrays: arrays compare by shape here.
bool shallow_equal(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Empty: return true;
    case ValueKind::Number: return a.number_value() == b.number_value();
    case ValueKind::Text: return a.text_identity() == b.text_identity() || a.text_value() == b.text_value();
    case ValueKind::Bool: return a.bool_value() == b.bool_value();
    case ValueKind::Error: return a.error_value() == b.error_value();
    case ValueKind::Array: {
      const Array& x = a.array_value();
      const Array& y = b.array_value();
      return x.rows() == y.rows() && x.cols() == y.cols() && element_count(x) == element_count(y);
    }
  }
  return false;
}

// Equality of two arrays of one shape of which one is sparse: the cells
// either holds, then the cells both read as their fills. A sparse array
// holds no nested arrays, so no cell compared here needs a deeper look.
bool sparse_equal(const Array& a, const Array& b) {
  const Array* both[] = {&a, &b};
  const std::vector<std::uint64_t> held = held_positions(both);
  for (std::uint64_t at : held) {
    if (!shallow_equal(a.at(at), b.at(at))) return false;
  }
  // Once every cell has been compared the fills are hidden and may differ. With 2 held positions
  // in a 2 by 3 array, 4 cells still read the fills, so these must match.
  return held.size() == a.cell_count() || shallow_equal(a.fill(), b.fill());
}

// Structural equality of two arrays, walking nested arrays with an explicit
// stack so that deep nesting never recurses once per level. Two lazy arrays
// of one layout compare their stored blocks and their fills only.
bool arrays_equal(const Array& first, const Array& second) {
  struct Frame {
    const Array* a;
    const Array* b;
    bool stored_only;  // both lazy with one layout and equal fills
    std::uint64_t next;
    std::uint64_t end;
  };
  auto frame_for = [](const Array* a, const Array* b) -> std::optional<Frame> {
    if (a->rows() != b->rows() || a->cols() != b->cols() || element_count(*a) != element_count(*b)) {
      return std::nullopt;
    }
    if (a->is_sparse() || b->is_sparse()) {
      if (!sparse_equal(*a, *b)) return std::nullopt;
      return Frame{a, b, true, 0, 0};
    }
    if (a->is_lazy() && b->is_lazy() && a->stored_rows() == b->stored_rows() &&
        a->stored_cols() == b->stored_cols()) {
      if (!shallow_equal(a->fill(), b->fill())) return std::nullopt;
      return Frame{a, b, true, 0, a->stored().size()};
    }
    // The layouts differ or a side is dense, so cells are read by their place in the full shape
    // through at().
    return Frame{a, b, false, 0, element_count(*a)};
  };
  std::optional<Frame> root = frame_for(&first, &second);
  if (!root) return false;
  std::vector<Frame> stack{*root};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.end) {
      stack.pop_back();
      continue;
    }
    const Value& x = top.stored_only ? top.a->stored()[top.next] : top.a->at(top.next);
    const Value& y = top.stored_only ? top.b->stored()[top.next] : top.b->at(top.next);
    // Must come before the push below, which may move the frames and leave top dangling; x and y
    // point into the arrays and stay usable.
    ++top.next;
    if (!shallow_equal(x, y)) return false;
    if (x.is_array() && x.as_array() != y.as_array()) {
      std::optional<Frame> nested = frame_for(x.as_array(), y.as_array());
      if (!nested) return false;
      stack.push_back(*nested);
    }
  }
  return true;
}

}  // namespace

bool Value::operator==(const Value& other) const {
  if (!shallow_equal(*this, other)) return false;
  if (kind_ != ValueKind::Array || array_ == other.array_) return true;
  return arrays_equal(array_->array, other.array_->array);
}

Value Value::clamp_text_length() const {
  if (kind_ != ValueKind::Text) return *this;
  std::string_view s = text_value();
  std::string_view cut = truncate_text_utf16(s);
  if (cut.size() == s.size()) return *this;
  return text(cut);
}

bool Value::is_well_formed() const { return kind_ != ValueKind::Array || array_->array.is_well_formed_deep(); }

// ---- Array ----

// The positions of an array's texts (ignoring case) and numbers, for exact
// lookups that would otherwise scan the array once per call.
class ExactIndex {
 public:
  // Nothing when the array is too large.
  static std::unique_ptr<ExactIndex> build(const std::vector<Value>& data);
  // Null when the distinct texts took too many bytes to index.
  const std::vector<std::uint32_t>* text_positions(std::string_view text) const;
  std::span<const std::uint32_t> number_positions(double x) const;

 private:
  bool texts_indexed_ = true;
  std::unordered_map<std::string, std::vector<std::uint32_t>> by_text_;
  // The numbers in ascending order (ties by position) beside their positions.
  std::vector<double> numbers_;
  // Parallel to numbers_: the cell at number_positions_[i] holds numbers_[i]. Equal numbers are
  // adjacent, so one span covers all their positions.
  std::vector<std::uint32_t> number_positions_;
  // Open addressing over the distinct numbers, each slot holding a number
  // and its run in number_positions_ (count 0: a free slot), so that a probe
  // touches one slot. Empty when a NaN is among the numbers (no order holds
  // them, so the search keeps to the sorted list).
  struct NumberSlot {
    double x = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  std::vector<NumberSlot> slots_;
  int slot_shift_ = 64;  // 64 less the bits of a slot number

  void hash_numbers();
  // The top bits of a multiplicative hash, which all the bits of x stir.
  std::size_t slot_of(double x) const {
    // Valid only after hash_numbers has set slot_shift_, as the starting value 64 would shift by
    // the whole width of the type. A shift of 60 leaves 4 bits, hence slots 0 to 15.
    return static_cast<std::size_t>((std::bit_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) >> slot_shift_);
  }
};

namespace {

constexpr std::size_t kIndexMinElements = 64;
constexpr std::size_t kIndexMaxElements = 1048576;
constexpr std::size_t kIndexMaxKeyBytes = 16777216;

// build and text_positions must fold texts through this same function, or lookups would miss.
std::string index_key(std::string_view text) { return to_lower_full(text); }

}  // namespace

std::unique_ptr<ExactIndex> ExactIndex::build(const std::vector<Value>& data) {
  if (data.size() > kIndexMaxElements) return nullptr;
  auto index = std::make_unique<ExactIndex>();
  std::size_t key_bytes = 0;
  std::vector<std::pair<double, std::uint32_t>> numbers;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto at = static_cast<std::uint32_t>(i);
    if (data[i].is_number()) {
      // Exact lookups compare with ==, under which -0 and 0 are one key.
      const double x = data[i].number_value();
      numbers.emplace_back(x == 0 ? 0.0 : x, at);
      continue;
    }
    if (!data[i].is_text() || !index->texts_indexed_) continue;
    std::string key = index_key(data[i].text_value());
    auto it = index->by_text_.find(key);
    if (it == index->by_text_.end()) {
      key_bytes += key.size();
      if (key_bytes > kIndexMaxKeyBytes) {
        // Texts are given up as a whole, since a partial map would report missing texts as absent.
        // Numbers are still indexed.
        index->texts_indexed_ = false;
        index->by_text_.clear();
        continue;
      }
      it = index->by_text_.emplace(std::move(key), std::vector<std::uint32_t>{}).first;
    }
    it->second.push_back(at);
  }
  // Pairs compare by number, then by position, so equal numbers form a run with ascending
  // positions.
  std::sort(numbers.begin(), numbers.end());
  index->numbers_.reserve(numbers.size());
  index->number_positions_.reserve(numbers.size());
  for (const auto& [x, at] : numbers) {
    index->numbers_.push_back(x);
    index->number_positions_.push_back(at);
  }
  index->hash_numbers();
  return index;
}

void ExactIndex::hash_numbers() {
  if (numbers_.empty()) return;
  for (double x : numbers_) {
    if (std::isnan(x)) return;
  }
  std::size_t runs = 0;
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    if (i == 0 || numbers_[i] != numbers_[i - 1]) ++runs;
  }
  // Doubling keeps the size a power of two, which the wrap by mask needs, and at least twice the
  // runs, so a free slot always ends a probe. For 20 distinct numbers it goes 16, 32, 64 while
  // slot_shift_ goes 60, 59, 58.
  std::size_t size = 16;
  slot_shift_ = 60;
  while (size < runs * 2) {
    size *= 2;
    --slot_shift_;
  }
  slots_.assign(size, NumberSlot{});
  for (std::size_t i = 0; i < numbers_.size();) {
    std::size_t end = i + 1;
    while (end < numbers_.size() && numbers_[end] == numbers_[i]) ++end;
    std::size_t at = slot_of(numbers_[i]);
    while (slots_[at].count != 0) at = (at + 1) & (size - 1);
    // For the numbers 3, 3, 7 the slots hold 3 with first 0 and count 2, and 7 with first 2 and
    // count 1.
    slots_[at] = NumberSlot{numbers_[i], static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)};
    i = end;
  }
}

// Null tells the caller that texts are not indexed and it must scan; a pointer to an empty list
// says that the text is not there.
const std::vector<std::uint32_t>* ExactIndex::text_positions(std::string_view text) const {
  static const std::vector<std::uint32_t> kNone;
  if (!texts_indexed_) return nullptr;
  auto it = by_text_.find(index_key(text));
  return it == by_text_.end() ? &kNone : &it->second;
}

std::span<const std::uint32_t> ExactIndex::number_positions(double x) const {
  // -0 and 0 have different bits and would hash apart, so the key is folded as in build.
  if (x == 0) x = 0.0;
  if (!slots_.empty() && !std::isnan(x)) {
    const std::span<const std::uint32_t> all(number_positions_);
    for (std::size_t at = slot_of(x);; at = (at + 1) & (slots_.size() - 1)) {
      const NumberSlot& slot = slots_[at];
      if (slot.count == 0) return all.subspan(0, 0);
      if (slot.x == x) return all.subspan(slot.first, slot.count);
    }
  }
  const auto [first, last] = std::equal_range(numbers_.begin(), numbers_.end(), x);
  return std::span<const std::uint32_t>(number_positions_)
      .subspan(static_cast<std::size_t>(first - numbers_.begin()), static_cast<std::size_t>(last - first));
}

// An aid of an array, or the count of requests for one not yet made.
struct ArrayAidSlot {
  std::uint32_t key;
  std::uint32_t requests;
  std::unique_ptr<ArrayAid> aid;
};

// Describes a dense array, in which the stored block is the whole shape. The data's size is not
// checked here; create does that before calling.
Array::Array(std::size_t rows, std::size_t cols, std::vector<Value> data)
    : rows_(rows), cols_(cols), stored_rows_(rows), stored_cols_(cols), data_(std::move(data)) {}

// Copies the contents only. The dense copy, the exact index and the aids stay with the source and
// are built afresh on demand.
Array::Array(const Array& other)
    : rows_(other.rows_),
      cols_(other.cols_),
      stored_rows_(other.stored_rows_),
      stored_cols_(other.stored_cols_),
      data_(other.data_),
      fill_(other.fill_),
      entry_positions_(other.entry_positions_),
      entry_values_(other.entry_values_) {}

Array::Array(Array&& other) noexcept
    : rows_(other.rows_),
      cols_(other.cols_),
      stored_rows_(other.stored_rows_),
      stored_cols_(other.stored_cols_),
      data_(std::move(other.data_)),
      fill_(std::move(other.fill_)),
      entry_positions_(std::move(other.entry_positions_)),
      entry_values_(std::move(other.entry_values_)) {}

namespace {

// Aids are few and asked for once per lookup call: one lock for every array
// keeps the array small.
std::mutex& array_aid_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The first request for a key only records it and returns null; the second runs make and keeps the
// result, which later calls return. A make that yields nothing is not tried again. make runs under
// the one lock shared by all arrays, so it must not call aid itself. The array owns the aid, and
// the pointer survives growth of the list because only the owning pointer moves.
const ArrayAid* Array::aid(std::uint32_t key, std::unique_ptr<ArrayAid> (*make)(const Array&)) const {
  std::lock_guard<std::mutex> hold(array_aid_lock());
  if (!aids_) aids_ = std::make_unique<std::vector<ArrayAidSlot>>();
  for (ArrayAidSlot& slot : *aids_) {
    if (slot.key != key) continue;
    if (slot.aid || slot.requests >= 2) return slot.aid.get();
    ++slot.requests;
    slot.aid = make(*this);
    return slot.aid.get();
  }
  aids_->push_back(ArrayAidSlot{key, 1, nullptr});
  return nullptr;
}

Array& Array::operator=(const Array& other) {
  // The copy is finished before the old contents go, so a copy that throws leaves this array as it
  // was.
  if (this != &other) *this = Array(other);
  return *this;
}

Array& Array::operator=(Array&& other) noexcept {
  // The index belongs to the old contents; a fresh record starts without one.
  if (this != &other) {
    // Rebuilding in place resets the once flags, which cannot be assigned. The move constructor is
    // noexcept, so no failure can leave a destroyed object behind.
    this->~Array();
    new (this) Array(std::move(other));
  }
  return *this;
}

// Defined here because the owning pointers need the complete types ExactIndex and ArrayAidSlot to
// delete them.
Array::~Array() = default;

std::optional<Array> Array::create(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  std::size_t n = 0;
  // The product is taken with an overflow check, so that a wrapped value cannot happen to equal
  // the data's size.
  if (rows == 0 || cols == 0 || __builtin_mul_overflow(rows, cols, &n) || n != data.size()) return std::nullopt;
  return Array(rows, cols, std::move(data));
}

// Holds a block for the top left corner and one fill for every other cell: a 1000 by 3 array with
// a 2 by 3 block stores 6 values for 3000 cells. Nothing is returned when the shapes do not fit or
// the fill is an array.
std::optional<Array> Array::create_lazy(std::size_t rows, std::size_t cols, std::size_t stored_rows,
                                        std::size_t stored_cols, std::vector<Value> stored, Value fill) {
  std::size_t n = 0;
  if (rows == 0 || cols == 0 || __builtin_mul_overflow(rows, cols, &n)) return std::nullopt;
  // The stored product needs no overflow check: each side is at most the full side, and the full
  // product has just been checked.
  if (stored_rows > rows || stored_cols > cols || stored_rows * stored_cols != stored.size()) return std::nullopt;
  if (fill.is_array()) return std::nullopt;
  if (stored_rows == rows && stored_cols == cols) return Array(rows, cols, std::move(stored));
  if (stored.empty()) stored_rows = stored_cols = 0;
  Array out(rows, cols, std::move(stored));
  out.stored_rows_ = stored_rows;
  out.stored_cols_ = stored_cols;
  out.fill_ = std::move(fill);
  return out;
}

std::optional<Array> Array::create_sparse(std::size_t rows, std::size_t cols, std::vector<std::uint64_t> positions,
                                        std::vector<Value> values, Value fill) {
  std::size_t n = 0;
  if (rows == 0 || cols == 0 || __builtin_mul_overflow(rows, cols, &n)) return std::nullopt;
  if (positions.size() != values.size() || fill.is_array()) return std::nullopt;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    // Strictly ascending positions rule out duplicates and let get search by halves.
    if (positions[k] >= n || (k != 0 && positions[k] <= positions[k - 1]) || values[k].is_array()) return std::nullopt;
  }
  // n distinct ascending positions below n can only be 0 to n - 1, so the values already lie in
  // row order.
  if (positions.size() == n) return Array(rows, cols, std::move(values));
  Array out(rows, cols, {});
  out.stored_rows_ = out.stored_cols_ = 0;
  out.fill_ = std::move(fill);
  out.entry_positions_ = std::move(positions);
  out.entry_values_ = std::move(values);
  return out;
}

// The caller answers for the size of data; get and at tolerate a mismatch and is_well_formed
// reports it.
Array Array::unchecked(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  return Array(rows, cols, std::move(data));
}

Array Array::from_value(Value v) {
  std::vector<Value> data;
  data.push_back(std::move(v));
  return Array(1, 1, std::move(data));
}

Array Array::from_row(std::vector<Value> values) {
  if (values.empty()) return from_value(Value::error(CellError::Calc));
  std::size_t n = values.size();
  return Array(1, n, std::move(values));
}

Array Array::from_column(std::vector<Value> values) {
  if (values.empty()) return from_value(Value::error(CellError::Calc));
  std::size_t n = values.size();
  return Array(n, 1, std::move(values));
}

std::vector<Value> Array::every_cell() const {
  std::vector<Value> cells;
  cells.reserve(static_cast<std::size_t>(cell_count()));
  for_each_run(
      [&](const Value* first, std::uint64_t count) {
        cells.insert(cells.end(), first, first + count);
        return true;
      },
      [&](const Value& fill, std::uint64_t count) {
        cells.insert(cells.end(), static_cast<std::size_t>(count), fill);
        return true;
      });
  return cells;
}

const std::vector<Value>& Array::values() const {
  if (!is_lazy()) return data_;
  // The first caller expands the array and concurrent ones wait for it, so this const method can
  // be called from several threads. The copy then stays with the array, taking room for every
  // cell.
  std::call_once(dense_once_, [&] { dense_ = std::make_unique<std::vector<Value>>(every_cell()); });
  return *dense_;
}

Array Array::dense_copy() const {
  if (!is_lazy()) return *this;
  return Array(rows_, cols_, every_cell());
}

const Value* Array::get(std::size_t row, std::size_t col) const {
  if (row >= rows_ || col >= cols_) return nullptr;
  if (is_sparse()) {
    // Entries are keyed by place in the full shape, row by row; a place not listed reads as the
    // fill.
    const std::uint64_t at = std::uint64_t{row} * cols_ + col;
    const auto it = std::lower_bound(entry_positions_.begin(), entry_positions_.end(), at);
    if (it == entry_positions_.end() || *it != at) return &fill_;
    return &entry_values_[static_cast<std::size_t>(it - entry_positions_.begin())];
  }
  if (row >= stored_rows_ || col >= stored_cols_) return &fill_;
  // The stride is the block's width, not the array's: with a 2 by 3 block, cell (1, 2) is at 1 * 3
  // + 2 = 5.
  std::size_t pos = row * stored_cols_ + col;
  return pos < data_.size() ? &data_[pos] : nullptr;
}

// The index counts cells row by row over the full shape, so with 4 columns index 7 is row 1,
// column 3. Anything out of range reads as one shared default value instead of failing.
const Value& Array::at(std::uint64_t index) const {
  static const Value kEmpty;
  if (!is_lazy()) return index < data_.size() ? data_[static_cast<std::size_t>(index)] : kEmpty;
  if (index >= cell_count()) return kEmpty;
  const Value* v = get(static_cast<std::size_t>(index / cols_), static_cast<std::size_t>(index % cols_));
  return v != nullptr ? *v : kEmpty;
}

const Value* Array::first() const {
  if (!data_.empty()) return &data_.front();
  if (is_sparse() && entry_positions_.front() == 0) return &entry_values_.front();
  return is_lazy() ? &fill_ : nullptr;
}

Value Array::get_broadcast(std::size_t row, std::size_t col) const {
  // A side of length 1 answers for any index: a 1 by 3 array asked for (5, 2) gives its cell (0,
  // 2). Other indexes out of range end as an NA error.
  if (rows_ == 1) row = 0;
  if (cols_ == 1) col = 0;
  const Value* v = get(row, col);
  return v ? *v : Value::error(CellError::NA);
}

Array Array::transpose() const {
  if (is_sparse()) {
    std::vector<std::pair<std::uint64_t, std::size_t>> moved;
    moved.reserve(entry_positions_.size());
    for (std::size_t k = 0; k < entry_positions_.size(); ++k) {
      const std::uint64_t at = entry_positions_[k];
      // The row at / cols_ and the column at % cols_ trade places: in a 2 by 3 array, position 1,
      // cell (0, 1), moves to 1 * 2 + 0 = 2.
      moved.emplace_back((at % cols_) * rows_ + at / cols_, k);
    }
    // The new positions may be out of order, and create_sparse takes ascending ones only; k leads
    // each back to its value.
    std::sort(moved.begin(), moved.end());
    std::vector<std::uint64_t> positions;
    std::vector<Value> values;
    positions.reserve(moved.size());
    values.reserve(moved.size());
    for (const auto& [at, k] : moved) {
      positions.push_back(at);
      values.push_back(entry_values_[k]);
    }
    return *create_sparse(cols_, rows_, std::move(positions), std::move(values), fill_);
  }
  if (is_lazy()) {
    std::vector<Value> block;
    block.reserve(data_.size());
    for (std::size_t r = 0; r < stored_cols_; ++r) {
      for (std::size_t c = 0; c < stored_rows_; ++c) block.push_back(data_[c * stored_cols_ + r]);
    }
    return *create_lazy(cols_, rows_, stored_cols_, stored_rows_, std::move(block), fill_);
  }
  std::vector<Value> data;
  if (is_well_formed()) data.reserve(data_.size());
  for (std::size_t r = 0; r < cols_; ++r) {
    for (std::size_t c = 0; c < rows_; ++c) {
      const Value* v = get(c, r);
      data.push_back(v ? *v : Value());
    }
  }
  return Array(cols_, rows_, std::move(data));
}

// Copies out a window, keeping the storage form where it can. The window must have non-zero sides,
// because the results of create_sparse and create_lazy are dereferenced without a test.
Array Array::slice(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) const {
  if (is_sparse()) {
    std::vector<std::uint64_t> positions;
    std::vector<Value> values;
    const auto first = std::lower_bound(entry_positions_.begin(), entry_positions_.end(), std::uint64_t{row} * cols_);
    const std::uint64_t end = std::uint64_t{row + rows} * cols_;
    for (auto it = first; it != entry_positions_.end() && *it < end; ++it) {
      const std::uint64_t c = *it % cols_;
      if (c < col || c >= col + cols) continue;
      // Rebases the position to the window. With 4 columns and a 2 by 2 window at (1, 1), position
      // 6 is cell (1, 2) and becomes (1 - 1) * 2 + (2 - 1) = 1. Order is kept, as create_sparse
      // requires.
      positions.push_back((*it / cols_ - row) * cols + (c - col));
      values.push_back(entry_values_[static_cast<std::size_t>(it - entry_positions_.begin())]);
    }
    return *create_sparse(rows, cols, std::move(positions), std::move(values), fill_);
  }
  if (!is_well_formed()) {
    std::vector<Value> cells;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < cols; ++c) {
        const Value* v = get(row + r, col + c);
        cells.push_back(v != nullptr ? *v : Value());
      }
    }
    return Array(rows, cols, std::move(cells));
  }
  // The part of the window that overlaps the stored block. With 5 stored rows, a window of 4 from
  // row 3 holds 2. The test before the subtraction keeps the unsigned difference from wrapping.
  const std::size_t held_rows = row < stored_rows_ ? std::min(rows, stored_rows_ - row) : 0;
  const std::size_t held_cols = col < stored_cols_ ? std::min(cols, stored_cols_ - col) : 0;
  std::vector<Value> block;
  block.reserve(held_rows * held_cols);
  for (std::size_t r = 0; r < held_rows && held_cols != 0; ++r) {
    const Value* start = data_.data() + (row + r) * stored_cols_ + col;
    block.insert(block.end(), start, start + held_cols);
  }
  const bool none = held_rows == 0 || held_cols == 0;
  if (none) block.clear();
  return *create_lazy(rows, cols, none ? 0 : held_rows, none ? 0 : held_cols, std::move(block), fill_);
}

bool Array::is_well_formed() const {
  if (is_lazy()) return true;  // create_lazy checked it
  std::size_t n = 0;
  return rows_ > 0 && cols_ > 0 && !__builtin_mul_overflow(rows_, cols_, &n) && n == data_.size();
}

bool Array::is_well_formed_deep() const {
  struct Frame {
    const Array* array;
    std::size_t next;
  };
  if (!is_well_formed()) return false;
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    // Walking data_ is enough, since fills and sparse entries may not be arrays.
    if (top.next == top.array->data_.size()) {
      stack.pop_back();
      continue;
    }
    const Value& v = top.array->data_[top.next++];
    if (const Array* nested = v.as_array()) {
      if (!nested->is_well_formed()) return false;
      stack.push_back({nested, 0});
    }
  }
  return true;
}

const ExactIndex* Array::exact_index(ValueKind kind) const {
  // A sparse array keeps nothing in data_, so it always ends here and has no index.
  if (data_.size() < kIndexMinElements) return nullptr;
  // Positions in the stored block are positions in the array only when the
  // block spans every column; a fill of the kind looked for would match
  // every implicit cell.
  if (is_lazy() && (stored_cols_ != cols_ || fill_.kind() == kind)) return nullptr;
  // The first lookup only counts: a single lookup is cheaper as a scan.
  if (!index_built_.load(std::memory_order_acquire)) {
    if (index_queries_.fetch_add(1, std::memory_order_relaxed) == 0) return nullptr;
    std::call_once(index_once_, [&] {
      exact_index_ = ExactIndex::build(data_);
      // Set even when build refused the array as too large, so that the null result is kept and
      // the attempt is not repeated.
      index_built_.store(true, std::memory_order_release);
    });
  }
  return exact_index_.get();
}

const std::vector<std::uint32_t>* Array::text_positions(std::string_view text) const {
  const ExactIndex* index = exact_index(ValueKind::Text);
  return index != nullptr ? index->text_positions(text) : nullptr;
}

// No value means that there is no index and the caller must scan; an empty span means that x does
// not occur.
std::optional<std::span<const std::uint32_t>> Array::number_positions(double x) const {
  const ExactIndex* index = exact_index(ValueKind::Number);
  if (index == nullptr) return std::nullopt;
  return index->number_positions(x);
}

bool Array::operator==(const Array& other) const { return arrays_equal(*this, other); }

std::vector<std::uint64_t> held_positions(std::span<const Array* const> arrays) {
  std::vector<std::uint64_t> out;
  std::size_t total = 0;
  for (const Array* a : arrays) total += static_cast<std::size_t>(a->held_count());
  out.reserve(total);
  for (const Array* a : arrays) a->for_each_held([&](std::uint64_t at, const Value&) { out.push_back(at); });
  // Arrays may hold the same cell, and their lists are appended one after another, so several need
  // sorting and merging.
  if (arrays.size() > 1) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

}  // namespace tabloom::core
