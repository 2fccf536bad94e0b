// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "adapters/posix/descriptor_output.h"
#include "support/pipe.h"

namespace orbitals {

namespace {

// Checks that writeAll delivers a mebibyte whole and in order through a non-blocking pipe, while a
// second thread drains it.
TEST(WriteAll, WaitsWhileANonBlockingOutputIsFullInsteadOfDroppingTheRest) {
  Pipe pipe;
  fcntl(pipe.writeEnd(), F_SETFL, fcntl(pipe.writeEnd(), F_GETFL) | O_NONBLOCK);
  // Far more than a pipe holds (64 KiB): most of it waits for the reader.
  std::string text(1 << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);

  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t count; (count = read(pipe.readEnd(), buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(count));
  });
  const bool written = writeAll(pipe.writeEnd(), text);
  // The reader's loop ends when read returns 0, which needs the write end closed; joining first
  // would wait forever.
  pipe.closeWriteEnd();
  reader.join();

  EXPECT_TRUE(written);
  // Compared as a bool, so that a failure prints two sizes and not the texts.
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

}  // namespace

}  // namespace orbitals
