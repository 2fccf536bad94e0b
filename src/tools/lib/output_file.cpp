#include "tools/lib/output_file.h"

#include <cerrno>
#include <cstring>

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    stream_ = stdout;
    return;
  }
  stream_ = std::fopen(path_.c_str(), "wb");
  if (stream_ == nullptr) noteFailure("cannot open");
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) close();
}

void OutputFile::noteFailure(std::string action) {
  if (errorNumber_ != 0) return;
  errorNumber_ = errno != 0 ? errno : EIO;
  failedAction_ = std::move(action);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (failed() || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) noteFailure("cannot write");
}

void OutputFile::write(std::string_view text) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::close() {
  if (stream_ == nullptr) return !failed();
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) noteFailure("cannot write");
  if (stream_ != stdout) {
    errno = 0;
    if (std::fclose(stream_) != 0) noteFailure("cannot close");
  }
  stream_ = nullptr;
  return !failed();
}

std::string OutputFile::errorMessage() const {
  const std::string name = path_ == "-" ? "standard output" : "'" + path_ + "'";
  return failedAction_ + " " + name + ": " + std::strerror(errorNumber_);
}
