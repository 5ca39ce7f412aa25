#include "editor/karaokepreview.h"

#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "player/mediaplayer.h"
#include "render/textrules.h"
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
    // These come after the wheel's line step and the cell click's move and seek: the display
    // shows the position the seek went to (a cell without a tag moves nothing to show).
    connect(&window, &MainWindow::cellWheelStep, this, &KaraokePreview::showPlayerPosition);
    connect(window.canvas(), &CellCanvas::cellClicked, this, &KaraokePreview::showPlayerPosition);
    connect(label_, &LineLabel::clicked, this, &KaraokePreview::showPlayerPosition);
}

void KaraokePreview::showStopped() {
    positionMs_ = 0;
    if (!active_)
        return;
    frames_.stop();
    ShowPreview(0);
}

void KaraokePreview::documentReset() {
    if (active_)
        enter();
}

void KaraokePreview::mediaOpened() {
    positionMs_ = 0;
    if (active_)
        enter();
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
    const QRect base = canvas->cellRect(ruby.firstCell);
    // The readings stand in the room the rows keep above them, else in the spacing between rows.
    const int room = parts_.doc.RubyRoom();
    const int height = room > 0 ? room : std::max(8, canvas->metrics().cellHeight() * 2 / 5);
    // Across the row: its readings move apart and in at its ends (see paintOver).
    return QRect(0, base.top() - height, canvas->width(), height);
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
    const std::vector<Ruby>& rubies = doc.rubies;
    struct Laid {
        std::vector<QString> texts;
        std::vector<std::pair<double, double>> at; // from the base's left edge
        double left = 0;                           // the base's left edge
    };
    std::vector<Laid> row;
    std::vector<std::pair<double, double>> spans;
    for (std::size_t first = 0, next = 0; first < rubies.size(); first = next) {
        // The readings of one row are laid out together: wide ones move apart rather than run
        // into each other, and in at the row's ends rather than off the canvas, as in the
        // standard view.
        next = canvas->rubyRowAt(first).second + 1;
        const QRect band = readingBand(rubies[first]);
        if (!band.intersects(area))
            continue;
        row.clear();
        spans.clear();
        for (std::size_t r = first; r < next; ++r) {
            const Ruby& ruby = rubies[r];
            const QRect base =
                canvas->cellRect(ruby.firstCell).united(canvas->cellRect(ruby.lastCell));
            Laid laid;
            for (const Mora& m : ruby.morae)
                laid.texts.push_back(m.kana);
            laid.at = ReadingLayout(fm, laid.texts, base.width());
            laid.left = base.left();
            // With a quarter of a reading character to spare before the next reading.
            const double from = laid.at.empty() ? 0.0 : laid.at.front().first;
            const double to = laid.at.empty() ? 0.0 : laid.at.back().second + fm.height() / 4;
            spans.emplace_back(laid.left + from, laid.left + to);
            row.push_back(std::move(laid));
        }
        const std::vector<double> starts =
            SeparateSpans(spans, 0, canvas->readingsRightEdge(rubies[next - 1]));
        const double baseline = band.bottom() + 1 - fm.descent();
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Ruby& ruby = rubies[first + i];
            const Laid& laid = row[i];
            // Each mora as far as the display has it, in step with its base's cells.
            const std::vector<double> wipes = display_.readingWipes(ruby.firstCell);
            const QColor unsung = textColor(ruby.firstCell);
            const double left = laid.left + starts[i] - spans[i].first;
            for (std::size_t k = 0; k < laid.texts.size(); ++k)
                PaintWipedText(p, font, left + laid.at[k].first, baseline, laid.texts[k],
                               k < wipes.size() ? wipes[k] : 0.0, unsung, sung);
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
    // With media, the display starts where the player stands; entered while it plays, it
    // follows it from now on.
    showPlayerPosition();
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
    display_.ShowPreview(nowMs);
    repaintChanges();
}

void KaraokePreview::onPosition(double seconds) {
    positionMs_ = Milliseconds(seconds);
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

void KaraokePreview::showPlayerPosition() {
    const MediaPlayer* player = playback_.player();
    if (!active_ || !player || playback_.mediaPath().isEmpty())
        return;
    // A paused player reads 0: the position it last reported is where it stands.
    ShowPreview(player->state() == PlayState::Running ? Milliseconds(player->CurrentPosition())
                                                      : positionMs_);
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
