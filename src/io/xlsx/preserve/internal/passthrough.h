// The records of content kept from open to save without the model
// representing it (one per owner: the workbook or a worksheet), and the walk
// that copies the graph of parts reached from chosen relationships.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "io/xlsx/internal/preserve.h"
#include "io/xlsx/read_context.h"
#include "model/shared.h"

namespace tabloom::io::xlsx {

// One kept package part.
struct PassthroughPart {
  std::string name;  // as resolved from the relationship that reached it
  std::string content_type;
  std::vector<Relationship> relationships;  // its own, external ones included
  model::SharedBytes data;                  // the bytes as read
  bool operator==(const PassthroughPart& other) const;
};

// XML to put back into the owner part; `element` says what and where.
struct XmlFragment {
  std::string element;
  std::string xml;
  bool operator==(const XmlFragment&) const = default;
};

// A sheet of the sheet list the model does not hold, kept with its parts: a
// chart sheet, or a macro or dialog sheet (written to macro-enabled packages
// only).
struct ChartSheetEntry {
  std::string name;
  std::string relationship_id;
  std::optional<std::uint32_t> sheet_id;
  std::size_t position = 0;  // worksheet entries of the sheet list before it
  std::uint8_t state = 0;    // 0 visible, 1 hidden, 2 very hidden
  bool macro = false;        // an XLM macro sheet or a dialog sheet
  bool operator==(const ChartSheetEntry&) const = default;
};

struct QueryTableEntry {
  std::string table_name;
  Relationship relationship;  // the table part's relationship to the query table
  PassthroughPart part;
  bool operator==(const QueryTableEntry&) const = default;
};

// A pivot cache kept as read for PivotTables the model cannot represent:
// its cacheId, which the kept PivotTable parts name, the workbook's
// relationship to its definition part, and the cache id that the modelled
// PivotTables read from it carry, so that a save can put them on it again.
struct KeptPivotCache {
  std::uint32_t cache_id = 0;
  std::string relationship_id;
  std::optional<std::uint32_t> model_cache_id;
  bool operator==(const KeptPivotCache&) const = default;
};

// The kept content of one owner. Never changed once stored in the model.
struct Passthrough final : model::OpaqueBlock {
  std::vector<Relationship> package_relationships;  // workbook only
  std::vector<Relationship> relationships;
  std::vector<PassthroughPart> parts;
  std::vector<XmlFragment> fragments;
  std::vector<ChartSheetEntry> chart_sheets;      // workbook only
  std::vector<QueryTableEntry> query_tables;      // worksheet only
  std::optional<PassthroughPart> legacy_drawing;  // worksheet only
  // The parts of PivotTables kept as read, with their caches, live in the
  // workbook's record, which one cache shared by several sheets needs;
  // a worksheet keeps only its relationships to them.
  std::vector<KeptPivotCache> pivot_caches;       // workbook only
  std::vector<Relationship> pivot_tables;         // worksheet only
  TableStyles table_styles;                       // workbook only

  bool empty() const;
  std::size_t fragment_count(std::string_view element) const;
  bool equals(const model::OpaqueBlock& other) const override;
  bool operator==(const Passthrough& other) const;
};

// The kept content behind a model handle; null for none or another kind.
const Passthrough* passthrough_of(const model::OpaqueRef& ref);

// Part names one owner has kept so far, as kept_part_key makes them.
using KeptNameSet = std::unordered_set<std::string>;

// The key under which part names are compared: normalised (slashes, no
// leading slash) and ASCII-lower-cased.
std::string kept_part_key(std::string_view name);

// The relationship kinds that the reader models or the writer makes itself.
bool is_modelled_kind(std::string_view kind);
// A modelled, non-external relationship whose kind is not among `allowed`.
bool refers_to_unallowed_kind(const std::vector<std::string_view>& allowed, const Relationship& relationship);

std::optional<std::string> part_content_type(const PassthroughBudget& budget, std::string_view part_name);

// The parts of one root's graph, or the reason it cannot be kept.
core::Result<std::vector<PassthroughPart>> walk_related_parts(PassthroughBudget& budget,
                                                              WorkbookReadContext& context,
                                                              const Relationship& root,
                                                              const KeptNameSet& kept,
                                                              const std::vector<std::string_view>& allowed);

// Keeps the graphs of all roots in `record`, or none of them.
core::Result<void> keep_related_parts_with(PassthroughBudget& budget, WorkbookReadContext& context,
                                           Passthrough& record, const std::vector<Relationship>& roots,
                                           KeptNameSet& kept, const std::vector<std::string_view>& allowed);
core::Result<void> keep_related_parts(PassthroughBudget& budget, WorkbookReadContext& context,
                                      Passthrough& record, const std::vector<Relationship>& roots,
                                      KeptNameSet& kept);

// Lowers `remaining` by `amount`, never below 0.
void take_from_budget(std::uint64_t& remaining, std::uint64_t amount);

// The handle the model stores: null for an empty record.
model::OpaqueRef share_passthrough(Passthrough&& record);

// When the package's byte budget is spent, the error that ends the whole read.
XlsxResult<void> package_budget_check(const WorkbookReadContext& context);

}  // namespace tabloom::io::xlsx
