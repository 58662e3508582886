// JSON form of the small chart-wide records, each read with its record
// default: data table, text styles, up/down bars, axis number formats.
#include <iterator>

#include "model/chart.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;

constexpr Field kDataTableFields[] = {{"show_keys", FieldKind::Default},
                                      {"horizontal_border", FieldKind::Default},
                                      {"vertical_border", FieldKind::Default},
                                      {"outline", FieldKind::Default}};
constexpr Field kTextStyleFields[] = {{"size", FieldKind::Default},
                                      {"bold", FieldKind::Default},
                                      {"italic", FieldKind::Default},
                                      {"caps", FieldKind::Default}};
constexpr Field kTextStylesFields[] = {{"title", FieldKind::Default},
                                       {"legend", FieldKind::Default},
                                       {"data_labels", FieldKind::Default},
                                       {"category_axis", FieldKind::Default},
                                       {"value_axis", FieldKind::Default}};
constexpr Field kUpDownFields[] = {{"gap_width", FieldKind::Default},
                                   {"up", FieldKind::Default},
                                   {"down", FieldKind::Default},
                                   {"up_opacity", FieldKind::Default},
                                   {"down_opacity", FieldKind::Default}};
constexpr Field kAxisFormatFields[] = {
    {"x", FieldKind::Default}, {"y", FieldKind::Default}, {"y2", FieldKind::Default}};

Result<std::optional<bool>> read_opt_bool(Source& src) {
  return record_json::read_optional<bool>(src, record_json::read_bool);
}

Result<std::optional<std::uint8_t>> read_opt_u8(Source& src) {
  return record_json::read_optional<std::uint8_t>(src, record_json::read_u8);
}

void write_opt_u8(Writer& w, const std::optional<std::uint8_t>& value) {
  if (value) {
    w.number(std::uint32_t{*value});
  } else {
    w.null();
  }
}

}  // namespace

// ---- ChartDataTable ----

void ChartDataTable::write_json(Writer& w) const {
  const bool* flags[] = {&show_keys, &horizontal_border, &vertical_border, &outline};
  w.begin_object();
  for (std::size_t i = 0; i < std::size(kDataTableFields); ++i) {
    w.key(kDataTableFields[i].name);
    w.boolean(*flags[i]);
  }
  w.end_object();
}

Result<ChartDataTable> ChartDataTable::read_json(Source& src) {
  ChartDataTable t;
  bool* flags[] = {&t.show_keys, &t.horizontal_border, &t.vertical_border, &t.outline};
  YXO_TRY(record_json::read_record(src, "struct ChartDataTable", kDataTableFields,
                                   [&](std::size_t field, Source& s) -> Status {
                                     return read_into(s, *flags[field], record_json::read_bool);
                                   }));
  return t;
}

// ---- ChartTextStyle(s) ----

void ChartTextStyle::write_json(Writer& w) const {
  w.begin_object();
  w.key("size");
  write_opt_f32(w, size);
  w.key("bold");
  write_opt_bool(w, bold);
  w.key("italic");
  write_opt_bool(w, italic);
  w.key("caps");
  w.boolean(caps);
  w.end_object();
}

Result<ChartTextStyle> ChartTextStyle::read_json(Source& src) {
  ChartTextStyle t;
  YXO_TRY(record_json::read_record(
      src, "struct ChartTextStyle", kTextStyleFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, t.size,
                             [](Source& x) { return record_json::read_optional<float>(x, read_f32); });
          case 1:
            return read_into(s, t.bold, read_opt_bool);
          case 2:
            return read_into(s, t.italic, read_opt_bool);
          default:
            return read_into(s, t.caps, record_json::read_bool);
        }
      }));
  return t;
}

void ChartTextStyles::write_json(Writer& w) const {
  const ChartTextStyle* styles[] = {&title, &legend, &data_labels, &category_axis, &value_axis};
  w.begin_object();
  for (std::size_t i = 0; i < std::size(kTextStylesFields); ++i) {
    w.key(kTextStylesFields[i].name);
    styles[i]->write_json(w);
  }
  w.end_object();
}

Result<ChartTextStyles> ChartTextStyles::read_json(Source& src) {
  ChartTextStyles t;
  ChartTextStyle* styles[] = {&t.title, &t.legend, &t.data_labels, &t.category_axis, &t.value_axis};
  YXO_TRY(record_json::read_record(src, "struct ChartTextStyles", kTextStylesFields,
                                   [&](std::size_t field, Source& s) -> Status {
                                     return read_into(s, *styles[field], ChartTextStyle::read_json);
                                   }));
  return t;
}

// ---- ChartUpDownBars ----

void ChartUpDownBars::write_json(Writer& w) const {
  w.begin_object();
  w.key("gap_width");
  w.number(std::uint32_t{gap_width});
  w.key("up");
  write_opt_color(w, up);
  w.key("down");
  write_opt_color(w, down);
  w.key("up_opacity");
  write_opt_u8(w, up_opacity);
  w.key("down_opacity");
  write_opt_u8(w, down_opacity);
  w.end_object();
}

Result<ChartUpDownBars> ChartUpDownBars::read_json(Source& src) {
  ChartUpDownBars b;
  YXO_TRY(record_json::read_record(src, "struct ChartUpDownBars", kUpDownFields,
                                   [&](std::size_t field, Source& s) -> Status {
                                     switch (field) {
                                       case 0:
                                         return read_into(s, b.gap_width, record_json::read_u16);
                                       case 1:
                                         return read_into(s, b.up, read_opt_color);
                                       case 2:
                                         return read_into(s, b.down, read_opt_color);
                                       case 3:
                                         return read_into(s, b.up_opacity, read_opt_u8);
                                       default:
                                         return read_into(s, b.down_opacity, read_opt_u8);
                                     }
                                   }));
  return b;
}

// ---- ChartAxisNumberFormats ----

void ChartAxisNumberFormats::write_json(Writer& w) const {
  const std::optional<std::string>* formats[] = {&x, &y, &y2};
  w.begin_object();
  for (std::size_t i = 0; i < std::size(kAxisFormatFields); ++i) {
    w.key(kAxisFormatFields[i].name);
    write_opt_string(w, *formats[i]);
  }
  w.end_object();
}

Result<ChartAxisNumberFormats> ChartAxisNumberFormats::read_json(Source& src) {
  ChartAxisNumberFormats f;
  std::optional<std::string>* formats[] = {&f.x, &f.y, &f.y2};
  YXO_TRY(record_json::read_record(src, "struct ChartAxisNumberFormats", kAxisFormatFields,
                                   [&](std::size_t field, Source& s) -> Status {
                                     return read_into(s, *formats[field], read_opt_string);
                                   }));
  return f;
}

}  // namespace tabloom::model
