/*
 * Shows the proposals as a three-column table, one row per proposal in the same order, so a row
 * index is also an index into proposals_. The line column carries the check box, the base column
 * only shows, and the reading column is the one the user can edit. chosen() reads the check marks
 * and the edited readings back against proposals_, which keeps each row's other fields.
 */
#include "editor/readingreviewdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace utamark {

ReadingReviewDialog::ReadingReviewDialog(std::vector<CellReading> proposals, QWidget* parent)
    : QDialog(parent), proposals_(std::move(proposals)), table_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("ReadingReviewDialog"));
    setWindowTitle(QStringLiteral("読みを提案"));

    auto* hint = new QLabel(QStringLiteral("チェックした語に読みを付けます。読みは直接直せます。"), this);

    table_->setObjectName(QStringLiteral("ReadingList"));
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("語"), QStringLiteral("読み")});
    // The row count equals proposals_.size(); chosen() relies on that one-to-one order.
    table_->setRowCount(int(proposals_.size()));
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only items with ItemIsEditable respond to these triggers. The line and base items are given
    // no such flag, so typing on a selected row edits its reading.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const CellReading& p = proposals_[std::size_t(row)];
        auto* line = new QTableWidgetItem(QString::number(p.line));
        // Without ItemIsEditable the number cannot be changed; only its check box can be toggled.
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A run the analyser could not read is listed for the user to fill in, not added
        // empty.
        line->setCheckState(p.reading.isEmpty() ? Qt::Unchecked : Qt::Checked);
        auto* base = new QTableWidgetItem(p.base);
        base->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* reading = new QTableWidgetItem(p.reading);
        if (p.reading.isEmpty())
            reading->setToolTip(QStringLiteral("読みが見つかりませんでした"));
        table_->setItem(row, LineColumn, line);
        table_->setItem(row, BaseColumn, base);
        table_->setItem(row, ReadingColumn, reading);
    }
    // A reading typed into an unchecked row is meant to be added.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The connection is made after the loop, so filling the table does not check anything.
        // Check-box toggles in the line column also raise itemChanged and are ignored here. A
        // reading that is blanked out does not uncheck its row.
        if (item->column() != ReadingColumn || item->text().trimmed().isEmpty())
            return;
        if (QTableWidgetItem* check = table_->item(item->row(), LineColumn))
            check->setCheckState(Qt::Checked);
    });
    // The line and base columns fit their text; the reading column takes the rest of the width.
    table_->horizontalHeader()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(BaseColumn, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(QStringLiteral("すべて適用"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("ApplyReadings"));
    apply->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelReadings"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(460, 520);
}

std::vector<CellReading> ReadingReviewDialog::chosen() const {
    std::vector<CellReading> out;
    for (int row = 0; row < table_->rowCount(); ++row) {
        // Every row was given a line item in the constructor, so item() is not null here.
        if (table_->item(row, LineColumn)->checkState() != Qt::Checked)
            continue;
        // The copy keeps the proposal's line, base and the rest of its fields; only the reading is
        // replaced.
        CellReading r = proposals_[std::size_t(row)];
        r.reading = table_->item(row, ReadingColumn)->text().simplified().remove(u' ');
        // A row that is checked but left with an empty reading is dropped rather than added empty.
        if (!r.reading.isEmpty())
            out.push_back(std::move(r));
    }
    return out;
}

} // namespace utamark
