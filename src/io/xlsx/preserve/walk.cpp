// The kept-content records, the per-read budget built from the content
// types, and the walk that copies the graph of parts behind a relationship.
#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

#include "core/unicode.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "package/opc/package.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

namespace {

// Copies the graph of parts that hangs off a relationship into a Passthrough record, byte for
// byte, within a byte and part budget. read_passthrough_budget decides whether anything may be
// kept and ties the budget to the declared content types. keep_related_parts_with then runs
// walk_related_parts for each root and commits the outcome. The set of kept keys, spelled by
// kept_part_key, is what stops a part from being copied twice across calls. share_passthrough
// turns the finished record into an immutable shared block, so it has to be filled before that.
constexpr std::uint64_t kKeptPartLimit = 67'108'864;
// The root part has depth 0, so parts up to 16 relationships away from it are accepted and a new
// part at depth 17 fails the walk.
constexpr std::size_t kMaxWalkDepth = 16;
// The scheme and host that every Strict namespace URI begins with.
constexpr std::string_view kStrictUriStart = "http://purl.oclc.org/";

// Entries must be lower case, because is_modelled_kind lowers only the kind it looks up. A walk
// that meets one of these kinds fails unless its caller allows that kind.
constexpr std::string_view kModelledKinds[] = {"officedocument",
                                               "core-properties",
                                               "extended-properties",
                                               "worksheet",
                                               "chartsheet",
                                               "dialogsheet",
                                               "xlmacrosheet",
                                               "drawing",
                                               "chart",
                                               "chartex",
                                               "chartstyle",
                                               "chartcolorstyle",
                                               "chartusershapes",
                                               "table",
                                               "pivottable",
                                               "pivotcachedefinition",
                                               "pivotcacherecords",
                                               "comments",
                                               "vmldrawing",
                                               "threadedcomment",
                                               "person",
                                               "sharedstrings",
                                               "styles",
                                               "theme",
                                               "sheetmetadata",
                                               "calcchain",
                                               "vbaproject",
                                               "rdrichvalue",
                                               "rdrichvaluestructure",
                                               "rdrichvaluetypes",
                                               "rdrichvaluewebimage",
                                               "rdarray",
                                               "rdsupportingpropertybag",
                                               "rdsupportingpropertybagstructure",
                                               "richvaluerel",
                                               "slicer",
                                               "slicercache",
                                               "timeline",
                                               "timelinecache",
                                               "powerpivotdata",
                                               "inktextures"};

// Sticks at the maximum instead of wrapping: with a two below the maximum and b = 5, the result is
// the maximum. A wrapped total would look small and slip under the byte budget.
std::uint64_t saturating_byte_sum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// Equal as kept relationships are: Id, type, target and the external flag.
bool same_kept_relationship(const Relationship& a, const Relationship& b) {
  return a.id == b.id && a.type == b.type && a.target == b.target && a.external == b.external;
}

}  // namespace

// Names are compared as spelled, not through kept_part_key, so a difference in case makes two
// parts unequal. The bytes come last, so they are compared only when everything cheaper already
// matches.
bool PassthroughPart::operator==(const PassthroughPart& other) const {
  return name == other.name && content_type == other.content_type && relationships == other.relationships &&
         model::same_bytes(data, other.data);
}

// Has to look at every field that can hold content, since share_passthrough discards a record that
// reports itself empty. A new field needs a term here and in operator==.
bool Passthrough::empty() const {
  return package_relationships.empty() && relationships.empty() && parts.empty() && fragments.empty() &&
         chart_sheets.empty() && query_tables.empty() && !legacy_drawing && pivot_caches.empty() &&
         pivot_tables.empty() && table_styles.empty();
}

std::size_t Passthrough::fragment_count(std::string_view element) const {
  return static_cast<std::size_t>(std::count_if(fragments.begin(), fragments.end(),
                                                [&](const XmlFragment& f) { return f.element == element; }));
}

bool Passthrough::operator==(const Passthrough& other) const {
  return package_relationships == other.package_relationships && relationships == other.relationships &&
         parts == other.parts && fragments == other.fragments && chart_sheets == other.chart_sheets &&
         query_tables == other.query_tables && legacy_drawing == other.legacy_drawing &&
         pivot_caches == other.pivot_caches && pivot_tables == other.pivot_tables &&
         table_styles == other.table_styles;
}

