#pragma once
// libvips, the library for pictures larger than memory and for the photo formats the Qt
// codecs do not read, lives behind this header: no vips type reaches another file of the
// imaging layer, and only one file of the output layer talks to it directly.

namespace imaging {

// Starts libvips once per process (later calls return at once; safe from any thread) and
// shuts it down at process exit. Every entry point that hands work to libvips calls it
// first. Returns false, with the reason in *error when given, when libvips cannot start.
bool StartVips(const char** error = nullptr);

} // namespace imaging
