// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/scripted/png.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "device/error.h"
#include "device/files.h"
#include "device/palette.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns pictures of colour numbers into palette PNG files and back, and describes how two pictures
// differ. Writing puts one byte per pixel behind a filter byte on each row, compresses the rows
// and wraps them in chunks; the planar and text writers make a Picture first and share that path.
// Reading gathers the chunks, decompresses them, undoes the row filters and maps each palette
// entry of the file to one of the sixteen colour numbers, so a file with another palette order or
// bit depth can still match.
constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG numbers have the high byte first: 258 goes out as 0, 0, 1, 2.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why start is taken
    // after the length is written.
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    put32(out, std::uint32_t(crc));
}

// Returns whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, an order the PNG format fixes. For 10, 20 and 12, p is 18 and the distances are 8, 2 and
// 6, so 20 is returned.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the PNG filters of each scanline in place, dropping the filter bytes.
Bytes unfilter(const Bytes& raw, std::size_t rowBytes, int height) {
    Bytes out(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // A raw row is one byte longer than an output row, as its filter byte stands first.
        const std::uint8_t* in = raw.data() + std::size_t(y) * (rowBytes + 1);
        std::uint8_t* row = out.data() + std::size_t(y) * rowBytes;
        const std::uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The neighbours come from bytes already restored, not from the raw ones, so rows and
            // bytes must be done in this order. Beyond the left or top edge they count as 0. The
            // left neighbour is one byte back even when a byte holds several pixels.
            int a = i > 0 ? row[i - 1] : 0;
            int b = up ? up[i] : 0;
            int c = up && i > 0 ? up[i - 1] : 0;
            int x = in[1 + i];
            switch (in[0]) {
                case 0:
                    break;
                case 1:
                    x += a;
                    break;
                case 2:
                    x += b;
                    break;
                case 3:
                    x += (a + b) / 2;
                    break;
                case 4:
                    x += paeth(a, b, c);
                    break;
                default:
                    throw std::runtime_error("PNG: unknown filter");
            }
            // Filters work modulo 256, so the cast is part of the sum: 200 + 100 gives 44.
            row[i] = std::uint8_t(x);
        }
    }
    return out;
}

}  // namespace

void writePng(const Picture& picture, const std::string& path) {
    Bytes header;
    put32(header, std::uint32_t(picture.width));
    put32(header, std::uint32_t(picture.height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, no interlace

    Bytes colours;
    // The palette is written in its own order, so a pixel's colour number is also its palette
    // entry.
    for (const Rgb& c : palette) colours.insert(colours.end(), {c.r, c.g, c.b});

    Bytes raw;
    raw.reserve(std::size_t((picture.width + 1) * picture.height));
    for (int y = 0; y < picture.height; ++y) {
        // Filter 0: the row's bytes follow unchanged.
        raw.push_back(0);
        auto row = picture.colours.begin() + std::ptrdiff_t(y * picture.width);
        raw.insert(raw.end(), row, row + picture.width);
    }
    // compressBound gives the largest size the result can need; compress2 then puts the real size
    // in packedSize, and packed is cut to it.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("PNG: cannot compress " + path);
    packed.resize(packedSize);

    Bytes file(signature.begin(), signature.end());
    chunk(file, "IHDR", header);
    chunk(file, "PLTE", colours);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    try {
        replaceFile(path, newNameBeside(path),
                    {reinterpret_cast<const char*>(file.data()), file.size()});
    } catch (const GameError& failure) {
        // Callers are promised std::runtime_error, so the GameError is not let through.
        throw std::runtime_error("PNG: cannot write " + path + ": " + errorMessage(failure.number));
    }
}

void writePlanarPng(const PlanarScreen& screen, const std::string& path) {
    writePng(planarPicture(screen), path);
}

void writeTextPng(const TextScreen& screen, const std::string& path) {
    writePng(textPicture(screen, true), path);
}

Picture readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("PNG: cannot read " + path);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin()))
        throw std::runtime_error("PNG: not a PNG file: " + path);

    Picture picture;
    int depth = 0;
    std::vector<int> colourOf;  // palette entry -> colour number
    Bytes packed;
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: 4 each for length, type and checksum.
    while (at + 12 <= file.size()) {
        std::size_t length = get32(&file[at]);
        std::string type(file.begin() + std::ptrdiff_t(at + 4),
                         file.begin() + std::ptrdiff_t(at + 8));
        if (at + 12 + length > file.size()) throw std::runtime_error("PNG: cut short: " + path);
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            picture.width = int(get32(data));
            picture.height = int(get32(data + 4));
            depth = data[8];
            // Colour type 3 means palette entries, and a 0 in byte 12 means not interlaced; the
            // unpacking below relies on both.
            if (data[9] != 3 || data[12] != 0 ||
                (depth != 1 && depth != 2 && depth != 4 && depth != 8))
                throw std::runtime_error("PNG: not a plain palette image: " + path);
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 2 < length; i += 3) {
                // A colour outside the sixteen is kept as -1 and refused only when a pixel uses
                // it, so spare palette entries do no harm.
                int found = -1;
                for (int c = 0; c < 16; ++c)
                    if (palette[std::size_t(c)].r == data[i] &&
                        palette[std::size_t(c)].g == data[i + 1] &&
                        palette[std::size_t(c)].b == data[i + 2])
                        found = c;
                colourOf.push_back(found);
            }
        } else if (type == "IDAT") {
            // The image data may be split over several IDAT chunks, which together make one zlib
            // stream.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (picture.width <= 0 || picture.height <= 0 || colourOf.empty())
        throw std::runtime_error("PNG: no image: " + path);

    // Each row is padded to whole bytes: 10 pixels at depth 1 give (10 + 7) / 8 = 2 bytes.
    std::size_t rowBytes = (std::size_t(picture.width) * std::size_t(depth) + 7) / 8;
    uLongf rawSize = uLongf((rowBytes + 1) * std::size_t(picture.height));
    Bytes raw(rawSize);
    // rawSize goes in as the room available and comes out as the size produced. Too short a stream
    // can still end with Z_OK, so the size is checked as well.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
        rawSize != raw.size())
        throw std::runtime_error("PNG: damaged image data: " + path);
    Bytes rows = unfilter(raw, rowBytes, picture.height);

    picture.colours.resize(std::size_t(picture.width * picture.height));
    int perByte = 8 / depth;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t byte = rows[std::size_t(y) * rowBytes + std::size_t(x / perByte)];
            // The leftmost pixel has the highest bits. At depth 2, x = 1 gives a shift of 8 - 2 *
            // 2 = 4, and the mask 3 keeps two bits.
            int shift = 8 - depth * (x % perByte + 1);
            std::size_t entry = std::size_t(byte >> shift & ((1 << depth) - 1));
            if (entry >= colourOf.size() || colourOf[entry] < 0)
                throw std::runtime_error("PNG: a colour outside the sixteen: " + path);
            picture.colours[std::size_t(y * picture.width + x)] = std::uint8_t(colourOf[entry]);
        }
    return picture;
}

std::string comparePictures(const Picture& actual, const Picture& expected) {
    std::ostringstream out;
    // Pictures of different sizes are not compared pixel by pixel, as the loops below use one size
    // for both.
    if (actual.width != expected.width || actual.height != expected.height) {
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
            << "x" << expected.height;
        return out.str();
    }
    int differing = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y)) {
                if (differing == 0)
                    out << "first difference at (" << x << "," << y << "): colour "
                        << actual.at(x, y) << ", expected " << expected.at(x, y) << "; ";
                ++differing;
            }
    if (differing == 0) return "";
    out << differing << " pixels differ";
    return out.str();
}
