#pragma once
// The main of a benchmark that draws with Qt: a QGuiApplication (offscreen unless the
// caller chose a platform) must exist before any picture is decoded or painted.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

#define QUILLARY_QT_BENCHMARK_MAIN()                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);                                \
        QGuiApplication app(argc, argv);                                                                               \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                                              \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
