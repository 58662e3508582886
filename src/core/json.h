// The program's JSON module: a DOM value, a writer with compact and pretty
// layouts, and pull sources (streaming text or an in-memory tree) that typed
// readers use. Error texts follow one fixed wording; errors read from text
// carry " at line L column C".
//
// Keep this header out of widely included headers: modules that only pass
// JSON writers and sources around forward-declare them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace tabloom::core::json {

// Maximum nesting of arrays and objects that a reader accepts.
inline constexpr int kMaxDepth = 127;

// A JSON number as read: non-negative integers that fit are U64, negative
// ones that fit I64, everything else F64.
struct Number {
  enum class Kind : std::uint8_t { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;

  static Number from_u64(std::uint64_t v) { Number n; n.kind = Kind::U64; n.u = v; return n; }
  static Number from_i64(std::int64_t v) { Number n; n.kind = Kind::I64; n.i = v; return n; }
  static Number from_f64(double v) { Number n; n.kind = Kind::F64; n.f = v; return n; }
  double as_f64() const;
  bool operator==(const Number& o) const;
};

// In-memory JSON value. Objects keep their members in order, duplicates included.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, JsonValue>;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b);
  JsonValue(Number n);
  JsonValue(int v);
  JsonValue(std::int64_t v);
  JsonValue(std::uint64_t v);
  JsonValue(double v);
  JsonValue(std::string s);
  JsonValue(std::string_view s);
  JsonValue(const char* s);
  static JsonValue array();
  static JsonValue object();

  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();  // iterative: deep nesting never overflows the stack

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  bool is_number() const { return kind_ == Kind::Number; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }

  bool as_bool() const { return bool_; }
  const Number& as_number() const { return number_; }
  const std::string& as_string() const { return string_; }
  const std::vector<JsonValue>& items() const { return *items_; }
  std::vector<JsonValue>& items() { return *items_; }
  const std::vector<Member>& members() const { return *members_; }
  std::vector<Member>& members() { return *members_; }

  // Object helpers: find returns the first member with the key, or nullptr.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);
  // Replaces the first member with the key, or appends one.
  void set(std::string key, JsonValue value);
  // Array helper.
  void push_back(JsonValue value);

  bool operator==(const JsonValue& other) const;

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  Number number_;
  std::string string_;
  std::unique_ptr<std::vector<JsonValue>> items_;
  std::unique_ptr<std::vector<Member>> members_;
};

enum class Layout : std::uint8_t { Compact, Pretty };

// Shortest text that reads back as the same double: positional when the
// decimal exponent lies in -5..15 ("42.0", "0.00001"), else "1e+16", "1.5e-6".
// Negative zero is "-0.0". Non-finite numbers are written "null".
std::string format_f64(double x);
void append_f64(std::string& out, double x);

// Streaming writer into a string. Compact: no whitespace. Pretty: one member
// or element per line, `indent` spaces per level, ": " after keys.
class Writer {
 public:
  explicit Writer(Layout layout = Layout::Compact, int indent = 2);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void null();
  void boolean(bool b);
  void number(std::uint64_t v);
  void number(std::int64_t v);
  void number(int v) { number(static_cast<std::int64_t>(v)); }
  void number(std::uint32_t v) { number(static_cast<std::uint64_t>(v)); }
  void number(double v);
  void number(const Number& n);
  void string(std::string_view s);
  void value(const JsonValue& v);  // iterative

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_indent();

  std::string out_;
  Layout layout_;
  int indent_;
  struct Level {
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// Escapes per the JSON writer: only '"', '\\' and U+0000..U+001F.
void append_escaped_string(std::string& out, std::string_view s);

std::string to_string(const JsonValue& v, Layout layout = Layout::Compact, int indent = 2);

// What the next value of a source is.
enum class Peek : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A pull reader over JSON. Typed readers (values, references, records) are
// written once against this interface and work on text and on trees alike.
class Source {
 public:
  virtual ~Source() = default;

