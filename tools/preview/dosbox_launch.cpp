/*
 * Turns a document path and options into one DOSBox run, reported as a status and a message.
 * RunInDosBox drives it: it checks the document, finds the program and probes the display, and
 * only then makes a temporary folder, fills it and hands over to RunAndWait. Problems travel as
 * text, where an empty string means none. The checks of machine, cycles and captures are separate
 * calls that belong before RunInDosBox, which does not repeat them. stopSignal is shared with the
 * signal handler, so two runs must not overlap.
 */
#include "dosbox_launch.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "builder.h"

namespace preview {
namespace fs = std::filesystem;
namespace {

// access() alone would also accept a folder, whose X bit means that it can be searched. With the
// error_code a missing path gives false instead of an exception.
bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// The first executable `name` in the folders of PATH (an empty entry is the
// current folder, as the shell takes it).
std::optional<std::string> FindDosBoxOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string folders = path;
  size_t start = 0;
  // The candidate is tested before `colon` is, so the last folder gets its turn too. A PATH of
  // "/a::/b" tries /a/dosbox, ./dosbox and /b/dosbox in that order.
  for (;;) {
    size_t colon = folders.find(':', start);
    std::string folder =
        folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return std::nullopt;
    start = colon + 1;
  }
}

// Connects to a local socket (an abstract name when it starts with NUL);
// 0 or the errno.
int ConnectLocal(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path, name.data(), name.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  // An abstract name ends where the length says, so no terminator is counted; a path counts one.
  // /tmp/.X11-unix/X0 has 17 characters and adds 17 + 1 as a path, or 18 + 0 as an abstract name,
  // whose leading NUL is in name.size().
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                            (name[0] == 0 ? 0 : 1));
  int result = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 ? 0 : errno;
  close(fd);
  return result;
}

// Connects to host:port within a second; 0 or the errno.
int ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return EHOSTUNREACH;
  int result = ECONNREFUSED;
  for (addrinfo* a = found; a != nullptr && result != 0; a = a->ai_next) {
    // Non-blocking, so that connect() returns at once and poll() sets the limit, 1000 ms for each
    // address.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      result = 0;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      // Stays ETIMEDOUT when poll() sees nothing in time. Otherwise SO_ERROR supplies the real
      // result, because a refused connection wakes poll() just as a successful one does.
      int error = ETIMEDOUT;
      socklen_t size = sizeof error;
      if (poll(&p, 1, 1000) == 1) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      result = error;
    } else {
      result = errno;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return result;
}

// Why DOSBox could not open its window, or "" when a display answers:
// SDL_VIDEODRIVER (dummy, ...) needs none; otherwise the Wayland socket or
// the X server named by DISPLAY must accept a connection. Checked at once,
// because DOSBox without a display falls back to drawing in the terminal
// and hangs there.
std::string DisplayProblem() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? std::string(value) : std::string();
  };
  if (!set("SDL_VIDEODRIVER").empty()) return "";
  std::string wayland = set("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    // A name without a leading slash is relative to XDG_RUNTIME_DIR. A socket that does not answer
    // is no failure yet, since the X display below is tried next.
    std::string socketPath = wayland[0] == '/' ? wayland : set("XDG_RUNTIME_DIR") + "/" + wayland;
    if (ConnectLocal(socketPath) == 0) return "";
  }
  std::string display = set("DISPLAY");
  if (display.empty()) {
    return wayland.empty()
               ? "no display to open DOSBox's window on (DISPLAY is not set)"
               : "the Wayland display \"" + wayland + "\" does not answer, and DISPLAY is not set";
  }
  size_t colon = display.rfind(':');
  std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
  // atoi stops at the dot, so "localhost:10.0" gives display 10, probed at port 6010. It gives 0
  // for letters, hence the check of the characters below. A missing colon gives -1, which ends
  // that check before colon + 1 is used.
  int number = colon == std::string::npos ? -1 : std::atoi(display.c_str() + colon + 1);
  if (number < 0 || display.find_first_not_of("0123456789.", colon + 1) != std::string::npos) {
    return "DISPLAY \"" + display + "\" names no display";
  }
  int error = 0;
  if (host.empty() || host == "unix") {
    std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    // The abstract socket is tried first, then the one in the file system, whose errno is the one
    // reported.
    error = ConnectLocal(std::string(1, '\0') + socketPath) == 0 ? 0 : ConnectLocal(socketPath);
  } else {
    error = ConnectTcp(host, 6000 + number);
  }
  if (error == 0) return "";
  return "the display \"" + display + "\" (DISPLAY) does not answer: " +
         (error == ENOENT || error == ECONNREFUSED ? "no X server listens there"
                                                   : std::strerror(error));
}

