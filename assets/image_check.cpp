/*
 * Checks a PNG or JPEG from its bytes alone, before any decoder sees it, and returns an ImageCheck
 * with its kind, its claimed sides and, when refused, the reason. checkImage reads two bytes to
 * pick the format. checkPng or checkJpeg then reads the rest through ByteReader, which pulls bytes
 * straight from the stream's buffer. PNG chunks are verified by CRC, and JPEG segments are parsed
 * marker by marker, with scan data skipped up to the next real marker. Both paths measure the
 * decoded size with sizeProblem, and refuse copies the check, so a refusal keeps whatever was
 * already read.
 */
#include "assets/image_check.h"

#include "assets/regular_file.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace {

// checkImage compares this in two parts: the first two bytes pick the format, and the other six
// must follow.
constexpr std::array<unsigned char, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t PngHeaderLength = 13;
// Chunk lengths are 31-bit numbers.
constexpr uint32_t MaxPngChunkLength = 0x7FFFFFFFu;
// So are a PNG's sides.
constexpr uint32_t MaxPngSide = 0x7FFFFFFFu;
constexpr int32_t PngColourGrey = 0;
constexpr int32_t PngColourRgb = 2;
constexpr int32_t PngColourPalette = 3;
constexpr int32_t PngColourGreyAlpha = 4;
constexpr int32_t PngColourRgba = 6;
// A 16-bit sample decodes to two bytes; every smaller depth is counted as one byte per channel.
constexpr int32_t PngWideSampleBits = 16;
constexpr int32_t PngLastInterlace = 1; // 0 none, 1 Adam7

constexpr int JpegMarkerStart = 0xFF;
constexpr int JpegStuffedZero = 0x00;
constexpr int JpegTem = 0x01;
constexpr int JpegFirstRestart = 0xD0;
constexpr int JpegLastRestart = 0xD7;
constexpr int JpegStartOfImage = 0xD8;
constexpr int JpegEndOfImage = 0xD9;
constexpr int JpegStartOfScan = 0xDA;
constexpr int JpegFirstFrame = 0xC0;
constexpr int JpegLastFrame = 0xCF;
constexpr int JpegHuffmanTables = 0xC4; // in the frame-marker range, but not a frame
constexpr int JpegReserved = 0xC8;
constexpr int JpegArithmeticConditioning = 0xCC;
constexpr int JpegQuantisationTables = 0xDB;
constexpr int JpegRestartInterval = 0xDD;
// A restart-interval segment holds its two-byte length field and a two-byte interval.
constexpr uint32_t JpegRestartIntervalLength = 4;
constexpr uint32_t JpegLengthBytes = 2;
constexpr int32_t JpegMaxComponents = 4;    // grey, YCbCr or CMYK
// Four components are CMYK or YCCK, which the image library hands on as if they were red,
// green, blue and alpha: the picture would come out in the wrong colours.
constexpr int32_t JpegInkComponents = 4;
constexpr int32_t JpegMaxSampling = 4;      // sampling factors run from 1 to 4
constexpr int32_t JpegMaxTableId = 3;       // four table slots of each kind
constexpr int32_t JpegMaxTableClass = 1;    // Huffman tables: 0 DC, 1 AC
constexpr uint32_t JpegQuantisationValues = 64;
constexpr uint32_t JpegHuffmanLengths = 16;
constexpr uint32_t JpegMaxHuffmanSymbols = 256;
constexpr uint32_t JpegScanFixedLength = 6; // length field, component count, spectral selection, approximation
constexpr uint32_t JpegBytesPerScanComponent = 2;
// Each scan is a pass over the whole image; a real progressive JPEG has about ten. Many
// tiny scans over a large frame would keep the decoder busy for minutes.
constexpr int32_t MaxJpegScans = 64;
constexpr uint32_t JpegFrameFixedLength = 8; // length field, precision, height, width, component count
constexpr uint32_t JpegBytesPerComponent = 3;
constexpr int32_t JpegPlainPrecision = 8;
// A JPEG of more than one scan is decoded through a buffer of every coefficient of the
// image, 16 bits each, on top of the pixels.
constexpr int64_t JpegCoefficientBytes = 2;

// PNG chunk data passes through a buffer of this size, so a chunk of any length needs no more
// memory than this.
constexpr size_t CopyBlock = 4096;
// The largest value a 16-bit segment length can hold, so a buffer of this size fits any segment
// body.
constexpr size_t MaxJpegSegment = 0xFFFF;

