// Cell values: Value (a 16-byte tagged union), CellError and Array.
// Text and arrays are immutable blocks shared by an atomic reference count,
// so copying a Value never copies its payload.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_system.h"
#include "core/result.h"

namespace tabloom::core {

namespace json {
class Writer;
class Source;
}  // namespace json

// The closed set of error values; the byte value is the declaration order.
enum class CellError : std::uint8_t { Null, Div0, Value, Ref, Name, Num, NA, GettingData, Spill, Calc, Circ };

inline constexpr int kCellErrorCount = 11;

std::string_view as_str(CellError e);            // "#DIV/0!"
std::string_view variant_name(CellError e);      // "Div0"
int type_code(CellError e);                      // ERROR.TYPE code: 1..9, 14, 15
// ASCII case-insensitive, exact otherwise (no trimming).
std::optional<CellError> parse_cell_error(std::string_view text);

// Cell-text limit in UTF-16 code units.
inline constexpr std::size_t kMaxTextUtf16 = 32767;

// Longest prefix of whole characters whose UTF-16 length is at most 32,767 units.
std::string_view truncate_text_utf16(std::string_view text);

enum class ValueKind : std::uint8_t { Empty = 0, Number = 1, Text = 2, Bool = 3, Error = 4, Array = 5 };

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

// A result of a coercion: the wanted value or a spreadsheet error.
template <class T>
class CellResult {
 public:
  CellResult(T value) : state_(std::move(value)) {}
  CellResult(CellError error) : state_(error) {}
  bool ok() const { return state_.index() == 0; }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  CellError error() const { return std::get<1>(state_); }
  bool operator==(const CellResult& other) const = default;

