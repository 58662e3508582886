// The lexer and recursive parser of PDF objects and the parse budgets.
#include "pdf/object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tabloom::pdf {

// Reads PDF objects from raw bytes into PdfObject trees and bounds the work this may take.
// ObjectParser moves one position through the data: parse_object chooses by the first byte and
// calls itself for the contents of arrays and dictionaries, while items_ and bytes_ count the work
// and exceeded_ records that a limit was hit. ParseBudget keeps totals over many parsers.
// bounded_parser limits a new parser to what the budget has left, and account_parser has to be
// called after parsing to charge what was used.
PdfDict::PdfDict() = default;
PdfDict::PdfDict(const PdfDict&) = default;
PdfDict::PdfDict(PdfDict&&) noexcept = default;
PdfDict& PdfDict::operator=(const PdfDict&) = default;
PdfDict& PdfDict::operator=(PdfDict&&) noexcept = default;
PdfDict::~PdfDict() = default;

// Searches in order and returns the first match. The pointer leads into the dictionary's own
// entries, so do not keep it across a change to the dictionary.
const PdfObject* PdfDict::get(std::string_view key) const {
  for (const PdfDictEntry& e : entries_) {
    if (e.key == key) return &e.value;
  }
  return nullptr;
}

void PdfDict::remove(std::string_view key) {
  std::erase_if(entries_, [&](const PdfDictEntry& e) { return e.key == key; });
}

// Does not look for an existing key, so it can create duplicates, of which get sees only the
// first. Use set_last to replace a value.
void PdfDict::append(std::string key, PdfObject value) { entries_.push_back({std::move(key), std::move(value)}); }

// Removes every entry with the key and puts the new one at the end, so a replaced key also changes
// its place. The removal has to come before the key is moved from.
void PdfDict::set_last(std::string key, PdfObject value) {
  remove(key);
  append(std::move(key), std::move(value));
}

// Entries are compared in order, so the same keys in a different order are not equal.
bool PdfDict::operator==(const PdfDict& other) const { return entries_ == other.entries_; }

std::size_t PdfDict::size() const { return entries_.size(); }

PdfObject PdfObject::make_bool(bool b) {
  PdfObject o;
  o.kind = PdfKind::Bool;
  o.boolean = b;
  return o;
}
// Keeps the number as it was written and leaves conversion to as_integer and as_number. Equality
// therefore compares spelling: 1 and 1.0 differ.
PdfObject PdfObject::number(std::string token) {
  PdfObject o;
  o.kind = PdfKind::Number;
  o.text = std::move(token);
  return o;
}
PdfObject PdfObject::integer(std::int64_t n) { return number(std::to_string(n)); }
PdfObject PdfObject::name(std::string bytes) {
  PdfObject o;
  o.kind = PdfKind::Name;
  o.text = std::move(bytes);
  return o;
}
// Takes the string with its delimiters and escapes, as parse_object cuts it from the data. (A) and
// <41> are thus different values here.
PdfObject PdfObject::string(std::string raw) {
  PdfObject o;
  o.kind = PdfKind::String;
  o.text = std::move(raw);
  return o;
}
PdfObject PdfObject::make_array(std::vector<PdfObject> items) {
  PdfObject o;
  o.kind = PdfKind::Array;
  o.array = std::move(items);
  return o;
}
PdfObject PdfObject::make_dict(PdfDict d) {
  PdfObject o;
  o.kind = PdfKind::Dict;
  o.dict = std::move(d);
  return o;
}
PdfObject PdfObject::reference(ObjectId id) {
  PdfObject o;
  o.kind = PdfKind::Reference;
  o.ref = id;
  return o;
}

