// Automation confinement of a headless MCP server from its options: the
// --allow-commands list, the read and write roots, and the policy built
// from them (which the engine's command dispatch enforces).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/automation.h"

namespace tabloom::mcp {

// The largest command list, in bytes.
inline constexpr std::size_t kMaxCommandListBytes = 262144;

// Items separated by commas and white space, "#" starts a comment to the
// end of the line; each item a registered command id or "group.*".
core::Result<engine::CommandAllowList> parse_allowed_commands(std::string_view text);

// The exact ids in byte order, then each group prefix with "*" ("cell.*").
std::vector<std::string> allow_list_entries(const engine::CommandAllowList& list);

// None without a path, else the canonical folder path.
core::Result<std::optional<std::string>> resolve_automation_root(const std::optional<std::string>& path,
                                                                 std::string_view access);

// A null policy when none of the three is given.
core::Result<engine::AutomationPolicyRef> set_automation_roots(const std::optional<std::string>& read_root,
                                                                const std::optional<std::string>& write_root,
                                                                std::optional<engine::CommandAllowList> commands);

// "automation confinement enabled (read root: …, write root: …, commands: …)".
std::string confinement_notice(const engine::AutomationPolicy& policy);
// What an unconfined headless server says at start.
std::string unconfined_notice();

}  // namespace tabloom::mcp
