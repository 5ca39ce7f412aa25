#pragma once
// The main window Form1: menus, the main toolbar, the transport area, the three view buttons,
// and the view area in which either the cell view or the text view is shown. It builds and lays
// out the widgets, reads the settings file at start and sizes itself; what the controls do is
// the commands' business (bound by id in the command table) and the passage between the views
// is the view switcher's.

#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "settings/settings.h"

#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QButtonGroup;
class QFrame;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace utamark {

class CellCanvas;
class CommandTable;
struct MenuNode;
class CellViewport;
class FontCellMetrics;
class LyricsTextEdit;
class Prompts;
class TransportPanel;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Everything passed in is owned by the caller and outlives the window. `settingsPath` is
    // where utamark.ini is read and written.
    MainWindow(Settings& settings, LyricsDocument& doc, DocumentEditor& edits,
               FontCellMetrics& metrics, Prompts& prompts, QString settingsPath);
    ~MainWindow() override;

    // With the settings just read (`problems` as the reading named them, shown in a box):
    // applies fonts and colours and sizes the window.
    void InitMP3Data(const QStringList& problems);
    // Applies fonts and colours of the settings to the views.
    void applySettings();

    void setTitleFileName(const QString& name);
    // The title for the document's file ("" for none); an unsaved change shows as a "*" after
    // it, as the window manager draws the title.
    void showDocumentTitle(const QString& lyricsPath);

    // A lane shown above the cells in the standard view while `shown` (the waveform); the
    // window takes it over.
    void setLane(QWidget* lane);
    void setLaneShown(bool shown);
    // The cell view is the one showing (the view switcher says so at every switch): the lane
    // shows with it.
    void setCellViewActive(bool active);
    bool cellViewActive() const { return cellViewActive_; }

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
    QButtonGroup* viewButtons() const { return viewButtons_; }
    // The action of that object name; throws when there is none.
    QAction* action(const char* name) const;

    // Builds the menu bar and the main toolbar from their layout table, each item made from
    // (or bound to) its command; `ownMenus` are the submenus units fill themselves, by name. Then
    // sizes the window for them. Once, after every command is registered.
    void buildMenusAndToolBar(CommandTable& commands, const std::map<QString, QMenu*>& ownMenus);
    Settings& settings() { return settings_; }
    LyricsDocument& document() { return doc_; }
    DocumentEditor& edits() { return edits_; }
    Prompts& prompts() { return prompts_; }
    const QString& settingsPath() const { return settingsPath_; }

    // Asked when the window is about to close, whatever asked it to: false keeps it open.
    std::function<bool()> closeCheck;
    // Runs when the close goes ahead, while the window is still shown.
    std::function<void()> shutdown;

    // The smallest outer size of the window, in pixels.
    static QSize minimumOuterSize();

signals:
    // The window became the active one.
    void activated();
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
    void addMenuItems(QMenu* menu, const std::vector<MenuNode>& items, CommandTable& commands,
                      const std::map<QString, QMenu*>& ownMenus);
    void buildToolBar(CommandTable& commands);
    void buildCentralArea();
    void layoutCentralArea();
    void fitPendingOuterSize();
    QSize frameExtent() const;

    Settings& settings_;
    LyricsDocument& doc_;
    FontCellMetrics& metrics_;
    Prompts& prompts_;
    QString settingsPath_;
    DocumentEditor& edits_;

    bool centred_ = false;
    QSize pendingOuterSize_; // applied to the inside before the frame was known

    QToolBar* toolbar1_ = nullptr;
    QWidget* central_ = nullptr;
    TransportPanel* frame1_ = nullptr;
    QPushButton* option_[3] = {};
    QButtonGroup* viewButtons_ = nullptr;
    CellViewport* viewport_ = nullptr;
    CellCanvas* canvas_ = nullptr;
    LyricsTextEdit* text_ = nullptr;
    QWidget* lane_ = nullptr;
    bool laneShown_ = false;
    bool cellViewActive_ = true;
};

} // namespace utamark