  // Kind of the next value (whitespace skipped; nothing consumed).
  virtual Result<Peek> peek() = 0;
  virtual Status read_null() = 0;
  virtual Result<bool> read_bool() = 0;
  virtual Result<Number> read_number() = 0;
  virtual Result<std::string> read_string() = 0;

  // Objects: begin_object consumes '{'; next_key gives each key in turn and
  // nothing after consuming '}'. The member's value must be read or skipped
  // before the next call.
  virtual Status begin_object() = 0;
  virtual Result<std::optional<std::string>> next_key() = 0;
  // Arrays: begin_array consumes '['; next_element is true when an element
  // follows and false after consuming ']'.
  virtual Status begin_array() = 0;
  virtual Result<bool> next_element() = 0;

  // Skips the next value whole, whatever its depth (no recursion).
  virtual Status skip_value() = 0;
  // Takes the next value whole into memory, to be read later through a TreeSource.
  virtual Result<JsonValue> take_value() = 0;

  // An error with this source's position appended where it has one.
  virtual Error error(std::string_view message) const = 0;

  // "invalid type: {found}, expected {expected}" for the next value, which is consumed.
  Error invalid_type(std::string_view expected);
  // "invalid value: {found}, expected {expected}".
  Error invalid_value(std::string_view found, std::string_view expected) const;
  // "invalid length {n}, expected {expected}".
  Error invalid_length(std::size_t n, std::string_view expected) const;
  Error missing_field(std::string_view name) const;
  Error duplicate_field(std::string_view name) const;
  // "unknown variant `{name}`, expected {list}" with the list formed from the names.
  Error unknown_variant(std::string_view name, const std::vector<std::string_view>& names) const;

  // Typed number readers with the standard messages ("u32", "u64", "i64", "f64", "usize").
  Result<std::uint64_t> read_u64(std::string_view kind_name = "u64", std::uint64_t max = UINT64_MAX);
  Result<std::uint32_t> read_u32() ;
  Result<std::int64_t> read_i64();
  Result<double> read_f64();

  // Description of the next value as {found} ("integer `5`", "string \"a\"",
  // "null", "map", "sequence"...). Consumes it.
  virtual Result<std::string> describe_next() = 0;
};

// Reads JSON text in one pass.
class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text);

  Result<Peek> peek() override;
  Status read_null() override;
  Result<bool> read_bool() override;
  Result<Number> read_number() override;
  Result<std::string> read_string() override;
  Status begin_object() override;
  Result<std::optional<std::string>> next_key() override;
  Status begin_array() override;
  Result<bool> next_element() override;
  Status skip_value() override;
  Result<JsonValue> take_value() override;
  Error error(std::string_view message) const override;
  Result<std::string> describe_next() override;

  // After the top-level value: only whitespace may follow ("trailing characters").
  Status finish();

  std::uint32_t line() const;
  std::uint32_t column() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads an in-memory value. Its errors take the position of `position_from`
// when given (the text source that buffered the value), else none.
class TreeSource final : public Source {
 public:
  explicit TreeSource(const JsonValue& root, const Source* position_from = nullptr);
  ~TreeSource() override;

  Result<Peek> peek() override;
  Status read_null() override;
  Result<bool> read_bool() override;
  Result<Number> read_number() override;
  Result<std::string> read_string() override;
  Status begin_object() override;
  Result<std::optional<std::string>> next_key() override;
  Status begin_array() override;
  Result<bool> next_element() override;
  Status skip_value() override;
  Result<JsonValue> take_value() override;
  Error error(std::string_view message) const override;
  Result<std::string> describe_next() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Parses a whole document (trailing characters refused).
Result<JsonValue> parse(std::string_view text);

// Reads a whole document with a typed reader: runs `read` on a TextSource and
// checks that nothing but whitespace follows.
template <class F>
auto read_document(std::string_view text, F&& read) -> decltype(read(std::declval<Source&>())) {
  TextSource src(text);
  auto result = read(src);
  if (!result.ok()) return result;
  Status end = src.finish();
  if (!end.ok()) return std::move(end).take_error();
  return result;
}

}  // namespace tabloom::core::json
