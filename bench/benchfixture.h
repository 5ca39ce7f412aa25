#pragma once
#include <functional>
#include <vector>

// What the benchmarks set up once and must tear down while the application still stands: a
// window left to the exit handlers is destroyed after it and crashes the run at its end.
inline std::vector<std::function<void()>>& BenchTeardowns() {
    static std::vector<std::function<void()>> t;
    return t;
}
template <typename T> T& BenchFixture() {
    static T* f = [] {
        auto* made = new T;
        BenchTeardowns().push_back([made] { delete made; });
        return made;
    }();
    return *f;
}

