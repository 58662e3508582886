// The drop-down's date tree: grouping the entries by node, the rows of
// each level, the search over dates and month names, and what a node's box
// and button change.
#include "gui/grid/popups/internal/date_tree.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/unicode.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui::grid::popups {

namespace {

using model::DateGroupItem;
using model::DateGrouping;

// Presents the dates of a filter drop-down as a tree from years down to days or seconds. The tree
// is never stored: the rows are rebuilt from the flat list of entries, and a node is known by its
// level and the index of one entry inside it. A search first reduces the entries to a list of
// matching indices, and both the rows and the box toggles work on that list. What the user opened
// or closed is kept apart, keyed by column and node, so it survives a rebuild.
constexpr std::array<std::string_view, 13> kMonths = {"",     "January", "February",  "March",   "April",
                                                       "May",  "June",    "July",      "August",  "September",
                                                       "October", "November", "December"};

// Pads but never cuts: 7 gives "07" and 12 gives "12".
std::string two_digits(std::uint32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Leaves out the grouping, so it orders keys correctly only among nodes of one level, which is how
// date_tree_groups uses it.
auto key_tuple(const DateGroupItem& d) { return std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second); }

std::string_view level_name(DateGrouping g) {
  switch (g) {
    case DateGrouping::Year:
      return "Year";
    case DateGrouping::Month:
      return "Month";
    case DateGrouping::Day:
      return "Day";
    case DateGrouping::Hour:
      return "Hour";
    case DateGrouping::Minute:
      return "Minute";
    case DateGrouping::Second:
      return "Second";
  }
  return "";
}

// The grouping number is part of the key because a year and a month inside it can have the same
// date text and must still open separately.
std::string expansion_key(std::uint32_t column, const DateGroupItem& key) {
  return std::to_string(column) + "|" + std::to_string(static_cast<int>(key.grouping)) + "|" + date_search_text(key);
}

// What the user set a node to, none when they left it.
std::optional<bool> set_expansion(const DateTreeExpansion& expansion, std::uint32_t column,
                                  const DateGroupItem& key) {
  const auto it = expansion.set.find(expansion_key(column, key));
  if (it == expansion.set.end()) return std::nullopt;
  return it->second;
}

// The groups of one level: each node key with its entries in order,
// the keys ascending.
std::vector<std::pair<DateGroupItem, std::vector<std::size_t>>> date_tree_groups(const std::vector<FilterChoice>& entries,
                                                                               const std::vector<std::size_t>& indices,
                                                                               DateGrouping level) {
  std::vector<std::pair<DateGroupItem, std::vector<std::size_t>>> groups;
  for (const std::size_t i : indices) {
    const DateGroupItem key = date_key_at_level(entries[i].date, level);
    // The groups stay sorted while they are built, so a binary search finds either the node or the
    // place to insert it.
    auto it = std::lower_bound(groups.begin(), groups.end(), key, [](const auto& g, const DateGroupItem& k) {
      return key_tuple(g.first) < key_tuple(k);
    });
    // Inserting invalidates the old iterator, so the one returned by insert takes its place.
    if (it == groups.end() || !(it->first == key)) it = groups.insert(it, {key, {}});
    it->second.push_back(i);
  }
  return groups;
}

// Adds the rows of one level and, under each open node, calls itself for the next, so the output
// is already in display order.
void append_level(std::vector<MenuEntry>& out, std::uint32_t column, const std::vector<FilterChoice>& entries,
                  const std::vector<std::size_t>& indices, DateGrouping level, DateGrouping deepest, bool searching,
                  i18n::Language language, const DateTreeExpansion& expansion) {
  const std::optional<DateGrouping> child = child_date_level(level, deepest);
  const auto depth = static_cast<std::uint8_t>(level);
  for (const auto& [key, group] : date_tree_groups(entries, indices, level)) {
    // The group's first entry stands for the whole node in the action names. With level number 1
    // and first entry 5 they are "filter:node:1:5" and "filter:expand:1:5", while a leaf is just
    // "filter:date:5".
    const std::size_t first = group.front();
    const std::string suffix = std::to_string(static_cast<int>(level)) + ":" + std::to_string(first);
    MenuEntry e{date_node_label(key, language), child ? "filter:node:" + suffix : "filter:date:" + std::to_string(first)};
    e.as_is = true;  // years and numbers, and month names already translated
    e.depth = depth;
    e.spoken = date_node_spoken_label(key, language);
    if (!child) {
      e.checked = entries[first].selected;
      out.push_back(std::move(e));
      continue;
    }
    const bool all = std::all_of(group.begin(), group.end(), [&](std::size_t i) { return entries[i].selected; });
    const bool any = std::any_of(group.begin(), group.end(), [&](std::size_t i) { return entries[i].selected; });
    e.checked = all;
    // With two of three entries selected, any is true and all is false, so the box shows as mixed
    // and not checked.
    e.mixed = any && !all;
    if (e.mixed) e.spoken += ", partially selected";
    // The user's own setting wins. A node they never touched is open during a search, so matches
    // are visible, and closed otherwise.
    const bool expanded = set_expansion(expansion, column, key).value_or(searching);
    e.expanded = expanded;
    e.expand_action = "filter:expand:" + suffix;
    out.push_back(std::move(e));
    // Passes on only this node's indices, so entries left out by a search stay out at every depth.
    // The child level is known to exist, as leaves have already been skipped.
    if (expanded) append_level(out, column, entries, group, *child, deepest, searching, language, expansion);
  }
}

}  // namespace

