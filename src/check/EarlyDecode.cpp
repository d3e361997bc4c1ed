#include "EarlyDecode.h"

#include <chrono>

#include "Job.h"
#include "PartDecode.h"

namespace check {

namespace {

// Past this much with no stream found, it is not one the head start can follow.
constexpr uint64_t kSearchLimit = 256 * 1024;
constexpr size_t kChunk = 1 << 20;

} // namespace

EarlyDecode::EarlyDecode(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { run(); });
}

EarlyDecode::~EarlyDecode() { stop(); }

void EarlyDecode::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<Part> EarlyDecode::takePart() { return std::move(part_); }

void EarlyDecode::restart() {
    bytes_.clear();
    offsets_.clear();
    part_.reset();
    pos_ = 0;
    fed_ = 0;
    found_ = false;
    gaveUp_ = false;
}

void EarlyDecode::run() {
    const auto pause = std::chrono::milliseconds(5);
    std::unique_ptr<vexa::enc::GrowingFile> file;
    while (!stop_ && !(file = vexa::enc::openGrowingFile(path_))) std::this_thread::sleep_for(pause);
    std::vector<uint8_t> chunk(kChunk);
    while (file && !stop_ && !gaveUp_) {
        // Shorter than what was read: written anew (an old file of the name was read first).
        if (file->size() < bytes_.size()) restart();
        const size_t got = file->readAt(bytes_.size(), chunk.data(), chunk.size());
        if (got == 0) {
            std::this_thread::sleep_for(pause);
            continue;
        }
        bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        decodeWhatIsThere();
    }
}

bool EarlyDecode::decodeWhatIsThere() {
    const uint8_t* b = bytes_.data();
    const uint64_t n = bytes_.size();
    if (!found_) {
        // The first of three frames in a row after the tags; the encoder's Info frame, which
        // may still be a blank there, is not sound.
        if (n < 10) return false;
        const uint64_t tags = id3v2Length(b, static_cast<size_t>(n));
        uint64_t p = tags;
        for (; p + 4 <= n; ++p) {
            Header a, c, d;
            if (!parseHeader(b + p, a)) continue;
            const uint64_t q = p + a.base.length;
            if (q + 4 > n) return false;  // wait for more
            if (!parseHeader(b + q, c) || !sameStream(a, c)) continue;
            const uint64_t r = q + c.base.length;
            if (r + 4 > n) return false;
            if (!parseHeader(b + r, d) || !sameStream(a, d)) continue;
            if (readInfoFrame(b + p, a).present) p = q;
            break;
        }
        if (p + 4 > n) {
            if (n > tags + kSearchLimit) gaveUp_ = true;
            return false;
        }
        Header first;
        parseHeader(b + p, first);
        pos_ = p;
        found_ = true;
        part_ = std::make_unique<Part>(first, 0, UINT64_MAX, 0);
    }
    bool fed = false;
    while (pos_ + 4 <= n) {
        Header h;
        if (!parseHeader(b + pos_, h) || !sameStream(h, part_->first)) {
            gaveUp_ = true;  // a tag at the end, or damage: the check sees which
            break;
        }
        if (pos_ + h.base.length > n) break;
        offsets_.push_back(pos_);
        if (!part_->feed(b + pos_, h.base.length)) {
            gaveUp_ = true;
            break;
        }
        pos_ += h.base.length;
        fed_ = offsets_.size();
        fed = true;
    }
    return fed;
}

} // namespace check
