// External formula results: the record's JSON text, its key, and the store
// kept in hidden workbook-level names.
#include "model/external.h"


#include "core/json.h"
#include "core/unicode.h"
#include "model/digest.h"
#include "model/record_codec.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;
using ER = ExternalFormulaResult;

// Sheet and cell left out when absent, provider and refreshedAt when empty.
constexpr auto kExternalSchema =
    rc::schema<ER>("struct ExternalFormulaResult", rc::field<&ER::call, rc::Str>("call"),
                   rc::field<&ER::sheet, rc::Opt<rc::Str>, rc::IfAbsent>("sheet", rc::FieldKind::Optional),
                   rc::field<&ER::cell, rc::Opt<rc::Str>, rc::IfAbsent>("cell", rc::FieldKind::Optional),
                   rc::field<&ER::value, rc::Json>("value"),
                   rc::field<&ER::provider, rc::Str, rc::IfEmpty>("provider", rc::FieldKind::Default),
                   rc::field<&ER::refreshed_at, rc::Str, rc::IfEmpty>("refreshedAt", rc::FieldKind::Default));

// Counts characters rather than bytes: each decode_utf8 call moves pos past one character, so "é"
// with its two bytes counts as 1. The sheet name limit is set in characters, while the call and
// cell limits are in bytes and use size().
std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) core::decode_utf8(text, pos);
  return count;
}

// Looks at the scope and the prefix only. The hidden flag plays no part, so a visible
// workbook-level name with this prefix also counts toward the store's limits.
bool is_store_name(const DefinedName& dn) {
  return !dn.scope && dn.name.size() >= kExternalKeyPrefix.size() &&
         std::string_view(dn.name).substr(0, kExternalKeyPrefix.size()) == kExternalKeyPrefix;
}

// A name scoped to a sheet never matches, even when its text equals the key.
bool is_key_name(const DefinedName& dn, std::string_view key) {
  return !dn.scope && core::equals_ascii_ci(dn.name, key);
}

// The view borrows the string inside the optional, so it must not outlive that record.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// An absent part equals only another absent part, not an empty string. The key hashes both alike,
// so this comparison is what tells them apart.
bool same_part(const std::optional<std::string>& stored, std::optional<std::string_view> given) {
  if (!stored || !given) return !stored && !given;
  return *stored == *given;
}

}  // namespace

std::string ExternalFormulaResult::to_json_text() const {
  core::json::Writer w(core::json::Layout::Compact);
  kExternalSchema.write(w, *this);
  return w.take();
}

// The lambda spells out its return type so that the schema's result or error passes through
// read_document unchanged.
core::Result<ExternalFormulaResult> ExternalFormulaResult::from_json_text(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& src) -> core::Result<ExternalFormulaResult> {
    return kExternalSchema.read(src);
  });
}

// Equal inputs give equal keys byte for byte: a call or sheet that differs only in letter case
// hashes to another key.
std::string external_result_key(std::string_view call, std::optional<std::string_view> sheet,
                                std::optional<std::string_view> cell) {
  Digest digest(DigestAlgorithm::Sha256);
  static constexpr std::uint8_t kZero[1] = {0};
  digest.update(call);
  // The zero byte marks where a part ends. Without it, sheet "S1" with cell "A1" and sheet "S"
  // with cell "1A1" would both feed "S1A1" and share a key. It is added even when a part is
  // absent.
  digest.update(kZero);
  if (sheet) digest.update(*sheet);
  digest.update(kZero);
  if (cell) digest.update(*cell);
  std::string key(kExternalKeyPrefix);
  key += to_lower_hex(digest.finish());
  return key;
}

