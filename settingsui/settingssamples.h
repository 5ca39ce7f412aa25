#pragma once
// The live samples of the settings dialog: a few cells of the standard view with their tag
// colours and the cursor frame, and the same cells as the karaoke preview shows them, with the
// sung part of the first line drawn over it.

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

namespace utamark {

class CursorFrame;

// What the samples are drawn from: the controls of the dialog's first and third pages.
struct SampleLook {
    QString fontName;
    int fontSize = 16;
    int lineSpacing = 10;
    int leftMargin = 5;
    QColor noTag, tag, newTag, errorTag, cursor, character, viewBack;
    QColor active, activeLine, inactive, previewBack;
};

inline constexpr int kSampleCells = 35;
// The captions of the sample cells; 11, 23 and 34 end their rows.
QString SampleCaption(int i);
// The cells placed as the standard view places its cells: rows start at the margin, each cell
// overlaps the one before by 2 pixels, rows lie `lineSpacing` apart.
QVector<QRect> SampleCellRects(const SampleLook& look);

class CellSample final : public QWidget {
    Q_OBJECT
public:
    explicit CellSample(QWidget* parent);
    void redraw(const SampleLook& look);
    QLabel* cell(int i) const { return cells_[i]; }

private:
    QLabel* cells_[kSampleCells] = {};
    CursorFrame* cursor_ = nullptr;
};

// The sung part of the first line: its characters where the cells show them, in the sung
// colour, cut off at the share of the line that has been sung.
class SampleSungLine final : public QWidget {
    Q_OBJECT
public:
    explicit SampleSungLine(QWidget* parent);
    // Cell rectangles relative to this widget, and their captions.
    void setCells(const QVector<QRect>& rects, const QStringList& captions, const QColor& colour);
    QString text() const { return captions_.join(QString()); }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<QRect> rects_;
    QStringList captions_;
    QColor colour_;
};

class PreviewSample final : public QWidget {
    Q_OBJECT
public:
    // The part of the first line drawn as sung.
    static constexpr double kSungPart = 0.61234;

    explicit PreviewSample(QWidget* parent);
    void redraw(const SampleLook& look);
    QLabel* cell(int i) const { return cells_[i]; }
    SampleSungLine* lineLabel() const { return lineLabel_; }

private:
    QLabel* cells_[kSampleCells] = {};
    SampleSungLine* lineLabel_ = nullptr;
};

} // namespace utamark
