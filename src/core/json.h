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
  JsonValue(unsigned v);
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
  // Replaces the first member with the key, or appends one. A null value
  // becomes an empty object first.
  void set(std::string key, JsonValue value);
  // Array helper. A null value becomes an empty array first.
  void push_back(JsonValue value);

  // Key-ordered objects (the command interface keeps every object's members
  // in ascending byte order of their keys, one member per key).
  // Replaces the member with the key, or inserts it at its place in order;
  // the members must already be in order. A null value becomes an empty
  // object first.
  void set_ordered(std::string key, JsonValue value);
  // Puts the members of this value's objects, at every depth, in key order;
  // of members sharing a key the last one stays. Iterative.
  void order_keys_deep();

  // Deep equality; members compare in order. Integers compare by value
  // whatever their kind; a float never equals an integer.
  bool operator==(const JsonValue& other) const;

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  Number number_;
  std::string string_;
  std::unique_ptr<std::vector<JsonValue>> items_;
  std::unique_ptr<std::vector<Member>> members_;
};

// Called with the object and the key of every member lookup (find) when set.
// Tests set one to learn which parameter names command handlers read;
// programs never do, and then a lookup costs one untaken branch more. Set it
// while no other thread reads JSON.
using LookupObserver = void (*)(const JsonValue& object, std::string_view key);
void set_lookup_observer(LookupObserver observer);

enum class Layout : std::uint8_t { Compact, Pretty };

// Shortest text that reads back as the same double: positional when the
// decimal exponent lies in -5..15 ("42.0", "0.00001"), else "1e+16", "1.5e-6".
// Negative zero is "-0.0". Non-finite numbers are written "null".
std::string format_f64(double x);
void append_f64(std::string& out, double x);

// Where a streaming writer hands its text, chunk by chunk. write gives false
// when the bytes could not be taken; the writer then hands it nothing more.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(std::string_view bytes) = 0;
};

// Streaming writer, into a string or a sink. Compact: no whitespace. Pretty:
// one member or element per line, `indent` spaces per level, ": " after keys.
class Writer {
 public:
  // The size of the chunks handed to a sink when none is given.
  static constexpr std::size_t kDefaultChunk = 256 * 1024;

  explicit Writer(Layout layout = Layout::Compact, int indent = 2);
  // Writes into `sink` (which must outlive the writer) in chunks of about
  // `chunk` bytes, so that the whole text is never held in memory; a value
  // longer than the chunk is handed over whole. finish() hands the rest.
  Writer(Sink& sink, Layout layout, int indent, std::size_t chunk = kDefaultChunk);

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

  // Reserves room for at least `bytes` of output (large documents).
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  // The text written so far (into a sink: the part not yet handed over).
  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

  // With a sink: hands over what is left; false when the sink refused any
  // chunk (everything after the refusal was dropped). Without one: true.
  bool finish();
  // True once the sink has refused a chunk.
  bool failed() const { return failed_; }

 private:
  void before_value();
  void newline_indent();
  void close_level();
  // Hands a full chunk to the sink (a test of one size in the common case).
  void maybe_flush() {
    if (out_.size() >= chunk_) flush();
  }
  void flush();

  std::string out_;
  Sink* sink_ = nullptr;
  std::size_t chunk_ = SIZE_MAX;  // never reached without a sink
  bool failed_ = false;
  Layout layout_;
  int indent_;
  // Per open container: whether a member or element was written yet.
  std::vector<unsigned char> levels_;
  bool after_key_ = false;
};

// Escapes per the JSON writer: only '"', '\\' and U+0000..U+001F.
void append_escaped_string(std::string& out, std::string_view s);

// The {found} words of the type and value errors for a number ("integer `5`",
// "integer `-5`", "floating point `2.5`", the float in format_f64 notation)
// and for a string (string "a\"b": the text with '"' and '\\' escaped by a
// backslash, \t \r \n \0, and other controls U+0001..U+001F, U+007F..U+009F
// as \u{1f}; everything else as is).
std::string describe_number(const Number& n);
std::string describe_string(std::string_view s);

std::string to_string(const JsonValue& v, Layout layout = Layout::Compact, int indent = 2);

