#pragma once
// main() for benchmarks that need widgets: an application on the offscreen platform (unless
// another is asked for) with the editor's font substitutes, then the registered benchmarks.

#include "ui/fonts.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "benchfixture.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    utamark::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = BenchTeardowns().rbegin(); it != BenchTeardowns().rend(); ++it)
        (*it)();
    return 0;
}
