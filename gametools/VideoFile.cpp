/*
 * Decodes a Theora video from an Ogg file with libogg and the legacy libtheora interface. File
 * bytes go into the sync state in chunks, pages go from there into the one Theora stream, and
 * packets go into the decoder; the last decoded picture is fetched as a YUV buffer. The
 * constructor opens the file, reads the headers, checks the frame size and loads an optional seek
 * table from a ".vkf" file beside the video. Advance decodes until the frame time passes the
 * scaled clock, and Seek restarts at a table offset and decodes to the target.
 */
#include "gametools/VideoFile.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/render/Image.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// Opens the file through the file manager when one exists, and otherwise directly by path.
std::unique_ptr<FileBinary> OpenDataFile(const std::string& path, u32 threshold)
{
    if (FileManager* files = FileManager::Instance()) {
        return files->OpenRead(path, threshold);
    }
    return std::make_unique<FileBinary>(path, 0, threshold);
}

} // namespace

VideoFile::VideoFile(const std::string& path) : m_path(path)
{
    try {
        m_file = OpenDataFile(path, ReadBufferSize);
    } catch (const FileError& e) {
        // An opening failure goes to LogFatalText instead of being thrown on.
        LogFatalText(e.GetMessage());
    }
    m_state = Open;
    try {
        // A destructor does not run for a throwing constructor, so the decoder objects are cleared
        // here before the exception goes on.
        ReadHeaders();
    } catch (...) {
        ClearDecoder();
        throw;
    }
    // In Theora, width and height give the coded frame, while frame_width and frame_height give
    // the visible picture inside it at offset_x and offset_y.
    m_frameWidth = m_info.width;
    m_frameHeight = m_info.height;
    m_pictureWidth = m_info.frame_width;
    m_pictureHeight = m_info.frame_height;
    m_seekEntry = VideoSeekEntry();
    LoadSeekFile();
}

VideoFile::~VideoFile()
{
    ClearDecoder();
}

void VideoFile::ThrowFormat() const
{
    throw Error(L"Incorrect file '" + StringToWide(m_path) + L"' format");
}

void VideoFile::LogFormat() const
{
    LogErrorText(L"Incorrect file '" + StringToWide(m_path) + L"' format");
}

u32 VideoFile::ReadChunk()
{
    // A missing sync state or file answers 0, the same as end of file, so every caller treats it
    // as the end of the data.
    if (!m_syncReady || !m_file) {
        return 0;
    }
    char* buffer = ogg_sync_buffer(&m_sync, ChunkSize);
    if (buffer == nullptr) {
        return 0;
    }
    u32 count = 0;
    // At end of file fewer than ChunkSize bytes may arrive; ogg_sync_wrote records only the count
    // actually read.
    m_file->Read(buffer, 1, ChunkSize, &count);
    ogg_sync_wrote(&m_sync, static_cast<long>(count));
    return count;
}

bool VideoFile::PushWaitingPage()
{
    int result;
    // A negative result means bytes were skipped while finding a page, so the loop goes on; 0
    // means more data is needed.
    while ((result = ogg_sync_pageout(&m_sync, &m_page)) != 0) {
        if (result > 0) {
            // Pages of other streams are refused by the Theora stream and so skipped.
            ogg_stream_pagein(&m_stream, &m_page);
            return true;
        }
    }
    return false;
}

bool VideoFile::NextPacket()
{
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &m_packet);
        if (result > 0) {
            return true;
        }
        if (result < 0) {
            continue; // a gap in the data; the next call goes on behind it
        }
        // Pages the sync state already holds come before more of the file; the data ends only when
        // none waits and the file has nothing more.
        if (PushWaitingPage()) {
            continue;
        }
        if (ReadChunk() == 0) {
            return false;
        }
    }
}

