#pragma once
// The settings dialog Form3: the 25 settings on four pages with live samples. It edits a copy;
// the caller stores and applies what OK hands back. Created for each opening, so it always
// starts from the stored settings on its first page.

#include "lyrics/tagskip.h"
#include "settings/settings.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QTabWidget;

namespace utamark {

class CellSample;
class ColourBox;
class PreviewSample;
class Prompts;
struct SampleLook;

class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    // `help` shows a help page by its file name.
    SettingsDialog(const Settings& settings, Prompts& prompts,
                   std::function<void(const QString& page)> help, QWidget* parent = nullptr);

    // The settings OK accepted; meaningful once the dialog was accepted.
    const Settings& result() const { return result_; }

    // The cells the tag keys pass, kept beside the record rather than in it (utamark.ini has no
    // line for it): shown in "TagSkipList", read back once OK was pressed.
    void setTagSkip(TagSkip skip);
    TagSkip tagSkip() const;

    // Sets every control from the record, as opening does.
    void setValues(const Settings& settings);
    // The controls as a record; nothing (after a box telling why) when a value is refused.
    std::optional<Settings> values();

    void EditPreview();
    void TextPreview();
    void PreviewPreview();
    // The help page of the page showing: "set01.htm" to "set04.htm".
    QString helpPage() const;

private:
    QWidget* buildStandardPage();
    QWidget* buildTextPage();
    QWidget* buildPreviewPage();
    QWidget* buildOtherPage();
    QWidget* spinBox(QLineEdit*& box, QScrollBar*& spin, const char* boxName, const char* spinName,
                     int maxLength);
    // Lets a number box take typed digits within low..high, keeping its spin in step.
    void acceptTyping(QScrollBar* spin, QLineEdit* box, int top, int low, int high,
                      const std::function<void()>& redraw);
    void connectSpin(QScrollBar* spin, QLineEdit* box, int top, bool selectBox,
                     const std::function<void()>& redraw);
    QComboBox* fontList(const char* name, const char* substituteName, QLabel*& substitute);
    void selectFont(QComboBox* list, QLabel* substitute, const QString& name);
    void pickFolder(QLineEdit* box);
    void pickColour(int i);
    void setDefaults();
    // The samples' look from the controls of the first and third pages.
    SampleLook look() const;
    void accept() override;

    Settings initial_;
    Settings result_;
    Prompts& prompts_;
    std::function<void(const QString&)> help_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* text_[10] = {};   // Text1..Text9 at their numbers; Text8 is the text sample
    QScrollBar* spin_[6] = {};   // VScroll1..VScroll5 at their numbers
    QComboBox* combo_[7] = {};   // Combo1..Combo6 at their numbers
    QComboBox* tagSkip_ = nullptr;
    QLabel* substitute_[3] = {}; // the font actually used for Combo1 / Combo2
    ColourBox* col_[11] = {};
    QPlainTextEdit* text8_ = nullptr;
    CellSample* cellSample_ = nullptr;
    PreviewSample* previewSample_ = nullptr;
};

} // namespace utamark
