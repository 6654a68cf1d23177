#include "imaging/vips_pictures.h"

#include <vips/vips8>

#include <cstdlib>
#include <mutex>
#include <string>

namespace imaging {

namespace {

struct VipsStart {
    bool ok = false;
    std::string error;
};

const VipsStart& StartOnce()
{
    static const VipsStart start = [] {
        VipsStart s;
        // The program name only labels libvips' own messages.
        if (VIPS_INIT("quillary") != 0) {
            s.error = vips_error_buffer();
            vips_error_clear();
            return s;
        }
        // libvips would otherwise keep up to 100 MB of recently used operations alive for
        // reuse; our pictures are read once, so the cache only costs memory.
        vips_cache_set_max_mem(0);
        vips_cache_set_max(0);
        std::atexit([] { vips_shutdown(); });
        s.ok = true;
        return s;
    }();
    return start;
}

} // namespace

bool StartVips(const char** error)
{
    const VipsStart& s = StartOnce();
    if (!s.ok && error)
        *error = s.error.c_str();
    return s.ok;
}

} // namespace imaging
