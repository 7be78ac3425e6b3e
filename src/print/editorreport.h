#pragma once

#include <QDialog>

class QPlainTextEdit;

// The report designer of technical support: the layout file as text,
// checked before it is saved.
class EditorReport : public QDialog {
    Q_OBJECT
public:
    EditorReport(const QString& percorso, QWidget* parent = nullptr);

    QPlainTextEdit* Testo;
    // False with a message when the text is not a valid layout.
    bool salva();

private:
    QString percorso_;
};
