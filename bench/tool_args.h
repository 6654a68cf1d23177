// Options of the benchmarks' own command-line tools, which take "--name value" pairs
// and leave anything they do not know to the script that runs them.
#pragma once

#include <cstdlib>
#include <cstring>

// The number after `name`, or `fallback` when the option is not given.
inline int intArg(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

// The text after `name`, or null when the option is not given.
inline const char* textArg(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}
