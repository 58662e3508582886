// Compiled number formats and the formatting interface: compiling a code
// (with a per-thread cache), choosing the section for a number, and the
// entry points that cell display, charts, printing, exports and the TEXT
// worksheet function call.
//
// Hot path: hold a NumberFormat (or take one from NumberFormat::cached) and
// call format_value_into with a FormattedText that is reused across cells;
// the common codes then render without heap allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/date_system.h"
#include "core/region.h"
#include "core/value.h"
#include "numfmt/format_code.h"

namespace tabloom::numfmt {

enum class FormatCategory : std::uint8_t {
  General,
  Number,
  Currency,
  Accounting,
  Date,
  Time,
  Percentage,
  Fraction,
  Scientific,
  Text,
  Special,
  Custom,
};

// The display form of one value. Without text it has no fill, no colour and
// is not numeric.
struct FormattedText {
  std::string text;
  std::optional<char32_t> fill;   // character repeated to the cell width
  std::size_t fill_position = 0;  // byte offset in text where the fill repeats
  std::optional<SectionColour> colour;
  bool numeric = false;  // produced from a number (General, a section, or the "########" mark)
  bool operator==(const FormattedText&) const = default;
};

struct RenderedNumber {
  FormattedText formatted;
  bool overflow = false;  // the text is the "########" mark of an unshowable date or time
};

struct SectionChoice {
  const FormatSection* section = nullptr;
  std::size_t index = 0;
  bool carries_sign = false;  // the section shows the sign itself: no "-" is added
};

// A compiled code, immutable and shared by handle. Copying a handle is
// cheap; handles may be kept by several owners.
class NumberFormat {
 public:
  // The General format.
  NumberFormat();

  static NumberFormat compile(std::string_view code);
  // allow_long skips the 255-character rule; the program always passes false.
  static NumberFormat compile_with(std::string_view code, bool allow_long);
  // Through this thread's cache of at most 64 codes (emptied when full).
  static NumberFormat cached(std::string_view code);
  static NumberFormat general();

  std::string_view code() const;
  bool is_general() const;
  // Compiled as General because a section uses an unrendered calendar code.
  bool is_unsupported() const;
  bool is_date_time() const;
  std::span<const FormatSection> sections() const;
  std::span<const FormatSection> numeric_sections() const;
  std::size_t numeric_count() const;
  std::optional<std::size_t> text_section_index() const;
  const FormatSection* text_section() const;
  std::optional<SectionChoice> select_section(double x) const;
  // Whether both handles share one compiled format.
  bool shares_with(const NumberFormat& other) const { return data_ == other.data_; }

  struct Data;

 private:
  explicit NumberFormat(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

// Number of codes in this thread's cache, and whether a code is among them.
std::size_t format_cache_size();
bool format_cache_contains(std::string_view code);

// x finite.
RenderedNumber render_number(const NumberFormat& format, double x, core::DateSystem ds, core::Region region);
// The same into a reused result; returns the overflow flag.
bool render_number_into(const NumberFormat& format, double x, core::DateSystem ds, core::Region region,
                        FormattedText& out);
FormattedText render_general(double x, core::Region region);
// The General text within `width` characters with the region's decimal mark.
std::optional<std::string> general_number_text(double x, std::int32_t width, core::Region region);
FormattedText render_text_section(const NumberFormat& format, std::string_view text);

FormattedText format_value(const core::Value& value, const NumberFormat& format, core::DateSystem ds,
                           core::Region region);
void format_value_into(const core::Value& value, const NumberFormat& format, core::DateSystem ds,
                       core::Region region, FormattedText& out);
FormattedText format_value_plain(const core::Value& value, const NumberFormat& format, core::DateSystem ds);

// The TEXT worksheet function: always the en-US region.
core::CellResult<std::string> format_for_text_function(const core::Value& value, std::string_view code,
                                                       core::DateSystem ds);

FormatCategory format_category(const NumberFormat& format);

}  // namespace tabloom::numfmt
