/*
 * Holds the ruby form and the two ruby commands built around it. RubyDialog is a plain form of
 * base, reading and "apply to every same word", and keeps no document state. editRuby fills the
 * form from a text-view selection, an existing ruby or the current cell, then opens it without
 * blocking. On OK it calls apply, which finds the cells from the cursor that spell the base,
 * checks the reading and only then edits. A refused input reopens the same dialog with the user's
 * text kept. Both commands switch from the text view to the cells first, so that the cursor names
 * a cell, and finish switches back.
 */
#include "editor/rubycommands.h"

#include "editor/commandtable.h"
#include "editor/editorparts.h"
#include "editor/mainwindow.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "lyrics/documenteditor.h"
#include "lyrics/rubyedit.h"
#include "lyrics/rubylines.h"
#include "ui/prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace utamark {

namespace {

const QString kRubyTitle = QStringLiteral("ルビ");

} // namespace

RubyDialog::RubyDialog(QWidget* parent)
    : QDialog(parent), base_(new QLineEdit(this)), reading_(new QLineEdit(this)),
      everywhere_(new QCheckBox(QStringLiteral("同じ語すべてに適用"), this)) {
    setObjectName(QStringLiteral("RubyDialog"));
    setWindowTitle(kRubyTitle);
    base_->setObjectName(QStringLiteral("RubyBase"));
    reading_->setObjectName(QStringLiteral("RubyReading"));
    everywhere_->setObjectName(QStringLiteral("RubyEverywhere"));
    reading_->setToolTip(QStringLiteral("「|」で区切ると、区切りごとに1回ずつタグを打ちます（例：あ|した）"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文字(&B)："), base_);
    form->addRow(QStringLiteral("読み(&Y)："), reading_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(everywhere_);
    layout->addWidget(buttons);
    // The reading box starts with the focus, and setReading selects its text, so typing replaces a
    // prefilled reading.
    reading_->setFocus();
}

void RubyDialog::setBase(const QString& base) { base_->setText(base); }
void RubyDialog::setReading(const QString& reading) {
    reading_->setText(reading);
    reading_->selectAll();
}
QString RubyDialog::base() const { return base_->text(); }
QString RubyDialog::reading() const { return reading_->text(); }
bool RubyDialog::everywhere() const { return everywhere_->isChecked(); }

RubyCommands::RubyCommands(EditorParts& parts) : QObject(&parts.window), parts_(parts) {}

void RubyCommands::reportUnreadLines(const QStringList& lines) {
    parts_.prompts.message(PromptIcon::Warning, kRubyProblemTitle, RubyProblemText(lines),
                           PromptButtons::Ok);
}

void RubyCommands::registerCommands(CommandTable& commands) {
    // Both commands are disabled only in the preview view; in the text view they run through the
    // cells.
    const auto notPreview = [this] { return parts_.views.activeView() != ViewMode::Preview; };
    commands.add({QStringLiteral("mnuRuby"), QStringLiteral("ルビ(&R)…"), {}, [this] { editRuby(); },
                  notPreview, {}});
    commands.add({QStringLiteral("mnuRubyRemove"), QStringLiteral("ルビを外す(&U)"), {},
                  [this] { removeRuby(); }, notPreview, {}});
}

void RubyCommands::editRuby() {
    const bool fromText = parts_.views.activeView() == ViewMode::Text;
    QString base;
    if (fromText) {
        // The selection is read before the switch, while the text view still shows it.
        base = parts_.window.textBox()->textCursor().selectedText();
        // The selection's cell becomes the current one on the way to the cells.
        parts_.views.enterStandardView();
    }
    const LyricsDocument& doc = parts_.doc;
    const int c = doc.state.CursorIndex;
    // No valid cell (before 1, past LastCell, or a line-end caption): no dialog opens, but finish
    // still restores the view.
    if (c < 1 || c > doc.state.LastCell || doc.isLineEndCaption(c)) {
        finish(fromText);
        return;
    }
    QString reading;
    // An existing ruby prefills the form. Its base is joined from its cells (for example "明" and
    // "日" give "明日") unless a text selection already supplied one, and its morae are turned back
    // into input text.
    if (const Ruby* r = doc.RubyAt(c)) {
        if (base.isEmpty())
            for (int k = r->firstCell; k <= r->lastCell; ++k)
                base += doc.obj[std::size_t(k)].Caption;
        reading = InputFromMorae(r->morae);
    }
    // Without a selection or a ruby, the base is the current cell's caption alone.
    if (base.isEmpty())
        base = doc.obj[std::size_t(c)].Caption;
    // An earlier dialog still held is replaced, so dialog_ points to at most one dialog.
    delete dialog_;
    dialog_ = new RubyDialog(&parts_.window);
    dialog_->setBase(base);
    dialog_->setReading(reading);
    // On a refusal the same dialog is reopened with its text, and dialog_ stays set for its next
    // finished. After a cancel or a success it is deleted later, because this handler runs inside
    // the dialog's own signal.
    connect(dialog_, &QDialog::finished, this, [this, fromText](int result) {
        RubyDialog* d = dialog_;
        if (result == QDialog::Accepted && !apply(d->base(), d->reading(), d->everywhere())) {
            d->open(); // the user corrects what was refused
            return;
        }
        d->deleteLater();
        dialog_ = nullptr;
        finish(fromText);
    });
    dialog_->open();
}

bool RubyCommands::apply(const QString& base, const QString& reading, bool everywhere) {
    const LyricsDocument& doc = parts_.doc;
    // The cells are looked for from the cursor; no match gives nullopt, and the message names the
    // base the user typed.
    const std::optional<BaseRange> range = BaseCellsAt(doc, doc.state.CursorIndex, base);
    QString problem;
    if (!range)
        problem = QStringLiteral("カーソル位置から「%1」と並ぶ文字がありません。").arg(base);
    else
        problem = RubyInputError(base, reading);
    // Both checks come before ApplyRuby, so a refused input leaves the document and its undo
    // history untouched.
    if (!problem.isEmpty()) {
        parts_.prompts.message(PromptIcon::Warning, kRubyTitle, problem, PromptButtons::Ok);
        return false;
    }
    ApplyRuby(parts_.edits, *range, reading, everywhere);
    parts_.views.PlaceCursor();
    return true;
}

void RubyCommands::removeRuby() {
    const bool fromText = parts_.views.activeView() == ViewMode::Text;
    if (fromText)
        parts_.views.enterStandardView();
    // CursorMora is set back to 0 so the cursor is not left on a mora of the reading that was
    // there.
    RemoveRubyAt(parts_.edits, parts_.doc.state.CursorIndex);
    parts_.doc.state.CursorMora = 0;
    finish(fromText);
}

// A command started in the text view returns there; otherwise the cell cursor is placed again
// after the edit.
void RubyCommands::finish(bool fromText) {
    if (fromText)
        parts_.views.enterTextView();
    else
        parts_.views.PlaceCursor();
}

} // namespace utamark
