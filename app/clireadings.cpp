#include "app/clireadings.h"

#include "app/clicommon.h"
#include "readings/documentproposals.h"
#include "readings/mecabproposer.h"

namespace utamark::cli {

namespace {

// One proposal a line: line number, TAB, base, TAB, reading (empty when there is none).
int listReadings(const QString& in) {
    LoadedLyrics lyrics;
    if (const int failed = loadLyrics(in, lyrics))
        return failed;
    ProposerLoad load = LoadMecabProposer();
    if (!load.proposer) {
        print(stderr, load.error + u'\n');
        return 2;
    }
    QString out;
    for (const CellReading& r : ProposeReadings(DocumentLines(lyrics.doc), *load.proposer))
        out += QString::number(r.line) + u'\t' + r.base + u'\t' + r.reading + u'\n';
    print(stdout, out);
    return 0;
}

} // namespace

QString readingsUsage() {
    return QStringLiteral("       utamark-cli readings IN --list\n");
}

std::optional<int> RunReadingsCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"readings")
        return std::nullopt;
    if (args.size() == 4 && args[3] == u"--list")
        return listReadings(args[2]);
    print(stderr, QStringLiteral("usage:") + readingsUsage().mid(6));
    return 2;
}

} // namespace utamark::cli
