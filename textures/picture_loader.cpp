// The loader thread: list a step, decode one picture, repeat; wait only for room in a queue.
#include "textures/picture_loader.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <random>
#include <vector>

#include "text/app_log.h"
#include "textures/picture_decoder.h"

namespace {

// The lowest priority: the frame thread and the renderer's threads come first, and decoding
// takes the time they leave.
constexpr int LoaderNice = 19;

// Files that cannot be read tend to come in hundreds (a folder of another user's, a system
// tree): the first few of a round get a line each, the rest one line at the round's end.
constexpr int UnreadableLinesPerRound = 3;
constexpr size_t UnreadableNamesInSummary = 3;

} // namespace

PictureLoader::~PictureLoader() {
    stop();
}

void PictureLoader::start(const std::string& folder_, const PictureLimits& limits_, unsigned seed_,
                          int keepAllUpTo_, int fileCap_) {
    if (worker.joinable()) return;
    folder = folder_;
    limits = limits_;
    limits.cancel = &stopping;
    seed = seed_;
    keepAllUpTo = keepAllUpTo_;
    fileCap = fileCap_;
    stopping = false;
    done = false;
    listedCount = decodedCount = skippedCount = 0;
    endCpu = 0;
    ready.clear();
    lines.clear();
    worker = std::thread([this] { run(); });
    workerHandle = worker.native_handle();
}

void PictureLoader::stop() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    room.notify_all();
    worker.join();
    earlierCpu += endCpu.load();
    endCpu = 0;
}

double PictureLoader::cpuSeconds() const {
    if (!worker.joinable()) return earlierCpu;
    clockid_t clock;
    timespec t{};
    // A thread that has ended has no clock any more: its last reading stands for it.
    if (done.load() || pthread_getcpuclockid(workerHandle, &clock) != 0 ||
        clock_gettime(clock, &t) != 0)
        return earlierCpu + endCpu.load();
    return earlierCpu + static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool PictureLoader::take(DecodedPicture& out) {
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock() || ready.empty()) return false;
    out = std::move(ready.front());
    ready.pop_front();
    hold.unlock();
    room.notify_one();
    return true;
}

bool PictureLoader::takeLogLine(std::string& line) {
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock() || lines.empty()) return false;
    line = std::move(lines.front());
    lines.pop_front();
    hold.unlock();
    room.notify_one();
    return true;
}

bool PictureLoader::push(DecodedPicture&& picture) {
    std::unique_lock<std::mutex> hold(lock);
    room.wait(hold, [this] { return stopping || ready.size() < QueueCapacity; });
    if (stopping) return false;
    ready.push_back(std::move(picture));
    return true;
}

bool PictureLoader::log(const std::string& line) {
    std::unique_lock<std::mutex> hold(lock);
    room.wait(hold, [this] { return stopping || lines.size() < LogQueueCapacity; });
    if (stopping) return false;
    lines.push_back(line);
    return true;
}

void PictureLoader::run() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), LoaderNice);
    FolderScan scan(folder, fileCap);
    std::mt19937 random(seed);
    // Files not yet tried in this round, and the files that failed (never tried again).
    std::vector<size_t> untried;
    std::vector<char> failed;
    bool listingReported = false;
    int delivered = 0;
    int unreadable = 0;
    std::vector<std::string> unreadableNames;
    // The summary of this round's unreadable files beyond the first few; false when stopping.
    const auto summarise = [&]() {
        const int more = unreadable - UnreadableLinesPerRound;
        bool ok = true;
        if (more > 0) {
            std::string line =
                "Pictures skipped (cannot be read): " + std::to_string(more) + " more, the first";
            for (size_t i = 0; i < unreadableNames.size(); ++i)
                line += (i ? ", " : " ") + logSafe(unreadableNames[i]);
            ok = log(line);
        }
        unreadable = 0;
        unreadableNames.clear();
        return ok;
    };
    while (!stopping) {
        if (!scan.done()) scan.step(ScanStepEntries);
        // Outside the step: a scan of one file (or of nothing) is over when it is made, and
        // what it found must still be taken in.
        for (size_t i = failed.size(); i < scan.files.size(); ++i)
            untried.push_back(i);
        failed.resize(scan.files.size(), 0);
        listedCount = static_cast<int>(scan.files.size());
        if (scan.done() && !listingReported) {
            listingReported = true;
            const std::string count = std::to_string(scan.files.size());
            const std::string where = logSafe(folder);
            std::string line = "Pictures: " + count + " files in " + where;
            if (scan.capped())
                line = "Pictures: listing stopped at " + count + " files in " + where;
            if (scan.singleFile()) line = "Pictures: the one file " + where;
            if (!log(line)) break;
        }
        if (untried.empty()) {
            if (!scan.done()) continue;
            // A round is over: with few enough pictures every one has been delivered.
            if (!summarise()) break;
            const int good = static_cast<int>(scan.files.size()) - skippedCount.load();
            if (good <= 0 || (good <= keepAllUpTo && delivered >= good)) break;
            for (size_t i = 0; i < scan.files.size(); ++i)
                if (!failed[i]) untried.push_back(i);
            delivered = 0;
            continue;
        }
        // While the listing lasts, a full queue is a reason to list on rather than wait.
        if (!scan.done()) {
            std::lock_guard<std::mutex> hold(lock);
            if (ready.size() >= QueueCapacity) continue;
        }
        const size_t pick = std::uniform_int_distribution<size_t>(0, untried.size() - 1)(random);
        const size_t file = untried[pick];
        untried[pick] = untried.back();
        untried.pop_back();

        DecodedPicture picture;
        const int result = loadPictureFile(scan.files[file], limits, picture);
        if (result == PictureCancelled) break;
        if (result == PictureDecoded) {
            if (!push(std::move(picture))) break;
            ++delivered;
            ++decodedCount;
        } else {
            failed[file] = 1;
            ++skippedCount;
            if (result == PictureUnreadable && ++unreadable > UnreadableLinesPerRound) {
                if (unreadableNames.size() < UnreadableNamesInSummary)
                    unreadableNames.push_back(scan.files[file]);
                continue;
            }
            if (!log(pictureSkipLine(result, scan.files[file]))) break;
        }
    }
    if (!stopping) summarise();
    rusage use{};
    if (getrusage(RUSAGE_THREAD, &use) == 0)
        endCpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    done = true;
}
