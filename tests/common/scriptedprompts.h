#pragma once
// Prompts for tests: records every box and dialog and answers from a script.

#include "ui/prompts.h"

#include <QList>
#include <QStringList>
#include <deque>

namespace utamark::test {

class ScriptedPrompts final : public Prompts {
public:
    struct Box {
        PromptIcon icon;
        QString title;
        QString text;
        PromptButtons buttons;
        QStringList choices; // the buttons of a choice box, Cancel left out
    };
    struct FileDialog {
        bool save;
        QString start;
        QString filter;
        bool askBeforeReplacing;
    };

    QList<Box> boxes;
    QList<FileDialog> dialogs;
    std::deque<PromptAnswer> answers;   // for message boxes; OK / Cancel when empty
    std::deque<int> picks;              // for choice boxes: the button's index; -1 when empty
    std::deque<QString> fileNames;      // for file dialogs; "" (cancel) when empty
    std::deque<QColor> colors;          // for the colour dialog; cancel when empty
    QList<QColor> colorStarts;          // the colour each colour dialog opened with
    QStringList folderStarts;           // the folder each folder dialog opened at
    QStringList folderTitles;

    PromptAnswer message(PromptIcon icon, const QString& title, const QString& text,
                         PromptButtons buttons) override {
        boxes.append({icon, title, text, buttons, {}});
        if (answers.empty())
            return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    int choose(PromptIcon icon, const QString& title, const QString& text,
               const QStringList& choices) override {
        boxes.append({icon, title, text, PromptButtons::YesNoCancel, choices});
        if (picks.empty())
            return -1;
        const int pick = picks.front();
        picks.pop_front();
        return pick;
    }
    QString openFileName(const QString& start, const QString& filter) override {
        dialogs.append({false, start, filter, false});
        return next();
    }
    QString saveFileName(const QString& proposed, const QString& filter,
                         bool askBeforeReplacing) override {
        dialogs.append({true, proposed, filter, askBeforeReplacing});
        return next();
    }
    std::optional<QColor> color(const QColor& initial) override {
        colorStarts.append(initial);
        if (colors.empty())
            return std::nullopt;
        const QColor c = colors.front();
        colors.pop_front();
        return c;
    }
    QString folder(const QString& start, const QString& title) override {
        folderStarts.append(start);
        folderTitles.append(title);
        return next();
    }

private:
    QString next() {
        if (fileNames.empty())
            return QString();
        QString f = fileNames.front();
        fileNames.pop_front();
        return f;
    }
};

} // namespace utamark::test
