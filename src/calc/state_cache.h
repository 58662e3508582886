// A cache of a calculation state that holds for the workbook the state last
// calculated: it moves with the state, but a copy of the state (which may be
// paired with another workbook) starts without it.
#pragma once

#include <memory>
#include <utility>

namespace tabloom::calc {

template <class T>
class StateCache {
 public:
  StateCache() = default;
  StateCache(const StateCache&) {}
  StateCache& operator=(const StateCache& other) {
    if (this != &other) value_.reset();
    return *this;
  }
  StateCache(StateCache&&) noexcept = default;
  StateCache& operator=(StateCache&&) noexcept = default;
  ~StateCache() = default;

  T* get() const { return value_.get(); }
  void reset() { value_.reset(); }
  void keep(std::unique_ptr<T> value) { value_ = std::move(value); }
  std::unique_ptr<T> take() { return std::move(value_); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace tabloom::calc
