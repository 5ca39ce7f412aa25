#pragma once
// The document as JSON for scripts (`utamark-cli json`): its lines of cells with their tags in
// milliseconds, its rubies with the absolute time of every mora, and its "@" lines.
//
//   { "encoding": "cp932" | "utf-8" | "utf-8-bom",
//     "lines": [ { "cells": [ { "cell": 1, "text": "島", "ms": 1000 }, ...,
//                             { "cell": 4, "text": "↓", "ms": null, "lineEnd": true } ],
//                  "sung": { "begin": 1000, "end": 3000,
//                            "pieces": [ { "firstCell": 1, "lastCell": 1, "text": "島",
//                                          "begin": 1000, "end": 2000, "timed": true,
//                                          "morae": [ { "kana": "し", "begin": 1000,
//                                                       "end": 1500, "timed": true }, … ] } ] } } ],
//     "rubies": [ { "firstCell": 1, "lastCell": 1, "base": "島", "reading": "しま",
//                   "morae": [ { "kana": "し", "ms": 1000 }, { "kana": "ま", "ms": 1500 } ] } ],
//     "metadata": [ "@Title=…" ] }
//
// Cells are numbered from 1 as the standard view numbers them; "ms" is null where there is no
// tag. The first mora's time is its base's tag. "sung" (on a line that carries a tag) is the
// line as the preview, the video and the exports play it: every piece and mora with the time it
// is sung from and to, "timed" when that is its own tag, else shared out from the tags around
// it; begin is null in front of the line's first tag, which such a stop ends with.

#include "lyrics/document.h"

#include <QByteArray>

class QIODevice;

namespace utamark {

QByteArray DocumentJson(const LyricsDocument& doc);
// The same bytes written to `to` as they are made, so that a large document is never held
// twice over as text; false when `to` took less than it was given.
bool WriteDocumentJson(const LyricsDocument& doc, QIODevice& to);

} // namespace utamark
