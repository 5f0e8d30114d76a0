// Reading a document back for info and unpack. Unlike the viewer, which
// trusts the writer, this checks every position and length against the
// file before it touches the bytes, so a damaged file gives one message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "document/line_expand.h"
#include "internal.h"

namespace selfdoc {
namespace {

[[noreturn]] void Damaged(const std::string& what) {
  throw BuildError("damaged document: " + what);
}

std::string PageName(size_t p) { return "page " + std::to_string(p + 1); }

}  // namespace

DocumentContents ReadDocument(uint64_t size, const ReadAt& readAt) {
  if (size < format::kTrailerSize) {
    throw BuildError("not a document: the file is " + ByteCount(size) +
                     " long, shorter than a document trailer (112 bytes)");
  }
  const uint64_t trailerOffset = size - format::kTrailerSize;
  uint8_t raw[format::kTrailerSize];
  readAt(trailerOffset, sizeof raw, raw);
  DocumentContents doc;
  DocumentTrailer& t = doc.trailer;
  DecodeTrailer(raw, t);
  if (t.Signature != format::kSignature) {
    throw BuildError("not a document: the file does not end in a document trailer");
  }
  if (t.PageCount < 1 || t.PageCount > format::kMaxPages) {
    Damaged("page count " + std::to_string(t.PageCount) + " is outside 1.." +
            std::to_string(format::kMaxPages));
  }
  if (t.LinesPerPage < 1) Damaged("lines per page is 0");
  if (t.LinesPerPage > format::kMaxViewerLinesPerPage) {
    // The viewer would lay the pages out with fewer lines than stored.
    Damaged("lines per page " + std::to_string(t.LinesPerPage) +
            " is more than the viewer numbers (" + std::to_string(format::kMaxViewerLinesPerPage) +
            ")");
  }
  const uint64_t indexBytes = uint64_t{t.PageCount} * format::kIndexEntrySize;
  const uint64_t indexStart = t.IndexPosition - uint64_t{1};
  if (t.IndexPosition < 1 || indexStart + indexBytes > trailerOffset) {
    Damaged("the page index (position " + std::to_string(t.IndexPosition) + ", " +
            ByteCount(indexBytes) + ") does not lie between the file's start and its trailer");
  }
  std::vector<uint8_t> index(indexBytes);
  readAt(indexStart, index.size(), index.data());
  uint64_t firstByte = indexStart;
  doc.index.resize(t.PageCount);
  doc.pages.resize(t.PageCount);
  doc.rooms.resize(t.PageCount);
  auto where = [&](size_t p) {
    const PageIndexEntry& e = doc.index[p];
    return PageName(p) + "'s block (position " + std::to_string(e.BlockPosition) + ", " +
           ByteCount(e.BlockLength) + ")";
  };
  // Every block where it can be, before any is read.
  std::vector<size_t> stored;  // the pages whose blocks hold bytes
  for (size_t p = 0; p < t.PageCount; ++p) {
    PageIndexEntry& e = doc.index[p];
    DecodeIndexEntry(index.data() + p * format::kIndexEntrySize, e);
    const uint64_t start = e.BlockPosition - uint64_t{1};
    const uint64_t end = start + e.BlockLength;
    if (e.BlockPosition < 1) Damaged(where(p) + " starts before the file");
    if (end > size) Damaged(where(p) + " runs past the end of the file (" + ByteCount(size) + ")");
    if (end > trailerOffset)
      Damaged(where(p) + " overlaps the trailer (the file's last 112 bytes)");
    if (start < indexStart + indexBytes && end > indexStart) {
      Damaged(where(p) + " overlaps the page index (position " + std::to_string(t.IndexPosition) +
              ", " + ByteCount(indexBytes) + ")");
    }
    if (start < firstByte) firstByte = start;
    if (e.BlockLength > 0) stored.push_back(p);
  }
  // Blocks that share bytes are refused, so that the lines read stay within
  // the file's own bytes (each stored line takes at least its length byte).
  std::stable_sort(stored.begin(), stored.end(), [&](size_t a, size_t b) {
    return doc.index[a].BlockPosition < doc.index[b].BlockPosition;
  });
  for (size_t k = 1; k < stored.size(); ++k) {
    const PageIndexEntry& before = doc.index[stored[k - 1]];
    if (doc.index[stored[k]].BlockPosition < uint64_t{before.BlockPosition} + before.BlockLength) {
      Damaged(where(std::max(stored[k - 1], stored[k])) + " shares bytes with " +
              where(std::min(stored[k - 1], stored[k])));
    }
  }
  doc.pageRoom = format::PageTextRoom(t.LinesPerPage, t.PageRoom);
  std::vector<uint8_t> block;
  std::vector<StoredLineSize> sizes;
  for (size_t p = 0; p < t.PageCount; ++p) {
    const PageIndexEntry& e = doc.index[p];
    if (e.LineCount > t.LinesPerPage) {
      Damaged(PageName(p) + " stores " + std::to_string(e.LineCount) + " lines; a page has " +
              std::to_string(t.LinesPerPage));
    }
    if (e.LineCount > e.BlockLength) {
      Damaged(PageName(p) + "'s block of " + ByteCount(e.BlockLength) + " cannot hold " +
              std::to_string(e.LineCount) + " line lengths");
    }
    block.resize(e.BlockLength);
    readAt(e.BlockPosition - uint64_t{1}, block.size(), block.data());
    uint64_t sum = e.LineCount;
    for (size_t k = 0; k < e.LineCount; ++k) sum += block[k];
    if (sum != e.BlockLength) {
      Damaged(PageName(p) + "'s line lengths add up to " + ByteCount(sum) + ", its block holds " +
              ByteCount(e.BlockLength));
    }
    Cp437Page& lines = doc.pages[p];
    lines.reserve(e.LineCount);
    sizes.clear();
    PageBlockLines blockLines(e.LineCount, e.BlockLength);
    size_t pageText = 0;
    for (uint16_t k = 1; k <= e.LineCount; ++k) {
      PageBlockLines::Span bytes = blockLines.Next(block[BlockLengthByteAt(k)]);
      std::span<const uint8_t> encoded =
          std::span<const uint8_t>(block).subspan(bytes.at, bytes.count);
      if (const char* fault = EncodedLineFault(encoded)) {
        Damaged(PageName(p) + ", line " + std::to_string(k) + ": " + fault);
      }
      const ExpandedLine& text = ExpandLine(encoded.data(), static_cast<uint16_t>(encoded.size()));
      lines.emplace_back(reinterpret_cast<const char*>(text.chars), text.length);
      sizes.push_back({block[BlockLengthByteAt(k)], text.length});
      pageText += text.length;
    }
    doc.rooms[p] = InPlaceRoom(sizes);
    // What the page takes of a half: read in place, its room; read into
    // the block buffer (nothing recorded), its text.
    const size_t needed = t.PageRoom != 0 ? doc.rooms[p] : pageText;
    if (needed > doc.pageRoom && doc.cutPage == 0) {
      doc.cutPage = p + 1;
      doc.cutPageNeeds = needed;
    }
  }
  doc.imageBytes = static_cast<uint32_t>(firstByte);
  return doc;
}

void CheckViewerShowsAll(const DocumentContents& doc) {
  if (doc.cutPage == 0) return;
  Damaged("page " + std::to_string(doc.cutPage) +
          (doc.trailer.PageRoom != 0 ? " needs " : " holds ") + std::to_string(doc.cutPageNeeds) +
          (doc.trailer.PageRoom != 0 ? " bytes" : " characters") +
          "; the viewer's page window holds " + std::to_string(doc.pageRoom) +
          " and would cut its text (selfdoc info shows the figures)");
}

DocumentContents ReadDocument(std::span<const uint8_t> file) {
  return ReadDocument(file.size(), [file](uint64_t offset, size_t size, uint8_t* out) {
    if (size > 0) std::memcpy(out, file.data() + offset, size);
  });
}

namespace {

[[noreturn]] void FileError(const std::string& path, const char* action, int error) {
  throw BuildError(path + ": cannot " + action + ": " + std::strerror(error));
}

// An open document file, closed on every way out.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : path_(path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) FileError(path, "open", errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) FileError(path, "read", errno);
    if (!S_ISREG(st.st_mode)) {
      throw BuildError(path +
                       ": not a regular file (a document is one; a device, folder or pipe is not)");
    }
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  uint64_t size() const { return size_; }
  void ReadAt(uint64_t offset, size_t size, uint8_t* out) const {
    while (size > 0) {
      ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FileError(path_, "read", errno);
      if (n == 0) throw BuildError(path_ + ": the file became shorter while it was read");
      out += n;
      size -= static_cast<size_t>(n);
      offset += static_cast<uint64_t>(n);
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

std::vector<uint8_t> ReadStandardInput() {
  std::vector<uint8_t> data;
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FileError("-", "read", errno);
    if (n == 0) return data;
    if (data.size() + static_cast<size_t>(n) > kMaxDocumentBytes) {
      throw BuildError("-: more than the largest document (" + ByteCount(kMaxDocumentBytes) + ")");
    }
    data.insert(data.end(), buffer, buffer + n);
  }
}

template <typename F>
auto NamingThePath(const std::string& path, F read) {
  try {
    return read();
  } catch (const BuildError& e) {
    std::string what = e.what();
    if (what.rfind(path + ": ", 0) == 0) throw;
    throw BuildError(path + ": " + what);
  }
}

// The document in an open file, read as ReadDocument reads: only the
// trailer, the index and the blocks it names.
DocumentContents ReadOpenDocument(const std::string& path, const OpenFile& file) {
  return NamingThePath(path, [&] {
    return ReadDocument(file.size(), [&file](uint64_t offset, size_t size, uint8_t* out) {
      file.ReadAt(offset, size, out);
    });
  });
}

}  // namespace

DocumentFile ReadDocumentFile(const std::string& path) {
  if (path == "-") {
    std::vector<uint8_t> bytes = ReadStandardInput();
    return {NamingThePath(path, [&] { return ReadDocument(bytes); }), bytes.size()};
  }
  OpenFile file(path);
  DocumentContents doc = ReadOpenDocument(path, file);
  return {std::move(doc), file.size()};
}

std::vector<uint8_t> ReadDocumentBytes(const std::string& path, DocumentContents* contents) {
  // Checked as the viewer will show it.
  auto shown = [&path](std::span<const uint8_t> bytes) {
    return NamingThePath(path, [&] {
      DocumentContents doc = ReadDocument(bytes);
      CheckViewerShowsAll(doc);
      return doc;
    });
  };
  if (path == "-") {
    std::vector<uint8_t> bytes = ReadStandardInput();
    DocumentContents doc = shown(bytes);
    if (contents != nullptr) *contents = std::move(doc);
    return bytes;
  }
  OpenFile file(path);
  if (file.size() > kMaxDocumentBytes) {
    // A file that is no document says so first; one too large to run is
    // refused without being read whole.
    ReadOpenDocument(path, file);
    throw BuildError(path + ": " + ByteCount(file.size()) + " is more than the largest document (" +
                     ByteCount(kMaxDocumentBytes) + ")");
  }
  // Read once, then checked in memory.
  std::vector<uint8_t> bytes(file.size());
  file.ReadAt(0, bytes.size(), bytes.data());
  DocumentContents doc = shown(bytes);
  if (contents != nullptr) *contents = std::move(doc);
  return bytes;
}

std::string ByteCount(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string DocumentText(const DocumentContents& doc, bool cp437) {
  std::string out;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    if (doc.pages[p].empty()) continue;
    if (p > 0 && doc.pages[p - 1].size() < doc.trailer.LinesPerPage) {
      // A form feed alone on a line adds no line when packed, so an empty
      // first line follows it on a line of its own.
      out += '\f';
      if (doc.pages[p].front().empty()) out += '\n';
    }
    for (size_t k = 0; k < doc.pages[p].size(); ++k) {
      const std::string& line = doc.pages[p][k];
      if (cp437) {
        // Tab, line feed, form feed and carriage return would read back as
        // layout, not as the glyphs the viewer shows for them.
        size_t at = line.find_first_of("\t\n\f\r");
        if (at != std::string::npos) {
          char code[8];
          std::snprintf(code, sizeof code, "%02Xh", static_cast<uint8_t>(line[at]));
          throw BuildError(PageName(p) + ", line " + std::to_string(k + 1) +
                           " holds the character " + code +
                           ", which code page 437 text cannot carry (unpack to UTF-8 instead)");
        }
        out += line;
      } else {
        out += Cp437ToUtf8(line);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace selfdoc
