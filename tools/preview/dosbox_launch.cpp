#include "dosbox_launch.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "builder.h"

namespace preview {
namespace fs = std::filesystem;
namespace {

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
  for (;;) {
    size_t colon = folders.find(':', start);
    std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return std::nullopt;
    start = colon + 1;
  }
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return true;
  }
  return false;
}

// Removes the temporary folder on every way out.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "selfdoc-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Starts the program and waits for it, as system() does: the terminal's
// Ctrl+C and Ctrl+\ go to DOSBox, and this process lives on to clean up.
int RunAndWait(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  int result = 1;
  if (child < 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
  } else {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
      if (result == 127) error = "cannot run " + argv[0];
    } else if (WIFSIGNALED(status)) {
      result = 128 + WTERMSIG(status);
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace

std::string DosNameFor(const std::string& hostPath) {
  std::string stem = fs::path(hostPath).stem().string();
  std::string name;
  for (char c : stem) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_' || c == '-') name += static_cast<char>(std::toupper(u));
    if (name.size() == 8) break;
  }
  if (name.empty()) name = "DOC";
  return name + ".EXE";
}

std::string DosBoxConf(const std::string& folder, const std::string& dosName, const std::string& captures,
                       const DosBoxOptions& options) {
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
  std::optional<std::string> dosbox = FindDosBox(options.dosbox);
  if (!dosbox) {
    outcome.message = options.dosbox.empty()
                          ? "dosbox was not found on PATH; install DOSBox (Debian: apt-get install dosbox) "
                            "or name the program with --dosbox"
                          : options.dosbox + ": not an executable program";
    return outcome;
  }
  if (!HasDisplay()) {
    outcome.message = "no display to open DOSBox's window on (DISPLAY is not set)";
    return outcome;
  }

  std::ifstream in(documentPath, std::ios::binary);
  if (!in) {
    outcome.message = documentPath + ": " + std::strerror(errno);
    return outcome;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    selfdoc::DocumentContents doc = selfdoc::ReadDocument(bytes);
    if (doc.imageBytes < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
      outcome.message = documentPath +
                        ": no DOS viewer in front of the document (it was packed without the viewer stub); "
                        "DOS cannot run it";
      return outcome;
    }
  } catch (const selfdoc::BuildError& e) {
    outcome.message = documentPath + ": " + e.what();
    return outcome;
  }

  TemporaryFolder folder;
  if (folder.path().empty()) {
    outcome.message = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return outcome;
  }
  std::string drive = folder.path() + "/c";
  std::string dosName = DosNameFor(documentPath);
  std::string captures = options.captures.empty() ? folder.path() + "/capture" : options.captures;
  std::error_code ec;
  fs::create_directories(drive, ec);
  fs::create_directories(captures, ec);
  if (!options.captures.empty()) captures = fs::absolute(captures, ec).string();
  {
    std::ofstream out(drive + "/" + dosName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream conf(folder.path() + "/dosbox.conf");
    conf << DosBoxConf(drive, dosName, captures, options);
    if (!out || !conf) {
      outcome.message = "cannot write into " + folder.path();
      return outcome;
    }
  }
  outcome.status = RunAndWait({*dosbox, "-conf", folder.path() + "/dosbox.conf"}, outcome.message);
  return outcome;
}

}  // namespace preview