// Removes the temporary folder on every way out.
class TemporaryFolder {
 public:
  // mkdtemp writes the chosen name over the X's in `pattern`. On failure path_ stays empty, which
  // RunInDosBox tests and the destructor skips.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "selfdoc-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // One object owns the folder; a copy's destructor would remove it while the other still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 0 means no signal yet. The handler may store to this type, and volatile makes the loop in
// RunAndWait reread it.
volatile sig_atomic_t stopSignal = 0;

extern "C" void NoteStop(int signal) { stopSignal = signal; }

// The signals that end DOSBox and then this command, after the clean-up.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Starts the program and waits for it. Its output goes to `log` unless
// `verbose`. SIGINT, SIGTERM and SIGHUP end it (SIGTERM, then SIGKILL after
// two seconds) and give 128 + the signal, so that the caller's clean-up
// runs before the command ends with that status.
int RunAndWait(const std::vector<std::string>& argv, bool verbose, const std::string& log,
               std::string& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Cleared before the handlers go in, so that a signal arriving from then on is kept.
  stopSignal = 0;
  struct sigaction note {};
  note.sa_handler = NoteStop;
  sigemptyset(&note.sa_mask);
  struct sigaction previous[std::size(kStopSignals)]{};
  for (size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &note, &previous[i]);
  pid_t child = fork();
  if (child == 0) {
    // exec resets caught signals to their default but leaves ignored ones ignored. Taking back the
    // old settings first means that a SIGHUP ignored under nohup stays ignored in DOSBox.
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
      sigaction(kStopSignals[i], &previous[i], nullptr);
    if (!verbose) {
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
      }
    }
    execv(args[0], args.data());
    // Reached when execv fails. _exit skips the exit handlers and buffered output that fork()
    // copied from the parent.
    _exit(127);
  }
  int result = 1;
  if (child < 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
  } else {
    int status = 0;
    // The zero time point means that SIGTERM has not been sent yet.
    auto waited = std::chrono::steady_clock::time_point{};
    for (;;) {
      // WNOHANG and the 20 ms sleep let the loop look at stopSignal between checks. A blocking
      // waitpid could miss a signal that came just before it.
      pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child || (done < 0 && errno != EINTR)) break;
      if (stopSignal != 0) {
        auto now = std::chrono::steady_clock::now();
        if (waited == std::chrono::steady_clock::time_point{}) {
          kill(child, SIGTERM);
          waited = now;
        } else if (now - waited > std::chrono::seconds(2)) {
          kill(child, SIGKILL);
        }
      }
      usleep(20000);
    }
    // A noted signal outranks the child's own status: after SIGTERM (15) the result is 143 even if
    // DOSBox ended with 0.
    if (stopSignal != 0) {
      result = 128 + stopSignal;
    } else if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
      if (result == 127) error = "cannot run " + argv[0];
    } else if (WIFSIGNALED(status)) {
      result = 128 + WTERMSIG(status);
    }
  }
  for (size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &previous[i], nullptr);
  return result;
}

// DOSBox's machine= values.
constexpr const char* kMachines[] = {"hercules",    "cga",           "tandy",      "pcjr",
                                     "ega",         "vgaonly",       "svga_s3",    "svga_et3000",
                                     "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe"};

