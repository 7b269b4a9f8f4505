/*
 * Turns the bytes of an MP4 file into one Mp4AudioTrack, or nothing when a check fails. movieBox
 * walks the top level and loads the movie box into memory; from there childrenOf, childOf and
 * pathOf hand out spans that point into that buffer, and Cursor reads fields from them.
 * readAudioTrack takes the movie clock, picks the first sound track and passes it to readTrack.
 * That fills the track in steps: the decoder setup and rate, then sample sizes, durations, file
 * positions and the edit. The rate must equal the track's clock, which lets later steps treat
 * clock units as frames.
 */
#include "sound/aac/Mp4Reader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantora::Mp4Reader {
namespace {

// Decoded samples per channel in one coded frame. Both the duration check and the count of
// decodable frames rest on it.
constexpr std::uint32_t frameLength = 1024;
// A file with more top-level boxes than this is not a sound we made.
constexpr int maxTopLevelBoxes = 1024;

// Packs the characters in file order, first one highest, so that the result compares directly with
// a u32() read: "moov" becomes 0x6d6f6f76. The code must have at least four characters.
constexpr std::uint32_t fourCc(std::string_view code) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// Reads big-endian fields from a span; any read past its end leaves the
// cursor failed and yields zeros, checked once after a group of reads.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    // Shifts each byte in from the right, so 00 00 04 00 gives 1024. The width must be at most 8,
    // or the top bytes are shifted out. A read that doesn't fit leaves the position where it was.
    std::uint64_t unsignedOf(std::size_t width) {
        if (!has(width)) return failed = true, 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
        at += width;
        return value;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(unsignedOf(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(unsignedOf(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(unsignedOf(4)); }
    std::uint64_t u64() { return unsignedOf(8); }
    void skip(std::size_t count) {
        if (!has(count)) failed = true;
        else at += count;
    }
    // Gives a view into the same memory, not a copy, so the bytes behind the cursor must outlive
    // it.
    std::span<const std::uint8_t> take(std::size_t count) {
        if (!has(count)) return failed = true, std::span<const std::uint8_t>{};
        const auto part = bytes.subspan(at, count);
        at += count;
        return part;
    }
    // The position moves only after has() agrees, so it never passes the end and this subtraction
    // can't wrap.
    std::size_t left() const { return bytes.size() - at; }
    // After one failure this is false even for a count of zero. Later reads therefore fail too,
    // and one ok() at the end covers the group.
    bool has(std::size_t count) const { return !failed && count <= left(); }
    bool ok() const { return !failed; }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool failed = false;
};

// The body is the box without its header, as a view into the parent's bytes; it is valid only
// while the movie buffer lives.
struct Box {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> body;
};

// The boxes directly inside `bytes`; nothing when one overruns it. Only the
// last box of a file may leave its size open, so none in here can.
std::optional<std::vector<Box>> childrenOf(std::span<const std::uint8_t> bytes) {
    std::vector<Box> boxes;
    Cursor cursor(bytes);
    while (cursor.left() > 0) {
        // Taken before the header is read, because the box's size counts from its first header
        // byte.
        const std::uint64_t start = bytes.size() - cursor.left();
        std::uint64_t size = cursor.u32();
        const std::uint32_t type = cursor.u32();
        std::uint64_t header = 8;
        // A size of 1 says that the real size follows the type as 64 bits, which makes the header
        // 16 bytes long.
        if (size == 1) size = cursor.u64(), header = 16;
        // Comparing with what is left, rather than adding size to start, can't overflow. Size 0
        // fails here as smaller than its header, and so do one to seven stray bytes at the end.
        // Each accepted box takes at least 8 bytes, so the loop ends.
        if (!cursor.ok() || size < header || size > bytes.size() - start) return std::nullopt;
        boxes.push_back({type, bytes.subspan(static_cast<std::size_t>(start + header),
                                             static_cast<std::size_t>(size - header))});
        // The header has been read already, so only the body is left to step over.
        cursor.skip(static_cast<std::size_t>(size - header));
    }
    return boxes;
}

// The whole level is parsed before the search, so a malformed sibling gives nothing even when the
// wanted box comes before it.
std::optional<Box> childOf(std::span<const std::uint8_t> bytes, std::string_view type) {
    const auto boxes = childrenOf(bytes);
    if (!boxes) return std::nullopt;
    const auto found = std::ranges::find(*boxes, fourCc(type), &Box::type);
    if (found == boxes->end()) return std::nullopt;
    return *found;
}

// Follows a path of nested boxes, each the first of its type.
std::optional<Box> pathOf(std::span<const std::uint8_t> bytes, std::initializer_list<std::string_view> types) {
    // A made-up box around the input lets the loop treat the first step like the others.
    std::optional<Box> box = Box{0, bytes};
    for (const auto type : types) {
        box = childOf(box->body, type);
        if (!box) return std::nullopt;
    }
    return box;
}

// The movie box, read whole from the top level of the file.
std::optional<std::vector<std::uint8_t>> movieBox(const ByteSource& source) {
    const std::uint64_t fileSize = source.size();
    std::uint64_t at = 0;
    // The position never exceeds the file size, so the subtraction can't wrap; fewer than 8 bytes
    // left can't hold a header.
    for (int count = 0; count < maxTopLevelBoxes && fileSize - at >= 8; ++count) {
        std::array<std::uint8_t, 16> header{};
        if (!source.read(at, std::span(header).first(8))) return std::nullopt;
        // The cursor views all 16 bytes of the array. The second half is read from the file later,
        // only for a 64-bit size, and the same cursor then picks it up.
        Cursor cursor(header);
        std::uint64_t size = cursor.u32();
        const std::uint32_t type = cursor.u32();
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (fileSize - at < 16 || !source.read(at + 8, std::span(header).subspan(8, 8))) return std::nullopt;
            size = cursor.u64();
            headerSize = 16;
        } else if (size == 0) {
            // Size 0 means that the box runs to the end of the file, which is allowed at this
            // level.
            size = fileSize - at;
        }
        if (size < headerSize || size > fileSize - at) return std::nullopt;
        if (type == fourCc("moov")) {
            // Checked before the allocation, so a stated size can claim at most 16 MiB.
            if (size - headerSize > maxMovieBytes) return std::nullopt;
            std::vector<std::uint8_t> body(static_cast<std::size_t>(size - headerSize));
            if (!source.read(at + headerSize, body)) return std::nullopt;
            return body;
        }
        // The size is at least the header and at most the rest of the file, so each step moves
        // forward and stays within it.
        at += size;
    }
    return std::nullopt;
}

// A duration counted in units of 1/timescale second.
struct Clock {
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
};

// mvhd and mdhd start alike: version, times, timescale, duration.
std::optional<Clock> clockOf(std::span<const std::uint8_t> body) {
    Cursor cursor(body);
    const bool wide = cursor.u8() == 1;
    // Steps over three bytes of flags and two times, which take 8 bytes each in version 1 and 4
    // otherwise.
    cursor.skip(3 + (wide ? 16 : 8));
    // Braces evaluate from left to right, so the timescale is read before the duration. A zero
    // timescale is refused below because readEdit divides by it.
    Clock clock{cursor.u32(), wide ? cursor.u64() : cursor.u32()};
    if (!cursor.ok() || clock.timescale == 0) return std::nullopt;
    return clock;
}

bool isSoundTrack(std::span<const std::uint8_t> track) {
    const auto handler = pathOf(track, {"mdia", "hdlr"});
    if (!handler) return false;
    Cursor cursor(handler->body);
    // The handler type comes after version, flags and one 32-bit field.
    cursor.skip(8);
    return cursor.u32() == fourCc("soun") && cursor.ok();
}

// The size of an MPEG-4 descriptor: up to four bytes of seven bits each.
std::optional<std::size_t> descriptorLength(Cursor& cursor) {
    // The high bit of a byte says that another follows: 0x81 0x00 gives 1 << 7 | 0 = 128. A fourth
    // byte that still has it set gives nothing. A failed read yields 0, which ends the loop, and
    // ok() then tells it from a real zero.
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = cursor.u8();
        length = length << 7 | (byte & 0x7f);
        if (!(byte & 0x80)) return cursor.ok() ? std::optional(length) : std::nullopt;
    }
    return std::nullopt;
}

// Enters the descriptor with this tag at the cursor: its contents.
std::optional<Cursor> descriptor(Cursor& cursor, std::uint8_t tag) {
    if (cursor.u8() != tag) return std::nullopt;
    const auto length = descriptorLength(cursor);
    if (!length || !cursor.has(*length)) return std::nullopt;
    // The new cursor sees only this descriptor's contents, so lengths nested inside can't reach
    // beyond it, while the outer cursor has moved past it.
    return Cursor(cursor.take(*length));
}

// The AudioSpecificConfig inside an esds box, when it is for MPEG-4 audio.
std::optional<std::vector<std::uint8_t>> decoderConfigOf(std::span<const std::uint8_t> esds) {
    Cursor cursor(esds);
    cursor.skip(4);
    auto stream = descriptor(cursor, 0x03);
    if (!stream) return std::nullopt;
    // Past the stream's id. The flags then say which optional fields stand before the next
    // descriptor; the one for 0x40 is a string with its length in front.
    stream->skip(2);
    const std::uint8_t flags = stream->u8();
    if (flags & 0x80) stream->skip(2);
    if (flags & 0x40) stream->skip(stream->u8());
    if (flags & 0x20) stream->skip(2);
    auto config = descriptor(*stream, 0x04);
    // Object type 0x40 is MPEG-4 audio. The 12 bytes after it hold the stream type, buffer size
    // and bit rates, which aren't needed here.
    if (!config || config->u8() != 0x40) return std::nullopt;
    config->skip(12);
    auto specific = descriptor(*config, 0x05);
    if (!specific || specific->left() == 0) return std::nullopt;
    const auto bytes = specific->take(specific->left());
    // Copied, because the movie buffer behind the span is gone once readAudioTrack returns.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Indexed by the 4-bit rate field of the config; values 13 to 15 have no entry and are refused.
constexpr std::array<int, 13> sampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};

// Checks the start of the AudioSpecificConfig: AAC-LC, a listed rate, mono
// or stereo, frames of 1024 samples.
bool describeConfig(const std::vector<std::uint8_t>& config, Mp4AudioTrack& track) {
    if (config.size() < 2) return false;
    // The fields are 5, 4 and 4 bits, then the frame length flag. For 0x12 0x10 the value is
    // 0x1210: type 2, rate index 4 (44100), 2 channels and flag 0, so it is taken.
    const unsigned bits = unsigned(config[0]) << 8 | config[1];
    const unsigned objectType = bits >> 11;
    const unsigned rateIndex = (bits >> 7) & 0x0f;
    const unsigned channelConfig = (bits >> 3) & 0x0f;
    const bool shortFrames = (bits >> 2) & 1;
    if (objectType != 2 || rateIndex >= sampleRates.size() || channelConfig < 1 || channelConfig > 2 || shortFrames) {
        return false;
    }
    track.sampleRate = sampleRates[rateIndex];
    track.channels = static_cast<int>(channelConfig);
    return true;
}

bool readDescription(std::span<const std::uint8_t> stsd, Mp4AudioTrack& track) {
    Cursor cursor(stsd);
    cursor.skip(4);
    if (cursor.u32() != 1 || !cursor.ok()) return false;
    // The 8 bytes just read are known to be there, so this subspan is in range.
    const auto entries = childrenOf(stsd.subspan(8));
    if (!entries || entries->size() != 1 || entries->front().type != fourCc("mp4a")) return false;
    Cursor entry(entries->front().body);
    entry.skip(8);
    const std::uint16_t version = entry.u16();
    // Ends the 28 bytes that each version of the entry has. Versions 1 and 2 add 16 and 36 more
    // before the child boxes. The channel count and rate in here are passed over, as the decoder
    // config gives them.
    entry.skip(18);
    if (version == 1) entry.skip(16);
    else if (version == 2) entry.skip(36);
    else if (version != 0) return false;
    if (!entry.ok()) return false;
    const auto esds = childOf(entry.take(entry.left()), "esds");
    if (!esds) return false;
    auto config = decoderConfigOf(esds->body);
    if (!config || !describeConfig(*config, track)) return false;
    track.decoderConfig = std::move(*config);
    return true;
}

// A full box's table: version and flags, a count, then that many entries of
// `width` bytes, all of which must be there.
std::optional<Cursor> tableOf(std::span<const std::uint8_t> body, std::size_t width, std::uint32_t& count) {
    // On success the cursor stands at the first entry and count * width bytes are known to follow,
    // so callers read them without further checks. Dividing avoids an overflow in the product:
    // with 30 bytes left and a width of 12, at most 2 entries pass.
    Cursor cursor(body);
    cursor.skip(4);
    count = cursor.u32();
    if (!cursor.ok() || count > cursor.left() / width) return std::nullopt;
    return cursor;
}

std::optional<std::vector<std::uint32_t>> sampleSizes(std::span<const std::uint8_t> stsz) {
    Cursor cursor(stsz);
    cursor.skip(4);
    // A size other than zero holds for all samples and no table follows; zero means that each
    // sample has its own entry.
    const std::uint32_t fixed = cursor.u32();
    const std::uint32_t count = cursor.u32();
    // The count is bounded before the vector is made, since with a fixed size no table bytes back
    // it up.
    if (!cursor.ok() || count == 0 || count > maxSamples) return std::nullopt;
    if (fixed == 0 && count > cursor.left() / 4) return std::nullopt;
    std::vector<std::uint32_t> sizes(count, fixed);
    if (fixed == 0) {
        for (auto& size : sizes) size = cursor.u32();
    }
    if (std::ranges::any_of(sizes, [](std::uint32_t size) { return size == 0 || size > maxSampleBytes; })) {
        return std::nullopt;
    }
    return sizes;
}

std::optional<std::vector<std::uint64_t>> chunkOffsets(std::span<const std::uint8_t> stbl) {
    const auto narrow = childOf(stbl, "stco");
    // Offsets are 32 bits wide in stco and 64 in co64; co64 is looked for only when there is no
    // stco.
    const auto wide = narrow ? std::nullopt : childOf(stbl, "co64");
    if (!narrow && !wide) return std::nullopt;
    const std::size_t width = narrow ? 4 : 8;
    std::uint32_t count = 0;
    auto cursor = tableOf(narrow ? narrow->body : wide->body, width, count);
    if (!cursor || count == 0) return std::nullopt;
    std::vector<std::uint64_t> offsets(count);
    for (auto& offset : offsets) offset = cursor->unsignedOf(width);
    return offsets;
}

// Lays the samples out in their chunks, as the sample-to-chunk table says.
bool placeSamples(std::span<const std::uint8_t> stbl, const std::vector<std::uint32_t>& sizes,
                  std::uint64_t fileSize, Mp4AudioTrack& track) {
    const auto offsets = chunkOffsets(stbl);
    const auto stsc = childOf(stbl, "stsc");
    std::uint32_t runs = 0;
    auto cursor = stsc ? tableOf(stsc->body, 12, runs) : std::nullopt;
    if (!offsets || !cursor || runs == 0) return false;
    struct Run {
        std::uint32_t firstChunk, perChunk;
    };
    std::vector<Run> table(runs);
    for (auto& run : table) {
        // Braced values are read in order. The skipped field is the index of the sample
        // description, of which readDescription allows just one.
        run = {cursor->u32(), cursor->u32()};
        cursor->skip(4);
    }
    // Chunks count from 1. Starting there and rising strictly means that each chunk belongs to
    // exactly one run.
    if (table.front().firstChunk != 1) return false;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].firstChunk <= table[i - 1].firstChunk) return false;
    }
    track.samples.reserve(sizes.size());
    std::size_t run = 0;
    // A run holds until the next one's first chunk. With runs {1, 3} and {3, 1}, chunks 1 and 2
    // hold three samples each and later ones hold one, so 7 samples fill three chunks. The index
    // here is from 0, hence chunk + 1 in the comparison.
    for (std::size_t chunk = 0; chunk < offsets->size() && track.samples.size() < sizes.size(); ++chunk) {
        while (run + 1 < table.size() && table[run + 1].firstChunk <= chunk + 1) ++run;
        // Samples of a chunk lie back to back, so only the first needs an offset.
        std::uint64_t at = (*offsets)[chunk];
        for (std::uint32_t i = 0; i < table[run].perChunk && track.samples.size() < sizes.size(); ++i) {
            const std::uint32_t size = sizes[track.samples.size()];
            if (at > fileSize || size > fileSize - at) return false;
            track.samples.push_back({at, size});
            at += size;
        }
    }
    // False when the chunks run out before the samples do.
    return track.samples.size() == sizes.size();
}

