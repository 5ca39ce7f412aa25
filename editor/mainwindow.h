#pragma once
// The main window Form1: menus, the main toolbar, the transport area, the three view buttons,
// and the view area in which either the cell view or the text view is shown. The document
// passes between the views as text: entering the cell view rebuilds the cells from the text
// view's text, entering the text view writes the cells as text.

#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "settings/settings.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QButtonGroup;
class QFrame;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace utamark {

class CellCanvas;
class CellViewport;
class FontCellMetrics;
class LyricsTextEdit;
class Prompts;
class TransportPanel;

enum class ViewMode { Standard, Text, Preview };

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Everything passed in is owned by the caller and outlives the window. `settingsPath` is
    // where utamark.ini is read and written.
    MainWindow(Settings& settings, LyricsDocument& doc, FontCellMetrics& metrics,
               Prompts& prompts, QString settingsPath);
    ~MainWindow() override;

    // The start-up steps: settings, the first empty document, then the file given on the
    // command line, if any.
    void startUp(const QString& commandLineFile = QString());

    // Reads the settings file (creating it when missing), applies fonts and colours, sizes
    // the window.
    void InitMP3Data();
    // Applies fonts and colours of the settings to the views.
    void applySettings();

    ViewMode activeView() const { return view_; }
    // Choosing the active view again does nothing.
    void selectView(ViewMode view);
    // The switches themselves; the file commands run them again to rebuild the active view.
    void enterStandardView();
    void enterTextView();

    void PlaceCursor();
    // Makes a cell current, moving the rows and the cursor frame.
    void goToCellAndPlace(int index);
    // Keeps the tag-adjust dialog in step with the current cell or the text view's selection.
    void SyncAdjustDialog() { emit adjustDialogSyncRequested(); }

    void setTitleFileName(const QString& name);

    // The window's size from outside, frame and title bar included, as far as the window
    // manager has told it; sizing by it keeps the outer size.
    QSize outerSize() const;
    void setOuterSize(QSize size);

    // Parts of the window, for the commands and for tests.
    CellViewport* viewport() const { return viewport_; }
    CellCanvas* canvas() const { return canvas_; }
    LyricsTextEdit* textBox() const { return text_; }
    TransportPanel* transportPanel() const { return frame1_; }
    QToolBar* mainToolBar() const { return toolbar1_; }
    QAction* action(const char* name) const;
    Settings& settings() { return settings_; }
    LyricsDocument& document() { return doc_; }
    DocumentEditor& edits() { return edits_; }
    Prompts& prompts() { return prompts_; }
    const QString& settingsPath() const { return settingsPath_; }

    // Asked when the window is about to close, whatever asked it to: false keeps it open.
    std::function<bool()> closeCheck;
    // Runs when the close goes ahead, while the window is still shown.
    std::function<void()> shutdown;
    // Opens a file named on the command line, as lyrics or media by its extension.
    std::function<void(const QString& path)> openFile;

    // The smallest outer size of the window, in pixels.
    static QSize minimumOuterSize();

signals:
    // A left click on a cell or a click on a tag in the text view asks the player to move.
    void seekToTagRequested(const QString& tag);
    void cellKeyDown(int key, bool autoRepeat);
    void cellWheelStep(bool towardUser);
    void adjustDialogSyncRequested();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentralArea();
    void layoutCentralArea();
    void setTagToolsEnabled(bool enabled);
    void fitPendingOuterSize();
    QSize frameExtent() const;
    void onCellClicked(int index, Qt::MouseButton button);
    QAction* addAction(QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut = {});

    Settings& settings_;
    LyricsDocument& doc_;
    FontCellMetrics& metrics_;
    Prompts& prompts_;
    QString settingsPath_;
    DocumentEditor edits_{doc_};

    ViewMode view_ = ViewMode::Standard;
    bool viewEntered_ = false;
    bool centred_ = false;
    QSize pendingOuterSize_; // applied to the inside before the frame was known

    QToolBar* toolbar1_ = nullptr;
    QToolButton* tagRemoveButton_ = nullptr;
    QWidget* central_ = nullptr;
    TransportPanel* frame1_ = nullptr;
    QPushButton* option_[3] = {};
    QButtonGroup* viewButtons_ = nullptr;
    CellViewport* viewport_ = nullptr;
    CellCanvas* canvas_ = nullptr;
    LyricsTextEdit* text_ = nullptr;
};

} // namespace utamark