void Lower(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

// The caller's string is lowered even when it is refused. `names` gathers the choices during the
// search, for the message when none matches.
std::string MachineProblem(std::string& machine) {
  Lower(machine);
  std::string names;
  for (const char* name : kMachines) {
    if (machine == name) return "";
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return "\"" + machine + "\" is none of DOSBox's machine types: " + names;
}

std::string CyclesProblem(std::string& cycles) {
  Lower(cycles);
  if (cycles == "auto" || cycles == "max") return "";
  // At most 10 digits keep std::stoll in range before the limit is compared: 2147483647 passes and
  // 2147483648 is refused.
  bool digits = !cycles.empty() && cycles.size() <= 10 &&
                cycles.find_first_not_of("0123456789") == std::string::npos;
  if (digits && std::stoll(cycles) >= 1 && std::stoll(cycles) <= INT32_MAX) return "";
  return "\"" + cycles + "\" is not auto, max or a number of cycles 1.." +
         std::to_string(INT32_MAX);
}

std::string CapturesProblem(const std::string& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return "";
  return folder + (fs::exists(folder, ec) ? ": not a folder" : ": no such folder");
}

std::string DosNameFor(const std::string& hostPath) {
  // The .EXE is added before the conversion so that dots inside the stem are not taken for the
  // extension: v1.2.exe has the stem v1.2 and becomes V1_2.EXE.
  std::string name = selfdoc::DosNameFromPath(fs::path(hostPath).stem().string() + ".EXE");
  return name.substr(0, name.find('.')) + ".EXE";
}

// DOSBox runs the [autoexec] lines in order, so the drive is mounted and made current before the
// program is named. The machine and cycles go in as given and must be checked beforehand.
std::string DosBoxConf(const std::string& folder, const std::string& dosName,
                       const std::string& captures, const DosBoxOptions& options) {
  std::ostringstream conf;
  conf << "# Written by selfdoc run for " << dosName << "\n"
       << "[sdl]\n"
       << "fullscreen=false\n"
       << "autolock=false\n"
       << "[dosbox]\n"
       << "machine=" << options.machine << "\n"
       << "captures=" << captures << "\n"
       << "memsize=16\n"
       << "[cpu]\n"
       << "core=auto\n"
       << "cycles=" << options.cycles << "\n"
       << "[autoexec]\n"
       << "mount c \"" << folder << "\"\n"
       << "c:\n"
       << dosName << "\n";
  if (!options.stayAtPrompt) conf << "exit\n";
  return conf.str();
}

std::optional<std::string> FindDosBox(const std::string& explicitPath) {
  if (!explicitPath.empty()) {
    if (explicitPath.find('/') == std::string::npos) return FindDosBoxOnPath(explicitPath);
    return IsExecutableFile(explicitPath) ? std::optional<std::string>(explicitPath) : std::nullopt;
  }
  return FindDosBoxOnPath("dosbox");
}

LaunchOutcome RunInDosBox(const std::string& documentPath, const DosBoxOptions& options) {
  LaunchOutcome outcome{1, ""};
  std::vector<uint8_t> bytes;
  try {
    selfdoc::DocumentContents doc;
    bytes = selfdoc::ReadDocumentBytes(documentPath, &doc);
    if (doc.imageBytes < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
      outcome.message =
          documentPath +
          ": no DOS viewer in front of the document (it was packed without the viewer stub); "
          "DOS cannot run it";
      return outcome;
    }
  } catch (const selfdoc::BuildError& e) {
    outcome.message = e.what();
    return outcome;
  }

  std::optional<std::string> dosbox = FindDosBox(options.dosbox);
  if (!dosbox) {
    outcome.message =
        options.dosbox.empty()
            ? "dosbox was not found on PATH; install DOSBox (Debian: apt-get install dosbox) "
              "or name the program with --dosbox"
            : options.dosbox + ": not an executable program";
    return outcome;
  }
  outcome.message = DisplayProblem();
  if (!outcome.message.empty()) return outcome;

  // Made after the checks, so a refused run creates no folder. It is removed when this function
  // returns, which is after RunAndWait has finished.
  TemporaryFolder folder;
  if (folder.path().empty()) {
    outcome.message = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return outcome;
  }
  // A subfolder just for the document keeps the conf, the log and the default captures off drive
  // C:.
  std::string drive = folder.path() + "/c";
  std::string dosName = DosNameFor(documentPath);
  std::string captures = options.captures.empty() ? folder.path() + "/capture" : options.captures;
  std::error_code ec;
  fs::create_directories(drive, ec);
  if (options.captures.empty()) {
    fs::create_directories(captures, ec);
  } else {
    captures =
        fs::absolute(captures, ec).string();  // the folder the user named exists (CapturesProblem)
  }
  {
    // The streams have a block of their own: its end flushes and closes them before DOSBox reads
    // the files.
    std::ofstream out(drive + "/" + dosName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::ofstream conf(folder.path() + "/dosbox.conf");
    conf << DosBoxConf(drive, dosName, captures, options);
    if (!out || !conf) {
      outcome.message = "cannot write into " + folder.path();
      return outcome;
    }
  }
  outcome.status = RunAndWait({*dosbox, "-conf", folder.path() + "/dosbox.conf"}, options.verbose,
                              folder.path() + "/dosbox.log", outcome.message);
  // Signals 1 to 31 are reported by name: 143 - 128 = 15 gives "TERM", hence SIGTERM. A message
  // already set by RunAndWait is kept.
  if (outcome.status > 128 && outcome.status < 128 + 32 && outcome.message.empty()) {
    const char* name = sigabbrev_np(outcome.status - 128);
    outcome.message = std::string("DOSBox ended by SIG") +
                      (name != nullptr ? name : std::to_string(outcome.status - 128).c_str());
  } else if (outcome.status != 0 && outcome.message.empty()) {
    outcome.message = "DOSBox ended with status " + std::to_string(outcome.status) +
                      (options.verbose ? "" : " (--verbose shows its output)");
  }
  return outcome;
}

}  // namespace preview
