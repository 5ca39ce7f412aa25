// An editor for the recovery test to kill: it types a change, waits until the recovery copy
// is written, says "ready" with the copy's path, and then runs until it is killed.
//   autosavechild RECOVERY_FOLDER

#include "common/editorfixture.h"
#include "ui/fonts.h"
#include "files/autosave.h"

#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace utamark;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    InstallFontSubstitutes();
    test::EditorFixture e;
    auto* autosave = new Autosave(e.context->parts(), *e.files, QString::fromLocal8Bit(argv[1]), 50);
    e.views->selectView(ViewMode::Text);
    test::typeText(e.window->textBox(), QStringLiteral("[00:01:00]あいう\nえお"));

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFile::exists(autosave->copyPath()))
            return;
        poll.stop();
        std::printf("ready %s\n", qPrintable(autosave->copyPath()));
        std::fflush(stdout);
    });
    poll.start(10);
    return app.exec();
}
