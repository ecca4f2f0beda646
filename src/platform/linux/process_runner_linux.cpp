#include "platform/linux/process_runner_linux.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/system/environment.h"
#include "core/system/trace.h"
#include "platform/linux/process_tree_linux.h"
#include "platform/linux/spawn.h"
#include "platform/linux/unique_fd.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

// A single argument longer than this is refused by the kernel (MAX_ARG_STRLEN).
constexpr std::size_t ARGUMENT_LIMIT = 32 * 4096;
// How often the exit is checked when the kernel offers no process descriptor.
constexpr int EXIT_CHECK_MS = 20;

std::string errno_text(int code) { return std::system_category().message(code); }

std::unexpected<ChildFailure> failure(ChildFault fault, int code) {
  return std::unexpected(ChildFailure{fault, errno_text(code)});
}

// What drain_both found, as the run's failure.
std::unexpected<ChildFailure> failure(ChildFault fault) {
  if (fault == ChildFault::OutputLimit) {
    return std::unexpected(ChildFailure{fault, "the output limit was passed"});
  }
  return failure(fault, errno);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::expected<Pipe, int> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writing into a pipe whose reader is gone raises SIGPIPE, which would end the
// whole program: blocked in this thread for the run, and a pending one is
// taken away before the old mask comes back.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock() {
    sigset_t pending;
    sigemptyset(&pending);
    if (!sigismember(&old_, SIGPIPE) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGPIPE)) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t old_;
};

// The started child. Its exit is seen without reaping it, so that its id
// (and its group's) stays its own while anything of the run may still be
// alive. Once it has exited, what it left running is ended (a grandchild
// holding the output, one in a session of its own); the destructor ends the
// whole tree of a run that did not end well, and only then reaps it.
class Child {
 public:
  Child(pid_t pid, ProcessTree& tree) : pid_(pid), tree_(tree) {
    exit_fd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { kill_tree(); }

  // Its process descriptor (readable at the exit), or -1 when the kernel has none.
  int exit_fd() const { return exit_fd_.get(); }
  bool exited() const { return exited_; }
  int exit_code() const { return exit_code_; }

  // Notes the exit when the child has exited, leaving it unreaped; false while
  // it still runs.
  bool check_exit() {
    if (exited_) return true;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid_) {
      return false;
    }
    exited_ = true;
    exit_code_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
  }

  // Ends what the child left running, once.
  void end_what_is_left() {
    if (tree_ended_) return;
    tree_ended_ = true;
    tree_.end();
  }

  // The run ended well: reaps the exited child.
  void release() {
    if (reaped_ || !exited_) return;
    end_what_is_left();
    reap();
  }

  // The child leads its group, and the group id stays its own until the child
  // is reaped: nothing unrelated can be hit.
  void kill_tree() {
    if (reaped_) return;
    end_what_is_left();
    ::kill(-pid_, SIGKILL);
    reap();
    if (!exited_) exit_code_ = 128 + SIGKILL;
    exited_ = true;
  }

 private:
  void reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

  pid_t pid_;
  ProcessTree& tree_;
  UniqueFd exit_fd_;
  bool exited_ = false;
  bool reaped_ = false;
  bool tree_ended_ = false;
  int exit_code_ = -1;
};

// The child's environment: the snapshot of ours without the removed names.
std::vector<std::string> child_environment(const std::vector<std::string>& removed) {
  std::vector<std::string> entries = environment_snapshot();
  std::erase_if(entries, [&](const std::string& entry) {
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    return std::ranges::find(removed, name) != removed.end();
  });
  return entries;
}

// One output stream of the child, read until its end, never past `limit` bytes.
struct Output {
  UniqueFd fd;
  std::size_t limit;
  std::string bytes;
};

enum class Drained { Ok, Failed, OverLimit };