// Every frame but the last lasts 1024 samples, and the table covers them all.
bool checkDurations(std::span<const std::uint8_t> stbl, std::size_t sampleCount) {
    const auto stts = childOf(stbl, "stts");
    std::uint32_t runs = 0;
    auto cursor = stts ? tableOf(stts->body, 8, runs) : std::nullopt;
    if (!cursor) return false;
    std::uint64_t counted = 0;
    for (std::uint32_t i = 0; i < runs; ++i) {
        const std::uint32_t count = cursor->u32();
        const std::uint32_t delta = cursor->u32();
        counted += count;
        if (counted > sampleCount) return false;
        // For 100 samples, the runs {99, 1024} and {1, 500} pass, while {100, 1000} fails because
        // more than the last frame would be short.
        const bool last = counted == sampleCount && i + 1 == runs;
        if (delta != frameLength && !(last && count == 1 && delta < frameLength)) return false;
    }
    return counted == sampleCount;
}

// The edit list's one edit: where the heard part starts and how long it is,
// rounded to the track's clock as players do. Without an edit list the whole
// track is heard.
bool readEdit(std::span<const std::uint8_t> trackBody, const Clock& movie, const Clock& media,
              Mp4AudioTrack& track) {
    const auto edits = pathOf(trackBody, {"edts", "elst"});
    if (!edits) {
        track.heardFrames = media.duration;
        return true;
    }
    Cursor cursor(edits->body);
    const bool wide = cursor.u8() == 1;
    cursor.skip(3);
    if (cursor.u32() != 1) return false;
    // The length is in the movie's clock but the start is in the track's, so only the length is
    // scaled below.
    const std::uint64_t length = wide ? cursor.u64() : cursor.u32();
    const std::uint64_t start = wide ? cursor.u64() : cursor.u32();
    const std::uint32_t rate = cursor.u32();
    // The start is signed: an empty edit (-1) is not taken.
    if (!cursor.ok() || rate != 0x10000 || start >= (std::uint64_t(1) << 31) || length == 0 ||
        length >= (std::uint64_t(1) << 31)) {
        return false;
    }
    track.skipFrames = start;
    // Adding half the divisor rounds to nearest: at 1000 and 44100 units a second, a length of 15
    // is 661.5 frames and gives 662. With the length under 2^31 and a 32-bit timescale, the sum
    // fits in 64 bits.
    const std::uint64_t scaled = (length * media.timescale + movie.timescale / 2) / movie.timescale;
    track.heardFrames = std::min(scaled, media.duration);
    return true;
}

