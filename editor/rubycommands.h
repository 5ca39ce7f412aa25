#pragma once
// Readings over the cells: the "ルビ(&R)…" dialog (base, reading with "|" as an optional mora
// split, "同じ語すべてに適用") and the command that takes the current base's reading away. Each
// is one undo step. In the text view both act through the cells and come back.

#include <QDialog>
#include <QObject>

class QCheckBox;
class QLineEdit;

namespace utamark {

class CommandTable;
struct EditorParts;

class RubyDialog final : public QDialog {
    Q_OBJECT
public:
    explicit RubyDialog(QWidget* parent);
    void setBase(const QString& base);
    void setReading(const QString& reading);
    QString base() const;
    QString reading() const;
    bool everywhere() const;

private:
    QLineEdit* base_;
    QLineEdit* reading_;
    QCheckBox* everywhere_;
};

class RubyCommands final : public QObject {
    Q_OBJECT
public:
    // Owned by the window.
    explicit RubyCommands(EditorParts& parts);

    // Edited "@Ruby" lines the text view could not read: the user is told which.
    void reportUnreadLines(const QStringList& lines);

    // mnuRuby and mnuRubyRemove.
    void registerCommands(CommandTable& commands);

    // Opens the dialog for the current cell (or the text view's selection).
    void editRuby();
    // Takes the ruby of the current base away.
    void removeRuby();

    // What OK does: puts the reading over the cells from the current cell that spell `base`.
    // False, with the reason shown, when the base is not there or the reading cannot be used.
    bool apply(const QString& base, const QString& reading, bool everywhere);

private:
    void finish(bool fromText);

    EditorParts& parts_;
    RubyDialog* dialog_ = nullptr;
};

} // namespace utamark
