/*
 * Builds the user's message for a lyric line too long for the video frame.
 */
#include "render/videorender.h"

namespace utamark {

QString LineTooLongText(int number) {
    return QStringLiteral("%1行目が長すぎて、動画の画面に収まりません。行を分けてください。")
        .arg(number);
}

} // namespace utamark
