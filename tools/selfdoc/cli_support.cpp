/*
 * Moves whole files in and out for the subcommands and puts their failures on standard error. A
 * system call that fails ends as a BuildError naming the path, the action and the reason. An
 * output path can be checked before the work and is written after it under a temporary name; both
 * steps follow symbolic links with the same function, so they agree on the folder that must take
 * new files. The printing functions share one filter for control characters, which keeps a file
 * name with a line break from breaking a message.
 */
#include "cli_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include "builder.h"

namespace selfdoc {
namespace {

[[noreturn]] void FileError(const std::string& path, const char* action, int error) {
  throw BuildError(path + ": cannot " + action + ": " + std::strerror(error));
}

// One write may take only part of the bytes, so the loop goes on with the rest. On false, errno is
// still that of the failed write, for the caller to read at once.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes, const std::string& tooLarge) {
  auto refuse = [&] {
    throw BuildError(path + ": " + tooLarge + " (at most " + ByteCount(maxBytes) + ")");
  };
  std::string data;
  const bool standardInput = path == "-";
  int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY);
  if (fd < 0) FileError(path, "open", errno);
  struct stat st {};
  // Asked of the open descriptor, not of the path, so the file checked is the file read.
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (!standardInput) ::close(fd);
      FileError(path, "read", EISDIR);
    }
    // A regular file's size is known beforehand; pipes and devices are held to the limit by the
    // count in the loop below.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes) {
      if (!standardInput) ::close(fd);
      refuse();
    }
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept because close may change errno.
      int error = errno;
      if (!standardInput) ::close(fd);
      FileError(path, "read", error);
    }
    if (n == 0) break;
    // Counted before appending, so exactly maxBytes is accepted and one byte more is refused, also
    // for a file that grows while it is read.
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      if (!standardInput) ::close(fd);
      refuse();
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  if (!standardInput) ::close(fd);
  return data;
}

namespace {

// The path a chain of symbolic links leads to (the path itself when it is
// no link); a link's relative target counts from the link's folder.
std::string FollowLinks(std::string path) {
  // The bound ends a circle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A name that does not exist is returned too, so a dangling link gives the file to be made.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    // "out/a.exe" linking to "b.exe" gives "out/b.exe"; an absolute target is taken as it is.
    path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  FileError(path, "write", ELOOP);
}

// The folder a file of this path is made in ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void CheckOutputPath(const std::string& output, const std::string& input, bool force,
                     const std::string& option, const std::string& forceOption) {
  if (output == "-") return;
  // The file is written beside the file a link leads to, under a temporary
  // name first, so that folder must take new files.
  const std::string folder = FolderOf(FollowLinks(output));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw UsageError(output + ": cannot write in " + folder + ": " + std::strerror(errno) +
                     "; choose another place with " + option);
  }
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return;  // a new file
  struct stat in {};
  if (input != "-" && ::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw UsageError(output + ": is the input " + input + "; name another output file");
  }
  // No write permission for anyone counts as read-only also for root, whom
  // access() lets write anything.
  bool readOnly = ::access(output.c_str(), W_OK) != 0 || (out.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (S_ISREG(out.st_mode) && !force && readOnly) {
    throw UsageError(output + ": the file is read-only; " +
                     (forceOption.empty() ? "choose another file with " + option
                                          : "use " + forceOption + " to replace it"));
  }
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (path == "-") {
    std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw BuildError("-: cannot write standard output");
    return;
  }
  const std::string target = FollowLinks(path);
  // Beside the target, since rename cannot cross file systems; mkstemp puts the real name in place
  // of the X's.
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) FileError(path, "create a temporary file beside it", errno);
  // mkstemp makes the file private: give it the mode of the file it
  // replaces, or the mode a new file gets.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives a
    // new file mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  int error = 0;
  if (!WriteAll(fd, bytes)) error = errno;
  // Close can report a write that failed late; the first error is the one kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    FileError(path, "write", error);
  }
}

uint16_t ParseByteValue(const std::string& option, const std::string& text) {
  std::string digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
    digits.pop_back();
    base = 16;
  }
  unsigned value = 0;
  // Three digits are enough for 255; longer text may wrap around in value, but is already refused.
  bool ok = !digits.empty() && digits.size() <= 3;
  for (char c : digits) {
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : 99;
    // 99 is above both bases, so a character that is no digit fails; so does the F of "1F" without
    // a hexadecimal mark, as 15 is not below 10.
    if (d >= base) ok = false;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  if (!ok || value > 255) {
    throw UsageError(option + ": \"" + text + "\" is not a byte value 0..255 (decimal, 0x1F or 1Fh)");
  }
  return static_cast<uint16_t>(value);
}

std::string OneLine(const std::string& message) {
  std::string out;
  for (char c : message) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays whole.
    if (u < 0x20 || u == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

void PrintError(const std::string& message) { std::cerr << "selfdoc: " << OneLine(message) << "\n"; }

void PrintLines(const std::string& headline, const std::vector<std::string>& details) {
  std::string out = "selfdoc: " + OneLine(headline) + "\n";
  for (const std::string& line : details) out += OneLine(line) + "\n";
  std::cerr << out;
}

void PrintFailure(const std::exception& e) {
  // A UsageError is a BuildError too and takes this path.
  if (const auto* build = dynamic_cast<const BuildError*>(&e)) {
    PrintLines(build->Headline(), build->Details());
  } else {
    PrintError(e.what());
  }
}

void PrintNote(const std::string& message) { PrintError(message); }

void PrintWarning(const std::string& message) {
  std::cerr << "selfdoc: warning: " << OneLine(message) << "\n";
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace selfdoc
