// JSON form of tables: Table, TableColumn, XmlColumnPr and TotalsFn.
#include <array>

#include "core/json.h"
#include "model/feature_json.h"
#include "model/record_json.h"
#include "model/table.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rj = record_json;
using rj::FieldKind;

constexpr std::array<std::string_view, 10> kTotalsNames = {
    "None", "Average", "Count", "CountNums", "Max", "Min", "Sum", "StdDev", "Var", "Custom"};

constexpr std::array<rj::Field, 4> kXmlFields = {{{"map_id", FieldKind::Required},
                                                  {"xpath", FieldKind::Required},
                                                  {"data_type", FieldKind::Required},
                                                  {"denormalized", FieldKind::Required}}};

constexpr std::array<rj::Field, 6> kColumnFields = {{{"name", FieldKind::Required},
                                                     {"totals", FieldKind::Required},
                                                     {"totals_label", FieldKind::Optional},
                                                     {"formula", FieldKind::Optional},
                                                     {"unique_name", FieldKind::Default},
                                                     {"xml", FieldKind::Default}}};

enum TableField : std::size_t {
  kId,
  kName,
  kRange,
  kHeaderRow,
  kTotalsRow,
  kColumns,
  kStyle,
  kBandedRows,
  kBandedCols,
  kFirstCol,
  kLastCol,
  kFilterButton,
  kFilter,
  kTableType,
  kConnectionId,
  kTableFieldCount
};

constexpr std::array<rj::Field, kTableFieldCount> kTableFields = {{{"id", FieldKind::Required},
                                                                   {"name", FieldKind::Required},
                                                                   {"range", FieldKind::Required},
                                                                   {"header_row", FieldKind::Required},
                                                                   {"totals_row", FieldKind::Required},
                                                                   {"columns", FieldKind::Required},
                                                                   {"style", FieldKind::Required},
                                                                   {"banded_rows", FieldKind::Required},
                                                                   {"banded_cols", FieldKind::Required},
                                                                   {"first_col", FieldKind::Required},
                                                                   {"last_col", FieldKind::Required},
                                                                   {"filter_button", FieldKind::Required},
                                                                   {"filter", FieldKind::Default},
                                                                   {"table_type", FieldKind::Default},
                                                                   {"connection_id", FieldKind::Default}}};

Status read_table_field(Table& t, std::size_t index, Source& in) {
  switch (static_cast<TableField>(index)) {
    case kId: {
      YXO_ASSIGN_OR_RETURN(t.id, in.read_u32());
      break;
    }
    case kName: {
      YXO_ASSIGN_OR_RETURN(t.name, in.read_string());
      break;
    }
    case kRange: {
      YXO_ASSIGN_OR_RETURN(t.range, core::RangeRef::read_json(in));
      break;
    }
    case kColumns: {
      YXO_ASSIGN_OR_RETURN(t.columns, fj::read_list<TableColumn>(in, TableColumn::read_json));
      break;
    }
    case kStyle: {
      YXO_ASSIGN_OR_RETURN(t.style, in.read_string());
      break;
    }
    case kFilter: {
      YXO_ASSIGN_OR_RETURN(t.filter, read_filter_pairs_json(in));
      break;
    }
    case kTableType: {
      YXO_ASSIGN_OR_RETURN(t.table_type, fj::read_optional_string(in));
      break;
    }
    case kConnectionId: {
      YXO_ASSIGN_OR_RETURN(t.connection_id, fj::read_optional_u32(in));
      break;
    }
    case kHeaderRow:
    case kTotalsRow:
    case kBandedRows:
    case kBandedCols:
    case kFirstCol:
    case kLastCol:
    case kFilterButton: {
      bool* flags[] = {&t.header_row, &t.totals_row, &t.banded_rows,  &t.banded_cols,
                       &t.first_col,  &t.last_col,   &t.filter_button};
      const std::size_t slot = index == kHeaderRow ? 0 : index == kTotalsRow ? 1 : index - kBandedRows + 2;
      YXO_ASSIGN_OR_RETURN(*flags[slot], in.read_bool());
      break;
    }
    case kTableFieldCount:
      break;
  }
  return core::ok_status();
}

}  // namespace

