// DOS's names and paths on the simulated PC: the drives and their current
// directories, the directories of the simulated disk, and the canonical
// form of a name as function 60h gives it (machine.h, "DOS", says how).
// The files themselves are the machine's (dos_files.cpp); this class knows
// only where a name leads.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace sim {

// A name as DOS resolves it: the canonical name, or the device it names.
struct DosPath {
  pc::DosError error = pc::DosError::None;
  std::string canonical;
  bool device = false;
  std::string deviceName;
};

class DosNames {
 public:
  // Drive C:, its root the current directory.
  DosNames();

  // Canonicalises a name as function 60h does. Errors: 15 for an unknown
  // drive, 3 for a malformed path (an empty or invalid part, ".." above the
  // root, a result longer than 127 characters).
  DosPath Resolve(std::string_view path) const;
  // A path that starts with a drive letter names a drive that comes into
  // being, with its root as the current directory.
  void AddDrive(std::string_view path);
  // The directory and every one above it (std::invalid_argument for a name
  // that is no directory's).
  void AddDirectory(std::string_view path);
  // Every directory above a canonical name.
  void AddDirectoriesAbove(const std::string& canonical);
  // Sets the current directory of its drive, e.g. "C:\DOCS" (created).
  void SetCurrentDirectory(std::string_view path);
  // A drive's root or a directory of the disk, by canonical name.
  bool IsDirectory(const std::string& canonical) const;
  // The canonical name of the directory that holds a canonical name.
  static std::string ParentOf(const std::string& canonical);
  char CurrentDrive() const { return currentDrive_; }

  // Function 47h: the current directory of a drive (0 = current) without
  // drive and leading backslash.
  pc::DosError CurrentDirectory(uint8_t drive, char* out64) const;
  // Function 60h.
  pc::DosError TrueName(const char* path, char* out128) const;

 private:
  char currentDrive_ = 'C';
  std::map<char, std::string> currentDirs_;  // drive -> "" or "DOCS\SUB"
  std::map<std::string, bool> directories_;  // canonical "C:\DOCS"
};

}  // namespace sim
