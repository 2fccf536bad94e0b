// SPDX-License-Identifier: MIT
#include "tools/lib/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orbitals {

namespace {

// The temporary file being written, which a signal that ends the program removes.
char gTemporaryPath[PATH_MAX];
volatile std::sig_atomic_t gTemporaryPathSet = 0;

void removeTemporaryFileAndEnd(int signal) {
  if (gTemporaryPathSet != 0) ::unlink(gTemporaryPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void removeTemporaryFileOnSignals(const std::string& path) {
  if (path.size() >= sizeof gTemporaryPath) return;
  std::memcpy(gTemporaryPath, path.c_str(), path.size() + 1);
  gTemporaryPathSet = 1;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // as nohup asked
    struct sigaction action {};
    action.sa_handler = removeTemporaryFileAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

// The permissions a new file gets from fopen: rw for everyone, less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Where the file `path` names really is: `path` itself, or, when it is a symbolic link, the
// path its links lead to, whether that file is there yet or not. False with errno when the
// links go round (ELOOP) or cannot be read.
bool resolveLinks(const std::string& path, std::string& resolved) {
  constexpr int kMostLinks = 40;  // as the kernel follows them
  resolved = path;
  for (int followed = 0;; ++followed) {
    struct stat entry {};
    if (::lstat(resolved.c_str(), &entry) != 0) return errno == ENOENT;  // not there yet: written there
    if (!S_ISLNK(entry.st_mode)) return true;
    if (followed == kMostLinks) {
      errno = ELOOP;
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) return false;
    target.resize(static_cast<std::size_t>(length));
    // A relative target is relative to the link's own folder.
    const std::size_t slash = resolved.rfind('/');
    resolved = (!target.empty() && target.front() == '/') || slash == std::string::npos
                   ? target
                   : resolved.substr(0, slash + 1) + target;
  }
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), finalPath_(path_) { open(); }

void OutputFile::open() {
  if (path_ == "-") {
    stream_ = stdout;
    return;
  }
  // A symbolic link stays, pointing at its file: the new file takes that one's place, or is
  // made where the link points when no file is there yet.
  if (!resolveLinks(path_, finalPath_)) {
    noteFailure("cannot open", errno);
    finalPath_ = path_;
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(finalPath_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device, a pipe or a folder: written (or refused) as it is.
    errno = 0;
    stream_ = std::fopen(path_.c_str(), "wb");
    if (stream_ == nullptr) noteFailure("cannot open", errno);
    return;
  }

  const std::size_t slash = finalPath_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : finalPath_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
  temporaryPath_ = folder + "." + name + ".XXXXXX";
  const int descriptor = ::mkstemp(temporaryPath_.data());
  if (descriptor < 0) {
    noteFailure("cannot open", errno);
    temporaryPath_.clear();
    return;
  }
  removeTemporaryFileOnSignals(temporaryPath_);
  // The finished file has the permissions the old one had, or a new file's.
  if (::fchmod(descriptor, exists ? existing.st_mode & 07777 : newFileMode()) != 0 ||
      (stream_ = ::fdopen(descriptor, "wb")) == nullptr) {
    noteFailure("cannot open", errno);
    ::close(descriptor);
    discard();
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
  discard();
}

void OutputFile::discard() {
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  gTemporaryPathSet = 0;
}

void OutputFile::noteFailure(std::string action, int errorNumber) {
  if (errorNumber_ != 0) return;
  errorNumber_ = errorNumber != 0 ? errorNumber : EIO;
  failedAction_ = std::move(action);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (failed() || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) noteFailure("cannot write", errno);
}

void OutputFile::write(std::string_view text) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::close() {
  if (stream_ == nullptr) return !failed();
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) noteFailure("cannot write", errno);
  if (stream_ != stdout) {
    // On the disk before it takes the old file's place.
    if (!temporaryPath_.empty() && !failed() && ::fsync(::fileno(stream_)) != 0) noteFailure("cannot write", errno);
    errno = 0;
    if (std::fclose(stream_) != 0) noteFailure("cannot close", errno);
  }
  stream_ = nullptr;
  if (!temporaryPath_.empty() && !failed()) {
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) == 0) {
      gTemporaryPathSet = 0;
      temporaryPath_.clear();
    } else {
      noteFailure("cannot rename the finished file to", errno);
    }
  }
  discard();
  return !failed();
}

std::string OutputFile::errorMessage() const {
  std::string name = path_ == "-" ? "standard output" : "'" + path_ + "'";
  if (finalPath_ != path_) name += " (a symbolic link to '" + finalPath_ + "')";
  return failedAction_ + " " + name + ": " + std::strerror(errorNumber_);
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace orbitals
