// The simulated PC's DOS files and devices: the files of the simulated
// disk, handles, injected faults, the critical-error interrupt, and the
// functions 3Ch-3Fh, 40h and 42h.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "platform/sim/machine.h"

namespace sim {

namespace {

using pc::DosError;

constexpr uint32_t kMaxFileBytes = 64u << 20;

bool HasWildcard(const std::string& s) { return s.find_first_of("?*") != std::string::npos; }

// Whether a fault numbered from `at` on, `repeat` times (0 = for ever),
// fires on call number n.
bool Fires(uint32_t at, uint32_t repeat, uint32_t n) {
  if (at == 0 || n < at) return false;
  return repeat == 0 || n - at < repeat;
}

}  // namespace

// ---- Files of the simulated disk -------------------------------------------

void Machine::AddFile(std::string_view path, std::string_view contents, uint8_t attribute) {
  std::string s(path);
  names_.AddDrive(s);
  DosPath p = names_.Resolve(s);
  if (p.error != DosError::None || p.device || p.canonical.size() <= 3) {
    throw std::invalid_argument("bad simulated file name: " + s);
  }
  names_.AddDirectoriesAbove(p.canonical);
  files_[p.canonical] = File{std::string(contents), attribute};
}

bool Machine::HasFile(std::string_view path) const {
  DosPath p = names_.Resolve(path);
  return p.error == DosError::None && files_.count(p.canonical) != 0;
}

std::string Machine::FileContents(std::string_view path) const {
  DosPath p = names_.Resolve(path);
  auto it = files_.find(p.canonical);
  return it == files_.end() ? std::string() : it->second.data;
}

uint8_t Machine::FileAttribute(std::string_view path) const {
  DosPath p = names_.Resolve(path);
  auto it = files_.find(p.canonical);
  return it == files_.end() ? 0 : it->second.attribute;
}

void Machine::RemoveFile(std::string_view path) {
  DosPath p = names_.Resolve(path);
  files_.erase(p.canonical);
}

std::vector<std::string> Machine::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) names.push_back(name);
  return names;
}

size_t Machine::OpenHandleCount() const {
  return static_cast<size_t>(std::count_if(std::begin(handles_), std::end(handles_),
                                           [](const Handle& h) { return h.kind != HandleKind::Free; }));
}

// ---- Faults ----------------------------------------------------------------

void Machine::SetFaults(std::string_view path, const FileFaults& faults) {
  DosPath p = names_.Resolve(path);
  if (p.error != DosError::None) throw std::invalid_argument("bad simulated file name: " + std::string(path));
  faults_[FaultKey(p)] = FaultState{faults, 0, 0, 0};
}

// Files by canonical name; devices by device name, whatever drive or
// directory they were named in.
std::string Machine::FaultKey(const DosPath& p) { return p.device ? p.deviceName : p.canonical; }

Machine::FaultState* Machine::FaultsFor(const std::string& canonical) {
  auto it = faults_.find(canonical);
  return it == faults_.end() ? nullptr : &it->second;
}

// ---- Critical-error interrupt ----------------------------------------------

// DOS calls INT 24h with AH bit 0 set for a write and the error in DI
// (02h: drive not ready); the handler answers in AL: 0 ignore, 1 retry,
// 2 abort, 3 fail. Only "ignore" lets the call go on; every other answer
// ends it with error 83 (the simulated drive never becomes ready, and the
// program under test never asks for an abort).
bool Machine::RaiseCriticalError(bool writing) {
  Registers r;
  r.ax = writing ? 0x0100 : 0x0000;
  r.di = 0x0002;
  Interrupt(0x24, r);
  return r.al() == 0;
}

// ---- Handles ---------------------------------------------------------------

Machine::Handle* Machine::HandleAt(uint16_t handle) {
  if (handle >= kHandleCount || handles_[handle].kind == HandleKind::Free) return nullptr;
  return &handles_[handle];
}

int Machine::FreeHandle() const {
  for (int i = 0; i < kHandleCount; ++i) {
    if (handles_[i].kind == HandleKind::Free) return i;
  }
  return -1;
}

bool Machine::IsConsole(uint16_t handle) {
  const Handle* h = HandleAt(handle);
  return h != nullptr && (h->kind == HandleKind::Stdin || h->kind == HandleKind::Stdout ||
                          h->kind == HandleKind::Stderr || h->kind == HandleKind::Con);
}

