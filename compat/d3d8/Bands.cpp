/*
 * Records a frame's clears and triangles instead of drawing them at once, then draws the record in
 * horizontal bands, spread over a pool of worker threads when the target has enough pixels.
 * BeginDraw, Triangle and EndDraw add draws along with a copy of their state and a pending use of
 * each texture. Finish replays every operation in record order for each band, then releases the
 * textures. On a presented frame that starts with a whole-target clear and follows another such
 * frame, only the 16-row bands whose operations differ from the previous record are redrawn.
 * RecordedFrames lists the frames with pending work so that FinishRecordedFrames can flush them.
 */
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
// A band height derived from the worker count is at least 16 rows, so small targets are not cut
// into slivers.
constexpr int kMinBandRows = 16;

// The frames with recorded work. The device interface is used from one thread, as Direct3D's is.
// Never destroyed: a device released by an exit-time destructor (a global render system) still
// untracks its frame after this file's statics are gone.
std::vector<BandFrame*>& RecordedFrames()
{
    static auto* frames = new std::vector<BandFrame*>;
    return *frames;
}

} // namespace

// Counts the CPUs this process may run on and falls back to hardware_concurrency when the affinity
// cannot be read; the answer is at least 1 either way.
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
    // Joins every worker before the pool's members are destroyed.
    Stop();
}

// Starts threads - 1 workers, because the calling thread also takes jobs in RunJobs. A worker
// whose index equals failAt fails as a refused thread would. Any failure stops the workers already
// started and returns the message; an empty string means success.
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
            // Each worker waits for m_generation to move past the last run it served, takes jobs,
            // then decrements m_busy; the last worker to finish wakes RunJobs.
            m_workers.emplace_back([this, generation] {
                std::uint64_t seen = generation;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(m_mutex);
                        // The predicate covers spurious wakeups and a notify that arrives before
                        // the wait begins.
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

// m_stopping is set under the lock so that no worker misses it between its check and its wait; it
// is reset after the joins so that the pool can be started again.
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

// Claims indices one at a time under the lock until all count are taken, so a thread with quick
// jobs takes more of them; each job runs outside the lock.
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

// With no workers the jobs run in order on this thread. Otherwise the job is published, the
// generation is raised to wake the workers, and this thread takes jobs too before it waits for
// every worker to count itself done.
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
        // Every worker counts, even one that finds no job left, because each one wakes on the
        // generation change.
        m_busy = static_cast<int>(m_workers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    TakeJobs();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy == 0; });
    // Once cleared, a later TakeJobs finds count 0 and takes nothing.
    m_job = nullptr;
    m_call = nullptr;
    m_count = 0;
}

// ---- The recorded frame ----------------------------------------------------------------------------

namespace {

// Rows per band when the rows that changed are looked for.
constexpr int kChangeRows = 16;

// Texel contents are not compared, only the pointer and size of each level; MarkChangedRows
// compares each texture's serial and version separately.
bool SameStage(const StageState& a, const StageState& b)
{
    if (a.colorOp != b.colorOp || a.colorArg1 != b.colorArg1 || a.colorArg2 != b.colorArg2 || a.alphaOp != b.alphaOp ||
        a.alphaArg1 != b.alphaArg1 || a.alphaArg2 != b.alphaArg2 || a.addressU != b.addressU ||
        a.addressV != b.addressV || a.magFilter != b.magFilter || a.minFilter != b.minFilter ||
        a.mipFilter != b.mipFilter || a.hasTexture != b.hasTexture || a.texture != b.texture ||
        a.levelCount != b.levelCount)
        return false;
    for (int k = 0; k < a.levelCount; ++k) {
        const SampleLevel& p = a.levels[k];
        const SampleLevel& q = b.levels[k];
        if (p.texels != q.texels || p.width != q.width || p.height != q.height || p.alphaOr != q.alphaOr)
            return false;
    }
    return true;
}

// Everything of a draw's state that the pixels of its triangles depend on (the vertex stage is in the
// triangles).
bool SamePixelState(const DrawState& a, const DrawState& b)
{
    if (a.target.color != b.target.color || a.target.depth != b.target.depth || a.target.width != b.target.width ||
        a.target.height != b.target.height || a.stageCount != b.stageCount || a.textureFactor != b.textureFactor ||
        a.zTest != b.zTest || a.zWrite != b.zWrite || a.zFunc != b.zFunc || a.blend != b.blend ||
        a.srcBlend != b.srcBlend || a.destBlend != b.destBlend || a.fastPaths != b.fastPaths ||
        a.wideSpans != b.wideSpans)
        return false;
    for (int i = 0; i < a.stageCount; ++i)
        if (!SameStage(a.stages[i], b.stages[i]))
            return false;
    return true;
}

} // namespace

