/*
 * Generates a seeded song with no repeating bars and writes it to a folder as three WAV files.
 * makeSong draws the tempo, key and every per-beat event from one mt19937 seeded by `seed`. It
 * mixes kicks, hats, bass and chord tones into a stereo accompaniment and builds a separate mono
 * voice line. It then sums the two into a vocal mix and writes all three through writeStereoWav.
 * writeStereoWav builds a 44-byte PCM header and all samples in memory, then writes them in one
 * call. If any of the three writes fails, the returned GeneratedSong holds three empty paths.
 */
#pragma once
// Generated songs for matching recordings: an accompaniment (drums, bass, chords that never
// repeat a bar) and a sung line over it, written as WAV; ffmpeg then delays, rescales, stretches
// and encodes them as a release would.

#include "common/testmedia.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace utamark::test {

// The three paths, all empty when makeSong could not write one of the files.
struct GeneratedSong {
    QString accompaniment; // the off-vocal
    QString vocal;         // accompaniment + voice
    QString voice;         // the voice alone
};

// 16-bit PCM WAV of interleaved stereo at `rate`.
inline bool writeStereoWav(const QString& path, const std::vector<float>& left,
                           const std::vector<float>& right, int rate) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The frame count comes from `left` alone, and `right` is read at the same indices, so `right`
    // must hold at least as many samples as `left`.
    const std::uint32_t frames = std::uint32_t(left.size());
    QByteArray b;
    const auto u32 = [&](std::uint32_t v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples; one second at 44100 Hz gives 176400
    // data bytes and a RIFF size of 176436.
    b.append("RIFF");
    u32(36 + frames * 4);
    b.append("WAVEfmt ");
    // A 16-byte fmt chunk for format 1 (integer PCM) with 2 channels.
    u32(16);
    u16(1);
    u16(2);
    u32(std::uint32_t(rate));
    // The byte rate is rate × 4 because each frame holds two 16-bit samples; the block alignment
    // is 4 and the sample size 16 bits.
    u32(std::uint32_t(rate) * 4);
    u16(4);
    u16(16);
    b.append("data");
    u32(frames * 4);
    // Samples are interleaved left then right. Each is clamped first, so layers whose sum
    // overshoots clip at full scale instead of wrapping in int16. For example, 0.5 × 32767 =
    // 16383.5 rounds to 16384, and the int16 bits pass unchanged through uint16 to the
    // little-endian writer.
    for (std::uint32_t i = 0; i < frames; ++i)
        for (float v : {left[i], right[i]})
            u16(std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    // Succeeds only when every byte of the header and samples reached the file.
    return f.write(b) == b.size();
}

// A song of `seconds` from `seed`: each seed gives other notes, another tempo and other
// rhythms, none of them repeating.
inline GeneratedSong makeSong(const QDir& dir, const QString& name, unsigned seed, double seconds,
                              int rate = 44100) {
    // Every random draw, including the hat noise, comes from this one generator. The same seed
    // gives the same song only while the order of draws stays as it is; adding or moving a draw
    // changes everything drawn after it.
    std::mt19937 random(seed);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    // Any fractional sample at the end is dropped.
    const std::size_t n = std::size_t(seconds * rate);
    std::vector<float> accL(n, 0.0f), accR(n, 0.0f), voice(n, 0.0f);
    // MIDI note to frequency with note 69 at 440 Hz; note 81 gives 880 Hz.
    const auto hz = [](double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); };
    // Tempo is 88 to 140 beats per minute; 120 gives a 0.5 s beat.
    const double beat = 60.0 / uniform(88, 140);
    const int key = int(uniform(0, 12));
    const int scale[] = {0, 2, 4, 5, 7, 9, 11};
    // A major-scale step above the song's key in the given octave; with key 3 and step 7, note(4)
    // is 48 + 3 + 7 = 58.
    const auto note = [&](int octave) { return 12 * octave + key + scale[int(uniform(0, 7))]; };
    // A decaying tone of a few harmonics from `at` for `length` seconds, panned.
    const auto tone = [&](double at, double length, double f, double gain, int harmonics,
                          double pan) {
        // Writes into the accompaniment only, and stops at the end of the buffers when the tone
        // would run past them.
        const std::size_t from = std::size_t(at * rate);
        const std::size_t to = std::min(n, std::size_t((at + length) * rate));
        for (std::size_t i = from; i < to; ++i) {
            const double t = double(i - from) / rate;
            // A 5 ms linear attack, an exponential decay down to e^-3 (about 5 %) of its start by
            // `length`, and a 10 ms fade to zero at the end.
            const double envelope = std::min(1.0, t * 200) * std::exp(-3.0 * t / length) *
                                    std::min(1.0, (length - t) * 100);
            double v = 0;
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin(2 * std::numbers::pi * f * h * t) / h;
            v *= gain * envelope;
            // Pan runs from -1 to 1; -0.3 scales the left channel by 1.3 and the right by 0.7.
            accL[i] += float(v * (1 - pan));
            accR[i] += float(v * (1 + pan));
        }
    };
    std::normal_distribution<double> noise(0.0, 1.0);
    // Beats start at 0.1 s and stop once a whole beat would no longer fit before `seconds`.
    for (double t = 0.1; t + beat < seconds; t += beat) {
        // A 150 ms burst whose frequency factor starts at 110 and settles toward 50 as it decays.
        if (uniform(0, 1) < 0.85) { // a kick, falling in pitch
            const std::size_t from = std::size_t(t * rate);
            for (std::size_t i = from; i < std::min(n, from + std::size_t(0.15 * rate)); ++i) {
                const double u = double(i - from) / rate;
                const float v =
                    float(0.5 * std::exp(-u * 30) *
                          std::sin(2 * std::numbers::pi * (50 + 60 * std::exp(-u * 40)) * u));
                accL[i] += v;
                accR[i] += v;
            }
        }
        // Each beat has two eighths, and each one independently gets a 50 ms noise burst with its
        // own pan.
        for (double half : {0.0, 0.5}) // hats on some eighths
            if (uniform(0, 1) < 0.6) {
                const std::size_t from = std::size_t((t + half * beat) * rate);
                const double pan = uniform(-0.5, 0.5);
                for (std::size_t i = from; i < std::min(n, from + std::size_t(0.05 * rate)); ++i) {
                    const float v =
                        float(0.12 * std::exp(-double(i - from) / rate * 80) * noise(random));
                    accL[i] += float(v * (1 - pan));
                    accR[i] += float(v * (1 + pan));
                }
            }
        // One bass note per beat, one octave above note(2).
        tone(t, beat, hz(note(2) + 12), 0.25, 4, -0.3); // bass
        // Half of the beats add three chord tones that last two beats, so they overlap the next
        // beat.
        if (uniform(0, 1) < 0.5)                        // chord tones
            for (int k = 0; k < 3; ++k)
                tone(t, beat * 2, hz(note(5)), 0.06, 3, uniform(-0.6, 0.6));
    }
    // The voice: syllables of a fifth to half a second with vibrato and pauses between phrases.
    double t = uniform(0.3, 1.0);
    // Voice stops half a second before the end; each phrase has 4 to 9 syllables, as the int cast
    // drops the fraction.
    while (t < seconds - 0.5) {
        const int syllables = int(uniform(4, 10));
        for (int s = 0; s < syllables && t < seconds - 0.5; ++s) {
            const double length = uniform(0.2, 0.5);
            const double f = hz(note(4) + 12);
            const std::size_t from = std::size_t(t * rate);
            const std::size_t to = std::min(n, std::size_t((t + length) * rate));
            double phase = 0;
            for (std::size_t i = from; i < to; ++i) {
                const double u = double(i - from) / rate;
                // The phase is accumulated sample by sample, so the ±1 % vibrato at 5.5 Hz bends
                // the pitch without breaking the waveform.
                phase += 2 * std::numbers::pi * f *
                         (1 + 0.01 * std::sin(2 * std::numbers::pi * 5.5 * u)) / rate;
                // About 33 ms fade in and out per syllable.
                const double envelope = std::min(1.0, u * 30) * std::min(1.0, (length - u) * 30);
                voice[i] += float(
                    0.25 * envelope *
                    (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase)));
            }
            // Syllables are separated by 0 to 100 ms.
            t += length + uniform(0.0, 0.1);
        }
        // Phrases are separated by 0.5 to 1.5 s.
        t += uniform(0.5, 1.5);
    }
    GeneratedSong song{dir.filePath(name + QStringLiteral("-off.wav")),
                       dir.filePath(name + QStringLiteral("-vocal.wav")),
                       dir.filePath(name + QStringLiteral("-voice.wav"))};
    // The vocal mix is the accompaniment plus the voice on both channels, sample for sample,
    // before each file's own clamping and rounding.
    std::vector<float> vocalL(n), vocalR(n);
    for (std::size_t i = 0; i < n; ++i) {
        vocalL[i] = accL[i] + voice[i];
        vocalR[i] = accR[i] + voice[i];
    }
    // The voice alone is written with the same samples on both channels. On a failed write, any
    // files already written are left in place.
    if (!writeStereoWav(song.accompaniment, accL, accR, rate) ||
        !writeStereoWav(song.vocal, vocalL, vocalR, rate) ||
        !writeStereoWav(song.voice, voice, voice, rate))
        return {};
    return song;
}

} // namespace utamark::test
