/*
 * Holds FUZZ_CHECK and fuzzBytes, which every fuzz target uses: fuzzBytes wraps libFuzzer's raw
 * input for the Qt readers, and FUZZ_CHECK states each property.
 */
#pragma once
// Shared by the libFuzzer targets: a failed property aborts, so the fuzzer keeps the input.

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The do/while(0) makes the macro one statement, so it works under an unbraced if; the message
// gives the condition's own text with its file and line.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

inline QByteArrayView fuzzBytes(const std::uint8_t* data, std::size_t size) {
    // The view does not copy, so it is valid only while libFuzzer's buffer lives, which is the
    // length of one call.
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}
