#pragma once

// Large frames drawn on several cores. While a frame is recorded, clears and the triangles of each
// draw (on the screen, with the draw's state) are kept in submission order; at the end of the frame,
// or whenever something needs the pixels (a texture about to change, a read-back), the target is
// split into horizontal bands and every band runs through the whole record on a worker; a draw that
// reads a texture still locked for writing is drawn at its end, with what came before it. Each pixel
// sees the very operations, in the very order, one thread would apply, and a triangle's set-up does
// not depend on the rows drawn, so the frame is the same to the bit.

#include "compat/d3d8/Raster.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace D3D8Soft {

// Cores this process may run on (its affinity), at least 1.
int FreeCores();

// Threads that run numbered jobs: the calling thread and the workers it started.
class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts threads - 1 workers. When one cannot be started (failAt names a worker whose start is
    // made to fail, for tests), the started ones are stopped and the reason is returned: the pool
    // then runs everything on the calling thread.
    std::string Start(int threads, int failAt = -1);
    void Stop();
    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs job(0) to job(count - 1) on the workers and the calling thread; returns when all ran.
    template <typename Job>
    void Run(int count, Job& job)
    {
        RunJobs(count, &job, [](void* j, int i) { (*static_cast<Job*>(j))(i); });
    }

private:
    using Trampoline = void (*)(void* job, int index);
    void RunJobs(int count, void* job, Trampoline call);
    void WorkerLoop();
    void TakeJobs();

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    int m_busy = 0;
    // The current run, read by the workers after the generation changed.
    void* m_job = nullptr;
    Trampoline m_call = nullptr;
    int m_count = 0;
    int m_next = 0; // guarded by m_mutex
};

// The recorded frame of one device and its workers. A frame that begins with a clear of the whole
// target, and whose recorded operations are those of the frame before except in some rows, is drawn
// again only in those rows: the others would come out the same to the bit, and the target still
// holds them.
class BandFrame final : public TriangleSink {
public:
    BandFrame() = default;
    ~BandFrame();
    BandFrame(const BandFrame&) = delete;
    BandFrame& operator=(const BandFrame&) = delete;

    // Threads that draw a frame (the caller included), rows per band (0: chosen from the frame) and
    // the smallest frame, in pixels, worth splitting among them. failAt: see WorkerPool::Start.
    void Configure(int workers, int bandRows, std::uint64_t minPixels, int failAt);
    int Workers() const { return m_workers; }
    // A new target (device created or reset); what was recorded for the old one is dropped. Frames
    // are recorded when more than one worker is configured, and split among the workers when they
    // are large enough.
    void SetTarget(const RenderTarget& target);
    // True while drawing is recorded rather than done at once.
    bool Recording() const { return m_recording; }
    // True while recorded frames are drawn in bands by several threads.
    bool Splitting() const { return m_recording && m_split; }
    // The reason the workers could not start, once (empty otherwise and afterwards).
    std::string TakeStartFailure();
    // Rows drawn by the last Finish of a frame (tests: how much of an unchanged frame was drawn).
    int RowsDrawn() const { return m_rowsDrawn; }

    // A clear of the rectangle (already inside the target) with the device's clear flags.
    void RecordClear(int x1, int y1, int x2, int y2, bool target, bool depth, std::uint32_t color, std::uint16_t z);
    void BeginDraw(const DrawState& state) override;
    void Triangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, int attributeCount,
                  bool perspective) override;
    // A draw that read a texture open for writing is drawn at once, with what was recorded before it:
    // texels written through that lock later must not reach it.
    void EndDraw() override;

    // Draws what was recorded into the target. With copyTo (a buffer of the target's size holding the
    // previous frame) the frame is complete and presented: only rows that changed are drawn and
    // copied there. Without it, something needs the pixels in the middle of a frame.
    void Finish(std::uint32_t* copyTo = nullptr);
    // Drops what was recorded, and the frame before with it.
    void Discard();

private:
    struct Op {
        bool clear = false;
        std::uint32_t index = 0; // into the clears, or into the draws
    };
    struct Clear {
        int x1, y1, x2, y2;
        bool target, depth;
        std::uint32_t color;
        std::uint16_t z;
    };
    struct Draw {
        std::uint32_t state = 0; // into the states
        std::size_t first = 0;   // triangles
        std::size_t count = 0;
        // Per stage the texture's serial and version: the texels the draw reads.
        std::uint64_t textures[kMaxStages][2] = {};
    };
    struct Tri {
        ScreenVertex v[3];
        int attributes = 0;
        bool perspective = false;
        int firstRow = 0;
        int lastRow = 0;
    };
    // One frame's record.
    struct Record {
        std::vector<Op> ops;
        std::vector<Clear> clears;
        std::vector<Draw> draws;
        std::vector<DrawState> states; // reused from frame to frame: only stateCount are live
        std::uint32_t stateCount = 0;
        std::vector<Tri> tris;

        void Reset();
    };

    bool Pending() const { return !m_now.ops.empty(); }
    void Track(bool pending);
    void ReleaseTextures();
    bool StartsWithWholeClear(const Record& r) const;
    // Marks the fine bands whose rows differ between the record and the one before; false when the
    // two differ in their course (then every row is drawn).
    bool MarkChangedRows(int rows, std::vector<char>& changed) const;
    void DrawBand(int top, int bottom, std::uint32_t* copyTo) const;

    int m_workers = 1;
    int m_bandRows = 0;
    std::uint64_t m_minPixels = 0;
    int m_failAt = -1;
    RenderTarget m_target;
    bool m_recording = false;
    bool m_split = false;
    bool m_tracked = false;
    WorkerPool m_pool;
    bool m_poolStarted = false;
    std::string m_startFailure;

    Record m_now;
    Record m_before;           // the last presented frame, when its rows can be kept
    bool m_beforeValid = false;
    // This frame is drawn whole and is no base for the next: part of it was drawn before its end
    // (a read-back, a texture about to change, a draw reading a texture open for writing).
    bool m_frameCut = false;
    bool m_drawOpen = false;   // BeginDraw seen, its record not made yet
    bool m_drawReadsOpenTexture = false; // the draw being recorded reads a texture open for writing
    const DrawState* m_openState = nullptr;
    int m_rowsDrawn = 0;
    std::vector<char> m_changed;                  // per fine band
    std::vector<std::pair<int, int>> m_jobs;      // row ranges to draw
};

// Draws every frame still recorded. Called before a texture that a recorded draw reads changes or
// goes, so the frame sees it as it was when drawn.
void FinishRecordedFrames();

} // namespace D3D8Soft