// Reads what is there, a bounded amount so that a child that writes without
// pause cannot keep the loop from its other streams; Failed on a read error
// (errno set), OverLimit when the stream holds more than its limit (the rest
// stays unread).
Drained drain(Output& output, short revents) {
  if (!output.fd.valid() || revents == 0) return Drained::Ok;
  char buffer[65536];
  for (int round = 0; round < 16; ++round) {
    const ssize_t got = ::read(output.fd.get(), buffer, sizeof buffer);
    if (got > 0) {
      if (static_cast<std::size_t>(got) > output.limit - output.bytes.size()) {
        return Drained::OverLimit;
      }
      output.bytes.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) {
      output.fd.reset();
      return Drained::Ok;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Drained::Ok : Drained::Failed;
  }
  return Drained::Ok;
}

// Both outputs drained: the first of a failure (errno set) and the limit passed.
std::optional<ChildFault> drain_both(Output& out, short out_events, Output& err, short err_events) {
  for (const auto& [output, events] : {std::pair{&out, out_events}, std::pair{&err, err_events}}) {
    switch (drain(*output, events)) {
      case Drained::Ok:
        break;
      case Drained::Failed:
        return ChildFault::Wait;
      case Drained::OverLimit:
        return ChildFault::OutputLimit;
    }
  }
  return std::nullopt;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace

std::expected<ChildExit, ChildFailure> LinuxProcessRunner::run(
    const ChildCommand& command, const std::optional<std::string>& input,
    std::chrono::milliseconds timeout) {
  // An argument is handed over up to its first NUL only: refused rather than cut.
  for (const std::string& arg : command.args) {
    if (arg.find('\0') != std::string::npos) {
      return std::unexpected(ChildFailure{ChildFault::Start, "an argument holds a NUL character"});
    }
  }
  SigpipeBlock no_sigpipe;

  // The standard streams: a pipe or the null device for the input, pipes
  // for both outputs; our ends are closed on exec.
  std::optional<Pipe> in_pipe;
  if (input) {
    auto made = make_pipe();
    if (!made) return failure(ChildFault::Start, made.error());
    in_pipe = std::move(*made);
  }
  auto out_pipe = make_pipe();
  if (!out_pipe) return failure(ChildFault::Start, out_pipe.error());
  auto err_pipe = make_pipe();
  if (!err_pipe) return failure(ChildFault::Start, err_pipe.error());

  // A group of its own, every signal at its default and none blocked; in
  // the run's tree from its first instruction.
  const std::unique_ptr<ProcessTree> tree = make_process_tree(trees_);
  trace_point("child tree ready");
  ChildSetup setup;
  setup.input = in_pipe ? ChildStream::descriptor(in_pipe->read.get()) : ChildStream::null_device();
  setup.output = ChildStream::descriptor(out_pipe->write.get());
  setup.error = ChildStream::descriptor(err_pipe->write.get());
  setup.working_dir = command.working_dir;
  setup.default_signals = true;
  const auto pid =
      tree->start(command.program, command.args, child_environment(command.env_remove), setup);
  if (!pid) return failure(ChildFault::Start, pid.error());
  trace_point("child started");
  Child child(*pid, *tree);
  if (in_pipe) in_pipe->read.reset();
  out_pipe->write.reset();
  err_pipe->write.reset();

  Output out{std::move(out_pipe->read), output_limit_, {}};
  Output err{std::move(err_pipe->read), output_limit_, {}};
  set_nonblocking(out.fd.get());
  set_nonblocking(err.fd.get());

  // Write the input while both outputs are read, so that a child that
  // answers before it has read everything cannot hold the run; the write has
  // a bound of its own, equal to the time-out.
  if (in_pipe) {
    UniqueFd in = std::move(in_pipe->write);
    set_nonblocking(in.get());
    const Clock::time_point write_deadline = Clock::now() + timeout;
    std::size_t written = 0;
    while (written < input->size()) {
      pollfd fds[3] = {
          {in.get(), POLLOUT, 0}, {out.fd.get(), POLLIN, 0}, {err.fd.get(), POLLIN, 0}};
      const int wait_ms = remaining_ms(write_deadline);
      if (wait_ms == 0) return failure(ChildFault::Timeout, ETIMEDOUT);
      const int ready = ::poll(fds, 3, wait_ms);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return failure(ChildFault::Wait, errno);
      }
      if (fds[0].revents != 0) {
        const std::size_t chunk = std::min<std::size_t>(input->size() - written, 65536);
        const ssize_t put = ::write(in.get(), input->data() + written, chunk);
        if (put > 0) {
          written += static_cast<std::size_t>(put);
        } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          return failure(ChildFault::Write, errno);
        }
      }
      if (const auto fault = drain_both(out, fds[1].revents, err, fds[2].revents)) {
        return failure(*fault);
      }
    }
    // The child sees the end of its input.
  }

  // The deadline covers only the rest: both outputs to their end and the exit.
  const Clock::time_point deadline = Clock::now() + timeout;
  while (out.fd.valid() || err.fd.valid() || !child.exited()) {
    const bool exit_pollable = child.exit_fd() >= 0 && !child.exited();
    pollfd fds[3] = {{out.fd.get(), POLLIN, 0},
                     {err.fd.get(), POLLIN, 0},
                     {exit_pollable ? child.exit_fd() : -1, POLLIN, 0}};
    int wait_ms = remaining_ms(deadline);
    if (wait_ms == 0) {
      child.kill_tree();
      return failure(ChildFault::Timeout, ETIMEDOUT);
    }
    if (!child.exited() && !exit_pollable) wait_ms = std::min(wait_ms, EXIT_CHECK_MS);
    const int ready = ::poll(fds, 3, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return failure(ChildFault::Wait, errno);
    }
    if (const auto fault = drain_both(out, fds[0].revents, err, fds[1].revents)) {
      return failure(*fault);
    }
    if (!child.exited() && (fds[2].revents != 0 || !exit_pollable) && child.check_exit()) {
      child.end_what_is_left();
    }
  }
  trace_point("child exited");
  child.release();
  return ChildExit{child.exit_code(), std::move(out.bytes), std::move(err.bytes)};
}

bool LinuxProcessRunner::fits_command_line(const ChildCommand& command) const {
  return std::ranges::all_of(command.args,
                             [](const std::string& arg) { return arg.size() < ARGUMENT_LIMIT; });
}

}  // namespace orvane