// states keeps its entries, which are reused from index 0 up to stateCount.
void BandFrame::Record::Reset()
{
    ops.clear();
    clears.clear();
    draws.clear();
    tris.clear();
    stateCount = 0;
}

BandFrame::~BandFrame()
{
    Discard();
}

// Draws any pending work under the old settings first. When the worker count or failAt changes, it
// stops the pool so that the next split Finish starts it afresh. It then derives recording and
// splitting again for the current target.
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

// Drops the record, which belonged to the previous target. Recording needs more than one worker
// and a color buffer with at least one pixel, and splitting needs at least m_minPixels pixels.
void BandFrame::SetTarget(const RenderTarget& target)
{
    Discard();
    m_target = target;
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(0, target.width)) *
                                 static_cast<std::uint64_t>(std::max(0, target.height));
    m_recording = m_workers > 1 && target.color != nullptr && pixels > 0;
    m_split = pixels >= m_minPixels;
}

std::string BandFrame::TakeStartFailure()
{
    std::string why;
    why.swap(m_startFailure);
    return why;
}

void BandFrame::Track(bool pending)
{
    // A call with the current state does nothing, so the list never holds this frame twice.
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
    // An empty rectangle records nothing.
    if (x1 >= x2 || y1 >= y2)
        return;
    // ops keeps clears and draws in a single order, and each index points into the list of its own
    // kind.
    m_now.ops.push_back(Op{true, static_cast<std::uint32_t>(m_now.clears.size())});
    m_now.clears.push_back(Clear{x1, y1, x2, y2, target, depth, color, z});
    Track(true);
}

// Only the pointer is kept, so the state must outlive the draw's triangles; a draw whose triangles
// all fall outside the target records nothing.
void BandFrame::BeginDraw(const DrawState& state)
{
    m_drawOpen = true;
    m_openState = &state;
}

void BandFrame::Triangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, int attributeCount,
                         bool perspective)
{
    // Rows are clipped to the target: a triangle on rows -5 to 3 keeps rows 0 to 3, and one wholly
    // above or below the target is dropped.
    const std::int64_t first = std::max<std::int64_t>(TriangleFirstRow(v0, v1, v2), 0);
    const std::int64_t last = std::min<std::int64_t>(TriangleLastRow(v0, v1, v2), m_target.height - 1);
    if (first > last || m_openState == nullptr)
        return;
    Record& r = m_now;
    // The first triangle kept from a draw stores the draw's state and opens its Draw entry.
    if (m_drawOpen) {
        // The draw's state, kept with its textures until the frame is drawn.
        if (r.stateCount == r.states.size())
            r.states.emplace_back();
        DrawState& kept = r.states[r.stateCount];
        kept = *m_openState;
        Draw draw{r.stateCount, r.tris.size(), 0, {}};
        for (int i = 0; i < kept.stageCount; ++i)
            if (const Texture8* texture = kept.stages[i].texture) {
                // The pending use is released by ReleaseTextures once the frame is drawn or
                // discarded.
                texture->AddPendingUse();
                draw.textures[i][0] = texture->Serial();
                draw.textures[i][1] = texture->Version();
                // Texels written through a lock still held change no version: the draw is drawn
                // at its end, before they can change.
                if (texture->OpenForWriting())
                    m_drawReadsOpenTexture = true;
            }
        r.ops.push_back(Op{false, static_cast<std::uint32_t>(r.draws.size())});
        r.draws.push_back(draw);
        ++r.stateCount;
        m_drawOpen = false;
        Track(true);
    }
    Tri& t = r.tris.emplace_back();
    t.v[0] = v0;
    t.v[1] = v1;
    t.v[2] = v2;
    t.attributes = attributeCount;
    t.perspective = perspective;
    t.firstRow = static_cast<int>(first);
    t.lastRow = static_cast<int>(last);
    ++r.draws.back().count;
    // Draws what has been recorded so far as an unpresented frame; setting m_drawOpen again makes
    // the next triangle store the state anew.
    if (r.tris.size() >= kMaxRecordedTriangles) {
        Finish();
        // The draw goes on in a record of its own.
        m_drawOpen = true;
    }
}

void BandFrame::EndDraw()
{
    m_drawOpen = false;
    // The frame is drawn at once when a texture was still open for writing, before its texels can
    // change.
    if (m_drawReadsOpenTexture) {
        m_drawReadsOpenTexture = false;
        Finish();
    }
}

