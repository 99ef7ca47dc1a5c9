#include "compat/d3d8/Bands.h"

#include "compat/d3d8/Texture8.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace D3D8Soft {

namespace {

// Triangles kept before a frame is drawn early (about 20 MB): a draw of many small triangles (a
// large particle system) does not grow the record without bound.
constexpr std::size_t kMaxRecordedTriangles = std::size_t{1} << 15;
// Bands per worker when the band height is not given: enough that a worker whose bands hold little
// takes more of them.
constexpr int kBandsPerWorker = 4;
constexpr int kMinBandRows = 16;

// The frames with recorded work. The device interface is used from one thread, as Direct3D's is.
std::vector<BandFrame*>& RecordedFrames()
{
    static std::vector<BandFrame*> frames;
    return frames;
}

} // namespace

int FreeCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// ---- Workers ---------------------------------------------------------------------------------------

WorkerPool::~WorkerPool()
{
    Stop();
}

std::string WorkerPool::Start(int threads, int failAt)
{
    Stop();
    try {
        for (int i = 1; i < threads; ++i) {
            if (i == failAt)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "thread creation refused");
            // A worker begins at the current run count, so it waits for the next run.
            const std::uint64_t generation = m_generation;
            m_workers.emplace_back([this, generation] {
                std::uint64_t seen = generation;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(m_mutex);
                        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
                        if (m_stopping)
                            return;
                        seen = m_generation;
                    }
                    TakeJobs();
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (--m_busy == 0)
                        m_done.notify_one();
                }
            });
        }
    } catch (const std::system_error& e) {
        Stop();
        return e.what();
    }
    return {};
}

void WorkerPool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    m_workers.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = false;
}

void WorkerPool::TakeJobs()
{
    for (;;) {
        int index;
        void* job;
        Trampoline call;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_next >= m_count)
                return;
            index = m_next++;
            job = m_job;
            call = m_call;
        }
        call(job, index);
    }
}

void WorkerPool::RunJobs(int count, void* job, Trampoline call)
{
    if (m_workers.empty()) {
        for (int i = 0; i < count; ++i)
            call(job, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = job;
        m_call = call;
        m_count = count;
        m_next = 0;
        m_busy = static_cast<int>(m_workers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    TakeJobs();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy == 0; });
    m_job = nullptr;
    m_call = nullptr;
    m_count = 0;
}

// ---- The recorded frame ----------------------------------------------------------------------------

BandFrame::~BandFrame()
{
    Discard();
}

void BandFrame::Configure(int workers, int bandRows, std::uint64_t minPixels, int failAt)
{
    Finish();
    workers = std::max(1, workers);
    if (workers != m_workers || failAt != m_failAt) {
        m_pool.Stop();
        m_poolStarted = false;
    }
    m_workers = workers;
    m_bandRows = std::max(0, bandRows);
    m_minPixels = minPixels;
    m_failAt = failAt;
    SetTarget(m_target);
}

void BandFrame::SetTarget(const RenderTarget& target)
{
    Discard();
    m_target = target;
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(0, target.width)) *
                                 static_cast<std::uint64_t>(std::max(0, target.height));
    m_recording = m_workers > 1 && target.color != nullptr && pixels > 0 && pixels >= m_minPixels;
}

std::string BandFrame::TakeStartFailure()
{
    std::string why;
    why.swap(m_startFailure);
    return why;
}

void BandFrame::Track(bool pending)
{
    if (pending == m_tracked)
        return;
    auto& frames = RecordedFrames();
    if (pending)
        frames.push_back(this);
    else
        frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    m_tracked = pending;
}

void BandFrame::RecordClear(int x1, int y1, int x2, int y2, bool target, bool depth, std::uint32_t color,
                            std::uint16_t z)
{
    if (x1 >= x2 || y1 >= y2)
        return;
    m_ops.push_back(Op{true, static_cast<std::uint32_t>(m_clears.size())});
    m_clears.push_back(Clear{x1, y1, x2, y2, target, depth, color, z});
    Track(true);
}

void BandFrame::BeginDraw(const DrawState& state)
{
    m_drawOpen = true;
    m_openState = &state;
}

