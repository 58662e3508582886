// The failure of a command or of a shared command routine, with its fixed
// English texts, and the result type that carries a value or such an error.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/value_or_error.h"

namespace tabloom::engine {

class CommandError {
 public:
  enum class Kind : std::uint8_t { UnknownCommand, Unavailable, InvalidParams, NoWorkbook, Failed, Internal };

  static CommandError unknown_command(std::string id) { return {Kind::UnknownCommand, std::move(id), {}}; }
  static CommandError unavailable(std::string id, std::string reason) {
    return {Kind::Unavailable, std::move(id), std::move(reason)};
  }
  // A bad parameter: `subject` is the command id when a handler reports it,
  // the parameter's name ("sheet", "range", "cell") when a shared routine does.
  static CommandError invalid_params(std::string_view subject, std::string message) {
    return {Kind::InvalidParams, std::string(subject), std::move(message)};
  }
  static CommandError invalid_params_from(std::string_view subject, const CommandError& error) {
    return invalid_params(subject, error.text());
  }
  static CommandError no_workbook() { return {Kind::NoWorkbook, {}, {}}; }
  static CommandError failed(std::string message) { return {Kind::Failed, {}, std::move(message)}; }
  static CommandError internal(std::string id, std::string message) {
    return {Kind::Internal, std::move(id), std::move(message)};
  }

  Kind kind() const { return kind_; }
  // The id, command or parameter the error names (empty for NoWorkbook and Failed).
  const std::string& subject() const { return subject_; }
  // The reason or message (empty for UnknownCommand and NoWorkbook).
  const std::string& message() const { return message_; }
  // The text users and agents see.
  std::string text() const;

  bool operator==(const CommandError&) const = default;

 private:
  CommandError(Kind kind, std::string subject, std::string message)
      : kind_(kind), subject_(std::move(subject)), message_(std::move(message)) {}

  Kind kind_;
  std::string subject_;
  std::string message_;
};

// A value or a CommandError.
template <class T>
class [[nodiscard]] CommandResult {
 public:
  CommandResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  CommandResult(CommandError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & {
    assert(ok());
    return state_.value();
  }
  const T& value() const& {
    assert(ok());
    return state_.value();
  }
  T&& value() && {
    assert(ok());
    return std::move(state_).value();
  }
  const CommandError& error() const {
    assert(!ok());
    return state_.error();
  }
  CommandError take_error() && {
    assert(!ok());
    return std::move(state_).error();
  }

 private:
  core::ValueOrError<T, CommandError> state_;
};

struct CommandOk {};
using CommandStatus = CommandResult<CommandOk>;

// Returns the error of a CommandResult expression from the enclosing function.
#define YXO_CMD_TRY(expr)                                                              \
  do {                                                                                 \
    auto yxo_cmd_try_result_ = (expr);                                                 \
    if (!yxo_cmd_try_result_.ok()) return std::move(yxo_cmd_try_result_).take_error(); \
  } while (false)

#define YXO_CMD_CONCAT_INNER(a, b) a##b
#define YXO_CMD_CONCAT(a, b) YXO_CMD_CONCAT_INNER(a, b)
#define YXO_CMD_ASSIGN_OR_RETURN(lhs, expr) \
  YXO_CMD_ASSIGN_OR_RETURN_IMPL(YXO_CMD_CONCAT(yxo_cmd_tmp_, __LINE__), lhs, expr)
#define YXO_CMD_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                                  \
  if (!tmp.ok()) return std::move(tmp).take_error();  \
  lhs = std::move(tmp).value()

}  // namespace tabloom::engine
