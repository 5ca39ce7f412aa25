#pragma once
// The status bar's account of the current cell: where it is (line, cell of the line and its
// character), its tag, the tag before it and the time between the two. What a timing person
// checks after each key, without switching to the text view.

#include <QObject>
#include <QString>

class QLabel;

namespace utamark {

class DocumentEditor;
class LyricsDocument;
class MainWindow;
class ViewSwitcher;

// "行 3　セル 5「か」　タグ [00:12:34]　前のタグ [00:12:00]　差 +340 ms". A missing tag reads
// "なし" and leaves out the difference; "" when there is no such cell. On mora `mora` (from 1) of
// the reading over a base the mora is named after the cell ("セル 1「承」　ルビ 3「た」") and its
// tag is shown. The tag before is that of the stop sung before: a mora or a cell.
QString CellStatusText(const LyricsDocument& doc, int cell, int mora = 0);

class CellStatus final : public QObject {
    Q_OBJECT
public:
    // Puts its label ("CellStatus") into the window's status bar; owned by the window.
    CellStatus(MainWindow& window, ViewSwitcher& views, DocumentEditor& edits);

    QLabel* label() const { return label_; }
    // Shows the current stop as it now stands; the text view, whose caret is not a cell, shows
    // nothing.
    void refresh();

private:
    MainWindow& window_;
    ViewSwitcher& views_;
    const LyricsDocument& doc_;
    QLabel* label_;
};

} // namespace utamark
