// Sparklines: variant names and the JSON form.
#include "model/sparkline.h"

#include "model/internal/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

using namespace object_json;

std::string_view variant_name(SparklineKind kind) {
  // The enumerator's value is the index, so the table must keep the enum's order: Column is 1 and
  // takes the second entry.
  return chart_names::kSparklineKind[static_cast<int>(kind)];
}

namespace {

namespace rc = record_codec;
using Spk = Sparkline;
// Writing and reading both go through this one schema, so a field changed here changes in both
// directions. The kind uses the same table as variant_name.
constexpr auto kSparklineSchema = rc::schema<Spk>(
    "struct Sparkline", rc::field<&Spk::cell, rc::Json>("cell"), rc::field<&Spk::source, rc::Str>("source"),
    rc::field<&Spk::kind, rc::Enum<chart_names::kSparklineKind>>("kind"),
    rc::field<&Spk::color, rc::Json>("color"), rc::field<&Spk::markers, rc::Bool>("markers"));

}  // namespace

void Sparkline::write_json(Writer& w) const { kSparklineSchema.write(w, *this); }

Result<Sparkline> Sparkline::read_json(Source& src) { return kSparklineSchema.read(src); }

}  // namespace tabloom::model