// Month 0 gives the empty first element and numbers above 12 an empty view, so callers need no
// range check.
std::string_view month_name(std::uint32_t month) { return month < kMonths.size() ? kMonths[month] : std::string_view{}; }

// Two entries belong to the same node of a level when their keys from here are equal; grouping and
// both toggles depend on that.
DateGroupItem date_key_at_level(const DateGroupItem& item, DateGrouping level) {
  DateGroupItem key = item;
  key.grouping = level;
  return key.normalized();
}

// Relies on the groupings being numbered from coarse to fine. With days as the deepest level, Year
// leads to Month, Month to Day, and Day to nothing, which marks a leaf.
std::optional<DateGrouping> child_date_level(DateGrouping level, DateGrouping deepest) {
  if (level >= DateGrouping::Second) return std::nullopt;
  const auto next = static_cast<DateGrouping>(static_cast<int>(level) + 1);
  if (next > deepest) return std::nullopt;
  return next;
}

std::string date_search_text(const DateGroupItem& d) {
  // Widened to 64 bits before the sign is flipped, because the lowest value of a narrower integer
  // has no positive counterpart.
  std::string year = std::to_string(d.year < 0 ? -static_cast<std::int64_t>(d.year) : d.year);
  // The padding goes in before the sign, so year 987 becomes "0987" and year -45 becomes "-0045".
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  if (d.year < 0) year.insert(0, "-");
  return year + "-" + two_digits(d.month) + "-" + two_digits(d.day) + " " + two_digits(d.hour) + ":" +
         two_digits(d.minute) + ":" + two_digits(d.second);
}

// The query must already be in lower case, as only the month name is lowered here. On 7 March 2024
// both "03-07" and, in English, "mar" match.
bool date_search_matches(const DateGroupItem& item, std::string_view query, i18n::Language language) {
  if (query.empty()) return true;
  if (date_search_text(item).find(query) != std::string::npos) return true;
  const std::string month = core::to_lower_full(i18n::translate(language, month_name(item.month)));
  return !month.empty() && month.find(query) != std::string::npos;
}

