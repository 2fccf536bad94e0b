// SPDX-License-Identifier: MIT
// Every test ends with the file descriptors and the threads the test binary started with:
// what the code under test opens or starts it also closes or stops. Checked once around
// the whole run, that is after every single test when ctest runs them one at a time.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <set>
#include <string>
#include <thread>

namespace orbitals {

namespace {

// The entries of a /proc directory, less the directory's own descriptor while it is read.
std::set<std::string> entriesOf(const char* path) {
  std::set<std::string> entries;
  DIR* directory = opendir(path);
  if (directory == nullptr) return entries;
  const std::string own = std::to_string(dirfd(directory));
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != own) entries.insert(name);
  }
  closedir(directory);
  return entries;
}

std::size_t threadCount() { return entriesOf("/proc/self/task").size(); }

// A thread just joined can still be listed for a moment while the kernel takes it down.
std::size_t threadCountSettledAt(std::size_t wanted) {
  std::size_t count = threadCount();
  for (int attempt = 0; attempt < 100 && count > wanted; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = threadCount();
  }
  return count;
}

// ThreadSanitizer runs a helper thread of its own from the first thread the program starts.
#if defined(__SANITIZE_THREAD__)  // GCC's mark; clang's is __has_feature(thread_sanitizer)
constexpr std::size_t kSanitizerThreads = 1;
#elif defined(__has_feature)
constexpr std::size_t kSanitizerThreads = __has_feature(thread_sanitizer) ? 1 : 0;
#else
constexpr std::size_t kSanitizerThreads = 0;
#endif

std::string describeFd(const std::string& fd) {
  char target[PATH_MAX];
  const ssize_t length = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
  std::string description = fd;
  description.append(" -> ").append(length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?");
  return description;
}

class NothingLeftBehind : public testing::Environment {
 public:
  void SetUp() override {
    fdsAtStart_ = entriesOf("/proc/self/fd");
    threadsAtStart_ = threadCount();
  }

  void TearDown() override {
    std::string opened;
    for (const std::string& fd : entriesOf("/proc/self/fd")) {
      if (fdsAtStart_.count(fd) == 0) opened.append(describeFd(fd)).append("; ");
    }
    EXPECT_EQ(opened, "") << "file descriptors left open";
    const std::size_t allowed = threadsAtStart_ + kSanitizerThreads;
    EXPECT_LE(threadCountSettledAt(allowed), allowed) << "threads left running";
  }

 private:
  std::set<std::string> fdsAtStart_;
  std::size_t threadsAtStart_ = 0;
};

[[maybe_unused]] testing::Environment* const kNothingLeftBehind =
    testing::AddGlobalTestEnvironment(new NothingLeftBehind);

}  // namespace

}  // namespace orbitals
