#include "platform/windows/process_runner_windows.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

#include "core/text/path_text.h"
#include "core/text/utf8.h"
#include "core/windows_rules/command_line.h"
#include "platform/windows/handle.h"
#include "platform/windows/system_folder.h"
#include "platform/windows/wide_text.h"

namespace orvane {
namespace {

// How long taskkill may take.
constexpr DWORD TASKKILL_WAIT_MS = 30000;

std::unexpected<ChildFailure> failure(ChildFault fault, DWORD code) {
  return std::unexpected(ChildFailure{fault, system_error_text(code)});
}

std::unexpected<ChildFailure> too_much_output() {
  return std::unexpected(ChildFailure{ChildFault::OutputLimit, "the output limit was passed"});
}

// The system folder, or its usual place when the system cannot tell it.
std::wstring system_folder_or_default() {
  const std::wstring folder = system_folder();
  return folder.empty() ? L"C:\\Windows\\System32" : folder;
}

// The program file to start and the command line it receives.
struct StartLine {
  std::wstring application;
  std::wstring line;
};

// A batch file is started through the command interpreter of the system
// folder, its arguments written so that they arrive unchanged.
std::expected<StartLine, std::string> start_line(const ChildCommand& command) {
  const std::string program = path_to_utf8(command.program);
  if (is_batch_file(command.program)) {
    auto line = batch_command_line(program, command.args);
    if (!line) return std::unexpected(line.error());
    return StartLine{system_folder_or_default() + L"\\cmd.exe", to_wide(*line)};
  }
  auto line = windows_command_line(program, command.args);
  if (!line) return std::unexpected(line.error());
  return StartLine{command.program.wstring(), to_wide(*line)};
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Our environment without the removed names, as a block for CreateProcessW;
// empty when nothing is removed (the child then inherits ours). The system
// copies the block under its own lock.
std::wstring environment_block(const std::vector<std::string>& removed) {
  if (removed.empty()) return {};
  std::vector<std::wstring> names;
  for (const std::string& name : removed) names.push_back(to_wide(name));
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  if (strings == nullptr) return block;
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // Entries such as "=C:=C:\x" keep their leading "=" in the name.
    const std::size_t equals = text.find(L'=', 1);
    const std::wstring_view name = text.substr(0, equals);
    if (std::ranges::any_of(names, [&](const std::wstring& n) { return same_name(n, name); })) {
      continue;
    }
    block.append(text);
    block.push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  if (block.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

UniqueHandle inheritable_null(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
};

// A pipe whose child end alone is inheritable.
std::expected<Pipe, DWORD> make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return std::unexpected(GetLastError());
  Pipe pipe{UniqueHandle(read), UniqueHandle(write)};
  HANDLE ours = child_reads ? write : read;
  if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0)) return std::unexpected(GetLastError());
  return pipe;
}

// The job the child runs in, so that everything it starts can be ended with
// it, also what outlived the child itself. Closing the job ends what is still
// in it, unless the run ended well and released it.
class Job {
 public:
  Job() : job_(CreateJobObjectW(nullptr, nullptr)) {
    if (!job_) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
      job_.reset();
    }
  }
  // Null when the system offered no job; the child then runs without one.
  HANDLE get() const { return job_.get(); }
  void end() {
    if (job_) TerminateJobObject(job_.get(), 1);
  }
  // What the child left running after a good run goes on running.
  void release() {
    if (!job_) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    job_.reset();
  }

 private:
  UniqueHandle job_;
};

struct Started {
  UniqueHandle process;
  DWORD id;
};

// Starts a hidden process that inherits exactly the three given handles, in
// the job when one is given: it is started suspended and runs only once it is
// in the job, so that nothing it starts can escape it.
std::expected<Started, DWORD> start_process(const StartLine& start, const std::wstring& environment,
                                            const std::filesystem::path& working_dir, HANDLE in,
                                            HANDLE out, HANDLE err, HANDLE job = nullptr) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    return std::unexpected(GetLastError());
  }
  std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, decltype(&DeleteProcThreadAttributeList)> list(
      attributes, &DeleteProcThreadAttributeList);
  // Each handle once: the list takes no repeats.
  std::vector<HANDLE> handles;
  for (HANDLE handle : {in, out, err}) {
    if (std::ranges::find(handles, handle) == handles.end()) handles.push_back(handle);
  }
  if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                 handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
    return std::unexpected(GetLastError());
  }
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = in;
  info.StartupInfo.hStdOutput = out;
  info.StartupInfo.hStdError = err;
  info.lpAttributeList = attributes;

  std::wstring line = start.line;
  const std::wstring folder = working_dir.wstring();
  DWORD flags = CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
  if (job != nullptr) flags |= CREATE_SUSPENDED;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(start.application.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                      environment.empty() ? nullptr : const_cast<wchar_t*>(environment.data()),
                      folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &process)) {
    return std::unexpected(GetLastError());
  }
  UniqueHandle thread(process.hThread);
  Started started{UniqueHandle(process.hProcess), process.dwProcessId};
  if (job != nullptr) {
    // Without the job the child still runs, ended by taskkill alone.
    (void)AssignProcessToJobObject(job, started.process.get());
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      const DWORD code = GetLastError();
      TerminateProcess(started.process.get(), 1);
      return std::unexpected(code);
    }
  }
  return started;
}

