// The queries over the keytip table: linear scans in table order, small
// enough to run for every visible control on every frame.
#include <algorithm>

#include "gui/keytips/internal/keytips.h"

#include "core/unicode.h"

namespace tabloom::gui {

namespace {

// `s` is strictly longer than `t` and begins with it.
bool keytip_extends(std::string_view s, std::string_view t) { return s.size() > t.size() && s.starts_with(t); }

template <typename T>
bool keytip_list_has(const std::vector<T>& list, std::string_view v) {
  // Views compare by their characters, so equal heads cut from different rows count as one entry.
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

bool Keytip::matches_command(std::string_view command_id) const {
  if (!action.empty()) return command_id == action;
  switch (kind) {
    case KeytipKind::Command:
    case KeytipKind::CatalogCommand:
    case KeytipKind::Picker:
      return target == command_id;
    case KeytipKind::Dialog:
      // The prefix test comes first because substr(7) throws on an id shorter than seven
      // characters; "dialog:sort" leaves "sort" to compare with the target.
      return command_id.starts_with("dialog:") && command_id.substr(7) == target;
    case KeytipKind::Tab:
    case KeytipKind::Prefix:
      return false;
  }
  return false;
}

std::optional<KeytipTarget> keytip_target(std::string_view keys) {
  for (const Keytip& row : keytip_table()) {
    if (row.keys == keys) return KeytipTarget{row.kind, row.target, row.action};
  }
  return std::nullopt;
}

bool keytip_continues(std::string_view keys) {
  for (const Keytip& row : keytip_table()) {
    if (keytip_extends(row.keys, keys)) return true;
  }
  return false;
}

bool is_keytip_prefix(std::string_view keys) {
  // A row for exactly these keys decides before any longer sequence does: if "H" is a Tab row and
  // "HB" exists, "H" still isn't a prefix, although keytip_continues("H") is true.
  const std::optional<KeytipTarget> row = keytip_target(keys);
  if (!row) return keytip_continues(keys);
  return row->kind == KeytipKind::Prefix;
}

bool keytip_in_tab_scope(std::string_view typed) {
  if (typed.empty()) return true;
  // A first character outside ASCII is not a key of the table: in scope,
  // and it then matches nothing.
  if (static_cast<unsigned char>(typed.front()) >= 0x80) return true;
  for (const Keytip& row : keytip_table()) {
    // One character settles the scope, so with a Tab row "H" the text "HZZ" is in scope even if no
    // sequence begins that way; the callers' own matching then finds nothing.
    if (row.kind == KeytipKind::Tab && row.keys.front() == typed.front()) return true;
  }
  return false;
}

std::optional<std::string_view> tab_keytip(std::string_view caption) {
  for (const Keytip& row : keytip_table()) {
    if (row.kind == KeytipKind::Tab && row.target == caption) return row.keys;
  }
  return std::nullopt;
}

std::vector<std::string_view> keytips_for_command(std::string_view command_id) {
  std::vector<std::string_view> out;
  for (const Keytip& row : keytip_table()) {
    if (row.matches_command(command_id)) out.push_back(row.keys);
  }
  return out;
}

std::vector<std::string_view> keytips_extending(std::string_view typed, std::string_view command_id) {
  std::vector<std::string_view> out;
  // Before the first key no command sequence is offered, so both badge queries stay empty too;
  // keytip_final_step and keytip_next_keys do accept an empty `typed`.
  if (typed.empty() || !keytip_in_tab_scope(typed)) return out;
  for (std::string_view keys : keytips_for_command(command_id)) {
    if (keytip_extends(keys, typed)) out.push_back(keys);
  }
  return out;
}

std::optional<std::string_view> keytip_final_step(std::string_view typed, std::string_view command_id) {
  if (!keytip_in_tab_scope(typed)) return std::nullopt;
  for (std::string_view keys : keytips_for_command(command_id)) {
    // With "H" typed, "HB" qualifies and "HBA" doesn't; of several that do, the first in table
    // order is returned.
    if (keys.size() == typed.size() + 1 && keys.starts_with(typed)) return keys;
  }
  return std::nullopt;
}

SharedKeys keytip_shared_keys(std::string_view a, std::string_view b) {
  SharedKeys out;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Decoding moves i and j past the character even when the two differ, so `bytes` is copied
    // from i only after a match. "HBA" and "HBC" give 2 keys and 2 bytes; "é" and "è" give 0,
    // although their first UTF-8 byte is the same.
    if (core::decode_utf8(a, i) != core::decode_utf8(b, j)) break;
    ++out.keys;
    out.bytes = i;
  }
  return out;
}

std::optional<std::string_view> keytip_badge_for_command(std::string_view typed, std::string_view command_id) {
  const std::vector<std::string_view> c = keytips_extending(typed, command_id);
  if (c.empty()) return std::nullopt;
  // A lone sequence is returned whole, even when it is several keys longer than `typed`.
  if (c.size() == 1) return c.front();
  std::string_view common = c.front();
  // With "H" typed, "HBA" and "HBC" shrink to the badge "HB", while "HBA" and "HC" shrink to "H",
  // which adds nothing to `typed` and so gives no badge.
  for (std::string_view s : c) common = common.substr(0, keytip_shared_keys(common, s).bytes);
  if (common.size() <= typed.size()) return std::nullopt;
  return common;
}

std::optional<std::string_view> keytip_badge_for_commands(std::string_view typed,
                                                          std::span<const std::string_view> command_ids) {
  if (typed.empty() || !keytip_in_tab_scope(typed)) return std::nullopt;
  std::vector<std::string_view> q;
  for (std::string_view id : command_ids) {
    for (std::string_view keys : keytips_extending(typed, id)) q.push_back(keys);
  }
  if (q.empty()) return std::nullopt;
  const std::size_t n = typed.size() + 1;
  std::vector<std::string_view> p;
  // Sequences that the next key completes take precedence; the openers below are considered when
  // there are none.
  for (std::string_view s : q) {
    if (s.size() == n) p.push_back(s);
  }
  if (p.empty()) {
    for (std::string_view s : q) {
      const std::string_view head = s.substr(0, n);
      // A head that is itself a complete sequence is left out, since pressing it would run that
      // target instead of leading on.
      if (is_keytip_prefix(head) && !keytip_list_has(p, head)) p.push_back(head);
    }
  }
  std::optional<std::string_view> best;
  std::size_t best_count = 0;
  for (std::string_view candidate : p) {
    const auto count = static_cast<std::size_t>(
        std::count_if(q.begin(), q.end(), [candidate](std::string_view s) { return s.starts_with(candidate); }));
    // The candidate that begins the most sequences wins, and the strict comparison leaves a tie
    // with the earlier one. For "HBA", "HBC" and "HFA" after "H", "HB" counts 2 and "HF" 1, so
    // "HB" is the badge.
    if (!best || count > best_count) {
      best = candidate;
      best_count = count;
    }
  }
  return best;
}

std::vector<std::string_view> keytip_next_keys(std::string_view typed,
                                               std::span<const std::string_view> command_ids) {
  std::vector<std::string_view> out;
  if (!keytip_in_tab_scope(typed)) return out;
  const std::size_t n = typed.size() + 1;
  for (std::string_view id : command_ids) {
    for (std::string_view s : keytips_for_command(id)) {
      // Sequences complete at the next key are skipped, because they open nothing: after "H",
      // "HBA" yields the head "HB" and "HC" yields none.
      if (s.size() <= n || !s.starts_with(typed)) continue;
      const std::string_view head = s.substr(0, n);
      if (is_keytip_prefix(head) && !keytip_list_has(out, head)) out.push_back(head);
    }
  }
  return out;
}

}  // namespace tabloom::gui