// What the next value of a source is. Null and Bool are told by the first
// character only: the literal is checked when it is read.
enum class Peek : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A pull reader over JSON. Typed readers (values, references, records) are
// written once against this interface and work on text and on trees alike.
class Source {
 public:
  virtual ~Source() = default;

  // Kind of the next value (whitespace skipped; nothing consumed).
  virtual Result<Peek> peek() = 0;
  // Each reader fails with the invalid-type message when the next value is of
  // another kind, expecting "unit", "a boolean", "a number" or "a string".
  virtual Status read_null() = 0;
  virtual Result<bool> read_bool() = 0;
  virtual Result<Number> read_number() = 0;
  virtual Result<std::string> read_string() = 0;

  // Objects: begin_object consumes '{'; next_key gives each key in turn, or
  // nothing when '}' is next (not yet consumed: end_object consumes it). The
  // ':' after a key is consumed when the member's value is read; the value
  // must be read or skipped before the next call (next_key skips a value left
  // unread). begin_object on another kind expects "a map", begin_array "a
  // sequence"; typed readers wanting their own expectation peek first.
  virtual Status begin_object() = 0;
  virtual Result<std::optional<std::string>> next_key() = 0;
  // next_key with the key as a view, valid until the next call on this
  // source: for readers that look at the key before reading its value,
  // which spares building a string for every key of every record.
  virtual Result<std::optional<std::string_view>> next_key_view();
  virtual Status end_object() = 0;
  // Arrays: begin_array consumes '['; next_element is true when an element
  // follows and false when ']' is next (end_array consumes it; called while
  // elements remain it fails with "trailing characters").
  virtual Status begin_array() = 0;
  virtual Result<bool> next_element() = 0;
  virtual Status end_array() = 0;

  // Skips the next value whole, whatever its depth (no recursion).
  virtual Status skip_value() = 0;
  // Takes the next value whole into memory, to be read later through a TreeSource.
  virtual Result<JsonValue> take_value() = 0;

  // An error with this source's position appended where it has one: the
  // position of the last consumed byte.
  virtual Error error(std::string_view message) const = 0;
  // An error positioned at the next non-whitespace character instead (for
  // refusing a value that was looked at but not consumed). Sources without
  // positions give the same as error().
  virtual Error peek_error(std::string_view message) const { return error(message); }

  // "invalid type: {found}, expected {expected}" for the next value, which is consumed.
  Error invalid_type(std::string_view expected);
  // "invalid value: {found}, expected {expected}".
  Error invalid_value(std::string_view found, std::string_view expected) const;
  // "invalid length {n}, expected {expected}".
  Error invalid_length(std::size_t n, std::string_view expected) const;
  Error missing_field(std::string_view name) const;
  Error duplicate_field(std::string_view name) const;
  // "unknown variant `{name}`, expected {list}": "`A`", "`A` or `B`", "one of
  // `A`, `B`, `C`"; with no names "unknown variant `{name}`, there are no variants".
  Error unknown_variant(std::string_view name, const std::vector<std::string_view>& names) const;

  // Typed number readers with the standard messages ("u32", "u64", "i64", "f64", "usize").
  // An integer outside the range fails with "invalid value: integer `N`, expected
  // {kind_name}", a floating point number with "invalid type: floating point `x`,
  // expected {kind_name}", anything else with the invalid-type message.
  Result<std::uint64_t> read_u64(std::string_view kind_name = "u64", std::uint64_t max = UINT64_MAX);
  Result<std::uint32_t> read_u32();
  Result<std::int64_t> read_i64(std::string_view kind_name = "i64", std::int64_t min = INT64_MIN,
                                std::int64_t max = INT64_MAX);
  Result<std::int32_t> read_i32();
  // Any number; integers become the nearest double.
  Result<double> read_f64();

  // Description of the next value as {found} ("integer `5`", "string \"a\"",
  // "null", "map", "sequence"...). Consumes a scalar; leaves an array or
  // object unconsumed (the error is raised where it starts).
  virtual Result<std::string> describe_next() = 0;

 private:
  std::string key_scratch_;  // the key next_key_view handed out
};

