/*
 * Shows the editor's prompts with Qt. Message and choice boxes are built on QMessageBox, the open
 * and save pickers share one QFileDialog routine, and colours and folders use Qt's own static
 * dialogs, all modal over parent_. Before a file dialog runs, a '|'-separated filter string
 * becomes Qt name filters, and the start path is split into a folder to show and a file to
 * preselect. Message and choice boxes get a spacer from FitTitle so their titles show whole. A
 * cancelled dialog comes back as an empty string, nullopt or -1.
 */
#include "ui/qtprompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace utamark {

// Reads the pieces as pairs of description and patterns, so "Text|*.txt;*.lrc|All|*" gives "Text
// (*.txt *.lrc)" and "All (*)". A trailing description without patterns is dropped, and an empty
// string gives no filters.
QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Inside the parentheses, Qt separates patterns with spaces.
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

namespace {

QMessageBox::Icon toQt(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    // PromptIcon::None, and any value the switch does not name, shows no icon.
    return QMessageBox::NoIcon;
}

// Splits a starting path into the folder to show and the name (or pattern) to preselect.
void splitStart(const QString& start, QString& folder, QString& name) {
    // "dir/song.lrc" gives the folder "dir/" with its slash and the name "song.lrc"; without a
    // slash, lastIndexOf gives -1, so the folder is empty and the whole string is the name.
    const qsizetype slash = start.lastIndexOf(u'/');
    folder = slash >= 0 ? start.left(slash + 1) : QString();
    name = start.mid(slash + 1);
}

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& start,
                      const QString& filter, bool askBeforeReplacing) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists, while saving accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // Qt asks before replacing a file unless it is told not to, so the flag is inverted here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !askBeforeReplacing);
    dialog.setNameFilters(QtNameFilters(filter));
    QString folder, name;
    splitStart(start, folder, name);
    // If the folder does not exist, the dialog keeps its own starting folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // A name containing '*' is a pattern, not a file to preselect.
    if (!name.isEmpty() && !name.contains(u'*'))
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

int TitleFitWidth(const QString& title, const QFont& font) {
    // Window managers draw titles in bold, beside an icon and three buttons: room for those.
    constexpr int kTitleBarRoom = 140;
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
}

void FitTitle(QMessageBox& box) {
    // A box as narrow as a short message cuts a long title off in the middle ("タグチェック -
    // … かりませんでした"); a spacer across the box keeps it as wide as its title.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The spacer is added as a new bottom row across every column, with zero height, so it widens
    // the box without making it taller. A box whose layout is not a grid is left as it is.
    grid->addItem(new QSpacerItem(TitleFitWidth(box.windowTitle(), box.font()), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

PromptAnswer QtPrompts::message(PromptIcon icon, const QString& title, const QString& text,
                                PromptButtons buttons) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent_);
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Yes/No and Yes/No/Cancel boxes put the default on Yes.
    box.setDefaultButton(buttons == PromptButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes);
    FitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    // Any other result, such as a box closed from its title bar, counts as No for a Yes/No box and
    // as Cancel for the others.
    default: return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

int QtPrompts::choose(PromptIcon icon, const QString& title, const QString& text,
                      const QStringList& choices) {
    // Cancel is the box's own button and is not in the list of choices. Each choice is added with
    // AcceptRole.
    QMessageBox box(toQt(icon), title, text, QMessageBox::Cancel, parent_);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    FitTitle(box);
    box.exec();
    // Returns the clicked button's index in choices, so with {"A", "B"} a click on B gives 1.
    // Cancel or a closed box gives -1, because neither button is in the list.
    return int(buttons.indexOf(box.clickedButton()));
}

QString QtPrompts::openFileName(const QString& start, const QString& filter) {
    return runFileDialog(parent_, QFileDialog::AcceptOpen, start, filter, false);
}

QString QtPrompts::saveFileName(const QString& proposed, const QString& filter,
                                bool askBeforeReplacing) {
    return runFileDialog(parent_, QFileDialog::AcceptSave, proposed, filter, askBeforeReplacing);
}

std::optional<QColor> QtPrompts::color(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent_);
    // QColorDialog returns an invalid colour when the user cancels.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString QtPrompts::folder(const QString& start, const QString& caption) {
    return QFileDialog::getExistingDirectory(parent_, caption, start);
}

} // namespace utamark
