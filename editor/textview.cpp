#include "editor/textview.h"

#include "lyrics/timetag.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

namespace utamark {

TextMenuState TextMenuEnabling(const QString& selectedText, bool textEmpty) {
    TextMenuState s;
    const bool any = !selectedText.isEmpty();
    s.adjustTag = IsTimeTag(selectedText);
    s.cut = s.copy = s.del = s.adjustTag || any;
    s.paste = true;
    s.selectAll = !textEmpty;
    return s;
}

LyricsTextEdit::LyricsTextEdit(QWidget* parent) : QPlainTextEdit(parent), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("Text1"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);

    // Every change of the text, whatever made it (typing, pasting, dragging, dropping, the
    // pop-up commands), passes here; the program's own replacements are not the user's edits.
    // The document's modified flag is left to Qt: it tells whether the text differs from what
    // the program last put in, undo included.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!programChange_)
            emit textEdited();
    });

    menu_->setObjectName(QStringLiteral("mnuTextmenu"));
    menu_->setTitle(QStringLiteral("テキストメニュー(&T)"));
    // The text's own editing history: what was typed since the text view was entered.
    connect(addMenuItem("mnuUndo", QStringLiteral("元に戻す(&U)")), &QAction::triggered, this,
            &QPlainTextEdit::undo);
    menu_->addSeparator();
    connect(addMenuItem("mnuCut", QStringLiteral("切り取り(&T)")), &QAction::triggered, this,
            &LyricsTextEdit::cutToClipboard);
    connect(addMenuItem("mnuCopy", QStringLiteral("コピー(&C)")), &QAction::triggered, this,
            &LyricsTextEdit::copyToClipboard);
    connect(addMenuItem("mnuPaste", QStringLiteral("貼り付け(&P)")), &QAction::triggered, this,
            &LyricsTextEdit::pasteFromClipboard);
    connect(addMenuItem("mnuDelete", QStringLiteral("削除(&D)")), &QAction::triggered, this,
            &LyricsTextEdit::deleteSelection);
    menu_->addSeparator();
    connect(addMenuItem("mnuAllSelect", QStringLiteral("すべて選択(&S)")), &QAction::triggered,
            this, &LyricsTextEdit::selectAllText);
    menu_->addSeparator();
    connect(addMenuItem("mnuRightAdjTag", QStringLiteral("タイムタグ調整(&T)")),
            &QAction::triggered, this, &LyricsTextEdit::adjustTagRequested);
}

QAction* LyricsTextEdit::addMenuItem(const char* name, const QString& caption) {
    QAction* a = menu_->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QString LyricsTextEdit::text() const {
    // The raw text keeps no-break spaces, which the plain-text form would turn into spaces.
    QString t = document()->toRawText();
    t.replace(QChar(0x2029), u'\n');
    t.replace(QChar(0x2028), u'\n');
    return t;
}

void LyricsTextEdit::setPlainText(const QString& text) {
    programChange_ = true;
    QPlainTextEdit::setPlainText(text);
    document()->setModified(false);
    programChange_ = false;
}

void LyricsTextEdit::clear() {
    setPlainText(QString());
}

TextSelection LyricsTextEdit::selection() const {
    const QTextCursor c = textCursor();
    return TextSelection{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void LyricsTextEdit::setSelection(TextSelection s) {
    QTextCursor c = textCursor();
    const int size = document()->characterCount() - 1;
    c.setPosition(int(std::clamp<qsizetype>(s.start, 0, size)));
    c.setPosition(int(std::clamp<qsizetype>(s.start + s.length, 0, size)), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void LyricsTextEdit::updatePopupMenu() {
    const QString selected = textCursor().selectedText();
    const TextMenuState s = TextMenuEnabling(selected, document()->isEmpty());
    menu_->findChild<QAction*>(QStringLiteral("mnuUndo"))->setEnabled(document()->isUndoAvailable());
    const auto set = [this](const char* name, bool enabled) {
        if (QAction* a = menu_->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    set("mnuRightAdjTag", s.adjustTag);
    set("mnuCut", s.cut);
    set("mnuCopy", s.copy);
    set("mnuDelete", s.del);
    set("mnuPaste", s.paste);
    set("mnuAllSelect", s.selectAll);
}

namespace {
// Qt hands a selection's line breaks over as U+2029.
QString plain(QString s) { return s.replace(QChar(0x2029), u'\n'); }
} // namespace

void LyricsTextEdit::cutToClipboard() {
    QApplication::clipboard()->setText(plain(textCursor().selectedText()));
    textCursor().removeSelectedText();
    setFocus();
}

void LyricsTextEdit::copyToClipboard() {
    QApplication::clipboard()->setText(plain(textCursor().selectedText()));
    setFocus();
}

void LyricsTextEdit::pasteFromClipboard() {
    insertFromMimeData(QApplication::clipboard()->mimeData());
    setFocus();
}

void LyricsTextEdit::deleteSelection() {
    textCursor().removeSelectedText();
    setFocus();
}

void LyricsTextEdit::selectAllText() {
    selectAll();
    setFocus();
}

void LyricsTextEdit::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void LyricsTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QString tag;
    // A plain click may select the tag it landed in; a drag keeps the selection it made.
    if (!textCursor().hasSelection()) {
        const QString t = text();
        if (const auto sel = TagAtClick(t, textCursor().position())) {
            setSelection(*sel);
            tag = t.mid(sel->start, sel->length);
        }
    }
    emit clicked(tag);
}

// Qt 6.4's own insertion crashes on the empty data an X server hands over for an empty
// clipboard or selection; lyrics are plain text anyway.
bool LyricsTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText() && !source->text().isEmpty();
}

void LyricsTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source))
        return;
    QString text = plain(source->text());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    ensureCursorVisible();
}

void LyricsTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    updatePopupMenu();
    menu_->exec(event->globalPos());
    event->accept();
}

} // namespace utamark