void VideoFile::ClearDecoder()
{
    // Each object is cleared only if it was initialised, decoder before info. Zeroing everything
    // afterwards makes a second call harmless and gives ReadHeaders a blank start.
    if (m_decoderReady) {
        theora_clear(&m_decoder);
    }
    if (m_infoReady) {
        theora_comment_clear(&m_comment);
        theora_info_clear(&m_info);
    }
    if (m_streamReady) {
        ogg_stream_clear(&m_stream);
    }
    if (m_syncReady) {
        ogg_sync_clear(&m_sync);
    }
    m_decoderReady = m_infoReady = m_streamReady = m_syncReady = false;
    std::memset(&m_sync, 0, sizeof(m_sync));
    std::memset(&m_stream, 0, sizeof(m_stream));
    std::memset(&m_page, 0, sizeof(m_page));
    std::memset(&m_packet, 0, sizeof(m_packet));
    std::memset(&m_info, 0, sizeof(m_info));
    std::memset(&m_comment, 0, sizeof(m_comment));
    std::memset(&m_decoder, 0, sizeof(m_decoder));
    std::memset(&m_yuv, 0, sizeof(m_yuv));
}

void VideoFile::ReadHeaders()
{
    m_frameNumber = 0;
    // The state drops to Open while the headers are read, so if reading throws, the video is left
    // Open rather than Ready.
    if (m_state > Open) {
        m_state = Open;
    }
    ClearDecoder();
    m_file->Seek(0, 0);
    ogg_sync_init(&m_sync);
    m_syncReady = true;
    theora_comment_init(&m_comment);
    theora_info_init(&m_info);
    m_infoReady = true;

    int headers = 0;
    bool found = false;
    bool dataPage = false;
    // Each beginning-of-stream page opens a logical stream, and its first packet is tried as a
    // Theora header. The first one that decodes becomes m_stream, and later beginning pages are
    // skipped. The first data page ends the search and goes into the Theora stream; reaching it
    // without a Theora stream is a format error.
    while (!dataPage) {
        int result;
        while ((result = ogg_sync_pageout(&m_sync, &m_page)) != 0) {
            if (result < 0) {
                continue;
            }
            if (ogg_page_bos(&m_page) == 0) {
                if (!found) {
                    ThrowFormat();
                }
                ogg_stream_pagein(&m_stream, &m_page);
                dataPage = true;
                break;
            }
            if (found) {
                continue;
            }
            // Each candidate gets its own stream state; the one that decodes is copied into
            // m_stream, and the rest are cleared.
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&m_page)) != 0) {
                ThrowFormat();
            }
            if (ogg_stream_pagein(&test, &m_page) != 0 || ogg_stream_packetout(&test, &m_packet) != 1) {
                ogg_stream_clear(&test);
                ThrowFormat();
            }
            if (theora_decode_header(&m_info, &m_comment, &m_packet) >= 0) {
                m_stream = test;
                m_streamReady = true;
                found = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
        if (!dataPage && ReadChunk() == 0) {
            ThrowFormat();
        }
    }

    // The remaining header packets.
    while (headers < 3) {
        int result;
        while (headers < 3 && (result = ogg_stream_packetout(&m_stream, &m_packet)) != 0) {
            if (result < 0 || theora_decode_header(&m_info, &m_comment, &m_packet) != 0) {
                ThrowFormat();
            }
            ++headers;
        }
        // Pages already waiting in the sync state are used before more of the file is read.
        if (headers < 3 && !PushWaitingPage() && ReadChunk() == 0) {
            ThrowFormat();
        }
    }

    // The player makes textures of the frame size: keep to the limits of the image readers, and
    // keep the picture inside the frame.
    const u64 w = m_info.width, h = m_info.height;
    // The values are widened to u64 so the product and the sums cannot wrap. w*h*4 is the byte
    // size at four bytes a pixel, for example 8294400 for 1920x1080. A picture 1920 wide at
    // offset_x 8 does not fit a 1920-wide frame.
    if (w == 0 || h == 0 || w > Image::MaxFileSide || h > Image::MaxFileSide || w * h * 4 > Image::MaxFileBytes ||
        static_cast<u64>(m_info.frame_width) + m_info.offset_x > w ||
        static_cast<u64>(m_info.frame_height) + m_info.offset_y > h) {
        ThrowFormat();
    }
    if (theora_decode_init(&m_decoder, &m_info) != 0) {
        ThrowFormat();
    }
    m_decoderReady = true;
    m_state = Ready;
}

