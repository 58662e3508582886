// JSON form of the page setup: the 27 keys of PrintSettings, the margins
// array, the pairs of title lines and fit-to pages, and the two enumerations.
#include <array>
#include <cfloat>
#include <cmath>

#include "core/json.h"
#include "model/feature_json.h"
#include "model/record_json.h"
#include "model/line_info.h"
#include "model/print_settings.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rc = record_codec;
namespace rj = record_json;
using rc::FieldKind;

constexpr std::array<std::string_view, 2> kOrientationNames = {"Portrait", "Landscape"};
constexpr std::array<std::string_view, 2> kPageOrderNames = {"downThenOver", "overThenDown"};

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

// The six margins, an array of exactly six numbers.
struct Margins {
  static Status read(Source& s, PageMargins& v) {
    return rj::read_fixed_array(s, 6, [&](std::size_t i, Source& e) -> Status {
      YXO_ASSIGN_OR_RETURN(v[i], read_f32(e));
      return core::ok_status();
    });
  }
  static void write(Writer& w, const PageMargins& v) {
    w.begin_array();
    for (std::size_t i = 0; i < v.size(); ++i) write_f32_json(w, writable_margin(v[i], i));
    w.end_array();
  }
};

template <class C>
using OptPair = rc::Opt<rc::Pair<C, C>>;

using P = PrintSettings;
constexpr FieldKind D = FieldKind::Default;
constexpr FieldKind O = FieldKind::Optional;
constexpr auto kPrintSettingsSchema = rc::schema<P>(
    "struct PrintSettings", rc::field<&P::orientation, rc::Enum<kOrientationNames, true>>("orientation"),
    rc::field<&P::paper, rc::Str>("paper"), rc::field<&P::margins, Margins>("margins"),
    rc::field<&P::print_area, rc::Opt<rc::Json>>("print_area", O),
    rc::field<&P::title_rows, OptPair<rc::U32>>("title_rows", O),
    rc::field<&P::title_cols, OptPair<rc::U32>>("title_cols", O), rc::field<&P::scale, rc::U16>("scale"),
    rc::field<&P::fit_to, OptPair<rc::U16>>("fit_to", O),
    rc::field<&P::first_page_number, rc::Opt<rc::U32>>("first_page_number", D),
    rc::field<&P::use_first_page_number, rc::Bool>("use_first_page_number", D),
    rc::field<&P::gridlines, rc::Bool>("gridlines"), rc::field<&P::headings, rc::Bool>("headings"),
    rc::field<&P::center_h, rc::Bool>("center_h"), rc::field<&P::center_v, rc::Bool>("center_v"),
    rc::field<&P::header, rc::Str>("header"), rc::field<&P::footer, rc::Str>("footer"),
    rc::field<&P::row_breaks, rc::List<rc::U32>>("row_breaks"),
    rc::field<&P::col_breaks, rc::List<rc::U32>>("col_breaks"),
    rc::field<&P::different_first, rc::Bool>("different_first", D),
    rc::field<&P::different_odd_even, rc::Bool>("different_odd_even", D),
    rc::field<&P::first_header, rc::Str>("first_header", D),
    rc::field<&P::first_footer, rc::Str>("first_footer", D),
    rc::field<&P::even_header, rc::Str>("even_header", D),
    rc::field<&P::even_footer, rc::Str>("even_footer", D),
    rc::field<&P::hf_scale_with_doc, rc::Bool>("hf_scale_with_doc", D),
    rc::field<&P::hf_align_with_margins, rc::Bool>("hf_align_with_margins", D),
    rc::field<&P::page_order, rc::Enum<kPageOrderNames, true>>("page_order", D));

}  // namespace

void PrintSettings::write_json(Writer& w) const { kPrintSettingsSchema.write(w, *this); }

Result<PrintSettings> PrintSettings::read_json(Source& src) { return kPrintSettingsSchema.read(src); }

core::json::JsonValue PrintSettings::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
