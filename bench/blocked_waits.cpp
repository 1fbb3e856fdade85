#include "bench/blocked_waits.hpp"

#include <dlfcn.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using CondWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
using CondTimedWait = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using CondClockWait = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
using MutexLock = int (*)(pthread_mutex_t*);
using MutexTryLock = int (*)(pthread_mutex_t*);
using Syscall = long (*)(long, ...);

// The C library's own functions, found once; a wait before that (during the dynamic
// loader's start-up) finds them on the spot.
template <class F>
F real(std::atomic<F>& slot, const char* name, const char* version) {
  F f = slot.load(std::memory_order_acquire);
  if (f == nullptr) {
    f = reinterpret_cast<F>(version ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name));
    slot.store(f, std::memory_order_release);
  }
  return f;
}

std::atomic<CondWait> realCondWait{nullptr};
std::atomic<CondTimedWait> realCondTimedWait{nullptr};
std::atomic<CondClockWait> realCondClockWait{nullptr};
std::atomic<MutexLock> realMutexLock{nullptr};
std::atomic<MutexTryLock> realMutexTryLock{nullptr};
std::atomic<Syscall> realSyscall{nullptr};

std::atomic<bool> recording{false};
// A thread adding up a wait must not count the waits that adding up makes.
thread_local bool insideRecord = false;

struct Total {
  double seconds = 0.0;
  long waits = 0;
};
// Key: thread name, kind of wait, the object waited on.
using Key = std::tuple<std::string, const char*, const void*>;

// A spin lock: a mutex here would wait through the functions this file stands in for.
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;
std::map<Key, Total>* table = nullptr;

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void record(const char* kind, const void* object, double seconds) {
  if (insideRecord) return;
  insideRecord = true;
  char name[17] = {};
  prctl(PR_GET_NAME, name, 0, 0, 0);
  while (tableLock.test_and_set(std::memory_order_acquire)) {
  }
  if (table != nullptr && recording.load(std::memory_order_relaxed)) {
    Total& total = (*table)[Key{name, kind, object}];
    total.seconds += seconds;
    ++total.waits;
  }
  tableLock.clear(std::memory_order_release);
  insideRecord = false;
}

// Runs `wait`, timing it while recording.
template <class Wait>
auto timed(const char* kind, const void* object, Wait wait) {
  if (!recording.load(std::memory_order_relaxed) || insideRecord) return wait();
  const double start = now();
  auto result = wait();
  record(kind, object, now() - start);
  return result;
}

}  // namespace

extern "C" {

int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
  const CondWait f = real(realCondWait, "pthread_cond_wait", "GLIBC_2.3.2");
  return timed("condition", cond, [&] { return f(cond, mutex); });
}

int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* until) {
  const CondTimedWait f = real(realCondTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2");
  return timed("condition", cond, [&] { return f(cond, mutex, until); });
}

int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                           const timespec* until) {
  const CondClockWait f = real(realCondClockWait, "pthread_cond_clockwait", "GLIBC_2.30");
  return timed("condition", cond, [&] { return f(cond, mutex, clock, until); });
}

// Only a lock another thread holds is a wait.
int pthread_mutex_lock(pthread_mutex_t* mutex) {
  const MutexLock f = real(realMutexLock, "pthread_mutex_lock", nullptr);
  if (!recording.load(std::memory_order_relaxed) || insideRecord) return f(mutex);
  const MutexTryLock tryLock = real(realMutexTryLock, "pthread_mutex_trylock", nullptr);
  if (tryLock(mutex) == 0) return 0;
  return timed("mutex", mutex, [&] { return f(mutex); });
}

long syscall(long number, ...) {
  va_list list;
  va_start(list, number);
  long a[6];
  for (long& arg : a) arg = va_arg(list, long);
  va_end(list);
  const Syscall f = real(realSyscall, "syscall", nullptr);
  const auto call = [&] { return f(number, a[0], a[1], a[2], a[3], a[4], a[5]); };
  if (number != SYS_futex) return call();
  const long op = a[1] & FUTEX_CMD_MASK;
  if (op != FUTEX_WAIT && op != FUTEX_WAIT_BITSET) return call();
  return timed("futex", reinterpret_cast<const void*>(a[0]), call);
}

}  // extern "C"

namespace quorvale::bench::blocked {

void start() {
  while (tableLock.test_and_set(std::memory_order_acquire)) {
  }
  if (table == nullptr) table = new std::map<Key, Total>();
  table->clear();
  tableLock.clear(std::memory_order_release);
  recording.store(true);
}

void print(std::FILE* out) {
  recording.store(false);
  while (tableLock.test_and_set(std::memory_order_acquire)) {
  }
  const std::map<Key, Total> taken = table != nullptr ? *table : std::map<Key, Total>();
  tableLock.clear(std::memory_order_release);

  std::map<std::pair<std::string, std::string>, Total> byThread;
  for (const auto& [key, total] : taken) {
    Total& sum = byThread[{std::get<0>(key), std::get<1>(key)}];
    sum.seconds += total.seconds;
    sum.waits += total.waits;
  }
  std::fprintf(out, "time blocked, by thread name and kind (seconds summed over threads):\n");
  for (const auto& [key, total] : byThread)
    std::fprintf(out, "  %-18s %-10s %9.2f s  %8ld waits\n", key.first.c_str(), key.second.c_str(),
                 total.seconds, total.waits);

  std::vector<std::pair<Key, Total>> objects(taken.begin(), taken.end());
  std::sort(objects.begin(), objects.end(),
            [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
  objects.resize(std::min<std::size_t>(objects.size(), 16));
  std::fprintf(out, "objects waited on longest:\n");
  for (const auto& [key, total] : objects)
    std::fprintf(out, "  %-18s %-10s %p %9.2f s  %8ld waits\n", std::get<0>(key).c_str(),
                 std::get<1>(key), std::get<2>(key), total.seconds, total.waits);
}

}  // namespace quorvale::bench::blocked
