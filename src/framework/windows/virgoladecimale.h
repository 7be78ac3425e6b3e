#pragma once

#include <QObject>

// Typing "." in an amount field enters the decimal comma: installed on
// the field (or a grid's editor) as an event filter.
class VirgolaDecimale : public QObject {
public:
    explicit VirgolaDecimale(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    static void installa(QObject* campo);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
