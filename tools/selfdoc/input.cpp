// Input in the form it comes: gzip, xz and bzip2 unpacked, archives refused,
// byte order marks and UTF-16 decoded, other encodings converted through
// iconv, binary data refused.
#include <bzlib.h>
#include <iconv.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "internal.h"

namespace selfdoc {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

BuildError InputError(const PackOptions& options, const std::string& what) {
  return BuildError(options.sourceName + ": " + what);
}

bool IsGzip(std::string_view bytes) { return StartsWith(bytes, "\x1F\x8B"); }
bool IsXz(std::string_view bytes) {
  return StartsWith(bytes, std::string_view("\xFD\x37zXZ\0", 6));
}
// "BZh", the block size 1-9, then a block's or the stream end's magic.
bool IsBzip2(std::string_view bytes) {
  return bytes.size() >= 10 && StartsWith(bytes, "BZh") && bytes[3] >= '1' && bytes[3] <= '9' &&
         (bytes.substr(4, 6) == "\x31\x41\x59\x26\x53\x59" ||
          bytes.substr(4, 6) == "\x17\x72\x45\x38\x50\x90");
}

// The archive whose magic the bytes start with, or nullptr.
const char* ArchiveForm(std::string_view bytes) {
  if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06") ||
      StartsWith(bytes, "PK\x07\x08"))
    return "a ZIP archive";
  // POSIX "ustar\0" and the older GNU "ustar  \0" in the first header.
  if (bytes.size() >= 512 && bytes.substr(257, 5) == "ustar") return "a tar archive";
  if (StartsWith(bytes, "7z\xBC\xAF\x27\x1C")) return "a 7z archive";
  if (StartsWith(bytes, "Rar!\x1A\x07")) return "a RAR archive";
  return nullptr;
}

// What a decompressor writes, refused as soon as it passes the most text a
// document can come from (the cap plain input has), so that a small file
// that unpacks to gigabytes costs neither the memory nor the time.
class UnpackedText {
 public:
  UnpackedText(const PackOptions& options, const char* form, uint64_t limit)
      : options_(options), form_(form), limit_(limit) {}

  char* buffer() { return buffer_; }
  static constexpr size_t kBuffer = 1 << 16;

  void Append(size_t n) {
    if (out_.size() + n > limit_) {
      throw InputError(
          options_, std::string("more text than a document can hold once unpacked from ") + form_ +
                        " (at most " + ByteCount(limit_) + ")");
    }
    out_.append(buffer_, n);
  }
  [[noreturn]] void Fail(const char* what) const {
    throw InputError(options_, std::string("the ") + form_ + " data " + what);
  }
  std::string Take() { return std::move(out_); }

 private:
  const PackOptions& options_;
  const char* form_;
  uint64_t limit_;
  std::string out_;
  char buffer_[kBuffer];
};

// Every member of a gzip file, one after the other (as gzip -d writes them).
std::string Gunzip(std::string_view bytes, const PackOptions& options, uint64_t limit) {
  auto out = std::make_unique<UnpackedText>(options, "gzip", limit);
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) out->Fail("cannot be decoded (zlib did not start)");
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(out->buffer());
    z.avail_out = UnpackedText::kBuffer;
    int rc = inflate(&z, Z_NO_FLUSH);
    out->Append(UnpackedText::kBuffer - z.avail_out);
    if (rc == Z_STREAM_END) {
      if (z.avail_in == 0 ||
          !IsGzip(std::string_view(reinterpret_cast<const char*>(z.next_in), z.avail_in)))
        break;
      inflateReset(&z);
      continue;
    }
    if (rc != Z_OK) out->Fail(rc == Z_BUF_ERROR ? "is cut off" : "is damaged");
  }
  return out->Take();
}

// The streams of an xz file, one after the other. The decoder's memory is
// bounded: every preset xz writes needs at most 65 MiB.
std::string Unxz(std::string_view bytes, const PackOptions& options, uint64_t limit) {
  auto out = std::make_unique<UnpackedText>(options, "xz", limit);
  constexpr uint64_t kDecoderMemory = uint64_t{256} << 20;
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&z, kDecoderMemory, LZMA_CONCATENATED) != LZMA_OK)
    out->Fail("cannot be decoded (liblzma did not start)");
  struct End {
    lzma_stream& z;
    ~End() { lzma_end(&z); }
  } end{z};
  z.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
  z.avail_in = bytes.size();
  for (;;) {
    z.next_out = reinterpret_cast<uint8_t*>(out->buffer());
    z.avail_out = UnpackedText::kBuffer;
    lzma_ret rc = lzma_code(&z, LZMA_FINISH);
    out->Append(UnpackedText::kBuffer - z.avail_out);
    if (rc == LZMA_STREAM_END) break;
    if (rc == LZMA_OK) continue;
    if (rc == LZMA_MEMLIMIT_ERROR) out->Fail("needs more than 256 MiB to be unpacked");
    out->Fail(rc == LZMA_BUF_ERROR ? "is cut off" : "is damaged");
  }
  return out->Take();
}