 private:
  std::variant<T, CellError> state_;
};

class Array;

namespace detail {
struct TextBlock;
struct ArrayBlock;
}  // namespace detail

class Value {
 public:
  // Copies, moves and destruction are inline: values are moved and dropped
  // in every loop over cells, and only texts and arrays need more than
  // copying 16 bytes.
  Value() noexcept : kind_(ValueKind::Empty), small_(0), number_(0.0) {}
  Value(const Value& other) noexcept : kind_(ValueKind::Empty), small_(0), number_(0.0) {
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    if (is_counted()) retain();
  }
  Value(Value&& other) noexcept : kind_(ValueKind::Empty), small_(0), number_(0.0) {
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    other.clear_bits();
  }
  // Both assignments take the source into a local first: the source may live
  // inside the array this value is about to release (v = v.first_element()).
  Value& operator=(const Value& other) noexcept {
    if (this != &other) {
      Value copy(other);
      *this = static_cast<Value&&>(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Value taken(static_cast<Value&&>(other));
      if (is_counted()) release();
      std::memcpy(static_cast<void*>(this), &taken, sizeof(Value));
      taken.clear_bits();
    }
    return *this;
  }
  ~Value() {
    if (is_counted()) release();
  }

  // Finite numbers only: NaN and infinities become the error Num; -0 becomes 0.
  static Value number(double x);
  // A number stored exactly as given (the JSON reader keeps -0.0 as read).
  static Value number_as_read(double x);
  static Value text(std::string_view s);
  static Value text_from_string(std::string&& s);
  static Value boolean(bool b);
  static Value error(CellError e);
  static Value from_array(Array array);

  ValueKind kind() const { return kind_; }
  bool is_empty() const { return kind_ == ValueKind::Empty; }
  bool is_number() const { return kind_ == ValueKind::Number; }
  bool is_text() const { return kind_ == ValueKind::Text; }
  bool is_bool() const { return kind_ == ValueKind::Bool; }
  bool is_error() const { return kind_ == ValueKind::Error; }
  bool is_array() const { return kind_ == ValueKind::Array; }

  std::optional<double> as_number() const;
  std::optional<std::string_view> as_text() const;
  std::optional<bool> as_bool() const;
  std::optional<CellError> as_error() const;
  const Array* as_array() const;  // nullptr unless an Array

  // Unchecked accessors for callers that tested the kind.
  double number_value() const { return number_; }
  std::string_view text_value() const;
  bool bool_value() const { return small_ != 0; }
  CellError error_value() const { return static_cast<CellError>(small_); }
  const Array& array_value() const;

  // Identity of the shared text block, for the comparison fast path.
  const void* text_identity() const;

  // Structural equality: numbers by IEEE equality, texts byte for byte.
  bool operator==(const Value& other) const;

  // A Text over 32,767 UTF-16 units is cut by truncate_text_utf16; others unchanged.
  Value clamp_text_length() const;
  // False only for an Array that, at any depth, breaks the shape invariant.
  bool is_well_formed() const;

  // Spreadsheet comparison (case-insensitive texts, tolerant numbers). Not a
  // strict weak ordering: never hand it to std::sort.
  static Ordering compare(const Value& a, const Value& b);
  // Order for sorting: Empty last, errors equal to each other.
  static Ordering sort_compare(const Value& a, const Value& b);
  int kind_rank() const;

  // Coercions (an Array is reduced to its first element first).
  CellResult<double> to_number_in(DateSystem ds) const;
  CellResult<double> to_number() const { return to_number_in(DateSystem::D1900); }
  CellResult<bool> to_bool() const;
  CellResult<std::string> display_text() const;
  std::string to_text() const;
  Value to_scalar() const;

  // JSON form: {"t": variant, "v": content}.
  void write_json(json::Writer& w) const;
  static Result<Value> read_json(json::Source& src);
  static Result<Value> read_content(json::Source& src, ValueKind kind);
  static Result<ValueKind> from_variant_name(std::string_view name);

 private:
  bool is_counted() const { return kind_ == ValueKind::Text || kind_ == ValueKind::Array; }
  void clear_bits() {
    kind_ = ValueKind::Empty;
    small_ = 0;
    number_ = 0.0;
  }
  void release() noexcept;
  void retain() const noexcept;

  ValueKind kind_;
  std::uint8_t small_;  // Bool or CellError payload
  union {
    double number_;
    detail::TextBlock* text_;
    detail::ArrayBlock* array_;
  };
};

static_assert(sizeof(Value) == 16, "Value must stay 16 bytes");

std::string_view variant_name(ValueKind kind);

// Lower-cased text -> ascending positions of the Text elements with that key.
class ExactIndex;

// Something another module derives from an array's cells and keeps with the
// array (a lookup index), so that calls over the same array share it.
class ArrayAid {
 public:
  virtual ~ArrayAid() = default;
};
struct ArrayAidSlot;

// A rectangular array of values, row-major. Well formed when rows >= 1,
// cols >= 1 and rows * cols == data.size(); constructors other than the
// unchecked one guarantee it.
//
// An array may be lazy: it has its written shape but holds only a top-left
// block of stored cells; every cell outside that block reads as one fill
// value (never an array). A whole column read as a value is such an array
// (the used cells, then blanks), and operators map its fill once, so large
// ranges never cost a cell each. get(), at(), rows() and cols() answer for
// the whole shape; code that walks cells in bulk uses for_each_run() or
// stored() and fill() and counts the implicit cells arithmetically.
//
// A lazy array may instead be sparse: no stored block, but its held cells
// given one by one as entries (ascending row-major positions in the whole
// shape, never an array). A huge area with few stored cells is such an
// array, so that it costs its stored cells only. Code that reads stored()
// and the block's shape directly checks is_sparse() first.
class Array {
 public:
  // Array::new: nothing for a zero dimension, an overflowing product or a length mismatch.
  static std::optional<Array> create(std::size_t rows, std::size_t cols, std::vector<Value> data);
  // A rows x cols array holding the stored_rows x stored_cols block `stored`
  // at its top left and `fill` everywhere else. Nothing for a zero
  // dimension, a block larger than the shape, a length mismatch or an
  // array as fill. A block covering the shape gives an ordinary array.
  static std::optional<Array> create_lazy(std::size_t rows, std::size_t cols, std::size_t stored_rows,
                                          std::size_t stored_cols, std::vector<Value> stored, Value fill);
  // A rows x cols array holding values[k] at the row-major position
  // positions[k] and `fill` everywhere else. Nothing for a zero dimension,
  // positions not strictly ascending or beyond the shape, a length
  // mismatch or an array among the values or as fill.
  static std::optional<Array> create_sparse(std::size_t rows, std::size_t cols, std::vector<std::uint64_t> positions,
                                            std::vector<Value> values, Value fill);
  // Takes the three fields as they are (the JSON reader); may be malformed.
  static Array unchecked(std::size_t rows, std::size_t cols, std::vector<Value> data);
  static Array from_value(Value v);
  static Array from_row(std::vector<Value> values);     // empty list: 1x1 #CALC!
  static Array from_column(std::vector<Value> values);  // empty list: 1x1 #CALC!

