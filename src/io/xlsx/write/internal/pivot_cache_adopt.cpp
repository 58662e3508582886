// A regenerated PivotTable put back on the cache it was read from, when that
// cache is written as read (another PivotTable on it is kept as read): its
// fields and items are taken from the kept definition, after checking that
// the source, the items and the records still hold what the cells hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "core/value.h"
#include "io/xlsx/internal/pivot_names.h"
#include "io/xlsx/sheet_data.h"
#include "io/xlsx/write/internal/pivot_cache_plan.h"
#include "model/workbook.h"
#include "package/xml/element.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {

namespace {

using package::XmlElement;

// The value of one cache item element; none for an element that is not one.
std::optional<core::Value> cache_item_value(const XmlElement& item, core::DateSystem system) {
  const std::string_view v = item.attr("v").value_or("");
  if (item.name == "m") return core::Value();
  if (item.name == "s") return core::Value::text(v);
  if (item.name == "n") {
    if (const auto number = package::parse_xml_f64(v)) return core::Value::number(*number);
    return std::nullopt;
  }
  if (item.name == "b") {
    const std::string_view trimmed = core::trim_white_space(v);
    return core::Value::boolean(trimmed == "1" || trimmed == "true");
  }
  if (item.name == "e") {
    if (const auto error = core::parse_cell_error(v)) return core::Value::error(*error);
    return std::nullopt;
  }
  if (item.name == "d") {
    if (const auto serial = parse_cell_date(core::trim_white_space(v), system)) return core::Value::number(*serial);
  }
  return std::nullopt;
}

// Whether a record's value is the cell's value exactly (texts in their case).
bool same_value(const core::Value& a, const core::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::ValueKind::Empty:
      return true;
    case core::ValueKind::Number:
      return a.number_value() == b.number_value();
    case core::ValueKind::Text:
      return a.text_value() == b.text_value();
    case core::ValueKind::Bool:
      return a.bool_value() == b.bool_value();
    case core::ValueKind::Error:
      return a.error_value() == b.error_value();
    case core::ValueKind::Array:
      return false;
  }
  return false;
}

// The sheet and range the kept cache's worksheetSource names, as the reader
// resolves it (a reference without sheet lies on the PivotTable's sheet).
std::optional<ResolvedPivotSource> kept_source(const model::Workbook& workbook, const XmlElement& root,
                                               std::size_t sheet_index) {
  const XmlElement* source = root.child_path({"cacheSource", "worksheetSource"});
  const XmlElement* cache_source = root.child("cacheSource");
  if (source == nullptr || cache_source->attr("type").value_or("worksheet") != "worksheet" || source->attr("id"))
    return std::nullopt;
  if (const auto name = source->attr("name"); name && !core::trim_white_space(*name).empty())
    return resolve_pivot_source(workbook, core::trim_white_space(*name), sheet_index);
  std::string ref(source->attr("ref").value_or(""));
  std::erase(ref, '$');
  const auto range = core::RangeRef::parse_a1(ref);
  if (!range) return std::nullopt;
  std::size_t on = sheet_index;
  if (const auto sheet = source->attr("sheet"); sheet && !sheet->empty()) {
    const auto found = workbook.sheet_index_by_name(*sheet);
    if (!found) return std::nullopt;
    on = *found;
  }
  const model::Sheet* sheet = workbook.sheet(on);
  if (sheet == nullptr || range->is_whole_rows() || range->is_whole_columns()) return std::nullopt;
  return ResolvedPivotSource{on, *range, {}};
}

class KeptCacheMatch {
 public:
  KeptCacheMatch(const model::Workbook& workbook, const PivotCachePlan& fresh, const model::Sheet& sheet)
      : workbook_(workbook), fresh_(fresh), sheet_(sheet), source_count_(source_field_count(fresh)) {}

  // `records`: the records part's text, null when the cache has none.
  std::optional<PivotCachePlan> adopt(const XmlElement& root, const std::string* records) {
    if (source_count_ != fresh_.fields.size() || source_count_ == 0) return std::nullopt;
    const XmlElement* fields = root.child("cacheFields");
    if (fields == nullptr) return std::nullopt;
    plan_ = fresh_;
    plan_.fields.clear();
    plan_.records.reset();
    for (const XmlElement& element : fields->children_named("cacheField")) {
      if (!take_field(element)) return std::nullopt;
    }
    if (plan_.fields.size() < source_count_) return std::nullopt;
    for (std::size_t j = 0; j < source_count_; ++j)
      if (!items_cover_data(j)) return std::nullopt;
    if (records != nullptr && !records_match(*records)) return std::nullopt;
    for (std::size_t j = 0; j < source_count_; ++j) order_items(plan_.fields[j], j);
    return std::move(plan_);
  }

 private:
  static std::size_t source_field_count(const PivotCachePlan& plan) {
    std::size_t n = 0;
    for (const CacheField& field : plan.fields)
      if (field.source_column) ++n;
    return n;
  }

