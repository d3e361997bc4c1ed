// Reads the committed hand cursor file and checks what the link labels rely on:
// a 32 x 32 black-and-white cursor, transparent around one figure, whose hot
// spot at column 5 of row 0 is the tip of a finger pointing up; and the same
// hand at 48 x 48 and 64 x 64 for displays scaled to 150 % and 200 %.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The two masks of a monochrome cursor combine to these: AND 0 with XOR 0 is black, AND 0 with XOR
// 1 white, AND 1 with XOR 0 leaves the screen as it is, and both 1 invert it.
enum class Px { Clear, Black, White, Invert };

struct Cursor {
    int hotX = -1, hotY = -1;
    int width = 0, height = 0;
    std::vector<std::vector<Px>> pixels; // [row][column], top row first
};

// Little-endian: the bytes 34 12 in hex give 0x1234. Reading through at() makes a truncated file
// throw and fail the test, where plain indexing would read past the end.
unsigned u16(const std::vector<unsigned char>& b, size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8);
}
uint32_t u32(const std::vector<unsigned char>& b, size_t at)
{
    return u16(b, at) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}

// Parses image `index` of a monochrome .cur; fails the test on anything else.
void parse(const std::vector<unsigned char>& b, size_t index, Cursor& c)
{
    // The directory is a 6-byte header followed by 16-byte entries, so image 2 has its entry at
    // 38.
    const size_t entry = 6 + 16 * index;
    ASSERT_GE(b.size(), entry + 16);
    // The size is stored in one byte, in which 0 stands for 256.
    c.width = b[entry] ? b[entry] : 256;
    c.height = b[entry + 1] ? b[entry + 1] : 256;
    // In a cursor file these two words hold the hot spot; an icon file uses the same place for
    // planes and bit count.
    c.hotX = static_cast<int>(u16(b, entry + 4));
    c.hotY = static_cast<int>(u16(b, entry + 6));
    const uint32_t size = u32(b, entry + 8), offset = u32(b, entry + 12);
    // Added in 64 bits, because a large offset and size could wrap around in 32 and pass the
    // check.
    ASSERT_LE(static_cast<uint64_t>(offset) + size, b.size());
    ASSERT_EQ(u32(b, offset), 40u) << "BITMAPINFOHEADER";
    ASSERT_EQ(static_cast<int32_t>(u32(b, offset + 4)), c.width);
    ASSERT_EQ(static_cast<int32_t>(u32(b, offset + 8)), 2 * c.height) << "XOR and AND masks";
    ASSERT_EQ(u16(b, offset + 12), 1u);
    ASSERT_EQ(u16(b, offset + 14), 1u) << "one bit per pixel";
    ASSERT_EQ(u32(b, offset + 16), 0u) << "uncompressed";
    const size_t palette = offset + 40;
    // Each entry is blue, green, red and a reserved byte. With black first, a set XOR bit means
    // white, which the decoding below takes for granted.
    const std::vector<unsigned char> blackWhite{0, 0, 0, 0, 255, 255, 255, 0};
    ASSERT_EQ(std::vector<unsigned char>(b.begin() + palette, b.begin() + palette + 8), blackWhite);
    // Rows are padded to 32 bits: a width of 32 takes 4 bytes, while 48 and 64 both take 8.
    const size_t stride = ((c.width + 31) / 32) * 4;
    const size_t xorAt = palette + 8, andAt = xorAt + stride * c.height;
    // This keeps the unchecked indexing in the loop inside the image. A 32 x 32 cursor needs 40 +
    // 8 + 2 * 128 = 304 bytes.
    ASSERT_LE(andAt + stride * c.height, static_cast<size_t>(offset) + size);
    c.pixels.assign(c.height, std::vector<Px>(c.width));
    for (int y = 0; y < c.height; ++y) {
        const size_t row = (c.height - 1 - y) * stride; // bottom-up
        for (int x = 0; x < c.width; ++x) {
            // The leftmost pixel is in the highest bit, so column 5 is bit 2 of the row's first
            // byte.
            const int bit = 7 - (x % 8);
            const bool xr = (b[xorAt + row + x / 8] >> bit) & 1;
            const bool an = (b[andAt + row + x / 8] >> bit) & 1;
            c.pixels[y][x] = an ? (xr ? Px::Invert : Px::Clear) : (xr ? Px::White : Px::Black);
        }
    }
}

class HandCursor : public ::testing::Test {
protected:
    // A fatal failure here, including one inside parse, keeps the test body from running on
    // half-read images.
    void SetUp() override
    {
        std::ifstream in(VEXA_HAND_CUR, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << VEXA_HAND_CUR;
        // The extra parentheses stop the line from being read as a function declaration.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 6u);
        ASSERT_EQ(u16(bytes, 0), 0u);
        ASSERT_EQ(u16(bytes, 2), 2u) << "not a cursor file";
        images.resize(u16(bytes, 4));
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(i);
            parse(bytes, i, images[i]);
        }
    }
    // Positions outside the image count as transparent, so callers may ask about neighbours
    // without checking bounds. The range tests must stay ahead of the indexing.
    static bool opaque(const Cursor& cur, int x, int y)
    {
        return x >= 0 && y >= 0 && x < cur.width && y < cur.height && cur.pixels[y][x] != Px::Clear;
    }
    std::vector<Cursor> images;
};