std::string_view variant_name(TotalsFn fn) {
  auto i = static_cast<std::size_t>(fn);
  return i < kTotalsNames.size() ? kTotalsNames[i] : kTotalsNames[0];
}

void XmlColumnPr::write_json(Writer& w) const {
  w.begin_object();
  w.key("map_id");
  w.number(map_id);
  w.key("xpath");
  w.string(xpath);
  w.key("data_type");
  w.string(data_type);
  w.key("denormalized");
  w.boolean(denormalized);
  w.end_object();
}

Result<XmlColumnPr> XmlColumnPr::read_json(Source& src) {
  XmlColumnPr x;
  YXO_TRY(rj::read_record(src, "struct XmlColumnPr", kXmlFields, [&](std::size_t i, Source& in) -> Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(x.map_id, in.read_u32());
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(x.xpath, in.read_string());
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(x.data_type, in.read_string());
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(x.denormalized, in.read_bool());
        break;
      }
    }
    return core::ok_status();
  }));
  return x;
}

void TableColumn::write_json(Writer& w) const {
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("totals");
  w.string(variant_name(totals));
  w.key("totals_label");
  fj::write_optional_string(w, totals_label);
  w.key("formula");
  fj::write_optional_string(w, formula);
  w.key("unique_name");
  fj::write_optional_string(w, unique_name);
  w.key("xml");
  if (xml) {
    xml->write_json(w);
  } else {
    w.null();
  }
  w.end_object();
}

Result<TableColumn> TableColumn::read_json(Source& src) {
  TableColumn c;
  YXO_TRY(rj::read_record(src, "struct TableColumn", kColumnFields, [&](std::size_t i, Source& in) -> Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(c.name, in.read_string());
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(std::size_t v, rj::read_unit_variant(in, kTotalsNames));
        c.totals = static_cast<TotalsFn>(v);
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(c.totals_label, fj::read_optional_string(in));
        break;
      }
      case 3: {
        YXO_ASSIGN_OR_RETURN(c.formula, fj::read_optional_string(in));
        break;
      }
      case 4: {
        YXO_ASSIGN_OR_RETURN(c.unique_name, fj::read_optional_string(in));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(c.xml, rj::read_optional<XmlColumnPr>(in, XmlColumnPr::read_json));
        break;
      }
    }
    return core::ok_status();
  }));
  return c;
}

void Table::write_json(Writer& w) const {
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("name");
  w.string(name);
  w.key("range");
  range.write_json(w);
  w.key("header_row");
  w.boolean(header_row);
  w.key("totals_row");
  w.boolean(totals_row);
  w.key("columns");
  w.begin_array();
  for (const TableColumn& c : columns) c.write_json(w);
  w.end_array();
  w.key("style");
  w.string(style);
  const std::pair<const char*, bool> flags[] = {{"banded_rows", banded_rows},
                                                {"banded_cols", banded_cols},
                                                {"first_col", first_col},
                                                {"last_col", last_col},
                                                {"filter_button", filter_button}};
  for (const auto& [key, flag] : flags) {
    w.key(key);
    w.boolean(flag);
  }
  w.key("filter");
  write_filter_pairs_json(w, filter);
  w.key("table_type");
  fj::write_optional_string(w, table_type);
  w.key("connection_id");
  fj::write_optional_u32(w, connection_id);
  w.end_object();
}

Result<Table> Table::read_json(Source& src) {
  Table t;
  YXO_TRY(rj::read_record(src, "struct Table", kTableFields,
                          [&](std::size_t index, Source& in) { return read_table_field(t, index, in); }));
  return t;
}

core::json::JsonValue Table::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