// Builds at compile time the byte-at-a-time lookup table for crcUpdate: one entry per byte value,
// each made by eight shift-and-xor rounds.
constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CrcTable = makeCrcTable();

// PNG's CRC-32, fed piece by piece: start with ~0, finish with ~.
uint32_t crcUpdate(uint32_t crc, const unsigned char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        crc = CrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t bigEndian16(const unsigned char* p)
{
    return (uint32_t{p[0]} << 8) | uint32_t{p[1]};
}

// Bytes straight from the stream's buffer.
class ByteReader {
public:
    // Reads through the stream buffer and bypasses the stream's state flags; a stream without a
    // buffer reads as empty.
    explicit ByteReader(std::istream& in) : buffer(in.rdbuf()) {}

    // The next byte, or -1 at the end.
    int next()
    {
        if (buffer == nullptr)
            return -1;
        const auto c = buffer->sbumpc();
        return c == std::char_traits<char>::eof() ? -1 : c;
    }
    bool read(unsigned char* out, size_t size)
    {
        if (buffer == nullptr)
            return false;
        // A short read at the end of the data counts as failure.
        return static_cast<size_t>(buffer->sgetn(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size))) ==
               size;
    }

private:
    std::streambuf* buffer;
};

// Takes the check by value and keeps its kind and any width and height already filled in, so a
// refusal still reports what the header claimed.
ImageCheck refuse(ImageCheck check, const std::string& reason)
{
    check.accepted = false;
    check.reason = reason;
    return check;
}

// The sides and the decoded size against the limits; an empty text when they pass.
std::string sizeProblem(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    std::ostringstream out;
    // The sides are capped before the product is taken, so width * height * bytes stays far within
    // 64 bits. For example, 8192 x 8192 at 4 bytes is exactly 256 MB and passes, while at 6 bytes
    // (16-bit RGB) it is 384 MB and is refused.
    if (width == 0 || height == 0) {
        out << "zero width or height (" << width << " x " << height << ")";
    } else if (width > MaxImageSide || height > MaxImageSide) {
        out << width << " x " << height << " pixels, more than " << MaxImageSide << " on a side";
    } else if (width * height * bytesPerPixel > MaxImageBytes) {
        constexpr int64_t Megabyte = 1024 * 1024;
        // Rounds up, so 256 MB and one byte is reported as 257 MB.
        out << width << " x " << height << " pixels decode to " << (width * height * bytesPerPixel + Megabyte - 1) / Megabyte
            << " MB, more than " << MaxImageBytes / Megabyte << " MB";
    }
    return out.str();
}

bool isChunkLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Channels a PNG decodes to for its colour type and sample depth; 0 for a combination
// the format does not allow.
int32_t pngChannels(int32_t colour, int32_t bits)
{
    // The any depths are the ones grey and palette allow, with palette then excluding 16; the wide
    // depths are the only ones allowed for the colour types with several samples.
    const bool any = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    const bool wide = bits == 8 || bits == 16;
    switch (colour) {
    case PngColourGrey:
        return any ? 1 : 0;
    case PngColourRgb:
        return wide ? 3 : 0;
    case PngColourPalette:
        return any && bits != 16 ? 3 : 0; // the palette expands to RGB
    case PngColourGreyAlpha:
        return wide ? 2 : 0;
    case PngColourRgba:
        return wide ? 4 : 0;
    default:
        return 0;
    }
}

