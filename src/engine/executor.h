// The one executor every command goes through: lookup, availability, the
// recorder's step limit, a snapshot of the active document, the handler run
// with its faults contained, then the journal and the undo history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::uint64_t kRecorderStepLimit = 10'000;
inline constexpr std::size_t kJournalHighWater = 10'000;
inline constexpr std::size_t kJournalTrim = 5'000;
inline constexpr std::size_t kUndoDepth = 100;
inline constexpr std::string_view kRecorderExemptPrefix = "automate.";

struct CommandDescriptor;

// The command whose handler runs on this thread now (the innermost one) and
// the parameters it was handed; both null between commands.
struct RunningCommand {
  const CommandDescriptor* command = nullptr;
  const core::json::JsonValue* params = nullptr;
};
RunningCommand running_command();

CommandResult<core::json::JsonValue> dispatch_command(Engine& engine, std::string_view id,
                                                      core::json::JsonValue args);
// dispatch_command with a failure turned into its text.
core::Result<core::json::JsonValue> execute(Engine& engine, std::string_view id, core::json::JsonValue args);

// A key that names a secret: it holds "password" in any letter case
// (password, Password, oldPassword, passwordConfirm, PASSWORD), except a
// password hint.
bool is_password_key(std::string_view key);
// The parameters with every secret member removed, at every depth of
// objects and arrays.
core::json::JsonValue journal_args(const core::json::JsonValue& args);

// The command label without the trailing "…" that dialog commands carry.
std::string undo_label(std::string_view label);

}  // namespace tabloom::engine
