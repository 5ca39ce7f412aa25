#pragma once
// The about box Form4: the program's name, version and copyright.

#include <QDialog>

namespace utamark {

class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// This program's version as the build knows it.
QString ProgramVersion();

} // namespace utamark
