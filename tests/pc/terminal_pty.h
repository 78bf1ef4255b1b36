// A pseudo-terminal for testing the terminal front-end: the front-end gets
// the slave side; the test types into the master side and reads what the
// front-end drew. A reader thread keeps the master drained (a frame may be
// larger than the kernel's buffer) and answers the start-up probe the way a
// terminal would.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace morvo::testing {

class PtyTerminal {
 public:
  // The answer to the probe's device attributes request; a kitty keyboard
  // reply before it says the protocol is there.
  static constexpr std::string_view plain_answer = "\x1b[?62;22c";
  static constexpr std::string_view kitty_answer = "\x1b[?0u\x1b[?62;22c";

  explicit PtyTerminal(int columns = 80, int rows = 25,
                       std::string answer = std::string(plain_answer))
      : answer_(std::move(answer)) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty failed");
    reader_ = std::thread([this] { read_loop(); });
  }
  ~PtyTerminal() {
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  int slave() const { return slave_; }
  int master() const { return master_; }

  void type(std::string_view bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write to the pseudo-terminal failed");
  }

  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything the front-end has written since the last call: a marker
  // written after it on the same side comes out after all of it.
  std::string take_output() {
    static constexpr std::string_view marker = "\x1b]morvo-marker\x07";
    if (::write(slave_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
      throw std::runtime_error("write to the pseudo-terminal failed");
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const auto at = output_.find(marker); at != std::string::npos) {
          std::string out = output_.substr(0, at);
          output_.erase(0, at + marker.size());
          return out;
        }
      }
      std::this_thread::yield();
    }
  }

 private:
  void read_loop() {
    char buffer[65536];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 5) <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      output_.append(buffer, static_cast<std::size_t>(n));
      if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        type(answer_);
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string answer_;
  bool answered_ = false;
  std::string output_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace morvo::testing
