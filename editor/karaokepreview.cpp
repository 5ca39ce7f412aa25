#include "editor/karaokepreview.h"

#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/viewswitcher.h"
#include "player/mediaplayer.h"
#include "render/karaokepainter.h"
#include "ui/colors.h"
#include "ui/fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

std::int64_t Milliseconds(double seconds) {
    return std::llround(seconds * 1000.0);
}

} // namespace

LineLabel::LineLabel(const FontCellMetrics& metrics, QWidget* canvas)
    : QWidget(canvas), metrics_(metrics) {
    setObjectName(QStringLiteral("LineLabel"));
    setFocusPolicy(Qt::NoFocus);
    // Transparent: the cell shows through beside the wiped part.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void LineLabel::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    update();
}

void LineLabel::place(const QString& caption, const QRect& cell, int width, bool shown) {
    if (caption != caption_ || cell.width() != cellWidth_) {
        caption_ = caption;
        cellWidth_ = cell.width();
        update();
    }
    const QRect g(cell.left() + 1, cell.top(), std::max(width, 0), cell.height());
    if (g != geometry())
        setGeometry(g);
    if (shown != isVisible())
        setVisible(shown);
}

void LineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(metrics_.font());
    p.setPen(color_);
    // The cell's own rectangle, seen from the overlay: the glyph lands on the cell's glyph.
    p.drawText(QRect(-1, 0, cellWidth_, height()), Qt::AlignCenter, caption_);
}