void VideoFile::Play()
{
    // From Open the headers are read again first; a Closed video never starts playing.
    if (m_state == Open) {
        ReadHeaders();
    }
    if (m_state == Ready || m_state == Paused || m_state == Stopped) {
        m_state = Playing;
    }
}

void VideoFile::Stop()
{
    if (m_state > Open) {
        m_state = Stopped;
    }
}

bool VideoFile::FetchFrame()
{
    // A nonzero result means no picture is available; it is logged and reported as false.
    if (theora_decode_YUVout(&m_decoder, &m_yuv) != 0) {
        LogFormat();
        return false;
    }
    return true;
}

bool VideoFile::Advance(double clock, bool forceOne)
{
    // With a seek table loaded, the phase starts at SeekWaiting, so Advance gives nothing until a
    // Seek has reached SeekDone.
    if (m_state == Closed || (m_seekTableLoaded && m_seekPhase != SeekDone)) {
        return false;
    }
    // The frame already decoded by Seek is reported once before decoding continues.
    if (m_framePending) {
        m_framePending = false;
        return true;
    }
    if (!m_decoderReady) {
        return false;
    }
    // Frame times are granule times plus the time of the seek entry decoding started from.
    m_frameTime = theora_granule_time(&m_decoder, m_decoder.granulepos) + m_seekEntry.time;
    bool newFrame = false;
    bool ended = false;
    for (;;) {
        // Example at speed 1 and clock 2.0: a frame time of 2.0 still decodes, because 2.0001 is
        // not below it, while 2.04 stops. Frames passed while catching up are decoded but never
        // fetched.
        if (!forceOne && m_speed * clock + 0.0001 < m_frameTime) {
            break;
        }
        if (!NextPacket()) {
            ended = true;
            break;
        }
        if (theora_decode_packetin(&m_decoder, &m_packet) == OC_BADPACKET) {
            LogFormat();
            ended = true;
            break;
        }
        m_frameTime = theora_granule_time(&m_decoder, m_decoder.granulepos) + m_seekEntry.time;
        // The frame number never decreases, even if a granule reports a lower one.
        m_frameNumber = std::max<i32>(m_frameNumber,
                                      static_cast<i32>(theora_granule_frame(&m_decoder, m_decoder.granulepos)));
        newFrame = true;
        if (forceOne) {
            break;
        }
    }
    // Only the last decoded frame is fetched. If the data ends with no new frame, the video stops
    // and its frame time goes back to 0.
    if (newFrame) {
        FetchFrame();
    } else if (ended) {
        m_state = Stopped;
        m_frameTime = 0.0;
    }
    return newFrame;
}

void VideoFile::RestartAt(u32 offset)
{
    // The sync and stream states are emptied and the decoder rebuilt, since its state belongs to
    // the old position. If the rebuild fails, m_decoderReady stays false and DecodeToTime answers
    // false.
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_stream);
    if (m_decoderReady) {
        theora_clear(&m_decoder);
        std::memset(&m_decoder, 0, sizeof(m_decoder));
        m_decoderReady = false;
    }
    if (theora_decode_init(&m_decoder, &m_info) == 0) {
        m_decoderReady = true;
    }
    // The offset is clamped to the largest i32 because Seek takes an i32.
    m_file->Seek(0, static_cast<i32>(std::min<u32>(offset, 0x7fffffff)));
    ReadChunk();
    m_seekPhase = SeekRestarted;
}

bool VideoFile::DecodeToTime(double target)
{
    if (!m_decoderReady) {
        return false;
    }
    for (;;) {
        if (!NextPacket()) {
            return false;
        }
        // The key-frame test is made before the packet is decoded. Only after the first key frame
        // following a restart is the target compared, since earlier frames have no key frame to
        // build on.
        const bool key = theora_packet_iskeyframe(&m_packet) == 1;
        const int result = theora_decode_packetin(&m_decoder, &m_packet);
        if (key && m_seekPhase == SeekRestarted) {
            m_seekPhase = SeekKeyFrame;
        }
        if (result == OC_BADPACKET) {
            LogFormat();
            return false;
        }
        m_frameTime = theora_granule_time(&m_decoder, m_decoder.granulepos) + m_seekEntry.time;
        if (m_seekPhase == SeekKeyFrame && target <= m_frameTime) {
            return true;
        }
    }
}

