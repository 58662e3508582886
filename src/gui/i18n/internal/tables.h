// The compiled catalogue: one table per language, sorted by key length and
// then bytes, and the key lists every table is checked against. Generated
// at build time from the files in catalogue/.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gui/i18n/catalogue_rules.h"
#include "gui/i18n/language.h"

namespace tabloom::gui::i18n::detail {

// The language's table; empty for English and Ukrainian, and for a
// language whose catalogue file has not been written yet.
std::span<const CatalogueEntry> table_for(Language language);
// The table's index by key length: entries [starts[n], starts[n + 1]) have
// keys of n bytes, for n up to the longest key; empty with the table.
std::span<const std::uint16_t> length_starts(Language language);

// The texts every table translates.
std::span<const std::string_view> common_keys();
// The texts of some tables, with the languages that hold each.
std::span<const ExtendedKey> extended_keys();

}  // namespace tabloom::gui::i18n::detail
