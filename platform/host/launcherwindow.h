#pragma once

#include <QMainWindow>

class QListWidget;
class QListWidgetItem;
class VartemLibrary;

// The launcher of the host: the module's functions by their Italian
// titles; those the library does not export are disabled.
class LauncherWindow : public QMainWindow {
    Q_OBJECT
public:
    LauncherWindow(VartemLibrary& library, QString hostFolder, int user, QWidget* parent = nullptr);

    QListWidget* ListaFunzioni;

    // Opens one function as the host does; returns what it gave back.
    QString apri(const QString& name, const QString& code = {}, const QString& column = {});

private:
    void itemActivated(QListWidgetItem* item);

    VartemLibrary& library_;
    QString hostFolder_;
    int user_;
};
