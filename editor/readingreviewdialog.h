#pragma once
// The list of proposed readings the user reviews before any is added: line, base, the reading
// (editable) and a check box per row, checked by default. "すべて適用" adds the checked rows,
// "キャンセル" nothing.

#include "readings/documentproposals.h"

#include <QDialog>
#include <vector>

class QTableWidget;

namespace utamark {

class ReadingReviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReadingReviewDialog(std::vector<CellReading> proposals, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    // The checked rows with their readings as edited; a row whose reading was emptied is left
    // out.
    std::vector<CellReading> chosen() const;

    enum Column { LineColumn, BaseColumn, ReadingColumn };

private:
    std::vector<CellReading> proposals_;
    QTableWidget* table_;
};

} // namespace utamark
