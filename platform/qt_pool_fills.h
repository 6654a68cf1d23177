#pragma once
// Qt's raster engine cuts a large fill (a turned or scaled picture, a big polygon) into
// pieces, hands them to its own thread pool and waits for them. Threads that already
// keep every core busy gain nothing from that hand-off and pay for it in wake-ups: a
// fifth of the CPU time of building a library went to them. While a RunQtFillsHere lives
// on a thread, those pieces run one after another on that thread instead.
//
// The pieces keep their boundaries, and the picture depends on them (a resampled row
// restarts at a piece's first pixel), so what is drawn is byte for byte what the pool
// would have drawn. Only work handed to a pool as a plain function is affected; Qt's
// fills, conversions and scaling hand theirs over that way and wait for all of it.

class RunQtFillsHere {
public:
    RunQtFillsHere();
    ~RunQtFillsHere();
    RunQtFillsHere(const RunQtFillsHere&) = delete;
    RunQtFillsHere& operator=(const RunQtFillsHere&) = delete;
};

// Pieces run on their caller's thread so far (all threads), so that tests can tell the
// hand-off is really taken in this build.
long long QtFillPiecesRunHere();
