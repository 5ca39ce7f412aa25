#pragma once
// Decodes a media file's audio with FFmpeg's libraries into a Waveform: peaks of the mono mix
// (the mean of the channels), its spectrogram and its onsets, all in one pass over the samples.
// Runs on any thread; one call owns all it touches. FFmpeg is in the decoding module
// (waveform/decodingengine.h), opened by the first call.

#include "waveform/waveform.h"

#include <QString>
#include <atomic>
#include <functional>

namespace utamark {

// the file holds no audio stream
inline const QString kNoAudioText = QStringLiteral("このファイルには音声がありません");
// the file cannot be opened or its audio decoded (or the decoding module cannot be opened)
inline const QString kCannotDecodeText = QStringLiteral("音声を読み込めません");
// a FIFO, a device or a folder: never opened
inline const QString kNotRegularFileText =
    QStringLiteral("通常のファイルではありません（パイプやデバイスは開けません）");

// The most channels and the highest sample rate decoded. FFmpeg's resampler takes at most 64
// channels; no audio format in use goes past 768 kHz, and a header claiming more is damaged or
// hostile (its buffers would be sized by it).
inline constexpr int kMaxChannels = 64;
inline constexpr int kMaxSampleRate = 768000;

// What the user is told about a file that ended before its declared length.
QString EndedEarlyText(const Waveform& waveform);

struct DecodeControl {
    // Set from another thread to stop the decoding at the next packet.
    const std::atomic_bool* cancel = nullptr;
    // Called now and then with the share done, 0..1, on the decoding thread.
    std::function<void(double)> progress;
};

struct DecodeResult {
    enum class Status { Ok, NoAudio, Failed, Cancelled };
    Status status = Status::Failed;
    QString error; // a message for the user unless Ok or Cancelled
    Waveform waveform;
};

DecodeResult DecodeWaveform(const QString& path, const DecodeControl& control = {});

} // namespace utamark
