#pragma once
// "読みを提案(&Y)…" in the Tools menu: the analyser proposes a reading for every run of kanji
// of the document that has no ruby yet, the user reviews the list, and the checked rows become
// rubies in one undo step. The dictionary is loaded at the first use and the analysis runs on a
// worker thread: loading takes longer than a frame.

#include "editor/editorparts.h"
#include "readings/documentproposals.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace utamark {

class CommandTable;

class ReadingCommands final : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<ProposerLoad()>;
    // Shows the proposals; the rows to add, or nothing when cancelled.
    using Review = std::function<std::optional<std::vector<CellReading>>(std::vector<CellReading>)>;

    // Owned by the window. Without a loader, MeCab's.
    ReadingCommands(EditorParts& parts, Loader loader = {});
    ~ReadingCommands() override;

    // mnuProposeReadings.
    void registerCommands(CommandTable& commands);
    // Starts the analysis of the whole document; false when one is under way or there is nothing
    // to analyse.
    bool proposeReadings();
    bool busy() const { return worker_ != nullptr; }
    // The review dialog by default; tests answer for the user.
    void setReview(Review review) { review_ = std::move(review); }
    // Another analyser (tests); takes effect when no proposer has been loaded yet.
    void setLoader(Loader loader) { loader_ = std::move(loader); }

signals:
    // An analysis ended: the list was reviewed, or the user was told why there is none.
    void finished();

private:
    struct Job;
    void analysed(const std::shared_ptr<Job>& job);
    std::optional<std::vector<CellReading>> showDialog(std::vector<CellReading> proposals);

    EditorParts& parts_;
    Loader loader_;
    Review review_;
    // Loaded on the worker at the first use and kept; only the worker touches it.
    std::unique_ptr<ReadingProposer> proposer_;
    QThread* worker_ = nullptr;
};

ReadingCommands* installReadingCommands(EditorParts& parts);

} // namespace utamark
