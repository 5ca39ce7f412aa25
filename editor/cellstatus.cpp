#include "editor/cellstatus.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/viewswitcher.h"
#include "lyrics/documenteditor.h"
#include "lyrics/timetag.h"

#include <QLabel>
#include <QStatusBar>

namespace utamark {

QString CellStatusText(const LyricsDocument& doc, int cell) {
    if (cell < 1 || cell > doc.state.LastCell)
        return QString();
    int first = cell;
    while (first > 1 && !doc.IsLineStart(first))
        --first;
    const int line = doc.obj[std::size_t(cell)].Top / std::max(1, doc.RowPitch()) + 1;
    const QString& tag = doc.obj[std::size_t(cell)].ToolTipText;
    int before = cell - 1;
    while (before >= 1 && !IsTimeTag(doc.obj[std::size_t(before)].ToolTipText))
        --before;
    const QString previous = before >= 1 ? doc.obj[std::size_t(before)].ToolTipText : QString();
    const auto shown = [](const QString& t) { return t.isEmpty() ? QStringLiteral("なし") : t; };
    QString text = QStringLiteral("行 %1　セル %2「%3」　タグ %4　前のタグ %5")
                       .arg(line)
                       .arg(cell - first + 1)
                       .arg(doc.obj[std::size_t(cell)].Caption, shown(tag), shown(previous));
    if (IsTimeTag(tag) && !previous.isEmpty()) {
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
    connect(&edits, &DocumentEditor::documentReset, this, &CellStatus::refresh);
    connect(&edits, &DocumentEditor::cursorMoved, this, &CellStatus::refresh);
    connect(&views_, &ViewSwitcher::viewChanged, this, &CellStatus::refresh);
    refresh();
}

void CellStatus::refresh() {
    label_->setText(views_.activeView() == ViewMode::Text
                        ? QString()
                        : CellStatusText(doc_, doc_.state.CursorIndex));
}

} // namespace utamark
