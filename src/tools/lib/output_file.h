#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// A file being written, or standard output for the path "-". The first
// failure is kept with its errno, and later writes are dropped, so that the
// caller checks once, at close.
class OutputFile {
 public:
  // Opens (creates or truncates) the file; check `failed` afterwards.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text);
  // Flushes and closes; returns false when anything failed.
  bool close();

  bool failed() const { return errorNumber_ != 0; }
  // The path and the reason of the first failure, for the user.
  std::string errorMessage() const;

 private:
  void noteFailure(std::string action);

  std::string path_;
  std::FILE* stream_ = nullptr;
  int errorNumber_ = 0;
  std::string failedAction_;
};
