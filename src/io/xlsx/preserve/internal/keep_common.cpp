// Relationship look-ups and the extension-record keeping shared by the
// workbook and the worksheets.
#include "io/xlsx/preserve/internal/keep_common.h"

#include <algorithm>
#include <limits>

#include "core/unicode.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/preserve/internal/scan.h"

namespace tabloom::io::xlsx {

// Provides relationship look-ups and decides which extension records of an owner part are carried
// along as raw XML. Records come from an earlier scan held in the context or from reading the part
// now; those the caller's predicate claims are left out. Each remaining record must fit the limits
// and have its related parts kept before its text joins the owner's record. Most problems drop a
// single record with a warning, but a reached limit ends the step.
std::string_view bytes_view(const package::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::vector<Relationship>> relationships_for_ids(
    const std::vector<std::string>& ids, const std::vector<Relationship>& relationships) {
  std::vector<Relationship> out;
  for (const std::string& id : ids) {
    const Relationship* found = relationship_by_id(relationships, id);
    // One unknown Id fails the whole look-up, so a caller never gets a partial list. A repeated Id
    // yields its relationship again.
    if (!found) return std::nullopt;
    out.push_back(*found);
  }
  return out;
}

bool has_kind(const Relationship& relationship, std::initializer_list<std::string_view> kinds) {
  return std::any_of(kinds.begin(), kinds.end(),
                     [&](std::string_view kind) { return core::equals_ascii_ci(kind, relationship.kind); });
}

std::string ExtensionRecordWarnings::told(std::string_view text) const {
  if (!sheet_name) return std::string(text);
  return "sheet \"" + std::string(*sheet_name) + "\": " + std::string(text);
}

void keep_extension_records(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                            KeptNameSet& kept, std::string_view part_name,
                            const std::vector<Relationship>& owner_relationships,
                            const ExtensionRecordWarnings& warnings,
                            const std::function<bool(const XmlElement&)>& modelled) {
  std::size_t passed_over = 0;
  std::optional<std::vector<std::string>> records;
  const auto scanned = context.scanned_extensions.find(std::string(part_name));
  if (scanned != context.scanned_extensions.end()) {
    // The earlier scan is used once: its records are moved out and the entry erased, so another
    // call for this part would read the package again.
    records = std::move(scanned->second.records);
    passed_over = scanned->second.passed_over;
    context.scanned_extensions.erase(scanned);
  } else {
    auto bytes = package::read_package_part(context.package, part_name, kOwnerScanLimit);
    if (!bytes.ok()) {
      context.warnings.push(warnings.told(warnings.read_failed) + bytes.error().text);
      return;
    }
    if (!bytes->has_value()) {
      context.warnings.push(warnings.told(warnings.unavailable));
      return;
    }
    records = scan_extension_records(bytes_view(**bytes), &passed_over);
  }
  if (!records) {
    context.warnings.push(warnings.told(warnings.scan_failed));
    return;
  }
  std::uint64_t used = 0;
  for (const std::string& text : *records) {
    auto parsed = XmlElement::parse(text);
    if (!parsed.ok()) {
      context.warnings.push(warnings.told(warnings.invalid_xml));
      continue;
    }
    // Tested before the limits, so records the model holds use up no allowance.
    if (modelled(*parsed)) continue;
    // The inner minimum keeps the unsigned subtraction from wrapping. After 16,000,000 bytes,
    // 777,216 are left for this owner, or fewer if the shared budget is lower.
    const std::uint64_t allowance =
        std::min(kOwnerScanLimit - std::min(used, kOwnerScanLimit), budget.remaining_bytes);
    if (record.fragment_count("ext") >= kMaxExtensionRecords || text.size() > allowance) {
      context.warnings.push(warnings.told(warnings.limit_reached));
      // Records kept so far stay. Returning here also skips the final check, which would give the
      // same warning twice.
      return;
    }
    const auto ids = collect_relationship_references(text);
    if (!ids) {
      context.warnings.push(warnings.told(warnings.invalid_markup));
      continue;
    }
    if (!ids->empty()) {
      const auto roots = relationships_for_ids(*ids, owner_relationships);
      if (!roots) {
        context.warnings.push(warnings.told(warnings.unknown_reference));
        continue;
      }
      // Must succeed before the fragment is stored; otherwise the kept XML would refer to
      // relationships whose parts were not kept.
      if (!keep_related_parts(budget, context, record, *roots, kept).ok()) {
        context.warnings.push(warnings.told(warnings.graph_refused));
        continue;
      }
    }
    // Sticks at the largest value instead of wrapping, which would make a spent allowance look
    // unused.
    used = used > std::numeric_limits<std::uint64_t>::max() - text.size()
               ? std::numeric_limits<std::uint64_t>::max()
               : used + text.size();
    take_from_budget(budget.remaining_bytes, text.size());
    record.fragments.push_back({"ext", text});
  }
  // Records the scanner had to pass over are lost as well: say so.
  if (passed_over > 0) context.warnings.push(warnings.told(warnings.limit_reached));
}

}  // namespace tabloom::io::xlsx
