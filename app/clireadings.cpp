#include "app/clireadings.h"

#include "app/clicommon.h"
#include "lyrics/documenteditor.h"
#include "lyrics/writer.h"
#include "readings/applyreadings.h"
#include "readings/documentproposals.h"
#include "readings/mecabproposer.h"

namespace utamark::cli {

namespace {

// The proposals for the runs of kanji of IN that have no ruby yet; 0, or 2 after telling why
// there are none.
int propose(const QString& in, LoadedLyrics& lyrics, std::vector<CellReading>& proposals,
            const QString& out = QString()) {
    if (const int failed = loadLyrics(in, lyrics))
        return failed;
    if (!out.isEmpty())
        if (const int refused = refuseTarget(out, {in}))
            return refused;
    ProposerLoad load = LoadMecabProposer();
    if (!load.proposer) {
        print(stderr, load.error + u'\n');
        return 2;
    }
    proposals = WithoutRubies(lyrics.doc, ProposeReadings(DocumentLines(lyrics.doc), *load.proposer));
    return 0;
}

// One proposal a line: line number, TAB, base, TAB, reading (empty when there is none).
int listReadings(const QString& in) {
    LoadedLyrics lyrics;
    std::vector<CellReading> proposals;
    if (const int failed = propose(in, lyrics, proposals))
        return failed;
    QString out;
    for (const CellReading& r : proposals)
        out += QString::number(r.line) + u'\t' + r.base + u'\t' + r.reading + u'\n';
    print(stdout, out);
    return 0;
}

// IN with a ruby added for every proposal that has a reading, written as the editor's overwrite
// save writes it: in the encoding IN was read in, existing rubies as they were.
int addReadings(const QString& in, const QString& outPath) {
    LoadedLyrics lyrics;
    std::vector<CellReading> proposals;
    if (const int failed = propose(in, lyrics, proposals, outPath))
        return failed;
    DocumentEditor edits(lyrics.doc);
    ApplyReadings(edits, proposals);
    return writeOutcome(outPath,
                        WriteTextFile(outPath, CellsToFileText(lyrics.doc), lyrics.doc.encoding));
}

} // namespace

QString readingsUsage() {
    return QStringLiteral("       utamark-cli readings IN OUT\n"
                          "       utamark-cli readings IN --list\n");
}

std::optional<int> RunReadingsCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"readings")
        return std::nullopt;
    if (args.size() == 4 && args[3] == u"--list")
        return listReadings(args[2]);
    if (args.size() == 4 && !args[3].startsWith(u"--"))
        return addReadings(args[2], args[3]);
    print(stderr, QStringLiteral("usage:") + readingsUsage().mid(6));
    return 2;
}

} // namespace utamark::cli
