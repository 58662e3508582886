// One large block kept per thread for its next use once given back: a
// package of many small parts would otherwise take and give back such a
// block for each part, which costs the allocator more than the part's work.
#pragma once

#include <memory>

namespace tabloom::package::zip {

// `T` is default-initialised when first made (a plain struct holds whatever
// its bytes were), and holds what its last use left when reused: users set
// what they read.
template <typename T>
class ThreadSpare {
 public:
  struct GiveBack {
    void operator()(T* block) const noexcept {
      std::unique_ptr<T>& kept = spare();
      if (kept == nullptr) {
        kept.reset(block);
      } else {
        delete block;
      }
    }
  };
  using Ptr = std::unique_ptr<T, GiveBack>;

  static Ptr take() {
    std::unique_ptr<T>& kept = spare();
    return Ptr(kept != nullptr ? kept.release() : new T);
  }

 private:
  static std::unique_ptr<T>& spare() {
    thread_local std::unique_ptr<T> kept;
    return kept;
  }
};

}  // namespace tabloom::package::zip