void LineLabel::mousePressEvent(QMouseEvent* event) {
    if (parentWidget())
        parentWidget()->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void LineLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

KaraokePreview::KaraokePreview(EditorParts& parts, PlaybackController& playback)
    : QObject(&parts.window), parts_(parts), playback_(playback), display_(parts.doc),
      label_(new LineLabel(parts.window.canvas()->metrics(), parts.window.canvas())),
      canvas_(parts.window.canvas()) {
    MainWindow& window = parts_.window;
    connect(&frames_, &FrameClock::frame, this, &KaraokePreview::onFrame);
    connect(&playback_, &PlaybackController::positionShown, this, &KaraokePreview::onPosition);
    connect(&playback_, &PlaybackController::stopped, this, [this] {
        if (!active_)
            return;
        frames_.stop();
        display_.darkenAll();
        repaintChanges();
    });
    // The open commands and the rebuilds enter the view again on the new cells.
    connect(&parts_.edits, &DocumentEditor::documentReset, this, [this] {
        if (active_)
            enter();
    });
    connect(&playback_, &PlaybackController::mediaOpened, this, [this] {
        if (active_)
            enter();
    });
    // These come after the wheel's line step and the cell click's move and seek.
    connect(&window, &MainWindow::cellWheelStep, this,
            [this] { restart(KaraokeDisplay::Restart::Wheel); });
    connect(window.canvas(), &CellCanvas::cellClicked, this,
            [this] { restart(KaraokeDisplay::Restart::CellClick); });
    connect(label_, &LineLabel::clicked, this,
            [this] { restart(KaraokeDisplay::Restart::LabelClick); });
}

KaraokePreview::~KaraokePreview() {
    // The window's widgets may be gone already when the window deletes its children.
    if (canvas_)
        canvas_->setLook(nullptr);
}

QColor KaraokePreview::textColor(int index) const {
    const Settings& s = parts_.settings;
    switch (display_.shade(index)) {
    case PreviewShade::ActiveLine:
        return BgrToColor(s.ActiveLineColor);
    case PreviewShade::Active:
        return BgrToColor(s.ActiveColor);
    case PreviewShade::Inactive:
        break;
    }
    return BgrToColor(s.InactiveColor);
}

QRect KaraokePreview::readingBand(const Ruby& ruby) const {
    const CellCanvas* canvas = parts_.window.canvas();
    const QRect base = canvas->cellRect(ruby.firstCell).united(canvas->cellRect(ruby.lastCell));
    // The readings stand in the room the rows keep above them, else in the spacing between rows.
    const int room = parts_.doc.RubyRoom();
    const int height = room > 0 ? room : std::max(8, canvas->metrics().cellHeight() * 2 / 5);
    // Room for a reading twice as wide as its base on either side; at an end of a row the
    // reading moves in (see paintOver), and the band with it.
    QRect band(base.left() - base.width() / 2 - height, base.top() - height,
               base.width() * 2 + 2 * height, height);
    const int width = canvas->width();
    if (band.left() < 0)
        band = band.united(band.translated(-band.left(), 0));
    if (band.right() >= width && width > band.width())
        band = band.united(band.translated(width - 1 - band.right(), 0));
    return band;
}

void KaraokePreview::updateReading(int cell) {
    if (const Ruby* ruby = parts_.doc.RubyAt(cell))
        parts_.window.canvas()->update(readingBand(*ruby));
}

void KaraokePreview::paintOver(QPainter& p, const QRect& area) const {
    const LyricsDocument& doc = parts_.doc;
    if (doc.rubies.empty())
        return;
    const CellCanvas* canvas = parts_.window.canvas();
    const Settings& s = parts_.settings;
    QFont font = canvas->metrics().font();
    font.setPixelSize(std::max(6, canvas->metrics().cellHeight() * 2 / 5 - 2));
    const QFontMetricsF fm(font);
    const QColor sung = BgrToColor(s.ActiveColor);
    for (const Ruby& ruby : doc.rubies) {
        const QRect band = readingBand(ruby);
        if (!band.intersects(area))
            continue;
        const QRect base =
            canvas->cellRect(ruby.firstCell).united(canvas->cellRect(ruby.lastCell));
        const std::vector<KaraokeMora> morae = RubyMorae(doc, ruby);
        std::vector<QString> texts;
        for (const KaraokeMora& m : morae)
            texts.push_back(m.text);
        // Sung with its base's last cell; on a line not being sung, not at all.
        const PreviewShade shade = display_.shade(ruby.lastCell);
        const QColor unsung = textColor(ruby.firstCell);
        const std::vector<std::pair<double, double>> at = ReadingLayout(fm, texts, base.width());
        const double baseline = band.bottom() + 1 - fm.descent();
        // A reading wider than its base at either end of a row moves in rather than off the
        // canvas, as in the standard view.
        double left = base.left();
        if (!at.empty()) {
            if (left + at.back().second > canvas->width())
                left = canvas->width() - at.back().second;
            left = std::max(left, -at.front().first);
        }
        for (std::size_t k = 0; k < morae.size(); ++k) {
            double wipe = 0.0;
            if (shade == PreviewShade::Active)
                wipe = 1.0;
            else if (shade == PreviewShade::ActiveLine && morae[k].begin >= 0)
                wipe = WipeFraction(shownMs_, morae[k].begin, morae[k].end);
            PaintWipedText(p, font, left + at[k].first, baseline, texts[k], wipe, unsung, sung);
        }
    }
}

void KaraokePreview::enter() {
    MainWindow& window = parts_.window;
    CellCanvas* canvas = window.canvas();
    active_ = true;
    window.viewport()->setBackColor(BgrToColor(parts_.settings.PreviewBackColor));
    window.viewport()->placeCanvas();
    canvas->cursorFrame()->hide();
    display_.reset();
    canvas->setLook(this);
    label_->setColor(BgrToColor(parts_.settings.ActiveColor));
    label_->raise();
    placeOverlay();
    canvas->setFocus(Qt::OtherFocusReason);
    // Entered while the media plays: the display follows it from now on.
    const MediaPlayer* player = playback_.player();
    if (player && player->state() == PlayState::Running) {
        frames_.followScreen(canvas->screen());
        frames_.start();
    }
}

void KaraokePreview::leave() {
    active_ = false;
    frames_.stop();
    label_->hide();
    parts_.window.canvas()->setLook(nullptr);
}

void KaraokePreview::ShowPreview(std::int64_t nowMs) {
    shownMs_ = nowMs;
    display_.ShowPreview(nowMs);
    repaintChanges();
}

void KaraokePreview::onPosition(double seconds) {
    if (!active_)
        return;
    const MediaPlayer* player = playback_.player();
    const bool running = player && player->state() == PlayState::Running;
    // While playing, the frames read the position themselves; a seek shows at the next frame.
    if (running && frames_.isActive())
        return;
    if (!running)
        frames_.stop();
    ShowPreview(Milliseconds(seconds));
    if (running) {
        frames_.followScreen(parts_.window.canvas()->screen());
        frames_.start();
    }
}

void KaraokePreview::onFrame() {
    MediaPlayer* player = playback_.player();
    if (!active_ || !player || player->state() != PlayState::Running) {
        frames_.stop();
        return;
    }
    lastFrameMs_ = Milliseconds(player->CurrentPosition());
    ++framesServed_;
    ShowPreview(lastFrameMs_);
}

void KaraokePreview::restart(KaraokeDisplay::Restart how) {
    if (!active_)
        return;
    display_.rearm(how);
    repaintChanges();
}

void KaraokePreview::repaintChanges() {
    const KaraokeDisplay::Changes changes = display_.takeChanges();
    if (changes.rows != 0)
        parts_.window.viewport()->placeCanvas();
    parts_.window.canvas()->repaintCells(changes.cells);
    if (!parts_.doc.rubies.empty()) {
        // A reading wipes while its base is sung, and changes colour with it.
        for (int cell : changes.cells)
            updateReading(cell);
        updateReading(display_.overlay().cell);
    }
    if (changes.overlay)
        placeOverlay();
}

void KaraokePreview::placeOverlay() {
    const PreviewOverlay& o = display_.overlay();
    const CellCanvas* canvas = parts_.window.canvas();
    const QRect cell = canvas->cellRect(o.cell);
    if (!cell.isValid()) {
        label_->hide();
        return;
    }
    label_->place(parts_.doc.obj[std::size_t(o.cell)].Caption, cell, o.width, o.visible);
}

} // namespace utamark
