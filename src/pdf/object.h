// The object model that the reader of existing PDF files works on, its lexer
// and recursive parser, and the two budgets that bound the work done on a
// damaged or hostile file. Numbers and strings keep their source bytes so that
// a rewrite copies them unchanged; names are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::pdf {

struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

struct PdfObject;
struct PdfDictEntry;

// Entries in source order; after parsing a repeated key keeps only its last
// value, placed where that last occurrence stood.
class PdfDict {
 public:
  PdfDict();
  PdfDict(const PdfDict&);
  PdfDict(PdfDict&&) noexcept;
  PdfDict& operator=(const PdfDict&);
  PdfDict& operator=(PdfDict&&) noexcept;
  ~PdfDict();

  // The value of the first entry named `key`, or null; a Null value counts as present.
  const PdfObject* get(std::string_view key) const;
  bool has(std::string_view key) const { return get(key) != nullptr; }
  // Removes every entry named `key`.
  void remove(std::string_view key);
  void append(std::string key, PdfObject value);
  // Parser form: an earlier entry of the same name is removed first.
  void set_last(std::string key, PdfObject value);
  const std::vector<PdfDictEntry>& entries() const { return entries_; }
  std::size_t size() const;
  bool operator==(const PdfDict& other) const;

 private:
  std::vector<PdfDictEntry> entries_;
};

enum class PdfKind : std::uint8_t { Null, Bool, Number, Name, String, Array, Dict, Reference };

// A tagged value; copies are deep. Number holds its token as written, String
// its raw text with delimiters, Name its decoded bytes without the solidus.
struct PdfObject {
  PdfKind kind = PdfKind::Null;
  bool boolean = false;
  std::string text;
  std::vector<PdfObject> array;
  PdfDict dict;
  ObjectId ref;

  static PdfObject null() { return {}; }
  static PdfObject make_bool(bool b);
  static PdfObject number(std::string token);
  static PdfObject integer(std::int64_t n);
  static PdfObject name(std::string bytes);
  static PdfObject string(std::string raw);
  static PdfObject make_array(std::vector<PdfObject> items);
  static PdfObject make_dict(PdfDict d);
  static PdfObject reference(ObjectId id);

  bool is(PdfKind k) const { return kind == k; }
  // Signed decimal integer token (optional sign, digits only) within 64 bits.
  std::optional<std::int64_t> as_integer() const;
  // Finite decimal number token (optional sign, digits, at most one point).
  std::optional<double> as_number() const;
  const std::string* as_name() const { return kind == PdfKind::Name ? &text : nullptr; }
  const PdfDict* as_dict() const { return kind == PdfKind::Dict ? &dict : nullptr; }
  const std::vector<PdfObject>* as_array() const { return kind == PdfKind::Array ? &array : nullptr; }
  bool operator==(const PdfObject& other) const;
};

struct PdfDictEntry {
  std::string key;
  PdfObject value;
  bool operator==(const PdfDictEntry&) const = default;
};

// The PDF character classes.
bool pdf_is_whitespace(std::uint8_t c);
bool pdf_is_delimiter(std::uint8_t c);
inline bool pdf_is_regular(std::uint8_t c) { return !pdf_is_whitespace(c) && !pdf_is_delimiter(c); }

inline constexpr std::size_t kParserItemLimit = 32'000;
inline constexpr std::size_t kParserByteLimit = 1'048'576;
inline constexpr int kMaxObjectDepth = 64;

class ParseBudget;

// A cursor over borrowed bytes that counts the objects begun and the bytes
// consumed as white space, comments and tokens, failing past its limits.
class ObjectParser {
 public:
  ObjectParser(std::span<const std::uint8_t> data, std::size_t pos, std::size_t item_limit = kParserItemLimit,
               std::size_t byte_limit = kParserByteLimit);

  void skip_whitespace_and_comments();
  std::string_view take_regular();
  std::optional<std::uint64_t> read_unsigned();
  bool expect_keyword(std::string_view keyword);
  std::optional<PdfObject> parse_object(int depth);

  std::size_t pos() const { return pos_; }
  void set_pos(std::size_t p) { pos_ = p; }
  std::size_t items() const { return items_; }
  std::size_t bytes() const { return bytes_; }
  bool exceeded() const { return exceeded_; }
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  bool at_end() const { return pos_ >= data_.size(); }
  bool charge_token(std::size_t length);
  std::optional<std::string> read_name();
  std::optional<PdfObject> read_number_or_reference();
  std::optional<PdfObject> read_dict(int depth);

  std::span<const std::uint8_t> data_;
  std::size_t pos_;
  std::size_t items_ = 0;
  std::size_t bytes_ = 0;
  std::size_t item_limit_;
  std::size_t byte_limit_;
  bool exceeded_ = false;
};

// The work one reading of one document may do, all counters inclusive.
class ParseBudget {
 public:
  static constexpr std::uint64_t kObjects = 500'000;
  static constexpr std::uint64_t kDecodedBytes = 33'554'432;
  static constexpr std::uint64_t kItems = 250'000;
  static constexpr std::uint64_t kTokenBytes = 16'777'216;

  bool charge(std::uint64_t objects, std::uint64_t decoded_bytes, std::uint64_t items, std::uint64_t token_bytes);
  bool account_parser(const ObjectParser& parser);
  void set_exceeded() { exceeded_ = true; }
  bool exceeded() const { return exceeded_; }
  std::uint64_t objects() const { return objects_; }
  std::uint64_t decoded_bytes() const { return decoded_bytes_; }
  std::uint64_t items() const { return items_; }
  std::uint64_t token_bytes() const { return token_bytes_; }

 private:
  std::uint64_t objects_ = 0;
  std::uint64_t decoded_bytes_ = 0;
  std::uint64_t items_ = 0;
  std::uint64_t token_bytes_ = 0;
  bool exceeded_ = false;
};

// A parser whose limits are also those left in the budget.
ObjectParser bounded_parser(std::span<const std::uint8_t> data, std::size_t pos, const ParseBudget& budget);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tabloom::pdf
