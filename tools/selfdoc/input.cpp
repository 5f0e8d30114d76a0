// Input in the form it comes: gzip unpacked, byte order marks and UTF-16
// decoded, other encodings converted through iconv, binary data refused.
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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

// Every member of a gzip file, one after the other (as gzip -d writes them).
std::string Gunzip(std::string_view bytes, const PackOptions& options) {
  std::string out;
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    throw InputError(options, "cannot start gzip decoding");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buffer[1 << 16];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    int rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (rc == Z_STREAM_END) {
      if (z.avail_in == 0 ||
          !IsGzip(std::string_view(reinterpret_cast<const char*>(z.next_in), z.avail_in)))
        break;
      inflateReset(&z);
      continue;
    }
    if (rc != Z_OK) {
      inflateEnd(&z);
      throw InputError(options,
                       rc == Z_BUF_ERROR ? "the gzip data is cut off" : "the gzip data is damaged");
    }
  }
  inflateEnd(&z);
  return out;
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
  std::string unpacked;
  if (IsGzip(bytes)) {
    unpacked = Gunzip(bytes, options);
    bytes = unpacked;
  }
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

std::string ReadableText(std::string_view bytes, const PackOptions& options) {
  // Plain UTF-8 or code page 437 reads as it is; checking it is left to
  // packing.
  const bool converted = !options.encoding.empty() && !IsUtf8Name(options.encoding);
  if (!IsGzip(bytes) && !converted && !StartsWith(bytes, "\xFF\xFE") &&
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
