#include "lyrics/sami.h"

#include "lyrics/formats/exporttext.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark {

namespace {

QString hexByte(std::int32_t v) {
    return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, u'0');
}

// SAMI is read as HTML: "&", "<" and ">" in the text go as entities. Text without them keeps
// its bytes.
QString samiText(const QString& text) {
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>';
    });
    return plain ? text : EscapeMarkup(text);
}

} // namespace

QString ColorText(std::int32_t color) {
    return u'#' + hexByte(color) + hexByte(color >> 8) + hexByte(color >> 16);
}

QString SamiText(const LyricsDocument& doc, const ExportStyle& style, const QString& mediaTitle) {
    QString s;
    s += u"<SAMI>\r\n"
         u"<head>\r\n"
         u"\t<title>";
    s += samiText(TitleLine(mediaTitle));
    s += u"</title>\r\n"
         u"\t<style type = \"text/css\">\r\n"
         u"\t<!--\r\n"
         u"\t\tp {font-family: ";
    s += TitleLine(style.TextFontName);
    s += u"; font-size: ";
    s += QString::number(style.EditFontSize);
    s += u"pt; text-align: center; color: ";
    s += ColorText(style.ActiveColor);
    s += u"; background-color: ";
    s += ColorText(style.PreviewBackColor);
    s += u"; } .cc\r\n"
         u"\t-->\r\n"
         u"\t</style>\r\n"
         u"</head>\r\n"
         u"<body>\r\n";

    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[i];
        const bool tagged = !cell.ToolTipText.isEmpty();
        if (doc.isLineEndCaption(i)) {
            // A tagged line end closes the line with a blank caption at its time; an untagged
            // one leaves the line on screen and separates it by an empty line.
            if (tagged) {
                s += u"<Sync Start=";
                s += QString::number(TagToMsec(cell.ToolTipText));
                s += u"><p class = cc>\u3000\r\n";
            } else {
                s += u"\r\n\r\n";
            }
        } else {
            if (tagged) {
                s += u"<sync start=";
                s += QString::number(TagToMsec(cell.ToolTipText));
                s += u"><p class = cc>";
            }
            s += samiText(cell.Caption);
        }
    }

    s += u"</body>\r\n"
         u"</SAMI>\r\n";
    return s;
}

} // namespace utamark