// Where a streamed TextSource takes its text from: each call copies the next
// bytes (at most `capacity`) into `buffer` and returns how many; 0 ends the
// text. A reader that fails returns 0 and keeps the failure for its owner,
// who tells it in place of the parse error that follows.
class ChunkReader {
 public:
  virtual ~ChunkReader() = default;
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// The window a streamed TextSource reads into; a longer token widens it.
inline constexpr std::size_t kTextChunkBytes = std::size_t{1} << 18;

// Reads one run of an object's members for TextSource::read_member_runs, on
// a thread of its own but for run 0. `run` stands inside the object: its
// members are read with next_key_view until it gives nothing, and end_object
// is left to the source the runs were cut from. False when the run failed.
class MemberRunReader {
 public:
  virtual ~MemberRunReader() = default;
  virtual bool read_run(std::size_t index, Source& run) = 0;
};

// Reads JSON text in one pass, without building a tree. Whitespace is space,
// tab, line feed and carriage return. Strings must be valid UTF-8 (else
// "invalid unicode code point"), except inside values that are skipped, whose
// strings are only scanned. Nesting is counted by begin_object/begin_array and
// take_value; skip_value is not limited. After an error the source is not
// to be used further.
class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text);
  // Streams the text from `reader` (which must outlive the source), holding
  // only a window of it: errors and positions are those of the whole text.
  explicit TextSource(ChunkReader& reader, std::size_t chunk_bytes = kTextChunkBytes);
  ~TextSource() override;

  Result<Peek> peek() override;
  Status read_null() override;
  Result<bool> read_bool() override;
  Result<Number> read_number() override;
  Result<std::string> read_string() override;
  Status begin_object() override;
  Result<std::optional<std::string>> next_key() override;
  Result<std::optional<std::string_view>> next_key_view() override;
  Status end_object() override;
  Status begin_array() override;
  Result<bool> next_element() override;
  Status end_array() override;
  Status skip_value() override;
  Result<JsonValue> take_value() override;
  Error error(std::string_view message) const override;
  Error peek_error(std::string_view message) const override;
  Result<std::string> describe_next() override;

  // After the top-level value: only whitespace may follow ("trailing characters").
  Status finish();

  // Reads the next members of the open object in up to `parts` runs at once.
  // Called between members (before the first key, or after a member's value
  // was read whole), it widens the text at hand to at least `bytes` where the
  // text goes on, and cuts it where the indented layout starts a member: a
  // line that starts with a key at the next key's indentation, after a comma
  // ending the line before. Each run goes to `reader`: run 0, half as long as
  // the others, on this thread (which may do other work in it), the others on
  // threads of their own. A run ends at its cut, or at the object's closing
  // brace when it meets it first, and the runs after that one are dropped. When every run kept was
  // read whole, this source moves past them and their count is returned.
  // Otherwise nothing is consumed and 0 is returned, as when the text offers
  // fewer than two runs or less than a quarter of `bytes`: the caller then
  // reads on one member at a time, and meets an error where that reading
  // meets it. The threads are kept for the next runs while the source lives.
  std::size_t read_member_runs(std::size_t parts, std::size_t bytes, MemberRunReader& reader);

  // Position of the last consumed byte: line from 1, column in bytes from 0
  // at the start of a line.
  std::uint32_t line() const;
  std::uint32_t column() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads an in-memory value (which must outlive the source; so must
// `position_from`). Its errors take the position of `position_from`
// when given (the text source that buffered the value), else none. Nesting is
// limited as for text, so a tree built in code cannot drive a typed reader
// into unbounded recursion.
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
  Status end_object() override;
  Status begin_array() override;
  Result<bool> next_element() override;
  Status end_array() override;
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
auto read_document_from(TextSource& src, F&& read) -> decltype(read(std::declval<Source&>())) {
  auto result = read(src);
  if (!result.ok()) return result;
  Status end = src.finish();
  if (!end.ok()) return std::move(end).take_error();
  return result;
}
template <class F>
auto read_document(std::string_view text, F&& read) -> decltype(read(std::declval<Source&>())) {
  TextSource src(text);
  return read_document_from(src, std::forward<F>(read));
}
// The same over text streamed from `reader`.
template <class F>
auto read_document(ChunkReader& reader, F&& read) -> decltype(read(std::declval<Source&>())) {
  TextSource src(reader);
  return read_document_from(src, std::forward<F>(read));
}

}  // namespace tabloom::core::json