// Ends the process with every process it started, by the system's taskkill
// named by its full path (never a program of that name in the working
// folder); its result is ignored.
void kill_tree(DWORD pid) {
  const std::wstring program = system_folder_or_default() + L"\\taskkill.exe";
  const StartLine start{program, L"\"" + program + L"\" /PID " + std::to_wstring(pid) + L" /T /F"};
  UniqueHandle in = inheritable_null(GENERIC_READ);
  UniqueHandle out = inheritable_null(GENERIC_WRITE);
  if (!in || in.get() == INVALID_HANDLE_VALUE || !out || out.get() == INVALID_HANDLE_VALUE) return;
  auto started = start_process(start, {}, {}, in.get(), out.get(), out.get());
  if (started) WaitForSingleObject(started->process.get(), TASKKILL_WAIT_MS);
}

// A native thread that runs one body; it is always joined before it goes.
class Worker {
 public:
  explicit Worker(std::function<void()> body) : body_(std::move(body)) {
    done_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { stop(); }

  bool start() {
    if (!done_) return false;
    thread_.reset(CreateThread(nullptr, 0, &Worker::entry, this, 0, nullptr));
    return thread_ != nullptr;
  }
  HANDLE done() const { return done_.get(); }
  bool stopping() const { return stopping_.load(); }

  // Waits a while for the body to end by itself, then cancels its blocking
  // call until it does.
  void stop(DWORD grace_ms = 0) {
    if (!thread_) return;
    if (WaitForSingleObject(thread_.get(), grace_ms) != WAIT_OBJECT_0) {
      stopping_ = true;
      while (WaitForSingleObject(thread_.get(), 50) != WAIT_OBJECT_0) {
        CancelSynchronousIo(thread_.get());
      }
    }
    thread_.reset();
  }

 private:
  static DWORD WINAPI entry(void* self) {
    auto* worker = static_cast<Worker*>(self);
    worker->body_();
    SetEvent(worker->done_.get());
    return 0;
  }
  std::function<void()> body_;
  UniqueHandle done_;
  UniqueHandle thread_;
  std::atomic<bool> stopping_{false};
};

// Reads one output stream to its end; a broken pipe is its end. More than
// `limit` bytes are never kept: the reader stops and raises `too_much`.
struct Reader {
  UniqueHandle pipe;
  std::size_t limit;
  HANDLE too_much;
  std::string bytes;
  DWORD error = 0;
  bool over_limit = false;

  void read_all(const Worker& worker) {
    char buffer[65536];
    while (!worker.stopping()) {
      DWORD got = 0;
      if (!ReadFile(pipe.get(), buffer, sizeof buffer, &got, nullptr)) {
        const DWORD code = GetLastError();
        if (code != ERROR_BROKEN_PIPE && code != ERROR_OPERATION_ABORTED) error = code;
        return;
      }
      if (got == 0) return;
      if (got > limit - bytes.size()) {
        over_limit = true;
        SetEvent(too_much);
        return;
      }
      bytes.append(buffer, got);
    }
  }
};

// Writes the input and closes the pipe, so that the child sees its end.
struct Writer {
  UniqueHandle pipe;
  const std::string* input = nullptr;
  DWORD error = 0;

  void write_all(const Worker& worker) {
    std::size_t written = 0;
    while (written < input->size() && !worker.stopping()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input->size() - written, 65536));
      DWORD put = 0;
      if (!WriteFile(pipe.get(), input->data() + written, chunk, &put, nullptr)) {
        error = GetLastError();
        break;
      }
      written += put;
    }
    pipe.reset();
  }
};

DWORD to_wait_ms(std::chrono::milliseconds timeout) {
  return static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, INFINITE - 1));
}

// How a wait for the run's ends came out.
enum class Waited { Done, TooMuch, Timeout, Failed };

// Waits until every one of `ends` is signalled, unless `too_much` is first or
// the time passes.
Waited wait_all_unless(std::vector<HANDLE> ends, HANDLE too_much,
                       std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!ends.empty()) {
    std::vector<HANDLE> handles{too_much};
    handles.insert(handles.end(), ends.begin(), ends.end());
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const DWORD waited = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                FALSE, to_wait_ms(left));
    if (waited == WAIT_TIMEOUT) return Waited::Timeout;
    if (waited == WAIT_OBJECT_0) return Waited::TooMuch;
    if (waited <= WAIT_OBJECT_0 || waited >= WAIT_OBJECT_0 + handles.size()) return Waited::Failed;
    ends.erase(ends.begin() + (waited - WAIT_OBJECT_0 - 1));
  }
  return Waited::Done;
}

}  // namespace

