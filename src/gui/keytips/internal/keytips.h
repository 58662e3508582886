// The ribbon's keytip sequences: the fixed table of every sequence and its
// target, and the read-only queries the keytip mode and the ribbon's badges
// ask of it. The table is the same in every interface language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui {

enum class KeytipKind : std::uint8_t {
  Command,         // target: a command id run with {}
  Dialog,          // target: a dialog name; its command form is "dialog:" + name
  CatalogCommand,  // target: a command id, run only when the registry lists it
  Picker,          // target: a ribbon drop-down or gallery to open
  Tab,             // target: a ribbon tab caption
  Prefix,          // no target: more keys follow
};

struct Keytip {
  std::string_view keys;
  KeytipKind kind;
  std::string_view target;
  // The action of the table the row runs, with that action's own
  // parameters (a border preset, a paste option); empty: the target runs
  // with {}.
  std::string_view action{};

  // A row with an action matches only that action's id. Otherwise Command,
  // CatalogCommand and Picker rows match their target; Dialog rows match
  // "dialog:" + target; Tab and Prefix rows match nothing.
  bool matches_command(std::string_view command_id) const;
};

// Every row in table order; no two rows share their keys.
std::span<const Keytip> keytip_table();

struct KeytipTarget {
  KeytipKind kind;
  std::string_view target;
  std::string_view action{};  // as Keytip::action
};

std::optional<KeytipTarget> keytip_target(std::string_view keys);
// Some row's keys are strictly longer and begin with `keys` (true for "").
bool keytip_continues(std::string_view keys);
// A Prefix row, or no row at all but longer sequences follow.
bool is_keytip_prefix(std::string_view keys);
// Empty, or the first character begins some Tab row's keys.
bool keytip_in_tab_scope(std::string_view typed);
std::optional<std::string_view> tab_keytip(std::string_view caption);
std::vector<std::string_view> keytips_for_command(std::string_view command_id);
std::vector<std::string_view> keytips_extending(std::string_view typed, std::string_view command_id);
// The sequence the next key completes for the command.
std::optional<std::string_view> keytip_final_step(std::string_view typed, std::string_view command_id);
// How many leading keys two sequences share, walking them character by
// character (Unicode scalar values; upper and lower case differ) up to the
// first that differs or the end of the shorter; `bytes` is what those keys
// take, so a badge cut there never ends inside a character.
struct SharedKeys {
  std::size_t keys = 0;
  std::size_t bytes = 0;
};
SharedKeys keytip_shared_keys(std::string_view a, std::string_view b);
// The badge of a control that issues one command: the one sequence that
// extends `typed`, or the longest common prefix of several when it is longer.
std::optional<std::string_view> keytip_badge_for_command(std::string_view typed, std::string_view command_id);
// The badge of a control that issues several commands.
std::optional<std::string_view> keytip_badge_for_commands(std::string_view typed,
                                                          std::span<const std::string_view> command_ids);
// The drop-down openers (prefixes one key longer than `typed`) to badge.
std::vector<std::string_view> keytip_next_keys(std::string_view typed,
                                               std::span<const std::string_view> command_ids);

}  // namespace tabloom::gui