void BandFrame::Triangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, int attributeCount,
                         bool perspective)
{
    const std::int64_t first = std::max<std::int64_t>(TriangleFirstRow(v0, v1, v2), 0);
    const std::int64_t last = std::min<std::int64_t>(TriangleLastRow(v0, v1, v2), m_target.height - 1);
    if (first > last || m_openState == nullptr)
        return;
    if (m_drawOpen) {
        // The draw's state, kept with its textures until the frame is drawn.
        if (m_stateCount == m_states.size())
            m_states.emplace_back();
        DrawState& kept = m_states[m_stateCount];
        kept = *m_openState;
        for (int i = 0; i < kept.stageCount; ++i)
            if (kept.stages[i].texture != nullptr)
                kept.stages[i].texture->AddPendingUse();
        m_ops.push_back(Op{false, static_cast<std::uint32_t>(m_draws.size())});
        m_draws.push_back(Draw{m_stateCount, m_tris.size(), 0});
        ++m_stateCount;
        m_drawOpen = false;
        Track(true);
    }
    Tri& t = m_tris.emplace_back();
    t.v[0] = v0;
    t.v[1] = v1;
    t.v[2] = v2;
    t.attributes = attributeCount;
    t.perspective = perspective;
    t.firstRow = static_cast<int>(first);
    t.lastRow = static_cast<int>(last);
    ++m_draws.back().count;
    if (m_tris.size() >= kMaxRecordedTriangles) {
        Finish();
        // The draw goes on in a record of its own.
        m_drawOpen = true;
    }
}

void BandFrame::DrawBand(int top, int bottom, std::uint32_t* copyTo) const
{
    const std::size_t width = static_cast<std::size_t>(m_target.width);
    for (const Op& op : m_ops) {
        if (op.clear) {
            const Clear& c = m_clears[op.index];
            const int y1 = std::max(c.y1, top);
            const int y2 = std::min(c.y2, bottom + 1);
            for (int y = y1; y < y2; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * width;
                if (c.target)
                    std::fill(m_target.color + row + c.x1, m_target.color + row + c.x2, c.color);
                if (c.depth)
                    std::fill(m_target.depth + row + c.x1, m_target.depth + row + c.x2, c.z);
            }
            continue;
        }
        const Draw& d = m_draws[op.index];
        const DrawState& s = m_states[d.state];
        for (std::size_t k = d.first; k < d.first + d.count; ++k) {
            const Tri& t = m_tris[k];
            if (t.lastRow < top || t.firstRow > bottom)
                continue;
            RasterTriangle(s, t.v[0], t.v[1], t.v[2], t.attributes, t.perspective, top, bottom);
        }
    }
    if (copyTo != nullptr) {
        const std::size_t first = static_cast<std::size_t>(top) * width;
        const std::size_t count = static_cast<std::size_t>(bottom - top + 1) * width;
        std::memcpy(copyTo + first, m_target.color + first, count * sizeof(std::uint32_t));
    }
}

void BandFrame::Finish(std::uint32_t* copyTo)
{
    if (!Pending() && copyTo == nullptr)
        return;
    if (m_target.color == nullptr || m_target.height <= 0) {
        Discard();
        return;
    }
    if (!m_poolStarted && m_workers > 1) {
        m_poolStarted = true;
        m_startFailure = m_pool.Start(m_workers, m_failAt);
        if (!m_startFailure.empty()) {
            // Drawn on this thread from now on.
            m_workers = 1;
            m_recording = false;
        }
    }
    const int height = m_target.height;
    int rows = m_bandRows;
    if (rows <= 0) {
        const int bands = std::max(1, m_pool.Threads() * kBandsPerWorker);
        rows = std::max(kMinBandRows, (height + bands - 1) / bands);
    }
    const int bandCount = (height + rows - 1) / rows;
    auto band = [&](int i) { DrawBand(i * rows, std::min(height, (i + 1) * rows) - 1, copyTo); };
    m_pool.Run(bandCount, band);
    Discard();
}

void BandFrame::ReleaseTextures()
{
    for (std::uint32_t i = 0; i < m_stateCount; ++i) {
        DrawState& s = m_states[i];
        for (int k = 0; k < s.stageCount; ++k)
            if (s.stages[k].texture != nullptr)
                s.stages[k].texture->RemovePendingUse();
    }
}

void BandFrame::Discard()
{
    ReleaseTextures();
    m_ops.clear();
    m_clears.clear();
    m_draws.clear();
    m_tris.clear();
    m_stateCount = 0;
    m_drawOpen = false;
    Track(false);
}

void FinishRecordedFrames()
{
    const std::vector<BandFrame*> frames = RecordedFrames();
    for (BandFrame* f : frames)
        f->Finish();
}

} // namespace D3D8Soft
