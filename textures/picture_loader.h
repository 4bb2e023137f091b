// The background loader of a user's pictures: one thread of its own lists the folder a little
// at a time and decodes pictures in random order into a short queue. The frame thread only
// ever tries its lock: a busy lock or an empty queue means "nothing this frame", never a wait.
//
// Memory: at most QueueCapacity finished pictures (each at most maxSide x maxSide x 4 bytes,
// 1 MB at 512) wait in the queue; one decode at a time holds the file's bytes (at most
// maxFileBytes) and at most workingBytes of the decoder's own, plus the scaler's sums (16
// bytes a target pixel); the listing keeps at most PictureListCap paths and LogQueueCapacity
// log lines wait for the frame thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/folder_scan.h"
#include "textures/picture.h"

class PictureLoader {
  public:
    static constexpr int QueueCapacity = 4;
    static constexpr int LogQueueCapacity = 64;
    // Folder entries read between two decodes while the listing lasts.
    static constexpr int ScanStepEntries = 256;

    PictureLoader() = default;
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Starts the thread on `folder` (a folder or one picture file). Once every picture has
    // been tried, the pictures go round again in a new order, unless there are no more than
    // keepAllUpTo of them: then each has been delivered once and the loader finishes.
    // fileCap bounds the listing. Does nothing while a loader runs.
    void start(const std::string& folder, const PictureLimits& limits, unsigned seed,
               int keepAllUpTo, int fileCap = PictureListCap);
    // Ends the thread: a decode in progress is abandoned. Safe to call more than once.
    void stop();

    // Frame thread, never blocking: moves the oldest finished picture into `out`.
    bool take(DecodedPicture& out);
    // Frame thread, never blocking: the oldest log line waiting.
    bool takeLogLine(std::string& line);

    bool running() const { return worker.joinable(); }
    // No picture will come any more: each was delivered once, or none could be read.
    bool finished() const { return done.load(); }
    int listed() const { return listedCount.load(); }
    int decoded() const { return decodedCount.load(); }
    int skipped() const { return skippedCount.load(); }
    // Frame thread: CPU seconds the loader's threads have used so far, ended ones included
    // (the render scale weighs the frames without them).
    double cpuSeconds() const;

  private:
    void run();
    // Loader thread: waits for room; false when stopping.
    bool push(DecodedPicture&& picture);
    bool log(const std::string& line);

    std::string folder;
    PictureLimits limits;
    unsigned seed = 0;
    int keepAllUpTo = 0;
    int fileCap = PictureListCap;

    std::thread worker;
    std::thread::native_handle_type workerHandle{};
    std::mutex lock;
    std::condition_variable room;
    std::deque<DecodedPicture> ready;
    std::deque<std::string> lines;
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
    std::atomic<int> listedCount{0};
    std::atomic<int> decodedCount{0};
    std::atomic<int> skippedCount{0};
    // The running thread's CPU seconds as it ended, and those of the threads before it.
    std::atomic<double> endCpu{0};
    double earlierCpu = 0;
};
