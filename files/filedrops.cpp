/*
 * Lets files be dropped on the edit box, its viewport, the window's viewport and the cell canvas.
 * One event filter watches all four: it accepts drags that carry a local file and, on drop, hands
 * the first file's path to the open callback.
 */
#include "files/filedrops.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/textview.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace utamark {

// Only the first URL counts: if it is not a local file the result is empty, even when later URLs
// are local.
QString FirstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

namespace {

class FileDropFilter final : public QObject {
public:
    FileDropFilter(MainWindow& window, std::function<void(const QString&)> open)
        : QObject(&window), text_(window.textBox()), open_(std::move(open)) {
        for (QWidget* target :
             {static_cast<QWidget*>(text_), text_->viewport(),
              static_cast<QWidget*>(window.viewport()), static_cast<QWidget*>(window.canvas())}) {
            target->setAcceptDrops(true);
            target->installEventFilter(this);
        }
    }

protected:
    // Only drag-enter, drag-move and drop are handled here; every other event goes on to the base
    // filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return QObject::eventFilter(watched, event);
        }
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = FirstDroppedFile(drop->mimeData());
        if (file.isEmpty()) {
            // The edit box's own drag of its selection is editing, not a drop from outside.
            if (fromTextBox(drop))
                return false;
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            // Deferred to the next event-loop turn so the open, which may show dialogs, runs after
            // the drop event has been handled.
            QTimer::singleShot(0, this, [this, file] { open_(file); });
        }
        return true;
    }

private:
    bool fromTextBox(const QDropEvent* drop) const {
        const auto* source = qobject_cast<const QWidget*>(drop->source());
        return source && (source == text_ || text_->isAncestorOf(source));
    }

    LyricsTextEdit* text_;
    std::function<void(const QString&)> open_;
};

} // namespace

void InstallFileDrops(MainWindow& window, std::function<void(const QString&)> open) {
    // The filter's parent is the window, which owns it and deletes it.
    new FileDropFilter(window, std::move(open));
}

} // namespace utamark
