// Cell values: Value (a 16-byte tagged union), CellError and Array.
// Text and arrays are immutable blocks shared by an atomic reference count,
// so copying a Value never copies its payload.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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
  Value() noexcept : kind_(ValueKind::Empty), small_(0), number_(0.0) {}
  Value(const Value& other) noexcept;
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  ~Value();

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
class TextIndex;

// A rectangular array of values, row-major. Well formed when rows >= 1,
// cols >= 1 and rows * cols == data.size(); constructors other than the
// unchecked one guarantee it.
class Array {
 public:
  // Array::new: nothing for a zero dimension, an overflowing product or a length mismatch.
  static std::optional<Array> create(std::size_t rows, std::size_t cols, std::vector<Value> data);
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
  const std::vector<Value>& values() const { return data_; }

  const Value* get(std::size_t row, std::size_t col) const;
  // A one-row array answers every row, a one-column array every column;
  // outside the array: #N/A.
  Value get_broadcast(std::size_t row, std::size_t col) const;
  Array transpose() const;
  bool is_well_formed() const;
  bool is_well_formed_deep() const;

  // Positions of Text elements equal to `text` ignoring case, or nullptr when
  // no index is available (the caller scans data itself).
  const std::vector<std::uint32_t>* text_positions(std::string_view text) const;

  bool operator==(const Array& other) const;

  void write_json(json::Writer& w) const;
  static Result<Array> read_json(json::Source& src);

 private:
  Array(std::size_t rows, std::size_t cols, std::vector<Value> data);

  std::size_t rows_;
  std::size_t cols_;
  std::vector<Value> data_;
  mutable std::once_flag index_once_;
  mutable std::unique_ptr<TextIndex> text_index_;  // null when none could be built
  mutable std::atomic<std::uint32_t> text_queries_{0};
  mutable std::atomic<bool> index_built_{false};
};

void write_json(CellError e, json::Writer& w);
Result<CellError> read_cell_error_json(json::Source& src);
Result<CellError> cell_error_from_variant_name(std::string_view name);

}  // namespace tabloom::core
