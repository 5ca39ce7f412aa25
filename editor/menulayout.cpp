/*
 * Builds the fixed tables from which the window makes its menu bar and main toolbar. Small helpers
 * make MenuNode values of each kind, buildMenuBar nests them into six top-level submenus, and
 * exportItems adds one item per registered export format. MenuBarLayout and ToolBarLayout each
 * build their table on the first call and return the same function-local static after that. The
 * ids are only names here: the commands they name supply the captions, keys and check states.
 */
#include "editor/menulayout.h"

#include "lyrics/exportformat.h"

namespace utamark {

namespace {

// An Item carries only its id, with the title and child list left empty, because the caption comes
// from the command registered under that id.
MenuNode item(const char* id) { return {MenuNode::Kind::Item, QString::fromLatin1(id), {}, {}}; }
// Unlike item(), a command missing from the table does not stop the build: the window leaves the
// node out.
MenuNode optional(const char* id) {
    return {MenuNode::Kind::OptionalItem, QString::fromLatin1(id), {}, {}};
}
// With the default empty name the separator is anonymous; "sepline8" in the control menu passes a
// name that other code can refer to.
MenuNode separator(const char* name = "") {
    return {MenuNode::Kind::Separator, QString::fromLatin1(name), {}, {}};
}
// The child list is moved into the node, so each submenu owns its items by value.
MenuNode submenu(const char* id, const QString& title, std::vector<MenuNode> items) {
    return {MenuNode::Kind::Submenu, QString::fromLatin1(id), title, std::move(items)};
}

// Every format of the registry but SAMI, which has its own item, then the readings toggle.
std::vector<MenuNode> exportItems() {
    // Items follow the registry's order. Each format id is appended to "mnuExport", so the export
    // commands must be registered under that same concatenation, because an Item needs a
    // registered command.
    std::vector<MenuNode> items;
    for (const ExportFormat& format : ExportFormats())
        if (format.id != u"sami")
            items.push_back({MenuNode::Kind::Item, QStringLiteral("mnuExport") + format.id, {}, {}});
    // The separator and the readings toggle always close the submenu, even when the registry holds
    // no format besides SAMI.
    items.push_back(separator());
    items.push_back(item("mnuExportReading"));
    return items;
}

// The node order is the bar's left-to-right order. mnuRecent is a Slot rather than an Item, so the
// unit that owns the recent-file list fills it.
std::vector<MenuNode> buildMenuBar() {
    return {
        submenu("mnuFile", QStringLiteral("ファイル(&F)"),
                {item("mnuNewFile"), item("mnuMP3Open"), item("mnuTextOpen"),
                 item("mnuTextOpenAs"), separator(), item("mnuSaveAs"),
                 submenu("mnuSaveNew", QStringLiteral("歌詞に名前を付けて保存(&S)"),
                         {item("mnuSaveKra"), item("mnuSaveSAMI"),
                          submenu("mnuExport", QStringLiteral("その他の形式で書き出し(&E)"),
                                  exportItems())}),
                 item("mnuRenderVideo"), separator(),
                 {MenuNode::Kind::Slot, QStringLiteral("mnuRecent"), {}, {}}, separator(),
                 item("mnuQuit")}),
        // Undo and redo have no menu of their own in the classic layout; an edit menu is where
        // every desktop editor keeps them.
        submenu("mnuEdit", QStringLiteral("編集(&E)"), {item("mnuEditUndo"), item("mnuEditRedo")}),
        submenu("mnuView", QStringLiteral("表示(&V)"),
                {item("mnuEditView"), item("mnuTextView"), item("mnuPreView"), separator(),
                 optional("mnuWaveform"), optional("mnuLaneFollow"),
                 optional("mnuSpectrogram")}),
        submenu("mnuControl", QStringLiteral("操作(&C)"),
                {item("mnuPlayBack"), item("mnuPause"), item("mnuStop"), separator("sepline8"),
                 item("mnuRewind"), item("mnuFwind"), separator(), item("mnuReplay"),
                 item("mnuLoopLine"), separator(), item("mnuSpeedDown"), item("mnuSpeedUp"),
                 item("mnuSpeedNormal")}),
        submenu("mnuTool", QStringLiteral("ツール(&T)"),
                {submenu("mnuTagDel", QStringLiteral("タグ除去(&D)"),
                         {item("AllDelTag"), item("DelNotHeadTag")}),
                 item("mnuTagChk"), item("mnuTagAdj"), item("mnuSyncToOther"), separator(),
                 // The other ways of correcting a tag.
                 item("mnuNudgeEarlier"), item("mnuNudgeLater"), item("mnuNudgeReplay"),
                 optional("mnuSnapOnset"), separator(),
                 // What changes the readings.
                 item("mnuProposeReadings"), item("mnuRuby"), item("mnuRubyRemove"), separator(),
                 item("mnuLatency"), item("mnuSet")}),
        submenu("mnuHelp", QStringLiteral("ヘルプ(&H)"),
                {item("mnuCateg"), separator(), item("mnuVersion")}),
    };
}

} // namespace

// The static is initialised once, on the first call, which is thread-safe since C++11. Later calls
// return the same vector, so the export registry is read only at that moment: a format added
// afterwards does not show.
const std::vector<MenuNode>& MenuBarLayout() {
    static const std::vector<MenuNode> layout = buildMenuBar();
    return layout;
}

// Each empty {} entry is a default ToolButtonNode with number 0, which makes it a separator. That
// is why numbers 5, 9 and 11 are absent from the buttons. "videoWindow" and "helpForView" appear
// in no menu node, so these buttons are the only controls built from the layout for them.
const std::vector<ToolButtonNode>& ToolBarLayout() {
    static const std::vector<ToolButtonNode> layout = {
        {1, QStringLiteral("新規作成"), "document-new", QStyle::SP_FileIcon,
         QStringLiteral("mnuNewFile"), {}},
        {2, QStringLiteral("ﾒﾃﾞｨｱ開く"), "audio-x-generic", QStyle::SP_DriveCDIcon,
         QStringLiteral("mnuMP3Open"), {}},
        {3, QStringLiteral("歌詞開く"), "document-open", QStyle::SP_DialogOpenButton,
         QStringLiteral("mnuTextOpen"), {}},
        {4, QStringLiteral("保存"), "document-save-as", QStyle::SP_DialogSaveButton,
         QStringLiteral("mnuSaveKra"), {}},
        {},
        // "ﾀｸﾞ除去": the button removes every tag; its drop-down offers both removals.
        {6, QStringLiteral("ﾀｸﾞ除去"), "edit-clear", QStyle::SP_DialogResetButton,
         QStringLiteral("AllDelTag"),
         {{QStringLiteral("すべてのタイムタグを除去"), QStringLiteral("AllDelTag")},
          {QStringLiteral("行頭タイムタグを残して他を除去"), QStringLiteral("DelNotHeadTag")}}},
        {7, QStringLiteral("ﾀｸﾞﾁｪｯｸ"), "tools-check-spelling", QStyle::SP_DialogApplyButton,
         QStringLiteral("mnuTagChk"), {}},
        {8, QStringLiteral("ﾀｸﾞ調整"), "preferences-other", QStyle::SP_FileDialogDetailedView,
         QStringLiteral("mnuTagAdj"), {}},
        {},
        {10, QStringLiteral("動画表示"), "video-display", QStyle::SP_ComputerIcon,
         QStringLiteral("videoWindow"), {}},
        {},
        {12, QStringLiteral("設定"), "preferences-system", QStyle::SP_FileDialogContentsView,
         QStringLiteral("mnuSet"), {}},
        {13, QStringLiteral("ヘルプ"), "help-contents", QStyle::SP_DialogHelpButton,
         QStringLiteral("helpForView"), {}},
    };
    return layout;
}

} // namespace utamark