  // Copies rows, cols and data; the copy starts with no text index.
  Array(const Array& other);
  Array(Array&& other) noexcept;
  Array& operator=(const Array& other);
  Array& operator=(Array&& other) noexcept;
  ~Array();

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  // rows x cols, the cells of the written shape.
  std::uint64_t cell_count() const { return std::uint64_t{rows_} * cols_; }

  bool is_lazy() const { return stored_rows_ != rows_ || stored_cols_ != cols_; }
  std::size_t stored_rows() const { return stored_rows_; }
  std::size_t stored_cols() const { return stored_cols_; }
  // The stored block, row-major, stored_cols() wide (every cell when not lazy).
  const std::vector<Value>& stored() const { return data_; }
  // The value of every cell outside the stored block (Empty when not lazy).
  const Value& fill() const { return fill_; }
  // Held one by one as entries (see create_sparse); never with a stored block.
  bool is_sparse() const { return !entry_positions_.empty(); }
  std::span<const std::uint64_t> entry_positions() const { return entry_positions_; }
  std::span<const Value> entry_values() const { return entry_values_; }
  // The cells held: the stored block and the entries.
  std::uint64_t held_count() const { return data_.size() + entry_positions_.size(); }
  // Cells that read as the fill without being held.
  std::uint64_t implicit_count() const { return is_lazy() ? cell_count() - held_count() : 0; }
  // fn(position, value) for each held cell in ascending row-major order:
  // every cell of an ordinary array, the stored block of a lazy one, the
  // entries of a sparse one.
  template <class F>
  void for_each_held(F&& fn) const {
    if (is_sparse()) {
      for (std::size_t k = 0; k < entry_positions_.size(); ++k) fn(entry_positions_[k], entry_values_[k]);
      return;
    }
    for (std::size_t r = 0; r < stored_rows_; ++r) {
      for (std::size_t c = 0; c < stored_cols_; ++c) {
        const std::size_t i = r * stored_cols_ + c;
        if (i < data_.size()) fn(std::uint64_t{r} * cols_ + c, data_[i]);
      }
    }
  }

  // Every cell, row-major. A lazy array builds this list on first use and
  // keeps it: code that may meet a large lazy array walks for_each_run()
  // or stored() and fill() instead.
  const std::vector<Value>& values() const;
  // A copy that holds every cell (the array itself when not lazy).
  Array dense_copy() const;

  const Value* get(std::size_t row, std::size_t col) const;
  // The cell at a row-major position; Empty outside a malformed array's data.
  const Value& at(std::uint64_t index) const;
  // The first cell, nullptr for an array without data.
  const Value* first() const;
  // A one-row array answers every row, a one-column array every column;
  // outside the array: #N/A.
  Value get_broadcast(std::size_t row, std::size_t col) const;
  Array transpose() const;
  // The rows x cols block from (row, col), which lies inside the array and
  // has no zero dimension; lazy where it reaches past the stored block.
  Array slice(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) const;
  bool is_well_formed() const;
  bool is_well_formed_deep() const;