// Expects the reader to be just past the 8-byte signature.
ImageCheck checkPng(ByteReader& reader, ImageCheck check)
{
    // The header chunk comes first and is always 13 bytes.
    unsigned char head[8 + PngHeaderLength + 4];
    if (!reader.read(head, sizeof head))
        return refuse(check, "PNG ends inside its header");
    if (bigEndian32(head) != PngHeaderLength || head[4] != 'I' || head[5] != 'H' || head[6] != 'D' || head[7] != 'R')
        return refuse(check, "malformed PNG header (no IHDR chunk first)");
    const unsigned char* ihdr = head + 8;
    // The CRC covers the type and the 13 data bytes, 17 bytes from head + 4, but not the length
    // field.
    if (~crcUpdate(~0u, head + 4, 4 + PngHeaderLength) != bigEndian32(ihdr + PngHeaderLength))
        return refuse(check, "bad checksum in the PNG header");
    const uint32_t width = bigEndian32(ihdr);
    const uint32_t height = bigEndian32(ihdr + 4);
    const int32_t bits = ihdr[8];
    const int32_t colour = ihdr[9];
    check.width = width;
    check.height = height;
    if (width > MaxPngSide || height > MaxPngSide)
        return refuse(check, "malformed PNG header (a side beyond 2^31 - 1)");
    const int32_t channels = pngChannels(colour, bits);
    // Compression and filter must be 0 and interlace 0 or 1; a colour type and depth that
    // pngChannels rejects give 0 channels.
    if (channels == 0 || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > PngLastInterlace)
        return refuse(check, "malformed PNG header (colour type, depth, compression, filter or interlace)");
    // Bytes per decoded pixel: RGBA at 16 bits is 4 * 2 = 8, and a 1-bit grey image still counts
    // as 1.
    const std::string problem = sizeProblem(width, height, channels * (bits == PngWideSampleBits ? 2 : 1));
    if (!problem.empty())
        return refuse(check, problem);

    // Every chunk up to IEND, each checked against its checksum.
    bool sawPalette = false;
    bool sawData = false;
    // Reads until IEND, so bytes after IEND are never read. Each chunk's data streams through
    // block, so memory stays fixed whatever the length.
    for (;;) {
        unsigned char chunk[8];
        if (!reader.read(chunk, sizeof chunk))
            return refuse(check, "PNG ends before its IEND chunk");
        const uint32_t length = bigEndian32(chunk);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        // A chunk is refused before any of its data is read when its length is above 2^31 - 1 or
        // any type byte is not an ASCII letter.
        if (length > MaxPngChunkLength || !isChunkLetter(chunk[4]) || !isChunkLetter(chunk[5]) ||
            !isChunkLetter(chunk[6]) || !isChunkLetter(chunk[7]))
            return refuse(check, "malformed PNG chunk");
        // The running CRC starts over the four type bytes, then takes in the data block by block.
        uint32_t crc = crcUpdate(~0u, chunk + 4, 4);
        unsigned char block[CopyBlock];
        for (uint32_t left = length; left > 0;) {
            const size_t take = left < CopyBlock ? left : CopyBlock;
            if (!reader.read(block, take))
                return refuse(check, "PNG ends inside its " + type + " chunk");
            crc = crcUpdate(crc, block, take);
            left -= static_cast<uint32_t>(take);
        }
        unsigned char stored[4];
        if (!reader.read(stored, sizeof stored))
            return refuse(check, "PNG ends inside its " + type + " chunk");
        if (~crc != bigEndian32(stored))
            return refuse(check, "bad checksum in PNG chunk " + type);

        // The type tests come after the CRC test, so a corrupted chunk is reported as a bad
        // checksum first.
        if (type == "IHDR")
            return refuse(check, "malformed PNG (a second IHDR chunk)");
        if (type == "PLTE")
            sawPalette = true;
        if (type == "IDAT")
            sawData = true;
        if (type == "IEND")
            break;
    }
    // Only the presence of chunks is tested; the compressed data is never inflated.
    if (!sawData)
        return refuse(check, "PNG holds no image data");
    if (colour == PngColourPalette && !sawPalette)
        return refuse(check, "PNG has no palette");
    check.accepted = true;
    return check;
}

// Start-of-frame markers: the range from JpegFirstFrame to JpegLastFrame, less the three markers
// in it that are not frames.
bool isJpegFrame(int marker)
{
    return marker >= JpegFirstFrame && marker <= JpegLastFrame && marker != JpegHuffmanTables &&
           marker != JpegReserved && marker != JpegArithmeticConditioning;
}

