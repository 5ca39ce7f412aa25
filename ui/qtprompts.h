#pragma once
// Prompts shown with Qt's message boxes and dialogs.

#include "ui/prompts.h"

#include <QStringList>

class QFont;
class QMessageBox;
class QWidget;

namespace utamark {

// "desc|pattern;pattern|…" as Qt name filters. The description stays as written; the patterns
// follow it in the form Qt reads, and the dialog hides them again.
QStringList QtNameFilters(const QString& filter);

// The width a window needs for its title to show whole in a title bar, in `font`.
int TitleFitWidth(const QString& title, const QFont& font);
// Keeps a message box at least as wide as its title.
void FitTitle(QMessageBox& box);

class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    PromptAnswer message(PromptIcon icon, const QString& title, const QString& text,
                         PromptButtons buttons) override;
    int choose(PromptIcon icon, const QString& title, const QString& text,
               const QStringList& choices) override;
    QString openFileName(const QString& start, const QString& filter) override;
    QString saveFileName(const QString& proposed, const QString& filter,
                         bool askBeforeReplacing) override;
    std::optional<QColor> color(const QColor& initial) override;
    QString folder(const QString& start, const QString& caption) override;

private:
    QWidget* parent_;
};

} // namespace utamark
