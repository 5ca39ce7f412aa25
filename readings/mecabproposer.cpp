#include "readings/mecabproposer.h"

#include "readings/readingrules.h"

#include <QFileInfo>
#include <mecab.h>

#include <memory>
#include <string>

namespace utamark {

namespace {

struct ModelFree {
    void operator()(mecab_model_t* m) const { mecab_model_destroy(m); }
};
struct TaggerFree {
    void operator()(mecab_t* t) const { mecab_destroy(t); }
};
struct LatticeFree {
    void operator()(mecab_lattice_t* l) const { mecab_lattice_destroy(l); }
};

// The IPA dictionary's features: part of speech, three sub-classes, conjugation type and form,
// base form, reading, pronunciation. The reading writes the word's kana as it is spelt (トウキョウ)
// where the pronunciation writes long vowels as ー (トーキョー): the reading is the one to show.
struct Features {
    QString pos1;
    QString pos2;
    QString reading;
};

Features parseFeatures(const char* feature) {
    const QStringList f = QString::fromUtf8(feature).split(u',');
    Features out;
    if (f.size() > 2) {
        out.pos1 = f[1];
        out.pos2 = f[2];
    }
    if (f.size() > 7 && f[7] != u"*")
        out.reading = f[7];
    return out;
}

// MeCab gives up on a long sentence ("too long sentence.": 370,000 × 島 in one line) and then
// proposes nothing for any of it. A line is analysed in pieces of at most this many UTF-16
// units, cut after a space or punctuation where there is one in the piece's second half.
constexpr qsizetype kLongestPiece = 4096;

qsizetype pieceEnd(QStringView line, qsizetype from) {
    const qsizetype limit = from + kLongestPiece;
    if (line.size() <= limit)
        return line.size();
    for (qsizetype end = limit; end > from + kLongestPiece / 2; --end) {
        const QChar before = line[end - 1];
        if (!before.isSurrogate() && !before.isLetterOrNumber() && !before.isMark())
            return end;
    }
    // No such place: a fixed length, never between the halves of a surrogate pair.
    return line[limit - 1].isHighSurrogate() ? limit - 1 : limit;
}

class MecabProposer final : public ReadingProposer {
public:
    MecabProposer(mecab_model_t* model, mecab_t* tagger, mecab_lattice_t* lattice)
        : model_(model), tagger_(tagger), lattice_(lattice) {}

    std::vector<ReadingProposal> propose(QStringView line) override {
        std::vector<ReadingProposal> out;
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype to = pieceEnd(line, from);
            for (ReadingProposal& p : proposePiece(line.sliced(from, to - from))) {
                p.start += from;
                out.push_back(std::move(p));
            }
            from = to;
        }
        return out;
    }

private:
    std::vector<ReadingProposal> proposePiece(QStringView line) {
        // MeCab counts in UTF-8 bytes; the line in UTF-16 units. Each byte's UTF-16 index,
        // plus one past the end.
        std::string utf8;
        std::vector<qsizetype> at;
        utf8.reserve(std::size_t(line.size()) * 3);
        at.reserve(std::size_t(line.size()) * 3 + 1);
        for (qsizetype i = 0; i < line.size();) {
            const qsizetype width = CodePointWidth(line, i);
            // A lone surrogate would not survive the conversion: it counts as a replacement
            // character of three bytes.
            const bool lone = width == 1 && line[i].isSurrogate();
            const QByteArray bytes =
                lone ? QByteArray("\xEF\xBF\xBD") : line.mid(i, width).toUtf8();
            utf8.append(bytes.constData(), std::size_t(bytes.size()));
            at.insert(at.end(), std::size_t(bytes.size()), i);
            i += width;
        }
        at.push_back(line.size());

        mecab_lattice_set_sentence2(lattice_.get(), utf8.data(), utf8.size());
        if (!mecab_parse_lattice(tagger_.get(), lattice_.get()))
            return {};
        std::vector<AnalysedWord> words;
        for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice_.get()); n; n = n->next) {
            if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE || n->length == 0)
                continue;
            const std::size_t from = std::size_t(n->surface - utf8.data());
            const std::size_t to = from + n->length;
            if (to > utf8.size())
                continue;
            const Features f = parseFeatures(n->feature);
            AnalysedWord w;
            w.start = at[from];
            w.length = at[to] - w.start;
            // An unknown word's features carry no reading: it gets none rather than a guess.
            w.reading = n->stat == MECAB_UNK_NODE ? QString() : f.reading;
            w.number = f.pos1 == u"数";
            w.counter = f.pos2 == u"助数詞";
            words.push_back(std::move(w));
        }
        return ProposalsFromWords(line, words);
    }

    std::unique_ptr<mecab_model_t, ModelFree> model_;
    std::unique_ptr<mecab_t, TaggerFree> tagger_;
    std::unique_ptr<mecab_lattice_t, LatticeFree> lattice_;
};

bool holdsDictionary(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/sys.dic")).isFile() &&
           QFileInfo(folder + QStringLiteral("/dicrc")).isFile();
}

} // namespace

QStringList ReadingDictionaryFolders() {
    return {QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"),
            QStringLiteral("/usr/share/mecab/dic/ipadic-utf8"),
            QStringLiteral("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8")};
}

ProposerLoad LoadMecabProposer(const QStringList& folders) {
    ProposerLoad out;
    out.error = kReadingDictionaryMissing;
    for (const QString& folder : folders) {
        if (!holdsDictionary(folder))
            continue;
        // Found: from here a failure is the dictionary's, unless a later folder serves.
        if (out.error == kReadingDictionaryMissing)
            out.error = kReadingDictionaryUnusable.arg(folder);
        // No resource file: the system's mecabrc may name another dictionary or none at all.
        const QByteArray dir = QFile::encodeName(folder);
        const char* argv[] = {"mecab", "-r", "/dev/null", "-d", dir.constData()};
        std::unique_ptr<mecab_model_t, ModelFree> model(
            mecab_model_new(int(std::size(argv)), const_cast<char**>(argv)));
        if (!model)
            continue;
        std::unique_ptr<mecab_t, TaggerFree> tagger(mecab_model_new_tagger(model.get()));
        std::unique_ptr<mecab_lattice_t, LatticeFree> lattice(mecab_model_new_lattice(model.get()));
        if (!tagger || !lattice)
            continue;
        const mecab_dictionary_info_t* info = mecab_model_dictionary_info(model.get());
        if (!info || QByteArray(info->charset).toLower().replace('-', "") != "utf8")
            continue;
        out.proposer = std::make_unique<MecabProposer>(model.release(), tagger.release(),
                                                       lattice.release());
        out.error.clear();
        break;
    }
    return out;
}

} // namespace utamark
