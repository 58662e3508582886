// Sparklines: variant names and the JSON form.
#include "model/sparkline.h"

#include "model/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

using namespace object_json;

std::string_view variant_name(SparklineKind kind) {
  return chart_names::kSparklineKind[static_cast<int>(kind)];
}

void Sparkline::write_json(Writer& w) const {
  w.begin_object();
  w.key("cell");
  cell.write_json(w);
  w.key("source");
  w.string(source);
  w.key("kind");
  write_variant(w, chart_names::kSparklineKind, kind);
  w.key("color");
  color.write_json(w);
  w.key("markers");
  w.boolean(markers);
  w.end_object();
}

Result<Sparkline> Sparkline::read_json(Source& src) {
  static constexpr Field kFields[] = {{"cell"}, {"source"}, {"kind"}, {"color"}, {"markers"}};
  Sparkline sp;
  YXO_TRY(
      record_json::read_record(src, "struct Sparkline", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, sp.cell, [](Source& x) { return core::CellRef::read_json(x); });
          case 1:
            return read_into(s, sp.source, record_json::read_string);
          case 2:
            return read_into(s, sp.kind, [](Source& x) {
              return read_variant<SparklineKind>(x, chart_names::kSparklineKind);
            });
          case 3:
            return read_into(s, sp.color, Color::read_json);
          default:
            return read_into(s, sp.markers, record_json::read_bool);
        }
      }));
  return sp;
}

}  // namespace tabloom::model
