/*
 * Runs the reading proposal in two halves. The document's lines are copied into a Job, and a
 * worker thread loads the proposer if none is kept yet and fills the Job with proposals or a load
 * error. Back on this object's thread, analysed drops cells that have gained a ruby in the
 * meantime, hands the rest to the review callback and applies the chosen rows. A non-null worker_
 * marks a run under way and blocks a second one. The busy cursor is set before the thread starts
 * and restored when it finishes or when the object goes.
 */
#include "editor/readingcommands.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/readingreviewdialog.h"
#include "editor/viewswitcher.h"
#include "lyrics/documenteditor.h"
#include "readings/applyreadings.h"
#include "readings/mecabproposer.h"
#include "ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

namespace utamark {

namespace {
const QString kProposeTitle = QStringLiteral("読みを提案");
const QString kNothingToPropose = QStringLiteral("読みを提案できる漢字はありません。");
} // namespace

struct ReadingCommands::Job {
    std::vector<LineText> lines;
    std::vector<CellReading> proposals;
    QString error;
};

ReadingCommands::ReadingCommands(EditorParts& parts, Loader loader)
    : QObject(&parts.window), parts_(parts),
      loader_(loader ? std::move(loader) : Loader([] { return LoadMecabProposer(); })) {
    // The default review is the modal dialog; setReview swaps it out, so analysed never depends on
    // a real window.
    review_ = [this](std::vector<CellReading> proposals) {
        return showDialog(std::move(proposals));
    };
}

ReadingCommands::~ReadingCommands() {
    // The worker's lambda uses this object's loader_ and proposer_, so it is waited for before
    // they are destroyed. Its finished handler will not run for an object being destroyed, so the
    // cursor it would restore is restored here.
    if (worker_) {
        worker_->wait();
        delete worker_;
        QApplication::restoreOverrideCursor();
    }
}

void ReadingCommands::registerCommands(CommandTable& commands) {
    commands.add({QStringLiteral("mnuProposeReadings"), QStringLiteral("読みを提案(&Y)…"), {},
                  [this] { proposeReadings(); },
                  [this] {
                      // The command is offered only in the standard view, with at least one cell
                      // and no run under way.
                      return !busy() && parts_.doc.state.LastCell > 0 &&
                             parts_.views.activeView() == ViewMode::Standard;
                  },
                  {}});
}

bool ReadingCommands::proposeReadings() {
    if (busy() || parts_.doc.state.LastCell < 1)
        return false;
    auto job = std::make_shared<Job>();
    // Copied on this thread before the start, so the worker reads its own lines rather than the
    // document the user may keep editing.
    job->lines = DocumentLines(parts_.doc);
    worker_ = QThread::create([this, job] {
        // A failed load leaves proposer_ null, so the next run tries the loader again.
        if (!proposer_) {
            ProposerLoad load = loader_();
            proposer_ = std::move(load.proposer);
            job->error = load.error;
        }
        if (proposer_)
            job->proposals = ProposeReadings(job->lines, *proposer_);
    });
    worker_->setObjectName(QStringLiteral("readings"));
    // Queued to this object's thread. worker_ is cleared before analysed, so busy() is already
    // false while the review dialog is open.
    connect(worker_, &QThread::finished, this, [this, job] {
        worker_->deleteLater();
        worker_ = nullptr;
        QApplication::restoreOverrideCursor();
        analysed(job);
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    worker_->start();
    return true;
}

void ReadingCommands::analysed(const std::shared_ptr<Job>& job) {
    // A load error is shown only when there is nothing to offer.
    if (job->proposals.empty() && !job->error.isEmpty()) {
        parts_.prompts.message(PromptIcon::Warning, kProposeTitle, job->error, PromptButtons::Ok);
        emit finished();
        return;
    }
    // The document may have changed while the worker ran: only what still stands is offered.
    std::vector<CellReading> open = WithoutRubies(parts_.doc, std::move(job->proposals));
    if (open.empty()) {
        parts_.prompts.message(PromptIcon::Information, kProposeTitle, kNothingToPropose,
                               PromptButtons::Ok);
        emit finished();
        return;
    }
    // A cancelled review (nullopt) or an empty selection applies nothing; finished is emitted on
    // every path.
    if (const auto chosen = review_(std::move(open)); chosen && !chosen->empty()) {
        // Checked again: the dialog is modal, but a reading typed into an empty row is new.
        ApplyReadings(parts_.edits, WithoutRubies(parts_.doc, *chosen));
    }
    emit finished();
}

std::optional<std::vector<CellReading>>
ReadingCommands::showDialog(std::vector<CellReading> proposals) {
    ReadingReviewDialog dialog(std::move(proposals), &parts_.window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

ReadingCommands* installReadingCommands(EditorParts& parts) {
    return new ReadingCommands(parts);
}

} // namespace utamark