std::optional<Mp4AudioTrack> readTrack(std::span<const std::uint8_t> trackBody, const Clock& movie,
                                       std::uint64_t fileSize) {
    const auto mdhd = pathOf(trackBody, {"mdia", "mdhd"});
    const auto stbl = pathOf(trackBody, {"mdia", "minf", "stbl"});
    const auto stsd = stbl ? childOf(stbl->body, "stsd") : std::nullopt;
    const auto stsz = stbl ? childOf(stbl->body, "stsz") : std::nullopt;
    const auto media = mdhd ? clockOf(mdhd->body) : std::nullopt;
    if (!media || !stsd || !stsz) return std::nullopt;
    Mp4AudioTrack track;
    // With clock and rate equal, durations and edit starts are frame counts and need no
    // conversion.
    if (!readDescription(stsd->body, track) || media->timescale != std::uint32_t(track.sampleRate)) return std::nullopt;
    const auto sizes = sampleSizes(stsz->body);
    if (!sizes || !checkDurations(stbl->body, sizes->size()) || !placeSamples(stbl->body, *sizes, fileSize, track) ||
        !readEdit(trackBody, movie, *media, track)) {
        return std::nullopt;
    }
    // placeSamples must have filled the samples by now. 100 of them decode to 102400 frames, so
    // after a skip of 1024 at most 101376 can be heard.
    const std::uint64_t decodable = track.samples.size() * frameLength;
    // Must come before the subtraction below, which would wrap otherwise.
    if (track.skipFrames >= decodable) return std::nullopt;
    track.heardFrames = std::min(track.heardFrames, decodable - track.skipFrames);
    if (track.heardFrames == 0) return std::nullopt;
    return track;
}

}  // namespace

std::optional<Mp4AudioTrack> readAudioTrack(const ByteSource& source) {
    // Owns the bytes that all the boxes below point into, so it has to live until the track is
    // built.
    const auto movieBody = movieBox(source);
    if (!movieBody) return std::nullopt;
    const auto boxes = childrenOf(*movieBody);
    const auto header = childOf(*movieBody, "mvhd");
    const auto movie = header ? clockOf(header->body) : std::nullopt;
    if (!boxes || !movie) return std::nullopt;
    for (const Box& box : *boxes) {
        // The first sound track decides: if readTrack refuses it, later ones aren't tried.
        if (box.type == fourCc("trak") && isSoundTrack(box.body)) return readTrack(box.body, *movie, source.size());
    }
    return std::nullopt;
}

}  // namespace vantora::Mp4Reader
