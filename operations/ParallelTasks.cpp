// Numbered tasks on a few threads.
#include "operations/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Workers draw task numbers from one shared atomic counter until it reaches count or a task fails;
// the caller works too, then joins the helpers.
void RunTasks(unsigned threads, size_t count, const std::function<void(size_t)>& task) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstError;
  std::mutex errorLock;
  const auto work = [&] {
    for (size_t k = next++; k < count && !failed; k = next++) {
      try {
        task(k);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(errorLock);
        if (!firstError) firstError = std::current_exception();
        failed = true;
      }
    }
  };
  // The caller takes one share: 4 threads and 3 tasks give 2 helpers; with no tasks nothing is
  // subtracted, so the unsigned result cannot wrap.
  const size_t helpers = std::min<size_t>(std::max(threads, 1u), count) - (count > 0 ? 1 : 0);
  std::vector<std::thread> running;
  running.reserve(helpers);
  for (size_t k = 0; k < helpers; ++k) {
    try {
      running.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  // Joined before the rethrow, since the helpers use this frame's locals by reference.
  for (std::thread& thread : running) thread.join();
  if (firstError) std::rethrow_exception(firstError);
}
