// JSON form of the page setup: the 27 keys of PrintSettings, the margins
// array, the pairs of title lines and fit-to pages, and the two enumerations.
#include <array>
#include <cfloat>
#include <cmath>

#include "core/json.h"
#include "model/feature_json.h"
#include "model/line_info.h"
#include "model/print_settings.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rj = record_json;
using rj::FieldKind;

constexpr std::array<std::string_view, 2> kOrientationNames = {"Portrait", "Landscape"};
constexpr std::array<std::string_view, 2> kPageOrderNames = {"downThenOver", "overThenDown"};

enum PrintField : std::size_t {
  kOrientation,
  kPaper,
  kMargins,
  kPrintArea,
  kTitleRows,
  kTitleCols,
  kScale,
  kFitTo,
  kFirstPageNumber,
  kUseFirstPageNumber,
  kGridlines,
  kHeadings,
  kCenterH,
  kCenterV,
  kHeader,
  kFooter,
  kRowBreaks,
  kColBreaks,
  kDifferentFirst,
  kDifferentOddEven,
  kFirstHeader,
  kFirstFooter,
  kEvenHeader,
  kEvenFooter,
  kHfScaleWithDoc,
  kHfAlignWithMargins,
  kPageOrder,
  kPrintFieldCount
};

constexpr std::array<rj::Field, kPrintFieldCount> kPrintFields = {{
    {"orientation", FieldKind::Required},
    {"paper", FieldKind::Required},
    {"margins", FieldKind::Required},
    {"print_area", FieldKind::Optional},
    {"title_rows", FieldKind::Optional},
    {"title_cols", FieldKind::Optional},
    {"scale", FieldKind::Required},
    {"fit_to", FieldKind::Optional},
    {"first_page_number", FieldKind::Default},
    {"use_first_page_number", FieldKind::Default},
    {"gridlines", FieldKind::Required},
    {"headings", FieldKind::Required},
    {"center_h", FieldKind::Required},
    {"center_v", FieldKind::Required},
    {"header", FieldKind::Required},
    {"footer", FieldKind::Required},
    {"row_breaks", FieldKind::Required},
    {"col_breaks", FieldKind::Required},
    {"different_first", FieldKind::Default},
    {"different_odd_even", FieldKind::Default},
    {"first_header", FieldKind::Default},
    {"first_footer", FieldKind::Default},
    {"even_header", FieldKind::Default},
    {"even_footer", FieldKind::Default},
    {"hf_scale_with_doc", FieldKind::Default},
    {"hf_align_with_margins", FieldKind::Default},
    {"page_order", FieldKind::Default},
}};

// A margin the reader takes back: not a number becomes the position's
// default, an infinity the largest float of its sign.
float writable_margin(float m, std::size_t position) {
  if (std::isnan(m)) return kDefaultMargins[position];
  if (std::isinf(m)) return m > 0 ? FLT_MAX : -FLT_MAX;
  return m;
}