// A block of another type fails the cast and compares unequal.
bool Passthrough::equals(const model::OpaqueBlock& other) const {
  const auto* kept = dynamic_cast<const Passthrough*>(&other);
  return kept && *this == *kept;
}

// Gives null for a null reference as well as for a block of another type. The pointer doesn't own
// the block, so it must not outlive the references to it.
const Passthrough* passthrough_of(const model::OpaqueRef& ref) {
  return dynamic_cast<const Passthrough*>(ref.get());
}

// A record with nothing in it becomes a null reference, so holders can test the reference instead
// of calling empty().
model::OpaqueRef share_passthrough(Passthrough&& record) {
  if (record.empty()) return nullptr;
  return std::make_shared<const Passthrough>(std::move(record));
}

// The one spelling used in every KeptNameSet. Names that differ only in ASCII case share a key, so
// looking up or inserting a raw name would miss such matches.
std::string kept_part_key(std::string_view name) {
  return core::to_ascii_lower(package::normalize_part_name(name));
}

// Clamps at zero: taking 12 from 10 leaves 0, where plain unsigned subtraction would wrap to a
// huge budget.
void take_from_budget(std::uint64_t& remaining, std::uint64_t amount) {
  remaining = amount >= remaining ? 0 : remaining - amount;
}

// Reaching the limit exactly already counts as too large. Keeping parts makes the package expand
// more data, which is why preserve_unmodelled_parts calls this after its work.
XlsxResult<void> package_budget_check(const WorkbookReadContext& context) {
  if (context.package.expanded_bytes() >= context.package.limits().package_budget) {
    return package::XlsxError::too_large("package expands to more than 1 GB");
  }
  return {};
}

bool is_modelled_kind(std::string_view kind) {
  const std::string lower = core::to_ascii_lower(kind);
  return std::find(std::begin(kModelledKinds), std::end(kModelledKinds), lower) != std::end(kModelledKinds);
}

// External targets and kinds outside the table always pass. With "drawing" allowed, a "Drawing"
// relationship passes, a "table" one is refused, and an "image" one passes because it is not in
// the table.
bool refers_to_unallowed_kind(const std::vector<std::string_view>& allowed,
                              const Relationship& relationship) {
  if (relationship.external || !is_modelled_kind(relationship.kind)) return false;
  return std::none_of(allowed.begin(), allowed.end(),
                      [&](std::string_view kind) { return core::equals_ascii_ci(kind, relationship.kind); });
}

// Preservation is switched off for a Strict package or when the content types can't be read.
// Unreadable root relationships don't switch it off; the Strict test is then simply skipped.
PassthroughBudget read_passthrough_budget(WorkbookReadContext& context) {
  PassthroughBudget budget;
  budget.preserve = true;
  auto root_relationships = read_kept_relationships(context, "");
  if (root_relationships.ok()) {
    for (const Relationship& r : *root_relationships) {
      // A single Strict relationship type is enough to mark the whole package. The types are still
      // looked up afterwards.
      if (r.type.starts_with(kStrictUriStart)) {
        budget.preserve = false;
        budget.strict = true;
        break;
      }
    }
  }
  const DeclaredContentTypes& types = declared_content_types(context);
  if (!types.readable) {
    budget.preserve = false;
    return budget;
  }
  // The budget only points at the declared types, so they must outlive it.
  budget.types = &types;
  return budget;
}

std::optional<std::string> part_content_type(const PassthroughBudget& budget, std::string_view part_name) {
  if (budget.types == nullptr) return std::nullopt;
  return content_type_in(*budget.types, part_name);
}

