#pragma once
// "Treat similar photos as one": groups of look-alike tiles of the working library that
// the search's repeat rules count as one tile. With the option on, the repeat radius
// keeps every tile of a group away from a cell that has one of them around it, and the
// maximum uses count the placements of the whole group. With it off, or without groups
// for the library as it is, the search is the plain one.

#include <cstddef>
#include <cstdint>
#include <vector>

class SimilarTileGroups {
public:
    bool asOne = false; // the option

    // `groups[t]` names the group of tile t (its lowest index, t itself when alone).
    void setGroups(std::vector<std::int32_t> groups);
    void clearGroups();
    const std::vector<std::int32_t>& groups() const { return m_groupOf; }

    // True when the option is on and the groups describe a library of `tileCount` tiles.
    bool active(int tileCount) const { return asOne && tileCount > 0 && int(m_groupOf.size()) == tileCount; }
    int groupOf(int tile) const { return m_groupOf[std::size_t(tile)]; }
    // The next tile of tile's group, round the group (tile itself when alone).
    int nextInGroup(int tile) const { return m_next[std::size_t(tile)]; }

private:
    std::vector<std::int32_t> m_groupOf;
    std::vector<std::int32_t> m_next;
};
