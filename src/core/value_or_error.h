// ValueOrError<T, E>: the state behind the result types (core::Result,
// core::Outcome, engine::CommandResult): a T or an E, kept in place.
//
// It behaves as std::variant<T, E> does for them: copyable and movable as the
// two types are, with the same noexcept moves, and reading the state it does
// not hold throws std::bad_variant_access. It is written out instead of
// using std::variant because every result type of every value type used to
// instantiate the variant's visitation machinery for its copies, moves and
// destruction, in every translation unit using it: a large part of the
// project's compile time.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tabloom::core {

// Throws std::bad_variant_access (out of line, so this header needs no <variant>).
[[noreturn]] void throw_wrong_result_state();

template <class T, class E>
class ValueOrError {
  static constexpr bool kCopyable = std::is_copy_constructible_v<T> && std::is_copy_constructible_v<E>;
  static constexpr bool kMovable = std::is_move_constructible_v<T> && std::is_move_constructible_v<E>;
  static constexpr bool kCopyAssignable = kCopyable && std::is_copy_assignable_v<T> && std::is_copy_assignable_v<E>;
  static constexpr bool kMoveAssignable = kMovable && std::is_move_assignable_v<T> && std::is_move_assignable_v<E>;
  static constexpr bool kNothrowMove =
      std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_constructible_v<E>;
  static constexpr bool kNothrowMoveAssign =
      kNothrowMove && std::is_nothrow_move_assignable_v<T> && std::is_nothrow_move_assignable_v<E>;

 public:
  template <class... A>
  explicit ValueOrError(std::in_place_index_t<0>, A&&... args) : value_(std::forward<A>(args)...), ok_(true) {}
  template <class... A>
  explicit ValueOrError(std::in_place_index_t<1>, A&&... args) : error_(std::forward<A>(args)...), ok_(false) {}

  ValueOrError(const ValueOrError& other) requires kCopyable : ok_(other.ok_) {
    if (ok_) {
      std::construct_at(std::addressof(value_), other.value_);
    } else {
      std::construct_at(std::addressof(error_), other.error_);
    }
  }
  ValueOrError(ValueOrError&& other) noexcept(kNothrowMove) requires kMovable : ok_(other.ok_) {
    if (ok_) {
      std::construct_at(std::addressof(value_), std::move(other.value_));
    } else {
      std::construct_at(std::addressof(error_), std::move(other.error_));
    }
  }
  ValueOrError& operator=(const ValueOrError& other) requires kCopyAssignable {
    if (this == &other) return *this;
    if (ok_ == other.ok_) {
      if (ok_) {
        value_ = other.value_;
      } else {
        error_ = other.error_;
      }
      return *this;
    }
    ValueOrError copy(other);  // a throwing copy leaves this state as it was
    return *this = std::move(copy);
  }
  ValueOrError& operator=(ValueOrError&& other) noexcept(kNothrowMoveAssign) requires kMoveAssignable {
    if (this == &other) return *this;
    if (ok_ == other.ok_) {
      if (ok_) {
        value_ = std::move(other.value_);
      } else {
        error_ = std::move(other.error_);
      }
      return *this;
    }
    // Moving between the two states assumes the moves do not throw, as those
    // of the project's types do not.
    destroy();
    if (other.ok_) {
      std::construct_at(std::addressof(value_), std::move(other.value_));
    } else {
      std::construct_at(std::addressof(error_), std::move(other.error_));
    }
    ok_ = other.ok_;
    return *this;
  }
  ~ValueOrError() { destroy(); }

  bool has_value() const { return ok_; }

  T& value() & {
    check(ok_);
    return value_;
  }
  const T& value() const& {
    check(ok_);
    return value_;
  }
  T&& value() && {
    check(ok_);
    return std::move(value_);
  }
  const E& error() const& {
    check(!ok_);
    return error_;
  }
  E&& error() && {
    check(!ok_);
    return std::move(error_);
  }

 private:
  static void check(bool held) {
    if (!held) throw_wrong_result_state();
  }
  void destroy() {
    if (ok_) {
      std::destroy_at(std::addressof(value_));
    } else {
      std::destroy_at(std::addressof(error_));
    }
  }

  union {
    T value_;
    E error_;
  };
  bool ok_;
};

}  // namespace tabloom::core
