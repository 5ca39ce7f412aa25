#include "lyrics/formats/jsondocument.h"

#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace utamark {

namespace {

QJsonValue msOf(int ms) {
    return ms < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(ms);
}

QString encodingName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Cp932: return QStringLiteral("cp932");
    case TextEncoding::Utf8: return QStringLiteral("utf-8");
    case TextEncoding::Utf8Bom: return QStringLiteral("utf-8-bom");
    }
    return QString();
}

} // namespace

QByteArray DocumentJson(const LyricsDocument& doc) {
    QJsonArray lines;
    QJsonArray cells;
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        const Cell& c = doc.obj[std::size_t(i)];
        QJsonObject cell{{QStringLiteral("cell"), i},
                         {QStringLiteral("text"), c.Caption},
                         {QStringLiteral("ms"), msOf(c.ToolTipText.isEmpty() ? -1 : TagToMsec(c.ToolTipText))}};
        const bool end = doc.isLineEndCaption(i);
        if (end)
            cell.insert(QStringLiteral("lineEnd"), true);
        cells.append(cell);
        if (end || i == doc.state.LastCell) {
            lines.append(QJsonObject{{QStringLiteral("cells"), cells}});
            cells = QJsonArray();
        }
    }
    QJsonArray rubies;
    for (const Ruby& r : doc.rubies) {
        QString base;
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            base += doc.obj[std::size_t(c)].Caption;
        QJsonArray morae;
        for (int k = 0; k < int(r.morae.size()); ++k)
            morae.append(QJsonObject{{QStringLiteral("kana"), r.morae[std::size_t(k)].kana},
                                     {QStringLiteral("ms"), msOf(MoraMsec(doc, r, k))}});
        rubies.append(QJsonObject{{QStringLiteral("firstCell"), r.firstCell},
                                  {QStringLiteral("lastCell"), r.lastCell},
                                  {QStringLiteral("base"), base},
                                  {QStringLiteral("reading"), r.reading()},
                                  {QStringLiteral("morae"), morae}});
    }
    const QJsonObject root{{QStringLiteral("encoding"), encodingName(doc.encoding)},
                           {QStringLiteral("lines"), lines},
                           {QStringLiteral("rubies"), rubies},
                           {QStringLiteral("metadata"), QJsonArray::fromStringList(doc.metadata)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace utamark
