#include "adapters/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

std::unique_ptr<TerminalInput> TerminalInput::start(int fd, KeyBuffer& keys) {
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return nullptr;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK |
                                         IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // A read returns at once with what there is: the thread waits in poll, where it can be
  // stopped. (O_NONBLOCK would also reach standard output, which shares the open terminal.)
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return nullptr;
  // TCSANOW rather than TCSAFLUSH: keys typed before the start stay in the input.
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    close(wake[0]);
    close(wake[1]);
    return nullptr;
  }
  return std::unique_ptr<TerminalInput>(new TerminalInput(fd, keys, saved, wake[0], wake[1]));
}

TerminalInput::TerminalInput(int fd, KeyBuffer& keys, const termios& saved, int wakeRead,
                             int wakeWrite)
    : fd_(fd), keys_(keys), saved_(saved), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {
  reader_ = std::thread([this] { readKeys(); });
}

TerminalInput::~TerminalInput() { restore(); }

void TerminalInput::restore() {
  std::lock_guard lock(restoring_);
  if (restored_) return;
  restored_ = true;
  const std::uint8_t stop = 1;
  while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  close(wakeRead_);
  close(wakeWrite_);
  tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalInput::discardPending() {
  std::lock_guard lock(decoding_);
  tcflush(fd_, TCIFLUSH);
  decoder_.reset();
  keys_.clear();
}

void TerminalInput::deliver(std::optional<PcKeystroke> key) {
  if (key) keys_.push(*key);
}

void TerminalInput::readKeys() {
  for (;;) {
    bool sequenceBegun = false;
    {
      std::lock_guard lock(decoding_);
      sequenceBegun = decoder_.pending();
    }
    pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int ready = poll(watched, 2, sequenceBegun ? kEscapeTimeoutMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || watched[1].revents != 0) return;
    std::lock_guard lock(decoding_);
    if (ready == 0) {
      deliver(decoder_.inputPaused());
      continue;
    }
    const bool hungUp = (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    ssize_t count = 0;
    if (watched[0].revents & POLLIN) {
      std::uint8_t bytes[256];
      count = read(fd_, bytes, sizeof bytes);
      if (count < 0 && errno != EINTR && errno != EAGAIN) return;
      for (ssize_t i = 0; i < count; ++i) deliver(decoder_.feed(bytes[i]));
    }
    if (hungUp && count <= 0) return;  // the terminal is gone: nothing more will come
  }
}
