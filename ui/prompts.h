#pragma once
// The boxes and dialogs the editor shows, behind one interface: the Qt implementation for the
// program, a scripted one for tests. Texts and titles are passed exactly as they are shown.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace utamark {

enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };

class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer message(PromptIcon icon, const QString& title, const QString& text,
                                 PromptButtons buttons) = 0;
    // A box whose buttons name what they choose, followed by a cancel button: the index of the
    // choice, or -1 when cancelled.
    virtual int choose(PromptIcon icon, const QString& title, const QString& text,
                       const QStringList& choices) = 0;
    // The file dialogs take the filter as "description|pattern|description|pattern…" and a
    // starting path (a folder ending with "/", a file name, or a folder plus a pattern). They
    // return "" when cancelled.
    virtual QString openFileName(const QString& start, const QString& filter) = 0;
    virtual QString saveFileName(const QString& proposed, const QString& filter,
                                 bool askBeforeReplacing) = 0;
    virtual std::optional<QColor> color(const QColor& initial) = 0;
    virtual QString folder(const QString& start, const QString& caption) = 0;
};

} // namespace utamark
