// POSIX implementation of threads with a chosen stack size.
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace tabloom::platform {

namespace {

// Runs a piece of work on a POSIX thread with a chosen stack, and reports or sets facts about the
// calling thread. run_with_stack hands trampoline, the C-style entry point, a pointer to the
// caller's function and then blocks in the join, so that function stays alive for as long as the
// thread uses it. The stack limit is looked up once and cached per thread.
void* trampoline(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

core::Status run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0)
    return core::make_error(std::string("cannot start a thread: ") + std::strerror(rc));
  // rc keeps the first failure: a size the system refuses, such as one below its minimum, skips
  // the creation and is reported once the attributes are destroyed.
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, &trampoline, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attr);
  if (rc != 0) return core::make_error(std::string("cannot start a thread: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  return core::ok_status();
}

void share_one_heap_between_threads() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

std::size_t usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::optional<std::uintptr_t> stack_limit() {
  // 0: not looked up yet; 1: the system did not tell.
  thread_local std::uintptr_t limit = 0;
  if (limit == 0) {
    // Set before asking, so that a failed lookup is remembered as 1 and not repeated on the next
    // call.
    limit = 1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* low = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr) {
        limit = reinterpret_cast<std::uintptr_t>(low);
      }
      pthread_attr_destroy(&attr);
    }
  }
  if (limit == 1) return std::nullopt;
  return limit;
}

}  // namespace tabloom::platform

namespace tabloom::platform {

void set_current_thread_name(const std::string& name) {
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace tabloom::platform
