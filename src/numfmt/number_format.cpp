// Compiling codes into NumberFormat, the per-thread cache, section choice and
// the category of a format.
#include "numfmt/number_format.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/unicode.h"
#include "numfmt/internal/number_format_data.h"

namespace tabloom::numfmt {

namespace {

constexpr std::size_t kMaxCodeChars = 255;
// Measured in bytes, unlike the limit above, which counts code points; a code can be short enough
// to compile and still be too long to cache.
constexpr std::size_t kMaxCachedCodeBytes = 256;
constexpr std::size_t kCacheEntries = 64;

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte letter adds one.
std::size_t char_count(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Leaves sections empty and numeric_count at 0, so select_section returns none for the result. The
// code text is still kept for code().
std::shared_ptr<const NumberFormat::Data> general_data(std::string_view code, bool unsupported) {
  auto data = std::make_shared<NumberFormat::Data>();
  data->code = std::string(code);
  data->is_general = true;
  data->unsupported = unsupported;
  return data;
}

// With is_transparent here and std::equal_to<> in the map, find accepts a string_view and a cache
// hit builds no std::string.
struct CodeHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Set once this thread's cache has been destroyed (thread teardown); a
// trivially destructible flag stays readable until the thread ends.
thread_local bool cache_destroyed = false;

// busy is true while cached() compiles a code; a nested call on the same thread then compiles
// directly and leaves the map alone.
struct FormatCache {
  std::unordered_map<std::string, NumberFormat, CodeHash, std::equal_to<>> entries;
  bool busy = false;
  ~FormatCache() { cache_destroyed = true; }
};

// The flag must be tested before the thread_local is touched: code running in a later thread-local
// destructor then gets null and works uncached.
FormatCache* thread_cache() {
  if (cache_destroyed) return nullptr;
  thread_local FormatCache cache;
  return &cache;
}

}  // namespace

std::size_t count_code_chars(std::string_view code) { return char_count(code); }

NumberFormat::NumberFormat() : NumberFormat(general()) {}

NumberFormat NumberFormat::general() {
  // One shared block serves all handles from general() and the default constructor, so shares_with
  // is true among them. Compiling "General" makes a separate block.
  static const std::shared_ptr<const Data> kGeneral = general_data("General", false);
  return NumberFormat(kGeneral);
}

NumberFormat NumberFormat::compile(std::string_view code) { return compile_with(code, false); }

NumberFormat NumberFormat::compile_with(std::string_view code, bool allow_long) {
  const std::string_view trimmed = core::trim_white_space(code);
  // Trimming matters for these tests alone; the length test, the parser and the stored code use
  // the text as passed. An over-long code becomes General without being marked unsupported.
  if (trimmed.empty() || core::equals_ascii_ci(trimmed, "General") || trimmed == "checkbox" ||
      (!allow_long && char_count(code) > kMaxCodeChars)) {
    return NumberFormat(general_data(code, false));
  }
  std::vector<FormatSection> sections = parse_format_code(code);
  // One unsupported section turns the whole code into General, even if the others could be
  // rendered.
  if (std::any_of(sections.begin(), sections.end(), [](const FormatSection& s) { return s.unsupported; })) {
    return NumberFormat(general_data(code, true));
  }
  auto data = std::make_shared<Data>();
  data->code = std::string(code);
  const std::size_t n = sections.size();
  const bool last_is_text = sections.back().kind == SectionKind::Text;
  // The fourth of four sections is the text section whatever its kind. With fewer, the last one
  // counts as text just when its kind says so: three sections ending in a text one give
  // text_section 2 and numeric_count 2.
  if (n == 4) {
    data->text_section = 3;
    data->numeric_count = 3;
  } else if (last_is_text) {
    data->text_section = n - 1;
    data->numeric_count = n - 1;
  } else {
    data->numeric_count = n;
  }
  data->sections = std::move(sections);
  data->is_general = false;
  return NumberFormat(std::move(data));
}

NumberFormat NumberFormat::cached(std::string_view code) {
  if (code.size() > kMaxCachedCodeBytes) return compile(code);
  FormatCache* cache = thread_cache();
  if (cache == nullptr || cache->busy) return compile(code);
  if (auto it = cache->entries.find(code); it != cache->entries.end()) return it->second;
  // A guard object, so that busy is cleared even if compile throws; otherwise this thread would
  // stop using its cache.
  struct Busy {
    FormatCache* c;
    explicit Busy(FormatCache* cache) : c(cache) { c->busy = true; }
    ~Busy() { c->busy = false; }
  } busy(cache);
  NumberFormat format = compile(code);
  // The 65th code empties the map and is then stored alone. Handles already given out stay valid
  // because they share ownership of their data.
  if (cache->entries.size() >= kCacheEntries) cache->entries.clear();
  cache->entries.emplace(std::string(code), format);
  return format;
}

std::size_t format_cache_size() {
  FormatCache* cache = thread_cache();
  return cache ? cache->entries.size() : 0;
}

bool format_cache_contains(std::string_view code) {
  FormatCache* cache = thread_cache();
  return cache && cache->entries.find(code) != cache->entries.end();
}

std::string_view NumberFormat::code() const { return data_->code; }
bool NumberFormat::is_general() const { return data_->is_general; }
bool NumberFormat::is_unsupported() const { return data_->unsupported; }
std::span<const FormatSection> NumberFormat::sections() const { return data_->sections; }
std::size_t NumberFormat::numeric_count() const { return data_->numeric_count; }
std::span<const FormatSection> NumberFormat::numeric_sections() const {
  // Works because numeric sections come first and the text section, if there is one, comes last.
  return sections().first(data_->numeric_count);
}
std::optional<std::size_t> NumberFormat::text_section_index() const { return data_->text_section; }
const FormatSection* NumberFormat::text_section() const {
  return data_->text_section ? &data_->sections[*data_->text_section] : nullptr;
}

bool NumberFormat::is_date_time() const {
  const auto numeric = numeric_sections();
  return std::any_of(numeric.begin(), numeric.end(),
                     [](const FormatSection& s) { return s.kind == SectionKind::DateTime; });
}

// With a condition on either of the first two sections, the conditions decide; otherwise the sign
// of x does. The returned pointer refers into the shared data and is valid while a handle keeps
// that alive.
std::optional<SectionChoice> NumberFormat::select_section(double x) const {
  const std::size_t count = data_->numeric_count;
  if (count == 0) return std::nullopt;
  const auto& sections = data_->sections;
  const std::optional<Condition>& c1 = sections[0].condition;
  const std::optional<Condition> c2 = count > 1 ? sections[1].condition : std::nullopt;
  std::size_t index = 0;
  bool carries_sign = false;
  // For "[<=9999999]###-####;(###) ###-####", 5551234 matches and takes section 0, while
  // 2125551234 fails and takes section 1.
  if (c1 || c2) {
    if (c1 && c1->matches(x)) {
      index = 0;
    } else if (c2 && c2->matches(x)) {
      index = 1;
    } else if (c1 && c2) {
      // Both conditions failed, so the third section is the fallback; a code with just two
      // sections then has no choice and returns none below.
      index = 2;
    } else if (c1) {
      index = 1;
    } else {
      // Only the second section has a condition and it failed, so the first acts as the fallback.
      index = 0;
    }
    carries_sign = count > 1;
    if (index >= count) return std::nullopt;
  } else if (x < 0 && count >= 2) {
    index = 1;
    carries_sign = true;
  } else if (x == 0 && count >= 3) {
    index = 2;
  }
  return SectionChoice{&sections[index], index, carries_sign};
}

FormatCategory format_category(const NumberFormat& format) {
  if (format.is_general()) return FormatCategory::General;
  if (format.numeric_count() == 0 && format.text_section()) return FormatCategory::Text;
  static constexpr std::string_view kSpecial[] = {"00000", "00000-0000", "[<=9999999]###-####;(###) ###-####",
                                                  "000-00-0000"};
  // Compared by exact text and before the section tests, because "00000" would otherwise be
  // classed by its digit placeholders.
  if (std::find(std::begin(kSpecial), std::end(kSpecial), format.code()) != std::end(kSpecial)) {
    return FormatCategory::Special;
  }
  if (format.sections().empty()) return FormatCategory::Custom;
  // The first section alone decides from here on; later sections do not affect the category.
  const FormatSection& s = format.sections().front();
  switch (s.kind) {
    case SectionKind::DateTime: {
      // One year, month or day part is enough for Date, even beside clock parts; Time is what
      // remains.
      const bool has_date = std::any_of(s.tokens.begin(), s.tokens.end(), [](const FormatToken& t) {
        return t.kind == TokenKind::DatePart &&
               (t.date.kind == DatePartKind::Year || t.date.kind == DatePartKind::Month ||
                t.date.kind == DatePartKind::Day);
      });
      return has_date ? FormatCategory::Date : FormatCategory::Time;
    }
    case SectionKind::Text:
      return FormatCategory::Text;
    case SectionKind::General:
      return FormatCategory::General;
    case SectionKind::Numeric:
      break;
  }
  // The order settles overlaps: a section with both a fill and a currency is Accounting, and a
  // percent sign wins over either.
  if (s.is_fraction) return FormatCategory::Fraction;
  if (s.has_exponent) return FormatCategory::Scientific;
  if (s.percent_count > 0) return FormatCategory::Percentage;
  if (s.has_fill && s.has_digit_placeholder) return FormatCategory::Accounting;
  if (s.has_currency && s.has_digit_placeholder) return FormatCategory::Currency;
  if (s.has_digit_placeholder) return FormatCategory::Number;
  return FormatCategory::Custom;
}

}  // namespace tabloom::numfmt