// The streams of a bzip2 file, one after the other (as bzip2 -d reads them).
std::string Bunzip2(std::string_view bytes, const PackOptions& options, uint64_t limit) {
  auto out = std::make_unique<UnpackedText>(options, "bzip2", limit);
  for (;;) {
    bz_stream z{};
    if (BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK)
      out->Fail("cannot be decoded (libbz2 did not start)");
    struct End {
      bz_stream& z;
      ~End() { BZ2_bzDecompressEnd(&z); }
    } end{z};
    z.next_in = const_cast<char*>(bytes.data());
    z.avail_in = static_cast<unsigned>(std::min<size_t>(bytes.size(), UINT32_MAX));
    int rc = BZ_OK;
    while (rc == BZ_OK) {
      z.next_out = out->buffer();
      z.avail_out = UnpackedText::kBuffer;
      rc = BZ2_bzDecompress(&z);
      const size_t made = UnpackedText::kBuffer - z.avail_out;
      out->Append(made);
      // All input taken and nothing more coming: the stream ends early.
      if (rc == BZ_OK && z.avail_in == 0 && made == 0) out->Fail("is cut off");
    }
    if (rc != BZ_STREAM_END) out->Fail("is damaged");
    bytes.remove_prefix(bytes.size() - z.avail_in);
    if (!IsBzip2(bytes)) break;
  }
  return out->Take();
}

uint32_t LineOfOffset(std::string_view bytes, size_t offset) {
  uint32_t line = 1;
  for (size_t i = 0; i < offset && i < bytes.size(); ++i) line += bytes[i] == '\n';
  return line;
}

// The bytes in the named encoding, as UTF-8.
std::string Convert(std::string_view bytes, const std::string& encoding,
                    const PackOptions& options) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw InputError(options,
                     "unknown encoding \"" + encoding + "\" (iconv --list names those known)");
  }
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t used = 0;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    used = static_cast<size_t>(dst - out.data());
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    int error = errno;
    iconv_close(cd);
    size_t offset = bytes.size() - inLeft;
    throw InputError(
        options,
        "line " + std::to_string(LineOfOffset(bytes, offset)) + ": " +
            (error == EINVAL ? "the text ends inside a character of " + encoding
                             : "byte " + std::to_string(offset + 1) + " is not " + encoding));
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

bool IsCp437Name(std::string encoding) {
  for (char& c : encoding) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return encoding == "CP437" || encoding == "IBM437" || encoding == "437" || encoding == "CP-437";
}

bool IsUtf8Name(std::string encoding) {
  for (char& c : encoding) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return encoding == "UTF-8" || encoding == "UTF8";
}

// UTF-16 without a byte order mark: ASCII text has a NUL in every other byte.
const char* Utf16Without(std::string_view bytes) {
  size_t evenNul = 0, oddNul = 0, n = std::min<size_t>(bytes.size(), 4096) & ~size_t{1};
  for (size_t i = 0; i < n; i += 2) {
    evenNul += bytes[i] == '\0';
    oddNul += bytes[i + 1] == '\0';
  }
  if (n >= 4 && oddNul * 10 >= n / 2 * 8 && evenNul == 0) return "UTF-16LE";
  if (n >= 4 && evenNul * 10 >= n / 2 * 8 && oddNul == 0) return "UTF-16BE";
  return nullptr;
}

// Text holds no NUL bytes and only now and then a control byte other than
// tab, line and page breaks, backspace (overstrike) and escape (colours).
void RefuseBinary(std::string_view text, std::string_view original, const PackOptions& options) {
  if (const char* form = Utf16Without(original)) {
    throw InputError(
        options,
        std::string("looks like UTF-16 without a byte order mark (use --encoding ") + form + ")");
  }
  if (std::memchr(text.data(), '\0', text.size())) {
    throw InputError(options, "holds NUL bytes: binary data, not text");
  }
  static constexpr std::array<uint8_t, 256> kBinary = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 1; b < 0x20; ++b) t[static_cast<size_t>(b)] = 1;
    for (uint8_t b : {'\t', '\n', '\r', '\f', '\b', '\x1B'}) t[b] = 0;
    return t;
  }();
  size_t controls = 0;
  for (char c : text) controls += kBinary[static_cast<uint8_t>(c)];
  if (controls >= 8 && controls * 100 > text.size()) {
    throw InputError(options, std::to_string(controls) + " control bytes: binary data, not text");
  }
}

}  // namespace

