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

// Enum casts between the position in this table and the enumerator's value, so the order must
// follow Orientation: index 1 is Landscape. Swapping the names would silently change the meaning
// of stored settings.
constexpr std::array<std::string_view, 2> kOrientationNames = {"Portrait", "Landscape"};
constexpr std::array<std::string_view, 2> kPageOrderNames = {"downThenOver", "overThenDown"};

// A margin the reader takes back: not a number becomes the position's
// default, an infinity the largest float of its sign.
float writable_margin(float m, std::size_t position) {
  // JSON numbers cannot express NaN or infinity. A NaN at position 2, the top margin, is written
  // as 0.75.
  if (std::isnan(m)) return kDefaultMargins[position];
  if (std::isinf(m)) return m > 0 ? FLT_MAX : -FLT_MAX;
  return m;
}

// The six margins, an array of exactly six numbers.
struct Margins {
  static Status read(Source& s, PageMargins& v) {
    // The length here must equal that of PageMargins, since write loops over v.size() and the
    // reader accepts exactly this many.
    return rj::read_fixed_array(s, 6, [&](std::size_t i, Source& e) -> Status {
      YXO_ASSIGN_OR_RETURN(v[i], record_json::read_f32_held(e));
      return core::ok_status();
    });
  }
  static void write(Writer& w, const PageMargins& v) {
    w.begin_array();
    // Only the output is adjusted; the stored margins keep their values.
    for (std::size_t i = 0; i < v.size(); ++i) write_f32_json(w, writable_margin(v[i], i));
    w.end_array();
  }
};

template <class C>
using OptPair = rc::Opt<rc::Pair<C, C>>;

using PS = PrintSettings;
using rc::D;
using rc::O;
// Row order is both the order of the written keys and the position of each value in the array
// form, so moving a row changes what such arrays mean. O and D matter only on reading. No row
// names an omit rule, so an absent fit_to is written as null. A row without a kind is required:
// input lacking "gridlines" is refused, while input lacking "page_order" keeps DownThenOver.
constexpr auto kPrintSettingsSchema = rc::schema<PS>(
    "struct PrintSettings", rc::field<&PS::orientation, rc::Enum<kOrientationNames, true>>("orientation"),
    rc::field<&PS::paper, rc::Str>("paper"), rc::field<&PS::margins, Margins>("margins"),
    rc::field<&PS::print_area, rc::Opt<rc::Json>>("print_area", O),
    rc::field<&PS::title_rows, OptPair<rc::U32>>("title_rows", O),
    rc::field<&PS::title_cols, OptPair<rc::U32>>("title_cols", O), rc::field<&PS::scale, rc::U16>("scale"),
    rc::field<&PS::fit_to, OptPair<rc::U16>>("fit_to", O),
    rc::field<&PS::first_page_number, rc::Opt<rc::U32>>("first_page_number", D),
    rc::field<&PS::use_first_page_number, rc::Bool>("use_first_page_number", D),
    rc::field<&PS::gridlines, rc::Bool>("gridlines"), rc::field<&PS::headings, rc::Bool>("headings"),
    rc::field<&PS::center_h, rc::Bool>("center_h"), rc::field<&PS::center_v, rc::Bool>("center_v"),
    rc::field<&PS::header, rc::Str>("header"), rc::field<&PS::footer, rc::Str>("footer"),
    rc::field<&PS::row_breaks, rc::List<rc::U32>>("row_breaks"),
    rc::field<&PS::col_breaks, rc::List<rc::U32>>("col_breaks"),
    rc::field<&PS::different_first, rc::Bool>("different_first", D),
    rc::field<&PS::different_odd_even, rc::Bool>("different_odd_even", D),
    rc::field<&PS::first_header, rc::Str>("first_header", D),
    rc::field<&PS::first_footer, rc::Str>("first_footer", D),
    rc::field<&PS::even_header, rc::Str>("even_header", D),
    rc::field<&PS::even_footer, rc::Str>("even_footer", D),
    rc::field<&PS::hf_scale_with_doc, rc::Bool>("hf_scale_with_doc", D),
    rc::field<&PS::hf_align_with_margins, rc::Bool>("hf_align_with_margins", D),
    rc::field<&PS::page_order, rc::Enum<kPageOrderNames, true>>("page_order", D));

}  // namespace

void PrintSettings::write_json(Writer& w) const { kPrintSettingsSchema.write(w, *this); }

// Reading starts from a default-made record, so a missing "hf_scale_with_doc" stays true. On an
// error the partly filled record is dropped and only the error is returned.
Result<PrintSettings> PrintSettings::read_json(Source& src) { return kPrintSettingsSchema.read(src); }

core::json::JsonValue PrintSettings::to_json_value() const {
  // Going through write_json gives this form the same margin replacements and nulls as the written
  // one.
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