std::expected<ChildExit, ChildFailure> WindowsProcessRunner::run(
    const ChildCommand& command, const std::optional<std::string>& input,
    std::chrono::milliseconds timeout) {
  auto start = start_line(command);
  if (!start) return std::unexpected(ChildFailure{ChildFault::Start, start.error()});

  // The standard streams: a pipe or the null device for the input, pipes
  // for both outputs.
  Pipe in_pipe;
  if (input) {
    auto made = make_pipe(true);
    if (!made) return failure(ChildFault::Start, made.error());
    in_pipe = std::move(*made);
  } else {
    in_pipe.read = inheritable_null(GENERIC_READ);
    if (in_pipe.read.get() == INVALID_HANDLE_VALUE)
      return failure(ChildFault::Start, GetLastError());
  }
  auto out_pipe = make_pipe(false);
  if (!out_pipe) return failure(ChildFault::Start, out_pipe.error());
  auto err_pipe = make_pipe(false);
  if (!err_pipe) return failure(ChildFault::Start, err_pipe.error());

  // Start the child, in a job of its own.
  Job job;
  auto child =
      start_process(*start, environment_block(command.env_remove), command.working_dir,
                    in_pipe.read.get(), out_pipe->write.get(), err_pipe->write.get(), job.get());
  if (!child) return failure(ChildFault::Start, child.error());
  in_pipe.read.reset();
  out_pipe->write.reset();
  err_pipe->write.reset();
  HANDLE process = child->process.get();

  // Both outputs are read on threads of their own from the start, so that
  // a child that answers before it has read all its input cannot hold the
  // run; the input is written on a third one with a bound of its own.
  const UniqueHandle too_much(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!too_much) return failure(ChildFault::Wait, GetLastError());
  Reader out{std::move(out_pipe->read), output_limit_, too_much.get(), {}, 0, false};
  Reader err{std::move(err_pipe->read), output_limit_, too_much.get(), {}, 0, false};
  Worker out_worker([&] { out.read_all(out_worker); });
  Worker err_worker([&] { err.read_all(err_worker); });
  Writer writer{std::move(in_pipe.write), input ? &*input : nullptr, 0};
  Worker write_worker([&] { writer.write_all(write_worker); });

  // Once the child is ended nothing more of its output is wanted: each
  // thread's blocked call is cancelled at once, whoever still holds a pipe.
  const auto give_up = [&](bool whole_tree) {
    if (whole_tree) {
      kill_tree(child->id);
      // What taskkill cannot reach: processes whose parent is already gone.
      job.end();
    }
    TerminateProcess(process, 1);
    write_worker.stop();
    out_worker.stop();
    err_worker.stop();
  };

  if (!out_worker.start() || !err_worker.start()) {
    const DWORD code = GetLastError();
    give_up(false);
    return failure(ChildFault::Wait, code);
  }
  if (input) {
    if (!write_worker.start()) {
      const DWORD code = GetLastError();
      give_up(false);
      return failure(ChildFault::Write, code);
    }
    const Waited written = wait_all_unless({write_worker.done()}, too_much.get(), timeout);
    if (written == Waited::Timeout || written == Waited::TooMuch) {
      give_up(true);
      return written == Waited::Timeout ? failure(ChildFault::Timeout, WAIT_TIMEOUT)
                                        : too_much_output();
    }
    write_worker.stop();
    if (written != Waited::Done || writer.error != 0) {
      const DWORD code = written != Waited::Done ? GetLastError() : writer.error;
      give_up(false);
      return failure(ChildFault::Write, code);
    }
  }

  // The deadline covers only the rest: both outputs to their end and the exit.
  const Waited waited =
      wait_all_unless({process, out_worker.done(), err_worker.done()}, too_much.get(), timeout);
  if (waited == Waited::Timeout || waited == Waited::TooMuch) {
    give_up(true);
    return waited == Waited::Timeout ? failure(ChildFault::Timeout, WAIT_TIMEOUT)
                                     : too_much_output();
  }
  if (waited != Waited::Done) {
    const DWORD code = GetLastError();
    give_up(false);
    return failure(ChildFault::Wait, code);
  }
  out_worker.stop();
  err_worker.stop();
  DWORD exit_code = 1;
  if (out.error != 0 || err.error != 0 || !GetExitCodeProcess(process, &exit_code)) {
    const DWORD code = out.error != 0 ? out.error : err.error != 0 ? err.error : GetLastError();
    give_up(false);
    return failure(ChildFault::Wait, code);
  }
  job.release();
  return ChildExit{static_cast<int>(exit_code), std::move(out.bytes), std::move(err.bytes)};
}

bool WindowsProcessRunner::fits_command_line(const ChildCommand& command) const {
  auto start = start_line(command);
  if (!start) return true;  // refused at the start, with its reason
  return start->line.size() < WINDOWS_COMMAND_LINE_LIMIT;
}

}  // namespace orvane
