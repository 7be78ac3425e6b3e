#pragma once

#include <QLineEdit>

// The date field of the module: completes a partly typed date as the
// operator types (see DateCompletion).
class TEditData : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditData(QWidget* parent = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
