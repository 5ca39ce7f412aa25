#pragma once
// The tag-adjust dialog Form2 "タイムタグ調整": changes tags already in the document, one tag by
// a unit at a time, or the tags of the current line or of the whole document by a common shift.
// Every step goes straight into the document: the cells in the standard view (one undo step
// each), the text view's text otherwise (one edit of the box each). A small tool window above
// the editor that takes the keyboard only for typing into its boxes: a click on a spin, an
// option or the reset button gives the keys back to the cells (or the text view).

#include "editor/editorparts.h"

#include "lyrics/tagshift.h"

#include <QDialog>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QToolButton;

namespace utamark {

class MainWindow;

class TagAdjustDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TagAdjustDialog(EditorParts& parts);
    ~TagAdjustDialog() override;

    // The box the single-tag spin steps: 6 minutes, 7 seconds, 8 hundredths.
    int SelectedField = 8;
    // The base tag's time: the reference of the shift, and the single-tag spin's working value.
    int BaseMsec = 0;
    // The base plus the shift, clamped.
    int ShiftedMsec = 0;

    // Loads the tag at the current cell or the text view's selection; disables every control
    // when there is none.
    void SyncAdjustDialog();
    // Takes the base row as the new base and puts the shift back to 0; the next shift begins a
    // new session from the tags as they then are.
    void NewMsecSet();

    // Shows the dialog above the editor without taking the keyboard; the first time beside the
    // main window's right edge.
    void showBesideEditor();

signals:
    // The close box was used.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class Scope { Single, Line, All };
    Scope scope() const;
    QWidget* makeRow(const char* name, int firstBox);
    void setControlsEnabled(bool enabled);
    void fillRow(int firstBox, int msec);
    int readRow(int firstBox) const;
    QString rowTag(int firstBox) const;
    void selectBox(int index);
    void onScope(Scope scope);
    void onUnitSpin(int value);
    void onShiftSpin(int value);
    void shiftComputation();
    void reset();
    void writeSingleTag();
    void focusTextView();
    // Gives the keyboard back to the view showing, taking it from the dialog if it has it.
    void returnKeyboard();
    void applyTypedShift();
    void applyTypedField(int index);
    // The tag the dialog acts on, as the document holds it now; "" when there is none.
    QString currentTag() const;
    void shiftCells(Scope scope, int shift, bool mark);
    void shiftText(Scope scope, int shift);

    EditorParts& parts_;
    MainWindow& window_;
    bool placed_ = false;
    bool rewriting_ = false; // the dialog is changing the tags or the text view's selection
    // The tags in scope as they were when the current shift session began: every shift is
    // applied to these, so that a tag clamped on the way comes back with the shift.
    std::optional<CellTagSnapshot> cellsBefore_;
    std::optional<QString> textBefore_;
    TextSpan textSpan_;
    QRadioButton* option_[3] = {};
    QLabel* label2_ = nullptr;
    QWidget* picture1_ = nullptr;
    QLineEdit* adj_[9] = {};
    QToolButton* command1_ = nullptr;
    QFrame* frame1_ = nullptr; // the shift group
    QFrame* frame2_ = nullptr; // the single-tag group
    QScrollBar* vscroll1_ = nullptr;
    QScrollBar* vscroll2_ = nullptr;
    QLineEdit* text1_ = nullptr;
};

} // namespace utamark