// Frames whose coefficients are all kept until the last scan.
bool isProgressiveFrame(int marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The decoder reads a table segment table by table, trusting each table's own size; a
// segment whose tables do not fill it exactly would make it read across the next marker.
bool quantisationTablesFit(const unsigned char* segment, uint32_t size)
{
    // Each table is one precision-and-id byte followed by 64 values of 1 byte (precision 0) or 2
    // bytes (precision 1), so 65 or 129 bytes; two 8-bit tables fill exactly 130.
    uint32_t at = 0;
    while (at < size) {
        const uint32_t precision = segment[at] >> 4;
        if (precision > 1 || (segment[at] & 0x0Fu) > JpegMaxTableId)
            return false;
        at += 1 + JpegQuantisationValues * (precision + 1);
    }
    return at == size;
}

bool huffmanTablesFit(const unsigned char* segment, uint32_t size)
{
    uint32_t at = 0;
    while (at < size) {
        // Each table is a class-and-id byte, 16 code-length counts, then as many symbols as the
        // counts add up to; counts summing to 12 make 1 + 16 + 12 = 29 bytes. The size - at test
        // keeps the counts inside the segment.
        if ((segment[at] >> 4) > JpegMaxTableClass || (segment[at] & 0x0Fu) > JpegMaxTableId ||
            size - at < 1 + JpegHuffmanLengths)
            return false;
        uint32_t symbols = 0;
        for (uint32_t i = 1; i <= JpegHuffmanLengths; ++i)
            symbols += segment[at + i];
        if (symbols > JpegMaxHuffmanSymbols)
            return false;
        at += 1 + JpegHuffmanLengths + symbols;
    }
    return at == size;
}

// Each component is an id byte, a byte holding the horizontal (high nibble) and vertical (low
// nibble) sampling factors, and a quantisation-table id; the id byte is not checked.
bool frameComponentsValid(const unsigned char* components, int32_t count)
{
    for (int32_t c = 0; c < count; ++c) {
        const unsigned char* component = components + c * JpegBytesPerComponent;
        const int32_t horizontal = component[1] >> 4;
        const int32_t vertical = component[1] & 0x0F;
        if (horizontal < 1 || horizontal > JpegMaxSampling || vertical < 1 || vertical > JpegMaxSampling ||
            component[2] > JpegMaxTableId)
            return false;
    }
    return true;
}

// Expects the reader to be just past the start-of-image marker. Every segment body goes through
// one stack buffer, so memory stays bounded whatever the file holds.
ImageCheck checkJpeg(ByteReader& reader, ImageCheck check)
{
    const char* const endsEarly = "JPEG ends before its end-of-image marker";
    bool sawFrame = false;
    bool progressive = false;
    int32_t components = 0;
    int32_t sampleBytes = 1;
    int32_t scans = 0;
    int pending = -1; // a marker already met at the end of a scan's data

    for (;;) {
        int marker = pending;
        pending = -1;
        if (marker < 0) {
            const int c = reader.next();
            if (c < 0)
                return refuse(check, endsEarly);
            if (c != JpegMarkerStart)
                return refuse(check, "malformed JPEG (data where a marker belongs)");
            do
                marker = reader.next(); // 0xFF may be repeated as fill
            while (marker == JpegMarkerStart);
            if (marker < 0)
                return refuse(check, endsEarly);
        }
        if (marker == JpegEndOfImage)
            break;
        // A stuffed zero outside scan data, or a second start-of-image, cannot stand here.
        if (marker == JpegStuffedZero || marker == JpegStartOfImage)
            return refuse(check, "malformed JPEG marker");
        if (marker == JpegTem || (marker >= JpegFirstRestart && marker <= JpegLastRestart))
            continue; // markers without a segment

        // Every other marker carries a length; those not handled below, such as application data
        // and comments, are read and skipped.
        unsigned char lengthBytes[2];
        if (!reader.read(lengthBytes, sizeof lengthBytes))
            return refuse(check, endsEarly);
        const uint32_t length = bigEndian16(lengthBytes);
        if (length < JpegLengthBytes)
            return refuse(check, "malformed JPEG segment length");
        // The length counts its own two bytes.
        const uint32_t size = length - JpegLengthBytes;
        unsigned char segment[MaxJpegSegment];
        // size is at most 0xFFFD, which fits the buffer.
        if (!reader.read(segment, size))
            return refuse(check, endsEarly);

        if (isJpegFrame(marker)) {
            if (sawFrame)
                return refuse(check, "malformed JPEG (a second frame header)");
            // Precision, height, width and count take 6 bytes after the length field, so a length
            // of 8 is the least that can be read from.
            if (length < JpegFrameFixedLength)
                return refuse(check, "malformed JPEG frame header");
            const int32_t precision = segment[0];
            check.height = bigEndian16(segment + 1);
            check.width = bigEndian16(segment + 3);
            components = segment[5];
            // The length must match the count exactly: 3 components need 8 + 3 * 3 = 17.
            if (components == 0 || components > JpegMaxComponents ||
                length != JpegFrameFixedLength + JpegBytesPerComponent * components ||
                !frameComponentsValid(segment + 6, components))
                return refuse(check, "malformed JPEG frame header");
            // A precision above 8 bits decodes to two bytes a sample.
            sampleBytes = precision > JpegPlainPrecision ? 2 : 1;
            progressive = isProgressiveFrame(marker);
            // Checked here, so a frame beyond the limits is refused before any of its scans is
            // read.
            const std::string problem = sizeProblem(check.width, check.height, int64_t{components} * sampleBytes);
            if (!problem.empty())
                return refuse(check, problem);
            sawFrame = true;
        } else if (marker == JpegQuantisationTables) {
            if (!quantisationTablesFit(segment, size))
                return refuse(check, "malformed JPEG quantisation tables");
        } else if (marker == JpegHuffmanTables) {
            if (!huffmanTablesFit(segment, size))
                return refuse(check, "malformed JPEG Huffman tables");
        } else if (marker == JpegRestartInterval) {
            if (length != JpegRestartIntervalLength)
                return refuse(check, "malformed JPEG restart interval");
        } else if (marker == JpegStartOfScan) {
            if (!sawFrame)
                return refuse(check, "malformed JPEG (a scan before the frame header)");
            if (length < JpegScanFixedLength)
                return refuse(check, "malformed JPEG scan header");
            const int32_t scanComponents = segment[0];
            // A scan may name no more components than the frame declared; with 3 components the
            // length must be 6 + 2 * 3 = 12.
            if (scanComponents < 1 || scanComponents > components ||
                length != JpegScanFixedLength + JpegBytesPerScanComponent * scanComponents)
                return refuse(check, "malformed JPEG scan header");
            if (++scans > MaxJpegScans)
                return refuse(check, "JPEG of more than " + std::to_string(MaxJpegScans) + " scans");
            // The entropy-coded data runs to the next marker that is neither a stuffed
            // zero nor a restart marker.
            for (;;) {
                int c = reader.next();
                if (c < 0)
                    return refuse(check, endsEarly);
                if (c != JpegMarkerStart)
                    continue;
                do
                    c = reader.next();
                while (c == JpegMarkerStart);
                if (c < 0)
                    return refuse(check, endsEarly);
                // After any 0xFF fill, a 0x00 is an escaped data byte and a restart marker stays
                // inside the scan. Any other marker ends the scan and goes back to the outer loop
                // through pending.
                if (c == JpegStuffedZero || (c >= JpegFirstRestart && c <= JpegLastRestart))
                    continue;
                pending = c;
                break;
            }
        }
    }
    // Both a frame header and at least one scan must come before the end-of-image marker.
    if (!sawFrame || scans == 0)
        return refuse(check, "JPEG holds no image data");
    // A progressive or multi-scan image also needs the coefficient buffer. With 3 components of 8
    // bits that is 3 * (1 + 2) = 9 bytes a pixel, so 8192 x 8192 asks for 576 MB and is refused,
    // where one scan at 192 MB would pass.
    if (progressive || scans > 1) {
        const std::string problem =
            sizeProblem(check.width, check.height, int64_t{components} * (sampleBytes + JpegCoefficientBytes));
        if (!problem.empty())
            return refuse(check, problem);
    }
    // Tested last, so a four-component file is refused for its colours only once the rest of it
    // has passed.
    if (components == JpegInkComponents)
        return refuse(check, "CMYK or YCCK JPEG, colours the game cannot show (save it as RGB)");
    check.accepted = true;
    return check;
}

} // namespace