TEST_F(HandCursor, IsA32By32CursorWithItsHotSpotAtColumn5OfRow0ThenLargerOnes)
{
    ASSERT_EQ(images.size(), 3u);
    const Cursor& cur = images[0];
    EXPECT_EQ(cur.width, 32);
    EXPECT_EQ(cur.height, 32);
    EXPECT_EQ(cur.hotX, 5);
    EXPECT_EQ(cur.hotY, 0);
    EXPECT_EQ(images[1].width, 48);
    EXPECT_EQ(images[1].height, 48);
    EXPECT_EQ(images[2].width, 64);
    EXPECT_EQ(images[2].height, 64);
}

// Every image alike, its measures growing with its size (k in 32nds).
TEST_F(HandCursor, IsOneBlackOutlinedWhiteFigureOnTransparency)
{
    for (const Cursor& cur : images) {
        SCOPED_TRACE(cur.width);
        const int k = cur.width;
        int opaqueCount = 0, white = 0;
        for (int y = 0; y < cur.height; ++y)
            for (int x = 0; x < cur.width; ++x) {
                EXPECT_NE(cur.pixels[y][x], Px::Invert) << x << "," << y;
                if (!opaque(cur, x, y)) continue;
                ++opaqueCount;
                if (cur.pixels[y][x] == Px::White) ++white;
                // Every pixel of the figure that touches transparency (or the edge) is outline.
                const bool edge = !opaque(cur, x - 1, y) || !opaque(cur, x + 1, y) || !opaque(cur, x, y - 1) ||
                                  !opaque(cur, x, y + 1);
                if (edge) {
                    EXPECT_EQ(cur.pixels[y][x], Px::Black) << x << "," << y;
                }
            }
        // The limit grows with the area: more than 100 white pixels at size 32, 225 at 48 and 400
        // at 64.
        EXPECT_GT(white, 100 * k * k / (32 * 32)) << "a filled hand, not a bare outline";
        const int e = cur.width - 1;
        for (auto [x, y] : {std::pair{0, e}, std::pair{e, 0}, std::pair{e, e}, std::pair{0, 0}})
            EXPECT_FALSE(opaque(cur, x, y)) << "corner " << x << "," << y;

        // One connected figure, reached from the hot spot.
        ASSERT_TRUE(opaque(cur, cur.hotX, cur.hotY));
        // A flood fill over the four direct neighbours. Positions are pushed unchecked and
        // rejected when taken off the stack, so parts that touch only at a corner are not joined
        // and make reached fall short of opaqueCount.
        std::vector<std::vector<bool>> seen(cur.height, std::vector<bool>(cur.width));
        std::vector<std::pair<int, int>> todo{{cur.hotX, cur.hotY}};
        int reached = 0;
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            if (!opaque(cur, x, y) || seen[y][x]) continue;
            seen[y][x] = true;
            ++reached;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        EXPECT_EQ(reached, opaqueCount);
    }
}

TEST_F(HandCursor, HotSpotIsTheTipOfAFingerPointingUp)
{
    for (const Cursor& cur : images) {
        SCOPED_TRACE(cur.width);
        const int k = cur.width;
        ASSERT_EQ(cur.hotY, 0);
        ASSERT_EQ(cur.pixels[0][cur.hotX], Px::Black) << "the fingertip's outline";
        // The top rows hold nothing but the finger: one narrow run around the hot spot.
        for (int y = 0; y < 5 * k / 32; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < cur.width; ++x)
                if (opaque(cur, x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
            ASSERT_GE(first, 0) << "row " << y;
            for (int x = first; x <= last; ++x) EXPECT_TRUE(opaque(cur, x, y)) << "one run in row " << y;
            EXPECT_LE(first, cur.hotX);
            EXPECT_GE(last, cur.hotX);
            // At most 6, 9 and 12 pixels wide at the three sizes.
            EXPECT_LE(last - first + 1, 6 * k / 32) << "a finger, not the hand, in row " << y;
        }
        // Below the finger the hand is much wider.
        int widest = 0;
        for (int y = 5 * k / 32; y < cur.height; ++y) {
            int n = 0;
            for (int x = 0; x < cur.width; ++x) n += opaque(cur, x, y);
            widest = std::max(widest, n);
        }
        // At least 15, 22 and 30 pixels, so the hand is more than twice as wide as the finger is
        // allowed to be.
        EXPECT_GE(widest, 15 * k / 32);
    }
}

} // namespace
