// JSON form of the pivot report records, and the compact report text that an
// OOXML PivotTable part keeps.
#include <array>

#include "core/json.h"
#include "model/b64.h"
#include "model/pivot_report.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<Field, 2> kItemFields = {{{"value"}, {"label"}}};
constexpr std::array<Field, 2> kFieldFields = {{{"name"}, {"items"}}};
constexpr std::array<Field, 2> kValueFields = {{{"source"}, {"caption"}}};
constexpr std::array<Field, 3> kAxisFields = {{{"offset"}, {"path"}, {"value_field", FieldKind::Optional}}};
constexpr std::array<Field, 10> kReportFields = {{{"range"},
                                                  {"definition"},
                                                  {"checksum"},
                                                  {"rows"},
                                                  {"columns"},
                                                  {"row_fields"},
                                                  {"column_fields"},
                                                  {"values"},
                                                  {"present"},
                                                  {"page_filters"}}};

template <class T, class WriteOne>
void write_list(Writer& w, const std::vector<T>& list, WriteOne&& write_one) {
  w.begin_array();
  for (const T& item : list) write_one(item);
  w.end_array();
}

template <class T>
void write_records(Writer& w, const std::vector<T>& list) {
  write_list(w, list, [&](const T& r) { r.write_json(w); });
}

using record_json::read_list;

template <class T>
Status read_records_into(Source& src, std::vector<T>& out) {
  YXO_ASSIGN_OR_RETURN(out, read_list<T>(src, [](Source& s) { return T::read_json(s); }));
  return core::ok_status();
}

// A two-element array: the filter's name, then its item or null.
Result<ReportPageFilter> read_page_filter(Source& src) {
  ReportPageFilter out;
  YXO_ASSIGN_OR_RETURN(core::json::Peek kind, src.peek());
  if (kind != core::json::Peek::Array) return src.invalid_type("a tuple of size 2");
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < 2; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) {
      (void)src.end_array();
      return src.invalid_length(i, "a tuple of size 2");
    }
    if (i == 0) {
      YXO_ASSIGN_OR_RETURN(out.first, src.read_string());
    } else {
      YXO_ASSIGN_OR_RETURN(out.second, record_json::read_optional<ReportItem>(
                                           src, [](Source& s) { return ReportItem::read_json(s); }));
    }
  }
  YXO_TRY(src.end_array());
  return out;
}

}  // namespace

void ReportItem::write_json(Writer& w) const {
  w.begin_object();
  w.key("value");
  value.write_json(w);
  w.key("label");
  w.string(label);
  w.end_object();
}

Result<ReportItem> ReportItem::read_json(Source& src) {
  ReportItem out;
  YXO_TRY(record_json::read_record(src, "struct ReportItem", kItemFields,
                                   [&](std::size_t i, Source& in) -> Status {
                                     if (i == 0) {
                                       YXO_ASSIGN_OR_RETURN(out.value, core::Value::read_json(in));
                                     } else {
                                       YXO_ASSIGN_OR_RETURN(out.label, in.read_string());
                                     }
                                     return core::ok_status();
                                   }));
  return out;
}

void ReportField::write_json(Writer& w) const {
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("items");
  write_records(w, items);
  w.end_object();
}

Result<ReportField> ReportField::read_json(Source& src) {
  ReportField out;
  YXO_TRY(record_json::read_record(src, "struct ReportField", kFieldFields,
                                   [&](std::size_t i, Source& in) -> Status {
                                     if (i == 0) {
                                       YXO_ASSIGN_OR_RETURN(out.name, in.read_string());
                                       return core::ok_status();
                                     }
                                     return read_records_into(in, out.items);
                                   }));
  return out;
}

void ReportValue::write_json(Writer& w) const {
  w.begin_object();
  w.key("source");
  w.string(source);
  w.key("caption");
  w.string(caption);
  w.end_object();
}