  core::Value value(std::uint32_t row, std::size_t j) const {
    return sheet_.value_at(row, fresh_.source_range.start.col + static_cast<std::uint32_t>(j)).to_scalar();
  }

  // The kept field as a plan field: one of the source columns, in order,
  // under the same name; or a field of the cache's own (a group, a
  // calculated field), which the regenerated PivotTable leaves alone.
  bool take_field(const XmlElement& element) {
    const std::size_t j = plan_.fields.size();
    const bool database = element.attr_bool_or("databaseField", true);
    CacheField field;
    field.name = std::string(core::trim_white_space(element.attr("name").value_or("")));
    if (j >= source_count_) {
      if (database) return false;  // the source has fewer columns now
      plan_.fields.push_back(std::move(field));
      return true;
    }
    const CacheField& ours = fresh_.fields[j];
    if (!database || element.attr("formula") || !same_field_name(field.name, ours.name)) return false;
    // A field grouped in place shows its group items, which the model does
    // not draw; only a field the PivotTable leaves alone may be one.
    if (element.child("fieldGroup") && ours.write_items) return false;
    field.name = ours.name;
    field.source_column = ours.source_column;
    field.stats = ours.stats;
    if (const XmlElement* shared = element.child("sharedItems")) {
      for (const XmlElement& item : shared->children) {
        std::optional<core::Value> v = cache_item_value(item, workbook_.date_system);
        if (!v) return false;
        const bool added =
            field.item_index.try_emplace(pivot_item_key(*v), static_cast<std::uint32_t>(field.shared_items.size()))
                .second;
        if (!added) return false;  // two items the PivotTable could not tell apart
        field.shared_items.push_back(std::move(*v));
      }
    }
    field.write_items = !field.shared_items.empty();
    plan_.fields.push_back(std::move(field));
    return true;
  }

  // A field the regenerated cache would list items for lists every value now in the data.
  bool items_cover_data(std::size_t j) const {
    if (!fresh_.fields[j].write_items) return true;
    const CacheField& field = plan_.fields[j];
    if (!field.write_items) return false;
    for (std::uint32_t row : fresh_.record_rows)
      if (!field.item_index.count(pivot_item_key(value(row, j)))) return false;
    return true;
  }

  bool records_match(std::string_view text) const {
    std::size_t at = 0;
    bool same = true;
    const auto compare = [&](XmlElement r) -> package::XlsxResult<void> {
      same = same && at < fresh_.record_rows.size() && record_matches(r, fresh_.record_rows[at]);
      ++at;
      if (!same) return package::XlsxError::invalid("the records differ");
      return {};
    };
    const auto root = XmlElement::parse_with_limits(text, {"r"}, compare);
    return root && same && root->name == "pivotCacheRecords" && at == fresh_.record_rows.size();
  }

  bool record_matches(const XmlElement& record, std::uint32_t row) const {
    if (record.children.size() < source_count_) return false;
    for (std::size_t j = 0; j < source_count_; ++j) {
      const XmlElement& item = record.children[j];
      const core::Value cell = value(row, j);
      if (item.name == "x") {
        const auto index = item.attr_u32("v");
        const CacheField& field = plan_.fields[j];
        if (!index || *index >= field.shared_items.size() || !same_value(field.shared_items[*index], cell))
          return false;
        continue;
      }
      const std::optional<core::Value> v = cache_item_value(item, workbook_.date_system);
      if (!v || !same_value(*v, cell)) return false;
    }
    return true;
  }

  // Listed in the order the data meets them, then the items no row holds.
  void order_items(CacheField& field, std::size_t j) const {
    if (field.shared_items.empty()) return;
    std::vector<bool> met(field.shared_items.size(), false);
    for (std::uint32_t row : fresh_.record_rows) {
      const auto found = field.item_index.find(pivot_item_key(value(row, j)));
      if (found == field.item_index.end() || met[found->second]) continue;
      met[found->second] = true;
      field.item_order.push_back(found->second);
    }
    for (std::uint32_t k = 0; k < met.size(); ++k)
      if (!met[k]) field.item_order.push_back(k);
  }

  const model::Workbook& workbook_;
  const PivotCachePlan& fresh_;
  const model::Sheet& sheet_;
  std::size_t source_count_;
  PivotCachePlan plan_;
};

}  // namespace

std::optional<PivotCachePlan> plan_on_kept_cache(const model::Workbook& workbook, const PivotCachePlan& fresh,
                                                 std::size_t sheet_index, const KeptCacheParts& kept) {
  const auto root = XmlElement::parse(kept.definition);
  if (!root || root->name != "pivotCacheDefinition") return std::nullopt;
  const auto source = kept_source(workbook, *root, sheet_index);
  if (!source || source->source_sheet != fresh.source_sheet || source->source_range != fresh.source_range)
    return std::nullopt;
  const model::Sheet* sheet = workbook.sheet(fresh.source_sheet);
  if (sheet == nullptr) return std::nullopt;
  return KeptCacheMatch(workbook, fresh, *sheet).adopt(*root, kept.records ? &*kept.records : nullptr);
}

}  // namespace tabloom::io::xlsx
