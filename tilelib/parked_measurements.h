#pragma once
// A library's measurements kept on disk while a mosaic is drawn. The drawing reads only
// each tile's file name and mean colour; the rest of an item (the quadrant and grid
// colours of the upright tile and its twelve turned measurements, about 32 KB of its
// 32.5 KB) only the search and the saved catalogue read. Those bytes are in the
// catalogue file the library was loaded from, so their memory (about 60 MB for 2000
// tiles) can be given back after the search and read again from that file before the
// library is saved.

#include "platform/result.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <vector>

class TTilelib;

class ParkedTileMeasurements {
public:
    // Opens `catalogue`, the file `lib` is (or is about to be) loaded from, and keeps it
    // open: a catalogue replaced meanwhile (every writer renames a new file over the old
    // one) still gives back the bytes that were read.
    ParkedTileMeasurements(TTilelib& lib, const QString& catalogue);
    // Reads back what is still parked (see restore); a failure then leaves zeros.
    ~ParkedTileMeasurements();
    ParkedTileMeasurements(const ParkedTileMeasurements&) = delete;
    ParkedTileMeasurements& operator=(const ParkedTileMeasurements&) = delete;

    // Gives back the memory of the measurements of items 0..Count-1 beyond each mean
    // colour (ColorInfo.ci1), page by page, where the open file holds the same bytes at
    // the same place; whatever differs (a library changed since it was loaded) or cannot
    // be read stays in memory. Until restore, those bytes read zero: nothing may search,
    // measure or save the library. Returns the bytes given back.
    std::size_t park();
    // Reads the parked bytes back from the open file and checks them against what was
    // parked. Fails, naming the file, when it cannot be read or its bytes changed (only a
    // program writing into the file in place can do that). Nothing to do when nothing is
    // parked.
    Status restore();

    std::size_t parkedBytes() const;

private:
    struct Range {
        qint64 offset; // from the start of the library's data, which is the file's
        qint64 size;
        std::size_t hash;
    };
    TTilelib& m_lib;
    QFile m_file;
    std::vector<Range> m_parked;
};
