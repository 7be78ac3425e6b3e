#include "framework/windows/yvoin2form.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TYvoIn2Form::TYvoIn2Form(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent)
    , Edit1(new QLineEdit(this))
    , Edit2(new QLineEdit(this))
{
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Arial"), 8));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(Edit1);
    layout->addWidget(Edit2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TYvoIn2Form::primoValore() const
{
    return Edit1->text();
}

QString TYvoIn2Form::secondoValore() const
{
    return Edit2->text();
}
