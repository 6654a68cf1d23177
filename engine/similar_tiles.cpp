#include "engine/similar_tiles.h"

#include <numeric>

void SimilarTileGroups::setGroups(std::vector<std::int32_t> groups)
{
    const int n = int(groups.size());
    m_next.assign(std::size_t(n), 0);
    std::iota(m_next.begin(), m_next.end(), 0);
    // Each group becomes a ring through its members: the last member seen of a group
    // points on to the next one found.
    std::vector<std::int32_t> last(std::size_t(n), -1);
    for (int t = 0; t < n; ++t) {
        const int g = (groups[std::size_t(t)] >= 0 && groups[std::size_t(t)] < n) ? groups[std::size_t(t)] : t;
        groups[std::size_t(t)] = g;
        if (last[std::size_t(g)] >= 0) {
            m_next[std::size_t(t)] = m_next[std::size_t(last[std::size_t(g)])];
            m_next[std::size_t(last[std::size_t(g)])] = t;
        }
        last[std::size_t(g)] = t;
    }
    m_groupOf = std::move(groups);
}

void SimilarTileGroups::clearGroups()
{
    m_groupOf.clear();
    m_next.clear();
}
