// Result<T>: the error-as-value type used across module boundaries.
// An error carries an English message; nothing is thrown between modules.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>

#include "core/value_or_error.h"

namespace tabloom::core {

struct Error {
  std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

// A value or an error of a module's own error type: the one body behind the
// result types of modules whose errors carry more than a message.
template <class T, class E>
class [[nodiscard]] Outcome {
 public:
  // Index 0 is the value and index 1 the error, so the side is picked by position and not by type.
  Outcome(const T& value) : state_(std::in_place_index<0>, value) {}
  Outcome(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Callers must test ok() first: the check is an assert, which NDEBUG removes.
  T& value() & { assert(ok()); return state_.value(); }
  const T& value() const& { assert(ok()); return state_.value(); }
  T&& value() && { assert(ok()); return std::move(state_).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const E& error() const { assert(!ok()); return state_.error(); }
  // Callable only on an rvalue, so a named outcome needs std::move, which marks at the call that
  // its error is given up.
  E take_error() && { assert(!ok()); return std::move(state_).error(); }

 private:
  ValueOrError<T, E> state_;
};

template <class T>
class [[nodiscard]] Result {
  // With T equal to Error, a plain Error could mean a value or a failure, and the constructors
  // below could not tell them apart.
  static_assert(!std::is_same_v<std::decay_t<T>, Error>, "Result<Error> is ambiguous");

 public:
  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  // Lets a function returning Result<std::string> return a string literal directly. Error is
  // excluded so that it reaches the error constructor, and Result itself so that copies and moves
  // are not captured here.
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Error> &&
                                              !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return state_.value(); }
  const T& value() const& { assert(ok()); return state_.value(); }
  T&& value() && { assert(ok()); return std::move(state_).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

  const std::string& error() const { assert(!ok()); return state_.error().message; }
  // Returns the whole Error where error() gives only its text. An Error converts to a Result of
  // any value type, so a failure can pass through functions whose results differ; the macros below
  // rely on this.
  Error take_error() && { assert(!ok()); return std::move(state_).error(); }

 private:
  ValueOrError<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { assert(failed_); return error_.message; }
  Error take_error() && { assert(failed_); return std::move(error_); }

 private:
  Error error_;
  // This flag alone decides ok(), so an error with an empty message is still a failure.
  bool failed_ = false;
};

using Status = Result<void>;

inline Status ok_status() { return Status(); }

}  // namespace tabloom::core

// The extra level makes __LINE__ expand to its number before ## pastes it; pasted directly, the
// name would contain the word __LINE__.
#define YXO_CONCAT_INNER(a, b) a##b
#define YXO_CONCAT(a, b) YXO_CONCAT_INNER(a, b)

// Returns the error of a Result or Status expression from the enclosing function.
#define YXO_TRY(expr)                                              \
  do {                                                             \
    auto&& yxo_try_result_ = (expr);                               \
    if (!yxo_try_result_.ok()) return std::move(yxo_try_result_).take_error(); \
  } while (0)

// Expands to several statements without a do-while, because `lhs` may declare a variable that must
// stay in scope. It therefore cannot be the sole body of an unbraced if, and two uses on one
// source line would declare the same temporary twice.
#define YXO_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr)       \
  auto tmp = (expr);                                    \
  if (!tmp.ok()) return std::move(tmp).take_error();    \
  lhs = std::move(tmp).value()

// Declares or assigns `lhs` from a Result expression, or returns its error.
#define YXO_ASSIGN_OR_RETURN(lhs, expr) \
  YXO_ASSIGN_OR_RETURN_IMPL(YXO_CONCAT(yxo_result_, __LINE__), lhs, expr)
