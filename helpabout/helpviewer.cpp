#include "helpabout/helpviewer.h"

#include "lyrics/textcodec.h"
#include "ui/prompts.h"

#include <QProcess>
#include <QDir>
#include <QFileInfo>

namespace utamark {

namespace {

// A URL inside a double-quoted attribute: an install path may hold "&" or "'".
QString attributeText(const QString& url) {
    return url.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

} // namespace

QByteArray HelpFramesetBytes(const QString& page, const QString& pagesUrl) {
    const QString pages = attributeText(pagesUrl);
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE></TITLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<FRAMESET cols=\"73%,200\" frameborder = \"NO\">"),
        QStringLiteral("<FRAME src=\"") + pages + attributeText(page) +
            QStringLiteral("\" name=\"main\" scrolling=\"YES\">"),
        QStringLiteral("<FRAME src=\"") + pages +
            QStringLiteral("Menu.htm\" noresize scrolling=\"AUTO\" name=\"Menu\">"),
        QStringLiteral("<NOFRAMES>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<P>このページをご覧いただくにはフレーム対応のブラウザが必要です。</P>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</NOFRAMES>"),
        QStringLiteral("</FRAMESET>"),
        QStringLiteral("</HTML>"),
    };
    return EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                      TextEncoding::Cp932)
        .bytes;
}

HelpViewer::HelpViewer(Prompts& prompts, QString framesetFolder, QString helpFolder, Opener opener)
    : prompts_(prompts), framesetFolder_(std::move(framesetFolder)),
      helpFolder_(std::move(helpFolder)), opener_(std::move(opener)),
      self_(std::make_shared<HelpViewer*>(this)) {
    if (!opener_)
        opener_ = [this](const QUrl& url) { return openInBrowser(url); };
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::tellFailure(const QString& reason) const {
    prompts_.message(PromptIcon::Warning, QStringLiteral("ヘルプ"),
                     QStringLiteral("ヘルプを表示できませんでした。\n%1").arg(reason),
                     PromptButtons::Ok);
}

// QDesktopServices hands the URL to xdg-open and reports only that it was handed over; a browser
// that then refuses to run would leave the user with nothing. xdg-open returns when the browser
// has taken the page (or, run in the foreground, when the browser is closed) with the browser's
// exit status, and a failing browser says why on its error output.
bool HelpViewer::openInBrowser(const QUrl& url) {
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    const std::weak_ptr<HelpViewer*> viewer = self_;
    const QString frameset = QDir::toNativeSeparators(framesetPath());
    QObject::connect(process, &QProcess::finished, process,
                     [process, viewer, frameset](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         const auto alive = viewer.lock();
                         if (!alive || (status == QProcess::NormalExit && code == 0))
                             return;
                         QStringList said =
                             QString::fromLocal8Bit(process->readAll()).trimmed().split(u'\n');
                         said.removeAll(QString());
                         const QString why = said.isEmpty()
                                                 ? QStringLiteral("終了コード %1").arg(code)
                                                 : said.last().trimmed();
                         (*alive)->tellFailure(
                             QStringLiteral("ブラウザが終了しました：%1\n"
                                            "次のファイルをブラウザで開いてください：\n%2")
                                 .arg(why, frameset));
                     });
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted(5000))
        return true;
    delete process;
    return false;
}

QString HelpViewer::framesetPath() const {
    return QDir(framesetFolder_).filePath(kHelpFramesetName);
}

bool HelpViewer::ShowHelp(const QString& page, bool open) {
    const auto fail = [&](const QString& reason) {
        if (open)
            prompts_.message(PromptIcon::Warning, QStringLiteral("ヘルプ"),
                             QStringLiteral("ヘルプを表示できませんでした。\n%1").arg(reason),
                             PromptButtons::Ok);
        return false;
    };
    if (helpFolder_.isEmpty())
        return fail(QStringLiteral("ヘルプのページが見つかりません。"));
    // Beside the frameset the pages are named as a plain relative folder; anywhere else (an
    // installed copy, whose frameset lives in the user's folder) by an absolute file URL, which
    // percent-encodes what code page 932 could not hold.
    const bool beside =
        QFileInfo(helpFolder_).canonicalFilePath() ==
        QFileInfo(QDir(framesetFolder_).filePath(QStringLiteral("help"))).canonicalFilePath();
    const QString pagesUrl =
        beside ? QStringLiteral("help/")
               : QString::fromLatin1(
                     QUrl::fromLocalFile(QDir(helpFolder_).absolutePath() + u'/').toEncoded());
    QDir().mkpath(framesetFolder_);
    const QString reason = WriteFileAtomically(framesetPath(), HelpFramesetBytes(page, pagesUrl));
    if (!reason.isEmpty())
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(framesetPath()), reason));
    if (open && !opener_(QUrl::fromLocalFile(framesetPath())))
        return fail(QStringLiteral("ブラウザを起動できませんでした。\n"
                                   "次のファイルをブラウザで開いてください：\n%1")
                        .arg(QDir::toNativeSeparators(framesetPath())));
    return true;
}

} // namespace utamark
