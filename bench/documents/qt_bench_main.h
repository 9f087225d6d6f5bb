// Runs the benchmarks of a program whose documents need a Qt application
// (off screen, so no display is needed).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

inline int runQtBenchmarks(int &argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
