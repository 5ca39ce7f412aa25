#pragma once
// Decodes a media file's audio with FFmpeg's libraries into a Waveform: peaks of the mono mix
// (the mean of the channels) and its onsets. Runs on any thread; one call owns all it touches.
// FFmpeg is in the media module (engine/mediaengine.h), opened by the first call.

#include "waveform/waveform.h"

#include <QString>
#include <atomic>
#include <functional>

namespace utamark {

// the file holds no audio stream
inline const QString kNoAudioText = QStringLiteral("このファイルには音声がありません");
// the file cannot be opened or its audio decoded (or the media module cannot be opened)
inline const QString kCannotDecodeText = QStringLiteral("音声を読み込めません");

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
