/*
 * Keeps a recovery copy of unsaved work in a private folder and offers copies left by editors that
 * ended without saving. Each editor gets a key from its process id and start time; its copy is
 * key.recovery and its lock key.lock, held while the editor runs. A timer writes the copy while
 * the document is modified and removes it otherwise; a clean document, shutdown or destruction
 * removes it too. offerRecovery takes each copy whose lock can be taken, asks the user, and either
 * loads it into the editor or deletes it.
 */
#include "files/autosave.h"

#include "editor/mainwindow.h"
#include "ui/prompts.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "files/filecommands.h"
#include "lyrics/filenames.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "lyrics/writetarget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTimer>

namespace utamark {

namespace {

const QString kCopySuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");

// Values outside the listed cases also give cp932, matching encodingFromName, which reads any
// unknown or absent name as cp932.
QString encodingName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Utf8:
        return QStringLiteral("utf-8");
    case TextEncoding::Utf8Bom:
        return QStringLiteral("utf-8-bom");
    case TextEncoding::Cp932:
        break;
    }
    return QStringLiteral("cp932");
}

TextEncoding encodingFromName(const QString& name) {
    if (name == u"utf-8")
        return TextEncoding::Utf8;
    if (name == u"utf-8-bom")
        return TextEncoding::Utf8Bom;
    return TextEncoding::Cp932;
}

} // namespace

// An empty or relative XDG_STATE_HOME is ignored and ~/.local/state is used in its place.
QString Autosave::defaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/utamark/recovery");
}

Autosave::Autosave(EditorParts& parts, FileCommands& files, QString folder, int intervalMs)
    : QObject(&parts.window), parts_(parts), window_(parts.window), files_(files), folder_(std::move(folder)),
      timer_(new QTimer(this)) {
    // The process id alone could come back after a reboot while an old copy is still there.
    key_ = QStringLiteral("%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QDateTime::currentMSecsSinceEpoch());
    // The copies hold unsaved text of files that may be private: only their owner may list or
    // read them. A folder left from before is made private too.
    if (!MakePrivateFolder(folder_))
        qWarning("cannot create the recovery folder %s", qPrintable(folder_));
    // The lock carries this editor's key; failing to take it only warns, and the editor carries
    // on.
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(key_ + kLockSuffix));
    // Only a lock whose editor has gone counts as stale, however old it is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        qWarning("cannot lock %s", qPrintable(lock_->fileName()));
    removeStaleLocks();

    connect(timer_, &QTimer::timeout, this, &Autosave::update);
    timer_->start(intervalMs);
    // A clean document removes the copy at once instead of waiting for the next tick.
    connect(&files_, &FileCommands::documentClean, this, &Autosave::removeCopy);
    connect(&files_, &FileCommands::shuttingDown, this, [this] {
        timer_->stop();
        removeCopy();
    });
}

Autosave::~Autosave() {
    removeCopy();
}

QString Autosave::copyPath() const {
    return QDir(folder_).filePath(key_ + kCopySuffix);
}

// Each tick rewrites the whole copy or removes it, so the copy lags the document by at most one
// interval.
void Autosave::update() {
    if (parts_.doc.state.Modified)
        writeCopy();
    else
        removeCopy();
}

void Autosave::removeCopy() {
    if (QFile::exists(copyPath()))
        QFile::remove(copyPath());
}

// The copy is compact JSON holding the path, the encoding name and the full text; returns false,
// with a warning, when the write fails.
bool Autosave::writeCopy() {
    const LyricsDocument& doc = parts_.doc;
    QJsonObject o;
    o[QStringLiteral("path")] = doc.state.LyricsPath;
    o[QStringLiteral("encoding")] = encodingName(doc.encoding);
    o[QStringLiteral("text")] = files_.documentText();
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const QString error = WritePrivateFile(copyPath(), bytes);
    if (!error.isEmpty())
        qWarning("cannot write the recovery copy %s: %s", qPrintable(copyPath()),
                 qPrintable(error));
    return error.isEmpty();
}

// Clears lock files left by editors that are gone, leaving those that guard a copy for
// offerRecovery to take.
void Autosave::removeStaleLocks() {
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kLockSuffix}, QDir::Files)) {
        const QString key = name.chopped(kLockSuffix.size());
        // A copy's lock goes when the copy is offered; one whose editor runs cannot be taken.
        if (key == key_ || QFile::exists(dir.filePath(key + kCopySuffix)))
            continue;
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0);
        // With a stale time of 0, tryLock succeeds only on a lock whose process is gone, taking it
        // over; unlock then deletes the file.
        if (lock.tryLock(0))
            lock.unlock();
    }
}

bool Autosave::offerRecovery() {
    QDir dir(folder_);
    // QDir::Time sorts newest first, so the most recent copy is offered first.
    const QFileInfoList copies =
        dir.entryInfoList({QStringLiteral("*") + kCopySuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& copy : copies) {
        const QString key = copy.completeBaseName();
        if (key == key_)
            continue;
        QLockFile lock(dir.filePath(key + kLockSuffix));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its editor is running
        QFile f(copy.filePath());
        const QJsonObject o = f.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(f.readAll()).object()
                                  : QJsonObject();
        f.close();
        // A copy that cannot be opened or parsed, or that holds no text, is deleted without
        // asking.
        if (!o.contains(QStringLiteral("text"))) {
            QFile::remove(copy.filePath());
            continue;
        }
        const QString path = o.value(QStringLiteral("path")).toString();
        const QString name = path.isEmpty() ? kUntitledName : RetFileName(path);
        // The time shown is the copy file's modification time, that is, the last autosave.
        const QString text =
            QStringLiteral("保存されないまま終了した編集内容が残っています。\n"
                           "%1（%2 の自動保存）\n\n復元しますか？")
                .arg(name, copy.lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm")));
        const PromptAnswer a = parts_.prompts.message(
            PromptIcon::Question, QStringLiteral("編集内容の復元"), text, PromptButtons::YesNo);
        // At most one copy is restored per call: after a yes the loop returns, and older copies
        // stay on disk.
        if (a == PromptAnswer::Yes) {
            LyricsDocument& doc = parts_.doc;
            doc.state.LyricsPath = path;
            doc.encoding = encodingFromName(o.value(QStringLiteral("encoding")).toString());
            // The text is loaded into the cells, then turned back into text with LF line ends for
            // the text box, so both views hold the restored document.
            LoadLyricsText(doc, o.value(QStringLiteral("text")).toString());
            QString shown = CellsToText(doc);
            shown = ToLf(shown);
            window_.textBox()->setPlainText(shown);
            // When the standard view is active it is entered again, so it shows the loaded cells.
            if (parts_.views.activeView() == ViewMode::Standard)
                parts_.views.enterStandardView();
            parts_.views.PlaceCursor();
            window_.showDocumentTitle(path);
            // Restored work is unsaved work, and is kept safe from now on by this editor.
            parts_.edits.documentLoaded();
            parts_.edits.markUnsaved();
            // The old editor's copy gives way to one under this editor's key, so the work stays
            // covered if this editor also ends without saving.
            QFile::remove(copy.filePath());
            writeCopy();
            return true;
        }
        // A refused copy is deleted so it is not offered again; its lock file goes when `lock`
        // leaves scope.
        QFile::remove(copy.filePath());
    }
    return false;
}

} // namespace utamark
