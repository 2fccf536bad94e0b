// SPDX-License-Identifier: MIT
// orbitals: the real-time ray-tracing demo.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "app/desktop_run.h"
#include "app/options.h"

namespace orbitals {

namespace {

// A standard descriptor that whoever started us left closed would go to the next file
// opened (SDL's device monitor opens a socket at start-up): key reads and the rate line
// would then use that. /dev/null in its place gives an input that has ended and an
// output that takes everything.
void keepStandardDescriptorsOpen() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // open takes the lowest free number: fd itself, as the lower ones are open by now.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

}  // namespace orbitals

int main(int argc, char* argv[]) {
  using namespace orbitals;
  // Before the descriptors are made safe for the run: --help to a closed output fails as
  // with the other programs.
  DemoOptions options;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const std::optional<int> status =
          cli::handleCommandLine(kDemoProgram, [&] { return readDemoOptions(arguments, options); }))
    return *status;
  keepStandardDescriptorsOpen();
  DesktopRun(options).run();
}