DosError Machine::OpenPath(const DosPath& p, uint8_t mode, uint16_t& handle) {
  int h = FreeHandle();
  if (h < 0) return DosError::TooManyOpenFiles;
  Handle& slot = handles_[h];
  slot = Handle{};
  slot.mode = mode;
  if (p.device) {
    slot.name = p.deviceName;
    if (p.deviceName == "CON") slot.kind = HandleKind::Con;
    else if (p.deviceName == "NUL") slot.kind = HandleKind::Nul;
    else if (p.deviceName == "PRN") slot.kind = HandleKind::Printer;
    else slot.kind = HandleKind::Device;
  } else {
    slot.kind = HandleKind::File;
    slot.name = p.canonical;
  }
  handle = static_cast<uint16_t>(h);
  return DosError::None;
}

// ---- Functions -------------------------------------------------------------

DosError Machine::DosOpen(const char* path, uint8_t mode, uint16_t& handle) {
  DosPath p = names_.Resolve(path);
  if (p.error != DosError::None) return p.error == DosError::InvalidDrive ? DosError::PathNotFound : p.error;
  if (FaultState* f = FaultsFor(FaultKey(p)); f != nullptr && f->faults.openError != DosError::None) {
    return f->faults.openError;
  }
  const uint8_t access = mode & 0x07;
  if (access > 2) return DosError::InvalidAccessCode;
  if (p.device) return OpenPath(p, access, handle);
  if (HasWildcard(p.canonical)) return DosError::FileNotFound;
  auto it = files_.find(p.canonical);
  if (it == files_.end()) {
    if (names_.IsDirectory(p.canonical)) return DosError::AccessDenied;
    return names_.IsDirectory(DosNames::ParentOf(p.canonical)) ? DosError::FileNotFound : DosError::PathNotFound;
  }
  if (access != 0 && (it->second.attribute & 0x01) != 0) return DosError::AccessDenied;
  return OpenPath(p, access, handle);
}

DosError Machine::DosCreate(const char* path, uint16_t attribute, uint16_t& handle) {
  DosPath p = names_.Resolve(path);
  if (p.error != DosError::None) return p.error == DosError::InvalidDrive ? DosError::PathNotFound : p.error;
  if (FaultState* f = FaultsFor(FaultKey(p)); f != nullptr && f->faults.openError != DosError::None) {
    return f->faults.openError;
  }
  if (FaultState* f = FaultsFor(FaultKey(p)); f != nullptr && f->faults.criticalCreate) {
    if (!RaiseCriticalError(true)) return DosError::FailOnCriticalError;
    return OpenPath(names_.Resolve("NUL"), 2, handle);
  }
  if (p.device) return OpenPath(p, 2, handle);
  if (HasWildcard(p.canonical)) return DosError::PathNotFound;
  if (names_.IsDirectory(p.canonical)) return DosError::AccessDenied;
  if (!names_.IsDirectory(DosNames::ParentOf(p.canonical))) return DosError::PathNotFound;
  auto it = files_.find(p.canonical);
  if (it != files_.end() && (it->second.attribute & 0x01) != 0) return DosError::AccessDenied;
  if (FreeHandle() < 0) return DosError::TooManyOpenFiles;
  files_[p.canonical] = File{std::string(), static_cast<uint8_t>(attribute & 0x27)};
  return OpenPath(p, 2, handle);
}

DosError Machine::DosClose(uint16_t handle) {
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  *h = Handle{};
  return DosError::None;
}

DosError Machine::ReadBytes(uint16_t handle, uint16_t count, std::string& data, uint16_t& got) {
  ++counters_.readCalls;
  data.clear();
  got = 0;
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (h->mode == 1) return DosError::AccessDenied;
  FaultState* f = FaultsFor(h->name);
  uint16_t limit = count;
  if (f != nullptr) {
    uint32_t n = ++f->reads;
    if (Fires(f->faults.criticalReadAt, f->faults.criticalReadRepeat, n)) {
      if (!RaiseCriticalError(false)) return DosError::FailOnCriticalError;
      // "Ignore": DOS reports the transfer as done and hands over what its
      // sector buffer held, which is not these bytes of the file: here the
      // file's first bytes (FreeDOS gave an earlier sector of the file).
      got = count;
      if (h->kind == HandleKind::File) {
        const std::string& stale = files_[h->name].data;
        data.assign(stale, 0, std::min<size_t>(count, stale.size()));
      }
      if (h->kind == HandleKind::File) h->position += count;
      return DosError::None;
    }
    if (Fires(f->faults.readErrorAt, f->faults.readErrorRepeat, n)) return f->faults.readError;
    if (f->faults.maxBytesPerRead != 0) limit = std::min(limit, f->faults.maxBytesPerRead);
  }
  if (h->kind != HandleKind::File) return DosError::None;  // devices and stdin: end of input
  const std::string& file = files_[h->name].data;
  if (h->position < file.size()) {
    size_t n = std::min<size_t>(limit, file.size() - h->position);
    data.assign(file, h->position, n);
  }
  h->position += static_cast<uint32_t>(data.size());
  got = static_cast<uint16_t>(data.size());
  counters_.bytesRead += data.size();
  return DosError::None;
}

