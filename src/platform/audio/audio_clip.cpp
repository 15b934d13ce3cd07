/*
 * Finds sound files by asset name and describes them (length, rate, channels) from their headers,
 * without decoding samples. AudioClips::Load checks the name, looks in the current world's cache
 * and on a miss gives the first existing file to the installed loader. The default loader picks
 * the Ogg or the WAV reader by file extension, and either one returns a clip or a reason that is
 * logged. The outcome is cached even when it is null. One mutex guards the map and the loader, and
 * replacing the loader empties the map.
 */
#include "platform/audio/audio_clip.h"

#include "platform/scene/world.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"

namespace engine {
namespace {

// Little-endian, built byte by byte, so neither alignment nor the machine's byte order matters: 44
// AC 00 00 gives 44100. The top byte is cast first because shifting it as an int could reach the
// sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Goes from the highest byte down and shifts an unsigned value; eight FF bytes come out as -1.
int64_t I64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// A short read leaves the stream in a failed state in which seeking does nothing, so the state is
// cleared first. Succeeds only when all n bytes arrived.
bool ReadAt(std::ifstream& in, std::streamoff offset, void* out, size_t n) {
    in.clear();
    in.seekg(offset);
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

AudioClipPtr MakeClip(const std::string& name, const std::string& path, int rate, int channels, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->path = path;
    clip->frequency = rate;
    clip->channels = channels;
    clip->length = static_cast<float>(seconds);
    return clip;
}

// Walks the chunks after the 12-byte header until both the format and the data size are known. The
// two may come in either order, and other chunks are skipped.
AudioClipPtr LoadWav(const std::string& name, const std::string& path, std::ifstream& in, std::string& why) {
    unsigned char header[12];
    if (!ReadAt(in, 0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return nullptr;
    }
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff fileBytes = in.tellg();
    std::streamoff pos = 12;
    uint32_t byteRate = 0, dataBytes = 0;
    int channels = 0, rate = 0;
    bool haveFmt = false, haveData = false;
    // The cap bounds the number of reads on a file made of very many tiny chunks.
    for (int chunks = 0; chunks < 64 && !(haveFmt && haveData); ++chunks) {
        unsigned char ch[8];
        if (!ReadAt(in, pos, ch, 8)) break;
        const uint32_t size = U32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16) {
            unsigned char f[16];
            if (!ReadAt(in, pos + 8, f, 16)) break;
            channels = U16(f + 2);
            // A rate too large for an int turns negative here and is refused by the check after
            // the loop.
            rate = static_cast<int>(U32(f + 4));
            byteRate = U32(f + 8);
            haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // The samples the header claims must be in the file: a header saying 4 GB in a file of
            // 200 bytes would make a clip of hours.
            if (pos + 8 + static_cast<std::streamoff>(size) > fileBytes) {
                why = fmt::format("the data chunk claims {} bytes, the file holds {}", size,
                                  std::max<std::streamoff>(0, fileBytes - pos - 8));
                return nullptr;
            }
            dataBytes = size;
            haveData = true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14. The sum is done in the stream's offset type, so a huge size does not wrap as it
        // could in 32 bits.
        pos += 8 + static_cast<std::streamoff>(size) + (size & 1);
    }
    // The byte rate is the divisor below, so zero has to be refused here.
    if (!haveFmt || !haveData || byteRate == 0 || channels <= 0 || rate <= 0) {
        why = "no usable fmt/data chunks";
        return nullptr;
    }
    // For example, 176400 data bytes at 88200 bytes a second make 2 seconds.
    return MakeClip(name, path, rate, channels, static_cast<double>(dataBytes) / byteRate);
}

// Reads just the start and the tail of the file, so the cost does not grow with the length of the
// sound.
AudioClipPtr LoadOgg(const std::string& name, const std::string& path, std::ifstream& in, std::string& why) {
    // First page: the Vorbis identification header (channels, rate).
    unsigned char page[27];
    if (!ReadAt(in, 0, page, 27) || std::memcmp(page, "OggS", 4) != 0) {
        why = "not an Ogg file";
        return nullptr;
    }
    // The page header is 27 bytes followed by a table of this many bytes, so the first packet
    // starts at 27 plus this count, which is 28 with one segment.
    const int segments = page[26];
    unsigned char ident[30];
    if (!ReadAt(in, 27 + segments, ident, 30) || ident[0] != 1 || std::memcmp(ident + 1, "vorbis", 6) != 0) {
        why = "not an Ogg Vorbis stream";
        return nullptr;
    }
    const int channels = ident[11];
    const int rate = static_cast<int>(U32(ident + 12));
    // Last page: its granule position is the stream's length in samples.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so this window is large enough to
    // hold the whole last page. A smaller file is read entirely.
    const std::streamoff tail = std::min<std::streamoff>(size, 65536 + 27);
    std::vector<unsigned char> buf(static_cast<size_t>(tail));
    if (!ReadAt(in, size - tail, buf.data(), buf.size())) {
        why = "unreadable";
        return nullptr;
    }
    int64_t granule = -1;
    // Searches backwards so that the first match is the last page. The test comes before the
    // decrement, so the unsigned index reaches 0 without wrapping.
    for (size_t k = buf.size(); k-- > 0;) {
        // The granule position is the 8 bytes at offset 6, so 14 bytes must remain for both the
        // comparison and the read to stay inside the buffer.
        if (k + 14 <= buf.size() && std::memcmp(buf.data() + k, "OggS", 4) == 0) {
            granule = I64(buf.data() + k + 6);
            break;
        }
    }
    // A negative granule means that no page was found, or that the last one carries -1, Ogg's mark
    // for a page on which no packet ends.
    if (channels <= 0 || rate <= 0 || granule < 0) {
        why = "no usable Vorbis header or end page";
        return nullptr;
    }
    return MakeClip(name, path, rate, channels, static_cast<double>(granule) / rate);
}

struct ClipCache {
    std::mutex mutex;
    std::unordered_map<std::string, AudioClipPtr> byPath; // nullptr entries remember failures (logged once)
    std::unique_ptr<AudioClipLoader> loader = std::make_unique<HeaderClipLoader>();
};
// The current world's clips (a fresh empty cache per call with no world).
ClipCache& Cache() { return CurrentContext<ClipCache>(); }

// The size test must come first: with a shorter text the subtraction would wrap and substr would
// throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

bool IsSafeAudioAssetName(std::string_view name) { return Assets::NameProblem(name) == nullptr; }

// The initial reason stands when the file cannot be opened; otherwise the reader replaces it. Any
// path not ending in ".ogg" is read as WAV.
AudioClipPtr HeaderClipLoader::Load(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string why = "unreadable";
    AudioClipPtr clip;
    if (in) clip = EndsWith(path, ".ogg") ? LoadOgg(name, path, in, why) : LoadWav(name, path, in, why);
    if (!clip) Log::Warning(fmt::format("Audio clip '{}' ({}): {}", name, path, why));
    return clip;
}

// A refused name is not cached, so it is logged on every call. A name with an extension is looked
// up as that one file; without one, .wav is tried before .ogg.
AudioClipPtr AudioClips::Load(std::string_view name) {
    if (!IsSafeAudioAssetName(name)) {
        Log::Warning(fmt::format("Audio clip name '{}' is not a plain asset name; not loaded", name));
        return nullptr;
    }
    std::vector<std::string> candidates;
    const std::string base = Assets::PathOf("sounds/" + std::string(name));
    if (EndsWith(name, ".wav") || EndsWith(name, ".ogg")) candidates = {base};
    else candidates = {base + ".wav", base + ".ogg"};

    ClipCache& c = Cache();
    // Held through the load, so threads asking for the same clip load it once. A loader must not
    // call back into AudioClips, since this mutex cannot be locked twice by one thread.
    std::lock_guard lock(c.mutex);
    // May return a remembered null: a failed clip is not tried again until the cache is emptied.
    if (auto it = c.byPath.find(candidates.front()); it != c.byPath.end()) return it->second;
    AudioClipPtr clip;
    bool found = false;
    for (const std::string& path : candidates) {
        if (!FileExists(path)) continue;
        found = true;
        clip = c.loader->Load(std::string(name), path);
        // The first file that exists decides; a .wav that fails to load does not lead on to the
        // .ogg.
        break;
    }
    if (!found) Log::Warning(fmt::format("Audio clip '{}' not found: no {}.wav or .ogg in assets/sounds", name, name));
    // Stored under the first candidate even when the .ogg was loaded, because the lookup above
    // uses that same key.
    c.byPath[candidates.front()] = clip;
    return clip;
}

// Builds a clip with no file behind it and does not cache it. A negative or NaN length fails the
// comparison and becomes 0.
AudioClipPtr AudioClips::Make(std::string name, float lengthSeconds, int frequency, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = lengthSeconds > 0.0f ? lengthSeconds : 0.0f;
    clip->frequency = frequency;
    clip->channels = channels;
    return clip;
}

// Null brings back the header reader. The map is emptied because its clips came from the previous
// loader.
void AudioClips::SetLoader(std::unique_ptr<AudioClipLoader> loader) {
    ClipCache& c = Cache();
    std::lock_guard lock(c.mutex);
    c.loader = loader ? std::move(loader) : std::make_unique<HeaderClipLoader>();
    c.byPath.clear();
}

// Also forgets failures, so a file added since then can be found. The loader stays.
void AudioClips::ClearCache() {
    ClipCache& c = Cache();
    std::lock_guard lock(c.mutex);
    c.byPath.clear();
}

} // namespace engine