// Accepts an optional sign and digits only, so 4.0 is not an integer here.
std::optional<std::int64_t> PdfObject::as_integer() const {
  if (kind != PdfKind::Number) return std::nullopt;
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Accumulated negatively so that the most negative value fits.
  std::int64_t value = 0;
  for (char c : t) {
    const int d = c - '0';
    // Tests before multiplying, so the step below cannot overflow. With value at
    // -922337203685477580, a final digit 8 is accepted and reaches the minimum exactly, while 9 is
    // refused.
    if (value < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (!negative) {
    // The minimum has no positive counterpart in 64 bits.
    if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<double> PdfObject::as_number() const {
  if (kind != PdfKind::Number) return std::nullopt;
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int points = 0;
  int digits = 0;
  for (char c : t) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // At least one digit and at most one point are required, which also makes front and back below
  // valid on the copy.
  if (digits == 0 || points > 1) return std::nullopt;
  std::string normal(t);
  // Gives the token digits on both sides of a point, or no point at all: .5 becomes 0.5 and 5.
  // becomes 5.
  if (normal.front() == '.') normal.insert(normal.begin(), '0');
  if (normal.back() == '.') normal.pop_back();
  double value = 0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// Compares only the field that belongs to the kind and ignores the others.
bool PdfObject::operator==(const PdfObject& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case PdfKind::Null:
      return true;
    case PdfKind::Bool:
      return boolean == other.boolean;
    case PdfKind::Number:
    case PdfKind::Name:
    case PdfKind::String:
      return text == other.text;
    case PdfKind::Array:
      return array == other.array;
    case PdfKind::Dict:
      return dict == other.dict;
    case PdfKind::Reference:
      return ref == other.ref;
  }
  return false;
}

bool pdf_is_whitespace(std::uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool pdf_is_delimiter(std::uint8_t c) {
  switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
      return true;
    default:
      return false;
  }
}

ObjectParser::ObjectParser(std::span<const std::uint8_t> data, std::size_t pos, std::size_t item_limit,
                           std::size_t byte_limit)
    : data_(data), pos_(pos), item_limit_(item_limit), byte_limit_(byte_limit) {}

void ObjectParser::skip_whitespace_and_comments() {
  // Blanks and comments count against the byte limit too. When no room is left and data remains,
  // the limit is marked as exceeded even if the next byte is not blank.
  const std::size_t room = bytes_ >= byte_limit_ ? 0 : byte_limit_ - bytes_;
  const std::size_t stop = pos_ + std::min(room, data_.size());
  const std::size_t start = pos_;
  while (pos_ < data_.size()) {
    if (pos_ >= stop) {
      exceeded_ = true;
      break;
    }
    const std::uint8_t c = data_[pos_];
    if (pdf_is_whitespace(c)) {
      ++pos_;
    } else if (c == '%') {
      while (pos_ < data_.size() && pos_ < stop && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
    } else {
      break;
    }
  }
  const std::size_t skipped = pos_ > start ? pos_ - start : 0;
  // The count sticks at the largest value instead of wrapping round to a small one.
  bytes_ = skipped > std::numeric_limits<std::size_t>::max() - bytes_ ? std::numeric_limits<std::size_t>::max()
                                                                      : bytes_ + skipped;
}

// Returns a view into the input, empty when a delimiter, a blank or the end comes next. It charges
// nothing, so callers that keep the token call charge_token themselves.
std::string_view ObjectParser::take_regular() {
  const std::size_t start = pos_;
  while (pos_ < data_.size() && pdf_is_regular(data_[pos_])) ++pos_;
  if (start >= data_.size()) return {};
  return {reinterpret_cast<const char*>(data_.data()) + start, pos_ - start};
}

namespace {

// The whole token must be a number that fits 64 bits. One leading plus is allowed, and a minus is
// refused because from_chars takes none for unsigned types.
std::optional<std::uint64_t> parse_unsigned_token(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

int hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint64_t> ObjectParser::read_unsigned() {
  skip_whitespace_and_comments();
  const std::size_t mark = pos_;
  const std::optional<std::uint64_t> v = parse_unsigned_token(take_regular());
  // Goes back to the start of the token, not to before the blanks, which stay skipped and charged.
  if (!v) pos_ = mark;
  return v;
}

bool ObjectParser::expect_keyword(std::string_view keyword) {
  skip_whitespace_and_comments();
  if (pos_ > data_.size() || data_.size() - pos_ < keyword.size()) return false;
  if (!std::equal(keyword.begin(), keyword.end(), data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return false;
  }
  const std::size_t after = pos_ + keyword.size();
  // The keyword must end here, so R is not found at the start of a longer word such as RG.
  if (after < data_.size() && pdf_is_regular(data_[after])) return false;
  pos_ = after;
  return true;
}

bool ObjectParser::charge_token(std::size_t length) {
  // The first test keeps the subtraction in the second from going below zero, and subtracting
  // instead of adding avoids overflow.
  if (length > byte_limit_ || bytes_ > byte_limit_ - length) {
    exceeded_ = true;
    return false;
  }
  bytes_ += length;
  return true;
}

// Expects the slash to be consumed already. The charge is for the name as written, before escapes
// shrink it, and an empty name is valid.
std::optional<std::string> ObjectParser::read_name() {
  const std::string_view run = take_regular();
  if (!charge_token(run.size())) return std::nullopt;
  std::string out;
  out.reserve(run.size());
  for (std::size_t i = 0; i < run.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(run[i]);
    // Both hex digits must lie within the name. A#20B becomes "A B", while a # without two hex
    // digits after it is kept as it stands.
    if (c == '#' && i + 2 < run.size()) {
      const int hi = hex_digit(static_cast<std::uint8_t>(run[i + 1]));
      const int lo = hex_digit(static_cast<std::uint8_t>(run[i + 2]));
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::optional<PdfObject> ObjectParser::read_number_or_reference() {
  const std::size_t start = pos_;
  const std::string_view run = take_regular();
  bool has_digit = false;
  bool all_digits = !run.empty();
  for (char c : run) {
    if (c >= '0' && c <= '9') {
      has_digit = true;
    } else if (c == '+' || c == '-' || c == '.') {
      all_digits = false;
    } else {
      pos_ = start;
      return std::nullopt;
    }
  }
  if (!has_digit) return std::nullopt;
  // Plain digits may begin a reference, so this looks ahead: 12 0 R becomes a reference to object
  // 12, generation 0, whereas 12 0 5 yields only the number 12.
  if (all_digits) {
    const std::size_t mark_pos = pos_;
    const std::size_t mark_bytes = bytes_;
    const bool mark_exceeded = exceeded_;
    const std::optional<std::uint64_t> number = parse_unsigned_token(run);
    if (number && *number <= std::numeric_limits<std::uint32_t>::max()) {
      const std::optional<std::uint64_t> generation = read_unsigned();
      if (generation && *generation <= 65'535 && expect_keyword("R")) {
        return PdfObject::reference(
            {static_cast<std::uint32_t>(*number), static_cast<std::uint16_t>(*generation)});
      }
    }
    // Undoes the look-ahead entirely, counters included, so the tokens after the number are read
    // and charged afresh by whoever comes next.
    pos_ = mark_pos;
    bytes_ = mark_bytes;
    exceeded_ = mark_exceeded;
  }
  if (!charge_token(run.size())) return std::nullopt;
  return PdfObject::number(std::string(run));
}

// Starts after the opening << and fails as a whole if a key is not a name or a value cannot be
// read.
std::optional<PdfObject> ObjectParser::read_dict(int depth) {
  PdfDict dict;
  while (true) {
    skip_whitespace_and_comments();
    if (pos_ + 1 < data_.size() && data_[pos_] == '>' && data_[pos_ + 1] == '>') {
      pos_ += 2;
      return PdfObject::make_dict(std::move(dict));
    }
    if (at_end() || data_[pos_] != '/') return std::nullopt;
    ++pos_;
    std::optional<std::string> key = read_name();
    if (!key) return std::nullopt;
    std::optional<PdfObject> value = parse_object(depth + 1);
    if (!value) return std::nullopt;
    // When a key is repeated, its last value wins.
    dict.set_last(std::move(*key), std::move(*value));
  }
}

std::optional<PdfObject> ObjectParser::parse_object(int depth) {
  // Counted before anything else, so failed attempts use up the limit as well. Each array element
  // and dictionary value passes through here and counts as one.
  ++items_;
  if (items_ > item_limit_) {
    exceeded_ = true;
    return std::nullopt;
  }
  // Bounds the recursion, and with it the stack, on deeply nested input.
  if (depth > kMaxObjectDepth) return std::nullopt;
  skip_whitespace_and_comments();
  if (at_end()) return std::nullopt;
  const std::uint8_t c = data_[pos_];
  if (c == '(') {
    const std::size_t start = pos_;
    // The opening parenthesis itself raises the level to 1, so a closing one at level 1 ends the
    // string. In (a(b)c) the level goes 1, 2, 1 and the last parenthesis ends it.
    int level = 0;
    while (true) {
      if (at_end()) return std::nullopt;
      const std::uint8_t b = data_[pos_++];
      // The byte after a backslash is skipped unread, so an escaped parenthesis does not change
      // the level.
      if (b == '\\') {
        if (at_end()) return std::nullopt;
        ++pos_;
      } else if (b == '(') {
        ++level;
      } else if (b == ')') {
        if (level <= 1) break;
        --level;
      }
    }
    if (!charge_token(pos_ - start)) return std::nullopt;
    return PdfObject::string(std::string(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start));
  }
  if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return read_number_or_reference();
  if (c == '/') {
    ++pos_;
    std::optional<std::string> name = read_name();
    if (!name) return std::nullopt;
    return PdfObject::name(std::move(*name));
  }
  if (c == '<') {
    if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
      pos_ += 2;
      return read_dict(depth);
    }
    const std::size_t start = pos_;
    while (true) {
      // Advances first to step over the opening bracket. The bytes up to the closing one are not
      // checked for being hex digits.
      ++pos_;
      if (at_end()) return std::nullopt;
      if (data_[pos_] == '>') break;
    }
    ++pos_;
    if (!charge_token(pos_ - start)) return std::nullopt;
    return PdfObject::string(std::string(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start));
  }
  if (c == '[') {
    ++pos_;
    std::vector<PdfObject> items;
    while (true) {
      skip_whitespace_and_comments();
      if (at_end()) return std::nullopt;
      if (data_[pos_] == ']') {
        ++pos_;
        return PdfObject::make_array(std::move(items));
      }
      std::optional<PdfObject> item = parse_object(depth + 1);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
  }
  const std::string_view word = take_regular();
  if (word == "null") return PdfObject::null();
  if (word == "true") return PdfObject::make_bool(true);
  if (word == "false") return PdfObject::make_bool(false);
  // Any other word, or a stray delimiter, is not an object. The word has been consumed by then.
  return std::nullopt;
}

// Charges all four amounts or none. Once one limit is passed the budget stays exceeded and refuses
// every later charge, even one of zero.
bool ParseBudget::charge(std::uint64_t objects, std::uint64_t decoded_bytes, std::uint64_t items,
                         std::uint64_t token_bytes) {
  if (exceeded_) return false;
  auto add = [](std::uint64_t total, std::uint64_t amount, std::uint64_t limit, std::uint64_t& out) {
    if (amount > limit || total > limit - amount) return false;
    out = total + amount;
    return true;
  };
  // The sums are held here until all four have passed, so a refused charge leaves the totals
  // unchanged.
  std::uint64_t o, d, i, t;
  if (!add(objects_, objects, kObjects, o) || !add(decoded_bytes_, decoded_bytes, kDecodedBytes, d) ||
      !add(items_, items, kItems, i) || !add(token_bytes_, token_bytes, kTokenBytes, t)) {
    exceeded_ = true;
    return false;
  }
  objects_ = o;
  decoded_bytes_ = d;
  items_ = i;
  token_bytes_ = t;
  return true;
}

bool ParseBudget::account_parser(const ObjectParser& parser) {
  // A parser that hit its own limit marks the whole budget as exceeded, and its counts are not
  // added.
  if (parser.exceeded()) {
    exceeded_ = true;
    return false;
  }
  return charge(0, 0, parser.items(), parser.bytes());
}

ObjectParser bounded_parser(std::span<const std::uint8_t> data, std::size_t pos, const ParseBudget& budget) {
  // A used-up total gives a limit of 0 rather than wrapping, and the parser then fails at its
  // first object.
  const std::uint64_t items_left = budget.items() >= ParseBudget::kItems ? 0 : ParseBudget::kItems - budget.items();
  const std::uint64_t bytes_left =
      budget.token_bytes() >= ParseBudget::kTokenBytes ? 0 : ParseBudget::kTokenBytes - budget.token_bytes();
  return ObjectParser(data, pos, static_cast<std::size_t>(std::min<std::uint64_t>(kParserItemLimit, items_left)),
                      static_cast<std::size_t>(std::min<std::uint64_t>(kParserByteLimit, bytes_left)));
}

}  // namespace tabloom::pdf