// Follows the same matching rule as date_search_matches for a whole list. The indices come out
// ascending, and an empty query returns all of them.
std::vector<std::size_t> matching_date_indices(const std::vector<FilterChoice>& entries, std::string_view query,
                                               i18n::Language language) {
  std::vector<std::size_t> out;
  if (query.empty()) {
    out.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) out[i] = i;
    return out;
  }
  // The twelve month names once, not once per entry.
  std::array<bool, 13> month_hits{};
  for (std::uint32_t m = 1; m < 13; ++m) {
    month_hits[m] = core::to_lower_full(i18n::translate(language, month_name(m))).find(query) != std::string::npos;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DateGroupItem& d = entries[i].date;
    // Slot 0 of the table is never set, so an entry with month 0 can match only by its date text.
    if (d.month < 13 && month_hits[d.month]) {
      out.push_back(i);
      continue;
    }
    // The drop-down keeps each date's search text from when it gathered them.
    const bool kept = !entries[i].lower.empty();
    if ((kept ? entries[i].lower : date_search_text(d)).find(query) != std::string::npos) out.push_back(i);
  }
  return out;
}

// The year is written without padding, unlike in the search text; a month carries its number too,
// as in "March (03)".
std::string date_node_label(const DateGroupItem& key, i18n::Language language) {
  switch (key.grouping) {
    case DateGrouping::Year:
      return std::to_string(key.year);
    case DateGrouping::Month:
      return std::string(i18n::translate(language, month_name(key.month))) + " (" + two_digits(key.month) + ")";
    case DateGrouping::Day:
      return two_digits(key.day);
    case DateGrouping::Hour:
      return two_digits(key.hour);
    case DateGrouping::Minute:
      return two_digits(key.minute);
    case DateGrouping::Second:
      return two_digits(key.second);
  }
  return "";
}

// Puts the level's name in front, since a bare "07" read aloud could be a day, an hour or a
// minute: "Day 07".
std::string date_node_spoken_label(const DateGroupItem& key, i18n::Language language) {
  return std::string(i18n::translate(language, level_name(key.grouping))) + " " + date_node_label(key, language);
}

// The query does not filter anything here; it only decides whether untouched nodes start open. The
// indices must already be narrowed by matching_date_indices.
void append_date_tree(std::vector<MenuEntry>& out, std::uint32_t column, const std::vector<FilterChoice>& entries,
                      const std::vector<std::size_t>& indices, std::string_view query, i18n::Language language,
                      const DateTreeExpansion& expansion) {
  if (indices.empty()) return;
  // Every entry of a column carries the same grouping: days, or seconds.
  const DateGrouping deepest = entries.front().date.grouping;
  append_level(out, column, entries, indices, DateGrouping::Year, deepest, !query.empty(), language, expansion);
}

// The level and entry are those carried in a node's action name. Only entries listed in the
// indices change, so dates hidden by a search keep their state.
void toggle_date_node(std::vector<FilterChoice>& entries, const std::vector<std::size_t>& indices, DateGrouping level,
                      std::size_t entry) {
  if (entry >= entries.size()) return;
  const DateGroupItem key = date_key_at_level(entries[entry].date, level);
  std::vector<std::size_t> group;
  for (const std::size_t i : indices) {
    if (date_key_at_level(entries[i].date, level) == key) group.push_back(i);
  }
  const bool all = std::all_of(group.begin(), group.end(), [&](std::size_t i) { return entries[i].selected; });
  // A mixed node becomes fully selected and only a fully selected one is cleared: on, off, on
  // turns into all on, and the next toggle into all off.
  for (const std::size_t i : group) entries[i].selected = !all;
}

void toggle_date_expansion(DateTreeExpansion& expansion, std::uint32_t column, const std::vector<FilterChoice>& entries,
                           DateGrouping level, std::size_t entry, bool query_empty) {
  if (entry >= entries.size()) return;
  const DateGroupItem key = date_key_at_level(entries[entry].date, level);
  // Flips what is on screen, not just what was stored. During a search an untouched node is shown
  // open, so its first toggle stores closed; query_empty must therefore match the query the rows
  // were built with.
  const bool shown = set_expansion(expansion, column, key).value_or(!query_empty);
  expansion.set[expansion_key(column, key)] = !shown;
}

}  // namespace tabloom::gui::grid::popups