// True when the first operation clears the whole color target, so nothing from the previous
// contents shows through. Depth also counts as reset when it is cleared as well, when there is no
// depth buffer, or when no draw tests or writes it.
bool BandFrame::StartsWithWholeClear(const Record& r) const
{
    if (r.ops.empty() || !r.ops.front().clear)
        return false;
    const Clear& c = r.clears[r.ops.front().index];
    if (c.x1 != 0 || c.y1 != 0 || c.x2 != m_target.width || c.y2 != m_target.height || !c.target)
        return false;
    if (c.depth || m_target.depth == nullptr)
        return true;
    // Without the depth buffer cleared, no draw may read or write it.
    for (std::uint32_t i = 0; i < r.stateCount; ++i)
        if (r.states[i].zTest || r.states[i].zWrite)
            return false;
    return true;
}

// Compares the current record with the previous one, operation by operation, and marks the bands
// whose pixels may differ. It returns false when the two records differ in operation count or
// kind, and the caller then redraws everything. A changed operation marks the rows of both its old
// and new versions, so pixels it covered before are redrawn too.
bool BandFrame::MarkChangedRows(int rows, std::vector<char>& changed) const
{
    const Record& a = m_now;
    const Record& b = m_before;
    if (a.ops.size() != b.ops.size())
        return false;
    auto mark = [&](int first, int last) {
        // With 16-row bands, rows 40 to 70 mark bands 2 to 4.
        for (int band = std::max(first, 0) / rows; band <= std::min(last, m_target.height - 1) / rows; ++band)
            changed[static_cast<std::size_t>(band)] = 1;
    };
    auto markAll = [&](const Record& r, const Draw& d) {
        for (std::size_t k = d.first; k < d.first + d.count; ++k)
            mark(r.tris[k].firstRow, r.tris[k].lastRow);
    };
    for (std::size_t i = 0; i < a.ops.size(); ++i) {
        if (a.ops[i].clear != b.ops[i].clear)
            return false;
        if (a.ops[i].clear) {
            const Clear& p = a.clears[a.ops[i].index];
            const Clear& q = b.clears[b.ops[i].index];
            if (p.x1 != q.x1 || p.y1 != q.y1 || p.x2 != q.x2 || p.y2 != q.y2 || p.target != q.target ||
                p.depth != q.depth || p.color != q.color || p.z != q.z) {
                mark(p.y1, p.y2 - 1);
                mark(q.y1, q.y2 - 1);
            }
            continue;
        }
        const Draw& p = a.draws[a.ops[i].index];
        const Draw& q = b.draws[b.ops[i].index];
        // A different triangle count, texture serial or version, or pixel state marks every
        // triangle of both draws.
        if (p.count != q.count || std::memcmp(p.textures, q.textures, sizeof p.textures) != 0 ||
            !SamePixelState(a.states[p.state], b.states[q.state])) {
            markAll(a, p);
            markAll(b, q);
            continue;
        }
        for (std::size_t k = 0; k < p.count; ++k) {
            const Tri& s = a.tris[p.first + k];
            const Tri& t = b.tris[q.first + k];
            // The attribute bytes are compared only after the attribute counts are found equal, so
            // s's count holds for both triangles.
            bool same = s.attributes == t.attributes && s.perspective == t.perspective;
            for (int v = 0; same && v < 3; ++v)
                same = s.v[v].X == t.v[v].X && s.v[v].Y == t.v[v].Y &&
                       std::memcmp(s.v[v].a, t.v[v].a, sizeof(double) * static_cast<std::size_t>(s.attributes)) == 0;
            if (!same) {
                mark(s.firstRow, s.lastRow);
                mark(t.firstRow, t.lastRow);
            }
        }
    }
    return true;
}

