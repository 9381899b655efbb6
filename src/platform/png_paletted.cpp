/*
 * Turns a 24-bit pixel image into a complete paletted PNG file. Encode runs the steps in order.
 * IndexPixels builds palette_ and one index byte per pixel in indices_. PackRows packs those
 * indices, at the bit depth chosen from the colour count, into rows_ with a zero filter byte
 * before each row. Deflate compresses rows_ into compressed_, and the IHDR, PLTE, IDAT and IEND
 * chunks are appended after the signature. The member buffers and the z_stream are reused from one
 * call to the next, so each step overwrites its buffer before use.
 */
#include "platform/png_paletted.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

// Deflate settings chosen for speed: on a step picture (640 x 480, 168
// colours) level 3 takes under half the time of the default level 6 for a
// file a third larger; rows are not filtered, which is both faster and
// smaller for palette indices.
constexpr int kDeflateLevel = 3;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Colour type 3 in IHDR: each pixel is an index into the PLTE chunk.
constexpr unsigned char kPaletteColourType = 3;

// Colour to palette index: open addressing over a table four times the
// largest palette, so that probes stay short.
class ColourTable {
 public:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
  ColourTable() { keys_.fill(kEmpty); }

  // The index of `colour`, adding it as `next` when new; -1 when new and the
  // table holds kMaxColours already.
  int Find(std::uint32_t colour, int next) {
    // The multiplied colour's top kSlotBits bits pick the first slot, and a full slot is passed by
    // stepping one slot on, wrapping at the end. With 1024 slots and at most 256 keys the table
    // never fills, so the loop always meets the colour or an empty slot.
    std::uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
    while (true) {
      if (keys_[slot] == colour) return values_[slot];
      if (keys_[slot] == kEmpty) {
        // Checked only for a new colour, so a picture of exactly 256 colours still indexes: next
        // runs from 0 to 255.
        if (next >= PalettedPngEncoder::kMaxColours) return -1;
        keys_[slot] = colour;
        values_[slot] = static_cast<unsigned char>(next);
        return next;
      }
      slot = (slot + 1) & (kSlots - 1);
    }
  }

 private:
  static constexpr int kSlotBits = 10;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;
  std::array<std::uint32_t, kSlots> keys_;
  std::array<unsigned char, kSlots> values_{};
};

// The fewest bits for the count: 3 colours take 2 bits, 17 take 8.
int BitsFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 24));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

// Appends a chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data,
              std::size_t length) {
  PutBigEndian(out, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  // The CRC covers the four type bytes and the data, read back from `out` starting at typeAt,
  // where they were just written.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(length + 4));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

PalettedPngEncoder::PalettedPngEncoder() = default;

PalettedPngEncoder::~PalettedPngEncoder() {
  // deflateEnd runs only after a successful deflateInit2, which streamReady_ records.
  if (streamReady_) deflateEnd(&stream_);
}

bool PalettedPngEncoder::IndexPixels(const PixelImage& image) {
  palette_.clear();
  indices_.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  ColourTable table;
  // The last pixel's colour and index, so that runs of one colour skip the table. kEmpty never
  // equals a masked pixel, so the first pixel always goes through Find.
  std::uint32_t lastColour = ColourTable::kEmpty;
  unsigned char lastIndex = 0;
  unsigned char* out = indices_.data();
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = image.data + static_cast<std::size_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), sizeof pixel);
      pixel &= 0xFFFFFFu;
      if (pixel != lastColour) {
        const int index = table.Find(pixel, static_cast<int>(palette_.size()));
        // Over 256 colours palette_ is left partial and Encode gives up.
        if (index < 0) return false;
        // Find returns the current size for a new colour, so palette_[i] stays the colour of index
        // i.
        if (index == static_cast<int>(palette_.size())) palette_.push_back(pixel);
        lastColour = pixel;
        lastIndex = static_cast<unsigned char>(index);
      }
      *out++ = lastIndex;
    }
  }
  return true;
}

void PalettedPngEncoder::PackRows(int width, int height, int bits) {
  // Bytes per row, rounded up: width 5 at 2 bits takes 2 bytes. Each row is stored after one
  // filter byte, and everything is zeroed for the OR below.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
  rows_.assign((rowBytes + 1) * static_cast<std::size_t>(height), 0);
  const int perByte = 8 / bits;
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = indices_.data() + static_cast<std::size_t>(y) * width;
    unsigned char* out = rows_.data() + static_cast<std::size_t>(y) * (rowBytes + 1) + 1;
    if (bits == 8) {
      std::memcpy(out, in, static_cast<std::size_t>(width));
      continue;
    }
    // Leftmost pixel in the high bits.
    for (int x = 0; x < width; ++x) {
      // With 2 bits perByte is 4, so pixel 5 goes to byte 1 with shift 8 - 2 * 2 = 4, the second
      // field from the left.
      const int shift = 8 - bits * (x % perByte + 1);
      out[x / perByte] |= static_cast<unsigned char>(in[x] << shift);
    }
  }
}

bool PalettedPngEncoder::Deflate() {
  if (!streamReady_) {
    if (deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      return false;
    }
    streamReady_ = true;
  } else if (deflateReset(&stream_) != Z_OK) {
    return false;
  }
  // deflateBound gives room for the whole output, so one Z_FINISH call must end the stream and any
  // other result is a failure. The resize after it trims the buffer to what was written.
  compressed_.resize(deflateBound(&stream_, static_cast<uLong>(rows_.size())));
  stream_.next_in = rows_.data();
  stream_.avail_in = static_cast<uInt>(rows_.size());
  stream_.next_out = compressed_.data();
  stream_.avail_out = static_cast<uInt>(compressed_.size());
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
  compressed_.resize(compressed_.size() - stream_.avail_out);
  return true;
}

bool PalettedPngEncoder::Encode(const PixelImage& image, std::vector<unsigned char>& png) {
  png.clear();
  if (image.width <= 0 || image.height <= 0 || !IndexPixels(image)) return false;
  const int bits = BitsFor(palette_.size());
  PackRows(image.width, image.height, bits);
  if (!Deflate()) return false;

  // Room for the signature, IHDR (13 data bytes plus 12), PLTE, IDAT and IEND; each chunk's 12
  // extra bytes are its length, type and CRC.
  png.reserve(kSignature.size() + 25 + 12 + 3 * palette_.size() + 12 + compressed_.size() + 12);
  png.insert(png.end(), kSignature.begin(), kSignature.end());
  std::vector<unsigned char> header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian(header, static_cast<std::uint32_t>(image.height));
  // Bit depth, colour type, compression, filter method, no interlace.
  header.insert(header.end(), {static_cast<unsigned char>(bits), kPaletteColourType, 0, 0, 0});
  PutChunk(png, "IHDR", header.data(), header.size());
  std::vector<unsigned char> entries;
  entries.reserve(3 * palette_.size());
  for (std::uint32_t colour : palette_) {
    // Each palette entry is the red, green and blue bytes taken from 0xRRGGBB.
    entries.insert(entries.end(), {static_cast<unsigned char>(colour >> 16),
                                   static_cast<unsigned char>(colour >> 8),
                                   static_cast<unsigned char>(colour)});
  }
  PutChunk(png, "PLTE", entries.data(), entries.size());
  PutChunk(png, "IDAT", compressed_.data(), compressed_.size());
  PutChunk(png, "IEND", nullptr, 0);
  return true;
}

}  // namespace platform
