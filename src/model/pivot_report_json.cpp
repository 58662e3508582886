// JSON form of the pivot report records, and the compact report text that an
// OOXML PivotTable part keeps.
#include "core/json.h"
#include "model/b64.h"
#include "model/pivot_report.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace rc = record_codec;

using Records = rc::List<rc::Json>;

// Gives the report records their JSON form and wraps the whole report as size-limited text. Each
// record has one constexpr schema pairing members with keys and codecs, and its write_json and
// read_json only forward to that schema, so both directions change together. Lists of records nest
// through rc::Json. Reading through a schema checks types only, so the two text functions add
// validate and the length limit around it.
constexpr auto kItemSchema = rc::schema<ReportItem>("struct ReportItem",
                                                    rc::field<&ReportItem::value, rc::Json>("value"),
                                                    rc::field<&ReportItem::label, rc::Str>("label"));

constexpr auto kReportFieldSchema =
    rc::schema<ReportField>("struct ReportField", rc::field<&ReportField::name, rc::Str>("name"),
                            rc::field<&ReportField::items, Records>("items"));

constexpr auto kReportValueSchema =
    rc::schema<ReportValue>("struct ReportValue", rc::field<&ReportValue::source, rc::Str>("source"),
                            rc::field<&ReportValue::caption, rc::Str>("caption"));

// value_field is the one key that may be missing, and the axis then names no value field.
constexpr auto kAxisSchema = rc::schema<ReportAxis>(
    "struct ReportAxis", rc::field<&ReportAxis::offset, rc::U32>("offset"),
    rc::field<&ReportAxis::path, rc::List<rc::U32>>("path"),
    rc::field<&ReportAxis::value_field, rc::Opt<rc::U64>>("value_field", rc::FieldKind::Optional));

// A page filter: a two-element array of the filter's name, then its item or null.
using PageFilter = rc::Pair<rc::Str, rc::Opt<rc::Json>>;

using R = PivotReport;
// The field order here is the key order in the text and the place of each value in the array form,
// so a new or moved field changes how stored arrays read. The indexes in rows and columns and the
// length of present are not checked against the other lists until validate runs.
constexpr auto kReportSchema = rc::schema<R>(
    "struct PivotReport", rc::field<&R::range, rc::Json>("range"), rc::field<&R::definition, rc::Str>("definition"),
    rc::field<&R::checksum, rc::Str>("checksum"), rc::field<&R::rows, Records>("rows"),
    rc::field<&R::columns, Records>("columns"), rc::field<&R::row_fields, Records>("row_fields"),
    rc::field<&R::column_fields, Records>("column_fields"), rc::field<&R::values, Records>("values"),
    rc::field<&R::present, rc::Base64>("present"), rc::field<&R::page_filters, rc::List<PageFilter>>("page_filters"));

}  // namespace

void ReportItem::write_json(Writer& w) const { kItemSchema.write(w, *this); }
Result<ReportItem> ReportItem::read_json(Source& src) { return kItemSchema.read(src); }

void ReportField::write_json(Writer& w) const { kReportFieldSchema.write(w, *this); }
Result<ReportField> ReportField::read_json(Source& src) { return kReportFieldSchema.read(src); }

void ReportValue::write_json(Writer& w) const { kReportValueSchema.write(w, *this); }
Result<ReportValue> ReportValue::read_json(Source& src) { return kReportValueSchema.read(src); }

void ReportAxis::write_json(Writer& w) const { kAxisSchema.write(w, *this); }
Result<ReportAxis> ReportAxis::read_json(Source& src) { return kAxisSchema.read(src); }

void PivotReport::write_json(Writer& w) const { kReportSchema.write(w, *this); }
Result<PivotReport> PivotReport::read_json(Source& src) { return kReportSchema.read(src); }

std::optional<std::string> PivotReport::to_ooxml_text() const {
  // Refusing a broken report here keeps out text that from_ooxml_text would reject on reading.
  if (!validate()) return std::nullopt;
  Writer w(core::json::Layout::Compact);
  write_json(w);
  // The limit counts bytes of the finished text and is inclusive: 16777216 bytes are kept, one
  // more gives none.
  if (w.str().size() > kMaxReportOoxmlBytes) return std::nullopt;
  return w.take();
}

std::optional<PivotReport> PivotReport::from_ooxml_text(std::string_view text) {
  // Tested before parsing, so an overlong text costs no parse. The bound is the writer's own, so a
  // text from to_ooxml_text passes it.
  if (text.size() > kMaxReportOoxmlBytes) return std::nullopt;
  Result<PivotReport> read =
      core::json::read_document(text, [](Source& s) { return PivotReport::read_json(s); });
  // The order matters: read-> may only be used once ok() has shown that there is a value.
  if (!read.ok() || !read->validate()) return std::nullopt;
  return std::move(read).value();
}

}  // namespace tabloom::model