  // Walks the cells in row-major order as runs: stored(first, count) for
  // consecutive stored cells, repeated(fill, count) for consecutive cells
  // outside the stored block. A callback returning false stops the walk,
  // and the result is then false.
  template <class Stored, class Repeated>
  bool for_each_run(Stored&& stored, Repeated&& repeated) const {
    if (is_sparse()) {
      std::uint64_t next = 0;
      const std::size_t n = entry_positions_.size();
      for (std::size_t i = 0; i < n;) {
        const std::uint64_t at = entry_positions_[i];
        if (at > next && !repeated(fill_, at - next)) return false;
        std::size_t end = i + 1;
        while (end < n && entry_positions_[end] == entry_positions_[end - 1] + 1) ++end;
        if (!stored(entry_values_.data() + i, std::uint64_t{end - i})) return false;
        next = entry_positions_[end - 1] + 1;
        i = end;
      }
      return next == cell_count() || repeated(fill_, cell_count() - next);
    }
    if (!is_lazy()) return data_.empty() || stored(data_.data(), std::uint64_t{data_.size()});
    const std::uint64_t gap = cols_ - stored_cols_;
    if (stored_cols_ != 0) {
      for (std::size_t r = 0; r < stored_rows_; ++r) {
        if (!stored(data_.data() + r * stored_cols_, std::uint64_t{stored_cols_})) return false;
        if (gap != 0 && !repeated(fill_, gap)) return false;
      }
    }
    const std::uint64_t below = std::uint64_t{rows_ - stored_rows_} * cols_;
    return below == 0 || repeated(fill_, below);
  }

  // fn applied to every cell, into an array of the same shape: each stored
  // cell once and the fill once, so a lazy array stays lazy. Nothing when
  // the array is malformed or fn gives an array for the fill.
  template <class F>
  std::optional<Array> map_cells(F&& fn) const {
    if (is_sparse()) {
      std::vector<Value> mapped;
      mapped.reserve(entry_values_.size());
      for (const Value& v : entry_values_) mapped.push_back(fn(v));
      return create_sparse(rows_, cols_, entry_positions_, std::move(mapped), fn(fill_));
    }
    std::vector<Value> block;
    block.reserve(data_.size());
    for (const Value& v : data_) block.push_back(fn(v));
    if (!is_lazy()) return create(rows_, cols_, std::move(block));
    return create_lazy(rows_, cols_, stored_rows_, stored_cols_, std::move(block), fn(fill_));
  }

  // Positions of Text elements equal to `text` ignoring case, or nullptr when
  // no index is available (the caller scans data itself). The index is built
  // at the second query of an array of at least 64 elements, once, for texts
  // and numbers together.
  const std::vector<std::uint32_t>* text_positions(std::string_view text) const;
  // Positions, ascending, of Number elements equal to `x` (==, so -0 is 0),
  // or nothing when no index is available.
  std::optional<std::span<const std::uint32_t>> number_positions(double x) const;

  // The aid kept under `key`, made by `make` at the second request for that
  // key (a single request is cheaper served without one), then kept until
  // the array ends; null before that or when `make` gives null. Copies and
  // moves of the array start without aids. Safe across threads.
  const ArrayAid* aid(std::uint32_t key, std::unique_ptr<ArrayAid> (*make)(const Array&)) const;

  bool operator==(const Array& other) const;

  void write_json(json::Writer& w) const;
  static Result<Array> read_json(json::Source& src);

 private:
  friend class Value;
  Array(std::size_t rows, std::size_t cols, std::vector<Value> data);
  std::vector<Value> every_cell() const;
  const ExactIndex* exact_index(ValueKind kind) const;

  std::size_t rows_;
  std::size_t cols_;
  std::size_t stored_rows_;
  std::size_t stored_cols_;
  std::vector<Value> data_;
  Value fill_;
  std::vector<std::uint64_t> entry_positions_;
  std::vector<Value> entry_values_;
  mutable std::once_flag index_once_;
  mutable std::unique_ptr<ExactIndex> exact_index_;  // null when none could be built
  mutable std::atomic<std::uint32_t> index_queries_{0};
  mutable std::atomic<bool> index_built_{false};
  mutable std::once_flag dense_once_;
  mutable std::unique_ptr<std::vector<Value>> dense_;  // every cell of a lazy array, once asked for
  mutable std::unique_ptr<std::vector<ArrayAidSlot>> aids_;  // guarded by one lock for all arrays
};

// The ascending row-major positions held by any of some arrays of one
// shape (see Array::for_each_held), each once.
std::vector<std::uint64_t> held_positions(std::span<const Array* const> arrays);

void write_json(CellError e, json::Writer& w);
Result<CellError> read_cell_error_json(json::Source& src);
Result<CellError> cell_error_from_variant_name(std::string_view name);

}  // namespace tabloom::core
