/*
 * Builds the status bar's text for a cell or mora and keeps one label in the window's status bar
 * showing it for the current stop. CellStatusText checks the cell, falls back to the cell itself
 * when the mora is not one of a reading starting there, then joins place, tag, previous tag and,
 * for time tags, a signed difference. CellStatus connects refresh to the canvas's cursor placement
 * and to the editor's and view switcher's change signals, and refreshes once when built so the
 * label is filled before any signal.
 */
#include "editor/cellstatus.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/viewswitcher.h"
#include "lyrics/documenteditor.h"
#include "lyrics/stops.h"
#include "lyrics/timetag.h"

#include <QLabel>
#include <QStatusBar>

namespace utamark {

QString CellStatusText(const LyricsDocument& doc, int cell, int mora) {
    // Cell 0 and cells past LastCell have no status: an empty string.
    if (cell < 1 || cell > doc.state.LastCell)
        return QString();
    const int line = doc.lineOf(cell);
    // The line's first cell numbers the cell within its line: cell 12 on a line starting at cell 8
    // reads セル 5.
    const int first = doc.lineCells(line).first;
    const Ruby* ruby = mora > 0 ? doc.RubyAt(cell) : nullptr;
    // A mora counts only on the first cell of a reading that has it: with 3 morae, mora 3 falls
    // back to 0, the cell itself.
    if (!ruby || ruby->firstCell != cell || mora >= int(ruby->morae.size()))
        mora = 0;
    const QString tag = StopTag(doc, {cell, mora});
    const auto before = PreviousTaggedStop(doc, {cell, mora});
    const QString previous = before ? StopTag(doc, *before) : QString();
    const auto shown = [](const QString& t) { return t.isEmpty() ? QStringLiteral("なし") : t; };
    QString place = QStringLiteral("行 %1　セル %2「%3」")
                        .arg(line)
                        .arg(cell - first + 1)
                        .arg(doc.obj[std::size_t(cell)].Caption);
    if (mora > 0)
        place += QStringLiteral("　ルビ %1「%2」")
                     .arg(mora + 1)
                     .arg(ruby->morae[std::size_t(mora)].kana);
    QString text =
        place + QStringLiteral("　タグ %1　前のタグ %2").arg(shown(tag), shown(previous));
    if (IsTimeTag(tag) && !previous.isEmpty()) {
        // Only a plus is added by hand: 12340 − 12000 shows "+340", while 0 and −50 come out as
        // "0" and "-50" from QString::number.
        const int difference = TagToMsec(tag) - TagToMsec(previous);
        text += QStringLiteral("　差 %1 ms")
                    .arg(difference > 0 ? QStringLiteral("+%1").arg(difference)
                                        : QString::number(difference));
    }
    return text;
}

CellStatus::CellStatus(MainWindow& window, ViewSwitcher& views, DocumentEditor& edits)
    : QObject(&window), window_(window), views_(views), doc_(edits.document()),
      label_(new QLabel(&window)) {
    label_->setObjectName(QStringLiteral("CellStatus"));
    window_.statusBar()->addWidget(label_, 1);
    connect(window_.canvas(), &CellCanvas::cursorPlaced, this, &CellStatus::refresh);
    connect(&edits, &DocumentEditor::cellsChanged, this, &CellStatus::refresh);
    // A mora's tag is the ruby layer's.
    connect(&edits, &DocumentEditor::rubyChanged, this, &CellStatus::refresh);
    connect(&edits, &DocumentEditor::documentReset, this, &CellStatus::refresh);
    connect(&edits, &DocumentEditor::cursorMoved, this, &CellStatus::refresh);
    connect(&views_, &ViewSwitcher::viewChanged, this, &CellStatus::refresh);
    refresh();
}

void CellStatus::refresh() {
    // Both the cell and the mora come from one CurrentStop lookup each, read at refresh time.
    label_->setText(views_.activeView() == ViewMode::Text
                        ? QString()
                        : CellStatusText(doc_, CurrentStop(doc_).cell, CurrentStop(doc_).mora));
}

} // namespace utamark
