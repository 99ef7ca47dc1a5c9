#pragma once

#include <string>

namespace TheGame {

// What the running level asks of the game music: the playlist it wants and whether the music keeps
// silent. The sounds handler reads it every frame.
class MusicManager {
public:
    MusicManager() = default;
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;
    virtual ~MusicManager() = default;

    std::string playlistName;
    std::string spareName;
    bool muted = false;
};

} // namespace TheGame