// The first two bytes decide the format. Anything else, including a stream under two bytes long,
// keeps the kind ImageKindNone and is refused.
ImageCheck checkImage(std::istream& in)
{
    ImageCheck check;
    ByteReader reader(in);
    unsigned char start[2] = {};
    if (!reader.read(start, sizeof start))
        return refuse(check, "not a PNG or JPEG image");
    if (start[0] == PngSignature[0] && start[1] == PngSignature[1]) {
        unsigned char rest[PngSignature.size() - 2];
        if (!reader.read(rest, sizeof rest) || !std::equal(rest, rest + sizeof rest, PngSignature.begin() + 2))
            return refuse(check, "malformed PNG signature");
        check.kind = ImageKindPng;
        return checkPng(reader, check);
    }
    if (start[0] == JpegMarkerStart && start[1] == JpegStartOfImage) {
        check.kind = ImageKindJpeg;
        return checkJpeg(reader, check);
    }
    return refuse(check, "not a PNG or JPEG image");
}

ImageCheck checkImageFile(const std::string& path)
{
    // The whole file is read into memory first, at most MaxImageFileBytes, and checked from there.
    const FileRead read = readRegularFile(path, MaxImageFileBytes);
    if (!read.read)
        return refuse(ImageCheck{}, read.refusal("the file"));
    // TextStream reads read.contents in place, and read lives until the check returns.
    TextStream file(read.contents);
    return checkImage(file);
}
