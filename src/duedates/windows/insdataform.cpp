#include "duedates/windows/insdataform.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/core/azioneprotetta.h"
#include "framework/windows/rigapulsanti.h"
#include "session/windows/editdata.h"

TInsDataForm::TInsDataForm(QWidget* parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Inserire una data"), this))
    , EditData(new TEditData(this))
    , ButtonOk(new QPushButton(QStringLiteral("OK"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(EditData);
    layout->addLayout(rigaPulsanti({ButtonOk, ButtonCancel}));
    connect(ButtonOk, &QPushButton::clicked, this, protetta(this, &QDialog::accept));
    connect(ButtonCancel, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
}

bool InserisciData(const QString& caption, const QString& prompt, QDate& data, QWidget* parent)
{
    TInsDataForm form(parent);
    form.setWindowTitle(caption);
    form.Label1->setText(prompt);
    if (data.isValid())
        form.EditData->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    if (form.exec() != QDialog::Accepted)
        return false;
    data = QDate::fromString(form.EditData->text(), QStringLiteral("dd/MM/yyyy"));
    return true;
}
