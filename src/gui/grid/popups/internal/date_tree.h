// The AutoFilter drop-down's dates as a tree: years, their months, their
// days and, when the column's dates carry times, hours, minutes and
// seconds. A node's box chooses or clears every date below it that the
// search shows, and is mixed when only some are chosen; nodes open by
// themselves while a search is typed unless the user set them. Toolkit-free:
// the tree becomes rows of the drop-down (menu entries with a depth, an
// expand button and a spoken label).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/language.h"
#include "model/autofilter.h"

namespace tabloom::gui::grid::popups {

struct DateTreeExpansion;
struct FilterChoice;
struct MenuEntry;

// "January" … "December" for 1 … 12; empty for 0 and 13 on.
std::string_view month_name(std::uint32_t month);

// The entry's node at a level: the year always, the finer fields down to
// the level, the rest 0, grouped at the level.
model::DateGroupItem date_key_at_level(const model::DateGroupItem& item, model::DateGrouping level);
// The next finer level when it is not finer than the deepest; none at the leaves.
std::optional<model::DateGrouping> child_date_level(model::DateGrouping level, model::DateGrouping deepest);

// "2024-03-05 14:07:09": what a search looks into, besides the month's name.
std::string date_search_text(const model::DateGroupItem& item);
// The query is trimmed and lower-cased already; an empty one matches all.
bool date_search_matches(const model::DateGroupItem& item, std::string_view query, i18n::Language language);
std::vector<std::size_t> matching_date_indices(const std::vector<FilterChoice>& entries, std::string_view query,
                                               i18n::Language language);

// "2024", "March (03)", "05".
std::string date_node_label(const model::DateGroupItem& key, i18n::Language language);
// "Month March (03)": the level's name ahead of the label.
std::string date_node_spoken_label(const model::DateGroupItem& key, i18n::Language language);

// The tree's rows for the matching entries, appended to `out` in date
// order. Nodes carry the actions "filter:node:<level>:<entry>" (their box)
// and "filter:expand:<level>:<entry>" (their button); leaves
// "filter:date:<entry>", where <entry> is the node's first entry.
void append_date_tree(std::vector<MenuEntry>& out, std::uint32_t column, const std::vector<FilterChoice>& entries,
                      const std::vector<std::size_t>& indices, std::string_view query, i18n::Language language,
                      const DateTreeExpansion& expansion);

// A node's box clicked: every matching entry under the node of `entry` at
// `level` takes the opposite of "all chosen" (a mixed box chooses all).
void toggle_date_node(std::vector<FilterChoice>& entries, const std::vector<std::size_t>& indices,
                      model::DateGrouping level, std::size_t entry);
// A node's button: it shows the opposite of what it showed.
void toggle_date_expansion(DateTreeExpansion& expansion, std::uint32_t column, const std::vector<FilterChoice>& entries,
                           model::DateGrouping level, std::size_t entry, bool query_empty);

}  // namespace tabloom::gui::grid::popups
