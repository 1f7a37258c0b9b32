/*
 * Turns RGBA pixels into a PNG file using only the standard library. Each pixel row is first run
 * through the filter expected to compress best; the filtered rows become one zlib stream, made of
 * a single deflate block with the fixed codes and a checksum of the uncompressed bytes. That
 * stream goes into one data chunk between the header and end chunks, each with its own length and
 * CRC. The file is opened only after the whole image has been encoded in memory.
 */
#include "tools/icon/png.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace icon {
namespace {

// ---- deflate with the fixed Huffman codes (RFC 1951, 3.2.6)

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // The low `count` bits of `value`, least significant first.
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      // Bytes fill from the low end: the two calls that open a block, `bits(1, 1)` and `bits(1,
      // 2)`, leave 0b011 here, with three bits taken.
      if ((value >> i) & 1) current_ |= static_cast<uint8_t>(1u << filled_);
      if (++filled_ == 8) flushByte();
    }
  }
  // A Huffman code, most significant bit first.
  void code(uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) bits((value >> i) & 1, 1);
  }
  void finish() {
    if (filled_ > 0) flushByte();
  }

 private:
  void flushByte() {
    out_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint8_t current_ = 0;
  int filled_ = 0;
};

// Four ranges, each a run of consecutive codes from its own start: literal 200 is 0x190 + 56 =
// 0x1c8 in 9 bits, and the end mark 256 is seven zero bits.
void literalOrLength(BitWriter& w, int symbol) {
  if (symbol < 144)
    w.code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.code(symbol - 256, 7);
  else
    w.code(0xc0 + symbol - 280, 8);
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Length 20 falls in the entry for 19: symbol 269 and an extra 1 in two bits. Distance 100 falls
// under 97: code 13 and an extra 3 in five bits. Searching from the top gives 258 its own entry.
// Lengths below 3 or distances below 1 would run off the front of the tables.
void match(BitWriter& w, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  literalOrLength(w, 257 + l);
  w.bits(length - kLengthBase[l], kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.code(d, 5);
  w.bits(distance - kDistanceBase[d], kDistanceExtra[d]);
}

std::vector<uint8_t> deflateFixed(const std::vector<uint8_t>& data) {
  constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 128;
  constexpr int kHashBits = 15;
  std::vector<uint8_t> out;
  BitWriter w(out);
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // fixed codes

  const int n = static_cast<int>(data.size());
  // `head` holds the newest position for each hash and `previous` the one before it with the same
  // hash; -1 ends a chain.
  std::vector<int> head(1 << kHashBits, -1), previous(static_cast<size_t>(n), -1);
  auto hash = [&](int i) {
    const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    return static_cast<int>((v * 2654435761u) >> (32 - kHashBits));
  };
  auto remember = [&](int i) {
    // The hash reads three bytes, so the last two positions are never entered.
    if (i + kMinMatch > n) return;
    const int h = hash(i);
    previous[i] = head[h];
    head[h] = i;
  };

  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      const int limit = std::min(kMaxMatch, n - i);
      int chain = kMaxChain;
      // Candidates come newest first, so distances only grow and the window test can end the walk.
      // The chain limit bounds the time on repetitive data. A match may run into the bytes it is
      // producing: "aaaaa" is one literal, then length 4 at distance 1.
      for (int j = head[hash(i)]; j >= 0 && i - j <= kWindow && chain-- > 0; j = previous[j]) {
        int length = 0;
        while (length < limit && data[j + length] == data[i + length]) ++length;
        // Strictly longer, so among equal lengths the nearest wins, which never needs more
        // distance bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - j;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      match(w, bestLength, bestDistance);
      // The positions inside the match are entered too, so that a later match can start at one of
      // them.
      for (int k = 0; k < bestLength; ++k) remember(i + k);
      i += bestLength;
    } else {
      literalOrLength(w, data[i]);
      remember(i);
      ++i;
    }
  }
  // Written for empty input as well, which comes out as the two bytes 0x03 0x00.
  literalOrLength(w, 256);  // end of block
  w.finish();
  return out;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void bigEndian(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                         static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

// The length counts the body alone, while the CRC covers the type and the body.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  bigEndian(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  bigEndian(out, crc32(out.data() + start, out.size() - start));
}

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // The order of ties is fixed by the format: left, above, then upper left. With 10, 20 and 15, p
  // is 15 and c wins.
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each row behind the filter that leaves the smallest sum of (signed) bytes, the usual
// rule of thumb for what compresses best.
std::vector<uint8_t> filtered(int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> out;
  out.reserve((stride + 1) * height);
  std::vector<uint8_t> candidate(stride), best(stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + y * stride;
    const uint8_t* up = y > 0 ? row - stride : nullptr;
    long bestScore = -1;
    uint8_t bestFilter = 0;
    for (uint8_t filter = 0; filter < 5; ++filter) {
      long score = 0;
      for (size_t i = 0; i < stride; ++i) {
        // The neighbours are one pixel, four bytes, away; outside the image they count as 0. They
        // are the raw bytes, not the filtered ones, which is what a decoder has rebuilt by then.
        const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
        const int predicted = filter == 0   ? 0
                              : filter == 1 ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                                            : paeth(a, b, c);
        // Wraps modulo 256: 3 - 5 is stored as 254 and scored as 2.
        candidate[i] = static_cast<uint8_t>(row[i] - predicted);
        score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
      }
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestFilter = filter;
        best.swap(candidate);
      }
    }
    out.push_back(bestFilter);
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, no dictionary
  const std::vector<uint8_t> body = deflateFixed(data);
  out.insert(out.end(), body.begin(), body.end());
  bigEndian(out, adler32(data));
  return out;
}

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  bigEndian(header, static_cast<uint32_t>(width));
  bigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", zlibCompress(filtered(width, height, rgba)));
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  const std::vector<uint8_t> png = encodePng(width, height, rgba);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file)
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffer, so a write that fails this late still shows in the stream state.
  if (file) file.close();
  if (!file) {
    error = "cannot write " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace icon