bool LooksLikeCp437(std::string_view bytes) {
  auto high = [](uint8_t b) { return b >= 0x80; };
  auto letterOrHigh = [&](uint8_t b) {
    return high(b) || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  };
  auto box = [](uint8_t b) { return b >= 0xB0 && b <= 0xDF; };
  size_t cp437 = 0, other = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (!high(b)) continue;
    // A text that is UTF-8 but for a few bytes: its UTF-8 characters say
    // nothing about the others.
    size_t next = i;
    if (DecodeUtf8(bytes, next) >= 0) {
      i = next - 1;
      continue;
    }
    const uint8_t prev = i > 0 ? static_cast<uint8_t>(bytes[i - 1]) : ' ';
    const uint8_t after = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : ' ';
    // Box drawing comes in runs; the code page's accented letters (80h-A5h)
    // sit inside words, where Windows-1252 has its quotes beside blanks.
    if (box(b) && (box(prev) || box(after)))
      ++cp437;
    else if (b <= 0xA5 && b != 0x92 && letterOrHigh(prev) && letterOrHigh(after))
      ++cp437;
    else
      ++other;
  }
  return cp437 > 0 && cp437 >= other;
}

std::string DecodeInput(std::string_view bytes, const PackOptions& options, PackReport* report,
                        bool* cp437) {
  *cp437 = options.inputCp437 || IsCp437Name(options.encoding);
  std::string text;
  if (*cp437) {
    text.assign(bytes);
    RefuseBinary(text, bytes, options);
    bool anyHigh = std::any_of(text.begin(), text.end(),
                               [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    if (report && anyHigh && !LooksLikeCp437(text)) {
      report->warnings.push_back(
          options.sourceName +
          ": does not look like code page 437 text (for Latin-1 or Windows-1252"
          " use --encoding latin1 or --encoding windows-1252)");
    }
    return text;
  }
  if (!options.encoding.empty() && !IsUtf8Name(options.encoding)) {
    text = Convert(bytes, options.encoding, options);
  } else if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4))) {
    text = Convert(bytes.substr(4), "UTF-32LE", options);
  } else if (StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
    text = Convert(bytes.substr(4), "UTF-32BE", options);
  } else if (StartsWith(bytes, "\xFF\xFE")) {
    text = Convert(bytes.substr(2), "UTF-16LE", options);
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    text = Convert(bytes.substr(2), "UTF-16BE", options);
  } else {
    text.assign(StartsWith(bytes, "\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    RefuseBinary(text, bytes, options);
    return text;
  }
  if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
  RefuseBinary(text, text, options);
  return text;
}

bool UnpackInput(std::string_view bytes, const PackOptions& options, std::string& out,
                 uint64_t limit) {
  const char* form = IsGzip(bytes)    ? "gzip"
                     : IsXz(bytes)    ? "xz"
                     : IsBzip2(bytes) ? "bzip2"
                                      : nullptr;
  if (form != nullptr) {
    out = form[0] == 'g'   ? Gunzip(bytes, options, limit)
          : form[0] == 'x' ? Unxz(bytes, options, limit)
                           : Bunzip2(bytes, options, limit);
    bytes = out;
  }
  if (const char* archive = ArchiveForm(bytes)) {
    throw InputError(options, std::string("is ") + archive +
                                  (form ? std::string(" inside ") + form : "") +
                                  ", not a text (unpack it and pack the texts in it)");
  }
  return form != nullptr;
}

std::string ReadableText(std::string_view bytes, const PackOptions& options) {
  std::string unpacked;
  const bool wasPacked = UnpackInput(bytes, options, unpacked);
  if (wasPacked) bytes = unpacked;
  // Plain UTF-8 or code page 437 reads as it is; checking it is left to
  // packing.
  const bool converted = !options.encoding.empty() && !IsUtf8Name(options.encoding);
  if (!wasPacked && !converted && !StartsWith(bytes, "\xFF\xFE") &&
      !StartsWith(bytes, "\xFE\xFF") && !StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
    return std::string(bytes);
  }
  bool cp437 = false;
  return DecodeInput(bytes, options, nullptr, &cp437);
}

void CheckEncoding(const std::string& encoding) {
  if (encoding.empty() || IsCp437Name(encoding) || IsUtf8Name(encoding)) return;
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw BuildError("--encoding: unknown encoding \"" + encoding +
                     "\" (iconv --list names those known)");
  }
  iconv_close(cd);
}

}  // namespace selfdoc