Result<ReportValue> ReportValue::read_json(Source& src) {
  ReportValue out;
  YXO_TRY(record_json::read_record(
      src, "struct ReportValue", kValueFields, [&](std::size_t i, Source& in) -> Status {
        YXO_ASSIGN_OR_RETURN((i == 0 ? out.source : out.caption), in.read_string());
        return core::ok_status();
      }));
  return out;
}

void ReportAxis::write_json(Writer& w) const {
  w.begin_object();
  w.key("offset");
  w.number(offset);
  w.key("path");
  write_list(w, path, [&](std::uint32_t k) { w.number(k); });
  w.key("value_field");
  if (value_field) {
    w.number(*value_field);
  } else {
    w.null();
  }
  w.end_object();
}

Result<ReportAxis> ReportAxis::read_json(Source& src) {
  ReportAxis out;
  YXO_TRY(record_json::read_record(
      src, "struct ReportAxis", kAxisFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(out.offset, in.read_u32());
            break;
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(out.path,
                                 read_list<std::uint32_t>(in, [](Source& s) { return s.read_u32(); }));
            break;
          }
          default: {
            YXO_ASSIGN_OR_RETURN(out.value_field, record_json::read_optional<std::uint64_t>(
                                                      in, [](Source& s) { return s.read_u64(); }));
            break;
          }
        }
        return core::ok_status();
      }));
  return out;
}

void PivotReport::write_json(Writer& w) const {
  w.begin_object();
  w.key("range");
  range.write_json(w);
  w.key("definition");
  w.string(definition);
  w.key("checksum");
  w.string(checksum);
  w.key("rows");
  write_records(w, rows);
  w.key("columns");
  write_records(w, columns);
  w.key("row_fields");
  write_records(w, row_fields);
  w.key("column_fields");
  write_records(w, column_fields);
  w.key("values");
  write_records(w, values);
  w.key("present");
  serialize_base64(present, w);
  w.key("page_filters");
  write_list(w, page_filters, [&](const ReportPageFilter& f) {
    w.begin_array();
    w.string(f.first);
    if (f.second) {
      f.second->write_json(w);
    } else {
      w.null();
    }
    w.end_array();
  });
  w.end_object();
}

Result<PivotReport> PivotReport::read_json(Source& src) {
  PivotReport out;
  YXO_TRY(record_json::read_record(
      src, "struct PivotReport", kReportFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(out.range, core::RangeRef::read_json(in));
            return core::ok_status();
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(out.definition, in.read_string());
            return core::ok_status();
          }
          case 2: {
            YXO_ASSIGN_OR_RETURN(out.checksum, in.read_string());
            return core::ok_status();
          }
          case 3:
            return read_records_into(in, out.rows);
          case 4:
            return read_records_into(in, out.columns);
          case 5:
            return read_records_into(in, out.row_fields);
          case 6:
            return read_records_into(in, out.column_fields);
          case 7:
            return read_records_into(in, out.values);
          case 8: {
            YXO_ASSIGN_OR_RETURN(out.present, deserialize_base64(in));
            return core::ok_status();
          }
          default: {
            YXO_ASSIGN_OR_RETURN(out.page_filters, read_list<ReportPageFilter>(in, read_page_filter));
            return core::ok_status();
          }
        }
      }));
  return out;
}

std::optional<std::string> PivotReport::to_ooxml_text() const {
  if (!validate()) return std::nullopt;
  Writer w(core::json::Layout::Compact);
  write_json(w);
  if (w.str().size() > kMaxReportOoxmlBytes) return std::nullopt;
  return w.take();
}

std::optional<PivotReport> PivotReport::from_ooxml_text(std::string_view text) {
  if (text.size() > kMaxReportOoxmlBytes) return std::nullopt;
  Result<PivotReport> read =
      core::json::read_document(text, [](Source& s) { return PivotReport::read_json(s); });
  if (!read.ok() || !read->validate()) return std::nullopt;
  return std::move(read).value();
}

}  // namespace tabloom::model