// Breadth-first copy of what the root reaches. It is all or nothing: any refused, missing or
// oversized part fails the walk, and the budget is charged only on success. The kept set is read
// but not changed, so the caller must add the returned names itself.
core::Result<std::vector<PassthroughPart>> walk_related_parts(PassthroughBudget& budget,
                                                              WorkbookReadContext& context,
                                                              const Relationship& root,
                                                              const KeptNameSet& kept,
                                                              const std::vector<std::string_view>& allowed) {
  std::vector<PassthroughPart> result;
  // An external root has no part to copy, which counts as success with an empty result.
  if (root.external) return result;
  if (refers_to_unallowed_kind(allowed, root)) return core::make_error("it refers to " + root.kind);
  KeptNameSet visited;
  std::uint64_t total = 0;
  std::deque<std::pair<std::string, std::size_t>> queue;
  queue.emplace_back(root.target, 0);
  while (!queue.empty()) {
    auto [name, depth] = std::move(queue.front());
    queue.pop_front();
    const std::string key = kept_part_key(name);
    // This comes before the depth and budget checks, so a link back to a known part costs nothing
    // and can't fail the walk. It also ends cycles: if A points to B and B to A, the second A is
    // dropped here.
    if (kept.count(key) || !visited.insert(key).second) continue;
    if (depth > kMaxWalkDepth) return core::make_error("its relationships are nested too deeply");
    // Tested before the part is added: with 3 parts remaining, the third is accepted and the
    // fourth fails.
    if (result.size() >= budget.remaining_parts) return core::make_error("it has too many parts");
    auto content_type = part_content_type(budget, name);
    if (!content_type) return core::make_error(name + " has no content type");
    auto bytes = package::read_package_part(context.package, name, kKeptPartLimit);
    if (!bytes.ok()) return core::make_error(bytes.error().text);
    // Two separate outcomes: the read itself can fail, handled above, or succeed without finding
    // the part, handled here.
    if (!bytes->has_value()) return core::make_error(name + " is missing");
    total = saturating_byte_sum(total, (*bytes)->size());
    // Using the remaining bytes up exactly is allowed.
    if (total > budget.remaining_bytes) return core::make_error("it is too large");
    auto relationships = read_kept_relationships(context, name);
    if (!relationships.ok()) return core::make_error(relationships.error());
    // Must run before the relationships are moved into the part below. Targets are queued without
    // a duplicate check, since the key test at the top of the loop drops repeats.
    for (const Relationship& r : *relationships) {
      if (r.external) continue;
      if (refers_to_unallowed_kind(allowed, r)) return core::make_error("it refers to " + r.kind);
      queue.emplace_back(r.target, depth + 1);
    }
    PassthroughPart part;
    // The name is moved only now because the reads and error messages above still need it.
    part.name = std::move(name);
    part.content_type = std::move(*content_type);
    part.relationships = std::move(relationships).value();
    part.data = model::make_shared_bytes(std::move(**bytes));
    result.push_back(std::move(part));
  }
  take_from_budget(budget.remaining_bytes, total);
  take_from_budget(budget.remaining_parts, result.size());
  return result;
}

// Works on a copy of the kept names and a local list of parts, so a failure at any root leaves
// record and kept as they were, even if earlier roots succeeded.
core::Result<void> keep_related_parts_with(PassthroughBudget& budget, WorkbookReadContext& context,
                                           Passthrough& record, const std::vector<Relationship>& roots,
                                           KeptNameSet& kept, const std::vector<std::string_view>& allowed) {
  KeptNameSet names = kept;
  std::vector<PassthroughPart> added;
  for (const Relationship& root : roots) {
    // Passing names rather than kept lets a later root skip parts that an earlier root in the same
    // call has already copied.
    auto parts = walk_related_parts(budget, context, root, names, allowed);
    if (!parts.ok()) return std::move(parts).take_error();
    for (PassthroughPart& part : *parts) {
      names.insert(kept_part_key(part.name));
      added.push_back(std::move(part));
    }
  }
  // Commit point: nothing below returns an error.
  kept = std::move(names);
  for (PassthroughPart& part : added) record.parts.push_back(std::move(part));
  for (const Relationship& root : roots) {
    // The root's relationship is recorded even when its walk copied nothing, as with an external
    // target or a part kept earlier. An identical one is not added twice.
    if (std::none_of(record.relationships.begin(), record.relationships.end(),
                     [&](const Relationship& r) { return same_kept_relationship(r, root); })) {
      record.relationships.push_back(root);
    }
  }
  return {};
}

// With an empty allowed list, every modelled kind is refused, both as a root and deeper in the
// graph.
core::Result<void> keep_related_parts(PassthroughBudget& budget, WorkbookReadContext& context,
                                      Passthrough& record, const std::vector<Relationship>& roots,
                                      KeptNameSet& kept) {
  return keep_related_parts_with(budget, context, record, roots, kept, {});
}

}  // namespace tabloom::io::xlsx