// CX bytes into the program's near buffer, or into far memory at DS:DX.
DosError Machine::DosRead(uint16_t handle, Registers& r, uint16_t& got) {
  std::string data;
  DosError err = ReadBytes(handle, r.cx, data, got);
  if (r.nearOut != nullptr) {
    if (!data.empty()) std::memcpy(r.nearOut, data.data(), data.size());
    return err;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    memory_[Linear(r.ds, static_cast<uint16_t>(r.dx + i))] = static_cast<uint8_t>(data[i]);
  }
  return err;
}

DosError Machine::DosWrite(uint16_t handle, const void* src, uint16_t count, uint16_t& written) {
  ++counters_.writeCalls;
  written = 0;
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (h->mode == 0) return DosError::AccessDenied;
  FaultState* f = FaultsFor(h->name);
  uint32_t allowed = count;
  if (f != nullptr) {
    uint32_t n = ++f->writes;
    if (Fires(f->faults.criticalWriteAt, f->faults.criticalWriteRepeat, n)) {
      if (!RaiseCriticalError(true)) return DosError::FailOnCriticalError;
      written = count;  // "ignore": reported as written, nothing stored
      if (h->kind == HandleKind::File) h->position += count;
      return DosError::None;
    }
    if (Fires(f->faults.writeErrorAt, f->faults.writeErrorRepeat, n)) return f->faults.writeError;
    if (f->faults.diskFullAfter >= 0) {
      int64_t room = std::max<int64_t>(0, f->faults.diskFullAfter - f->written);
      allowed = static_cast<uint32_t>(std::min<int64_t>(allowed, room));
    }
  }
  const char* bytes = static_cast<const char*>(src);
  switch (h->kind) {
    case HandleKind::Stdout:
    case HandleKind::Stdin:  // handle 0 is the console opened for both
    case HandleKind::Con:
      stdout_.append(bytes, allowed);
      break;
    case HandleKind::Printer:
      printer_.append(bytes, allowed);
      break;
    case HandleKind::Device:
      deviceOutput_[h->name].append(bytes, allowed);
      break;
    case HandleKind::Stderr:  // no test reads it: discarded
    case HandleKind::Nul:
      break;
    case HandleKind::File: {
      std::string& file = files_[h->name].data;
      if (count == 0) {
        // A write of no bytes sets the file's end at the position.
        if (h->position <= kMaxFileBytes) file.resize(h->position, '\0');
        return DosError::None;
      }
      if (h->position >= kMaxFileBytes) {
        allowed = 0;
      } else {
        allowed = std::min<uint32_t>(allowed, kMaxFileBytes - h->position);
      }
      if (allowed != 0) {
        if (file.size() < h->position) file.resize(h->position, '\0');
        file.replace(h->position, std::min<size_t>(allowed, file.size() - h->position), bytes, allowed);
        h->position += allowed;
      }
      break;
    }
    case HandleKind::Free:
      break;
  }
  if (f != nullptr) f->written += allowed;
  counters_.bytesWritten += allowed;
  written = static_cast<uint16_t>(allowed);
  return DosError::None;
}

DosError Machine::DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos) {
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (whence > 2) return DosError::InvalidFunction;
  if (h->kind != HandleKind::File) {
    pos = 0;
    return DosError::None;
  }
  uint32_t base = 0;
  if (whence == 1) base = h->position;
  if (whence == 2) base = static_cast<uint32_t>(files_[h->name].data.size());
  // CX:DX is added with 32-bit wrap-around: a negative offset moves back.
  h->position = base + offset;
  pos = h->position;
  return DosError::None;
}

}  // namespace sim