// Any number; beyond the 32-bit range it is held at the largest float, so
// that it is written back as a number and reads again.
Result<float> read_f32(Source& src) {
  YXO_ASSIGN_OR_RETURN(double d, src.read_f64());
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

template <class T>
void write_pair(Writer& w, const std::optional<std::pair<T, T>>& pair) {
  if (!pair) {
    w.null();
    return;
  }
  w.begin_array();
  w.number(std::uint32_t{pair->first});
  w.number(std::uint32_t{pair->second});
  w.end_array();
}

template <class T, class ReadNumber>
Result<std::optional<std::pair<T, T>>> read_pair(Source& src, ReadNumber&& read_number) {
  return rj::read_optional<std::pair<T, T>>(src, [&](Source& in) -> Result<std::pair<T, T>> {
    std::pair<T, T> pair{};
    YXO_TRY(fj::read_tuple2(in, [&](std::size_t i, Source& e) -> Status {
      YXO_ASSIGN_OR_RETURN(T v, read_number(e));
      (i == 0 ? pair.first : pair.second) = v;
      return core::ok_status();
    }));
    return pair;
  });
}

void write_breaks(Writer& w, const std::vector<std::uint32_t>& breaks) {
  w.begin_array();
  for (std::uint32_t b : breaks) w.number(b);
  w.end_array();
}

// The text and flag fields, found by position.
constexpr std::pair<PrintField, std::string PrintSettings::*> kTextFields[] = {
    {kHeader, &PrintSettings::header},
    {kFooter, &PrintSettings::footer},
    {kFirstHeader, &PrintSettings::first_header},
    {kFirstFooter, &PrintSettings::first_footer},
    {kEvenHeader, &PrintSettings::even_header},
    {kEvenFooter, &PrintSettings::even_footer}};
constexpr std::pair<PrintField, bool PrintSettings::*> kFlagFields[] = {
    {kUseFirstPageNumber, &PrintSettings::use_first_page_number},
    {kGridlines, &PrintSettings::gridlines},
    {kHeadings, &PrintSettings::headings},
    {kCenterH, &PrintSettings::center_h},
    {kCenterV, &PrintSettings::center_v},
    {kDifferentFirst, &PrintSettings::different_first},
    {kDifferentOddEven, &PrintSettings::different_odd_even},
    {kHfScaleWithDoc, &PrintSettings::hf_scale_with_doc},
    {kHfAlignWithMargins, &PrintSettings::hf_align_with_margins}};

Status read_print_field(PrintSettings& p, std::size_t index, Source& in) {
  for (const auto& [field, member] : kTextFields) {
    if (field != index) continue;
    YXO_ASSIGN_OR_RETURN(p.*member, in.read_string());
    return core::ok_status();
  }
  for (const auto& [field, member] : kFlagFields) {
    if (field != index) continue;
    YXO_ASSIGN_OR_RETURN(p.*member, in.read_bool());
    return core::ok_status();
  }
  switch (static_cast<PrintField>(index)) {
    case kOrientation: {
      YXO_ASSIGN_OR_RETURN(std::size_t v, rj::read_unit_variant(in, kOrientationNames));
      p.orientation = static_cast<Orientation>(v);
      break;
    }
    case kPaper: {
      YXO_ASSIGN_OR_RETURN(p.paper, in.read_string());
      break;
    }
    case kMargins:
      return rj::read_fixed_array(in, 6, [&](std::size_t i, Source& e) -> Status {
        YXO_ASSIGN_OR_RETURN(p.margins[i], read_f32(e));
        return core::ok_status();
      });
    case kPrintArea: {
      YXO_ASSIGN_OR_RETURN(p.print_area, rj::read_optional<core::RangeRef>(in, core::RangeRef::read_json));
      break;
    }
    case kTitleRows: {
      YXO_ASSIGN_OR_RETURN(p.title_rows,
                           read_pair<std::uint32_t>(in, [](Source& e) { return e.read_u32(); }));
      break;
    }
    case kTitleCols: {
      YXO_ASSIGN_OR_RETURN(p.title_cols,
                           read_pair<std::uint32_t>(in, [](Source& e) { return e.read_u32(); }));
      break;
    }
    case kScale: {
      YXO_ASSIGN_OR_RETURN(p.scale, rj::read_u16(in));
      break;
    }
    case kFitTo: {
      YXO_ASSIGN_OR_RETURN(p.fit_to, read_pair<std::uint16_t>(in, rj::read_u16));
      break;
    }
    case kFirstPageNumber: {
      YXO_ASSIGN_OR_RETURN(p.first_page_number, fj::read_optional_u32(in));
      break;
    }
    case kRowBreaks: {
      YXO_ASSIGN_OR_RETURN(p.row_breaks,
                           fj::read_list<std::uint32_t>(in, [](Source& e) { return e.read_u32(); }));
      break;
    }
    case kColBreaks: {
      YXO_ASSIGN_OR_RETURN(p.col_breaks,
                           fj::read_list<std::uint32_t>(in, [](Source& e) { return e.read_u32(); }));
      break;
    }
    case kPageOrder: {
      YXO_ASSIGN_OR_RETURN(std::size_t v, rj::read_unit_variant(in, kPageOrderNames));
      p.page_order = static_cast<PageOrder>(v);
      break;
    }
    default:
      break;
  }
  return core::ok_status();
}

}  // namespace

void PrintSettings::write_json(Writer& w) const {
  w.begin_object();
  w.key("orientation");
  w.string(as_str(orientation));
  w.key("paper");
  w.string(paper);
  w.key("margins");
  w.begin_array();
  for (std::size_t i = 0; i < margins.size(); ++i) write_f32_json(w, writable_margin(margins[i], i));
  w.end_array();
  w.key("print_area");
  if (print_area) {
    print_area->write_json(w);
  } else {
    w.null();
  }
  w.key("title_rows");
  write_pair(w, title_rows);
  w.key("title_cols");
  write_pair(w, title_cols);
  w.key("scale");
  w.number(std::uint32_t{scale});
  w.key("fit_to");
  write_pair(w, fit_to);
  w.key("first_page_number");
  fj::write_optional_u32(w, first_page_number);
  const std::pair<const char*, bool> flags[] = {{"use_first_page_number", use_first_page_number},
                                                {"gridlines", gridlines},
                                                {"headings", headings},
                                                {"center_h", center_h},
                                                {"center_v", center_v}};
  for (const auto& [key, flag] : flags) {
    w.key(key);
    w.boolean(flag);
  }
  w.key("header");
  w.string(header);
  w.key("footer");
  w.string(footer);
  w.key("row_breaks");
  write_breaks(w, row_breaks);
  w.key("col_breaks");
  write_breaks(w, col_breaks);
  w.key("different_first");
  w.boolean(different_first);
  w.key("different_odd_even");
  w.boolean(different_odd_even);
  const std::pair<const char*, const std::string*> texts[] = {{"first_header", &first_header},
                                                              {"first_footer", &first_footer},
                                                              {"even_header", &even_header},
                                                              {"even_footer", &even_footer}};
  for (const auto& [key, text] : texts) {
    w.key(key);
    w.string(*text);
  }
  w.key("hf_scale_with_doc");
  w.boolean(hf_scale_with_doc);
  w.key("hf_align_with_margins");
  w.boolean(hf_align_with_margins);
  w.key("page_order");
  w.string(as_str(page_order));
  w.end_object();
}

Result<PrintSettings> PrintSettings::read_json(Source& src) {
  PrintSettings p;
  YXO_TRY(rj::read_record(src, "struct PrintSettings", kPrintFields,
                          [&](std::size_t index, Source& in) { return read_print_field(p, index, in); }));
  return p;
}

core::json::JsonValue PrintSettings::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