// Replays every operation clipped to the rows top to bottom inclusive, in record order, so bands
// drawn on different threads touch disjoint rows. A triangle outside the band is skipped by its
// row range. With copyTo set, the finished rows of the band are copied to the same offset there.
void BandFrame::DrawBand(int top, int bottom, std::uint32_t* copyTo) const
{
    const Record& r = m_now;
    const std::size_t width = static_cast<std::size_t>(m_target.width);
    for (const Op& op : r.ops) {
        if (op.clear) {
            const Clear& c = r.clears[op.index];
            const int y1 = std::max(c.y1, top);
            // A clear's y2 is exclusive while bottom is inclusive, hence the + 1.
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
        const Draw& d = r.draws[op.index];
        const DrawState& s = r.states[d.state];
        for (std::size_t k = d.first; k < d.first + d.count; ++k) {
            const Tri& t = r.tris[k];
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
    // A non-null copyTo marks a presented frame, which is drawn and copied out even when nothing
    // is pending.
    const bool presented = copyTo != nullptr;
    if (!Pending() && !presented)
        return;
    // With no color buffer or no rows there is nothing to draw into, so the record is dropped.
    if (m_target.color == nullptr || m_target.height <= 0) {
        Discard();
        return;
    }
    const bool split = m_split && m_workers > 1;
    // The pool starts on the first split frame; if that fails, this frame and later ones are drawn
    // on this thread, and the message waits in m_startFailure for TakeStartFailure.
    if (split && !m_poolStarted) {
        m_poolStarted = true;
        m_startFailure = m_pool.Start(m_workers, m_failAt);
        if (!m_startFailure.empty()) {
            // Drawn on this thread from now on.
            m_workers = 1;
            m_recording = false;
        }
    }
    const int height = m_target.height;
    // The rows to draw: all of them, or on a presented frame that continues the one before, those
    // whose operations changed.
    const int changeBands = (height + kChangeRows - 1) / kChangeRows;
    m_changed.assign(static_cast<std::size_t>(changeBands), 1);
    // m_frameCut means an unpresented Finish already drew part of this frame, so m_before does not
    // hold the whole previous frame and every row is drawn.
    const bool keepRows = presented && m_beforeValid && !m_frameCut && StartsWithWholeClear(m_now);
    if (keepRows) {
        m_changed.assign(static_cast<std::size_t>(changeBands), 0);
        if (!MarkChangedRows(kChangeRows, m_changed))
            m_changed.assign(static_cast<std::size_t>(changeBands), 1);
    }
    // Runs of changed rows, cut into bands of the workers' height when the frame is split.
    int rows = height;
    if (split) {
        rows = m_bandRows;
        if (rows <= 0) {
            const int bands = std::max(1, m_pool.Threads() * kBandsPerWorker);
            // With Threads() at 8, 720 rows make 32 bands of 23 rows each, while a 200-row target
            // gets 16-row bands.
            rows = std::max(kMinBandRows, (height + bands - 1) / bands);
        }
    }
    m_jobs.clear();
    m_rowsDrawn = 0;
    // Each run of changed 16-row bands is cut into jobs of the given number of rows; the last job
    // of a run may be shorter, and the last band stops at the target's height.
    for (int band = 0; band < changeBands;) {
        if (!m_changed[static_cast<std::size_t>(band)]) {
            ++band;
            continue;
        }
        int end = band;
        while (end < changeBands && m_changed[static_cast<std::size_t>(end)])
            ++end;
        const int bottom = std::min(height, end * kChangeRows) - 1;
        for (int top = band * kChangeRows; top <= bottom; top += rows)
            m_jobs.emplace_back(top, std::min(bottom, top + rows - 1));
        m_rowsDrawn += bottom - band * kChangeRows + 1;
        band = end;
    }
    auto job = [&](int i) { DrawBand(m_jobs[static_cast<std::size_t>(i)].first, m_jobs[static_cast<std::size_t>(i)].second, copyTo); };
    m_pool.Run(static_cast<int>(m_jobs.size()), job);

    // Released only after drawing, since the bands read the textures.
    ReleaseTextures();
    if (presented) {
        // A frame that began with a whole clear is the base the next one is compared with.
        m_beforeValid = !m_frameCut && StartsWithWholeClear(m_now);
        // The drawn record becomes m_before, and the old one, now in m_now, is reset for reuse.
        std::swap(m_now, m_before);
        m_frameCut = false;
    } else {
        // An unpresented flush breaks the chain, so the next presented frame redraws every row.
        m_beforeValid = false;
        m_frameCut = true;
    }
    m_now.Reset();
    m_drawOpen = false;
    Track(false);
}

void BandFrame::ReleaseTextures()
{
    for (std::uint32_t i = 0; i < m_now.stateCount; ++i) {
        DrawState& s = m_now.states[i];
        for (int k = 0; k < s.stageCount; ++k)
            if (s.stages[k].texture != nullptr)
                s.stages[k].texture->RemovePendingUse();
    }
}

void BandFrame::Discard()
{
    ReleaseTextures();
    m_now.Reset();
    m_beforeValid = false;
    m_frameCut = false;
    m_drawOpen = false;
    m_drawReadsOpenTexture = false;
    Track(false);
}

void FinishRecordedFrames()
{
    // Iterates over a copy, since each Finish removes its frame from the list through Track.
    const std::vector<BandFrame*> frames = RecordedFrames();
    for (BandFrame* f : frames)
        f->Finish();
}

} // namespace D3D8Soft