// Every check runs before the names are touched, so a refused result leaves the previous entry in
// place.
core::Status Workbook::store_external_result(ExternalFormulaResult result) {
  if (result.call.empty() || result.call.size() > kMaxExternalCallBytes)
    return core::make_error("external formula call is empty or too long");
  // True when exactly one of sheet and cell is given; both or neither is accepted.
  bool bad_location = result.sheet.has_value() != result.cell.has_value();
  if (result.sheet) {
    std::size_t chars = char_count(*result.sheet);
    bad_location = bad_location || chars == 0 || chars > kMaxExternalSheetChars;
  }
  if (result.cell)
    bad_location = bad_location || result.cell->empty() || result.cell->size() > kMaxExternalCellBytes;
  if (bad_location) return core::make_error("external formula location must contain a valid sheet and cell");
  // A reference or name can mean something different from cell to cell, so such a call is kept
  // only with its location. The fallback in external_result applies the same test.
  if (!result.sheet && formula_has_references(result.call))
    return core::make_error(
        "external formula calls with cell references or names require a sheet and cell context");
  std::string text = result.to_json_text();
  if (text.size() > kMaxExternalEntryBytes)
    return core::make_error("external formula result is larger than 256 KiB");

  std::string key = external_result_key(result.call, view_of(result.sheet), view_of(result.cell));
  // The sum starts with the new text, and the entry it replaces is skipped below. Replacing 200
  // KiB with 100 KiB in a store of 1 MiB is therefore judged at 924 KiB, not 1,124 KiB.
  std::size_t total = text.size();
  std::size_t entries = 0;
  bool replacing = false;
  for (const DefinedName& dn : names) {
    if (is_key_name(dn, key)) replacing = true;
    if (!is_store_name(dn)) continue;
    ++entries;
    if (core::equals_ascii_ci(dn.name, key)) continue;
    std::size_t len = dn.comment.size();
    // The addition stops at SIZE_MAX instead of wrapping round to a small total that would pass
    // the limit check.
    total = total > SIZE_MAX - len ? SIZE_MAX : total + len;
  }
  if (total > kMaxExternalStoreBytes) return core::make_error("external formula cache is larger than 16 MiB");
  // A full store still accepts a new value for a key it holds: with 1024 entries a replacement
  // passes and a new key is refused.
  if (!replacing && entries >= kMaxExternalEntries)
    return core::make_error("external formula cache contains too many entries");

  // Removes every match, duplicates included, so one entry per key remains after the push. This
  // must come before the key is moved into the new entry, because the predicate still reads it.
  std::erase_if(names, [&](const DefinedName& dn) { return is_key_name(dn, key); });
  DefinedName entry;
  entry.name = std::move(key);
  entry.formula.push_back('0');  // the text "0"
  entry.comment = SharedText(std::move(text));
  // lookup_exact passes over names that are not hidden, so an entry without this flag would never
  // be found.
  entry.hidden = true;
  names.push_back(std::move(entry));
  return core::ok_status();
}

namespace {

// The first hidden name with the key decides the outcome: if its text cannot be read or belongs to
// another request, the answer is none and no later name is tried.
std::optional<ExternalFormulaResult> lookup_exact(const std::vector<DefinedName>& names,
                                                  std::string_view call,
                                                  std::optional<std::string_view> sheet,
                                                  std::optional<std::string_view> cell) {
  if (call.size() > kMaxExternalCallBytes) return std::nullopt;
  std::string key = external_result_key(call, sheet, cell);
  for (const DefinedName& dn : names) {
    if (!dn.hidden || !is_key_name(dn, key)) continue;
    auto record = ExternalFormulaResult::from_json_text(dn.comment.view());
    if (!record.ok()) return std::nullopt;
    // The key alone is not proof of a match, since absent and empty parts hash alike, so the
    // stored call and location are compared with the request.
    if (record->call != call || !same_part(record->sheet, sheet) || !same_part(record->cell, cell))
      return std::nullopt;
    return std::move(record).value();
  }
  return std::nullopt;
}

}  // namespace

// Tries the exact location first, then the entry stored without one. A call free of references
// does not depend on its cell, so that shared entry can answer for any location.
std::optional<ExternalFormulaResult> Workbook::external_result(std::string_view call,
                                                               std::optional<std::string_view> sheet,
                                                               std::optional<std::string_view> cell) const {
  if (auto found = lookup_exact(names, call, sheet, cell)) return found;
  // With no location given, the fallback would only repeat the lookup that just failed.
  if (!sheet && !cell) return std::nullopt;
  if (call.size() > kMaxExternalCallBytes || formula_has_references(call)) return std::nullopt;
  return lookup_exact(names, call, std::nullopt, std::nullopt);
}

// Removes only the entry for this exact location. An entry stored without a location stays and may
// still answer external_result for the same cell. The result tells whether anything was removed.
bool Workbook::remove_external_result(std::string_view call, std::optional<std::string_view> sheet,
                                      std::optional<std::string_view> cell) {
  std::string key = external_result_key(call, sheet, cell);
  return std::erase_if(names, [&](const DefinedName& dn) { return is_key_name(dn, key); }) > 0;
}

}  // namespace tabloom::model
