// The command list parser, the roots and the policy of a confined server.
#include "mcp/confinement.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/unicode.h"
#include "engine/registry.h"

namespace tabloom::mcp {

namespace fs = std::filesystem;

namespace {

// The items of one line (comment removed): split at commas and Unicode white space.
std::vector<std::string> items_of(std::string_view line) {
  std::vector<std::string> items;
  std::string current;
  std::size_t pos = 0;
  while (pos < line.size()) {
    // decode_utf8 moves pos past the whole character, so start marks where it began. The bytes
    // between the two are copied as they stand, which keeps a multi-byte character in one piece.
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(line, pos);
    if (cp == U',' || core::is_white_space(cp)) {
      // An empty item is never stored, so runs of separators count as one: "a, b" meets a comma
      // and then a space but gives just "a" and "b". The clear that follows gives the moved-from
      // string a known empty state.
      if (!current.empty()) items.push_back(std::move(current));
      current.clear();
    } else {
      current.append(line.substr(start, pos - start));
    }
  }
  if (!current.empty()) items.push_back(std::move(current));
  return items;
}

// Linear scan of the command registry. substr cuts at the end of an id shorter than the prefix, so
// such an id compares unequal and needs no length check.
bool any_id_starts_with(std::string_view prefix) {
  for (const engine::CommandDescriptor& d : engine::command_registry()) {
    if (d.id.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// Sorts one item into the list: a trailing ".*" makes it a group, any other star is refused, and
// the rest must be an exact command id. The list is touched only after the item has passed its
// checks.
core::Status add_item(engine::CommandAllowList& list, const std::string& item) {
  // The length test comes first because size() - 2 would wrap for a shorter item. The bare item
  // ".*" gets in here and is refused below for its empty group.
  if (item.size() >= 2 && item.compare(item.size() - 2, 2, ".*") == 0) {
    const std::string group = item.substr(0, item.size() - 2);
    if (group.empty() || group.find('*') != std::string::npos) {
      return core::make_error("bad command group `" + item + "`: use `group.*`");
    }
    // The dot stays part of the prefix, both in this check and in the stored entry. "cell.*"
    // becomes "cell.", which an id such as "cells.x" does not start with.
    if (!any_id_starts_with(group + ".")) return core::make_error("`" + item + "` matches no command");
    list.group_prefixes.insert(group + ".");
    return core::ok_status();
  }
  if (item.find('*') != std::string::npos) {
    return core::make_error("bad command pattern `" + item + "`: only a trailing `.*` is allowed");
  }
  if (engine::find_command(item) == nullptr) {
    return core::make_error("unknown command `" + item + "` (yxo-sheets-cli commands lists them)");
  }
  list.ids.insert(item);
  return core::ok_status();
}

std::string root_or_none(const std::optional<fs::path>& root) { return root ? root->string() : "none"; }

}  // namespace

// Works line by line and stops at the first bad item, returning that item's error instead of the
// entries gathered so far.
core::Result<engine::CommandAllowList> parse_allowed_commands(std::string_view text) {
  if (text.size() > kMaxCommandListBytes) {
    return core::make_error("command list too long: " + std::to_string(text.size()) + " bytes (at most 262144)");
  }
  engine::CommandAllowList list;
  std::size_t start = 0;
  // The bound is inclusive, and start = end + 1 steps past it after the last line. For "a\nb" (3
  // bytes) start goes 0, 2, 4 and the loop ends; an empty text still makes one pass with an empty
  // line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The comment is cut off before the line is split, so commas and words behind "#" never become
    // items.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    for (const std::string& item : items_of(line)) YXO_TRY(add_item(list, item));
    start = end + 1;
  }
  // A text holding nothing but comments or separators ends here as an error, so a successful
  // result names at least one command or group.
  if (list.ids.empty() && list.group_prefixes.empty()) return core::make_error("the command list is empty");
  return list;
}

// A stored prefix "cell." comes out as "cell.*", the same spelling add_item reads.
std::vector<std::string> allow_list_entries(const engine::CommandAllowList& list) {
  std::vector<std::string> out(list.ids.begin(), list.ids.end());
  for (const std::string& prefix : list.group_prefixes) out.push_back(prefix + "*");
  return out;
}

core::Result<std::optional<std::string>> resolve_automation_root(const std::optional<std::string>& path,
                                                                 std::string_view access) {
  // No path means no root was asked for and is a success; a path that is present but empty is an
  // error.
  if (!path) return std::optional<std::string>();
  const std::string a(access);
  if (path->empty()) return core::make_error("the " + a + " root is empty");
  std::error_code ec;
  // canonical makes the path absolute and resolves symbolic links and dot segments. It fails when
  // the path does not exist, so a root has to be there before the server starts using it.
  const fs::path canonical = fs::canonical(fs::path(*path), ec);
  if (ec) return core::make_error("the " + a + " root " + *path + ": " + ec.message());
  if (!fs::is_directory(canonical, ec)) return core::make_error("the " + a + " root " + *path + " is not a folder");
  return std::optional<std::string>(canonical.string());
}

core::Result<engine::AutomationPolicyRef> set_automation_roots(const std::optional<std::string>& read_root,
                                                                const std::optional<std::string>& write_root,
                                                                std::optional<engine::CommandAllowList> commands) {
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> read, resolve_automation_root(read_root, "read"));
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> write, resolve_automation_root(write_root, "write"));
  // Tested after both roots are resolved, so a bad root is reported first. A null reference stands
  // for no confinement, which differs from a policy object that carries no limits.
  if (!read && !write && !commands) return engine::AutomationPolicyRef();
  YXO_ASSIGN_OR_RETURN(engine::AutomationPolicy policy,
                       engine::AutomationPolicy::make(std::move(commands), std::move(read), std::move(write)));
  return engine::AutomationPolicyRef(std::make_shared<const engine::AutomationPolicy>(std::move(policy)));
}

std::string confinement_notice(const engine::AutomationPolicy& policy) {
  std::string commands = "all";
  // Without a command list the text stays "all"; with one, the placeholder is cleared and replaced
  // by the entries joined with ", ".
  if (policy.allowed_commands()) {
    commands.clear();
    for (const std::string& entry : allow_list_entries(*policy.allowed_commands())) {
      if (!commands.empty()) commands += ", ";
      commands += entry;
    }
  }
  return "automation confinement enabled (read root: " + root_or_none(policy.read_root()) +
         ", write root: " + root_or_none(policy.write_root()) + ", commands: " + commands + ")";
}

std::string unconfined_notice() {
  return "automation confinement is off: MCP clients may run every command and read and write every file this "
         "user can (limit them with --automation-read-root, --automation-write-root and --allow-commands)";
}

}  // namespace tabloom::mcp
