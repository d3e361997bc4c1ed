#include "EarlyDecode.h"

#include <algorithm>
#include <chrono>

#include "Job.h"
#include "PartDecode.h"

namespace check {

namespace {

// Past this much with no stream found, it is not one the head start can follow.
constexpr uint64_t kSearchLimit = 256 * 1024;
constexpr size_t kChunk = 1 << 20;
// About 25 s of sound: small enough that little is left when the encoder ends.
constexpr uint64_t kStretchFrames = 1000;

} // namespace

EarlyDecode::EarlyDecode(std::string path, int decoders) : path_(std::move(path)) {
    try {
        threads_.emplace_back([this] { follow(); });
        for (int i = 0; i < std::max(decoders, 1); ++i) threads_.emplace_back([this] { decode(); });
    } catch (...) {
        stop();  // no thread to be had: those started end, as a running thread may not be dropped
        throw;
    }
}

EarlyDecode::~EarlyDecode() { stop(); }

void EarlyDecode::letGo() {
    {
        std::lock_guard<std::mutex> lk(m_);
        letGo_ = true;
    }
    rest_.notify_all();
    if (threads_.front().joinable()) threads_.front().join();
}

void EarlyDecode::finish() {
    letGo();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void EarlyDecode::stop() {
    {
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    more_.notify_all();
    rest_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

std::vector<std::unique_ptr<Part>> EarlyDecode::takeParts() {
    std::lock_guard<std::mutex> lk(m_);
    return std::move(done_);
}

void EarlyDecode::restart() {
    std::vector<uint8_t>().swap(bytes_);  // its memory too
    offsets_.clear();
    done_.clear();
    pos_ = firstAt_ = 0;
    fed_ = 0;
    found_ = false;
    ended_ = false;
    gaveUp_ = false;
    nextStretch_ = 0;
    ++generation_;
}

void EarlyDecode::follow() {
    try {
        // Between looks at the file: an encoder writes a stretch in a fifth of a second at
        // the least, and each look and each wake of a decoder is a trip through the system
        // (under Wine through its server).
        const auto pause = std::chrono::milliseconds(20);
        const auto rest = [&] {
            std::unique_lock<std::mutex> lk(m_);
            rest_.wait_for(lk, pause, [&] { return stop_ || letGo_; });
        };
        std::unique_ptr<vexa::enc::GrowingFile> file;
        while (!stop_ && !letGo_ && !(file = vexa::enc::openGrowingFile(path_))) rest();
        std::vector<uint8_t> chunk(kChunk);
        while (file && !stop_) {
            const bool last = letGo_;  // the writer is done: what is there now is all
            const uint64_t size = file->size();
            std::unique_lock<std::mutex> lk(m_);
            if (gaveUp_ || ended_) break;
            // Shorter than what was read: written anew (an old file of the name was read first).
            if (size < bytes_.size()) restart();
            const uint64_t at = bytes_.size();
            lk.unlock();
            const size_t got = file->readAt(at, chunk.data(), chunk.size());
            if (got == 0) {
                if (last) break;
                rest();
                continue;
            }
            lk.lock();
            const uint64_t before = readyStretches();
            bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
            findFrames();
            const bool wake = readyStretches() > before || ended_ || gaveUp_;  // else nothing to take
            lk.unlock();
            if (wake) more_.notify_all();
            if (got < chunk.size() && !last) rest();  // caught up with the writer
        }
    } catch (...) {
        // Out of memory for a very long file, say: the check decodes it all itself.
        std::lock_guard<std::mutex> lk(m_);
        restart();
        gaveUp_ = true;
    }
    {
        std::lock_guard<std::mutex> lk(m_);
        readerDone_ = true;
    }
    more_.notify_all();
}

// Under the lock. A stretch is ready once the frame after it is found: its last frame is whole.
uint64_t EarlyDecode::readyStretches() const {
    return found_ && !offsets_.empty() ? (offsets_.size() - 1) / stretch_ : 0;
}

// Under the lock.
void EarlyDecode::findFrames() {
    const uint8_t* b = bytes_.data();
    const uint64_t n = bytes_.size();
    if (!found_) {
        // The first of three frames in a row after the tags; the encoder's Info frame, which
        // may still be a blank there, is not sound.
        if (n < 10) return;
        const uint64_t tags = id3v2Length(b, static_cast<size_t>(n));
        uint64_t p = tags;
        for (; p + 4 <= n; ++p) {
            Header a, c, d;
            if (!parseHeader(b + p, a)) continue;
            const uint64_t q = p + a.base.length;
            if (q + 4 > n) return;  // wait for more
            if (!parseHeader(b + q, c) || !sameStream(a, c)) continue;
            const uint64_t r = q + c.base.length;
            if (r + 4 > n) return;
            if (!parseHeader(b + r, d) || !sameStream(a, d)) continue;
            if (readInfoFrame(b + p, a).present) p = q;
            break;
        }
        if (p + 4 > n) {
            if (n > tags + kSearchLimit) gaveUp_ = true;
            return;
        }
        Header first;
        parseHeader(b + p, first);
        // Stretches start on whole sub-blocks of the analysis, as the check's parts do.
        const uint64_t align = wholeSubBlockFrames(first);
        stretch_ = (kStretchFrames + align - 1) / align * align;
        pos_ = firstAt_ = p;
        found_ = true;
    }
    Header first;
    parseHeader(b + firstAt_, first);
    while (pos_ + 4 <= n) {
        Header h;
        if (!parseHeader(b + pos_, h) || !sameStream(h, first)) {
            ended_ = true;  // a tag at the end, or damage: the check sees which
            return;
        }
        if (pos_ + h.base.length > n) return;
        offsets_.push_back(pos_);
        pos_ += h.base.length;
    }
}

void EarlyDecode::decode() {
    try {
        for (;;) {
            std::unique_lock<std::mutex> lk(m_);
            const auto ready = [&] { return nextStretch_ < readyStretches(); };
            more_.wait(lk, [&] { return stop_ || gaveUp_ || readerDone_ || ready(); });
            if (stop_ || gaveUp_ || !ready()) return;
            const uint64_t from = nextStretch_ * stretch_, to = from + stretch_;
            ++nextStretch_;
            const uint64_t begin = from - std::min(kLeadIn, from);
            // The stretch's bytes, copied out: the reader's grow meanwhile.
            const uint64_t base = offsets_[begin], end = offsets_[to];
            const std::vector<uint8_t> bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(base),
                                             bytes_.begin() + static_cast<std::ptrdiff_t>(end));
            std::vector<uint64_t> at(offsets_.begin() + static_cast<std::ptrdiff_t>(begin),
                                     offsets_.begin() + static_cast<std::ptrdiff_t>(to + 1));
            Header first;
            parseHeader(bytes_.data() + firstAt_, first);
            uint8_t header[4];
            std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(firstAt_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(firstAt_ + 4), header);
            const uint64_t generation = generation_;
            lk.unlock();

            auto part = std::make_unique<Part>(first, from, to, stretch_ * static_cast<uint64_t>(first.base.samples));
            bool whole = true;
            for (size_t i = 0; i + 1 < at.size() && whole; ++i) {
                if (stop_) return;
                whole = part->feed(bytes.data() + (at[i] - base), static_cast<size_t>(at[i + 1] - at[i]));
            }
            // Its last frame let out now, as the check's own parts let theirs out at the end;
            // its decoder is not kept.
            if (whole) {
                part->flush(header);
                whole = !part->failed;
                part->release();
            }
            lk.lock();
            if (!whole) {
                gaveUp_ = true;  // it does not decode: the check says where
                more_.notify_all();
                return;
            }
            if (generation != generation_) continue;
            fed_ += stretch_;
            done_.push_back(std::move(part));
        }
    } catch (...) {
        std::lock_guard<std::mutex> lk(m_);
        gaveUp_ = true;
        more_.notify_all();
    }
}

} // namespace check
