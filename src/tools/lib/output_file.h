// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "machine/byte_output.h"

namespace orbitals {

// A file being written, or standard output for the path "-". A regular file
// (or one not there yet) is written under a temporary name in its folder and
// renamed into place by `close` only when everything was written. Through a
// symbolic link, the file it points to is written so, in that file's folder,
// whether the file is there yet or not, and the link stays. So a failure
// leaves no partial file and keeps the file of that name as it was (SIGINT,
// SIGTERM and SIGHUP remove the temporary file before they end the program); a
// device or pipe is written directly. The first failure is kept with its errno,
// and later writes are dropped, so that the caller checks once, at close.
class OutputFile final : public ByteOutput {
 public:
  // Opens the file; check `failed` afterwards.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Without a `close`, the temporary file is removed and the old file stays.
  ~OutputFile();

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text) override;
  // Flushes, closes and puts the file in place; returns false when anything failed.
  bool close();

  bool failed() const { return errorNumber_ != 0; }
  // The path and the reason of the first failure, for the user.
  std::string errorMessage() const;

 private:
  void open();
  void noteFailure(std::string action, int errorNumber);
  void discard();

  std::string path_;
  std::string finalPath_;      // where the file goes: path_, or the file its symbolic links lead to
  std::string temporaryPath_;  // empty when written directly
  std::FILE* stream_ = nullptr;
  int errorNumber_ = 0;
  std::string failedAction_;
};

// True when standard output is a terminal, which binary output must not go to.
bool standardOutputIsTerminal();

}  // namespace orbitals