void VideoFile::Seek(double time)
{
    if (!m_seekTableLoaded || m_seekTable.empty() || !m_syncReady) {
        return;
    }
    // This takes the last entry whose time is not after the target. With times 0, 5 and 10, a
    // target of 7 picks 5; a target below every time keeps entry 0.
    std::size_t index = 0;
    for (std::size_t i = 0; i < m_seekTable.size(); ++i) {
        if (m_seekTable[i].time <= time) {
            index = i;
        }
    }
    m_seekEntry = m_seekTable[index];
    m_framePending = false;
    RestartAt(m_seekEntry.offset);
    // If decoding fails, the phase stays SeekRestarted, so Advance keeps refusing frames.
    if (!DecodeToTime(time)) {
        return;
    }
    m_frameNumber = static_cast<i32>(theora_granule_frame(&m_decoder, m_decoder.granulepos));
    m_seekPhase = SeekDone;
    // After a seek the video is Ready, so Play is needed to go on playing.
    m_state = Ready;
    if (FetchFrame()) {
        m_framePending = true;
    }
}

void VideoFile::Suspend()
{
    // Suspend releases every decoder object; Resume rebuilds them from the headers and seeks back
    // to the frame time held at suspension.
    if (m_resident) {
        ClearDecoder();
        m_resident = false;
    }
}

void VideoFile::Resume()
{
    if (!m_resident) {
        const double time = m_frameTime;
        ReadHeaders();
        Seek(time);
        m_resident = true;
    }
}

void VideoFile::GetFrameSize(u32& width, u32& height) const
{
    width = m_frameWidth;
    height = m_frameHeight;
}

void VideoFile::GetPictureSize(u32& width, u32& height) const
{
    width = m_pictureWidth;
    height = m_pictureHeight;
}

void VideoFile::GetPictureOffset(u32& x, u32& y) const
{
    x = m_info.offset_x;
    y = m_info.offset_y;
}

std::string VideoFile::SeekFilePathFor(const std::string& videoPath)
{
    std::string path = videoPath;
    const std::size_t separator = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last separator. For example, "videos/intro.ogv" gives
    // "videos/intro.vkf", and "my.dir/intro" gives "my.dir/intro.vkf".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        path.erase(dot);
    }
    return path + ".vkf";
}

void VideoFile::LoadSeekFile()
{
    m_seekFilePath = SeekFilePathFor(m_path);
    try {
        m_seekFile = OpenDataFile(m_seekFilePath, ReadBufferSize);
    } catch (const FileError&) {
        LogErrorText(L"(VideoFile::LoadSeekFile): File '" + StringToWide(m_seekFilePath) + L"' not found!");
        return;
    }
    std::vector<VideoSeekEntry> table;
    try {
        const u32 size = m_seekFile->ReadUInt32();
        char magic[5];
        m_seekFile->ReadBytes(magic, 5);
        const u32 version = m_seekFile->ReadUInt32();
        // A wrong header leaves no table and logs nothing, unlike a missing file.
        if (std::memcmp(magic, "LMVKF", 5) != 0 || size != m_seekFile->GetSize() || version != 100) {
            return;
        }
        const u32 count = m_seekFile->ReadUInt32();
        // Each entry is read as 4 + 4 + 8 + 4 bytes; the count is bounded by the remaining bytes
        // before reserving.
        if (count == 0 || count > m_seekFile->GetRemaining() / SeekEntrySize) {
            return;
        }
        table.reserve(count);
        for (u32 i = 0; i < count; ++i) {
            VideoSeekEntry e;
            e.offset = m_seekFile->ReadUInt32();
            e.carried = m_seekFile->ReadUInt32();
            e.carried64 = m_seekFile->ReadUInt64();
            e.time = m_seekFile->ReadFloat();
            table.push_back(e);
        }
    } catch (const FileError&) {
        return;
    }
    // Only a table read to the end replaces the current one, and its loading puts the seek phase
    // at SeekWaiting.
    m_seekTable = std::move(table);
    m_seekTableLoaded = true;
    m_seekPhase = SeekWaiting;
}

} // namespace GameTools
