/*
 * Carries the tags onto another recording. run() asks for the file, and syncTo() finds it against
 * the open media behind a progress box. Each failure becomes a warning. On a match, every tag is
 * moved through the result's time mapping, and the other file is then opened as the media. The
 * command is offered only while media is open and the standard view is active.
 */
#include "files/synccommand.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/viewswitcher.h"
#include "files/filecommands.h"
#include "files/offsetprogress.h"
#include "lyrics/mediatypes.h"
#include "lyrics/tagshift.h"
#include "ui/prompts.h"


namespace utamark {

SyncCommand::SyncCommand(EditorParts& parts, PlaybackController& playback, FileCommands& files)
    : QObject(&parts.window), parts_(parts), playback_(playback), files_(files) {}

void SyncCommand::registerCommands(CommandTable& commands) {
    // The text view would not show the moved tags and would write its own text over them.
    commands.add({QStringLiteral("mnuSyncToOther"), QStringLiteral("別の音源に合わせる(&M)…"), {},
                  [this] { run(); },
                  [this] {
                      // This check only enables the menu item; syncTo() repeats the media check
                      // because it is public.
                      return !playback_.mediaPath().isEmpty() &&
                             parts_.views.activeView() == ViewMode::Standard;
                  },
                  {}});
}

void SyncCommand::run() {
    const QString other = parts_.prompts.openFileName(
        DialogFolder(parts_.settings.MediaFolder, playback_.mediaPath(), QString()), kFilterMedia);
    if (!other.isEmpty())
        syncTo(other);
}

bool SyncCommand::syncTo(const QString& other) {
    if (playback_.mediaPath().isEmpty())
        return false;
    const OffsetResult r =
        FindOffsetShowingProgress(&parts_.window, kSyncTitle, playback_.mediaPath(), other);
    QString problem;
    switch (r.status) {
    case OffsetResult::Status::Match: break;
    // A cancelled search shows nothing, since the user chose to stop.
    case OffsetResult::Status::Cancelled: return false;
    case OffsetResult::Status::ReferenceFailed:
        problem = QStringLiteral("開いているメディアファイルを読めませんでした。\n%1\n%2")
                      .arg(playback_.mediaPath(), r.error);
        break;
    case OffsetResult::Status::OtherFailed:
        problem = QStringLiteral("選んだファイルを読めませんでした。\n%1\n%2").arg(other, r.error);
        break;
    case OffsetResult::Status::NoMatch:
        problem = kNotSameMusicText + QStringLiteral("\n") + other;
        break;
    }
    if (!problem.isEmpty()) {
        parts_.prompts.message(PromptIcon::Warning, kSyncTitle, problem, PromptButtons::Ok);
        return false;
    }
    // otherMs turns a time in the open media into the matching time in the other file. clamped
    // counts the tags whose new time fell outside the allowed range and were moved to its edge.
    // The tags are moved before the other file becomes the media.
    const int clamped = MapAllTags(parts_.edits, [&r](double ms) { return r.otherMs(ms); });
    files_.openMediaAlone(other);
    // The offset shows with one decimal and the speed with five, for example 1234.5 ms and
    // 1.00012.
    QString text = QStringLiteral("すべてのタグを移しました（ずれ %1 ms、速さ %2）。")
                       .arg(r.offsetMs, 0, 'f', 1)
                       .arg(r.speed, 0, 'f', 5);
    if (clamped > 0)
        text += QStringLiteral("\n%1 個のタグは、付けられる範囲の外に出るため端に合わせました。")
                    .arg(clamped);
    // The warning icon marks a result where some tags were clamped and need checking.
    parts_.prompts.message(clamped > 0 ? PromptIcon::Warning : PromptIcon::Information, kSyncTitle,
                           text, PromptButtons::Ok);
    return true;
}

} // namespace utamark
